/*
 * Builds the rack's window and keeps its controls and the host parameters in step. Bypass and
 * knobs are tied to their parameters by attachments, which carry changes both ways; the type box
 * has none, so typeBoxChanged sends a user's choice out and timerCallback brings the host's type
 * in. Knobs hold 0 to 1, and knobText and knobValueFromText translate that through the table of
 * the slot's current type, so one position reads differently after a type change. The constructor
 * makes every control before it sets the size, because resized reaches into them all.
 */
#include "rack/FxRackEditor.h"

#include "engine/patch/NumberText.h"
#include "fx/FxRegistry.h"
#include "fx/FxUnit.h"

#include <charconv>
#include <cmath>

namespace orrery {

namespace {

constexpr int kTimerHz = 10;
constexpr juce::uint32 kBackground = 0xff15171b;
constexpr juce::uint32 kPanelFill = 0xff22252b;
constexpr juce::uint32 kPanelEdge = 0xff3a3f49;
constexpr juce::uint32 kAccent = 0xff53b7ff;
constexpr juce::uint32 kLabelText = 0xff8a93a3;

// A panel is 188 px high, which leaves 8 px between rows; the last panel ends at 46 + 2 * 196 +
// 188 = 626 of the window's 640.
constexpr int kSlotPitchY = 196;
constexpr int kKnobWidth = 103;

// A slot's two knob rows, below its type box: each knob is its name, then its dial and its value
// (the slider). The rows stand further apart than a knob's own parts, so a value reads with the
// dial above it, not with the next row's name below it.
constexpr int kFirstRowY = 82;
// Name, dial and value take 14 + 38 + 16 = 68 px, so 12 px separate the rows. The second row ends
// 82 + 80 + 68 = 230 px below rowY, just inside the panel's bottom edge at 46 + 188 = 234.
constexpr int kRowPitch = 80;
constexpr int kNameHeight = 14;
constexpr int kDialHeight = 38;
constexpr int kValueHeight = 16;
constexpr int kKnobHeight = kDialHeight + kValueHeight;

// The left edge of a slot's controls, 10 px inside the panel that paint draws at 10 or 455.
int columnX(int slot) { return slot % 2 == 0 ? 20 : 465; }
// Leaves out the 46 px heading above the first panel: resized has it in its own offsets and paint
// adds it itself, so a change to the heading's height must be made in both.
int rowY(int slot) { return kSlotPitchY * (slot / 2); }

// Locale-independent: "4.50" for values under 10 in magnitude, otherwise the nearest integer
// (ties to even), never a thousands separator or a comma. A value that shows as zero reads
// "0.00", whatever its sign.
juce::String formatNumber(float plain)
{
    // The largest float has 39 digits before the point, so the buffer holds any finite value. The
    // choice of format looks at the unrounded value: 9.996 reads "10.00", while 10.4 reads "10".
    char buf[64];
    std::to_chars_result r;
    if (std::fabs(plain) < 10.0f)
        r = std::to_chars(buf, buf + sizeof(buf), plain, std::chars_format::fixed, 2);
    else
        r = std::to_chars(buf, buf + sizeof(buf), static_cast<double>(std::nearbyint(plain)),
                          std::chars_format::fixed, 0);
    // to_chars writes no terminating zero, so the length comes from where it stopped.
    const juce::String text(buf, static_cast<size_t>(r.ptr - buf));
    return text == "-0.00" ? juce::String("0.00") : text;
}

} // namespace

FxRackEditor::FxRackEditor(FxRackProcessor& owner) : juce::AudioProcessorEditor(owner), processor(owner)
{
    // No type has index -1, so the first timerCallback sees every slot as changed and makes its
    // knob texts.
    shownType.fill(-1);
    const int count = fx::fxTypeCount();

    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        SlotUi& ui = slotUis[static_cast<size_t>(s)];

        ui.typeBox = std::make_unique<juce::ComboBox>();
        // A combo box keeps id 0 for "nothing selected", so the type at index i has the id i + 1
        // wherever the box is read or set.
        for (int i = 0; i < count; ++i) {
            const auto& info = fx::getFxTypeInfo(i);
            ui.typeBox->addItem(juce::String(info.category) + " / " + info.name, i + 1);
        }
        ui.typeBox->onChange = [this, s] { typeBoxChanged(s); };
        addAndMakeVisible(*ui.typeBox);

        ui.bypassButton = std::make_unique<juce::ToggleButton>("Bypass");
        ui.bypassAttachment = std::make_unique<ButtonAttachment>(
            *processor.parameters.getParameter(FxRackProcessor::bypassId(s)), *ui.bypassButton);
        addAndMakeVisible(*ui.bypassButton);

        for (int m = 0; m < FxRackProcessor::kValuesPerSlot; ++m) {
            const size_t mi = static_cast<size_t>(m);
            auto& k = ui.knobs[mi];
            k = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            k->setTextBoxStyle(juce::Slider::TextBoxBelow, false, kKnobWidth, kValueHeight);
            k->setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(kAccent));
            k->setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u));
            ui.knobAttachments[mi] = std::make_unique<SliderAttachment>(
                *processor.parameters.getParameter(FxRackProcessor::valueId(s, m)), *k);
            // The attachment installed the host parameter's own texts; the knob shows the
            // effect value instead.
            k->textFromValueFunction = [this, s, m](double v) { return knobText(s, m, v); };
            k->valueFromTextFunction = [this, s, m](const juce::String& t) { return knobValueFromText(s, m, t); };
            // The text box still shows what the parameter's own function gave; setting new
            // functions does not redo it.
            k->updateText();
            addAndMakeVisible(*k);

            auto& label = ui.knobLabels[mi];
            label = std::make_unique<juce::Label>();
            label->setJustificationType(juce::Justification::centred);
            label->setColour(juce::Label::textColourId, juce::Colour(kLabelText));
            label->setFont(juce::Font(11.0f, juce::Font::plain));
            addAndMakeVisible(*label);
        }
    }

    // Set once every control is in place, so it reaches them all: each knob then makes its value
    // box again, sized to the box.
    setLookAndFeel(&look);
    // Alerts are windows of their own, not children of the editor: they take the default.
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    // Calls resized, which dereferences every control, so it has to come after the loop.
    setSize(kWidth, kHeight);
    startTimerHz(kTimerHz);
    // One pass at once, so the window does not open with empty type boxes until the first tick 100
    // ms later.
    timerCallback();
}

