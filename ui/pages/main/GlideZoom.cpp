/*
 * Builds and lays out a header with the voice mode and a close button, above four equal columns of
 * glide controls. The widgets are bound to their parameters once, in the constructor; after that
 * this code only positions them. The five widget lists run in parallel: entry l of each belongs to
 * layer l, and resized() relies on all of them holding four entries.
 */
#include "ui/pages/main/GlideZoom.h"

#include "params/ParamIndex.h"
#include "ui/look/Colours.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr int kVoiceMode = 3;  // patch offset
// Layer offsets.
constexpr int kGlideOn = 69;
constexpr int kGlideTime = 94;
constexpr int kGlideMode = 95;
constexpr int kGlissando = 96;
constexpr int kAutoBend = 97;

} // namespace

GlideZoom::GlideZoom(UiContext& context, std::function<void()> onClose)
    : ctx(context)
    , voiceMode(context, patchParam(context, kVoiceMode), { "POLY", "MONO", "LEGATO" })
{
    closeButton.caption = "CLOSE";
    closeButton.colour = Colours::accent;
    closeButton.onClick = std::move(onClose);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(voiceMode);

    for (int l = 0; l < 4; ++l) {
        const juce::String letter(kLayerLetters[l]);
        const juce::Colour colour = Colours::layerColours[l];
        glideSwitches.push_back(std::make_unique<Toggle>(ctx, layerParam(ctx, l, kGlideOn), "GLIDE " + letter));
        timeKnobs.push_back(std::make_unique<Knob>(ctx, layerParam(ctx, l, kGlideTime), "Time " + letter, colour));
        curveBoxes.push_back(std::make_unique<ChoiceBox>(ctx, layerParam(ctx, l, kGlideMode), "Curve " + letter));
        glissandoSwitches.push_back(std::make_unique<Toggle>(ctx, layerParam(ctx, l, kGlissando), "GLISSANDO"));
        autoBendKnobs.push_back(std::make_unique<Knob>(ctx, layerParam(ctx, l, kAutoBend), "Auto-Bend", colour));
    }
    // Each loop takes lists of one widget type, since a braced list of pointers needs a single
    // element type.
    for (auto* list : { &glideSwitches, &glissandoSwitches })
        for (auto& c : *list)
            addAndMakeVisible(*c);
    for (auto* list : { &timeKnobs, &autoBendKnobs })
        for (auto& c : *list)
            addAndMakeVisible(*c);
    for (auto& c : curveBoxes)
        addAndMakeVisible(*c);
}

void GlideZoom::resized()
{
    const int W = getWidth(), H = getHeight();
    const int r = std::min(H, 30);
    closeButton.setBounds(W - std::min(W, 70), 0, std::min(W, 70), r);
    // The close button has first claim on the width: at 200 wide, 130 is left for the voice mode,
    // and below 70 nothing.
    voiceMode.setBounds(0, 3, std::clamp(W - 70, 0, 280), std::max(r - 6, 0));

    const int top = r + 10;
    const int columnW = std::max(W, 0) / 4;
    for (std::size_t l = 0; l < 4; ++l) {
        const int x = static_cast<int>(l) * columnW + 12;
        const int w = std::max(columnW - 24, 0);
        int y = top;
        // Each widget below the previous one, its height cut to what remains.
        auto place = [&](juce::Component& c, int gap, int height) {
            y += gap;
            const int h = std::clamp(H - y, 0, height);
            c.setBounds(x, std::min(y, std::max(H, 0)), w, h);
            y += h;
        };
        // The order of these calls is the order down the column, as each one moves y on. With H at
        // 300 the first starts at 40 and the last at 230, where only 70 of its 76 pixels remain; a
        // full column needs a height of 306. A widget that would start below the bottom edge gets
        // height 0.
        place(*glideSwitches[l], 0, 26);
        place(*timeKnobs[l], 8, 80);
        place(*curveBoxes[l], 0, 36);
        place(*glissandoSwitches[l], 8, 24);
        place(*autoBendKnobs[l], 8, 76);
    }
}

} // namespace orrery::ui
