#pragma once
// The zone mix zoom of the MAIN page: the zone mix editor framed by the "Zone Mix" switch, the
// axis row (FADER, NOTES, VELO), a CLOSE button, the Zone Mix Fader (shown only on the Fader
// axis) and a hint line at the bottom.
#include "ui/pages/main/QuadzoneEditor.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <functional>

namespace orrery::ui {

class QuadzoneZoom : public juce::Component {
public:
    static constexpr const char* kHint = "Drag zone corners. Double-click a lane: full range. In Fader mode the "
                                         "Zone Mix Fader is a mod target (e.g. mod wheel).";

    QuadzoneZoom(UiContext& ctx, std::function<void()> onClose);

    void paint(juce::Graphics&) override;
    void resized() override;

    // Lays the zoom out again when the axis changed since the last layout (a patch load, an undo,
    // automation), so the fader row never stays for the wrong axis.
    void followAxis();

    QuadzoneEditor editor;
    TabButton closeButton;
    Toggle onSwitch;
    Segmented axisRow;
    ParamSlider fader;

private:
    int laidOutAxis = -1;
};

} // namespace orrery::ui
