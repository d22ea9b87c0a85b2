// The MIXER page through its real components against a real processor: which parameter each
// control writes, the key-range editor's drags and presets, the painted texts and the tick.
#include "tests/ui/UiTestKit.h"
#include "ui/pages/mixer/MultiPage.h"

#include <vector>

namespace orrery::test {
namespace {

// Gives the flat store index of a part's mixer value, with parts counted from 0. The offsets used
// below are 0 volume, 1 pan, 2 mute, 3 solo, 4 MIDI channel, 5 and 6 the key range's low and high
// end, 7 and 8 the same for velocity, 9 transpose, 12 the third aux send, 14 output, 15 and 16 the
// fades.
int mix(int part, int offset)
{
    return part * kParamsPerPart + kPartMixBase + offset;
}

// Holds a page at its base size of 1100 by 678, on which the pixel positions in the tests rest.
// Tests act on the page's components with a simulated mouse and read the store back, or write the
// store and the engine's fields and let tick() or refresh() bring the page up to date.
class MultiPageTest : public UiFixture {
protected:
    MultiPageTest() { page.setBounds(0, 0, 1100, 678); }

    ui::PartStrip& strip(int p) { return *page.strips[static_cast<std::size_t>(p)]; }

    // Every part-mix and global value, to see which ones an action changed.
    std::vector<float> mixAndGlobals()
    {
        // The order, part by part and then the globals, is what flatOf() undoes; a change to one
        // needs the same change in the other.
        std::vector<float> v;
        for (int p = 0; p < kNumParts; ++p)
            for (int k = 0; k < kNumMixParams; ++k)
                v.push_back(value(mix(p, k)));
        for (int g = 0; g < kNumGlobals; ++g)
            v.push_back(value(kGlobalBase + g));
        return v;
    }
    // Turns a position in the mixAndGlobals() list back into a store index. Position kNumMixParams
    // + 2 gives mix(1, 2), the mute of part 2; the first position after the parts' values gives
    // kGlobalBase.
    static int flatOf(std::size_t position)
    {
        const int i = static_cast<int>(position);
        return i < kNumParts * kNumMixParams ? mix(i / kNumMixParams, i % kNumMixParams)
                                             : kGlobalBase + i - kNumParts * kNumMixParams;
    }

