#!/usr/bin/env python3
"""The editor's port guard, beside the compiler's (PortWrites.cpp).

  sources ROOT           The editor's sources (ROOT/ui) reach the processor only through EditorPort:
                         none names the processor's class, the framework's own handles on it or a
                         qualified base of the editor, casts constness away (const_cast, or a C-style
                         cast to a pointer or reference), or indexes the value store's raw array.
  header FILE            The port's header hands out nothing writable but its named exceptions: no
                         member returns a writable reference or pointer, no alias names one, no
                         conversion operator or deduced return type hides one.
  planted CASE ROOT DIR  A copy of the file a case names, one line planted in it, is refused by the
                         scan above, at the planted line and nowhere else (the tree as it is passes
                         both scans: their own tests are the positive control).
  compile CASE BUILD SRC The build of PortWrites.cpp with ORRERY_PORT_WRITE_<CASE> fails with an
                         error at that case's line of SRC (NONE: builds).
Each prints what it found and exits 1 when the check fails.
"""
import pathlib
import re
import subprocess
import sys

# What the editor may hold writable: what no restore replaces.
WRITABLE_BY_DESIGN = {"keyboardState", "uiMidi", "library", "variations", "capture"}

C_STYLE_CAST = re.compile(r"(?<![\w>\]\)])\(\s*(?:(?:const|volatile|struct|class)\s+)*[A-Za-z_][\w:<>, ]*?\s*[&*]+\s*(?:const\s*)?\)\s*[\w(*&]")
SOURCE_RULES = [
    (re.compile(r"\bOrreryProcessor\b"), "names the processor"),
    (re.compile(r"\bconst_cast\b"), "casts constness away"),
    (C_STYLE_CAST, "a C-style cast to a pointer or reference"),
    (re.compile(r"\b(getAudioProcessor|hostProcessor)\b|AudioProcessorEditor\s*::|\bAudioProcessorEditor\s*[&*]"),
     "reaches the framework's handle on the processor"),
    (re.compile(r"[.>]values\s*\["), "indexes the value store's raw array"),
]


def code_of(line):
    """The line without its comment and with operator names (operator==) out of the way."""
    code = re.sub(r"//.*$", "", line)
    return re.sub(r"\boperator\s*[^\s(]+\s*\(", "op(", code)


def scan_sources(files):
    found = []
    for path in files:
        for number, line in enumerate(pathlib.Path(path).read_text(errors="replace").splitlines(), 1):
            code = code_of(line)
            for rule, why in SOURCE_RULES:
                if rule.search(code):
                    found.append(f"{path}:{number}: {why}: {line.strip()}")
    return found


def editor_sources(root):
    ui = pathlib.Path(root) / "ui"
    return sorted(str(p) for p in ui.rglob("*") if p.suffix in (".cpp", ".h"))


def writable(type_text):
    type_text = re.sub(r"\[\[\w+\]\]|\b(static|constexpr|inline|virtual|explicit|friend)\b", "", type_text).strip()
    if re.search(r"\b(auto|decltype)\b", type_text):
        return True
    return bool(re.search(r"(?<!&)[&*](?!&)", type_text)) and not type_text.startswith("const ")


