# orrery_juce compiles the JUCE modules exactly once per build. Everything else links it:
# the core library, the editor library, both plug-ins, the tests and the benchmarks.
# The modules are linked PRIVATE (so their sources land here only) and their usage
# requirements (include paths, module definitions) are re-exported to consumers.

add_library(orrery_juce STATIC)

target_link_libraries(orrery_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_devices
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(orrery_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1)

# JUCE's own sources are not ours to lint.
target_compile_options(orrery_juce PRIVATE -w)

target_include_directories(orrery_juce INTERFACE
    $<TARGET_PROPERTY:orrery_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orrery_juce INTERFACE
    $<TARGET_PROPERTY:orrery_juce,COMPILE_DEFINITIONS>)

# Debian's JUCE uses the system codecs and image libraries: link them explicitly so shared
# modules have no undefined symbols. The sample import decodes FLAC, Vorbis, Opus and MP3 with
# libFLAC, libvorbisfile, libopusfile and libmpg123 itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORRERY_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg opusfile opus libmpg123)
pkg_check_modules(ORRERY_GUI_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa libpng libjpeg zlib)
target_link_libraries(orrery_juce PUBLIC PkgConfig::ORRERY_CODECS PkgConfig::ORRERY_GUI_LIBS
    ${CMAKE_DL_LIBS} pthread)

set_target_properties(orrery_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
