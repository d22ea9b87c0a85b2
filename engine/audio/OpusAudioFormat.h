#pragma once
// A read-only juce::AudioFormat for Ogg Opus files (".opus") over libopusfile, which the
// framework's own set of readers lacks. Opus always decodes at 48 kHz, as 32-bit floats;
// chained streams whose links differ in channel count give their first channels (missing
// ones silent). Writing is not offered.
#include <juce_audio_formats/juce_audio_formats.h>

namespace orrery {

class OpusAudioFormat : public juce::AudioFormat {
public:
    OpusAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // Null (and the stream deleted when asked) for anything libopusfile will not open.
    juce::AudioFormatReader* createReaderFor(juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
    // Always null: the format only reads.
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                             const juce::StringPairArray&, int) override;
};

} // namespace orrery
