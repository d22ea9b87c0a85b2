/*
 * Lets the user edit one learned mapping in place through a number box, a channel menu and a range
 * bar. The two small widgets keep only their own displayed values and report presses and changes
 * through callbacks, which the row wires to its entry in the shared list. Outside a press an edit
 * is written at once; during a press it goes through the Gesture, which must have named the
 * mapping before the first move. When the gesture refuses a move, the widgets are set back to what
 * the entry holds. The channel menu answers later, so it has its own path for a row that is gone
 * by then.
 */
#include "ui/pages/system/MappingRow.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr int kCcPixelsPerStep = 4;
// The inset on both sides leaves room for half a handle (3 pixels) when it stands at 0 or 100
// percent.
constexpr float kTrackLeft = 5.0f;
constexpr int kLabelHeight = 9;
constexpr juce::uint32 kHandleColour = 0xffd8dde6;
constexpr int kNumChannels = 16;

} // namespace

// ---- CcBox ------------------------------------------------------------------------------------

CcBox::CcBox()
{
    setTooltip("MIDI CC number (drag / scroll)");
}

void CcBox::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void CcBox::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

// The gesture is reported before any move, so the owner can name the mapping while it still has
// its old number.
void CcBox::mouseDown(const juce::MouseEvent&)
{
    dragStart = value;
    dragging = true;
    if (onGesture)
        onGesture(true);
}

void CcBox::mouseDrag(const juce::MouseEvent& e)
{
    const int dy = juce::roundToInt(e.position.y - e.mouseDownPosition.y);
    // The number is worked out from the press, not from the previous move, so rounding does not
    // add up. Up is negative: from 60, a move 41 pixels up gives 60 + 41 / 4 = 70, and the first 3
    // pixels either way change nothing.
    const int next = std::clamp(dragStart - dy / kCcPixelsPerStep, 0, 127);
    if (next == value)
        return;
    value = next;
    repaint();
    if (onChange)
        onChange();
}

void CcBox::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
    repaint();
    if (onGesture)
        onGesture(false);
}

void CcBox::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A sideways scroll is no request to change the number.
    if (wheel.deltaY == 0.0f)
        return;
    // Each wheel event moves one step whatever its size. No gesture is reported, so a scroll
    // without a pressed control is a complete edit of its own.
    const int next = std::clamp(value + (wheel.deltaY > 0.0f ? 1 : -1), 0, 127);
    if (next == value)
        return;
    value = next;
    repaint();
    if (onChange)
        onChange();
}

void CcBox::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> box(0.5f, 2.0f, static_cast<float>(std::max(getWidth() - 1, 0)),
                                     static_cast<float>(std::max(getHeight() - 4, 0)));
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(box, 3.0f);
    // The dragging flag keeps the outline lit when the pointer leaves the box during a drag.
    g.setColour(isMouseOver() || dragging ? Colours::accent : Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);
    g.setColour(Colours::accent);
    g.setFont(font(11.5f, true));
    g.drawText(juce::String(value), box, juce::Justification::centred, false);
}

// ---- RangeBar ---------------------------------------------------------------------------------

RangeBar::RangeBar()
{
    setTooltip("MIDI Range Scaling: the controller's full travel is scaled to this part of the parameter range "
               "(double-click: full)");
}

// Maps an x position to 0..1 between the two insets. In a bar 118 wide the track is 108, so x = 59
// gives (59 - 5) / 108 = 0.5. The width test comes first because a bar narrower than its insets
// would divide by zero or less.
float RangeBar::valueAt(float x) const
{
    const float width = static_cast<float>(getWidth()) - 2.0f * kTrackLeft;
    if (width <= 0.0f)
        return 0.0f;
    return std::clamp((x - kTrackLeft) / width, 0.0f, 1.0f);
}

void RangeBar::mouseDown(const juce::MouseEvent& e)
{
    const float v = valueAt(e.position.x);
    // The choice of handle is made once per press, so the handles can cross during a drag without
    // swapping. On a tie, lo moves.
    dragHi = std::abs(v - hi) < std::abs(v - lo);
    // The owner hears of the press before mouseDrag() runs, because the press itself already moves
    // the nearer handle and that edit has to belong to the gesture.
    if (onPress)
        onPress(e.getNumberOfClicks());
    mouseDrag(e);
}

void RangeBar::mouseDrag(const juce::MouseEvent& e)
{
    (dragHi ? hi : lo) = valueAt(e.position.x);
    repaint();
    if (onChange)
        onChange();
}

void RangeBar::mouseUp(const juce::MouseEvent&)
{
    if (onRelease)
        onRelease();
}

void RangeBar::mouseDoubleClick(const juce::MouseEvent&)
{
    // The owner's full range, made on what the double-click's first press named; a bar alone
    // takes the full range itself.
    if (onDoubleClick) {
        onDoubleClick();
        return;
    }
    lo = 0.0f;
    hi = 1.0f;
    repaint();
    if (onChange)
        onChange();
}

