/*
 * Lays out the enlarged zone mix editor from the top down: a row of up to 30 pixels for the
 * switch, axis buttons and close button, the fader row on axis 0, then the editor, with 18 pixels
 * left for the hint that paint() draws. The layout depends on the axis, so resized() records the
 * axis it used and followAxis() lays out again only when the editor reports another one.
 */
#include "ui/pages/main/QuadzoneZoom.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr int kZoneMixOn = 44;  // patch offsets
constexpr int kZoneMixMode = 45;
constexpr int kZoneMixFader = 46;

// Negative sizes become 0, so the subtractions in resized() need no checks of their own in a very
// small window.
juce::Rectangle<int> box(int x, int y, int w, int h) { return { x, y, std::max(w, 0), std::max(h, 0) }; }

} // namespace

QuadzoneZoom::QuadzoneZoom(UiContext& ctx, std::function<void()> onClose)
    : editor(ctx)
    , onSwitch(ctx, patchParam(ctx, kZoneMixOn), "ZONE MIX")
    , axisRow(ctx, patchParam(ctx, kZoneMixMode), { "FADER", "NOTES", "VELO" })
    , fader(ctx, patchParam(ctx, kZoneMixFader), juce::String(), false, ParamSlider::Style::Fader,
            juce::Colour(0xff3fd0b0))
{
    closeButton.caption = "CLOSE";
    closeButton.colour = Colours::accent;
    closeButton.onClick = std::move(onClose);
    // The fader row comes or goes with the axis, so the editor's bounds change as well as its
    // contents.
    axisRow.onChange = [this] {
        resized();
        repaint();
        editor.repaint();
    };
    addAndMakeVisible(editor);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(onSwitch);
    addAndMakeVisible(axisRow);
    // Added hidden; resized() decides whether it shows.
    addChildComponent(fader);
}

void QuadzoneZoom::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(10.5f, false));
    const int h = std::min(getHeight(), 16);
    g.drawText(kHint, juce::Rectangle<int>(0, getHeight() - h, getWidth(), h), juce::Justification::centred, true);
}

void QuadzoneZoom::followAxis()
{
    if (editor.axis() != laidOutAxis)
        resized();
}

void QuadzoneZoom::resized()
{
    const int W = getWidth(), H = getHeight();
    const int c = std::min(W, 70);
    const int r = std::min(H, 30);
    closeButton.setBounds(box(W - c, 0, c, r));
    onSwitch.setBounds(box(0, 3, std::min(W - c, 140), r - 6));
    const int z = std::min(W - c - 140, 260);
    axisRow.setBounds(box(W - c - z + 8, 3, z - 16, r - 6));

    // With H = 300, r is 30 and b is 252; the fader row takes 34 of that, leaving the editor 218
    // pixels from y = 64.
    const int b = std::max(H - r - std::min(H - r, 18), 0);
    laidOutAxis = editor.axis();
    const bool faderAxis = laidOutAxis == 0;
    fader.setVisible(faderAxis);
    if (faderAxis) {
        const int f = std::min(b, 34);
        fader.setBounds(box(10, r + 2, W - 20, f - 4));
        editor.setBounds(box(0, r + f, W, b - f));
    } else {
        editor.setBounds(box(0, r, W, b));
    }
}

} // namespace orrery::ui
