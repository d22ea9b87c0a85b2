cmake_minimum_required(VERSION 3.20)
# Every question the editor asks (a pop-up menu, a file chooser, a prompt, a confirmation) is opened
# through the editor context's questions, whose answers are bound to what they named (ui/context/
# Named.h). The scan lists what is allowed: each of the framework's menus, alerts, choosers, dialogs
# and modal loops, and each raw stand-in for them, is spelt in the editor's sources only in the
# files and the spellings listed below; any other spelling anywhere, or a listed one in another
# file, is refused at its line. Comments and the text of string and character literals are not
# code: they name nothing, and hide nothing after them.
# The framework is built with its modal loops (JUCE_MODAL_LOOPS_PERMITTED), since the same switch
# removes the message dispatch loop the tests wait on: this scan is what keeps every modal loop, and
# every nested dispatch loop, out of the editor.
#
#   -DROOT=<source tree>                      scans ROOT/ui
#   -DROOT=<tree> -DSOURCES=<files>            scans those files (their paths taken under ROOT)
#   -DROOT=<tree> -DPLANT=<case> -DWORK=<dir>  a copy of the case's file with its lines planted is
#                                              refused at the last planted line and nowhere else

# What names a question: the framework's classes that ask one (with what follows their name), the
# calls that open or run one, and the editor's own raw stand-ins and the functions that open the
# framework's windows for them, which answer unbound.
set(names
    "(new` +)?(juce`::)?(AlertWindow|NativeMessageBox|ScopedMessageBox|MessageBoxOptions|FileChooser|FileChooserDialogBox|FileBrowserComponent|DialogWindow|CallOutBox|ModalCallbackFunction|ModalComponentManager|PopupMenu`::Options)`(::[A-Za-z_]+`)?&?"
    "[.>] *(show|showAt|showMenuAsync|showAsync|runModalLoop|runDispatchLoop|runDispatchLoopUntil|enterModalState|exitModalState|launchAsync|launchAsynchronously|showDialog|showModalDialog|browseFor[A-Za-z]*|launch)` *\\("
    "[.>] *showMenu` *\\([^,]*\\) *,"
    "(^|[^.>A-Za-z_:])(runModalLoop|runDispatchLoop|runDispatchLoopUntil|enterModalState|showMessageBox[A-Za-z]*|showOkCancelBox|showYesNo[A-Za-z]*|showNativeDialogBox|showAsync)` *\\("
    "make_(unique|shared)`<FileChooserWindow`>|new` +FileChooserWindow`"
    "(presentMenu|promptText|askWithAlert|dialogs`\\.(chooseFile|confirm|patchForm|saveAs|showMessage|showCallOut))` *\\("
    "QuestionWindows`::[a-z][A-Za-z_]*`")

