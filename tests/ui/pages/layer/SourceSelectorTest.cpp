// The source selector: names, step arrows with wrap-around for waves and sources, the wave and
// source menus, imports through the chooser (and what they say of a file cut to what one file
// keeps), answers that arrive after the part changed, and the follower every choice tells.
#include "engine/audio/SampleImport.h"
#include "tests/engine/audio/ConstantFlac.h"
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/layer/SourceSelector.h"

namespace orrery::test {
namespace {

constexpr int kMode = 3;
constexpr int kWave = 4;

class SourceSelectorTest : public UiFixture {
protected:
    SourceSelectorTest()
    {
        selector.setBounds(0, 0, 250, 34);
        zoneTwo.setBounds(0, 0, 250, 30);
    }

    int param(int part, int layer, int offset) { return layerParamIndex(part, layer, offset); }
    int table(int part, int layer, int zone) { return proc->multi.requestedSource[part][layer][zone].load(); }
    const dsp::SoundSource* published(int part, int layer, int zone)
    {
        return proc->multi.parts[static_cast<std::size_t>(part)]->sources[layer][zone].load();
    }
    int numSources() { return proc->multi.sourceLibrary->numSources(); }
    void up(ui::SourceSelector& s) { Mouse(s).click(static_cast<float>(s.getWidth() - 6), 4.0f); }
    void down(ui::SourceSelector& s)
    {
        Mouse(s).click(static_cast<float>(s.getWidth() - 6), static_cast<float>(s.getHeight() - 4));
    }

