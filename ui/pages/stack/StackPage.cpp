/*
 * Draws and edits the parts' low and high values as bars on a 0..127 scale, with the page around
 * them. The lanes edit no copy of the values: reads and writes go through the port by flat index,
 * and the current view picks which low/high pair that index means. A press chooses the row and the
 * piece of the bar, and the moves after it write values until the release or until the multi is
 * replaced. The page's tick compares the live state with what was last shown, so changes made
 * elsewhere reach the screen too.
 */
#include "ui/pages/stack/StackPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr int kSplitMode = 7;  // global offset
// Pixels to either side of a bar end within which a press takes that end instead of the whole bar.
constexpr float kEndGrab = 8.0f;
// The key strip (40) and, above it, a band for its octave labels clear of the last part's bar.
constexpr float kKeyStripGap = 56.0f;

// Part-mix offsets of the low and high value of each view, and the low end of its full range.
struct ViewParams {
    int low, high;
    float fullLow;
};
// Indexed by StackLanes::View, so the rows must stay in the order of that enum. The full velocity
// range starts at 1 because a MIDI note-on with velocity 0 counts as a note-off.
constexpr ViewParams kViewParams[] = {
    { 5, 6, 0.0f },     // "Key Low", "Key High"
    { 7, 8, 1.0f },     // "Vel Low", "Vel High"
    { 15, 16, 0.0f },   // "Fade Low", "Fade High"
};

constexpr bool isBlackKey(int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

} // namespace

// ---- StackLanes -------------------------------------------------------------------------------

StackLanes::StackLanes(UiContext& ctx)
    : context(&ctx)
{
}

// The result depends on the view as well as the part, so it is worked out at each use; an index
// kept across a view change would point at the old view's value.
int StackLanes::lowParam(int part) const
{
    return part * kParamsPerPart + kPartMixBase + kViewParams[view].low;
}

int StackLanes::highParam(int part) const
{
    return part * kParamsPerPart + kPartMixBase + kViewParams[view].high;
}

float StackLanes::value(int index) const
{
    return context->port != nullptr ? loadParam(context->port->multi().params, index) : 0.0f;
}

void StackLanes::set(int index, float v) const
{
    if (context->port != nullptr)
        context->port->uiSetParam(index, v);
}

// Taking the smaller of the height and the gap stops the area at 0 when the lanes are lower than
// the key strip and its label band.
float StackLanes::rowAreaHeight() const
{
    const float h = static_cast<float>(getHeight());
    return view == notes ? h - std::min(h, kKeyStripGap) : h;
}

// Uses the same row geometry as paint(), and the two must change together. With an area 400 high a
// row is 50: part index 2 covers 102 to 148, and y = 150 falls in the gap before the next bar and
// gives -1.
int StackLanes::partAt(float y) const
{
    const float L = rowAreaHeight() * 0.125f;
    for (int p = 0; p < kNumParts; ++p) {
        const float top = L * static_cast<float>(p) + 2.0f;
        if (y >= top && y <= top + (L - 4.0f))
            return p;
    }
    return -1;
}

void StackLanes::mouseDown(const juce::MouseEvent& e)
{
    // Cleared first, so a press that returns early or hits nothing leaves no earlier drag for
    // mouseDrag to go on with.
    drag = -1;
    const float W = static_cast<float>(getWidth());
    const float x = e.position.x;
    if (x < 0.0f || x >= W)
        return;
    int p = partAt(e.position.y);
    if (p < 0)
        return;
    // The part's range as the multi holds it now: the drag moves it while the multi still plays
    // that load. The second press of a double-click goes on with the row its first press pressed,
    // and what that named.
    switch (doubleClick.press(e.getNumberOfClicks(), "reset", [&] { return context->nameParam(lowParam(p)); })) {
    // Only the first press sets firstPart. If the second press slips from row 2 into row 3, it
    // still works on row 2, and so does the reset in mouseDoubleClick.
    case DoubleClick::Press::first: firstPart = p; break;
    case DoubleClick::Press::second: p = firstPart; break;
    case DoubleClick::Press::refused: return;
    }
    const float lo = value(lowParam(p));
    const float hi = value(highParam(p));
    const float xlo = lo / 127.0f * W;
    const float xhi = hi / 127.0f * W;
    // The low end is tested first and wins where both ends are in reach. At width 508 a step is 4
    // pixels, so a range of 60..62 has its ends at 240 and 248, and a press at 245 takes the low
    // end.
    if (std::abs(x - xlo) < kEndGrab) {
        drag = p * 3;
    } else if (std::abs(x - xhi) < kEndGrab) {
        drag = p * 3 + 1;
    } else if (x > xlo && x < xhi) {
        drag = p * 3 + 2;
        // A bar drag is measured from these starting values; the end drags read the live value of
        // the opposite end instead.
        dragLow = lo;
        dragHigh = hi;
    }
    // Names both values even when one end is dragged, and begins only if the press grabbed
    // something.
    if (drag >= 0)
        gesture.begin(doubleClick.named(), { lowParam(p), highParam(p) });
}

