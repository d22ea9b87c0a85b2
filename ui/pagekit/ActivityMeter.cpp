/*
 * Paints a track, a bar from the centre to the value, a peak mark and a centre line, in that
 * order, so the thin marks stay visible over the bar.
 */
#include "ui/pagekit/ActivityMeter.h"

#include "ui/look/Colours.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui::pagekit {

ActivityMeter::ActivityMeter()
    : colour(Colours::accent)
{
}

void ActivityMeter::paint(juce::Graphics& g)
{
    const float bw = static_cast<float>(std::max(getWidth() - 1, 0));
    const float trackH = static_cast<float>(std::max(getHeight() - 14, 0));
    g.setColour(juce::Colour(0xff0d0f12));
    g.fillRoundedRectangle(0.5f, 7.0f, bw, trackH, 2.0f);

    const float cx = bw / 2.0f + 0.5f;
    const float half = bw / 2.0f - 2.0f;
    // The owner must keep the value within its range, as nothing is clamped here. At width 101 the
    // centre is 50.5 and half is 48, so 0.5 ends the bar at 74.5.
    const float e = cx + value * half;
    if (std::abs(e - cx) > 0.0f) {  // also skips a value that is not a number
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.3f), cx, 0.0f,
                                               colour.withAlpha(static_cast<juce::uint8>(0x99)), e, 0.0f, false));
        g.fillRect(std::min(cx, e), 9.0f, std::abs(e - cx), trackH - 4.0f);
    }

    // A peak within 0.01 of zero is left out.
    if (std::abs(peak) > 0.01f) {
        g.setColour(juce::Colour(0xb2ffffff));
        g.fillRect(cx + peak * half - 0.75f, 8.0f, 1.5f, trackH - 2.0f);
    }
    g.setColour(juce::Colour(0x5998a0ae));
    g.fillRect(cx - 0.5f, 7.0f, 1.0f, trackH);
}

} // namespace orrery::ui::pagekit