    TempAudioFolder files;
    ui::SourceSelector selector { ctx, 1, 0 };
    ui::SourceSelector zoneTwo { ctx, 1, 1 };
};

TEST_F(SourceSelectorTest, CaptionsAndNamesFollowTheSourceKindAndZone)
{
    proc->editedPart = 2;
    set(param(2, 1, kMode), 0.0f);
    set(param(2, 1, kWave), 0.0f);
    EXPECT_EQ(selector.caption(), "WAVEFORM");
    EXPECT_EQ(selector.nameText(),
              juce::String::fromUTF8(proc->multi.waveBank->getInfo(0).name.c_str()));
    set(param(2, 1, kWave), 700.0f);  // beyond the bank
    EXPECT_EQ(selector.nameText(), "-");

    set(param(2, 1, kMode), 1.0f);
    EXPECT_EQ(selector.caption(), "SOURCE");
    EXPECT_EQ(selector.nameText(), "<no source>");
    ui::assignLayerSource(ctx, 2, 1, 0, 3);
    EXPECT_EQ(selector.nameText(), juce::String::fromUTF8(proc->multi.sourceLibrary->getInfo(3).name.c_str()));
    // An index the library does not hold is kept, with an empty name.
    ui::assignLayerSource(ctx, 2, 1, 0, 4000);
    EXPECT_EQ(table(2, 1, 0), 4000);
    EXPECT_EQ(selector.nameText(), "");
    EXPECT_EQ(published(2, 1, 0), nullptr);

    EXPECT_EQ(zoneTwo.caption(), "ZONE 2");
    EXPECT_EQ(ui::SourceSelector(ctx, 0, 3).caption(), "ZONE 4");
    EXPECT_EQ(zoneTwo.nameText(), "<empty>");
    EXPECT_TRUE(zoneTwo.choosesSources());  // a morph zone chooses sources on a wavetable layer too
    set(param(2, 1, kMode), 0.0f);
    EXPECT_TRUE(zoneTwo.choosesSources());
}

TEST_F(SourceSelectorTest, WaveArrowsStepByOneAndWrapOverAllWaves)
{
    const int m = proc->multi.waveBank->getNumWaves();
    ASSERT_EQ(m, 644);
    const int wave = param(0, 1, kWave);
    const int hostIndex = bindAutomation(0, wave);
    (void)hostIndex;
    struct Case {
        float from;
        bool downArrow;
        float to;
    };
    const Case cases[] = { { 10.0f, true, 11.0f },  { 10.0f, false, 9.0f }, { 643.0f, true, 0.0f },
                           { 0.0f, false, 643.0f }, { 700.0f, true, 57.0f } };
    for (const Case& c : cases) {
        set(wave, c.from);
        host.clear();
        c.downArrow ? down(selector) : up(selector);
        EXPECT_EQ(value(wave), c.to) << c.from;
        EXPECT_EQ(host.count(HostEvent::begin), 0);  // a step is a single edit, no gesture
        EXPECT_EQ(host.count(HostEvent::value), 1);
    }
    EXPECT_FALSE(menus.isOpen());
}

TEST_F(SourceSelectorTest, SourceArrowsWrapOverTheLibraryAndStartFromTheFirst)
{
    set(param(0, 1, kMode), 1.0f);
    const int n = numSources();
    ASSERT_GE(n, 156);
    const int before = changes();

    down(selector);  // no source: the first
    EXPECT_EQ(table(0, 1, 0), 0);
    ui::clearLayerSource(ctx, 0, 1, 0);
    up(selector);  // either direction
    EXPECT_EQ(table(0, 1, 0), 0);
    up(selector);  // the first wraps to the last
    EXPECT_EQ(table(0, 1, 0), n - 1);
    down(selector);  // and back
    EXPECT_EQ(table(0, 1, 0), 0);
    down(selector);
    EXPECT_EQ(table(0, 1, 0), 1);
    EXPECT_EQ(changes(), before);  // choosing a source is no parameter edit

    // Morph zones step on a wavetable layer too, and leave the layer's own zone alone.
    set(param(0, 1, kMode), 0.0f);
    down(zoneTwo);
    down(zoneTwo);
    EXPECT_EQ(table(0, 1, 1), 1);
    EXPECT_EQ(table(0, 1, 0), 1);
}

TEST_F(SourceSelectorTest, AChosenFactorySourceIsRenderedAndPublishedByTheTimer)
{
    set(param(0, 1, kMode), 1.0f);
    ui::assignLayerSource(ctx, 0, 1, 0, 0);
    dsp::SoundSourceLibrary& library = *proc->multi.sourceLibrary;
    // The choice asked the library to render it; the timer's pass publishes it once built.
    ASSERT_TRUE(waitUntil([&] { return library.getSource(0) != nullptr; }));
    proc->multi.syncResources();
    EXPECT_EQ(published(0, 1, 0), library.getSource(0));
    // Chosen again once built, it is published at once.
    ui::clearLayerSource(ctx, 0, 1, 0);
    EXPECT_EQ(published(0, 1, 0), nullptr);
    ui::assignLayerSource(ctx, 0, 1, 0, 0);
    EXPECT_EQ(published(0, 1, 0), library.getSource(0));
}

TEST_F(SourceSelectorTest, TheWaveMenuTicksTheCurrentWaveAndSetsTheChosenOne)
{
    const int wave = param(0, 1, kWave);
    set(wave, 5.0f);
    Mouse(selector).click(40.0f, 17.0f);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &selector);
    int ticked = 0, items = 0;
    for (const MenuEntry& e : menus.entries()) {
        if (e.header)
            continue;
        ++items;
        if (e.ticked) {
            ++ticked;
            EXPECT_EQ(e.id, 6);
        }
    }
    EXPECT_EQ(items, 644);
    EXPECT_EQ(ticked, 1);
    const int before = changes();
    menus.dismiss();
    EXPECT_EQ(changes(), before);

