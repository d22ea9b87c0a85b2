cmake_minimum_required(VERSION 3.20)
# Every question the editor asks (a pop-up menu, a file chooser, a prompt, a confirmation) is opened
# through the editor context's questions, whose answers are bound to what they named (ui/context/
# Named.h): none of the editor's sources opens one of the framework's, or calls a window stand-in,
# but the few that make up those questions. Run with -DROOT=<source tree>; -DSOURCES=<files> scans
# those files instead (the planted case).
set(allowed
    "ui/context/UiContext.cpp"      # the menus and the value prompt
    "ui/shell/Dialogs.cpp"          # the choosers and the confirmation
    "ui/shell/UtilityActions.cpp"   # the editor's chooser, through its stand-in
    "ui/shell/SavePatchDialog.cpp"  # the save form, answered with what it captured
)
if(NOT SOURCES)
    file(GLOB_RECURSE SOURCES "${ROOT}/ui/*.cpp" "${ROOT}/ui/*.h")
    list(FILTER SOURCES EXCLUDE REGEX "/ui/chooser/")
endif()
set(opener "showMenuAsync|\\.showAt\\(|juce::FileChooser|make_(unique|shared)<FileChooserWindow>|[.>]launch\\(|new juce::AlertWindow|AlertWindow::show(OkCancel|YesNo|YesNoCancel)Box|enterModalState|NativeMessageBox|ScopedMessageBox|presentMenu\\(|promptText\\(|dialogs\\.(chooseFile|confirm|patchForm)\\(")
set(found "")
foreach(source IN LISTS SOURCES)
    file(RELATIVE_PATH relative "${ROOT}" "${source}")
    if(relative IN_LIST allowed)
        continue()
    endif()
    file(READ "${source}" text)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "${opener}")
            string(APPEND found "${relative}:${number}: ${CMAKE_MATCH_0}\n")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "A question opened other than through the editor context's bound answers:\n${found}")
endif()
