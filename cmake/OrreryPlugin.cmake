# orrery_add_plugin(<target>
#     PRODUCT_NAME <name>           e.g. "Tessella FX Rack" (bundle and program name)
#     PLUGIN_CODE <4 chars>         unique per plug-in, first letter upper case
#     LV2_URI <uri>                 absolute http(s) URI; hosts identify the LV2 plug-in by it
#     SOURCES <files...>            the sources that define createPluginFilter()
#     [LIBS <targets...>]           static libraries holding the processor and editor
#     [IS_SYNTH] [NEEDS_MIDI_INPUT] [NEEDS_MIDI_OUTPUT]
#     [VST3_CATEGORIES <cats...>])
#
# Builds the VST3, LV2 and Standalone forms of one plug-in (AU too on macOS). JUCE itself is
# compiled once, in orrery_juce: the shared-code target made here links orrery_core (which
# carries orrery_juce and JUCE's usage requirements) and the given libraries, and the only JUCE
# sources compiled for it are the plug-in client wrappers and their small utility file.
#
# The formats' files land in <build>/plugins/<format>/: "<PRODUCT_NAME>.vst3",
# "<PRODUCT_NAME>.lv2" and the "<PRODUCT_NAME>" program. The paths are published as the target
# properties ORRERY_VST3_BUNDLE, ORRERY_LV2_BUNDLE and ORRERY_STANDALONE_FILE (with the URI as
# ORRERY_LV2_URI), so tests can find the built plug-ins without guessing.
#
# Debian's JUCE takes the LV2 URI only from the JucePlugin_LV2URI definition; without it the
# generated manifest names a relative URI that no host can instantiate.
#
# The standalone program is the project's own application (plugin/standalone/StandaloneApp.cpp
# and StandaloneWindow.cpp, compiled into every plug-in target, with the settings library
# orrery_standalone): the framework's window around the plug-in, with the project's options menu
# (its state files are read by the project) and settings the framework's XML parser never reads.
#
# Two of the framework's wrappers are compiled from patched copies; see orrery_patch_juce_wrapper
# below.

set(ORRERY_COMPANY_NAME "Tessella")
set(ORRERY_MANUFACTURER_CODE "Tssl")

