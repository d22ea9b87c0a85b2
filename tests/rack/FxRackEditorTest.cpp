#include "rack/FxRackEditor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"
#include "tests/ui/render/Ink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orrery {
namespace {

using test::boundsOf;
using test::closestApproach;
using test::Ink;
using test::setPlain;

float raw(FxRackProcessor& rack, const juce::String& id)
{
    return rack.parameters.getRawParameterValue(id)->load();
}

// The first registered type whose parameter list matches a predicate; -1 when none does.
template <class Pred>
int findType(Pred pred)
{
    for (int i = 1; i < fx::fxTypeCount(); ++i)
        if (pred(fx::getFxTypeInfo(i)))
            return i;
    return -1;
}

class RackEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        rack = std::make_unique<FxRackProcessor>();
        editor.reset(static_cast<FxRackEditor*>(rack->createEditor()));
    }
    void TearDown() override
    {
        editor.reset();
        rack.reset();
    }
    void choose(int slot, int typeIndex)
    {
        editor->typeBox(slot).setSelectedId(typeIndex + 1, juce::sendNotificationSync);
        editor->refreshFromParameters();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<FxRackProcessor> rack;
    std::unique_ptr<FxRackEditor> editor;
};

TEST_F(RackEditor, OpensWithSixEmptySlotStrips)
{
    EXPECT_EQ(editor->getWidth(), 900);
    EXPECT_EQ(editor->getHeight(), 640);
    for (int s = 0; s < 6; ++s) {
        auto& box = editor->typeBox(s);
        ASSERT_EQ(box.getNumItems(), fx::fxTypeCount());
        EXPECT_EQ(box.getSelectedId(), 1);
        EXPECT_EQ(box.getItemText(0), "Utility / None");
        EXPECT_EQ(box.getItemText(1), "Reverb / Grand Verb");
        EXPECT_EQ(editor->bypassButton(s).getButtonText(), "Bypass");
        for (int m = 0; m < 8; ++m) {
            EXPECT_FALSE(editor->knob(s, m).isVisible());
            EXPECT_FALSE(editor->knobLabel(s, m).isVisible());
        }
    }
    // Layout: slot 4 is the right column's middle row.
    EXPECT_EQ(editor->typeBox(3).getBounds(), juce::Rectangle<int>(525, 252, 269, 22));
    EXPECT_EQ(editor->bypassButton(0).getBounds(), juce::Rectangle<int>(355, 56, 80, 22));
    EXPECT_EQ(editor->knob(5, 6).getBounds(), juce::Rectangle<int>(465 + 206, 392 + 176, 103, 54));
    EXPECT_EQ(editor->knobLabel(2, 1).getBounds(), juce::Rectangle<int>(123, 196 + 82, 103, 14));
}

