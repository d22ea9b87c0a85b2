#pragma once
// The MAIN page: the edited part's patch at a glance, and the editor's default page.
//
// Left column: the patch's voice settings (voices, transpose, scale, clock speed, voice mode,
// gain) and the part's level, mute and solo. Right column: the ZONE MIX and GLIDE zoom buttons,
// the velocity curve, layer A's bend range, and the arpeggiator and Vortex switches. The centre
// panel shows the GLOBAL controls or the LAYERS view (two tabs), or one of the zooms; a zoom's
// CLOSE returns to whichever of GLOBAL and LAYERS was shown before it opened.
//
// Every control follows the edited part at each use; the view shown, the GLOBAL/LAYERS choice and
// the envelope tab live only in the page.
#include "ui/pages/main/GlideZoom.h"
#include "ui/pages/main/GlobalView.h"
#include "ui/pages/main/LayersView.h"
#include "ui/pages/main/QuadzoneZoom.h"
#include "ui/shell/Page.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <memory>

namespace orrery::ui {

class MainPage : public Page {
public:
    enum View { mainView = 0, zoneMixZoom = 1, glideZoom = 2 };

    explicit MainPage(UiContext& ctx);

    void setView(int view);

    void paint(juce::Graphics&) override;
    void resized() override;
    void refresh() override;
    void tick() override;
    bool wantsLayerMixer() const override { return true; }

    GlobalView globalView;
    LayersView layersView;
    QuadzoneZoom zoneZoom;
    GlideZoom glide;
    TabButton globalTab, layersTab, zoneMixTab, glideTab;

    // Left column.
    std::unique_ptr<ValueBox> voices, transpose;
    std::unique_ptr<ChoiceBox> scale, clockSpeed, voiceMode;
    std::unique_ptr<Knob> gain;
    std::unique_ptr<ParamSlider> partLevel;
    std::unique_ptr<Toggle> mute, solo;
    // Right column (below the two zoom tabs).
    std::unique_ptr<Knob> velocity;
    std::unique_ptr<ValueBox> bendDown, bendUp;
    std::unique_ptr<Toggle> arp, vortex;

    juce::Rectangle<int> centreRect;
    int view = mainView;
    bool showLayers = false;
};

} // namespace orrery::ui
