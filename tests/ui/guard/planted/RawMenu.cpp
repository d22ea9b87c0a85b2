// A menu opened straight from the framework, its answer bound to nothing: the question scan's
// planted case (ScanQuestions.cmake) must name its line. Never compiled.
#include <juce_gui_basics/juce_gui_basics.h>

void openRawMenu(juce::Component& target)
{
    juce::PopupMenu menu;
    menu.addItem(1, "Delete");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target), [](int) {});
}