FxRackEditor::~FxRackEditor()
{
    // The Timer base would stop by itself only after the controls are destroyed, as bases go after
    // members.
    stopTimer();
    // Another open editor may have installed its own look-and-feel since; leave that one in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // The look is a member and is gone before the Component base is, so the editor must let go of
    // it here.
    setLookAndFeel(nullptr);
}

// The indices are not checked: slot runs from 0 to kNumSlots - 1 and knobIndex from 0 to
// kValuesPerSlot - 1.
juce::Slider& FxRackEditor::knob(int slot, int knobIndex)
{
    return *slotUis[static_cast<size_t>(slot)].knobs[static_cast<size_t>(knobIndex)];
}

juce::Label& FxRackEditor::knobLabel(int slot, int knobIndex)
{
    return *slotUis[static_cast<size_t>(slot)].knobLabels[static_cast<size_t>(knobIndex)];
}

// Draws only the fixed backdrop, which depends on no parameter; its panel positions are written
// out here and must match columnX and rowY.
void FxRackEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.drawText("TESSELLA FX RACK", juce::Rectangle<int>(16, 8, 400, 30), juce::Justification::centredLeft, true);

    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        const float x = s % 2 == 0 ? 10.0f : 455.0f;
        const float y = 46.0f + static_cast<float>(kSlotPitchY * (s / 2));
        const juce::Rectangle<float> panel(x, y, 435.0f, 188.0f);
        g.setColour(juce::Colour(kPanelFill));
        g.fillRoundedRectangle(panel, 5.0f);
        g.setColour(juce::Colour(kPanelEdge));
        g.drawRoundedRectangle(panel, 5.0f, 1.0f);
        g.setColour(juce::Colour(kAccent));
        g.setFont(juce::Font(11.0f, juce::Font::bold));
        g.drawText("SLOT " + juce::String(s + 1),
                   juce::Rectangle<int>(static_cast<int>(x) + 10, static_cast<int>(y) + 6, 415, 14),
                   juce::Justification::centredLeft, true);
    }
}

void FxRackEditor::resized()
{
    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        SlotUi& ui = slotUis[static_cast<size_t>(s)];
        const int x0 = columnX(s);
        const int y0 = rowY(s);
        ui.typeBox->setBounds(x0 + 60, y0 + 56, 269, 22);
        ui.bypassButton->setBounds(x0 + 335, y0 + 56, 80, 22);
        for (int m = 0; m < FxRackProcessor::kValuesPerSlot; ++m) {
            // Knobs fill two rows of four: in slot 1, knob 5 lands at x = 465 + 103 = 568, with
            // its name at y = 0 + 82 + 80 = 162.
            const int x = x0 + kKnobWidth * (m % 4);
            const int nameY = y0 + kFirstRowY + kRowPitch * (m / 4);
            ui.knobLabels[static_cast<size_t>(m)]->setBounds(x, nameY, kKnobWidth, kNameHeight);
            ui.knobs[static_cast<size_t>(m)]->setBounds(x, nameY + kNameHeight, kKnobWidth, kKnobHeight);
        }
    }
}

