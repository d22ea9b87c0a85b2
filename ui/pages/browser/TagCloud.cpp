/*
 * Lays tags out as wrapped rows of chips and toggles them on a press. relayout turns the two tag
 * lists into boxes and sets the component's height; hit testing and painting then work from those
 * boxes, so a changed list shows up after the next relayout. Changes to the selected or available
 * set need just a repaint, since they affect colours and not positions.
 */
#include "ui/pages/browser/TagCloud.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orrery::ui {

namespace {

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

struct ChipLook {
    juce::uint32 fill, outline, ink;
};

} // namespace

bool isMoodTag(const std::string& tag)
{
    // Built on the first call and kept, because paint asks for every chip that is on.
    static const std::unordered_set<std::string> moods {
        "Bright", "Dark", "Warm", "Cold", "Aggressive", "Soft", "Dreamy", "Eerie", "Happy", "Sad", "Epic",
        "Lush", "Airy", "Intimate", "Gritty", "Clean", "Calm", "Tense", "Mysterious", "Melancholic", "Uplifting",
        "Hopeful", "Peaceful", "Ominous", "Nostalgic", "Playful", "Haunting", "Ethereal", "Dramatic", "Emotional",
        "Romantic", "Spooky", "Scary", "Dark Ambient", "Heavenly", "Majestic", "Serene", "Sinister", "Joyful",
        "Moody", "Edgy", "Gentle", "Hard", "Huge", "Thin", "Fat", "Big", "Small", "Wide", "Deep", "Shimmering",
        "Glassy", "Hypnotic", "Meditative", "Energetic",
    };
    return moods.count(tag) > 0;
}

void TagCloud::relayout(int width)
{
    chips.clear();
    labels.clear();
    // Must be the font paint uses for the chips, or the measured widths no longer fit the text.
    const juce::Font measure = font(11.0f, false);
    int y = 2;
    const std::pair<const char*, const std::vector<std::string>*> sections[] = { { "MOODS", &moods },
                                                                                  { "KEYWORDS", &keywords } };
    for (const auto& [name, tags] : sections) {
        labels.push_back({ name, 0, y, width, 14 });
        y += 16;
        if (tags->empty()) {
            labels.push_back({ "(none)", 4, y, width, 14 });
            y += 18;
            continue;
        }
        int x = 0;
        for (const std::string& tag : *tags) {
            // A text 40.3 pixels wide becomes a chip of 41 + 16 = 57. The cap at the cloud's width
            // makes an overlong tag fill one row and be shortened when drawn.
            const int w = std::min(static_cast<int>(std::ceil(measure.getStringWidthFloat(text(tag)))) + 16, width);
            // The x > 0 test keeps a chip that starts a row where it is; rows are 22 apart, 18 for
            // the chip and 4 of gap.
            if (x > 0 && x + w > width) {
                y += 22;
                x = 0;
            }
            chips.push_back({ tag, x, y, w, 18 });
            x += w + 4;
        }
        // Steps past the last chip row and leaves 8 pixels before the next label. Two empty
        // sections take the other branch and give a height of 70.
        y += 26;
    }
    const int height = std::max(y, 20);
    if (getWidth() != width || getHeight() != height)
        setSize(width, height);
    // Needed even when the size is unchanged, since the chips may have moved or been replaced.
    repaint();
}

const TagCloud::Box* TagCloud::chipAt(juce::Point<int> p) const
{
    for (const Box& c : chips)
        if (juce::Rectangle<int>(c.x, c.y, c.w, c.h).contains(p))
            return &c;
    return nullptr;
}

void TagCloud::mouseMove(const juce::MouseEvent& e)
{
    const Box* chip = chipAt(e.getPosition());
    // Copies the tag instead of keeping the pointer, which the next relayout would invalidate.
    std::string now = chip != nullptr ? chip->text : std::string();
    if (now != hover) {
        hover = std::move(now);
        repaint();
    }
}

void TagCloud::mouseExit(const juce::MouseEvent&)
{
    hover.clear();
    repaint();
}

void TagCloud::mouseDown(const juce::MouseEvent& e)
{
    const Box* chip = chipAt(e.getPosition());
    if (chip == nullptr)
        return;
    // erase returns 0 when the tag was not selected, and then it is added; otherwise the press has
    // just turned it off.
    if (selected.erase(chip->text) == 0)
        selected.insert(chip->text);
    repaint();
    // Comes last because a callback that calls relayout rebuilds the chips and leaves the chip
    // pointer dangling.
    if (onChange)
        onChange();
}

void TagCloud::paint(juce::Graphics& g)
{
    g.setFont(font(9.5f, true));
    for (const Box& l : labels) {
        // The placeholder is recognised by its text, which must match the one relayout writes.
        g.setColour(l.text == "(none)" ? juce::Colour(0x8098a0ae) : Colours::textDim);
        g.drawText(text(l.text), l.x, l.y, l.w, l.h, juce::Justification::centredLeft, true);
    }

    g.setFont(font(11.0f, false));
    for (const Box& c : chips) {
        const bool on = selected.count(c.text) > 0;
        const bool present = available.count(c.text) > 0;
        const juce::uint32 idle = c.text == hover ? 0xff2a2e35 : 0xff1a1c20;
        // Starts from the faint look of a tag absent from the current results, which can still be
        // pressed. Being on overrides presence and takes its colour from the mood or keyword
        // group; otherwise a present tag gets a stronger outline and brighter text.
        ChipLook look { idle, 0x804b4f5a, 0x7398a0ae };
        if (on)
            look = isMoodTag(c.text) ? ChipLook { 0x4cffb347, 0xffffb347, 0xffffffff }
                                     : ChipLook { 0x4c4cc3f5, 0xff4cc3f5, 0xffffffff };
        else if (present)
            look = { idle, 0xff4b4f5a, 0xffdde2ea };
        const juce::Rectangle<float> box(static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f,
                                         static_cast<float>(std::max(c.w - 1, 0)), static_cast<float>(std::max(c.h - 1, 0)));
        g.setColour(juce::Colour(look.fill));
        g.fillRoundedRectangle(box, 9.0f);
        g.setColour(juce::Colour(look.outline));
        g.drawRoundedRectangle(box, 9.0f, 1.0f);
        g.setColour(juce::Colour(look.ink));
        g.drawText(text(c.text), c.x, c.y, c.w, c.h, juce::Justification::centred, true);
    }
}

} // namespace orrery::ui