function(orrery_add_plugin target)
    cmake_parse_arguments(P "IS_SYNTH;NEEDS_MIDI_INPUT;NEEDS_MIDI_OUTPUT"
        "PRODUCT_NAME;PLUGIN_CODE;LV2_URI" "SOURCES;LIBS;VST3_CATEGORIES" ${ARGN})
    foreach(required PRODUCT_NAME PLUGIN_CODE LV2_URI SOURCES)
        if(NOT P_${required})
            message(FATAL_ERROR "orrery_add_plugin(${target}): ${required} is required")
        endif()
    endforeach()
    if(NOT P_LV2_URI MATCHES "^https?://")
        message(FATAL_ERROR "orrery_add_plugin(${target}): LV2_URI must be an absolute http(s) URI")
    endif()

    set(flags)
    foreach(flag IS_SYNTH NEEDS_MIDI_INPUT NEEDS_MIDI_OUTPUT)
        if(P_${flag})
            list(APPEND flags ${flag} TRUE)
        else()
            list(APPEND flags ${flag} FALSE)
        endif()
    endforeach()
    set(categories)
    if(P_VST3_CATEGORIES)
        set(categories VST3_CATEGORIES ${P_VST3_CATEGORIES})
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${P_PRODUCT_NAME}"
        COMPANY_NAME "${ORRERY_COMPANY_NAME}"
        PLUGIN_MANUFACTURER_CODE ${ORRERY_MANUFACTURER_CODE}
        PLUGIN_CODE ${P_PLUGIN_CODE}
        FORMATS AU VST3 LV2 Standalone
        LV2URI "${P_LV2_URI}"
        VERSION ${PROJECT_VERSION}
        COPY_PLUGIN_AFTER_BUILD FALSE
        ${flags}
        ${categories})

    set_target_properties(${target} PROPERTIES
        ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins"
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins"
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins")

    target_sources(${target} PRIVATE ${P_SOURCES} "${PROJECT_SOURCE_DIR}/plugin/standalone/StandaloneApp.cpp"
                                      "${PROJECT_SOURCE_DIR}/plugin/standalone/StandaloneWindow.cpp")
    # PUBLIC, so the wrapper targets compile against the same JUCE configuration that
    # orrery_juce was built with.
    target_link_libraries(${target} PUBLIC ${P_LIBS} orrery_standalone orrery_chooser orrery_core)
    target_link_libraries(${target} PRIVATE orrery_warnings)
    target_compile_definitions(${target} PUBLIC
        JucePlugin_LV2URI="${P_LV2_URI}"
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

    # The modules export their entry points only: the code taken from the static libraries
    # (ours and JUCE's) stays private, so two of our plug-ins in one host process cannot
    # interpose each other's symbols.
    foreach(kind VST3 LV2)
        if(TARGET ${target}_${kind})
            target_link_options(${target}_${kind} PRIVATE "-Wl,--exclude-libs,ALL")
        endif()
    endforeach()

    # JUCE 7.0.5 writes the bundle's .ttl files after each link of the LV2 module (a POST_BUILD
    # step of juce_add_plugin) with faults that `lv2_validate` reports. This POST_BUILD step,
    # added after JUCE's, so it runs right after every rewrite, completes them without changing
    # any URI, port, parameter, preset or state key (see the script). A change to the script
    # relinks the module, so both steps run again. Delete this, and the script, once JUCE
    # writes valid LV2 data.
    if(TARGET ${target}_LV2)
        set(ttl_fixup "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Lv2TtlFixup.cmake")
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND ${CMAKE_COMMAND} "-DBUNDLE=$<TARGET_FILE_DIR:${target}_LV2>" "-DURI=${P_LV2_URI}"
                    -P "${ttl_fixup}"
            VERBATIM)
        set_property(TARGET ${target}_LV2 APPEND PROPERTY LINK_DEPENDS "${ttl_fixup}")
    endif()

    set(base "${CMAKE_BINARY_DIR}/plugins")
    set_target_properties(${target} PROPERTIES
        ORRERY_VST3_BUNDLE "${base}/VST3/${P_PRODUCT_NAME}.vst3"
        ORRERY_LV2_BUNDLE "${base}/LV2/${P_PRODUCT_NAME}.lv2"
        ORRERY_STANDALONE_FILE "${base}/Standalone/${P_PRODUCT_NAME}"
        ORRERY_LV2_URI "${P_LV2_URI}")
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/JucePatch.cmake")

# orrery_patch_juce_wrapper(<format> <wrapper source> <patch>)
#
# Compiles a format's wrapper from a patched copy. Each format's targets compile the module's
# juce_audio_plugin_client_<format>.cpp, which only includes the wrapper source: the copy, patched
# with cmake/juce-patches/<patch> when CMake configures the build, takes its place in the build
# tree; Debian's files stay as they are. A patch that does not apply exactly, hunk for hunk at the
# lines it names, stops the configure step, with a message that tells an already applied patch
# from a partly applied one, one that fits only at other lines and one that does not apply (see
# orrery_patch_juce_source in JucePatch.cmake). Each patch file opens with what it mends and why.
# (`patch` is installed by scripts/install-deps.sh.)
function(orrery_patch_juce_wrapper format wrapper patch)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client "${modules}/juce_audio_plugin_client")
    set(original "${client}/${wrapper}")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-patches/${patch}")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched/${wrapper}")
    orrery_patch_juce_source("${original}" "${patch_file}" "${patched}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${patch_file}")

    set(wrapper_target juce_audio_plugin_client_${format})
    get_target_property(sources ${wrapper_target} INTERFACE_SOURCES)
    set(unit "${client}/juce_audio_plugin_client_${format}.cpp")
    if(NOT unit IN_LIST sources)
        message(FATAL_ERROR "${wrapper_target} does not compile ${unit}: the wrapper cannot be replaced")
    endif()
    list(REMOVE_ITEM sources "${unit}")
    list(APPEND sources "${patched}")
    set_property(TARGET ${wrapper_target} PROPERTY INTERFACE_SOURCES "${sources}")
    # The copy's own relative includes ("../utility/...") resolve against the wrapper's folder.
    get_filename_component(wrapper_dir "${original}" DIRECTORY)
    target_include_directories(${wrapper_target} INTERFACE "${wrapper_dir}")
endfunction()

if(ORRERY_BUILD_PLUGINS)
    # The VST3 wrapper: a state's trailing private-data block is cut out at the size its last
    # bytes claim, unchecked, and read with a reader that trusts its counts.
    orrery_patch_juce_wrapper(VST3 VST3/juce_VST3_Wrapper.cpp vst3-private-data-bounds.patch)
    # The LV2 wrapper: the state text's byte count is allocated before anything checks it.
    orrery_patch_juce_wrapper(LV2 LV2/juce_LV2_Client.cpp lv2-state-text-count.patch)
endif()