void StackLanes::mouseDrag(const juce::MouseEvent& e)
{
    if (drag < 0 || getWidth() <= 0)
        return;
    const float W = static_cast<float>(getWidth());
    const int p = drag / 3;
    const int what = drag % 3;
    // The pointer can leave the lanes during a drag, so the position is held to 0..127 after
    // rounding to a whole step.
    const float v = std::clamp(std::round(e.position.x / W * 127.0f), 0.0f, 127.0f);
    const bool moved = gesture.move([&] {
        // Each end stops at the other one's current value: the two may meet but not cross.
        if (what == 0) {
            set(lowParam(p), std::min(v, value(highParam(p))));
        } else if (what == 1) {
            set(highParam(p), std::max(v, value(lowParam(p))));
        } else {
            const float dx = std::round(e.position.x - e.mouseDownPosition.x);
            // The limits stop the bar as a whole at either edge, so its width is kept. At width
            // 508, dragging 36..60 right by 400 pixels asks for 100 steps but gets 127 - 60 = 67,
            // which gives 103..127. The distance is taken from the press, so rounding doesn't add
            // up over many moves.
            const float d = std::clamp(std::round(dx / W * 127.0f), -dragLow, 127.0f - dragHigh);
            set(lowParam(p), dragLow + d);
            set(highParam(p), dragHigh + d);
        }
    });
    if (!moved)
        drag = -1;  // the multi the press named was replaced: the drag has ended
    repaint();
}

void StackLanes::mouseUp(const juce::MouseEvent&)
{
    gesture.end();
    drag = -1;
}

void StackLanes::mouseDoubleClick(const juce::MouseEvent&)
{
    // The full range of the row its first press pressed, while the multi plays what it played then.
    const int lo = lowParam(firstPart), hi = highParam(firstPart);
    // Taken from the view, so a velocity row goes back to 1..127 and the other two views to
    // 0..127.
    const float fullLow = kViewParams[view].fullLow;
    doubleClick.edit({ lo, hi }, [&] {
        set(lo, fullLow);
        set(hi, 127.0f);
    });
    repaint();
}

