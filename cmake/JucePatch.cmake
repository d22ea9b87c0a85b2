# orrery_patch_juce_source(<original> <patch file> <output>)
#
# Writes <output>: <original> with <patch file> applied, hunk for hunk at the lines the patch
# names. Any other state of <original> stops the configure step with a message saying which, and
# writes nothing:
#
#   already applied   every hunk is there already (a later JUCE, or a distribution that took the
#                     mend): the patch is to be removed;
#   partly applied    some hunks are there and the others are not: the file is neither patched
#                     nor the source the patch was made for;
#   at other lines    every hunk fits, but some only away from the lines it names (another JUCE
#                     version): the patch is to be made again;
#   does not apply    some hunk fits neither way (another JUCE version).
#
# Each hunk is judged by two trial runs of `patch` over the whole file, one forward and one in
# reverse, both without fuzz and with --force, so no hunk is ever taken back on a guess that the
# patch looks reversed (which --batch would do). A hunk that applies forward is still to be
# applied; one that applies only in reverse is there already; one that does neither fails. The
# messages of `patch` are read in English, so it runs under LC_ALL=C. Needs nothing but files,
# so it runs in script mode (cmake -P) too; tests/cmake runs it over copies of the wrappers.
#
# Only <output> is written, and only when its contents change (so a new configuration does not
# recompile it); <original> stays as it is.
function(orrery_patch_juce_source original patch_file output)
    find_program(ORRERY_PATCH patch REQUIRED)
    foreach(input "${original}" "${patch_file}")
        if(NOT EXISTS "${input}")
            message(FATAL_ERROR "${input} does not exist: the patched copy cannot be made")
        endif()
    endforeach()
    set(run "${CMAKE_COMMAND}" -E env LC_ALL=C "${ORRERY_PATCH}" --force --fuzz=0
            --reject-file=- --no-backup-if-mismatch)
    execute_process(COMMAND ${run} --dry-run "${original}" "${patch_file}"
                    RESULT_VARIABLE forward_status OUTPUT_VARIABLE forward ERROR_VARIABLE forward)
    execute_process(COMMAND ${run} --dry-run --reverse "${original}" "${patch_file}"
                    RESULT_VARIABLE reverse_status OUTPUT_VARIABLE reverse ERROR_VARIABLE reverse)
    # 0: every hunk applied, 1: some failed; anything else is a patch or a file `patch` could not read.
    foreach(status "${forward_status}" "${reverse_status}")
        if(NOT status MATCHES "^[01]$")
            message(FATAL_ERROR "`patch` could not try ${patch_file} on ${original} (${status}):\n"
                                "${forward}\n${reverse}")
        endif()
    endforeach()

    file(STRINGS "${patch_file}" hunk_headers REGEX "^@@ -")
    list(LENGTH hunk_headers hunks)
    if(hunks EQUAL 0)
        message(FATAL_ERROR "${patch_file} holds no hunk")
    endif()
    set(pending)
    set(present)
    set(failing)
    foreach(hunk RANGE 1 ${hunks})
        if(NOT forward MATCHES "Hunk #${hunk} FAILED")
            list(APPEND pending ${hunk})
        elseif(NOT reverse MATCHES "Hunk #${hunk} FAILED")
            list(APPEND present ${hunk})
        else()
            list(APPEND failing ${hunk})
        endif()
    endforeach()
    list(JOIN pending ", " pending_text)
    list(JOIN present ", " present_text)
    list(JOIN failing ", " failing_text)
    # Where each hunk that fits away from its lines was found ("hunk 2 at line 707 (offset 3 lines)").
    string(REGEX MATCHALL "Hunk #[0-9]+ succeeded at [^\n.]*" moved "${forward}")
    string(REGEX REPLACE "Hunk #([0-9]+) succeeded at" "hunk \\1 at line" moved "${moved}")
    list(JOIN moved "; " moved_text)

    set(remedy "Check what the patch mends in this JUCE; see \"Patches to JUCE\" in README.md.")
    if(failing)
        set(also "")
        if(present)
            set(also "; there already: ${present_text}")
        endif()
        message(FATAL_ERROR "${patch_file} does not apply to ${original} (another JUCE version?): some "
                            "of its hunks fit neither the source the patch was made for nor the "
                            "patched one (fitting neither: ${failing_text}${also}). The patch is to be "
                            "made again for this source. ${remedy}\n${forward}")
    elseif(present AND pending)
        message(FATAL_ERROR "${patch_file} is partly applied to ${original}: some of its hunks are there "
                            "and the others are not (there: ${present_text}; not there: ${pending_text}). "
                            "The file is neither patched nor the source the patch was made for, so the "
                            "patch can be neither taken for applied nor applied: find out what changed "
                            "the file, and make the patch again for it. ${remedy}\n${forward}")
    elseif(present)
        message(FATAL_ERROR "${patch_file} is already applied to ${original}: every hunk of it is there. "
                            "This JUCE may hold the mend itself, and then the patch is to be removed. "
                            "${remedy}\n${reverse}")
    elseif(moved)
        message(FATAL_ERROR "${patch_file} fits ${original} only at other lines than it names (another "
                            "JUCE version?), and is applied only at its own: ${moved_text} (lines of the "
                            "patched file). The patch is to be made again for this source. ${remedy}\n${forward}")
    endif()

    set(attempt "${output}.new")
    get_filename_component(output_dir "${output}" DIRECTORY)
    file(MAKE_DIRECTORY "${output_dir}")
    execute_process(COMMAND ${run} "--output=${attempt}" "${original}" "${patch_file}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    # The trial said every hunk applies at its lines; the application must say the same.
    if(failed OR out MATCHES "Hunk #")
        file(REMOVE "${attempt}")
        message(FATAL_ERROR "${patch_file} failed on ${original} after a clean trial:\n${out}")
    endif()
    file(COPY_FILE "${attempt}" "${output}" ONLY_IF_DIFFERENT)
    file(REMOVE "${attempt}")
endfunction()
