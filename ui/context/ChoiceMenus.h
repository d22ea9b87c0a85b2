#pragma once
// The parts of the choice menus that callers outside the context use: the modulation-source
// sub-menus and the one inverse of UiContext::fillChoiceMenu's item ids.
#include "params/ParamDef.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

// Appends the 45 modulation sources to `menu` in five sub-menus ("LFOs", "Envelopes",
// "Controllers & MPE", "Special", "Vortex"); source n gets the id firstId + n and is ticked when
// n equals `current` (-1 for no tick). Source 0, "None", is the caller's to add.
void addSourceItems(juce::PopupMenu& menu, int firstId, int current);

// The value an item id of UiContext::fillChoiceMenu stands for: id - 1 for the list kinds (wave,
// filter type, effect type, modulation source and destination) and for choice names; the
// minimum (truncated toward zero) + id - 1 for numbers without names.
float choiceValueForItem(const ParamDef& def, int itemId);

} // namespace orrery::ui
