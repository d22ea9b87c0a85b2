// The wave view: the wavetable cycle with symmetry, the sample overview and its markers, the
// three empty states, and audio dropped on it (imported, assigned and played by the engine).
#include "engine/audio/SampleImport.h"
#include "tests/engine/audio/ConstantFlac.h"
#include "tests/support/SpecialFiles.h"
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/look/Colours.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/layer/WaveView.h"

#include <algorithm>
#include <array>

namespace orrery::test {
namespace {

constexpr int kOn = 0;
constexpr int kMode = 3;
constexpr int kWave = 4;
constexpr int kPosition = 5;
constexpr int kSymmetry = 6;
constexpr int kStart = 47;
constexpr int kGrainOn = 71;
constexpr int kGrainPosition = 72;

class WaveViewTest : public UiFixture {
protected:
    WaveViewTest() { view.setBounds(0, 0, 250, 144); }

    int param(int offset, int part = 0) { return layerParamIndex(part, layer, offset); }
    int table(int part = 0) { return proc->multi.requestedSource[part][layer][0].load(); }
    const dsp::SoundSource* published(int part = 0)
    {
        return proc->multi.parts[static_cast<std::size_t>(part)]->sources[layer][0].load();
    }
    int numSources() { return proc->multi.sourceLibrary->numSources(); }
    // A source of our own making, published on the layer as the engine would publish one.
    void publish(const dsp::SoundSource* source)
    {
        set(param(kMode), 1.0f);
        proc->multi.requestedSource[0][layer][0] = 4095;
        proc->multi.parts[0]->sources[layer][0] = source;
    }

    const int layer = 2;
    ui::WaveView view { ctx, layer };
    TempAudioFolder files;
};

TEST_F(WaveViewTest, DrawsOneCycleOfTheBuiltTableWithTheLayersSymmetry)
{
    const dsp::WavetableBank& bank = *proc->multi.waveBank;
    constexpr int wave = 3;
    ASSERT_TRUE(waitUntil([&] { return bank.getTable(wave) != nullptr; }));
    set(param(kMode), 0.0f);
    set(param(kWave), static_cast<float>(wave));
    set(param(kPosition), 0.3f);

    std::array<float, 256> preview {};
    bank.getTable(wave)->getPreview(0.3f, preview.data(), 256);
    const float w = 249.0f, h = 143.0f, cy = h / 2.0f + 0.5f;

    struct Case {
        float symmetry;
        float p;  // the share of the width the first half of the cycle takes
    };
    // Worked out as 0.5 + 0.45 x symmetry (clamped), which is 0.05 and 0.95 only to an ulp.
    const float squeezed = 0.5f + 0.45f, stretched = 0.5f - 0.45f;
    for (const Case c : { Case { 0.0f, 0.5f }, Case { 1.0f, squeezed }, Case { -1.0f, stretched },
                          Case { 3.0f, squeezed }, Case { -7.0f, stretched } }) {
        proc->multi.params.values[static_cast<std::size_t>(param(kSymmetry))] = c.symmetry;  // beyond +-1 too
        EXPECT_TRUE(view.emptyStateText().isEmpty());
        const auto points = view.cyclePoints();
        ASSERT_EQ(points.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const float t = static_cast<float>(i) / 255.0f;
            const float u = t < c.p ? 0.5f * t / c.p : 0.5f + 0.5f * (t - c.p) / (1.0f - c.p);
            const int k = std::clamp(static_cast<int>(u * 255.0f), 0, 255);
            EXPECT_NEAR(points[static_cast<std::size_t>(i)].x, 4.5f + (w - 8.0f) * t, 1e-3f);
            EXPECT_NEAR(points[static_cast<std::size_t>(i)].y, cy - 0.42f * h * preview[static_cast<std::size_t>(k)], 1e-3f)
                << "symmetry " << c.symmetry << " point " << i;
        }
    }

    set(param(kSymmetry), 0.0f);
    const auto even = view.cyclePoints();

    // The stroke lands on the screen in the layer colour.
    const juce::Image image = snapshot(view);
    int coloured = 0;
    for (const auto& pt : even) {
        const juce::Colour px = image.getPixelAt(juce::roundToInt(pt.x), juce::roundToInt(pt.y));
        if (std::abs(px.getHue() - ui::Colours::layerColours[layer].getHue()) < 0.05f && px.getBrightness() > 0.6f)
            ++coloured;
    }
    EXPECT_GT(coloured, 200);
}

TEST_F(WaveViewTest, EmptyStatesTellWhyNothingIsDrawn)
{
    set(param(kMode), 0.0f);
    set(param(kWave), 700.0f);  // beyond the bank's 644 waves
    EXPECT_EQ(view.emptyStateText(), "building wavetables...");
    EXPECT_TRUE(view.cyclePoints().empty());

    set(param(kMode), 1.0f);
    EXPECT_EQ(view.emptyStateText(), "Drop audio files or a folder here,\nor pick a source");
    // A source chosen but not published yet (here: an index the library does not hold).
    ui::assignLayerSource(ctx, 0, layer, 0, 4000);
    EXPECT_EQ(view.emptyStateText(), "loading source...");
    EXPECT_TRUE(view.samplePeaks().empty());
    ui::clearLayerSource(ctx, 0, layer, 0);
    EXPECT_EQ(view.emptyStateText(), "Drop audio files or a folder here,\nor pick a source");

    // The hint is drawn: dim text pixels in the middle of an otherwise dark screen.
    const juce::Image image = snapshot(view);
    int text = 0;
    for (int x = 10; x < 240; ++x)
        for (int y = 50; y < 95; ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.4f)
                ++text;
    EXPECT_GT(text, 50);
}

TEST_F(WaveViewTest, TheSampleOverviewHasThreeHundredPeakColumnsAndItsMarkers)
{
    // 3000 samples: a rising ramp, so column c's peak is its last sample.
    std::vector<float> ramp(3000);
    for (int i = 0; i < 3000; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(i) / 3000.0f;
    dsp::SoundSource source;
    source.zones.emplace_back();
    source.zones[0].left = ramp;
    publish(&source);

    const std::vector<float> peaks = view.samplePeaks();
    ASSERT_EQ(peaks.size(), 300u);
    for (int c = 0; c < 300; ++c)
        EXPECT_FLOAT_EQ(peaks[static_cast<std::size_t>(c)], ramp[static_cast<std::size_t>(10 * c + 9)]);
    EXPECT_TRUE(view.emptyStateText().isEmpty());

    // Markers: the start always, the granular position while granular playback is on.
    set(param(kStart), 0.5f);
    set(param(kGrainPosition), 0.25f);
    set(param(kGrainOn), 0.0f);
    EXPECT_EQ(view.startMarkerX(), std::floor(0.5f * 245.0f + 2.5f));
    EXPECT_EQ(view.grainMarkerX(), -1.0f);
    set(param(kGrainOn), 1.0f);
    EXPECT_EQ(view.grainMarkerX(), std::floor(0.25f * 245.0f + 2.5f));
    const juce::Image image = snapshot(view);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(view.startMarkerX()), 20), ui::Colours::accent2);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(view.grainMarkerX()), 20), ui::Colours::good);

    proc->multi.parts[0]->sources[layer][0] = nullptr;
}