    Mouse(selector).click(40.0f, 17.0f);
    menus.choose(101);
    EXPECT_EQ(value(wave), 100.0f);
}

TEST_F(SourceSelectorTest, TheSourceMenuGroupsByCategoryInLibraryOrderAndTicksTheCurrentSource)
{
    set(param(0, 1, kMode), 1.0f);
    ui::assignLayerSource(ctx, 0, 1, 0, 7);
    Mouse(selector).click(40.0f, 17.0f);
    ASSERT_TRUE(menus.isOpen());

    const dsp::SoundSourceLibrary& library = *proc->multi.sourceLibrary;
    juce::StringArray expectedCategories;
    for (int i = 0; i < library.numSources(); ++i)
        expectedCategories.addIfNotAlreadyThere(juce::String::fromUTF8(library.getInfo(i).category.c_str()));
    juce::StringArray top = menus.topLevel();
    ASSERT_EQ(top.size(), expectedCategories.size() + 4);
    for (int c = 0; c < expectedCategories.size(); ++c)
        EXPECT_EQ(top[c], expectedCategories[c]);
    EXPECT_EQ(top[expectedCategories.size()], "---");
    EXPECT_EQ(top[expectedCategories.size() + 1], "Import Audio File...");
    EXPECT_EQ(top[expectedCategories.size() + 2], "Import Multisample Folder...");
    EXPECT_EQ(top[expectedCategories.size() + 3], "Clear Source");

    int ticked = -1;
    for (const MenuEntry& e : menus.entries())
        if (e.ticked)
            ticked = e.id;
    EXPECT_EQ(ticked, 8);
    const juce::String name = juce::String::fromUTF8(library.getInfo(12).name.c_str());
    const juce::String category = juce::String::fromUTF8(library.getInfo(12).category.c_str());
    EXPECT_EQ(menus.idOf(name, category), 13);

    // Choosing sets the zone's source; on a wavetable layer too, without touching the switch.
    set(param(0, 1, kMode), 0.0f);
    Mouse(zoneTwo).click(40.0f, 15.0f);
    menus.choose(13);
    EXPECT_EQ(table(0, 1, 1), 12);
    EXPECT_EQ(value(param(0, 1, kMode)), 0.0f);
}

TEST_F(SourceSelectorTest, ClearSourceEmptiesTheZone)
{
    set(param(0, 1, kMode), 1.0f);
    ui::assignLayerSource(ctx, 0, 1, 0, 2);
    ui::assignLayerSource(ctx, 0, 1, 1, 2);
    Mouse(selector).click(40.0f, 17.0f);
    menus.chooseText("Clear Source");
    EXPECT_EQ(table(0, 1, 0), -1);
    EXPECT_EQ(published(0, 1, 0), nullptr);
    EXPECT_EQ(selector.nameText(), "<no source>");

    Mouse(zoneTwo).click(40.0f, 15.0f);
    menus.chooseText("Clear Source");
    EXPECT_EQ(table(0, 1, 1), -1);
    EXPECT_EQ(zoneTwo.nameText(), "<empty>");
}

TEST_F(SourceSelectorTest, AMenuAnsweredAfterThePartChangedActsOnThePartItOpenedFor)
{
    set(param(1, 1, kMode), 1.0f);
    set(param(2, 1, kMode), 1.0f);
    proc->editedPart = 1;
    Mouse(selector).click(40.0f, 17.0f);
    auto answer = menus.takeHandler();
    proc->editedPart = 2;
    answer(21);
    EXPECT_EQ(table(1, 1, 0), 20);
    EXPECT_EQ(table(2, 1, 0), -1);

    // The same for the wave menu: its parameter was fixed when it opened.
    set(param(1, 1, kMode), 0.0f);
    set(param(2, 1, kMode), 0.0f);
    set(param(2, 1, kWave), 3.0f);
    proc->editedPart = 1;
    Mouse(selector).click(40.0f, 17.0f);
    answer = menus.takeHandler();
    proc->editedPart = 2;
    answer(31);
    EXPECT_EQ(value(param(1, 1, kWave)), 30.0f);
    EXPECT_EQ(value(param(2, 1, kWave)), 3.0f);
}

TEST_F(SourceSelectorTest, ImportsThroughTheMenuGoToTheZoneAndLeaveTheLayerAsItIs)
{
    const juce::File wavFile = files.folder.getChildFile("menu_tone_A4.wav");
    writeWav(wavFile, sine(440.0, 4800));
    std::vector<ui::SourceSelector::ImportRequest> requests;
    juce::File answerWith;
    auto stand = [&](const ui::SourceSelector::ImportRequest& r, ui::SourceSelector::ImportAnswer a) {
        requests.push_back(r);
        a(answerWith);
    };
    selector.chooseImport = stand;
    zoneTwo.chooseImport = stand;

    proc->editedPart = 3;
    set(param(3, 1, kMode), 0.0f);
    set(param(3, 1, 0), 0.0f);  // layer off
    answerWith = wavFile;
    Mouse(zoneTwo).click(40.0f, 15.0f);
    auto answer = menus.takeHandler();
    proc->editedPart = 4;  // the import still goes to the part the menu opened for
    answer(-2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Import audio");
    EXPECT_FALSE(requests[0].folder);
    EXPECT_EQ(requests[0].patterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3");
    EXPECT_EQ(requests[0].initial, juce::File::getSpecialLocation(juce::File::userMusicDirectory));
    const int imported = table(3, 1, 1);
    ASSERT_GE(imported, 156);
    EXPECT_EQ(proc->multi.sourceLibrary->getInfo(imported).name, "menu_tone_A4");
    EXPECT_EQ(published(3, 1, 1), proc->multi.sourceLibrary->getSource(imported));
    EXPECT_EQ(table(4, 1, 1), -1);
    EXPECT_EQ(value(param(3, 1, kMode)), 0.0f);  // unlike a drop: no switch to SAMPLE
    EXPECT_EQ(value(param(3, 1, 0)), 0.0f);      // and the layer stays off
    EXPECT_TRUE(notices.isEmpty());

    // A folder through the folder item.
    const juce::File folder = files.folder.getChildFile("menu_set");
    folder.createDirectory();
    writeWav(folder.getChildFile("menu_C3.wav"), sine(261.6, 2400));
    writeWav(folder.getChildFile("menu_C4.wav"), sine(523.2, 2400));
    proc->editedPart = 3;
    answerWith = folder;
    Mouse(zoneTwo).click(40.0f, 15.0f);
    menus.chooseText("Import Multisample Folder...");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].title, "Choose a folder of samples");
    EXPECT_TRUE(requests[1].folder);
    const dsp::SoundSource* set2 = published(3, 1, 1);
    ASSERT_NE(set2, nullptr);
    EXPECT_EQ(set2->zones.size(), 2u);

    // An unreadable file changes nothing and says so; a cancelled chooser does nothing.
    const juce::File junk = files.folder.getChildFile("junk.wav");
    junk.replaceWithText("not audio at all");
    const int sourcesBefore = numSources();
    answerWith = junk;
    Mouse(selector).click(40.0f, 17.0f);  // a wavetable layer's own zone offers waves, no imports
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.idOf("Import Audio File..."), 0);
    menus.dismiss();
    set(param(3, 1, kMode), 1.0f);
    Mouse(selector).click(40.0f, 17.0f);
    menus.chooseText("Import Audio File...");
    EXPECT_EQ(numSources(), sourcesBefore);
    EXPECT_EQ(table(3, 1, 0), -1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Could not import junk.wav");
    answerWith = juce::File();
    Mouse(selector).click(40.0f, 17.0f);
    menus.chooseText("Import Audio File...");
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(table(3, 1, 0), -1);
}

TEST_F(SourceSelectorTest, AFolderImportWithACutFileSaysSo)
{
    // 310 s at 96 kHz keeps its first 300 s; the short file beside it is kept whole.
    const juce::File folder = files.folder.getChildFile("Strings");
    folder.createDirectory();
    const std::string flac = constantFlac(96000, 1, 310 * 96000, 310 * 96000);
    ASSERT_TRUE(folder.getChildFile("Strings_C2.flac").replaceWithData(flac.data(), flac.size()));
    writeWav(folder.getChildFile("Strings_C3.wav"), sine(261.6, 2400));
    selector.chooseImport = [&](const ui::SourceSelector::ImportRequest&, ui::SourceSelector::ImportAnswer a) { a(folder); };

    set(param(0, 1, kMode), 1.0f);
    Mouse(selector).click(40.0f, 17.0f);
    menus.chooseText("Import Multisample Folder...");
    const dsp::SoundSource* source = published(0, 1, 0);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->zones.size(), 2u);
    EXPECT_EQ(source->zones[0].left.size(), static_cast<std::size_t>(kMaxImportFrames));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Imported Strings, 1 file cut to its first 300 s");
}

