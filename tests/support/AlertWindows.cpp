#include "tests/support/AlertWindows.h"

namespace orrery::test {

juce::AlertWindow* openAlertWindow()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            return alert;
    return nullptr;
}

} // namespace orrery::test
