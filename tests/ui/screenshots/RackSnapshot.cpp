#include "tests/ui/screenshots/RackSnapshot.h"

#include "fx/FxRegistry.h"
#include "rack/FxRackEditor.h"
#include "rack/FxRackProcessor.h"
#include "ui/chooser/SaveChosenFile.h"

namespace orrery::test {

juce::Image rackEditorSnapshot()
{
    FxRackProcessor rack;
    // Six slots filled, so the picture shows the knob rows as well as the empty-slot look would
    // not, and the type boxes at their fullest: the longest names the boxes list, and a ratio.
    const char* types[] = { "envelope_follower_ducker", "multiband_distortion", "stereo_chorus_echo",
                            "multiband_compressor",     "grand_verb",           "compressor" };
    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(s));
        type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(fx::findFxTypeIndex(types[s]))));
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor(rack.createEditor());
    if (auto* rackEditor = dynamic_cast<FxRackEditor*>(editor.get()))
        rackEditor->refreshFromParameters();
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
}

juce::Image rackReplaceQuestionSnapshot(const std::function<juce::Image(const juce::Image&)>& withOpenAlert)
{
    FxRackProcessor rack;
    std::unique_ptr<juce::AudioProcessorEditor> editor(rack.createEditor());
    const juce::Image under = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    ui::askWithAlert("Save current state", "\"Tessella FX Rack.orrstate\" in \"Documents\" already exists. Replace it?",
                     "Replace", "Cancel", [](int) {});
    return withOpenAlert(under);
}

} // namespace orrery::test
