#include "rack/FxRackEditor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrery {
namespace {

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
    EXPECT_EQ(editor->knob(5, 6).getBounds(), juce::Rectangle<int>(465 + 206, 392 + 168, 103, 56));
    EXPECT_EQ(editor->knobLabel(2, 1).getBounds(), juce::Rectangle<int>(123, 196 + 84, 103, 14));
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

} // namespace
} // namespace orrery