# Where each is allowed, as <file>:<spelling> (the spelling as reported, whole). Outside the
# chooser (shared with the standalone programs) and the look (which draws an alert and asks
# nothing), one file opens the framework's questions: ui/context/QuestionWindows.cpp, its header
# naming the options a menu's stand-in gets. Only the two that bind answers call it: the context
# for its menus and its value prompt, the shell's Dialogs for its choosers, confirmation, save form,
# message and call-out.
set(allowed
    "ui/context/QuestionWindows.h:juce::PopupMenu::Options&"
    "ui/context/QuestionWindows.cpp:juce::PopupMenu::Options"
    "ui/context/QuestionWindows.cpp:showMenuAsync"
    "ui/context/QuestionWindows.cpp:new juce::AlertWindow"
    "ui/context/QuestionWindows.cpp:juce::AlertWindow"
    "ui/context/QuestionWindows.cpp:enterModalState"
    "ui/context/QuestionWindows.cpp:juce::ModalCallbackFunction::create"
    "ui/context/QuestionWindows.cpp:askWithAlert"
    "ui/context/QuestionWindows.cpp:juce::AlertWindow::showMessageBoxAsync"
    "ui/context/QuestionWindows.cpp:juce::CallOutBox::launchAsynchronously"
    "ui/context/QuestionWindows.cpp:juce::FileBrowserComponent::saveMode"
    "ui/context/QuestionWindows.cpp:juce::FileBrowserComponent::openMode"
    "ui/context/QuestionWindows.cpp:juce::FileBrowserComponent::canSelectDirectories"
    "ui/context/QuestionWindows.cpp:juce::FileBrowserComponent::canSelectFiles"
    "ui/context/QuestionWindows.cpp:make_unique<FileChooserWindow>"
    "ui/context/QuestionWindows.cpp:make_shared<FileChooserWindow>"
    "ui/context/QuestionWindows.cpp:launch"
    "ui/context/QuestionWindows.cpp:QuestionWindows::showMenu"
    "ui/context/QuestionWindows.cpp:QuestionWindows::askForText"
    "ui/context/QuestionWindows.cpp:QuestionWindows::fillPatchForm"
    "ui/context/QuestionWindows.cpp:QuestionWindows::askToConfirm"
    "ui/context/QuestionWindows.cpp:QuestionWindows::showMessage"
    "ui/context/QuestionWindows.cpp:QuestionWindows::showCallOut"
    "ui/context/QuestionWindows.cpp:QuestionWindows::openChooser"
    "ui/context/UiContext.cpp:QuestionWindows::showMenu"
    "ui/context/UiContext.cpp:QuestionWindows::askForText"
    "ui/shell/Dialogs.cpp:QuestionWindows::openChooser"
    "ui/shell/Dialogs.cpp:QuestionWindows::askToConfirm"
    "ui/shell/Dialogs.cpp:QuestionWindows::fillPatchForm"
    "ui/shell/Dialogs.cpp:QuestionWindows::showMessage"
    "ui/shell/Dialogs.cpp:QuestionWindows::showCallOut"
    # the editor's chooser and the save after it, through their stand-in and Dialogs, bound there
    "ui/shell/UtilityActions.cpp:dialogs.chooseFile"
    "ui/shell/UtilityActions.cpp:dialogs.saveAs"
    # the chooser window itself, and the save's replace question it asks through Dialogs
    "ui/chooser/FileChooserWindow.cpp:juce::FileBrowserComponent::canSelectFiles"
    "ui/chooser/FileChooserWindow.cpp:juce::FileBrowserComponent::canSelectDirectories"
    "ui/chooser/FileChooserWindow.cpp:juce::FileBrowserComponent::saveMode"
    "ui/chooser/FileChooserWindow.cpp:juce::FileBrowserComponent::warnAboutOverwriting"
    "ui/chooser/FileChooserWindow.cpp:juce::FileBrowserComponent"
    "ui/chooser/FileChooserWindow.cpp:juce::AlertWindow::backgroundColourId"
    "ui/chooser/FileChooserWindow.cpp:juce::FileChooserDialogBox"
    "ui/chooser/FileChooserWindow.cpp:juce::FileChooserDialogBox&"
    "ui/chooser/FileChooserWindow.cpp:enterModalState"
    "ui/chooser/FileChooserWindow.cpp:exitModalState"
    "ui/chooser/FileChooserWindow.cpp:juce::ModalCallbackFunction::create"
    "ui/chooser/DesktopChooser.cpp:juce::FileBrowserComponent::saveMode"
    "ui/chooser/DesktopChooser.cpp:juce::FileBrowserComponent::warnAboutOverwriting"
    "ui/chooser/DesktopChooser.cpp:juce::FileBrowserComponent::canSelectFiles"
    "ui/chooser/SaveChosenFile.h:askWithAlert"
    "ui/chooser/SaveChosenFile.cpp:askWithAlert"
    "ui/chooser/SaveChosenFile.cpp:juce::AlertWindow::showOkCancelBox"
    "ui/chooser/SaveChosenFile.cpp:juce::ModalCallbackFunction::create"
    # how an alert and a call-out are drawn, which asks nothing
    "ui/look/AlertLook.h:juce::AlertWindow&"
    "ui/look/AlertLook.cpp:juce::AlertWindow&"
    "ui/look/AlertLook.cpp:juce::AlertWindow::backgroundColourId"
    "ui/look/AlertLook.cpp:juce::AlertWindow::textColourId"
    "ui/look/OrreryLookAndFeel.h:juce::CallOutBox&"
    "ui/look/OrreryLookAndFeel.cpp:juce::CallOutBox&")

