#pragma once
// What a user does to change any parameter control of a page, and which flat indices an action
// changed: shared by the page tests.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/pagekit/MiniKnob.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <set>
#include <vector>

namespace orrery::test {

inline std::vector<float> copyOfStore(const ParamStore& store) { return { store.values.data(), store.values.data() + kNumParams }; }

inline std::set<int> changedSince(const ParamStore& store, const std::vector<float>& before)
{
    std::set<int> out;
    for (int i = 0; i < kNumParams; ++i)
        if (store.values[i] != before[static_cast<std::size_t>(i)])
            out.insert(i);
    return out;
}

// Changes a control's value the way a user would, through the page's real mouse handlers: flip a
// toggle, pick the other end segment, choose another menu item, drag a knob or value box away
// from the end it is nearer to, press a slider at the far end of its track.
inline void editControl(juce::Component& page, juce::Component& c, MenuPicker& menus, const ParamStore& store)
{
    PageMouse mouse(page);
    const auto valueOf = [&](int index) { return store.values[index]; };
    if (auto* segments = dynamic_cast<ui::Segmented*>(&c)) {
        const int n = segments->segments.size();
        const int target = static_cast<int>(valueOf(segments->currentIndex())) == 0 ? n - 1 : 0;
        mouse.clickAt(c, (static_cast<float>(target) + 0.5f) * static_cast<float>(c.getWidth()) / static_cast<float>(n),
                      static_cast<float>(c.getHeight()) / 2.0f);
    } else if (dynamic_cast<ui::ChoiceBox*>(&c) != nullptr) {
        mouse.click(c);
        ASSERT_TRUE(menus.isOpen());
        for (const MenuEntry& e : menus.entries())
            if (!e.header && !e.ticked) {
                menus.choose(e.id);
                break;
            }
    } else if (dynamic_cast<ui::Toggle*>(&c) != nullptr) {
        mouse.click(c);
    } else if (auto* knob = dynamic_cast<ui::Knob*>(&c)) {
        mouse.dragUp(c, knob->normalised() > 0.5f ? -40.0f : 40.0f);
    } else if (dynamic_cast<ui::ValueBox*>(&c) != nullptr || dynamic_cast<ui::pagekit::MiniKnob*>(&c) != nullptr) {
        const int i = dynamic_cast<ui::ParamWidget&>(c).currentIndex();
        const ParamDef& d = ParamLayout::get().def(i);
        mouse.dragUp(c, valueOf(i) > 0.5f * (d.min + d.max) ? -30.0f : 30.0f);
    } else if (auto* slider = dynamic_cast<ui::ParamSlider*>(&c)) {
        const float x = slider->normalised() > 0.5f ? 0.05f : 0.95f;
        mouse.clickAt(c, x * static_cast<float>(c.getWidth()), static_cast<float>(c.getHeight()) / 3.0f);
    } else {
        ADD_FAILURE() << "not a parameter control";
    }
}

} // namespace orrery::test
