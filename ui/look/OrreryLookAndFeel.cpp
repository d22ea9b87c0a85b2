/*
 * Restyles JUCE's stock controls in two ways: the constructor loads a table of colour IDs, and the
 * overrides repaint controls whose shape changes too. Some overrides look a colour up with
 * findColour, so the table has a say there; others, such as drawComboBox, draw palette constants
 * and take no notice of the table. Most text sizes are set by the font getters, whose fonts name
 * no typeface and so follow the default face picked in the constructor. The call-out shadow is
 * kept in an image the caller passes in, not here.
 */
#include "ui/look/OrreryLookAndFeel.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <iterator>

namespace orrery::ui {

namespace {

// One setColour call as data: the framework's colour ID and the ARGB word to store under it.
struct ColourRow {
    int id;
    juce::uint32 argb;
};

// The framework colours the editor restyles.
const ColourRow kColourRows[] = {
    { juce::ResizableWindow::backgroundColourId, 0xff393b41 },
    { juce::PopupMenu::backgroundColourId, 0xff1d2025 },
    { juce::PopupMenu::textColourId, 0xffdde2ea },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff1d6f99 },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0xff4cc3f5 },
    { juce::TextEditor::backgroundColourId, 0xff111316 },
    { juce::TextEditor::textColourId, 0xffdde2ea },
    { juce::TextEditor::outlineColourId, 0xff4b4f5a },
    { juce::TextEditor::focusedOutlineColourId, 0xff4cc3f5 },
    { juce::TextEditor::highlightColourId, 0xff1d6f99 },
    { juce::CaretComponent::caretColourId, 0xff4cc3f5 },
    { juce::ListBox::backgroundColourId, 0xff181a1e },
    { juce::ListBox::textColourId, 0xffdde2ea },
    { juce::ScrollBar::thumbColourId, 0xff4b4f5a },
    { juce::TextButton::buttonColourId, 0xff222632 },
    { juce::TextButton::buttonOnColourId, 0xff1d6f99 },
    { juce::TextButton::textColourOffId, 0xffdde2ea },
    { juce::TextButton::textColourOnId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff111316 },
    { juce::ComboBox::textColourId, 0xffdde2ea },
    { juce::ComboBox::outlineColourId, 0xff4b4f5a },
    { juce::ComboBox::arrowColourId, 0xff4cc3f5 },
    { juce::Slider::thumbColourId, 0xff4cc3f5 },
    { juce::Slider::trackColourId, 0xff4cc3f5 },
    { juce::Slider::backgroundColourId, 0xff111316 },
    { juce::Label::textColourId, 0xffdde2ea },
    { juce::TooltipWindow::backgroundColourId, 0xf0101215 },
    { juce::TooltipWindow::textColourId, 0xffdde2ea },
    { juce::TooltipWindow::outlineColourId, 0xff1d6f99 },
    { juce::MidiKeyboardComponent::keyDownOverlayColourId, 0xbf4cc3f5 },
    { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x4c4cc3f5 },
    { juce::MidiKeyboardComponent::shadowColourId, 0x66000000 },
    { juce::KeyboardComponentBase::upDownButtonBackgroundColourId, 0xff191c24 },
    { juce::KeyboardComponentBase::upDownButtonArrowColourId, 0xff4cc3f5 },
    { juce::MidiKeyboardComponent::blackNoteColourId, 0xff15171b },
};
// Adding or removing a row stops the build until this count is changed with it, so a row cannot
// vanish unnoticed.
static_assert(std::size(kColourRows) == 36);

// Text must look the same on every machine that builds the editor: where the DejaVu family is
// installed (the build image installs it), it is the default sans-serif face, whatever other
// families the machine has; elsewhere the platform's default stays.
const char* const kPreferredSans = "DejaVu Sans";

} // namespace

// AlertLook's constructor has already run by now, so a row added here for an ID that it also sets
// would win over its colour.
OrreryLookAndFeel::OrreryLookAndFeel()
{
    // The alerts' colours are AlertLook's.
    for (const ColourRow& row : kColourRows)
        setColour(row.id, juce::Colour(row.argb));
    // The name has to match an installed family exactly. Asking first keeps the platform's own
    // default face in use where the family is absent.
    if (juce::Font::findAllTypefaceNames().contains(kPreferredSans))
        setDefaultSansSerifTypefaceName(kPreferredSans);
}

OrreryLookAndFeel::~OrreryLookAndFeel() = default;

void OrreryLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                      bool isMouseOver, bool)
{
    g.setColour(juce::Colour(0xff121417));
    g.fillRect(x, y, width, height);

    // The thumb keeps two pixels clear on both sides across the bar, so a vertical bar 12 wide has
    // a thumb 8 wide. Along the bar, start and size are taken as passed in.
    const juce::Rectangle<int> thumb = isScrollbarVertical
                                           ? juce::Rectangle<int>(x + 2, thumbStartPosition, width - 4, thumbSize)
                                           : juce::Rectangle<int>(thumbStartPosition, y + 2, thumbSize, height - 4);
    g.setColour(isMouseOver ? juce::Colour(0xff4287aa) : Colours::panelEdge);
    g.fillRoundedRectangle(thumb.toFloat(), 3.0f);
}

void OrreryLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    // A toggled-on button drops the colour passed in, so a button's own background colour shows
    // just while it is off. Highlight and press are then applied in turn, and a pressed,
    // highlighted button gets both.
    juce::Colour base = on ? Colours::accentDark : backgroundColour;
    if (shouldDrawButtonAsHighlighted)
        base = base.brighter(0.08f);
    if (shouldDrawButtonAsDown)
        base = base.darker(0.15f);

    const float w = static_cast<float>(std::max(button.getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(button.getHeight() - 1, 0));
    // The half-pixel offset puts the one-pixel outline on pixel centres, which keeps it sharp. A
    // button of 80 by 24 gets a box from 0.5 to 79.5 across and 0.5 to 23.5 down.
    const juce::Rectangle<float> r(0.5f, 0.5f, w, h);
    g.setGradientFill(juce::ColourGradient(base.brighter(0.06f), 0.5f, 0.5f, base.darker(0.1f), 0.5f, h + 0.5f,
                                           false));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(on ? juce::Colour(0xcc4cc3f5) : Colours::panelEdge);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
}

juce::Font OrreryLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A button 20 high gets text of height 11; from 24 upwards the cap of 13 holds.
    return font(std::min(static_cast<float>(buttonHeight) * 0.55f, 13.0f), true);
}

void OrreryLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The fill comes from the colour table, while the border is a palette constant; changing the
    // menu's look may need both places.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(Colours::panelEdge);
    g.drawRect(0, 0, width, height, 1);
}

juce::Font OrreryLookAndFeel::getPopupMenuFont()
{
    return font(13.0f, false);
}

void OrreryLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox&)
{
    const juce::Rectangle<float> r(0.5f, 0.5f, static_cast<float>(std::max(width - 1, 0)),
                                   static_cast<float>(std::max(height - 1, 0)));
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);

    const float w = static_cast<float>(width);
    const float mid = static_cast<float>(height) / 2.0f;
    juce::Path arrow;
    // The arrow hangs on the right edge and ignores the button rectangle passed in. In a box of
    // 100 by 20 its corners are 86, 8 and 94, 8 with the tip at 90, 13.
    arrow.addTriangle(w - 14.0f, mid - 2.0f, w - 6.0f, mid - 2.0f, w - 10.0f, mid + 3.0f);
    g.setColour(Colours::accent);
    g.fillPath(arrow);
}

juce::Font OrreryLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return font(12.5f, false);
}

juce::Font OrreryLookAndFeel::getLabelFont(juce::Label& label)
{
    // The label's own font is returned, so a size set on a label is kept.
    return label.getFont();
}

void OrreryLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& outline,
                                                 juce::Image& cachedShadow)
{
    // The blurred shadow is costly to make, so it is drawn once into the caller's image and reused
    // until that image is null again. It covers the whole box, hence the drawing at 0, 0.
    if (cachedShadow.isNull()) {
        cachedShadow = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadow(cachedShadow);
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 8, { 0, 2 }).drawForPath(shadow, outline);
    }
    g.drawImageAt(cachedShadow, 0, 0);
    // The fill must follow the shadow, since it covers the part of it that falls inside the
    // outline.
    g.setColour(Colours::panel);
    g.fillPath(outline);
    g.setColour(Colours::accentDark);
    g.strokePath(outline, juce::PathStrokeType(1.5f));
}

void OrreryLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Every style other than LinearVertical is drawn as a horizontal slider.
    const bool vertical = style == juce::Slider::LinearVertical;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);

    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(vertical ? juce::Rectangle<float>(fx + fw / 2.0f - 2.0f, fy, 4.0f, fh)
                                    : juce::Rectangle<float>(fx, fy + fh / 2.0f - 2.0f, fw, 4.0f),
                           2.0f);

    g.setColour(slider.findColour(juce::Slider::trackColourId));
    // The filled part runs from the low end to sliderPos. As y grows downwards, a vertical slider
    // at y 0 with height 100 and sliderPos 30 is filled from 30 to 100. The floors at zero stop a
    // position beyond the low end from giving a negative length.
    g.fillRoundedRectangle(vertical ? juce::Rectangle<float>(fx + fw / 2.0f - 2.0f, sliderPos, 4.0f,
                                                             std::max(fy + fh - sliderPos, 0.0f))
                                    : juce::Rectangle<float>(std::min(sliderPos, fx), fy + fh / 2.0f - 2.0f,
                                                             std::max(sliderPos - fx, 0.0f), 4.0f),
                           2.0f);

    // The thumb is drawn last, over the track, and is eight pixels long with its middle on
    // sliderPos. It can therefore reach four pixels past either end of the track.
    g.setColour(juce::Colour(0xffd8dde6));
    g.fillRoundedRectangle(vertical ? juce::Rectangle<float>(fx + 2.0f, sliderPos - 4.0f, fw - 4.0f, 8.0f)
                                    : juce::Rectangle<float>(sliderPos - 4.0f, fy + 2.0f, 8.0f, fh - 4.0f),
                           2.0f);
}

} // namespace orrery::ui
