/*
 * Shows one mixer part and lets the user change it. The controls are bound to parameters through
 * indices from mixParam, while the choice of edited part lives in the port and is read anew on
 * each paint, so the strip keeps no copy that could go stale. The PART button and the name button
 * both go through selectEditedPart, which ends in a refresh of the whole editor. resized has to
 * run before paint, because it sets the two text areas that paint draws into.
 */
#include "ui/pages/mixer/PartStrip.h"

#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/mixer/PartColours.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

void selectEditedPart(UiContext& ctx, int part)
{
    if (ctx.port->editedPart() == part)
        return;
    // The port changes before the refresh, so anything that asks for editedPart() while refreshing
    // already gets the new part.
    ctx.port->setEditedPart(part);
    if (ctx.refreshAll)
        ctx.refreshAll();
}

NameButton::NameButton(UiContext& context, int p)
    : ctx(context)
    , part(p)
{
    setTooltip("Click to browse patches for this part");
}

void NameButton::mouseDown(const juce::MouseEvent&)
{
    // The part is chosen before the page is shown, so the browser comes up with this part already
    // the edited one.
    selectEditedPart(ctx, part);
    if (ctx.showPage)
        ctx.showPage("BROWSER");
}

void NameButton::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool hover = isMouseOver();
    // Shifted by half a pixel and one pixel smaller, so the 1-pixel outline falls on whole pixels
    // inside the bounds; max keeps a tiny button from getting a negative size.
    const juce::Rectangle<float> box(0.5f, 0.5f, static_cast<float>(std::max(w - 1, 0)), static_cast<float>(std::max(h - 1, 0)));
    g.setColour(juce::Colour(hover ? 0xff1a1d22 : 0xff111316));
    g.fillRoundedRectangle(box, 3.0f);
    // The cast picks the 8-bit overload of withAlpha (0xcc of 0xff is 80%); the other overload
    // takes a float from 0 to 1.
    g.setColour(hover ? kPartColours[part].withAlpha(static_cast<juce::uint8>(0xcc)) : juce::Colour(0xff4b4f5a));
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    const PatchData& record = ctx.port->partRecords()[static_cast<std::size_t>(part)];
    const int h4 = std::max(h - 4, 0);
    // Inside margins of 2 the name gets three fifths of the height and the category the rest: a
    // button 30 high leaves 26, split into 15 and 11.
    const int hn = h4 * 3 / 5;
    g.setColour(Colours::text);
    g.setFont(font(11.0f, true));
    g.drawFittedText(juce::String::fromUTF8(record.name.c_str()), 5, 2, std::max(w - 10, 0), hn,
                     juce::Justification::centredLeft, 1, 0.65f);
    g.setColour(Colours::textDim);
    g.setFont(font(9.0f, false));
    g.drawFittedText(juce::String::fromUTF8(record.category.c_str()), 5, 2 + hn, std::max(w - 10, 0), h4 - hn,
                     juce::Justification::centredLeft, 1, 0.8f);
}

PartStrip::PartStrip(UiContext& context, int p)
    : ctx(context)
    , part(p)
    , nameButton(context, p)
{
    // part must be 0 to 7, as it indexes the eight colours without a check.
    const juce::Colour colour = kPartColours[part];
    partButton = std::make_unique<TabButton>();
    partButton->caption = "PART " + juce::String(part + 1);
    partButton->colour = colour;
    partButton->onClick = [this] { selectEditedPart(ctx, part); };
    // The last argument of mixParam must match the control: 0 volume, 1 pan, 2 mute, 3 solo, 4
    // MIDI channel, 9 transpose, 10 to 13 the aux sends, 14 output.
    midiChannelBox = std::make_unique<ChoiceBox>(ctx, mixParam(ctx, part, 4), "MIDI CH");
    outputBox = std::make_unique<ChoiceBox>(ctx, mixParam(ctx, part, 14), "OUT");
    outputBox->setTooltip("Part output: Main, or a separate stereo output (enable the multi-output version of Tessella in your DAW)");
    transposeBox = std::make_unique<ValueBox>(ctx, mixParam(ctx, part, 9), "Transp");
    panKnob = std::make_unique<Knob>(ctx, mixParam(ctx, part, 1), "Pan", colour);
    for (int k = 0; k < 4; ++k)
        sendKnobs[static_cast<std::size_t>(k)]
            = std::make_unique<Knob>(ctx, mixParam(ctx, part, 10 + k), "Aux " + juce::String(k + 1), juce::Colour(0xffffb347));
    fader = std::make_unique<ParamFader>(ctx, mixParam(ctx, part, 0), colour);
    fader->setTooltip("Part volume (double-click: 0 dB)");
    muteToggle = std::make_unique<Toggle>(ctx, mixParam(ctx, part, 2), "M");
    soloToggle = std::make_unique<Toggle>(ctx, mixParam(ctx, part, 3), "S");

    addAndMakeVisible(nameButton);
    addAndMakeVisible(*partButton);
    addAndMakeVisible(*midiChannelBox);
    addAndMakeVisible(*outputBox);
    addAndMakeVisible(*transposeBox);
    addAndMakeVisible(*panKnob);
    for (auto& knob : sendKnobs)
        addAndMakeVisible(*knob);
    addAndMakeVisible(*fader);
    addAndMakeVisible(*muteToggle);
    addAndMakeVisible(*soloToggle);
    addAndMakeVisible(meter);
}

