// The instrument's plug-in entry point: every format wrapper asks this function for a new
// processor. Here the three layers meet: the processor (engine), the factory library it is
// handed, and the editor it creates when the host shows the view.
#include "engine/patch/PluginState.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/terminal/StderrLine.h"
#include "factory/FactoryCategories.h"
#include "plugin/standalone/StandaloneApp.h"
#include "ui/shell/OrreryEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    orrery::sendFrameworkLogToStderrLines();
    return new orrery::OrreryProcessor(orrery::factory::libraryCategories(),
                                       [](orrery::OrreryProcessor& p) -> juce::AudioProcessorEditor* {
                                           return new orrery::ui::OrreryEditor(p);
                                       });
}

// The standalone program's notices go to the editor's status line.
bool orrery::standalone::showNotice(juce::AudioProcessorEditor& editor, const juce::String& text)
{
    auto* orreryEditor = dynamic_cast<orrery::ui::OrreryEditor*>(&editor);
    if (orreryEditor != nullptr)
        orreryEditor->notify(text);
    return orreryEditor != nullptr;
}

// What the processor's setStateInformation does, with its verdict.
bool orrery::standalone::restoreState(juce::AudioProcessor& processor, const juce::MemoryBlock& state, juce::String& error)
{
    return orrery::PluginState::restore(dynamic_cast<orrery::OrreryProcessor&>(processor), state.getData(),
                                        static_cast<int>(state.getSize()), &error);
}
