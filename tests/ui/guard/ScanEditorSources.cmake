# The editor's sources reach the processor only through EditorPort: none names the processor's
# class (so none casts the framework's AudioProcessor& back to it), casts constness away, or writes
# the value store's raw array. Run with -DROOT=<source tree>.
file(GLOB_RECURSE sources "${ROOT}/ui/*.cpp" "${ROOT}/ui/*.h")
set(found "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "OrreryProcessor|const_cast|[.>]values\\[")
            string(APPEND found "${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "The editor reaches past its port:\n${found}")
endif()
