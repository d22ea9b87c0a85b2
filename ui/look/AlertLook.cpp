#include "ui/look/AlertLook.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

namespace {

// The framework's alert layout keeps this much of the window's width left of the text for an
// icon, and starts the title this far down. The icon sits whole inside that space, level with
// the title.
constexpr int kAlertIconSpace = 80;
constexpr int kAlertTextTop = 30;
// What the text leaves free at the window's right edge (and at its left, without an icon).
constexpr int kAlertTextSide = 16;
const juce::Rectangle<float> kAlertIcon { 16.0f, 22.0f, 48.0f, 48.0f };

} // namespace

AlertLook::AlertLook()
{
    setColour(juce::AlertWindow::backgroundColourId, Colours::panel);
    setColour(juce::AlertWindow::textColourId, Colours::text);
}

void AlertLook::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                             juce::TextLayout& textLayout)
{
    // An alert is an opaque window of its own: every pixel of it is painted, so no corner shows
    // whatever was on screen before.
    const juce::Rectangle<int> bounds = alert.getLocalBounds();
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.setColour(Colours::panelEdge);
    g.drawRect(bounds, 1);

    int textX = 0;
    const juce::MessageBoxIconType type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon) {
        const juce::Rectangle<float> area = kAlertIcon;
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;
        if (warning)
            icon.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                             area.getBottom());
        else
            icon.addEllipse(area);
        const char* const sign = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        // The sign is cut out of the shape (even-odd filling), as the framework's icons are.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font(area.getHeight() * 0.62f, true), sign, area.getX(), area.getY() + area.getHeight() * 0.08f,
                             area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath(icon);
        icon.setUsingNonZeroWinding(false);
        g.setColour(warning ? Colours::warn : Colours::accent);
        g.fillPath(icon);
        textX = kAlertIconSpace;
    }

    // The framework lays the text out narrower than the box it then sizes around it, and of the
    // narrower widths it tries keeps the one that leaves the last line shortest ("it?" alone): the
    // text is laid out again at the width the box gives it, where that takes no more lines.
    const int left = type == juce::MessageBoxIconType::NoIcon ? kAlertTextSide : textX;
    const juce::Rectangle<int> area(left, kAlertTextTop, std::max(bounds.getWidth() - left - kAlertTextSide, 0),
                                    std::max(bounds.getHeight() - getAlertWindowButtonHeight() - 20, 0));
    // The window keeps its message only in what it tells accessibility clients: "title. message".
    const juce::String message = alert.getDescription().fromFirstOccurrenceOf(alert.getName() + ". ", false, false);
    juce::AttributedString text;
    text.append(alert.getName(), getAlertWindowTitleFont());
    if (message.isNotEmpty())
        text.append("\n\n" + message, getAlertWindowMessageFont());
    text.setColour(alert.findColour(juce::AlertWindow::textColourId));
    text.setJustification(type == juce::MessageBoxIconType::NoIcon ? juce::Justification::centredTop
                                                                   : juce::Justification::topLeft);
    juce::TextLayout fitted;
    fitted.createLayout(text, static_cast<float>(area.getWidth()));
    (fitted.getNumLines() <= textLayout.getNumLines() ? fitted : textLayout).draw(g, area.toFloat());
}

} // namespace orrery::ui