def scan_header(path):
    """Public members of EditorPort's own body (brace depth 1: nested classes and function bodies skipped)."""
    found = []
    depth = 0
    inside = False
    public = False  # a class's members are private until it says otherwise
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        code = re.sub(r"//.*$", "", line)
        if not inside:
            if re.match(r"\s*class\s+EditorPort\b[^;]*$", code):
                inside = True
                depth = code.count("{") - code.count("}")
            continue
        at = depth
        depth += code.count("{") - code.count("}")
        if depth <= 0:
            break
        access = re.match(r"\s*(public|private|protected)\s*:", code)
        if at == 1 and access:
            public = access.group(1) == "public"
        if at != 1 or access or not public or not code.strip():
            continue
        why = None
        alias = re.match(r"\s*using\s+\w+\s*=\s*(.*);", code)
        if alias:
            why = "an alias of a writable type" if writable(alias.group(1)) else None
        elif re.search(r"\boperator\b", code):
            why = "an operator"
        elif "(" in code:
            head = code[: code.index("(")].strip()
            name = re.search(r"(~?\w+)\s*$", head)
            returns = head[: name.start()] if name else head
            trailing = re.search(r"\)\s*(?:const\s*)?(?:noexcept\s*)?->\s*([^{;]*)", code)
            if trailing:
                returns = trailing.group(1)
            if name and returns.strip() and writable(returns) and name.group(1) not in WRITABLE_BY_DESIGN:
                why = "returns something writable"
        elif re.match(r"\s*[\w:<>, ]+[&*]\s*\w+\s*(=[^;()]*|\{[^;()]*\})?;", code) and not code.strip().startswith(("const ", "static constexpr")):
            why = "a writable member"
        if why:
            found.append(f"{path}:{number}: {why}: {line.strip()}")
    return found


# One line planted into a copy of a file, after the first line holding `after`.
PLANTS = {
    "WRITABLE_ACCESSOR": ("engine/processor/EditorPort.h", "bool rackCopied() const",
                          "    Multi& engineForClear() noexcept { return owner.multi; }", "header"),
    "WRITABLE_POINTER": ("engine/processor/EditorPort.h", "bool rackCopied() const",
                         "    ParamStore* storeForClear() const noexcept { return &owner.multi.params; }", "header"),
    "C_STYLE_CAST": ("ui/pages/system/SystemPage.cpp", "#include \"engine/processor/EditorPort.h\"",
                     "static void clearAll(const orrery::EditorPort& port) { ((orrery::ParamStore&) port.params()).resetRange(0, 1); }",
                     "sources"),
}


def scan(kind, files):
    return scan_header(files[0]) if kind == "header" else scan_sources(files)


def planted(case, root, work):
    relative, after, plant, kind = PLANTS[case]
    lines = (pathlib.Path(root) / relative).read_text().splitlines()
    at = next(i for i, line in enumerate(lines) if after in line) + 1
    lines.insert(at, plant)
    copy = pathlib.Path(work) / f"{case}{pathlib.Path(relative).suffix}"
    copy.parent.mkdir(parents=True, exist_ok=True)
    copy.write_text("\n".join(lines) + "\n")
    found = scan(kind, [str(copy)])
    print("\n".join(found) or "nothing found")
    return any(f.startswith(f"{copy}:{at + 1}:") for f in found) and len(found) == 1


def planted_line(source, case):
    lines = pathlib.Path(source).read_text().splitlines()
    for i, line in enumerate(lines):
        if re.match(rf"#\s*(el)?if defined\(ORRERY_PORT_WRITE_{case}\)\s*$", line):
            return i + 2
    raise SystemExit(f"no case {case} in {source}")


def compile_case(case, build, source):
    run = subprocess.run(["cmake", "--build", build, "--target", f"port_write_{case}"], capture_output=True, text=True)
    output = run.stdout + run.stderr
    if case == "NONE":
        print(output[-4000:])
        return run.returncode == 0
    line = planted_line(source, case)
    at = re.compile(rf"{re.escape(pathlib.Path(source).name)}:{line}:\d+: error:")
    errors = [l for l in output.splitlines() if ": error:" in l]
    print("\n".join(errors) or output[-4000:])
    return run.returncode != 0 and any(at.search(l) for l in errors)


def main(argv):
    command = argv[1]
    if command == "sources":
        found = scan_sources(editor_sources(argv[2]))
    elif command == "header":
        found = scan_header(argv[2])
    elif command == "planted":
        return 0 if planted(argv[2], argv[3], argv[4]) else 1
    elif command == "compile":
        return 0 if compile_case(argv[2], argv[3], argv[4]) else 1
    else:
        raise SystemExit(__doc__)
    print("\n".join(found) or "nothing found")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