void StackLanes::paint(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float area = rowAreaHeight();
    g.setColour(juce::Colour(0xff12161d));
    g.fillRect(0.0f, 0.0f, W, area);
    if (area > 0.0f) {
        g.setColour(juce::Colour(0xff1e2632));
        // Vertical lines at the values 12, 24 up to 120, on the same 127-step scale as the bars.
        for (int k = 1; k <= 10; ++k)
            g.fillRect(std::trunc(W * 12.0f * static_cast<float>(k) / 127.0f), 0.0f, 1.0f, area);
    }

    const EditorPort* proc = context->port;
    const float L = area * 0.125f;
    for (int p = 0; p < kNumParts; ++p) {
        const float lo = value(lowParam(p));
        const float hi = value(highParam(p));
        const float x0 = lo / 127.0f * W;
        // The extra pixel keeps a range with equal ends visible: 60..60 at width 508 is drawn from
        // 240 to 241.
        const float x1 = hi / 127.0f * W + 1.0f;
        const juce::Rectangle<float> bar(x0, L * static_cast<float>(p) + 2.0f, std::max(0.0f, x1 - x0),
                                         std::max(0.0f, L - 4.0f));
        g.setColour(juce::Colour(0x8c2a7fa6));
        g.fillRect(bar);
        g.setColour(juce::Colour(0xff6fd3f7));
        g.drawRect(bar, 1.4f);
        const juce::String name =
            proc != nullptr ? juce::String::fromUTF8(proc->partRecords()[static_cast<std::size_t>(p)].name.c_str())
                            : juce::String();
        g.setColour(juce::Colours::white);
        g.setFont(font(12.5f, true));
        g.drawFittedText(juce::String(p + 1) + "  " + name, bar.toNearestInt().reduced(4, 0),
                         juce::Justification::centred, 1, 0.6f);
    }

    // The last-note line and the key strip make sense on a note scale only, so the other views end
    // here.
    if (view != notes || proc == nullptr)
        return;

    // The last played note across the rows: every bar it crosses is a part that takes it.
    const int last = proc->multi().lastPlayedNote.load(std::memory_order_acquire);
    // The strip divides the width into 128 equal keys, whereas a bar end sits at value / 127 of
    // the width.
    const float u = W / 128.0f;
    if (last >= 0 && last < 128 && area > 0.0f) {
        // The half step puts the line in the middle of its key: note 60 at width 1024 gives 484,
        // between that key's edges at 480 and 488.
        const float lx = (static_cast<float>(last) + 0.5f) / 128.0f * W;
        g.setColour(Colours::accent2.withAlpha(0.85f));
        g.fillRect(lx - 1.0f, 0.0f, 2.0f, area);
    }

    const float k = std::min(H, 40.0f);
    for (int n = 0; n < 128; ++n) {
        const bool black = isBlackKey(n);
        const bool held = proc->multi().keyHeld[n].load(std::memory_order_relaxed) > 0;
        g.setColour(held ? juce::Colour(0xff4cc3f5) : juce::Colour(black ? 0xff15171b : 0xffe6e8ec));
        g.fillRect(u * static_cast<float>(n) + 0.3f, H - k, std::max(u - 0.6f, 0.0f), black ? k * 0.62f : k);
        if (n == last) {
            g.setColour(Colours::accent2);
            // Sits just above the strip, outside the area update() repaints for held keys, so it
            // relies on the full repaint that a new last note causes.
            g.fillRect(u * static_cast<float>(n) + 0.3f, H - k - 3.0f, std::max(u - 0.6f, 0.0f), 3.0f);
        }
        if (n % 12 == 0) {
            g.setColour(juce::Colour(0xff98a0ae));
            g.setFont(font(9.0f, false));
            // Note 60 gives 60 / 12 - 2 = 3, so "C3", as in noteName(). The 12-pixel label fits in
            // the 16 pixels that kKeyStripGap leaves above a strip of 40.
            g.drawText("C" + juce::String(n / 12 - 2), static_cast<int>(std::trunc(u * static_cast<float>(n))),
                       static_cast<int>(std::trunc(H - k)) - 13, 30, 12, juce::Justification::centredLeft, false);
        }
    }
}

// ---- StackPage --------------------------------------------------------------------------------

StackPage::StackPage(UiContext& context)
    : Page(context)
    , splitModeToggle(context, multiParam(kSplitMode), "SPLIT MODE")
    , lanes(context)
    , viewBox(context)
{
    addAndMakeVisible(splitModeToggle);
    addAndMakeVisible(lanes);
    viewBox.addItem("NOTES", 1);
    viewBox.addItem("VELOCITY", 2);
    viewBox.addItem("MOD WHEEL (CROSSFADE)", 3);
    viewBox.setSelectedId(1, juce::dontSendNotification);
    viewBox.onChange = [this] {
        // Item ids start at 1 because JUCE keeps 0 for no selection; the clamp turns that case
        // into the notes view instead of index -1.
        lanes.view = std::clamp(viewBox.getSelectedId() - 1, 0, 2);
        lanes.repaint();
        repaint(lastNoteArea);
    };
    addAndMakeVisible(viewBox);
}

juce::String StackPage::noteName(int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0 || note > 127)
        return "-";
    return juce::String(names[note % 12]) + juce::String(note / 12 - 2);
}

juce::String StackPage::lastNoteText() const
{
    const int last = ctx.port != nullptr ? ctx.port->multi().lastPlayedNote.load(std::memory_order_acquire) : -1;
    return last >= 0 ? noteName(last) + "  (" + juce::String(last) + ")" : juce::String("-");
}