void RangeBar::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float tw = w - 2.0f * kTrackLeft;
    // The labels have the top of the bar to themselves; the track and its handles sit below them.
    const int below = std::max(getHeight() - kLabelHeight, 0);
    // In a bar 24 high this puts the 6-pixel track at y = 14 and the 14-pixel handles from 10 to
    // 24, just clear of the labels and the lower edge.
    const float ty = static_cast<float>(kLabelHeight + (below - 6) / 2 + 1);
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(kTrackLeft, ty, std::max(tw, 0.0f), 6.0f, 3.0f);

    // lo may lie above hi, so the ends are sorted for drawing and the second accent colour marks
    // the inverted range. The labels are not sorted: lo is always at the left.
    const float x0 = kTrackLeft + std::min(lo, hi) * tw;
    const float x1 = kTrackLeft + std::max(lo, hi) * tw;
    g.setColour(lo > hi ? Colours::accent2 : Colours::accent);
    g.fillRoundedRectangle(x0, ty, std::max(x1 - x0, 2.0f), 6.0f, 3.0f);

    g.setColour(juce::Colour(kHandleColour));
    for (const float v : { lo, hi })
        g.fillRoundedRectangle(kTrackLeft + v * tw - 3.0f, ty - 4.0f, 6.0f, 14.0f, 2.0f);

    g.setColour(Colours::textDim);
    g.setFont(font(8.5f, false));
    const juce::Rectangle<int> top(0, 0, getWidth(), kLabelHeight);
    g.drawText(juce::String(juce::roundToInt(lo * 100.0f)) + "%", top, juce::Justification::topLeft, false);
    g.drawText(juce::String(juce::roundToInt(hi * 100.0f)) + "%", top, juce::Justification::topRight, false);
}

// ---- MappingRow -------------------------------------------------------------------------------

MappingRow::MappingRow(UiContext& context, std::vector<LearnEntry>& list, int rowIndex, std::function<void()> changed,
                       std::function<void(int)> remove)
    : ctx(context)
    , mappings(list)
    , index(rowIndex)
    , onChange(std::move(changed))
    , onRemove(std::move(remove))
    , channelButton(channelText(list[static_cast<std::size_t>(rowIndex)].channel), [this] { showChannelMenu(); })
    , removeButton(juce::String::fromUTF8("\xc3\x97"), [this] {
        if (onRemove)
            onRemove(index);
    })
{
    // The row keeps an index, not a copy, so the list must hold that entry for as long as the row
    // is used.
    const LearnEntry& m = mapping();
    if (m.param >= 0 && m.param < kNumParams)
        name = juce::String::fromUTF8(ParamLayout::get().displayName(m.param).c_str());

    // The clamp limits only what the box shows; the entry keeps its number until an edit.
    ccBox.value = std::clamp(m.cc, 0, 127);
    ccBox.onGesture = [this](bool down) { pressed(down); };
    ccBox.onChange = [this] { change([this] { mapping().cc = ccBox.value; }); };
    rangeBar.lo = m.min;
    rangeBar.hi = m.max;
    // The range bar has a press handler of its own because it must tell the second press of a
    // double-click from a new one; its release ends the gesture as the number box does.
    rangeBar.onPress = [this](int clicks) { pressRange(clicks); };
    rangeBar.onRelease = [this] { pressed(false); };
    rangeBar.onDoubleClick = [this] { fullRange(); };
    rangeBar.onChange = [this] {
        change([this] {
            mapping().min = rangeBar.lo;
            mapping().max = rangeBar.hi;
        });
    };
    channelButton.setTooltip("MIDI channel filter");
    removeButton.setTooltip("Remove this mapping");

    addAndMakeVisible(ccBox);
    addAndMakeVisible(channelButton);
    addAndMakeVisible(rangeBar);
    addAndMakeVisible(removeButton);
}

// held follows the mouse button and not the gesture, so it stays true after a gesture has ended
// early. That keeps change() from taking the rest of the moves for free edits.
void MappingRow::pressed(bool down)
{
    held = down;
    if (down)
        drag.begin(ctx.nameMapping(mapping()), {});
    else
        drag.end();
}

void MappingRow::pressRange(int clicks)
{
    // Set even when the press is then refused: change() takes the gesture path, finds nothing
    // running and puts the controls back.
    held = true;
    // The second press of a double-click goes on with the mapping its first press named, as the
    // moves since left it; one whose first press another widget took, once what that named is
    // gone, changes nothing (its moves find no drag).
    if (doubleClick.press(clicks, "reset", [this] { return ctx.nameMapping(mapping()); })
        != DoubleClick::Press::refused)
        drag.begin(doubleClick.named(), {});
}