void FxRackEditor::timerCallback()
{
    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        SlotUi& ui = slotUis[static_cast<size_t>(s)];
        const int t = processor.slotTypeIndex(s);
        if (ui.typeBox->getSelectedId() != t + 1) {
            // A type the host set is only to be shown, not taken as a user's choice that resets
            // values, so the change is made without notification and with the flag held.
            updatingTypeBox = true;
            ui.typeBox->setSelectedId(t + 1, juce::dontSendNotification);
            updatingTypeBox = false;
        }
        const auto& info = fx::getFxTypeInfo(t);
        const bool changed = t != shownType[static_cast<size_t>(s)];
        shownType[static_cast<size_t>(s)] = t;
        for (int m = 0; m < FxRackProcessor::kValuesPerSlot; ++m) {
            const size_t mi = static_cast<size_t>(m);
            const bool visible = m < info.numParams;
            // The slider's value may be the same as before, and then nothing else would redo its
            // text under the new type. Hidden knobs can be skipped, since one becomes visible only
            // through a type change, which brings it here.
            if (changed && visible)
                ui.knobs[mi]->updateText();
            ui.knobs[mi]->setVisible(visible);
            ui.knobLabels[mi]->setVisible(visible);
            if (visible)
                ui.knobLabels[mi]->setText(info.params[m].name, juce::dontSendNotification);
        }
    }
}

void FxRackEditor::typeBoxChanged(int slot)
{
    if (updatingTypeBox)
        return;
    const int id = slotUis[static_cast<size_t>(slot)].typeBox->getSelectedId();
    // Choosing the type the slot already has changes nothing, so it does not reset the knobs to
    // their defaults.
    if (id < 1 || id == processor.slotTypeIndex(slot) + 1)
        return;
    const int index = id - 1;
    // The type goes out before the values, because knobText and knobValueFromText look up the
    // slot's type at each call. The parameter takes a normalised index: with five types, index 3
    // is sent as 0.75.
    if (auto* typeParam = processor.parameters.getParameter(FxRackProcessor::typeId(slot)))
        typeParam->setValueNotifyingHost(typeParam->convertTo0to1(static_cast<float>(index)));

    // A type chosen here starts at its own defaults; values the new type does not use keep
    // theirs, so switching back and forth loses less.
    const auto& info = fx::getFxTypeInfo(index);
    for (int j = 0; j < info.numParams; ++j) {
        const auto& p = info.params[j];
        if (auto* valueParam = processor.parameters.getParameter(FxRackProcessor::valueId(slot, j)))
            valueParam->setValueNotifyingHost(FxRackProcessor::slotValueFromPlain(p, p.def));
    }
}

juce::String FxRackEditor::knobText(int slot, int knobIndex, double value) const
{
    const auto& info = fx::getFxTypeInfo(processor.slotTypeIndex(slot));
    // A hidden knob stays bound to its parameter, so its text can still be asked for when the type
    // has no such parameter.
    if (knobIndex >= info.numParams)
        return {};
    const auto& p = info.params[knobIndex];
    const float plain = FxRackProcessor::plainFromSlotValue(p, static_cast<float>(value));
    if (p.numChoices > 0) {
        // Rounds to the nearest choice and keeps it in the list: with three choices, 1.6 gives
        // index 2, and so would 2.6.
        const int i = juce::jlimit(0, p.numChoices - 1, static_cast<int>(std::round(plain)));
        return p.choices != nullptr && p.choices[i] != nullptr ? juce::String(p.choices[i]) : juce::String();
    }
    return formatNumber(plain) + fx::unitSeparator(p.unit) + (p.unit != nullptr ? p.unit : "");
}

// Reverses knobText, but from rounded text: a value of 4.503 shows as "4.50" and, typed back,
// becomes 4.50.
double FxRackEditor::knobValueFromText(int slot, int knobIndex, const juce::String& text) const
{
    const auto& info = fx::getFxTypeInfo(processor.slotTypeIndex(slot));
    if (knobIndex >= info.numParams)
        return 0.0;
    const auto& p = info.params[knobIndex];
    double plain = readDouble(text);
    if (!std::isfinite(plain))
        plain = 0.0;
    // A choice's name, in any letter case, outranks the number read above: the third name gives 2.
    // Text that matches no name keeps its number, which then serves as the choice's index.
    if (p.numChoices > 0 && p.choices != nullptr) {
        const juce::String trimmed = text.trim();
        for (int i = 0; i < p.numChoices; ++i) {
            if (trimmed.equalsIgnoreCase(juce::String(p.choices[i] != nullptr ? p.choices[i] : ""))) {
                plain = i;
                break;
            }
        }
    }
    return FxRackProcessor::slotValueFromPlain(p, static_cast<float>(plain));
}

} // namespace orrery
