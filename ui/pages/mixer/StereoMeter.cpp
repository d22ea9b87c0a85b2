/*
 * Turns linear levels into two decibel bars with peak markers. Each setLevels call advances the
 * fall and the peak hold by one step, so their speed depends on how often it is called; paint only
 * maps the stored decibels to pixels.
 */
#include "ui/pages/mixer/StereoMeter.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// One channel's step; true when the meter must repaint for it.
bool stepChannel(float x, float& level, float& peak, int& hold)
{
    // Zero and non-finite input go to the floor before log10 can see them; 0.5 gives about -6 dB.
    const float db = (x == 0.0f || !std::isfinite(x)) ? -60.0f : std::max(20.0f * std::log10(std::abs(x)), -60.0f);
    const float f = std::max(std::clamp(db, -60.0f, 6.0f), level - 1.6f);
    const bool changed = std::abs(f - level) > 0.05f;
    bool expired = false;
    // Reaching the marker restarts its hold, so a steady level keeps it in place.
    if (f >= peak) {
        peak = f;
        hold = 30;
    } else {
        const int before = hold;
        hold = before - 1;
        if (before <= 0)
            peak = std::max(peak - 1.0f, -60.0f);
        expired = before == 1;
    }
    level = f;
    return changed || expired;
}

} // namespace

void StereoMeter::setLevels(float left, float right)
{
    // Both channels step before the test, as || on the calls themselves would skip the right one
    // whenever the left changed.
    const bool l = stepChannel(left, levelL, peakL, holdL);
    const bool r = stepChannel(right, levelR, peakR, holdR);
    if (l || r)
        repaint();
}

void StereoMeter::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float cw = (w - 2.0f) / 2.0f;
    const float levels[2] = { levelL, levelR };
    const float peaks[2] = { peakL, peakR };
    for (int c = 0; c < 2; ++c) {
        const float x = c == 0 ? 0.0f : cw + 2.0f;
        g.setColour(juce::Colour(0xff0d0e10));
        g.fillRoundedRectangle(x, 0.0f, cw, h, 1.5f);
        const float n = (levels[c] + 60.0f) / 66.0f;
        if (n > 0.001f) {
            // The gradient spans the full height, not the bar, so a colour stands for a fixed
            // level: yellow sits near -6 dB (0.82 * 66 - 60).
            juce::ColourGradient grad(juce::Colour(0xe66fdc8c), 0.0f, h, juce::Colour(0xffff6b6b), 0.0f, 0.0f, false);
            grad.addColour(0.82, juce::Colour(0xffe8d65a));
            g.setGradientFill(grad);
            g.fillRoundedRectangle(x, h - n * h, cw, n * h, 1.5f);
        }
        const float m = (peaks[c] + 60.0f) / 66.0f;
        if (m > 0.01f) {
            g.setColour(juce::Colour(peaks[c] > 0.0f ? 0xffff6b6b : 0xb2ffffff));
            g.fillRect(x, h - m * h, cw, 1.5f);
        }
    }
    g.setColour(juce::Colour(0x40ffffff));
    g.fillRect(0.0f, h - h * 60.0f / 66.0f, w, 1.0f);
}

} // namespace orrery::ui