void PartStrip::resized()
{
    // Fixed heights are taken from the top, then from the bottom, and the fader gets what is left.
    // With the margins they add up to 288, so a strip 400 high has a fader of 112.
    juce::Rectangle<int> r = getLocalBounds().reduced(5);
    const int e = r.getWidth();
    const int f = e / 2;
    r.removeFromTop(3);
    partButton->setBounds(r.removeFromTop(22));
    r.removeFromTop(3);
    nameButton.setBounds(r.removeFromTop(30));
    r.removeFromTop(4);

    juce::Rectangle<int> row = r.removeFromTop(31);
    // In a strip 110 wide, e is 100 and f is 50, which gives two boxes of 49 with a gap of 2. An
    // odd pixel goes to the right-hand box.
    midiChannelBox->setBounds(row.removeFromLeft(f - 1));
    row.removeFromLeft(2);
    outputBox->setBounds(row);
    r.removeFromTop(4);

    row = r.removeFromTop(42);
    transposeBox->setBounds(6, row.getY() + (row.getHeight() - 32) / 2, std::max(f - 2, 0), std::min(32, row.getHeight()));
    panKnob->setBounds(f + 5, row.getY(), e - f, row.getHeight());
    r.removeFromTop(2);

    auxLabelArea = r.removeFromTop(11);
    juce::Rectangle<int> sends = r.removeFromTop(std::min(r.getHeight(), 84));
    const int half = sends.getHeight() / 2;
    for (int k = 0; k < 4; ++k) {
        // k / 2 is the row and k % 2 the column, so Aux 3 (k = 2) starts the second row, 42 lower
        // at full height.
        const int y = sends.getY() + (k / 2) * half;
        sendKnobs[static_cast<std::size_t>(k)]->setBounds(k % 2 == 0 ? 5 : f + 5, y, f, half);
    }

    voicesArea = r.removeFromBottom(14);
    row = r.removeFromBottom(20);
    muteToggle->setBounds(row.removeFromLeft(std::max(f - 2, 0)));
    row.removeFromLeft(4);
    soloToggle->setBounds(row);
    r.removeFromBottom(4);
    r.removeFromTop(4);

    juce::Rectangle<int> meterColumn = r.removeFromRight(14);
    // The meter starts 8 below the fader's top and ends 23 above its bottom: beside a fader 112
    // high it is 81 high.
    meter.setBounds(meterColumn.getX(), meterColumn.getY() + 8, 14, std::max(meterColumn.getHeight() - 31, 0));
    r.removeFromRight(2);
    fader->setBounds(r);
}

void PartStrip::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour colour = kPartColours[part];
    const bool edited = ctx.port->editedPart() == part;
    drawPanel(g, getLocalBounds(), {}, Colours::text);
    if (edited) {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x12)));
        g.fillRoundedRectangle(1.5f, 1.5f, static_cast<float>(std::max(w - 3, 0)), static_cast<float>(std::max(h - 3, 0)), 5.0f);
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x99)));
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(std::max(w - 2, 0)), static_cast<float>(std::max(h - 2, 0)), 5.0f,
                               1.2f);
    }
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(edited ? 0xff : 0x8c)));
    g.fillRect(3, 2, std::max(w - 6, 0), std::min(std::max(h - 4, 0), 3));

    g.setColour(Colours::textDim);
    g.setFont(font(9.0f, true));
    g.drawText("AUX SENDS", auxLabelArea, juce::Justification::centred);

    // voices starts at -1, which is drawn dimmed and as 0, just like a real count of 0.
    g.setColour(juce::Colour(voices >= 1 ? 0xff6fdc8c : 0x9998a0ae));
    g.setFont(font(9.5f, true));
    g.drawText("VOICES " + juce::String(std::max(voices, 0)), voicesArea, juce::Justification::centred);
}

} // namespace orrery::ui
