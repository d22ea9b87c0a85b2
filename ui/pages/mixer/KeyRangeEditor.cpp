/*
 * Draws eight part rows above a 128-key keyboard and turns mouse presses into changes of a part's
 * lowest and highest key. Painting and hit-testing read the limits from the parameter store each
 * time and share one key geometry, so a bar's ends line up with the keys below. mouseDown()
 * chooses the row and what is grabbed and records the starting range, apply() works out every new
 * range from that start, and mouseUp() closes the gesture. A dragPart of -1 means that no drag
 * runs, and mouseDrag() then does nothing.
 */
#include "ui/pages/mixer/KeyRangeEditor.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Font.h"
#include "ui/pages/mixer/PartColours.h"
#include "ui/pages/mixer/PartStrip.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr int kKeyLowOffset = 5;
constexpr int kKeyHighOffset = 6;
constexpr float kKeyboardHeight = 38.0f;

juce::Colour whiteKeyColour(bool held)
{
    return juce::Colour(held ? 0xff4cc3f5 : 0xffd9dde3);
}

bool isBlack(int note)
{
    const int m = note % 12;
    return m == 1 || m == 3 || m == 6 || m == 8 || m == 10;
}

// Each part's parameters fill a block of kParamsPerPart in the flat store, with its mixer values
// from kPartMixBase on.
int mixIndex(int part, int offset)
{
    return part * kParamsPerPart + kPartMixBase + offset;
}

} // namespace

// A note outside 0..127 gets the name of the nearest end, which also keeps the table index valid.
juce::String noteName(int note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    note = std::clamp(note, 0, 127);
    return juce::String(names[note % 12]) + juce::String(note / 12 - 2);
}

KeyRangeEditor::KeyRangeEditor(UiContext& context)
    : ctx(context)
{
}

