#!/usr/bin/env python3
"""The editor's port guard, beside the compiler's (PortWrites.cpp). Both scans list what is allowed;
whatever is not listed is refused at its line.

  sources ROOT           The editor's sources (ROOT/ui) reach the processor only through EditorPort:
                         none names the processor's class or the framework's processor types and
                         handles (but the wrapper type's names), converts but by static_cast,
                         dynamic_cast and casts to a listed arithmetic type, copies or reinterprets
                         an object's bytes, aliases a writable reference or pointer, or indexes the
                         value store's raw array.
  header FILE            The port's header and its views hand out, and hold, only value copies of
                         listed types, const references to listed types and const pointers to const
                         listed types; the named exceptions (what no restore replaces, the port's
                         own processor) are listed by name and type. Member bodies cast nothing
                         away and no member is mutable.
  hostcalls ROOT         The instrument's sources (ROOT/engine, ROOT/ui, ROOT/plugin) call the host
                         (a gesture, a value, a display update) only in engine/processor/HostCalls.cpp,
                         which keeps the calls a thread makes while it holds the processor's session
                         until it lets go.
  planted CASE ROOT DIR  A copy of the file a case names, one line planted in it, is refused by the
                         scan above, at the planted line and nowhere else (the tree as it is passes
                         the scans: their own tests are the positive control).
  compile CASE BUILD SRC The build of PortWrites.cpp with ORRERY_PORT_WRITE_<CASE> fails with the
                         error the case is about at that case's line of SRC (NONE: builds).
  refused CASE LIKE BUILD SRC
                         The control: the build of case CASE fails, yet the check of case LIKE
                         refuses it, since its error is not LIKE's.
Each prints what it found and exits 1 when the check fails.
"""
import bisect
import os
import pathlib
import re
import subprocess
import sys

# ---- reading C++ -----------------------------------------------------------------------------

RAW_STRING = re.compile(r'(?<![\w])(?:u8|u|U|L)?R"([^()\\\s"]{0,16})\(')


