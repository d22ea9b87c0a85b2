#pragma once
// A combo box whose list opens through the editor context's menus (UiContext::showMenu), like
// every other menu of the editor: the current item is ticked, a choice selects its id and sends
// the box's change notification, a dismissed menu changes nothing.
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui::pagekit {

class MenuComboBox : public juce::ComboBox {
public:
    explicit MenuComboBox(UiContext& context)
        : ctx(context)
    {
    }

    void showPopup() override
    {
        juce::PopupMenu menu = *getRootMenu();
        const int selected = getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID != 0)
                it.getItem().isTicked = it.getItem().itemID == selected;
        // Its items choose the box's own selection, which no restore replaces.
        ctx.showMenu(menu, this, 1,
                     ctx.editAnswer<int>(UiContext::nameNothing(), "chosen",
                                         [safe = juce::Component::SafePointer<MenuComboBox>(this)](int id) {
                                             if (safe == nullptr)
                                                 return;
                                             safe->hidePopup();
                                             if (id > 0)
                                                 safe->setSelectedId(id, juce::sendNotificationSync);
                                         }));
    }

    UiContext& ctx;
};

} // namespace orrery::ui::pagekit