// A black key shares the index of the white key to its left (C and C# both give 0). The double
// modulo keeps the index valid for negative input: -1 becomes 11, a B, and gives 6.
int KeyRangeEditor::whiteIndex(int n)
{
    static const int table[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    return table[((n % 12) + 12) % 12];
}

float KeyRangeEditor::whiteWidth() const
{
    // Notes 0..127 hold 75 white keys: ten full octaves of 7, then C, D, E, F and G.
    return static_cast<float>(getWidth()) / 75.0f;
}

float KeyRangeEditor::keyLeft(int n) const
{
    const float ww = whiteWidth();
    if (!isBlack(n))
        return ww * static_cast<float>(whiteIndex(n % 12) + 7 * (n / 12));
    // A black key is centred on the border between its white neighbours; n - 1 is the left one.
    // For note 61 the border lies at 36 white-key widths, so the key starts at 35.69.
    return ww * static_cast<float>(whiteIndex((n - 1) % 12) + 7 * ((n - 1) / 12) + 1) - 0.62f * ww / 2.0f;
}

float KeyRangeEditor::keyWidth(int n) const
{
    return isBlack(n) ? 0.62f * whiteWidth() : whiteWidth();
}

int KeyRangeEditor::noteAt(float x) const
{
    int best = 0;
    float bestDistance = std::abs(x - (keyLeft(0) + keyWidth(0) / 2.0f));
    for (int n = 1; n < 128; ++n) {
        const float d = std::abs(x - (keyLeft(n) + keyWidth(n) / 2.0f));
        if (d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

float KeyRangeEditor::rowHeight() const
{
    // The 42 pixels are the keyboard's 38 and a gap of 4 between it and the rows.
    return static_cast<float>(getHeight() - 42) / 8.0f;
}

bool KeyRangeEditor::inRows(float y) const
{
    // The gap above the keyboard counts as part of the rows; rowAt() gives it to the last one. At
    // height 202 the rows are 20 high and end at 160, and a press at y = 162 yields 8, clamped to
    // 7.
    return y < static_cast<float>(getHeight()) - kKeyboardHeight;
}

int KeyRangeEditor::rowAt(float y) const
{
    const float rh = rowHeight();
    // A component too low for any rows gives row 0 instead of dividing by zero or a negative
    // height.
    return rh > 0.0f ? std::clamp(static_cast<int>(y / rh), 0, 7) : 0;
}

int KeyRangeEditor::keyLow(int part) const
{
    return static_cast<int>(loadParam(ctx.port->multi().params, mixIndex(part, kKeyLowOffset)));
}

int KeyRangeEditor::keyHigh(int part) const
{
    return static_cast<int>(loadParam(ctx.port->multi().params, mixIndex(part, kKeyHighOffset)));
}

void KeyRangeEditor::mouseMove(const juce::MouseEvent& e)
{
    // Uses the same 6-pixel reach and the same order of tests as mouseDown(), so the cursor shows
    // what a press would grab. Change both together.
    auto shape = juce::MouseCursor::NormalCursor;
    if (inRows(e.position.y)) {
        const int p = rowAt(e.position.y);
        const int lo = std::clamp(keyLow(p), 0, 127);
        const int hi = std::clamp(keyHigh(p), 0, 127);
        const float x1 = keyLeft(lo);
        const float x2 = keyLeft(hi) + keyWidth(hi);
        const float x = e.position.x;
        if (std::abs(x - x1) <= 6.0f || std::abs(x - x2) <= 6.0f)
            shape = juce::MouseCursor::LeftRightResizeCursor;
        else if (x > x1 && x < x2)
            shape = juce::MouseCursor::DraggingHandCursor;
    }
    setMouseCursor(shape);
}

void KeyRangeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!inRows(e.position.y)) {
        dragPart = -1;
        return;
    }
    if (isPopupClick(e.mods)) {
        const int p = rowAt(e.position.y);
        loParam = mixIndex(p, kKeyLowOffset);
        hiParam = mixIndex(p, kKeyHighOffset);
        juce::PopupMenu menu;
        menu.addSectionHeader("Part " + juce::String(p + 1) + " Key Range");
        menu.addItem(1, "Full Range");
        menu.addItem(2, "Lower Half (C-2 - B2)");
        menu.addItem(3, "Upper Half (C3 - G8)");
        menu.addItem(4, "Split at Last Played Note");
        juce::Component::SafePointer<KeyRangeEditor> self(this);
        // The answer arrives after this method has returned, so it carries the row by value and
        // reaches the editor through a SafePointer, which is null once the editor is deleted.
        ctx.showMenu(menu, this, 0, ctx.editAnswer<int>(ctx.nameParam(loParam), "changed", [self, p](int r) {
            if (self != nullptr)
                self->applyPreset(r, p);
        }));
        dragPart = -1;
        return;
    }

    // The press names the multi's key ranges as they stand: its moves change them only while the
    // multi still plays that load. The second press of a double-click goes on with the row its
    // first press pressed, and what that named.
    const int row = rowAt(e.position.y);
    switch (doubleClick.press(e.getNumberOfClicks(), "reset",
                              [&] { return ctx.nameParam(mixIndex(row, kKeyLowOffset)); })) {
    case DoubleClick::Press::first: pressedRow = row; break;
    case DoubleClick::Press::second: break;
    case DoubleClick::Press::refused: dragPart = -1; return;
    }
    const int p = pressedRow;
    dragPart = p;
    loParam = mixIndex(p, kKeyLowOffset);
    hiParam = mixIndex(p, kKeyHighOffset);

    const int lo = std::clamp(keyLow(p), 0, 127);
    const int hi = std::clamp(keyHigh(p), 0, 127);
    startLo = lo;
    startHi = hi;
    const float x1 = keyLeft(lo);
    const float x2 = keyLeft(hi) + keyWidth(hi);
    const float x = e.position.x;
    // The low end is tested first and wins where both are in reach: with a bar from 100 to 108, a
    // press at 104 takes the low end and one at 107 the high end.
    if (std::abs(x - x1) <= 6.0f) {
        dragMode = 0;
    } else if (std::abs(x - x2) <= 6.0f) {
        dragMode = 1;
    } else if (x > x1 && x < x2) {
        dragMode = 2;
        // The key under the pointer is the reference for the move, so the bar does not jump when
        // it is grabbed.
        grabNote = noteAt(x);
    } else {
        dragMode = x < x1 ? 0 : 1;
    }
    // Both parameters belong to the gesture even when one end is dragged, because apply() writes
    // both.
    drag.begin(doubleClick.named(), { loParam, hiParam });
    // The press itself already edits: a grabbed end goes to the key under the pointer, while a
    // grabbed bar stays put because that key equals grabNote. If the move is refused, apply() sets
    // dragPart to -1, hence the test below.
    apply(e);
    // A press that goes on makes its row's part the edited part.
    if (dragPart >= 0)
        selectEditedPart(ctx, p);
}

// Starts from the range found at the press, not from the last one written, so a drag pushed
// against a limit and back returns to where it was.
void KeyRangeEditor::apply(const juce::MouseEvent& e)
{
    const int k = noteAt(e.position.x);
    int lo = startLo;
    int hi = startHi;
    if (dragMode == 0) {
        // An end stops at the other one, so at least one key remains: with 40..60, dragging the
        // low end to 70 gives 60..60.
        lo = std::min(startHi, k);
    } else if (dragMode == 1) {
        hi = std::max(startLo, k);
    } else {
        // The bar keeps its length. For 48..59 grabbed at 50 and dragged to 55, lo is 53 and hi is
        // 64; the upper limit for lo is 127 - 11 = 116, which stops the bar at 116..127.
        lo = std::clamp(k + startLo - grabNote, 0, 127 - (startHi - startLo));
        hi = startHi + (lo - startLo);
    }
    const bool moved = drag.move([&] {
        if (loParam >= 0)
            ctx.port->uiSetParam(loParam, static_cast<float>(lo));
        if (hiParam >= 0)
            ctx.port->uiSetParam(hiParam, static_cast<float>(hi));
    });
    if (!moved)
        dragPart = -1;  // the multi the press named was replaced: the drag has ended
    repaint();
}

void KeyRangeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (dragPart >= 0)
        apply(e);
}

void KeyRangeEditor::mouseUp(const juce::MouseEvent&)
{
    drag.end();
    dragPart = -1;
}

void KeyRangeEditor::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (isPopupClick(e.mods))
        return;
    // The full range of the row its first press pressed, while the multi plays what it played then.
    const int lo = mixIndex(pressedRow, kKeyLowOffset), hi = mixIndex(pressedRow, kKeyHighOffset);
    doubleClick.edit({ lo, hi }, [&] {
        ctx.port->uiSetParam(lo, 0.0f);
        ctx.port->uiSetParam(hi, 127.0f);
    });
    repaint();
}