TEST_F(WaveViewTest, ShortAndVeryLongZonesGiveThreeHundredColumns)
{
    // 100 samples: every column reads the one sample it covers.
    dsp::SoundSource shortSource;
    shortSource.zones.emplace_back();
    for (int i = 0; i < 100; ++i)
        shortSource.zones[0].left.push_back(static_cast<float>(i % 7) / 7.0f);
    publish(&shortSource);
    std::vector<float> peaks = view.samplePeaks();
    ASSERT_EQ(peaks.size(), 300u);
    for (int c = 0; c < 300; ++c)
        EXPECT_FLOAT_EQ(peaks[static_cast<std::size_t>(c)], static_cast<float>((c / 3) % 7) / 7.0f) << c;

    // Eight million samples (almost three minutes): the column bounds pass 2^31 and must not wrap.
    dsp::SoundSource longSource;
    longSource.zones.emplace_back();
    std::vector<float>& left = longSource.zones[0].left;
    left.assign(8'000'000, 0.0f);
    for (int c = 0; c < 300; ++c)
        left[static_cast<std::size_t>(8'000'000LL * c / 300)] = static_cast<float>(c + 1) / 300.0f;
    publish(&longSource);
    peaks = view.samplePeaks();
    ASSERT_EQ(peaks.size(), 300u);
    for (int c = 0; c < 300; ++c)
        EXPECT_FLOAT_EQ(peaks[static_cast<std::size_t>(c)], static_cast<float>(c + 1) / 300.0f) << c;

    // The overview is worked out once per published source: a change inside it is not seen.
    left[0] = 1.0f;
    EXPECT_FLOAT_EQ(view.samplePeaks()[0], 1.0f / 300.0f);
    proc->multi.parts[0]->sources[layer][0] = nullptr;
}

