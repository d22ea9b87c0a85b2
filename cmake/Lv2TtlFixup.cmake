# cmake -DBUNDLE=<folder of the .lv2 bundle> -DURI=<plug-in URI> -P Lv2TtlFixup.cmake
#
# Completes the LV2 data that JUCE 7.0.5 writes into a plug-in bundle (manifest.ttl, dsp.ttl,
# ui.ttl), so that `lv2_validate` accepts it. It runs right after JUCE's juce_lv2_helper has
# rewritten the files. Every URI, port, parameter (id, label, range, default, scale points),
# preset and state key stays as JUCE wrote it: hosts and saved sessions see the same plug-in.
# Once a JUCE version writes valid data, delete this script and the step in OrreryPlugin.cmake
# that runs it.
#
# What it does, file by file:
# - manifest.ttl: every preset's state holds the property <URI:Program> (the program index,
#   which the plug-in reads back when a host loads the preset), but JUCE never defines it:
#   define it, with a label and its range.
# - dsp.ttl: JUCE puts doap:maintainer and doap:release, which describe a doap:Project, on the
#   plug-in itself. They move, unchanged, into the plug-in's lv2:project, a doap:Project, where
#   hosts find the author too (lilv looks there when the plug-in names none). Typing the plug-in
#   itself as a doap:Project would not do: lilv would take that type for the plug-in's class,
#   and the rack, an lv2:Plugin of no narrower class, would be listed as a "Project".
#   JUCE also writes lv2:portProperty (enumeration, toggled) on the lv2:Parameter subjects of
#   choice and switch parameters, where LV2 allows port properties on ports only: drop those
#   lines (the parameters keep their range and scale points; the ports' own port properties,
#   indented deeper, stay). lilv ignores them there; JUCE's own LV2 hosting reads them, and
#   without them shows the rack's slot types and bypasses as plain numbers. The maintainer's empty
#   homepage and mailbox IRIs (they resolve to dsp.ttl itself) are dropped.
# - ui.ttl: the UI lists ui:noUserResize (a feature) among its extension data as well as its
#   optional features, and opts:interface (extension data) among its optional features as well
#   as its extension data. The UI answers neither wrong claim (it returns no data for
#   ui:noUserResize, and no host passes opts:interface as a feature), so drop the two wrong
#   entries and keep each where its vocabulary puts it.
#
# The step is idempotent: run twice on the same files, it changes nothing the second time.

foreach(var BUNDLE URI)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "Lv2TtlFixup: -D${var}=... is required")
    endif()
endforeach()

set(marker "# Completed by Tessella's build")

# Reads <BUNDLE>/<name>.ttl into out_var; fails when JUCE did not write it.
function(read_ttl name out_var)
    set(path "${BUNDLE}/${name}.ttl")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Lv2TtlFixup: ${path} is missing")
    endif()
    file(READ "${path}" text)
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes text back to <BUNDLE>/<name>.ttl with the addition appended, unless a former run has
# already completed the file.
function(complete_ttl name text addition)
    string(FIND "${text}" "${marker}" done)
    if(done EQUAL -1)
        file(WRITE "${BUNDLE}/${name}.ttl" "${text}\n${marker}.\n${addition}")
    endif()
endfunction()

read_ttl(manifest manifest)
complete_ttl(manifest "${manifest}" "\
@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .

<${URI}:Program>
	a rdf:Property ;
	rdfs:label \"program\" ;
	rdfs:comment \"The index of the program that a preset selects.\" ;
	rdfs:range xsd:int .
")

read_ttl(dsp dsp)
# The two blank nodes stand on the plug-in, one tab in, one after the other.
string(REGEX MATCH "\n\tdoap:maintainer \\[[^]]*\\] ;\n\tdoap:release \\[[^]]*\\] ;\n" project "${dsp}")
if(project)
    string(REPLACE "\n\t" "\n\t\t" indented "${project}")
    string(REPLACE "${project}" "\n\tlv2:project [\n\t\ta doap:Project ;${indented}\t] ;\n" dsp "${dsp}")
endif()
# With no company website or e-mail set, JUCE writes the maintainer's homepage and mailbox as
# empty IRIs, which resolve to dsp.ttl itself (hosts showed the file as the author's e-mail):
# drop those two statements.
string(REGEX REPLACE "\n\t+foaf:(homepage|mbox) <> ;" "" dsp "${dsp}")
# A parameter's port properties stand on a line indented by one tab; a port's by two.
string(REGEX REPLACE "\n\tlv2:portProperty [^\n]*\n" "\n" dsp "${dsp}")
complete_ttl(dsp "${dsp}" "")

read_ttl(ui ui)
string(FIND "${ui}" "${marker}" ui_done)
if(ui_done EQUAL -1)
    # The extension data list comes first, the optional features after the required ones; in
    # each, the wrong entry stands on a line of its own, followed by more entries.
    string(FIND "${ui}" "\tlv2:requiredFeature\n" required_at)
    string(FIND "${ui}" "\tlv2:optionalFeature\n" optional_at)
    if(required_at EQUAL -1 OR optional_at LESS required_at)
        message(FATAL_ERROR "Lv2TtlFixup: ${BUNDLE}/ui.ttl is not laid out as JUCE 7.0.5 writes it")
    endif()
    string(SUBSTRING "${ui}" 0 ${required_at} extension_part)
    math(EXPR required_length "${optional_at} - ${required_at}")
    string(SUBSTRING "${ui}" ${required_at} ${required_length} required_part)
    string(SUBSTRING "${ui}" ${optional_at} -1 optional_part)
    foreach(pair "extension_part;\t\tui:noUserResize ,\n" "optional_part;\t\topts:interface ,\n")
        list(GET pair 0 part)
        list(GET pair 1 entry)
        string(FIND "${${part}}" "${entry}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "Lv2TtlFixup: ${BUNDLE}/ui.ttl does not list what JUCE 7.0.5 writes")
        endif()
        string(REPLACE "${entry}" "" ${part} "${${part}}")
    endforeach()
    set(ui "${extension_part}${required_part}${optional_part}")
endif()
complete_ttl(ui "${ui}" "")
