/*
 * Builds fonts from a height and a bold flag alone.
 */
#include "ui/look/Font.h"

namespace orrery::ui {

juce::Font font(float height, bool bold)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}

} // namespace orrery::ui