void MappingRow::fullRange()
{
    // The mapping the first press named, while the table still holds it.
    doubleClick.edit({}, [this] {
        mapping().min = 0.0f;
        mapping().max = 1.0f;
        if (onChange)
            onChange();
        // The edit altered the entry, so the name has to take the new values or a following edit
        // would look for a mapping the table no longer holds.
        Named moved = doubleClick.named();
        moved.mapping = mapping();
        doubleClick.follow(moved);
    });
    // Read back from the entry rather than set to 0 and 1, so the bar is right whether the edit
    // ran or was refused.
    rangeBar.lo = mapping().min;
    rangeBar.hi = mapping().max;
    rangeBar.repaint();
}

// All edits from the number box and the bar's drags pass through here. Both widgets already show
// the new value when it is called, so a refused edit has to undo the display as well.
void MappingRow::change(const std::function<void()>& set)
{
    const auto act = [&] {
        set();
        if (onChange)
            onChange();
    };
    if (!held) {
        act();
        return;
    }
    if (drag.move(act)) {
        // Each accepted move renames the gesture's mapping to the values just written, so the next
        // move can still find it.
        drag.named().mapping = mapping();
        doubleClick.follow(drag.named());
        return;
    }
    // The mapping the press named was replaced: the drag has ended, the controls show the row's
    // mapping as it was, and the page lists the table again.
    const LearnEntry& m = mapping();
    ccBox.value = std::clamp(m.cc, 0, 127);
    rangeBar.lo = m.min;
    rangeBar.hi = m.max;
    ccBox.repaint();
    rangeBar.repaint();
}

juce::String MappingRow::channelText(int channel)
{
    return channel <= 0 ? juce::String("Any") : juce::String(channel);
}

void MappingRow::showChannelMenu()
{
    const int channel = mapping().channel;
    juce::PopupMenu menu;
    // A menu result of 0 means dismissed, so item ids are the channel plus one: id 1 is any
    // channel (0), id 11 is channel 10.
    menu.addItem(1, "Any channel", true, channel < 1);
    for (int k = 1; k <= kNumChannels; ++k)
        menu.addItem(k + 1, "Channel " + juce::String(k), true, channel == k);
    // The mapping this row shows as the menu opens: the answer changes it in the table while the
    // table still holds it, whether or not the row is still there (the page lists the table again).
    const LearnEntry shown = mapping();
    // The weak pointer tells whether the row still exists when the answer comes, and the context
    // is captured separately because ctx cannot be read through a destroyed row.
    const std::weak_ptr<int> rowAlive = alive;
    UiContext* context = &ctx;
    ctx.showMenu(menu, &channelButton, 0, ctx.editAnswer<int>(ctx.nameMapping(shown), "changed", [this, rowAlive, context, shown](int result) {
        if (result <= 0)
            return;
        // Without the row, the edit goes to the table by value, naming the old entry and its
        // changed copy. No member may be touched on this path.
        if (rowAlive.expired()) {
            LearnEntry changed = shown;
            changed.channel = result - 1;
            context->port->editMidiMapping(shown, changed);
            return;
        }
        mapping().channel = result - 1;
        channelButton.label = channelText(result - 1);
        channelButton.repaint();
        if (onChange)
            onChange();
    }));
}

void MappingRow::resized()
{
    // Space is handed out from the right: remove button, range, channel, number, and the name gets
    // the rest. In a row 300 wide the range starts at 152, the channel at 102 and the number at
    // 60. SystemPage::paintLearnList() draws its column titles at matching offsets, so change both
    // together.
    int a = std::max(0, getWidth() - 8);
    const int b = std::max(0, getHeight() - 4);

    int m = std::min(a, 20);
    removeButton.setBounds(a - m - (20 - m) / 2 + 4, (b - 18) / 2 + 2, 20, 18);
    a -= m + std::min(6, a - m);

    m = std::min(a, 118);
    a -= m;
    rangeBar.setBounds(a + 4, 2, m, b);
    a -= std::min(a, 6);

    m = std::min(a, 44);
    channelButton.setBounds(a - m - (44 - m) / 2 + 4, (b - 20) / 2 + 2, 44, 20);
    a -= m + std::min(4, a - m);

    m = std::min(a, 38);
    a -= m;
    ccBox.setBounds(a + 4, 2, m, b);

    nameArea = { 4, 2, a - std::min(a, 6), b };
}

void MappingRow::paint(juce::Graphics& g)
{
    // The stripe depends on the index, so odd rows stay tinted wherever the list is scrolled.
    if (index % 2 == 1)
        g.fillAll(juce::Colours::white.withAlpha(0.025f));
    g.setColour(Colours::text);
    g.setFont(font(10.5f, false));
    g.drawFittedText(name, nameArea, juce::Justification::centredLeft, 2, 0.85f);
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

} // namespace orrery::ui
