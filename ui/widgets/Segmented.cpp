/*
 * Lets the user pick a whole-number value by pressing one of several equal-width segments, and
 * highlights the segment whose number the parameter holds. A press writes at once and starts no
 * drag; onChange runs after the write, so a listener that reads the parameter comes after it.
 */
#include "ui/widgets/Segmented.h"

#include "params/ParamDef.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

Segmented::Segmented(UiContext& context, std::function<int()> index, juce::StringArray segmentNames)
    : ParamWidget(context, std::move(index))
    , segments(std::move(segmentNames))
{
}

void Segmented::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    const int n = segments.size();
    // Without segments the clamp below would get an upper bound of -1, under its lower bound.
    if (n == 0)
        return;
    // Integer division picks the segment: with 4 segments over 200 pixels, x 130 gives 520 / 200 =
    // 2. The clamp keeps a press on the far edge in the last one.
    const int s = std::clamp(n * e.x / std::max(getWidth(), 1), 0, n - 1);
    write(i, static_cast<float>(s));
    if (onChange)
        onChange();
    repaint();
}

void Segmented::paint(juce::Graphics& g)
{
    const int i = currentIndex();
    // With no parameter the first segment is highlighted; a value past the last segment highlights
    // none.
    const int current = static_cast<int>(roundParamValue(i >= 0 ? storedValue(i) : 0.0f));
    const float bw = static_cast<float>(std::max(getWidth() - 1, 0));
    const float bh = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, bw, bh);
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(box, 3.0f);

    const int n = segments.size();
    if (n > 0) {
        const float sw = bw / static_cast<float>(std::max(n, 1));
        g.setFont(font(11.0f, true));
        for (int j = 0; j < n; ++j) {
            const float x = 0.5f + static_cast<float>(j) * sw;
            if (j == current) {
                g.setColour(Colours::accentDark);
                g.fillRoundedRectangle(x + 1.0f, 1.5f, std::max(sw - 2.0f, 0.0f), std::max(bh - 2.0f, 0.0f), 3.0f);
                g.setColour(juce::Colours::white);
            } else {
                g.setColour(Colours::textDim);
            }
            g.drawFittedText(segments[j], juce::Rectangle<float>(x, 0.0f, sw, bh).toNearestInt(),
                             juce::Justification::centred, 1, 0.7f);
        }
    }

    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);
}

} // namespace orrery::ui
