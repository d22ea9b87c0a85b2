# Compiler flags shared by every target of the project.
#
# Never -ffast-math: the filters and the effect units rely on IEEE behaviour for their
# non-finite guards, and factory renders must repeat bit for bit.

add_library(orrery_warnings INTERFACE)
target_compile_options(orrery_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wimplicit-fallthrough -Wno-missing-field-initializers)

# Sources whose output must repeat bit for bit on one build (wave and factory-source
# generators) are compiled without floating-point contraction. Source properties are scoped to a
# directory, so they are set where orrery_core is defined, whichever folder lists the files.
function(orrery_deterministic_sources)
    set(files)
    foreach(f IN LISTS ARGN)
        get_filename_component(abs "${f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND files "${abs}")
    endforeach()
    set_source_files_properties(${files} TARGET_DIRECTORY orrery_core PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
endfunction()

if(ORRERY_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(ORRERY_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(ORRERY_SANITIZER STREQUAL "undefined")
    add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=undefined)
elseif(NOT ORRERY_SANITIZER STREQUAL "")
    message(FATAL_ERROR "ORRERY_SANITIZER must be address, thread or undefined")
endif()

# The fuzz targets (tests/fuzz) need clang's libFuzzer. Everything they reach is compiled with the
# fuzzer's coverage instrumentation, so the whole build serves the fuzzers: give it a folder of its
# own (with ORRERY_SANITIZER=address for the address and undefined-behaviour checks).
set(ORRERY_FUZZERS_AVAILABLE OFF)
if(ORRERY_BUILD_FUZZERS)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] ORRERY_HAS_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ORRERY_HAS_LIBFUZZER)
        set(ORRERY_FUZZERS_AVAILABLE ON)
        add_compile_options(-fsanitize=fuzzer-no-link)
    else()
        message(WARNING "ORRERY_BUILD_FUZZERS is set, but the compiler is not clang with libFuzzer: no fuzz targets")
    endif()
endif()