// Every choice tells the selector's follower (the page repaints the wave view with it), once the
// choice is made; a menu dismissed or a chooser cancelled chooses nothing and tells nothing.
TEST_F(SourceSelectorTest, EveryChoiceTellsItsFollowerOnceItIsMade)
{
    const juce::File wavFile = files.folder.getChildFile("follow_tone.wav");
    writeWav(wavFile, sine(330.0, 4800));
    juce::File answerWith;
    selector.chooseImport = [&](const ui::SourceSelector::ImportRequest&, ui::SourceSelector::ImportAnswer a) { a(answerWith); };
    const int wave = param(0, 1, kWave);
    set(wave, 0.0f);
    const int imported = numSources();

    struct Case {
        const char* name;
        float mode;                  // the layer's source kind
        std::function<void()> act;
        std::function<bool()> made;  // the choice, as the follower must find it; empty: none told
    };
    const Case cases[] = {
        { "a source arrow", 1.0f, [&] { down(selector); }, [&] { return table(0, 1, 0) == 0; } },
        { "a wave arrow", 0.0f, [&] { down(selector); }, [&] { return value(wave) == 1.0f; } },
        { "a source from the menu", 1.0f, [&] { Mouse(selector).click(40.0f, 17.0f); menus.choose(6); },
          [&] { return table(0, 1, 0) == 5; } },
        { "a wave from the menu", 0.0f, [&] { Mouse(selector).click(40.0f, 17.0f); menus.choose(9); },
          [&] { return value(wave) == 8.0f; } },
        { "a dismissed menu", 1.0f, [&] { Mouse(selector).click(40.0f, 17.0f); menus.dismiss(); }, {} },
        { "an import", 1.0f,
          [&] {
              answerWith = wavFile;
              Mouse(selector).click(40.0f, 17.0f);
              menus.chooseText("Import Audio File...");
          },
          [&] { return table(0, 1, 0) == imported && published(0, 1, 0) != nullptr; } },
        { "a cancelled import", 1.0f,
          [&] {
              answerWith = juce::File();
              Mouse(selector).click(40.0f, 17.0f);
              menus.chooseText("Import Audio File...");
          },
          {} },
        { "Clear Source", 1.0f, [&] { Mouse(selector).click(40.0f, 17.0f); menus.chooseText("Clear Source"); },
          [&] { return table(0, 1, 0) == -1 && published(0, 1, 0) == nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(param(0, 1, kMode), c.mode);
        std::vector<bool> told;
        selector.onChoice = [&] { told.push_back(c.made && c.made()); };
        c.act();
        EXPECT_EQ(told, c.made ? std::vector<bool> { true } : std::vector<bool> {});
    }
}

TEST_F(SourceSelectorTest, PaintsItsCaptionNameAndArrows)
{
    set(param(0, 1, kMode), 1.0f);
    const juce::Image image = snapshot(selector);
    // The arrows in the accent colour at the right end, above and below the middle.
    const juce::Colour upArrow = image.getPixelAt(selector.getWidth() - 12, 17 - 4);
    const juce::Colour downArrow = image.getPixelAt(selector.getWidth() - 12, 17 + 4);
    EXPECT_EQ(upArrow, ui::Colours::accent);
    EXPECT_EQ(downArrow, ui::Colours::accent);
    // White name text somewhere in the middle row.
    int white = 0;
    for (int x = 8; x < 120; ++x)
        for (int y = 14; y < 30; ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.9f)
                ++white;
    EXPECT_GT(white, 10);
}

} // namespace
} // namespace orrery::test