# The planted cases: the file, and the lines planted after its first #include (one string, never
# a list: a list's elements would split at the semicolons and join at the brackets).
set(plant_SHOW_file "ui/pages/fx/SlotStrip.cpp")
set(plant_SHOW "static void askRaw(juce::PopupMenu& m) { m.show(); }")
set(plant_SHOW_AT_file "ui/pages/fx/SlotStrip.cpp")
set(plant_SHOW_AT "static void askRaw(juce::PopupMenu& m, juce::Component* c) { m.showAt(c); }")
set(plant_ALERT_SHOW_ASYNC_file "ui/pages/fx/SlotStrip.cpp")
set(plant_ALERT_SHOW_ASYNC "static void askRaw() { juce::AlertWindow::showAsync(juce::MessageBoxOptions(), nullptr); }")
set(plant_MESSAGE_BOX_ASYNC_file "ui/pages/fx/SlotStrip.cpp")
set(plant_MESSAGE_BOX_ASYNC "static void tellRaw() { juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, \"Tessella\", \"Cleared\"); }")
set(plant_NATIVE_MESSAGE_BOX_file "ui/pages/fx/SlotStrip.cpp")
set(plant_NATIVE_MESSAGE_BOX "static void askRaw() { juce::NativeMessageBox::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, \"Clear\", \"Sure?\", nullptr, nullptr); }")
set(plant_RUN_MODAL_LOOP_file "ui/pages/fx/SlotStrip.cpp")
set(plant_RUN_MODAL_LOOP "static int askRaw(juce::Component& box) { return box.runModalLoop(); }")
set(plant_BRACKET_IN_STRING_file "ui/pages/fx/SlotStrip.cpp")
set(plant_BRACKET_IN_STRING "static const char* kOpen = \"[\"; // a bracket, then a comment\nstatic void askRaw(juce::PopupMenu& m) { m.showMenuAsync(juce::PopupMenu::Options(), [](int) {}); }")
set(plant_SLASHES_IN_STRING_file "ui/pages/fx/SlotStrip.cpp")
set(plant_SLASHES_IN_STRING "static void askRaw(juce::PopupMenu& m) { m.addItem(1, \"a // b\"); m.showMenuAsync({}, [](int) {}); }")
set(plant_BLOCK_COMMENT_ENDS_file "ui/pages/fx/SlotStrip.cpp")
set(plant_BLOCK_COMMENT_ENDS "/* a note */ static void askRaw(juce::Component& box) { box.enterModalState(true); } /* another */")
set(plant_CONTEXT_ALERT_file "ui/context/UiContext.cpp")
set(plant_CONTEXT_ALERT "static void askRaw() { juce::AlertWindow::showAsync(juce::MessageBoxOptions(), nullptr); }")
# What opens a question outside the one file that does, even in the files that ask through it.
set(plant_CONTEXT_MENU_file "ui/context/UiContext.cpp")
set(plant_CONTEXT_MENU "static void askRaw(juce::PopupMenu& m) { m.showMenuAsync(juce::PopupMenu::Options(), [](int) {}); }")
set(plant_CONTEXT_PROMPT_file "ui/context/UiContext.cpp")
set(plant_CONTEXT_PROMPT "static void askRaw(juce::Component& box) { box.enterModalState(true, juce::ModalCallbackFunction::create([](int) {}), true); }")
set(plant_SAVE_FORM_file "ui/shell/SavePatchDialog.cpp")
set(plant_SAVE_FORM "static void askRaw() { auto* w = new juce::AlertWindow(\"Save Patch\", \"\", juce::MessageBoxIconType::NoIcon); w->enterModalState(true, nullptr, true); }")
set(plant_DIALOGS_CHOOSER_file "ui/shell/Dialogs.cpp")
set(plant_DIALOGS_CHOOSER "static void askRaw() { auto c = std::make_unique<FileChooserWindow>(\"Open\", juce::File(), \"*\"); c->launch(0, [](const juce::File&) {}); }")
set(plant_UTILITY_ABOUT_file "ui/shell/UtilityActions.cpp")
set(plant_UTILITY_ABOUT "static void tellRaw() { juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, \"Tessella\", \"\"); }")
set(plant_UTILITY_CALL_OUT_file "ui/shell/UtilityActions.cpp")
set(plant_UTILITY_CALL_OUT "static void tellRaw(juce::Component& c) { juce::CallOutBox::launchAsynchronously(nullptr, {}, &c); }")
set(plant_PAGE_UNBOUND_file "ui/pages/fx/SlotStrip.cpp")
set(plant_PAGE_UNBOUND "static void askRaw(juce::PopupMenu& m) { QuestionWindows::showMenu({}, m, nullptr, {}, false, 0, [](int) {}); }")
set(plant_UTILITY_MENU_file "ui/shell/UtilityActions.cpp")
set(plant_UTILITY_MENU "static void askRaw(juce::PopupMenu& m) { m.showMenuAsync(juce::PopupMenu::Options(), [](int) {}); }")