TEST_F(WaveViewTest, AcceptsDragsThatHoldAudioOrAFolder)
{
    const juce::String dir = files.folder.getFullPathName();
    const juce::String wav = files.folder.getChildFile("a.wav").getFullPathName();
    const juce::String upper = files.folder.getChildFile("b.FLAC").getFullPathName();
    const juce::String text = files.folder.getChildFile("notes.txt").getFullPathName();
    const juce::String coreAudio = files.folder.getChildFile("c.caf").getFullPathName();
    struct Case {
        juce::StringArray paths;
        bool accepted;
    };
    const Case cases[] = { { {}, false },
                           { { text }, false },
                           { { text, wav }, true },
                           { { dir }, true },
                           { { upper }, true },
                           { { files.folder.getChildFile("d.ogg").getFullPathName() }, true },
                           { { files.folder.getChildFile("e.mp3").getFullPathName() }, true },
                           { { files.folder.getChildFile("f.aif").getFullPathName() }, true },
                           { { coreAudio }, false },  // no reader here for Core Audio files
                           { { "relative/g.wav" }, false } };
    for (const Case& c : cases)
        EXPECT_EQ(view.isInterestedInFileDrag(c.paths), c.accepted) << c.paths.joinIntoString(", ");

    view.fileDragEnter({ wav }, 10, 10);
    EXPECT_TRUE(view.dragHover);
    EXPECT_EQ(snapshot(view).getPixelAt(0, 72), ui::Colours::accent2);
    view.fileDragExit({ wav });
    EXPECT_FALSE(view.dragHover);
    EXPECT_EQ(snapshot(view).getPixelAt(0, 72), ui::Colours::panelEdge);
}

TEST_F(WaveViewTest, ADroppedFileBecomesTheLayersSourceAndTheEnginePlaysIt)
{
    // Layer A of part 0, off and playing a wave; the file's name sets its root key (A3 = 69, with
    // middle C called C3).
    ui::WaveView layerA(ctx, 0);
    layerA.setBounds(0, 0, 250, 144);
    const int on = layerParamIndex(0, 0, kOn), mode = layerParamIndex(0, 0, kMode);
    set(on, 0.0f);
    const juce::File file = files.folder.getChildFile("drop_tone_A3.wav");
    writeWav(file, sine(440.0, 96000));
    const int before = numSources();

    layerA.fileDragEnter({ file.getFullPathName() }, 5, 5);
    layerA.filesDropped({ file.getFullPathName() }, 5, 5);
    EXPECT_FALSE(layerA.dragHover);
    EXPECT_EQ(numSources(), before + 1);
    EXPECT_EQ(value(on), 1.0f);
    EXPECT_EQ(value(mode), 1.0f);
    const int source = proc->multi.requestedSource[0][0][0].load();
    EXPECT_EQ(source, before);
    const dsp::SoundSource* playing = proc->multi.parts[0]->sources[0][0].load();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing, proc->multi.sourceLibrary->getSource(source));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Imported drop_tone_A3.wav into layer A");
    EXPECT_EQ(layerA.samplePeaks().size(), 300u);

    // The engine plays the recording at the note's pitch.
    const std::vector<float> out = renderNote(*proc, 69);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.01f);
    EXPECT_NEAR(zeroCrossingHz(out), 440.0, 4.0);
}

TEST_F(WaveViewTest, OnlyTheFirstImportableItemOfADropIsImported)
{
    const juce::File one = files.folder.getChildFile("first.wav");
    const juce::File two = files.folder.getChildFile("second.wav");
    const juce::File three = files.folder.getChildFile("third.wav");
    for (const juce::File& f : { one, two, three })
        writeWav(f, sine(220.0, 2400));
    const juce::File text = files.folder.getChildFile("readme.txt");
    text.replaceWithText("hello");

    const int before = numSources();
    view.filesDropped({ one.getFullPathName(), two.getFullPathName(), three.getFullPathName() }, 0, 0);
    EXPECT_EQ(numSources(), before + 1);
    EXPECT_EQ(proc->multi.sourceLibrary->getInfo(table()).name, "first");

    // A text file listed first is passed over for the audio the drop was accepted for.
    view.filesDropped({ text.getFullPathName(), two.getFullPathName() }, 0, 0);
    EXPECT_EQ(numSources(), before + 2);
    EXPECT_EQ(proc->multi.sourceLibrary->getInfo(table()).name, "second");
    EXPECT_EQ(notices[1], "Imported second.wav into layer C");
}

TEST_F(WaveViewTest, AFolderDroppedAloneIsImportedAsAMultisampleSource)
{
    const juce::File folder = files.folder.getChildFile("Keys");
    folder.createDirectory();
    writeWav(folder.getChildFile("keys_C3.wav"), sine(261.63, 4800));
    writeWav(folder.getChildFile("keys_C5.wav"), sine(1046.5, 4800));
    writeWav(folder.getChildFile("keys_C4.WAV"), sine(523.25, 4800));  // extensions in any case
    view.filesDropped({ folder.getFullPathName() }, 0, 0);
    const dsp::SoundSource* source = published();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->zones.size(), 3u);
    EXPECT_TRUE(source->user);
    EXPECT_EQ(notices[0], "Imported Keys into layer C");
}