    ui::MultiPage page { ctx };
};

TEST_F(MultiPageTest, EachControlWritesItsOwnParameterOfItsOwnPart)
{
    // The cases run on one page without a reset between them, so each starts from what the earlier
    // ones left. Each action must really move its value: low ends are dragged up and high ends
    // down, where there is room to go.
    struct Case {
        const char* name;
        std::function<void()> act;
        int index;
    };
    const auto up = [](juce::Component& c) { Mouse(c).dragBy(c.getWidth() / 2.0f, c.getHeight() / 2.0f, 0, -40); };
    const auto down = [](juce::Component& c) { Mouse(c).dragBy(c.getWidth() / 2.0f, c.getHeight() / 2.0f, 0, 40); };
    const auto click = [](juce::Component& c) { Mouse(c).click(c.getWidth() / 2.0f, c.getHeight() / 2.0f); };
    // The entry is a position in the open menu and is turned into that entry's id, which choose()
    // takes. A failed ASSERT_TRUE leaves only this lambda, not the test.
    const auto pick = [this, click](juce::Component& c, int entry) {
        click(c);
        ASSERT_TRUE(menus.isOpen());
        menus.choose(menus.entries()[static_cast<std::size_t>(entry)].id);
    };
    const Case cases[] = {
        { "mute 2", [&] { click(*strip(1).muteToggle); }, mix(1, 2) },
        { "solo 8", [&] { click(*strip(7).soloToggle); }, mix(7, 3) },
        { "pan 3", [&] { up(*strip(2).panKnob); }, mix(2, 1) },
        { "aux 3 send of part 4", [&] { up(*strip(3).sendKnobs[2]); }, mix(3, 12) },
        { "volume 5", [&] { down(*strip(4).fader); }, mix(4, 0) },
        { "MIDI channel 6", [&] { pick(*strip(5).midiChannelBox, 9); }, mix(5, 4) },
        { "output 7", [&] { pick(*strip(6).outputBox, 2); }, mix(6, 14) },
        { "transpose 1", [&] { up(*strip(0).transposeBox); }, mix(0, 9) },
        { "vel low 3", [&] { up(*page.velLoBoxes[2]); }, mix(2, 7) },
        { "vel high 4", [&] { down(*page.velHiBoxes[3]); }, mix(3, 8) },
        { "fade low 6", [&] { up(*page.fadeLoBoxes[5]); }, mix(5, 15) },
        { "fade high 7", [&] { down(*page.fadeHiBoxes[6]); }, mix(6, 16) },
        { "aux 2 return", [&] { down(*page.returnKnobs[1]); }, kGlobalBase + 2 },
        { "master volume", [&] { down(*page.masterFader); }, kGlobalBase },
        { "split mode", [&] { click(*page.splitToggle); }, kGlobalBase + 7 },
        { "focus mode", [&] { click(*page.focusToggle); }, kGlobalBase + 5 },
        { "focus part 4", [&] { click(*page.focusButtons[3]); }, kGlobalBase + 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> before = mixAndGlobals();
        c.act();
        const std::vector<float> after = mixAndGlobals();
        std::vector<int> changed;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                changed.push_back(flatOf(i));
        // Comparing the whole list catches a control that writes nothing, one that writes to
        // another part and one that writes a second value along with its own.
        EXPECT_EQ(changed, std::vector<int>({ c.index }));
    }
    // The focus part is stored counted from 0, so the button for part 4 writes 3.
    EXPECT_EQ(value(kGlobalBase + 6), 3.0f);
    EXPECT_TRUE(page.focusButtons[3]->on);
    EXPECT_FALSE(page.focusButtons[0]->on);
}

TEST_F(MultiPageTest, FadersJumpUnlessPressedOnTheThumbAndMiniValuesStepByTheWheel)
{
    ui::ParamFader& fader = *strip(0).fader;
    const int vol = mix(0, 0);
    // The height of the thumb for the present value: the value is normalised to 0..1 first, as
    // yOf() expects. Five pixels below it is still on the thumb, 30 pixels below is not.
    const float y0 = fader.yOf(ParamLayout::get().def(vol).toNormalised(value(vol)));
    Mouse(fader).click(40, y0 + 5);  // on the thumb
    EXPECT_EQ(value(vol), 0.0f);
    Mouse(fader).click(40, y0 + 30, kShiftLeft);  // with shift the thumb does not jump
    EXPECT_EQ(value(vol), 0.0f);
    Mouse(fader).click(40, fader.yOf(0.0f));  // far below: jumps to the bottom
    EXPECT_EQ(value(vol), -60.0f);
    Mouse(fader).doubleClick(40, 60);
    EXPECT_EQ(value(vol), 0.0f);

    ui::MiniValue& vel = *page.velLoBoxes[0];
    Mouse(vel).wheel(1.0f);
    EXPECT_EQ(value(mix(0, 7)), 2.0f);
    Mouse(vel).wheel(-1.0f);
    Mouse(vel).wheel(0.0f, {}, 1.0f);  // a sideways scroll changes nothing
    EXPECT_EQ(value(mix(0, 7)), 1.0f);
    Mouse(vel).dragBy(10, 10, 0, -20);  // one step per 2 units
    // From 1, a drag of 20 units up makes 20 / 2 = 10 steps, which gives 11.
    EXPECT_EQ(value(mix(0, 7)), 11.0f);
    Mouse(vel).doubleClick(10, 10);
    EXPECT_EQ(value(mix(0, 7)), 1.0f);

    // An index of -1 means that no parameter is bound: the box shows "-", and neither a drag nor
    // the wheel may write to the store.
    ui::MiniValue unbound(ctx, [] { return -1; }, juce::Colours::red);
    unbound.setSize(38, 22);
    EXPECT_EQ(unbound.text(), "-");
    const int before = changes();
    Mouse(unbound).dragBy(10, 10, 0, -20);
    Mouse(unbound).wheel(1.0f);
    EXPECT_EQ(changes(), before);
}

// The scale's labels end short of the thumb: at 0 dB (where every volume starts) the thumb covers
// no part of the "0" beside it, on the strips' faders and the master's.
TEST_F(MultiPageTest, FaderScaleLabelsEndShortOfTheThumb)
{
    for (ui::ParamFader* fader : { strip(0).fader.get(), page.masterFader.get() }) {
        const int index = fader == page.masterFader.get() ? kGlobalBase : mix(0, 0);
        const float w = static_cast<float>(fader->getWidth());
        // Repeats the fader's geometry and has to follow it if it changes. On a strip's fader, 84
        // wide, the labels get the left 42 percent, 35.28, so the middle of the rest is cx =
        // 59.64; the thumb is 26 wide and starts at 46.64.
        const float cx = 0.42f * w + (w - 0.42f * w) / 2.0f;
        const float thumbLeft = cx - std::min(w - 0.42f * w + 10.0f, 26.0f) / 2.0f;
        const int y0 = juce::roundToInt(fader->yOf(ParamLayout::get().def(index).toNormalised(0.0f)));

        // Drawn with the thumb away at the bottom, so every label shows whole.
        set(index, -60.0f);
        juce::Image image(juce::Image::ARGB, fader->getWidth(), fader->getHeight(), true);
        juce::Graphics g(image);
        fader->paint(g);
        int rightmost = -1;
        // Looks for ink in the rows around the 0 dB line. On the 84 wide fader the columns run up
        // to 49, past the thumb's left edge at 46.64, so a label that reaches under the thumb is
        // found.
        for (int y = y0 - 5; y <= y0 + 5; ++y)
            for (int x = 0; x < juce::roundToInt(cx - 10.0f); ++x)  // left of the tick marks
                if (image.getPixelAt(x, y).getAlpha() > 0x20)
                    rightmost = std::max(rightmost, x);
        // With no label drawn, rightmost would stay at -1 and pass the next check, so its presence
        // is checked first.
        EXPECT_GE(rightmost, 0) << "no 0 dB label";
        EXPECT_LT(static_cast<float>(rightmost), thumbLeft - 1.0f) << fader->getBounds().toString();
        set(index, 0.0f);
    }
}

// Turns notes and parts into positions with the editor's own key and row measures, so the drags
// don't depend on pixel numbers. Each part has a row of its own, and a range is read back as its
// stored low and high end.
class KeyRanges : public MultiPageTest {
protected:
    ui::KeyRangeEditor& keys() { return page.keyRanges; }
    float centre(int note) { return keys().keyLeft(note) + keys().keyWidth(note) / 2.0f; }
    float rowY(int part) { return keys().rowHeight() * (static_cast<float>(part) + 0.5f); }
    void setRange(int part, int lo, int hi)
    {
        set(mix(part, 5), static_cast<float>(lo));
        set(mix(part, 6), static_cast<float>(hi));
    }
    std::pair<float, float> range(int part) { return { value(mix(part, 5)), value(mix(part, 6)) }; }
    // Moves in two steps, so a case also shows that the result depends on where the pointer ends
    // and doesn't add up wrongly on the way.
    void drag(int part, float fromX, float toX)
    {
        Mouse m(keys());
        m.press(fromX, rowY(part));
        m.drag((fromX + toX) / 2.0f, rowY(part));
        m.drag(toX, rowY(part));
        m.release(toX, rowY(part));
    }
};

TEST_F(KeyRanges, DragsMoveTheEndsOrTheWholeBarWithinTheKeyboard)
{
    EXPECT_EQ(keys().getBounds(), juce::Rectangle<int>(541, 444, 543, 218));
    struct Case {
        const char* name;
        int lo, hi;  // the range before
        int part;
        int grab;    // -1 the low end, -2 the high end, else a note inside the bar
        int toNote;  // where the drag ends; below 0 past the left edge, above 127 past the right one
        int wantLo, wantHi;
    };
    // An end stops at the other one: the low end of 40 to 50 dragged to 70 gives 50 to 50. A whole
    // bar keeps its span at the keyboard's edge: 0 to 11 pushed right becomes 116 to 127, and 100
    // to 120 pushed left becomes 0 to 20.
    const Case cases[] = {
        { "low end past the high end", 40, 50, 1, -1, 70, 50, 50 },
        { "high end past the low end", 40, 50, 2, -2, 10, 40, 40 },
        { "low end down", 40, 50, 3, -1, 20, 20, 50 },
        { "bar to the far right", 0, 11, 4, 5, 500, 116, 127 },
        { "bar to the far left", 100, 120, 5, 110, -1, 0, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRange(c.part, c.lo, c.hi);
        // The ends are grabbed one pixel inside the bar's outer edges, a note inside it by the
        // middle of its key.
        const float from = c.grab == -1 ? keys().keyLeft(c.lo) + 1.0f
                           : c.grab == -2 ? keys().keyLeft(c.hi) + keys().keyWidth(c.hi) - 1.0f
                                          : centre(c.grab);
        const float to = c.toNote < 0 ? -50.0f : c.toNote > 127 ? 2000.0f : centre(c.toNote);
        drag(c.part, from, to);
        EXPECT_EQ(range(c.part), std::make_pair(static_cast<float>(c.wantLo), static_cast<float>(c.wantHi)));
        EXPECT_EQ(proc->editedPart.load(), c.part);  // the row's part became the edited part
        EXPECT_EQ(keys().dragPart, -1);
    }
}

TEST_F(KeyRanges, PressesBesideABarMoveTheNearerEndAndDoubleClickGivesTheFullRange)
{
    setRange(0, 60, 72);
    // Note 30 lies left of the bar from 60 to 72, so the low end jumps there; note 100 then lies
    // right of it and takes the high end. The press alone does this, without a drag.
    Mouse(keys()).click(centre(30), rowY(0));
    EXPECT_EQ(range(0), std::make_pair(30.0f, 72.0f));
    Mouse(keys()).click(centre(100), rowY(0));
    EXPECT_EQ(range(0), std::make_pair(30.0f, 100.0f));

    Mouse(keys()).doubleClick(centre(64), rowY(0));
    EXPECT_EQ(range(0), std::make_pair(0.0f, 127.0f));

    // The keyboard strip edits nothing.
    setRange(0, 60, 72);
    const int before = changes();
    Mouse(keys()).click(centre(20), static_cast<float>(keys().getHeight() - 10));
    Mouse(keys()).doubleClick(centre(20), static_cast<float>(keys().getHeight() - 10));
    EXPECT_EQ(changes(), before);

    // A reversed range is hit-tested by its stored ends: Key Low stays the left end.
    setRange(1, 80, 40);
    drag(1, keys().keyLeft(80) + 1.0f, centre(90));
    // The press on key 80 takes Key Low, and the drag to 90 is held at Key High, which is 40, so
    // both ends read 40.
    EXPECT_EQ(range(1), std::make_pair(40.0f, 40.0f));
}

// The octave names under the keys (C-2, C0 ... C8) are wider than a key: they read on a strip
// of key colour, with no gap between keys and no later key running through them.
TEST_F(KeyRanges, OctaveNamesReadWholeAcrossTheKeys)
{
    juce::Image image(juce::Image::ARGB, keys().getWidth(), keys().getHeight(), true);
    {
        juce::Graphics g(image);
        keys().paint(g);
    }
    // The keyboard strip is the lowest 38 pixels; the names lie in its rows 29 to 35.
    const int yk = keys().getHeight() - 38;
    for (const int note : { 0, 24, 48, 72, 96, 120 }) {
        SCOPED_TRACE(note);
        const int cx = juce::roundToInt(centre(note));
        int gaps = 0, ink = 0;
        for (int y = yk + 29; y <= yk + 35; ++y)
            for (int x = std::max(cx - 5, 1); x <= cx + 5; ++x) {  // column 0 is the edge itself
                const juce::Colour c = image.getPixelAt(x, y);
                // The image starts out transparent, so a pixel that isn't fully opaque is a gap
                // between keys. A dark pixel, with a brightness below 0.75, counts as part of the
                // name.
                gaps += c.getAlpha() < 0xff ? 1 : 0;
                ink += c.getBrightness() < 0.75f ? 1 : 0;
            }
        EXPECT_EQ(gaps, 0);
        EXPECT_GT(ink, 4);  // the name is drawn
    }
}

TEST_F(KeyRanges, PresetsFromTheRightClickMenu)
{
    struct Case {
        const char* item;
        int lastNote;
        float lo, hi;
        const char* notice;
    };
    // The order matters, since part 7's range carries over from case to case. The split without a
    // played note (-1) must leave the 0 to 127 that "Full Range" set just before; with note 64
    // played, that note becomes the low end.
    const Case cases[] = {
        { "Lower Half (C-2 - B2)", -1, 0, 59, nullptr },
        { "Upper Half (C3 - G8)", -1, 60, 127, nullptr },
        { "Full Range", -1, 0, 127, nullptr },
        { "Split at Last Played Note", -1, 0, 127, "Play a note first to set the split point" },
        { "Split at Last Played Note", 64, 64, 127, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        notices.clear();
        proc->multi.lastPlayedNote = c.lastNote;
        Mouse(keys()).click(centre(50), rowY(6), kRight);
        ASSERT_TRUE(menus.isOpen());
        EXPECT_EQ(menus.entries()[0].text, "Part 7 Key Range");
        // Counted after the menu has opened, so that only writes made by the choice itself would
        // show.
        const int before = changes();
        menus.chooseText(c.item);
        EXPECT_EQ(range(6), std::make_pair(c.lo, c.hi));
        if (c.notice != nullptr) {
            EXPECT_EQ(notices, juce::StringArray(c.notice));
            EXPECT_EQ(changes(), before);
        }
    }
}

TEST_F(KeyRanges, NoteNames)
{
    // The octave is the note divided by 12, less 2: 59 / 12 = 4 gives B2, and 60 / 12 = 5 gives
    // C3. Notes outside 0 to 127 are clamped, so 200 reads as G8 and -4 as C-2.
    const std::pair<int, const char*> names[] = { { 0, "C-2" }, { 59, "B2" }, { 60, "C3" }, { 61, "C#3" },
                                                  { 127, "G8" }, { 200, "G8" }, { -4, "C-2" } };
    for (const auto& [n, name] : names)
        EXPECT_EQ(ui::noteName(n), name) << n;
}

TEST_F(MultiPageTest, PaintsTheRacksChainsTheModeTextAndFollowsTheEngineOnTick)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    const int aux2 = kMultiFxBase + 1 * kFxParamsPerRack;
    EXPECT_EQ(page.chainText(0, "empty"), "empty");
    set(aux2 + 30, static_cast<float>(verb));  // only the last slot: no gaps in the text
    EXPECT_EQ(page.chainText(1, "empty"), "Grand Verb");
    // The first type of the category is looked up in the effect table, so the test needs no fixed
    // type number or name.
    const int delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
    set(aux2 + 10, static_cast<float>(delay));
    // The text follows the order of the slots, not that of the writes: the delay was set last but
    // sits in an earlier slot.
    EXPECT_EQ(page.chainText(1, "empty"), juce::String(fx::getFxTypeInfo(delay).name) + " > Grand Verb");
    EXPECT_EQ(page.chainText(4, "No master FX"), "No master FX");

    EXPECT_EQ(page.statusText(), "Parts receive MIDI on their own channel; key / velocity ranges still apply.");
    set(kGlobalBase + 7, 1.0f);
    EXPECT_TRUE(page.statusText().startsWith("Split: "));
    set(kGlobalBase + 5, 1.0f);
    set(kGlobalBase + 6, 2.0f);
    // Split mode is still on here, so this also shows that focus mode takes precedence in the
    // text. The stored 2 reads as part 3.
    EXPECT_EQ(page.statusText(), "Focus: only part 3 receives MIDI; held notes of other parts ring out.");

    // Automation moves the focus part: the buttons follow within 8 ticks.
    for (int t = 0; t < 8; ++t)
        page.tick();
    EXPECT_TRUE(page.focusButtons[2]->on);
    EXPECT_TRUE(page.focusModeShown);

    // These are the engine's own fields, written here as the audio side would leave them; the page
    // shows them only after the next tick. A peak of 1.0 is 0 dB on the meter.
    proc->multi.keyHeld[61] = 1;
    proc->multi.parts[3]->activeVoiceCount = 5;
    proc->multi.outputPeakLeft = 1.0f;
    page.tick();
    EXPECT_TRUE(page.keyRanges.held[61]);
    EXPECT_FALSE(page.keyRanges.held[60]);
    EXPECT_EQ(strip(3).voices, 5);
    EXPECT_EQ(strip(0).voices, 0);
    EXPECT_FLOAT_EQ(page.masterMeter.levelL, 0.0f);
    EXPECT_FLOAT_EQ(page.masterMeter.peakL, 0.0f);

    // Paints without trouble at the base size.
    juce::Image image(juce::Image::ARGB, 1100, 678, true);
    juce::Graphics g(image);
    page.paintEntireComponent(g, false);
}

TEST_F(MultiPageTest, MeterFallsAtMost1Point6DbPerTickAndHoldsItsPeakForThirtyTicks)
{
    ui::StereoMeter& m = page.masterMeter;
    m.setLevels(2.0f, 2.0f);  // above +6 dB: shown at +6
    EXPECT_FLOAT_EQ(m.levelL, 6.0f);
    int calls = 0;
    // From +6 to -60 is 66 dB, and 66 / 1.6 = 41.25, so the floor is reached on call 42. The limit
    // of 100 ends the loop if the level stops falling.
    while (m.levelL > -60.0f && calls < 100) {
        m.setLevels(0.0f, std::nanf(""));
        ++calls;
        if (calls <= 30) {
            EXPECT_FLOAT_EQ(m.peakL, 6.0f) << calls;
        }
    }
    EXPECT_EQ(calls, 42);
    // The right side was fed NaN on each call and still has to fall to the floor as silence does.
    EXPECT_FLOAT_EQ(m.levelR, -60.0f);
    EXPECT_FLOAT_EQ(m.peakL, 6.0f - 12.0f);  // 12 calls past the hold, 1 dB each
}

TEST_F(MultiPageTest, PartRowsPartButtonsAndNamesSelectTheEditedPart)
{
    int refreshes = 0;
    // Replaces the context's refresh with a counter, so a click that changes the edited part can
    // be told from one that doesn't.
    ctx.refreshAll = [&] { ++refreshes; };
    const juce::Rectangle<int> row = page.partRowAreas[4];
    EXPECT_EQ(row, juce::Rectangle<int>(244, 444 + 22 * 4, 124, 22));
    // The row is an area of the page and not a component, so the click goes to the page at the
    // row's middle.
    Mouse(page).click(static_cast<float>(row.getCentreX()), static_cast<float>(row.getCentreY()));
    EXPECT_EQ(proc->editedPart.load(), 4);
    EXPECT_EQ(refreshes, 1);
    Mouse(page).click(static_cast<float>(row.getCentreX()), static_cast<float>(row.getCentreY()));
    EXPECT_EQ(refreshes, 1);  // already edited: no refresh

    Mouse(*strip(6).partButton).click(10, 10);
    EXPECT_EQ(proc->editedPart.load(), 6);
    // Needed because refreshAll only counts in this test: the buttons show the new part once the
    // page itself is refreshed.
    page.refresh();
    EXPECT_TRUE(strip(6).partButton->on);
    EXPECT_FALSE(strip(4).partButton->on);

    Mouse(strip(2).nameButton).click(10, 10);
    EXPECT_EQ(proc->editedPart.load(), 2);
    // Only the name button opens the browser; the clicks on the row and the part button before it
    // showed no page.
    EXPECT_EQ(pagesShown, juce::StringArray("BROWSER"));
}

TEST_F(MultiPageTest, EditFxButtonsAskTheFxPageForTheirRack)
{
    // The third aux button, index 2, asks for rack 6 + 2 = 8, and the master asks for rack 10. The
    // request is set in the context together with the change to FX.
    Mouse(*page.editFxButtons[2]).click(10, 5);
    EXPECT_EQ(ctx.pendingFxRack, 8);
    Mouse(page.editMasterFxButton).click(10, 5);
    EXPECT_EQ(ctx.pendingFxRack, 10);
    EXPECT_EQ(pagesShown, juce::StringArray({ "FX", "FX" }));
}

TEST_F(MultiPageTest, LayoutAtTheBaseSize)
{
    // Strips are 110 wide with gaps of 4, so they repeat every 114 pixels: the eighth starts at 6
    // + 114 * 7 = 804 and ends at 914, left of the master column at 930.
    EXPECT_EQ(strip(0).getBounds(), juce::Rectangle<int>(6, 6, 110, 404));
    EXPECT_EQ(strip(7).getBounds(), juce::Rectangle<int>(6 + 114 * 7, 6, 110, 404));
    // The aux rows are 45 apart, which is why the second knob lies 45 and the fourth button 3 * 45
    // = 135 below the first.
    EXPECT_EQ(page.returnKnobs[1]->getBounds(), juce::Rectangle<int>(930, 33 + 45, 50, 43));
    EXPECT_EQ(page.editFxButtons[3]->getBounds(), juce::Rectangle<int>(984, 60 + 135, 64, 17));
    EXPECT_EQ(page.editMasterFxButton.getBounds(), juce::Rectangle<int>(930, 380, 156, 22));
    EXPECT_EQ(page.masterChainArea, juce::Rectangle<int>(930, 352, 156, 26));
    EXPECT_EQ(page.masterFader->getBounds(), juce::Rectangle<int>(960, 252, 74, 100));
    EXPECT_EQ(page.masterMeter.getBounds(), juce::Rectangle<int>(1038, 260, 18, 69));
    EXPECT_EQ(page.splitToggle->getBounds(), juce::Rectangle<int>(16, 444, 98, 22));
    EXPECT_EQ(page.focusToggle->getBounds(), juce::Rectangle<int>(120, 444, 98, 22));
    EXPECT_EQ(page.focusButtons[3]->getBounds(), juce::Rectangle<int>(16 + 75, 484, 25, 20));
    EXPECT_EQ(page.statusArea, juce::Rectangle<int>(16, 508, 202, 36));
    EXPECT_EQ(page.loadMultiButton.getBounds(), juce::Rectangle<int>(16, 602, 98, 22));
    EXPECT_EQ(page.pastePartButton.getBounds(), juce::Rectangle<int>(120, 575, 98, 22));
    EXPECT_EQ(page.fadeHiBoxes[0]->getBounds(), juce::Rectangle<int>(495, 444, 38, 22));
    // Bounds inside a strip count from the strip's own corner, not from the page's.
    EXPECT_EQ(strip(0).fader->getBounds(), juce::Rectangle<int>(5, 245, 84, 116));
    EXPECT_EQ(strip(0).meter.getBounds(), juce::Rectangle<int>(91, 253, 14, 85));
    EXPECT_EQ(strip(0).panKnob->getBounds(), juce::Rectangle<int>(55, 102, 50, 42));
}

} // namespace
} // namespace orrery::test