// Writes both limits for the chosen item. An unknown item, including the 0 that JUCE reports for a
// dismissed menu, changes nothing.
void KeyRangeEditor::applyPreset(int item, int part)
{
    int lo = 0;
    int hi = 127;
    switch (item) {
    case 1: break;
    case 2: hi = 59; break;
    case 3: lo = 60; break;
    case 4:
        // The last played note becomes the lowest key and the high end stays at 127: after note 52
        // the range is 52..127. A negative value means there is no note to split at, so the range
        // is left alone.
        lo = ctx.port->multi().lastPlayedNote.load();
        if (lo < 0) {
            if (ctx.notify)
                ctx.notify("Play a note first to set the split point");
            return;
        }
        break;
    default: return;
    }
    ctx.port->uiSetParam(mixIndex(part, kKeyLowOffset), static_cast<float>(lo));
    ctx.port->uiSetParam(mixIndex(part, kKeyHighOffset), static_cast<float>(hi));
    repaint();
}

void KeyRangeEditor::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float rh = std::max(rowHeight(), 0.0f);
    const float ww = whiteWidth();
    const ParamStore& store = ctx.port->multi().params;
    const int edited = ctx.port->editedPart();
    const bool focusMode = loadParam(store, kGlobalBase + 5) >= 0.5f;
    const int focusPart = static_cast<int>(loadParam(store, kGlobalBase + 6));

    for (int p = 0; p < 8; ++p) {
        g.setColour(juce::Colour(p % 2 == 0 ? 0xff121417 : 0xff15171b));
        g.fillRect(0.0f, static_cast<float>(p) * rh, w, rh);
    }
    // One faint line at each C, every 7 white keys, drawn before the bars so that they cover it.
    g.setColour(juce::Colour(0x0dffffff));
    for (int k = 0; k <= 10; ++k)
        g.fillRect(ww * 7.0f * static_cast<float>(k), 0.0f, 1.0f, 8.0f * rh);

    for (int p = 0; p < 8; ++p) {
        const int a = std::clamp(keyLow(p), 0, 127);
        const int b = std::clamp(keyHigh(p), 0, 127);
        // A stored low limit above the high one is still drawn, as the bar between the two.
        const int lo = std::min(a, b);
        const int hi = std::max(a, b);
        const float x = keyLeft(lo);
        const float bw = keyLeft(hi) + keyWidth(hi) - x;
        const juce::Rectangle<float> bar(x, 2.0f + static_cast<float>(p) * rh, bw, std::max(rh - 4.0f, 0.0f));
        // A part is dimmed by its own value at mix offset 2, or when focus mode is on for another
        // part. Dimming affects the fill and the label but not the outline, so the edited part
        // stays recognisable.
        const bool dimmed = loadParam(store, mixIndex(p, 2)) >= 0.5f || (focusMode && focusPart != p);
        const juce::Colour c = kPartColours[p];
        g.setColour(c.withAlpha(static_cast<juce::uint8>(dimmed ? 0x29 : (p == edited ? 0xbf : 0x80))));
        g.fillRoundedRectangle(bar, 3.0f);
        g.setColour(c.withAlpha(static_cast<juce::uint8>(p == edited ? 0xff : 0xb2)));
        g.drawRoundedRectangle(bar, 3.0f, p == edited ? 1.4f : 0.8f);
        g.setColour(juce::Colour(0xbfffffff));
        const float handleH = std::max(bar.getHeight() - 6.0f, 0.0f);
        g.fillRect(x + 1.5f, bar.getY() + 3.0f, 2.0f, handleH);
        g.fillRect(x + bw - 3.5f, bar.getY() + 3.0f, 2.0f, handleH);
        // Narrower bars have no room for two note names.
        if (bw > 70.0f) {
            g.setColour(juce::Colour(dimmed ? 0x80ffffff : 0xf2ffffff));
            g.setFont(font(9.5f, true));
            g.drawText(noteName(lo) + " - " + noteName(hi),
                       juce::Rectangle<float>(x + 6.0f, bar.getY(), std::max(bw - 12.0f, 0.0f), bar.getHeight()),
                       juce::Justification::centred);
        }
    }

    const float yk = h - kKeyboardHeight;
    // All white keys come before the black ones, because each black key overlaps both of its
    // neighbours.
    for (int n = 0; n < 128; ++n) {
        if (isBlack(n))
            continue;
        const float left = keyLeft(n);
        g.setColour(whiteKeyColour(held[static_cast<std::size_t>(n)]));
        g.fillRect(left + 0.5f, yk, std::max(ww - 1.0f, 0.0f), kKeyboardHeight);
    }
    for (int n = 0; n < 128; ++n) {
        if (!isBlack(n))
            continue;
        g.setColour(juce::Colour(held[static_cast<std::size_t>(n)] ? 0xff3fa2cc : 0xff1b1d21));
        g.fillRoundedRectangle(keyLeft(n), yk, keyWidth(n), 0.62f * kKeyboardHeight, 1.0f);
    }
    // The octave names are wider than a key: drawn once every key is, on a strip of the C key's
    // colour, so neither the next key nor the gaps between the keys run through them.
    const juce::Font labelFont = font(7.5f, false);
    g.setFont(labelFont);
    // Labels every second C, from C-2 and C0 up to C8, and only when the component is wider than
    // 375 pixels.
    for (int n = 0; n < 128 && ww > 5.0f; n += 24) {
        const juce::String name = noteName(n);
        const float cx = keyLeft(n) + ww / 2.0f;
        const float tw = std::ceil(labelFont.getStringWidthFloat(name)) + 4.0f;
        // Kept on the keyboard at its ends (C-2 sits at the very left).
        const float lx = std::clamp(cx - tw / 2.0f, 0.0f, std::max(w - tw, 0.0f));
        const juce::Rectangle<float> label(lx, yk + 27.0f, tw, 10.0f);
        g.setColour(whiteKeyColour(held[static_cast<std::size_t>(n)]));
        g.fillRoundedRectangle(label, 2.0f);
        g.setColour(juce::Colour(0xff50555e));
        g.drawText(name, label.withSizeKeepingCentre(tw + 8.0f, 12.0f), juce::Justification::centred);
    }
    // Drawn last so that the dark line lies over the top edge of the keys.
    g.setColour(juce::Colour(0x99000000));
    g.fillRect(0.0f, yk, w, 2.0f);
}

} // namespace orrery::ui
