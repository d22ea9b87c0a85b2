// The built Tessella VST3, loaded through JUCE's own VST3 hosting as a host would load it:
// its identity, buses, the 80 host parameters and MIDI input, and a block of audio with notes.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

juce::String expectedParamName(int i)
{
    if (i < 16)
        return "Part " + juce::String(i / 2 + 1) + (i % 2 == 0 ? " Volume" : " Pan");
    return "Auto " + juce::String(i - 15);
}

// The id a VST3 host keeps with its automation: the wrapper's hash of the parameter's text id
// ("fixed1".."fixed16", "auto1".."auto64"), kept positive.
juce::String expectedVst3Id(int i)
{
    const juce::String textId = i < 16 ? "fixed" + juce::String(i + 1) : "auto" + juce::String(i - 15);
    return juce::String(static_cast<juce::uint32>(textId.hashCode()) & 0x7fffffffu);
}

class InstrumentVst3 : public ::testing::Test {
protected:
    void SetUp() override { format.findAllTypesForFile(types, ORRERY_INSTRUMENT_VST3); }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

TEST_F(InstrumentVst3, HostSeesTheInstrumentItsBusesAndParameters)
{
    ASSERT_EQ(types.size(), 1) << ORRERY_INSTRUMENT_VST3;
    const auto& d = *types[0];
    EXPECT_EQ(d.name, "Tessella");
    EXPECT_EQ(d.manufacturerName, "Tessella");
    EXPECT_EQ(d.version, "1.0.3");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 0);

    juce::String error;
    auto p = format.createInstanceFromDescription(d, kRate, kBlock, error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_TRUE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_DOUBLE_EQ(p->getTailLengthSeconds(), 8.0);
    EXPECT_EQ(p->getBusCount(true), 0);
    ASSERT_EQ(p->getBusCount(false), 8);
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Main");
    EXPECT_EQ(p->getBus(false, 7)->getName(), "Out 8");

    // The wrapper may append its own bypass parameter after the instrument's 80.
    const auto& params = p->getParameters();
    ASSERT_GE(params.size(), 80);
    for (int i = 0; i < 80; ++i) {
        EXPECT_EQ(params[i]->getName(100), expectedParamName(i)) << i;
        EXPECT_EQ(p->getHostedParameter(i)->getParameterID(), expectedVst3Id(i)) << i;
    }

    p->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(p->getTotalNumOutputChannels(), kBlock);
    bool finite = true;
    for (int b = 0; b < 20; ++b) {
        juce::MidiBuffer midi;
        if (b == 1)
            midi.addEvent(juce::MidiMessage::noteOn(1, 69, 0.8f), 10);
        if (b == 15)
            midi.addEvent(juce::MidiMessage::noteOff(1, 69), 3);
        buffer.clear();
        p->processBlock(buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlock; ++i)
                finite = finite && std::isfinite(buffer.getSample(c, i));
    }
    EXPECT_TRUE(finite);
    p->releaseResources();
}

} // namespace