// Without a port the defaults come back. Their last note of -2 differs from the -1 of "nothing
// played yet", so the first read through a port counts as a change.
StackLanes::Shown StackLanes::readShown() const
{
    Shown now;
    const EditorPort* proc = context->port;
    if (proc == nullptr)
        return now;
    for (int p = 0; p < kNumParts; ++p) {
        const auto i = static_cast<std::size_t>(p);
        now.low[i] = value(lowParam(p));
        now.high[i] = value(highParam(p));
        now.names[i] = proc->partRecords()[i].name;
    }
    now.lastNote = proc->multi().lastPlayedNote.load(std::memory_order_acquire);
    for (int n = 0; n < 128; ++n)
        now.held[static_cast<std::size_t>(n)] = proc->multi().keyHeld[n].load(std::memory_order_relaxed) > 0;
    return now;
}

void StackLanes::update()
{
    // Only what changed is repainted: held keys alone touch just the key strip.
    Shown now = readShown();
    if (now.held != shown.held && view == notes) {
        // Must match the strip height used in paint(), or held keys would be left partly redrawn.
        const int k = std::min(getHeight(), 40);
        repaint(0, getHeight() - k, getWidth(), k);
    }
    if (now.low != shown.low || now.high != shown.high || now.names != shown.names || now.lastNote != shown.lastNote)
        repaint();
    // Stored after both comparisons, and also when held keys changed in another view.
    shown = std::move(now);
}

// The lanes repaint themselves; the last-note text belongs to the page, so it is tracked
// separately here.
void StackPage::tick()
{
    lanes.update();
    const int last = ctx.port != nullptr ? ctx.port->multi().lastPlayedNote.load(std::memory_order_acquire) : -1;
    if (last != shownLastNote) {
        shownLastNote = last;
        repaint(lastNoteArea);
    }
}

void StackPage::resized()
{
    // The sizes are taken off step by step and floored at 0, so a tiny page gives empty areas, not
    // negative ones. A page of 1000 x 600 has C = 952, D = 560, T = 30 and G = 12, which leaves
    // 518; the lanes get 496 of that from y = 62 and the last 22 stay free for the hint line.
    const int C = std::max(0, getWidth() - 48);
    const int D = std::max(0, getHeight() - 40);
    const int T = std::min(D, 30);
    splitModeToggle.setBounds(24 + (C - 160) / 2, 20 + (T - 26) / 2, std::min(160, C), std::min(26, T));
    const int boxWidth = std::min(C, 230);
    viewBox.setBounds(24 + C - boxWidth, 20, boxWidth, T);
    // Ends 8 pixels before the centred toggle.
    lastNoteArea = { 24, 20, std::max(0, (C - 160) / 2 - 8), T };
    const int G = std::min(D - T, 12);
    const int rest = D - T - G;
    lanes.setBounds(24, 20 + T + G, C, rest - std::min(rest, 22));
}

void StackPage::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff393b41));
    drawPanel(g, { 10, 10, w - 20, h - 20 }, {}, juce::Colour(0xffdde2ea));

    g.setFont(font(11.0f, true));
    g.setColour(Colours::textDim);
    g.drawText("LAST NOTE", lastNoteArea.withWidth(std::min(70, lastNoteArea.getWidth())), juce::Justification::centredLeft,
               true);
    g.setColour(Colours::accent2);
    g.setFont(font(14.0f, true));
    g.drawText(lastNoteText(),
               lastNoteArea.withTrimmedLeft(std::min(74, lastNoteArea.getWidth())), juce::Justification::centredLeft,
               true);

    // At height 600 the hint is 14 high and starts at 552 - 14 + 24 = 562, below the lanes' end at
    // 558.
    const int b = std::min(std::max(h - 48, 0), 14);
    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(11.0f, false));
    g.drawText("Split Mode: all parts play from any MIDI channel. Drag bar ends to split / layer, drag a bar to move "
               "it, double-click: full range.",
               24, std::max(h - 48, 0) - b + 24, w - 48, b, juce::Justification::centred, true);
}

} // namespace orrery::ui