TEST_F(WaveViewTest, ADropCutToTheFramesOneFileKeepsSaysSo)
{
    // 160 s at 192 kHz, more than a file keeps: its first 150 s are.
    const juce::File file = files.folder.getChildFile("Dense.flac");
    const std::string flac = test::constantFlac(192000, 1, 160 * 192000, 160 * 192000);
    ASSERT_TRUE(file.replaceWithData(flac.data(), flac.size()));
    view.filesDropped({ file.getFullPathName() }, 0, 0);
    const dsp::SoundSource* source = published();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->zones.at(0).left.size(), static_cast<std::size_t>(kMaxImportFrames));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Imported Dense.flac into layer C, cut to its first 150 s");
}

TEST_F(WaveViewTest, AnUnreadableDropChangesNothingAndSaysSo)
{
    const juce::File junk = files.folder.getChildFile("broken.wav");
    junk.replaceWithText("RIFF but not really a wave file");
    set(param(kOn), 0.0f);
    set(param(kMode), 0.0f);
    ui::assignLayerSource(ctx, 0, layer, 0, 5);
    const int before = numSources();
    const int edits = changes();

    view.filesDropped({ junk.getFullPathName() }, 0, 0);
    EXPECT_EQ(numSources(), before);
    EXPECT_EQ(changes(), edits);
    EXPECT_EQ(table(), 5);
    EXPECT_EQ(value(param(kOn)), 0.0f);
    EXPECT_EQ(value(param(kMode)), 0.0f);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Could not import broken.wav");

    // An empty folder has nothing to import either.
    const juce::File empty = files.folder.getChildFile("Empty");
    empty.createDirectory();
    view.filesDropped({ empty.getFullPathName() }, 0, 0);
    EXPECT_EQ(notices[1], "Could not import Empty");
    EXPECT_EQ(table(), 5);
}

// A FIFO (with a wave waiting behind it) or a link to a device dropped, alone or inside a folder
// of samples: never opened; alone it changes nothing, in a folder the real samples are imported.
TEST_F(WaveViewTest, DroppedFilesThatAreNoRegularFilesAreRefusedUnopened)
{
    const juce::File fed = files.folder.getChildFile("fed.wav");
    writeWav(fed, sine(220.0, 2400));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(fed.loadFileAsData(bytes));
    const std::string wave(static_cast<const char*>(bytes.getData()), bytes.getSize());
    FeedingFifo fifo(files.folder.getChildFile("fifo_C3.wav"), wave);
    ASSERT_TRUE(fifo.exists());
    const juce::File zero = files.folder.getChildFile("zero_C3.wav");
    ASSERT_TRUE(linkTo(zero, "/dev/zero"));
    ui::assignLayerSource(ctx, 0, layer, 0, 5);
    const int before = numSources();
    for (const juce::File& f : { fifo.file, zero }) {
        SCOPED_TRACE(f.getFileName());
        const int edits = changes();
        view.filesDropped({ f.getFullPathName() }, 0, 0);
        EXPECT_EQ(notices.strings.getLast(), "Could not import " + f.getFileName());
        EXPECT_EQ(numSources(), before);
        EXPECT_EQ(changes(), edits);
        EXPECT_EQ(table(), 5);
    }

    const juce::File keys = files.folder.getChildFile("Keys");
    ASSERT_TRUE(keys.createDirectory());
    writeWav(keys.getChildFile("keys_C3.wav"), sine(261.63, 4800));
    FeedingFifo inFolder(keys.getChildFile("keys_C5.wav"), wave);
    ASSERT_TRUE(inFolder.exists());
    ASSERT_TRUE(linkTo(keys.getChildFile("keys_C6.wav"), "/dev/zero"));
    view.filesDropped({ keys.getFullPathName() }, 0, 0);
    const dsp::SoundSource* source = published();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->zones.size(), 1u);
    EXPECT_FALSE(fifo.wasOpened());
    EXPECT_FALSE(inFolder.wasOpened());
}

TEST_F(WaveViewTest, TheDropTargetsThePartEditedAtTheDrop)
{
    proc->editedPart = 6;
    const juce::File file = files.folder.getChildFile("part_six.wav");
    writeWav(file, sine(330.0, 2400));
    view.filesDropped({ file.getFullPathName() }, 0, 0);
    EXPECT_EQ(value(param(kMode, 6)), 1.0f);
    EXPECT_EQ(value(param(kMode, 0)), 0.0f);
    EXPECT_GE(table(6), 0);
    EXPECT_EQ(table(0), -1);
}

} // namespace
} // namespace orrery::test