def stripped(text):
    """The text with its comments blanked and its string and character literals emptied, every
    newline kept, so a line number in the result is the line in the file."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(" " + "\n" * text.count("\n", i, j))
            i = j
            continue
        raw = RAW_STRING.match(text, i) if c in 'uUL8R' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")) else None
        if raw:
            close = ")" + raw.group(1) + '"'
            j = text.find(close, raw.end())
            j = n if j < 0 else j + len(close)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isdigit())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


class Lines:
    def __init__(self, text):
        self.starts = [0] + [m.end() for m in re.finditer("\n", text)]

    def of(self, index):
        return bisect.bisect_right(self.starts, index)


# ---- the editor's sources --------------------------------------------------------------------

# The only types a C-style cast of the editor's may name: arithmetic ones (a functional cast cannot
# name a writable reference or pointer, since no alias of one is allowed).
ARITHMETIC = re.compile(
    r"(?:void|bool|char|wchar_t|float|double|long double|short|int|long|long long|unsigned|signed|"
    r"(?:un)?signed (?:char|short|int|long|long long)|(?:unsigned )?long int|"
    r"(?:std::|juce::)?u?int(?:8|16|32|64)(?:_t)?|(?:std::)?size_t|(?:std::)?ptrdiff_t|"
    r"juce::juce_wchar|juce::pointer_sized_u?int)")
# The framework's processor types the editor may name: the wrapper type's, nothing that reaches it.
PROCESSOR_NAMES_ALLOWED = re.compile(r"juce::AudioProcessor::(?:getWrapperTypeDescription|WrapperType|wrapperType_\w+)\b")
# What a cast may follow when the word before its parenthesis is a keyword, not a call.
CAST_AFTER_WORD = {"return", "throw", "case", "co_return", "co_yield", "else", "do", "and", "or", "not"}
CAST_HEAD = re.compile(
    r"\(\s*((?:(?:const|volatile|struct|class|typename)\s+)*[A-Za-z_][\w:]*(?:\s*<[^()]*>)?"
    r"(?:\s+(?:const|volatile|int|long|char|short|double))*\s*[&*]*\s*(?:const\s*)?)\)\s*(?=[\w(:*&])")


def c_style_casts(code):
    """The C-style casts in a line of code whose type is not a listed arithmetic one."""
    found = []
    for m in CAST_HEAD.finditer(code):
        before = code[: m.start()].rstrip()
        word = re.search(r"(\w+)$", before)
        if before.endswith((")", "]", ">", ".")) or (word and word.group(1) not in CAST_AFTER_WORD):
            continue
        typ = re.sub(r"\s+", " ", m.group(1)).strip()
        operand = code[m.end():].lstrip()
        bare = re.fullmatch(r"[A-Za-z_]\w*", typ) is not None
        if bare and operand.startswith(("*", "&")):
            continue  # (count) * 2: arithmetic, not a cast
        if ARITHMETIC.fullmatch(typ):
            continue
        found.append(typ)
    return found


def top_level(type_text):
    """The type without its template arguments and parenthesised parts (a function's parameters)."""
    previous = None
    while previous != type_text:
        previous = type_text
        type_text = re.sub(r"<[^<>]*>|\([^()]*\)", "", type_text)
    return type_text


TRAITS = re.compile(r"\b(?:std::)?(?:add_\w+|remove_(?:const|cv|cvref|reference|pointer|volatile|extent|all_extents)\w*|"
                    r"decay(?:_t)?|type_identity(?:_t)?|conditional(?:_t)?|underlying_type\w*)\s*<")


def alias_faults(text):
    """The aliases of a file's stripped text the editor may not make, as (index, why): a writable
    reference or pointer (a function's pointer excepted), or a type a trait or decltype computes."""
    found = []
    for m in re.finditer(r"\busing\s+\w+\s*=\s*([^;]*);|\btypedef\b([^;]*?)\w+\s*;", text):
        target = re.sub(r"\s+", " ", m.group(1) if m.group(1) is not None else m.group(2)).strip()
        if TRAITS.search(target) or re.search(r"\bdecltype\b", target):
            found.append((m.start(), "an alias a trait computes"))
        elif re.search(r"[&*]", top_level(target)) and not target.startswith("const "):
            found.append((m.start(), "an alias of a writable reference or pointer"))
    return found


SOURCE_RULES = [
    (re.compile(r"\bOrreryProcessor\b"), "names the processor"),
    (re.compile(r"\b(?:const_cast|const_pointer_cast)\b"), "casts constness away"),
    (re.compile(r"\breinterpret_cast\s*<(?!\s*juce::pointer_sized_uint\s*>)|\breinterpret_pointer_cast\b"),
     "reinterprets an object (only a window handle's number is listed)"),
    (re.compile(r"\bbit_cast\b|\blaunder\b|\b(?:std::)?(?:memcpy|memmove|memccpy|bcopy|mempcpy)\b|\bunion\b"),
     "copies or reinterprets an object's bytes"),
    (TRAITS, "names a trait that changes a type's constness or reference"),
    (re.compile(r"\b(?:getAudioProcessor|hostProcessor)\b|[.>]\s*processor\b"), "reaches the framework's handle on the processor"),
    (re.compile(r"[.>]values\s*\["), "indexes the value store's raw array"),
]


def scan_sources(files):
    found = []
    for path in files:
        text = stripped(pathlib.Path(path).read_text(errors="replace"))
        lines = Lines(text)
        for number, code in enumerate(text.split("\n"), 1):
            code = re.sub(r"\boperator\s*[^\s(]+\s*\(", "op(", code)
            whys = [why for rule, why in SOURCE_RULES if rule.search(code)]
            if re.search(r"\bAudioProcessor\w*|\bAudioPluginInstance\b", PROCESSOR_NAMES_ALLOWED.sub("", code)):
                whys.append("names the framework's processor (only the wrapper type's names are listed)")
            whys += [f"a C-style cast to {typ} (only arithmetic types are listed)" for typ in c_style_casts(code)]
            found += [f"{path}:{number}: {why}" for why in whys]
        found += [f"{path}:{lines.of(at)}: {why}" for at, why in alias_faults(text)]
    return sorted(found, key=lambda f: (f.split(":")[0], int(f.split(":")[1])))


def editor_sources(root):
    ui = pathlib.Path(root) / "ui"
    return sorted(str(p) for p in ui.rglob("*") if p.suffix in (".cpp", ".h"))


# ---- the port's header and its views ---------------------------------------------------------

# What the port and its views may hand out or hold: value copies of these...
VALUE_TYPES = {
    "void", "bool", "int", "float", "double", "std::uint64_t", "juce::String", "juce::AudioProcessor::WrapperType",
    "ViewEdit", "MultiView", "PartView", "LearnLayout", "std::vector<LearnEntry>", "std::array<float, 2>",
    "std::optional<int>", "std::optional<NoticeQueue::Notice>", "SessionHold",
    "PartCapture", "PartEdit", "MultiCapture", "SaveResult", "ModClear",
    "OrreryProcessor::PartCapture", "OrreryProcessor::PartEdit", "OrreryProcessor::MultiCapture", "OrreryProcessor::SaveResult",
    "OrreryProcessor::ModClear",
}
# ...const references to these...
CONST_REF_TYPES = {
    "ParamStore", "PatchData", "std::array<PatchData, kNumParts>", "SoundLock", "juce::String", "juce::File",
    "std::array<std::uint64_t, kNumParts>", "PatchLibrary", "Part",
    "std::atomic<float>", "std::atomic<int>", "std::atomic<bool>", "std::atomic<double>",
    "std::atomic<const dsp::SoundSource*>",
}
# ...and const pointers to these, const.
CONST_POINTER_TYPES = {"dsp::WavetableBank", "dsp::SoundSourceLibrary"}
# What the port hands out writable by name, each for what no restore replaces, and its own processor.
WRITABLE_BY_DESIGN = {
    ("keyboardState", "juce::MidiKeyboardState&"), ("uiMidi", "juce::MidiMessageCollector&"),
    ("library", "PatchLibrary&"), ("variations", "std::vector<PatchData>&"), ("capture", "FlowCapture&"),
    ("owner", "OrreryProcessor&"),
}
# The one nested class: the framework's editor base, with the framework's handles hidden.
NESTED = {"EditorBase": r"public\s+juce::AudioProcessorEditor"}
SPECIFIERS = re.compile(r"\[\[\w+\]\]|\b(?:static|constexpr|inline|virtual|explicit|extern)\b")
BODY_RULES = [
    (re.compile(r"\b(?:const_cast|const_pointer_cast|reinterpret_cast|bit_cast|launder)\b|\b(?:std::)?(?:memcpy|memmove)\b"),
     "casts or copies constness away"),
    (re.compile(r"\bmutable\b"), "a mutable member"),
]


def norm(type_text):
    type_text = re.sub(r"\s+", " ", SPECIFIERS.sub("", type_text)).strip()
    type_text = re.sub(r"\s*([<>,&*])\s*", r"\1", type_text)
    return type_text.replace(",", ", ")


def listed(type_text):
    """Whether a member may hand out or hold a `type_text`: a value of a listed type, a const
    reference to one, or a const pointer to a const one."""
    t = norm(type_text)
    ref = re.fullmatch(r"const (.+)&", t)
    if ref:
        return ref.group(1) in CONST_REF_TYPES
    pointer = re.fullmatch(r"const (.+)\* ?const", t)
    if pointer:
        return pointer.group(1) in CONST_POINTER_TYPES
    return t in VALUE_TYPES


def matching(text, i, open_char, close_char):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == open_char:
            depth += 1
        elif text[j] == close_char:
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def declarations(text, begin, end):
    """The member declarations of a class body text[begin:end]: (start, text, body start, body
    text or None), access labels included in the text; a nested class's body is its `body`."""
    found = []
    start, paren, i = begin, 0, begin
    while i < end:
        c = text[i]
        if c in "([":
            paren += 1
        elif c in ")]":
            paren -= 1
        elif c == ";" and paren == 0:
            found.append((start, text[start:i], None, None))
            start = i + 1
        elif c == "{" and paren == 0:
            close = matching(text, i, "{", "}")
            head = text[start:i]
            if re.match(r"\s*(?:(?:public|private|protected)\s*:(?!:)\s*)*(?:class|struct|union|enum)\b", head) or "(" in head:
                found.append((start, head, i + 1, text[i + 1 : close]))
                i = close + 1
                if re.match(r"\s*;", text[i:]):
                    i = text.index(";", i)
                start = i + 1 if i < end and text[i] == ";" else i
                continue
            i = close  # a brace initialiser: the declaration goes on to its ;
        i += 1
    return found


def split_declarator(declaration):
    """(type, name) of a data member; an array reference's type is the element's, with its &."""
    declaration = re.split(r"=(?![=])", declaration, maxsplit=1)[0].strip()
    array = re.fullmatch(r"(.*)\(\s*&\s*(\w+)\s*\)\s*(?:\[[^\]]*\]\s*)+", declaration, re.S)
    if array:
        return array.group(1) + "&", array.group(2)
    named = re.fullmatch(r"(.*?)(\w+)\s*(?:\[[^\]]*\]\s*)*", declaration, re.S)
    return (named.group(1), named.group(2)) if named else (declaration, "")


def scan_class(path, text, lines, name, begin, end, default_access, found):
    access = default_access
    for start, decl, body_at, body in declarations(text, begin, end):
        while True:
            label = re.match(r"\s*(public|private|protected)\s*:(?!:)", decl)
            if not label:
                break
            access = label.group(1)
            start += label.end()
            decl = decl[label.end():]
        if not decl.strip():
            continue
        line = lines.of(start + len(decl) - len(decl.lstrip()))
        where = f"{path}:{line}: "
        code = re.sub(r"\s+", " ", decl).strip()
        nested = re.match(r"(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::\s*(.*))?$", code)
        if re.match(r"(?:class|struct|union|enum)\b", code):
            allowed = nested and nested.group(1) in NESTED and re.fullmatch(NESTED[nested.group(1)], (nested.group(2) or "").strip())
            if not allowed or body is None:
                found.append(f"{where}a type not listed: {code}")
            else:
                scan_class(path, text, lines, nested.group(1), body_at, body_at + len(body),
                           "private" if code.startswith("class") else "public", found)
            continue
        if re.search(r"\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*delete$", code):
            continue  # a deleted member hands out nothing
        if code.startswith("friend "):
            found.append(f"{where}a friend: {code}")
            continue
        alias = re.fullmatch(r"using (\w+) = (.*)", code)
        if alias:
            if not (norm(alias.group(2)) in VALUE_TYPES):
                found.append(f"{where}an alias of a type not listed: {code}")
            continue
        if re.fullmatch(r"using [\w:]+::\w+", code):
            if access != "private":
                found.append(f"{where}a base's member handed out: {code}")
            continue
        if re.search(r"\boperator\b", code):
            found.append(f"{where}an operator: {code}")
            continue
        paren = code.find("(")
        array_reference = re.search(r"\(\s*&\s*\w+\s*\)\s*\[", code)
        if paren >= 0 and not array_reference and not re.match(r"[^(]*=", code):
            head = code[:paren].strip()
            named = re.search(r"(~?\w+)$", head)
            returns = head[: named.start()] if named else head
            trailing = re.search(r"\)\s*(?:const\s*)?(?:noexcept\s*)?->\s*(.*?)\s*(?:\{|$)", code)
            if trailing:
                returns = trailing.group(1)
            member = named.group(1) if named else ""
            if member in (name, "~" + name) and not norm(returns):
                continue  # a constructor or destructor
            if not listed(returns) and (member, norm(returns)) not in WRITABLE_BY_DESIGN:
                found.append(f"{where}returns a type not listed ({norm(returns) or 'deduced'}): {code}")
            continue
        typ, member = split_declarator(code)
        if not listed(typ) and (member, norm(typ)) not in WRITABLE_BY_DESIGN:
            found.append(f"{where}holds a type not listed ({norm(typ)}): {code}")


def scan_header(path):
    """Every class of the file (the port, its views) and every member of each, whatever its access:
    a private member a const member writes through hands out as much as a public one."""
    text = stripped(pathlib.Path(path).read_text())
    lines = Lines(text)
    found = []
    for rule, why in BODY_RULES:
        for m in rule.finditer(text):
            found.append(f"{path}:{lines.of(m.start())}: {why}")
    for number, code in enumerate(text.split("\n"), 1):
        found += [f"{path}:{number}: a C-style cast to {typ} (only arithmetic types are listed)" for typ in c_style_casts(code)]
    for m in re.finditer(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", text):
        if text[: m.start()].count("{") - text[: m.start()].count("}") > 1:
            continue  # a nested class: scanned with its own
        if re.search(r"\benum\s*$", text[: m.start()]):
            continue
        close = matching(text, m.end() - 1, "{", "}")
        scan_class(path, text, lines, m.group(2), m.end(), close, "private" if m.group(1) == "class" else "public", found)
    return sorted(set(found), key=lambda f: int(f.split(":")[1]))


# ---- the processor's calls to its host ---------------------------------------------------------

# The framework's calls that reach a host's callbacks. A host may hold its own lock around its state
# and program calls and take it in these callbacks: made while the session is held, they hang it.
HOST_CALLS = re.compile(r"\b(beginChangeGesture|endChangeGesture|setValueNotifyingHost|sendValueChangedMessageToListeners|"
                        r"sendParamChangeMessageToListeners|sendParamChangeGestureBeginToListeners|"
                        r"sendParamChangeGestureEndToListeners|updateHostDisplay|setLatencySamples)\s*\(")
# The one place they are made.
HOST_CALLS_PLACE = "engine/processor/HostCalls.cpp"


def instrument_sources(root):
    """Every source of the instrument but the one place."""
    base = pathlib.Path(root)
    return sorted(str(p) for folder in ("engine", "ui", "plugin") for p in (base / folder).rglob("*")
                  if p.suffix in (".cpp", ".h") and p.relative_to(base).as_posix() != HOST_CALLS_PLACE)


def scan_host_calls(files):
    found = []
    for path in files:
        text = stripped(pathlib.Path(path).read_text(errors="replace"))
        for number, code in enumerate(text.split("\n"), 1):
            found += [f"{path}:{number}: calls the host ({m.group(1)}) past {HOST_CALLS_PLACE}"
                      for m in HOST_CALLS.finditer(code)]
    return found


# One line planted into a copy of a file, after the first line holding `after`.
SYSTEM_PAGE = ("ui/pages/system/SystemPage.cpp", "#include \"engine/processor/EditorPort.h\"")
PORT = ("engine/processor/EditorPort.h", "bool rackCopied() const")
PLANTS = {
    # the port hands out something writable
    "WRITABLE_ACCESSOR": (*PORT, "    Multi& engineForClear() noexcept { return owner.multi; }", "header"),
    "WRITABLE_POINTER": (*PORT, "    ParamStore* storeForClear() const noexcept { return &owner.multi.params; }", "header"),
    "SPAN": (*PORT, "    std::span<float> valuesForClear() const noexcept;", "header"),
    "REFERENCE_WRAPPER": (*PORT, "    std::reference_wrapper<Multi> engineForClear() const noexcept { return owner.multi; }", "header"),
    "SHARED_PTR": (*PORT, "    std::shared_ptr<Multi> sharedEngine() const;", "header"),
    # a view holds something writable, or casts its constness away
    "MULTI_VIEW_MEMBER": ("engine/processor/EngineView.h", "const ParamStore& params;", "    Multi& engine;", "header"),
    "PART_VIEW_MEMBER": ("engine/processor/EngineView.h", "const std::atomic<float>& peakLeft;",
                         "    std::atomic<int>& voicesForReset;", "header"),
    "VIEW_CONST_CAST": ("engine/processor/EngineView.h", "std::array<float, 2> shownVortex()",
                        "    void silence() const noexcept { const_cast<Part&>(part).requestSilence(); }", "header"),
    # a page writes past the port
    "C_STYLE_CAST": (*SYSTEM_PAGE,
                     "static void clearAll(const orrery::EditorPort& port) { ((orrery::ParamStore&) port.params()).resetRange(0, 1); }",
                     "sources"),
    "ALIAS_CAST": (*SYSTEM_PAGE, "static void clearAll(const orrery::EditorPort& port) { ((W) port.params()).resetRange(0, 1); }",
                   "sources"),
    "WRITABLE_ALIAS": (*SYSTEM_PAGE, "using W = orrery::ParamStore&;", "sources"),
    "BIT_CAST": (*SYSTEM_PAGE,
                 "static float* valuesOf(const orrery::EditorPort& p) { return std::bit_cast<float*>(p.params().values.data()); }",
                 "sources"),
    "MEMCPY": (*SYSTEM_PAGE,
               "static float* valuesOf(const orrery::EditorPort& p) { float* w; auto* r = p.params().values.data(); std::memcpy(&w, &r, sizeof w); return w; }",
               "sources"),
    "EDITOR_PROCESSOR": (*SYSTEM_PAGE,
                         "void resetProgram(juce::Component& c) { c.findParentComponentOfClass<juce::AudioProcessorEditor>()->processor.setCurrentProgram(0); }",
                         "sources"),
    # a call to the host past the one place that keeps it while the session is held
    "HOST_GESTURE": ("ui/pages/arp/StepEditor.cpp", "#include \"ui/pages/arp/StepEditor.h\"",
                     "static void tellRaw(juce::AudioProcessorParameter& p) { p.beginChangeGesture(); }", "hostcalls"),
    "HOST_VALUE": ("engine/processor/TableEdits.cpp", "#include \"engine/processor/OrreryProcessor.h\"",
                   "static void tellRaw(juce::AudioProcessorParameter& p) { p.setValueNotifyingHost(0.5f); }", "hostcalls"),
    "HOST_DISPLAY": ("engine/patch/PluginState.cpp", "#include \"engine/patch/PluginState.h\"",
                     "static void tellRaw(juce::AudioProcessor& p) { p.updateHostDisplay(); }", "hostcalls"),
}


def scan(kind, files):
    if kind == "hostcalls":
        return scan_host_calls(files)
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
    return bool(found) and all(f.startswith(f"{copy}:{at + 1}:") for f in found)


def planted_line(source, case):
    lines = pathlib.Path(source).read_text().splitlines()
    for i, line in enumerate(lines):
        if re.match(rf"#\s*(el)?if defined\(ORRERY_PORT_WRITE_{case}\)\s*$", line):
            return i + 2
    raise SystemExit(f"no case {case} in {source}")


# What each write's build must fail with, at its line: the error it is about, which names what
# refuses it (a const view, a member the view does not offer, a private handle). A misspelt write
# fails with an error of its own and is refused.
EXPECTED = {
    "VALUE": r"passing 'const orrery::ParamStore' as 'this' argument discards qualifiers",
    "VALUES": r"assignment of read-only location .*orrery::EditorPort::params\(\)\.orrery::ParamStore::values\b",
    "VALUES_DATA": r"assignment of read-only location .*orrery::MultiView::params\.orrery::ParamStore::values\b.*::data\(\)",
    "PART": r"'class orrery::MultiView' has no member named 'parts'",
    "PART_VIEW": r"passing 'const std::atomic<int>' as 'this' argument discards qualifiers",
    "RECORD": r"passing 'const std::array<orrery::PatchData, 8>::value_type' .*as 'this' argument discards qualifiers",
    "LEARN": r"'class orrery::MultiView' has no member named 'midiLearn'",
    "LEARN_TABLE": r"invalid initialization of non-const reference of type 'orrery::Multi&' from an rvalue of type 'orrery::MultiView'",
    "LOCK": r"passing 'const orrery::SoundLock' as 'this' argument discards qualifiers",
    "PAGE": r"passing 'const juce::String' as 'this' argument discards qualifiers",
    "LOADS": r"assignment of read-only location .*orrery::EditorPort::partLoads\(\)",
    "HOST": r"'class orrery::EditorPort' has no member named 'hostProcessor'",
    "EDITOR_PROCESSOR": r"'juce::AudioProcessor& juce::AudioProcessorEditor::processor' is private within this context",
    "EDITOR_GET_PROCESSOR": r"'juce::AudioProcessor\* juce::AudioProcessorEditor::getAudioProcessor\(\) const' is private within this context",
}


def build_case(build, case):
    """The build's exit code and its errors, in the compiler's plain words and quotes."""
    env = dict(os.environ, LC_ALL="C", LANG="C")
    run = subprocess.run(["cmake", "--build", build, "--target", f"port_write_{case}"], capture_output=True, text=True, env=env)
    output = (run.stdout + run.stderr).replace("\u2018", "'").replace("\u2019", "'")
    return run.returncode, output, [l for l in output.splitlines() if ": error:" in l]


def errors_are(errors, source, line, expected):
    """Every error is at `line` of `source`, and one says `expected` there."""
    at = re.compile(rf"{re.escape(pathlib.Path(source).name)}:{line}:\d+: error: ")
    return bool(errors) and all(at.search(e) for e in errors) and any(at.search(e) and re.search(expected, e) for e in errors)


def compile_case(case, build, source):
    returncode, output, errors = build_case(build, case)
    if case == "NONE":
        print(output[-4000:])
        return returncode == 0
    print("\n".join(errors) or output[-4000:])
    return returncode != 0 and errors_are(errors, source, planted_line(source, case), EXPECTED[case])


def refused_case(case, like, build, source):
    """The control: `case` fails to build with an error at its own line, which the check of `like`
    refuses since it is not the error `like` is about."""
    returncode, output, errors = build_case(build, case)
    print("\n".join(errors) or output[-4000:])
    line = planted_line(source, case)
    failed_there = returncode != 0 and errors_are(errors, source, line, ".")
    return failed_there and not errors_are(errors, source, line, EXPECTED[like])


def main(argv):
    command = argv[1]
    if command == "sources":
        found = scan_sources(editor_sources(argv[2]))
    elif command == "header":
        found = scan_header(argv[2])
    elif command == "hostcalls":
        found = scan_host_calls(instrument_sources(argv[2]))
    elif command == "planted":
        return 0 if planted(argv[2], argv[3], argv[4]) else 1
    elif command == "compile":
        return 0 if compile_case(argv[2], argv[3], argv[4]) else 1
    elif command == "refused":
        return 0 if refused_case(argv[2], argv[3], argv[4], argv[5]) else 1
    else:
        raise SystemExit(__doc__)
    print("\n".join(found) or "nothing found")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
