#include "ui/pages/browser/FlagToggle.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

FlagToggle::FlagToggle(juce::String text, std::function<bool()> getter, std::function<void(bool)> setter, bool padlockStyle)
    : label(std::move(text))
    , getValue(std::move(getter))
    , setValue(std::move(setter))
    , padlock(padlockStyle)
{
}

void FlagToggle::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void FlagToggle::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void FlagToggle::mouseDown(const juce::MouseEvent&)
{
    if (setValue)
        setValue(!isOn());
    repaint();
    if (onChange)
        onChange();
}

bool FlagToggle::showValue()
{
    const bool on = isOn();
    if (on == shown)
        return false;
    shown = on;
    repaint();
    return true;
}

void FlagToggle::paint(juce::Graphics& g)
{
    const bool on = isOn();
    shown = on;
    const float D = static_cast<float>(std::max(getWidth() - 1, 0));
    const float E = static_cast<float>(std::max(getHeight() - 1, 0));
    const float S = std::min(D, E);
    const juce::Rectangle<float> box(0.5f, 0.5f, D, E);

    g.setColour(juce::Colour(on ? (padlock ? 0x38ffb347 : 0xff1d6f99) : 0xff181a1e));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(on ? (padlock ? juce::Colour(0xffffb347) : Colours::accent)
                   : (hovered ? juce::Colour(0xff747780) : Colours::panelEdge));
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    if (!padlock) {
        g.setColour(on ? Colours::accent : juce::Colour(0xff3a3f49));
        g.fillEllipse(0.32f * E + 0.5f, 0.32f * E + 0.5f, std::max(S - 0.64f * E, 0.0f), std::max(E - 0.64f * E, 0.0f));
    } else {
        const float x0 = 0.24f * E + 0.5f;
        const float y1 = 0.2f * E + 0.5f;
        const float J = std::max(E - 0.4f * E, 0.0f);
        const float T = y1 + 0.45f * J;
        const float L = std::max(S - 0.48f * E, 0.0f);
        const juce::Colour ink = on ? juce::Colour(0xffffb347) : Colours::textDim;
        g.setColour(ink);
        g.fillRoundedRectangle(x0, T, L, std::max(y1 + J - T, 0.0f), 1.5f);

        // The shackle: up the left side, over the top in a half circle, and down the right side to
        // the body when locked, or only a little way when open. At these sizes a right leg ending
        // one pixel below the arc's centre nearly meets the body, so the open shackle also stands
        // a tenth of the height higher, leaving a gap one can see.
        const float M = 0.62f * L;
        const float cx = x0 + L / 2.0f;
        const float yc = y1 + 1.0f + M / 2.0f - (on ? 0.0f : 0.1f * E);
        const float radius = M / 2.0f;
        juce::Path shackle;
        shackle.startNewSubPath(cx - radius, T);
        shackle.lineTo(cx - radius, yc);
        for (float a = juce::MathConstants<float>::pi; a >= 0.0f; a -= 0.05f)
            shackle.lineTo(cx + radius * std::cos(a), yc - radius * std::sin(a));
        shackle.lineTo(cx + radius, yc);
        shackle.lineTo(cx + radius, on ? T : yc + 1.0f);
        g.strokePath(shackle, juce::PathStrokeType(1.5f));
    }

    const float labelWidth = (D - S) < 5.0f ? 0.0f : (D - S) - 4.0f;
    g.setColour(on ? juce::Colours::white : Colours::textDim);
    g.setFont(font(11.0f, true));
    g.drawFittedText(label, juce::roundToInt(S + 0.5f), 0, juce::roundToInt(labelWidth), juce::roundToInt(E),
                     juce::Justification::centredLeft, 1, 0.7f);
}

} // namespace orrery::ui
