#pragma once
// The glide zoom of the MAIN page: the patch's voice mode (POLY, MONO, LEGATO) and, for each of
// the four layers in a column, its glide switch, glide time, glide curve, glissando and
// auto-bend. A CLOSE button leaves the zoom.
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <functional>
#include <memory>
#include <vector>

namespace orrery::ui {

class GlideZoom : public juce::Component {
public:
    GlideZoom(UiContext& ctx, std::function<void()> onClose);

    void resized() override;

    UiContext& ctx;
    TabButton closeButton;
    Segmented voiceMode;
    // One per layer, A to D.
    std::vector<std::unique_ptr<Toggle>> glideSwitches;
    std::vector<std::unique_ptr<Knob>> timeKnobs;
    std::vector<std::unique_ptr<ChoiceBox>> curveBoxes;
    std::vector<std::unique_ptr<Toggle>> glissandoSwitches;
    std::vector<std::unique_ptr<Knob>> autoBendKnobs;
};

} // namespace orrery::ui