TEST_F(RackEditor, RendersHeadlessWithItsPanels)
{
    choose(0, fx::findFxTypeIndex("grand_verb"));
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ(image.getWidth(), 900);
    ASSERT_EQ(image.getHeight(), 640);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    struct Probe { int x, y; juce::uint32 argb; };
    const Probe probes[] = {
        { 3, 620, 0xff15171b },   // background below the panels
        { 450, 300, 0xff15171b }, // the gap between the columns
        { 440, 60, 0xff22252b },  // inside slot 1's panel, right of its controls
        { 885, 630, 0xff15171b }, // the bottom-right corner outside slot 6
        { 887, 460, 0xff22252b }, // inside slot 6's panel
    };
    for (const auto& p : probes)
        EXPECT_EQ(pixels.getPixelColour(p.x, p.y).getARGB(), p.argb) << p.x << "," << p.y;

    // The title and the slot headings are drawn: some pixels are white and some accent blue.
    int white = 0;
    for (int x = 16; x < 260; ++x)
        for (int y = 8; y < 38; ++y)
            white += pixels.getPixelColour(x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT(white, 50);
    int accent = 0;
    for (int x = 20; x < 80; ++x)
        for (int y = 52; y < 66; ++y)
            accent += pixels.getPixelColour(x, y).getBlue() > 200 && pixels.getPixelColour(x, y).getRed() < 140 ? 1 : 0;
    EXPECT_GT(accent, 10);
}

TEST_F(RackEditor, ChoosingATypeSetsItsDefaultsAndLabels)
{
    const int gv = fx::findFxTypeIndex("grand_verb");
    ASSERT_EQ(gv, 1);
    choose(0, gv);
    EXPECT_EQ(rack->slotTypeIndex(0), 1);
    const auto& info = fx::getFxTypeInfo(gv);
    ASSERT_EQ(info.numParams, 8);
    const char* const labels[] = { "Size", "Decay", "Pre-Delay", "Damping", "Diffusion", "Mod", "Low Cut", "Mix" };
    for (int m = 0; m < 8; ++m) {
        EXPECT_TRUE(editor->knob(0, m).isVisible());
        EXPECT_EQ(editor->knobLabel(0, m).getText(), labels[m]);
        EXPECT_NEAR(raw(*rack, "slot1_p" + juce::String(m + 1)),
                    FxRackProcessor::slotValueFromPlain(info.params[m], info.params[m].def), 1e-6f);
    }
    EXPECT_NEAR(raw(*rack, "slot1_p2"), 0.5215f, 1e-3f);
    EXPECT_EQ(editor->knob(0, 1).getTextFromValue(editor->knob(0, 1).getValue()), "4.50 s");
    EXPECT_NEAR(raw(*rack, "slot1_p1"), 0.65f, 1e-6f);
    EXPECT_EQ(editor->knob(0, 0).getTextFromValue(editor->knob(0, 0).getValue()), "65 %");

    // Re-selecting the same type resets nothing.
    setPlain(*rack, "slot1_p2", 0.9f);
    editor->typeBox(0).setSelectedId(gv + 1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(raw(*rack, "slot1_p2"), 0.9f);
}

TEST_F(RackEditor, ShorterTypesHideUnusedKnobsAndKeepTheirValues)
{
    const int limiter = fx::findFxTypeIndex("brickwall_limiter");
    ASSERT_GT(limiter, 0);
    const int used = fx::getFxTypeInfo(limiter).numParams;
    ASSERT_EQ(used, 3);
    setPlain(*rack, "slot2_p6", 0.125f);
    choose(1, limiter);
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(editor->knob(1, m).isVisible(), m < used) << m;
    EXPECT_FLOAT_EQ(raw(*rack, "slot2_p6"), 0.125f);
}

TEST_F(RackEditor, HostTypeChangesAreFollowedWithoutResettingValues)
{
    setPlain(*rack, "slot2_p1", 0.2f);
    setPlain(*rack, "slot2_type", 1.0f);
    editor->refreshFromParameters();
    EXPECT_EQ(editor->typeBox(1).getSelectedId(), 2);
    EXPECT_FLOAT_EQ(raw(*rack, "slot2_p1"), 0.2f);
    EXPECT_TRUE(editor->knob(1, 0).isVisible());
}

TEST_F(RackEditor, KnobTextsAreEffectValues)
{
    const int gv = fx::findFxTypeIndex("grand_verb");
    choose(0, gv);
    // Mix: 0 to 100 %, linear.
    EXPECT_DOUBLE_EQ(editor->knobValueFromText(0, 7, "10"), 0.1f);
    EXPECT_DOUBLE_EQ(editor->knobValueFromText(0, 7, "no number"), 0.0);
    EXPECT_DOUBLE_EQ(editor->knobValueFromText(0, 7, "nan"), 0.0);
    EXPECT_NEAR(editor->knobValueFromText(0, 1, "4.5 s"), 0.5215, 1e-3);
    EXPECT_EQ(editor->knobText(0, 7, 0.5), "50 %");
    EXPECT_EQ(editor->knobText(0, 1, 0.0), "0.30 s");
    // Double-click returns a knob to the host default, the skew centre.
    EXPECT_DOUBLE_EQ(editor->knob(0, 1).getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ(editor->knobText(0, 1, 0.5), "4.00 s");
    // A value that shows as zero has no minus sign, however close below zero it lies.
    const int signedType = findType([](const fx::FxTypeInfo& t) {
        for (int j = 0; j < t.numParams; ++j)
            if (t.params[j].min < -0.01f && t.params[j].max > 0.01f && t.params[j].numChoices == 0)
                return true;
        return false;
    });
    ASSERT_GT(signedType, 0) << "no effect type with a signed parameter";
    choose(4, signedType);
    const auto& signedInfo = fx::getFxTypeInfo(signedType);
    int k = 0;
    while (!(signedInfo.params[k].min < -0.01f && signedInfo.params[k].max > 0.01f && signedInfo.params[k].numChoices == 0))
        ++k;
    const double nearZero = FxRackProcessor::slotValueFromPlain(signedInfo.params[k], -0.001f);
    ASSERT_LT(FxRackProcessor::plainFromSlotValue(signedInfo.params[k], static_cast<float>(nearZero)), 0.0f);
    EXPECT_TRUE(editor->knobText(4, k, nearZero).startsWith("0.00")) << editor->knobText(4, k, nearZero);

    // Knobs beyond the type's parameters have no text.
    EXPECT_EQ(editor->knobText(2, 0, 0.5), "");
    EXPECT_DOUBLE_EQ(editor->knobValueFromText(2, 0, "12"), 0.0);

    // Choice knobs show the choice name and accept it typed in any case.
    const int withChoice = findType([](const fx::FxTypeInfo& t) {
        for (int j = 0; j < t.numParams; ++j)
            if (t.params[j].numChoices > 1)
                return true;
        return false;
    });
    ASSERT_GT(withChoice, 0) << "no effect type with a choice parameter";
    const auto& info = fx::getFxTypeInfo(withChoice);
    int j = 0;
    while (info.params[j].numChoices < 2)
        ++j;
    const auto& p = info.params[j];
    choose(3, withChoice);
    const juce::String last(p.choices[p.numChoices - 1]);
    const double v = editor->knobValueFromText(3, j, "  " + last.toUpperCase() + " ");
    EXPECT_NEAR(FxRackProcessor::plainFromSlotValue(p, static_cast<float>(v)), static_cast<float>(p.numChoices - 1), 1e-4f);
    EXPECT_EQ(editor->knobText(3, j, v), last);
}

// The label a knob or a type box draws its text in.
juce::Label& textOf(juce::Component& control)
{
    for (auto* child : control.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return *label;
    throw std::logic_error("a control without its text");
}

// Ratios read as a user reads a ratio, through the knob's own text box: the number, then ":1".
TEST_F(RackEditor, RatiosReadAsRatios)
{
    struct Case {
        const char* type;
        int knob;
        float plain;
        const char* text;
    };
    const Case cases[] = {
        { "multiband_compressor", 5, 3.0f, "3.00:1" },
        { "compressor", 1, 12.0f, "12:1" },
        { "compressor", 1, 4.5f, "4.50:1" },
    };
    for (const Case& c : cases) {
        const int type = fx::findFxTypeIndex(c.type);
        ASSERT_GT(type, 0) << c.type;
        const fx::FxParamInfo& p = fx::getFxTypeInfo(type).params[c.knob];
        ASSERT_STREQ(p.name, "Ratio");
        choose(2, type);
        juce::Slider& knob = editor->knob(2, c.knob);
        knob.setValue(FxRackProcessor::slotValueFromPlain(p, c.plain), juce::sendNotificationSync);
        EXPECT_EQ(textOf(knob).getText(), c.text) << c.type;
        // Typed back as shown, the knob takes the same value.
        EXPECT_NEAR(knob.getValueFromText(c.text), knob.getValue(), 1e-6) << c.type;
    }
}


// What one part of the editor puts on the screen, in the editor's coordinates: the editor's pixels
// around `area` as drawn against the same with that part taken away (`takeAway(true)`, undone by
// `takeAway(false)`).
Ink inkOf(juce::Component& editor, juce::Rectangle<int> area, const std::function<void(bool)>& takeAway,
          int tolerance = 24)
{
    area = area.expanded(8).getIntersection(editor.getLocalBounds());
    const juce::Image with = editor.createComponentSnapshot(area, true, 1.0f);
    takeAway(true);
    const juce::Image without = editor.createComponentSnapshot(area, true, 1.0f);
    takeAway(false);
    Ink ink = test::inkDifference(with, without, tolerance);
    for (auto& p : ink)
        p += area.getPosition();
    return ink;
}

// A label's text as drawn: the label against itself with its text in a transparent colour.
Ink textInk(juce::Component& editor, juce::Label& label)
{
    const juce::Colour colour = label.findColour(juce::Label::textColourId);
    return inkOf(editor, editor.getLocalArea(&label, label.getLocalBounds()), [&](bool away) {
        label.setColour(juce::Label::textColourId, away ? juce::Colours::transparentBlack : colour);
    });
}

// A knob's dial as drawn, its faint track too: the knob against the editor without it, less its
// value's box.
Ink dialInk(juce::Component& editor, juce::Slider& knob)
{
    Ink ink = inkOf(editor, editor.getLocalArea(&knob, knob.getLocalBounds()),
                    [&](bool away) { knob.setVisible(!away); }, 4);
    juce::Label& value = textOf(knob);
    const juce::Rectangle<int> valueBox = editor.getLocalArea(&value, value.getLocalBounds());
    std::erase_if(ink, [&](juce::Point<int> p) { return valueBox.contains(p); });
    return ink;
}

// How wide a label's text is drawn where nothing constrains it: a label like it, but as wide as
// it likes, on a slot panel's ground.
int naturalWidth(juce::Component& editor, const juce::Label& label)
{
    juce::Label alone;
    alone.setLookAndFeel(&editor.getLookAndFeel());
    alone.setFont(label.getFont());
    alone.setBorderSize(label.getBorderSize());
    alone.setJustificationType(label.getJustificationType());
    alone.setText(label.getText(), juce::dontSendNotification);
    alone.setBounds(0, 0, 600, label.getHeight());
    const auto render = [&](juce::Colour text) {
        alone.setColour(juce::Label::textColourId, text);
        juce::Image image(juce::Image::ARGB, alone.getWidth(), alone.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff22252b));
        alone.paintEntireComponent(g, true);
        return image;
    };
    const int width = boundsOf(test::inkDifference(render(label.findColour(juce::Label::textColourId)),
                                                   render(juce::Colours::transparentBlack)))
                          .getWidth();
    alone.setLookAndFeel(nullptr);
    return width;
}

// Every effect type, spread over the six slots: each knob's name above its dial and its value
// below it are drawn whole, at their font's own width, inside their boxes, and each is nearer its
// own dial than any other name or value of its slot, so a value never reads as the caption of the
// name below it. Measured in the pixels the editor draws.
TEST_F(RackEditor, EveryKnobsNameAndValueHaveRoomOfTheirOwn)
{
    struct Text {
        juce::String what;
        juce::Label* label;
        int knob;
        juce::Rectangle<int> box;
        Ink ink;
    };
    const int types = fx::fxTypeCount() - 1;  // the effects, "none" left out
    std::vector<std::string> faults;
    for (int first = 0; first < types; first += 6) {
        for (int s = 0; s < 6; ++s)
            choose(s, 1 + (first + s) % types);
        for (int s = 0; s < 6; ++s) {
            const auto& info = fx::getFxTypeInfo(rack->slotTypeIndex(s));
            const juce::String where = juce::String(info.name) + " in slot " + juce::String(s + 1) + ": ";
            std::vector<Text> texts;
            const auto add = [&](const char* what, juce::Label& label, int m) {
                texts.push_back({ where + what + " \"" + label.getText() + "\"", &label, m,
                                  editor->getLocalArea(&label, label.getLocalBounds()), textInk(*editor, label) });
            };
            std::vector<Ink> dials;
            for (int m = 0; m < info.numParams; ++m) {
                dials.push_back(dialInk(*editor, editor->knob(s, m)));
                add("the name", editor->knobLabel(s, m), m);
                add("the value", textOf(editor->knob(s, m)), m);
            }
            for (const Text& t : texts) {
                if (t.ink.empty()) {
                    faults.push_back((t.what + " is not drawn").toStdString());
                    continue;
                }
                const juce::Rectangle<int> drawn = boundsOf(t.ink);
                if (!t.box.reduced(1).contains(drawn))
                    faults.push_back((t.what + " reaches the edge of its box").toStdString());
                if (drawn.getWidth() < naturalWidth(*editor, *t.label) - 1)
                    faults.push_back((t.what + " is squeezed or cut short").toStdString());
                const int own = closestApproach(t.ink, dials[static_cast<size_t>(t.knob)]);
                for (const Text& other : texts)
                    if (&other != &t && closestApproach(t.ink, other.ink) <= own)
                        faults.push_back((t.what + " is as near " + other.what + " as its own dial").toStdString());
            }
        }
    }
    std::string listed;
    for (size_t i = 0; i < faults.size() && i < 12; ++i)
        listed += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, among them:" << listed;
}

// Every effect type, chosen in each of the six boxes in turn: its name ("Dynamics / Envelope
// Follower Ducker" the longest) is drawn whole at its font's own width, inside its box, and keeps
// clear of the box's arrow by more than it keeps from the box's left edge (7 px), so it does not
// read as running into it. Measured in the pixels the editor draws.
TEST_F(RackEditor, EveryTypeNameIsShownWholeAndClearOfTheArrow)
{
    constexpr int kClearOfArrow = 8;
    const int types = fx::fxTypeCount();
    std::vector<std::string> faults;
    for (int first = 0; first < types; first += 6) {
        for (int s = 0; s < 6; ++s)
            choose(s, (first + s) % types);
        for (int s = 0; s < 6; ++s) {
            juce::ComboBox& box = editor->typeBox(s);
            juce::Label& text = textOf(box);
            const juce::String what = "\"" + text.getText() + "\" in slot " + juce::String(s + 1);
            const Ink drawn = textInk(*editor, text);
            if (drawn.empty()) {
                faults.push_back((what + " is not drawn").toStdString());
                continue;
            }
            const juce::Rectangle<int> bounds = boundsOf(drawn);
            if (!box.getBounds().reduced(1).contains(bounds))
                faults.push_back((what + " reaches the edge of its box").toStdString());
            if (bounds.getWidth() < naturalWidth(*editor, text) - 1)
                faults.push_back((what + " is squeezed or cut short").toStdString());
            // A box makes its text's label afresh when a colour of its own changes: `text` is
            // not used after this.
            const juce::Colour arrowColour = box.findColour(juce::ComboBox::arrowColourId);
            const Ink arrow = inkOf(*editor, box.getBounds(), [&](bool away) {
                box.setColour(juce::ComboBox::arrowColourId, away ? juce::Colours::transparentBlack : arrowColour);
            });
            const int clear = closestApproach(drawn, arrow) - 1;
            if (clear < kClearOfArrow)
                faults.push_back((what + " keeps " + juce::String(clear) + " px clear of the arrow").toStdString());
        }
    }
    std::string listed;
    for (size_t i = 0; i < faults.size() && i < 12; ++i)
        listed += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, among them:" << listed;
}

} // namespace
} // namespace orrery
