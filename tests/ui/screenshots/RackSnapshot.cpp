#include "tests/ui/screenshots/RackSnapshot.h"

#include "fx/FxRegistry.h"
#include "rack/FxRackEditor.h"
#include "rack/FxRackProcessor.h"

namespace orrery::test {

juce::Image rackEditorSnapshot()
{
    FxRackProcessor rack;
    // Six slots filled, so the picture shows the knob rows as well as the empty-slot look would
    // not: the first effect of six different categories.
    const char* categories[] = { "Reverb", "Delay", "Modulation", "Dynamics", "EQ", "Distortion" };
    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        for (int i = 1; i < fx::fxTypeCount(); ++i) {
            if (juce::String(fx::getFxTypeInfo(i).category) == categories[s]) {
                auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(s));
                type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(i)));
                break;
            }
        }
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor(rack.createEditor());
    if (auto* rackEditor = dynamic_cast<FxRackEditor*>(editor.get()))
        rackEditor->refreshFromParameters();
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
}

} // namespace orrery::test