# The lines of `text` with comments removed and literals emptied (`in_block` carried between files' lines).
function(questions_in relative text out)
    # The list below is split on newlines only: the file's own semicolons and brackets must not
    # split or join its elements.
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "<:" text "${text}")
    string(REPLACE "]" ":>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(found "")
    set(number 0)
    set(in_block FALSE)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        set(code "${line}")
        if(in_block)
            string(FIND "${code}" "*/" end)
            if(end EQUAL -1)
                continue()
            endif()
            math(EXPR end "${end} + 2")
            string(SUBSTRING "${code}" ${end} -1 code)
            set(in_block FALSE)
        endif()
        string(REGEX REPLACE "'(\\\\.|[^'\\\\])'" "''" code "${code}")
        string(REGEX REPLACE "\"(\\\\.|[^\"\\\\])*\"" "\"\"" code "${code}")
        while(TRUE)
            string(FIND "${code}" "//" line_comment)
            string(FIND "${code}" "/*" block)
            if(block EQUAL -1 OR (NOT line_comment EQUAL -1 AND line_comment LESS block))
                if(NOT line_comment EQUAL -1)
                    string(SUBSTRING "${code}" 0 ${line_comment} code)
                endif()
                break()
            endif()
            string(SUBSTRING "${code}" 0 ${block} head)
            math(EXPR after "${block} + 2")
            string(SUBSTRING "${code}" ${after} -1 rest)
            string(FIND "${rest}" "*/" end)
            if(end EQUAL -1)
                set(code "${head}")
                set(in_block TRUE)
                break()
            endif()
            math(EXPR end "${end} + 2")
            string(SUBSTRING "${rest}" ${end} -1 rest)
            set(code "${head} ${rest}")
        endwhile()
        # Each name ends in a backquote, so a pattern ends where a name does (FileChooser is not
        # FileChooserWindow).
        string(REGEX REPLACE "([A-Za-z0-9_]+)" "\\1`" code "${code}")
        set(hits "")
        foreach(name IN LISTS names)
            string(REGEX MATCHALL "${name}" named "${code}")
            list(APPEND hits ${named})
        endforeach()
        foreach(hit IN LISTS hits)
            string(REPLACE "`" "" spelling "${hit}")
            string(REGEX REPLACE "^[^A-Za-z_]+" "" spelling "${spelling}")
            string(REGEX REPLACE " *\\(.*$" "" spelling "${spelling}")
            string(REGEX REPLACE " +" " " spelling "${spelling}")
            if(NOT "${relative}:${spelling}" IN_LIST allowed)
                string(APPEND found "${relative}:${number}: ${spelling}\n")
            endif()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(PLANT)
    set(relative "${plant_${PLANT}_file}")
    set(lines "${plant_${PLANT}}")
    set(after "#include")
    file(READ "${ROOT}/${relative}" text)
    string(FIND "${text}" "${after}" at)
    string(SUBSTRING "${text}" ${at} -1 tail)
    string(FIND "${tail}" "\n" end)
    math(EXPR cut "${at} + ${end} + 1")
    string(SUBSTRING "${text}" 0 ${cut} head)
    string(SUBSTRING "${text}" ${cut} -1 tail)
    string(REGEX MATCHALL "\n" before "${head}")
    list(LENGTH before planted_line)
    string(REGEX MATCHALL "\n" more "${lines}")
    list(LENGTH more count)
    math(EXPR planted_line "${planted_line} + ${count} + 1")
    set(copy "${WORK}/${PLANT}/${relative}")
    file(WRITE "${copy}" "${head}${lines}\n${tail}")
    file(READ "${copy}" text)
    questions_in("${relative}" "${text}" found)
    string(REGEX MATCHALL "[^\n]+" hits "${found}")
    list(FILTER hits EXCLUDE REGEX "^${relative}:${planted_line}: ")
    if(NOT found OR hits)
        message(FATAL_ERROR "The plant at ${relative}:${planted_line} was not refused there alone:\n${found}")
    endif()
    message(STATUS "Refused:\n${found}")
    return()
endif()

if(NOT SOURCES)
    file(GLOB_RECURSE SOURCES "${ROOT}/ui/*.cpp" "${ROOT}/ui/*.h")
endif()
set(found "")
foreach(source IN LISTS SOURCES)
    file(RELATIVE_PATH relative "${ROOT}" "${source}")
    file(READ "${source}" text)
    questions_in("${relative}" "${text}" in_file)
    string(APPEND found "${in_file}")
endforeach()
if(found)
    message(FATAL_ERROR "A question opened other than through the editor context's bound answers:\n${found}")
endif()
