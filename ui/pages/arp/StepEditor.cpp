/*
 * Shows one part's 32 arpeggiator steps as stacked lanes and turns mouse input into parameter
 * writes. resized() lays out the lanes, and hitTest() maps a point to a lane and step for the
 * mouse handlers and the tooltip. A press that can drag names its part and stores the lane, step
 * and starting value; mouseDrag() and mouseUp() then work from that stored state. Their writes
 * pass through edit(), which ends the drag when the named part has been replaced. Menus answer
 * later, so they carry their own target index or part with them.
 */
#include "ui/pages/arp/StepEditor.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orrery::ui {

namespace {

// Offsets within a part's arpeggiator parameters, the same as those the factory patterns are
// written with in ArpPatterns.cpp.
constexpr int kLength = 7;
constexpr int kFirstStep = 18;
constexpr int kNumTypes = 8;

// Lane heights from the top of the grid, each followed by its gap; the velocity lane's height
// is the one that grows with the editor.
constexpr int kLaneHeights[StepEditor::kNumLanes] = { 18, 0, 34, 46, 24, 64 };
// Indexed by lane like the heights above; the 0 among the heights marks the velocity lane, whose
// height resized() works out.
constexpr int kLaneGaps[StepEditor::kNumLanes] = { 2, 6, 6, 6, 6, 0 };
// The sum of the heights, 18 + 34 + 46 + 24 + 64 = 186, and of the gaps, 26. It has to follow a
// change to either table, or the lanes no longer fill the editor exactly.
constexpr int kFixedHeight = 212;  // everything but the velocity lane
constexpr int kMinVelocityLane = 90;

// One count per 10 pixels; one semitone per 4 pixels, or per 12 with shift.
constexpr float kRatchetPixels = 10.0f;
constexpr float kTransposePixels = 4.0f;
constexpr float kTransposeFinePixels = 12.0f;

// Menu entries in display order; they stay within the -24 to 24 that a drag can reach.
constexpr int kTransposeMenuValues[] = { 24, 19, 12, 7, 5, 4, 3, 0, -3, -5, -7, -12, -24 };

// Puts a plus before positive values, so 7 reads "+7", while 0 stays bare and -5 brings its own
// minus.
juce::String signedText(int t)
{
    return (t > 0 ? "+" : "") + juce::String(t);
}

} // namespace

// The order is the numbering of the stored step type. The type menu, the tooltip and stepType() in
// ArpPatterns.cpp rely on it, so an entry can't be moved alone.
const char* const StepEditor::kStepTypeNames[8] = { "Note",      "Rest",      "Tie",  "Chord",
                                                    "Octave +1", "Octave -1", "+5th", "Random Note" };

StepEditor::StepEditor(UiContext& context)
    : ctx(context)
{
}

StepEditor::~StepEditor() = default;

// Follows the part shown at the time of the call, so it suits hover, menus and single clicks.
// Drags use pressedArpIndex() instead. Without a port the result is -1, which value() and write()
// turn away before they touch the port.
int StepEditor::arpIndex(int a) const
{
    if (ctx.port == nullptr)
        return -1;
    return ctx.port->editedPart() * kParamsPerPart + kArpBase + a;
}

int StepEditor::stepIndex(int step, int field) const
{
    return arpIndex(kFirstStep + kNumFields * step + field);
}

float StepEditor::value(int index) const
{
    // This test must come before the port is used, because -1 is what arpIndex() gives when there
    // is no port.
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    return loadParam(ctx.port->multi().params, index);
}

void StepEditor::write(int index, float v) const
{
    if (index >= 0)
        ctx.port->uiSetParam(index, v);
}

int StepEditor::pressedIndex(int step, int field) const
{
    return pressedArpIndex(kFirstStep + kNumFields * step + field);
}

// Built on dragPart, so a drag keeps addressing the part it was pressed on even if another one is
// shown meanwhile. Unlike arpIndex() it doesn't look at the port, so callers check that first.
int StepEditor::pressedArpIndex(int a) const
{
    return dragPart * kParamsPerPart + kArpBase + a;
}

// Adds a parameter to the running drag. The handlers do this before the edit() that writes the
// parameter, and a drag that reaches new steps adds them as it goes.
void StepEditor::touch(int index)
{
    drag.include(index);
}

// Runs act only while the drag still holds. On refusal activeLane becomes -1, so the following
// mouseDrag() calls return at once and mouseUp() skips its ratchet click.
bool StepEditor::edit(const std::function<void()>& act)
{
    if (drag.move(act))
        return true;
    activeLane = -1;  // the part the press named was replaced: the drag has ended
    return false;
}

void StepEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    labelColumn = { 0, 0, std::min(w, 78), h };
    // The grid gets what the label column leaves: at a width of 718 that is 640 pixels, so a step
    // is 20 wide.
    grid = { labelColumn.getRight(), 0, w - labelColumn.getWidth(), h };
    stepWidth = static_cast<float>(grid.getWidth()) / kNumSteps;

    int y = 0;
    for (int lane = 0; lane < kNumLanes; ++lane) {
        // At a height of 400 the velocity lane gets 400 - 212 = 188. Below 302 it keeps its
        // minimum of 90, and the lanes further down are cut short.
        const int wanted = lane == velocityLane ? std::max(kMinVelocityLane, h - kFixedHeight) : kLaneHeights[lane];
        // Limits the lane to the space left, so a small editor yields lanes of zero height rather
        // than negative ones or ones past the bottom.
        const int height = std::max(std::min(wanted, h - y), 0);
        lanes[lane] = { grid.getX(), y, grid.getWidth(), height };
        y += height;
        y += std::max(std::min(kLaneGaps[lane], h - y), 0);
    }
}

// Points in the label column or in a gap between lanes return an empty Hit, whose lane the callers
// test for being negative.
StepEditor::Hit StepEditor::hitTest(juce::Point<float> at) const
{
    if (at.x < static_cast<float>(grid.getX()))
        return {};
    for (int lane = 0; lane < kNumLanes; ++lane) {
        const juce::Rectangle<int>& r = lanes[lane];
        if (at.y >= static_cast<float>(r.getY()) && at.y < static_cast<float>(r.getBottom())) {
            // The clamp gives a point at or past the right edge to the last step. With 20-pixel
            // steps, 45 pixels into the grid is step 2.
            const int step = std::clamp(static_cast<int>(std::floor((at.x - static_cast<float>(grid.getX())) / stepWidth)), 0,
                                        kNumSteps - 1);
            return { lane, step };
        }
    }
    return {};
}

juce::Rectangle<float> StepEditor::cellOf(int step, int lane) const
{
    const juce::Rectangle<float> r = lanes[lane].toFloat();
    const float x = static_cast<float>(grid.getX()) + static_cast<float>(step) * stepWidth;
    // The cell is inset by 2 pixels at the sides and 3 at top and bottom; velocityAt() allows for
    // the same 3 pixels.
    return { x + 2.0f, r.getY() + 3.0f, std::max(stepWidth - 4.0f, 0.0f), std::max(r.getHeight() - 6.0f, 0.0f) };
}

// Maps a height in the velocity lane to 1 at the top of the cell and 0 at its bottom. For a lane
// from y = 20 with a height of 188, y = 23 gives 1, y = 114 gives 0.5 and y = 205 gives 0;
// positions beyond are clamped, so a stroke may leave the lane.
float StepEditor::velocityAt(float y) const
{
    const juce::Rectangle<int>& lane = lanes[velocityLane];
    return std::clamp(1.0f - (y - static_cast<float>(lane.getY()) - 3.0f) / static_cast<float>(std::max(lane.getHeight() - 6, 1)),
                      0.0f, 1.0f);
}

// ---- mouse ------------------------------------------------------------------------------------

void StepEditor::mouseDown(const juce::MouseEvent& e)
{
    Hit hit = hitTest(e.position);
    if (hit.lane < 0 || ctx.port == nullptr) {
        activeLane = -1;
        return;
    }
    const bool popup = isPopupClick(e.mods);
    // A press that edits names the part shown and what it plays: the drag edits that part's
    // steps only while it still plays it. The second press of a double-click goes on with the
    // step its first press pressed, and what that named.
    const bool drags = !popup && hit.lane != typeLane;
    if (drags) {
        switch (doubleClick.press(e.getNumberOfClicks(), "reset",
                                  [this] { return ctx.namePart(ctx.port->editedPart()); })) {
        case DoubleClick::Press::first: firstHit = hit; break;
        // The pointer may have slid to a neighbouring step between the two presses; the first one
        // decides.
        case DoubleClick::Press::second: hit = firstHit; break;
        case DoubleClick::Press::refused: activeLane = -1; return;
        }
        // Taken from the name the double-click holds and not from editedPart(), since on a second
        // press the part shown may have changed.
        dragPart = doubleClick.named().part;
        drag.begin(doubleClick.named(), {});
    }
    activeLane = hit.lane;
    pressedStep = hit.step;
    moved = false;
    const int s = hit.step;

    switch (hit.lane) {
    case stepLane:
        touch(pressedArpIndex(kLength));
        edit([&] { write(pressedArpIndex(kLength), static_cast<float>(s + 1)); });
        break;
    case velocityLane:
        if (popup) {
            ctx.showParamMenu(stepIndex(s, velocityField), this);
            activeLane = -1;
            break;
        }
        touch(pressedIndex(s, velocityField));
        lastVelocityStep = s;
        lastVelocityValue = velocityAt(e.position.y);
        edit([&] { write(pressedIndex(s, velocityField), lastVelocityValue); });
        break;
    case typeLane: {
        if (popup) {
            showTypeMenu(s);
            activeLane = -1;
            break;
        }
        const int t = static_cast<int>(value(stepIndex(s, typeField)));
        // Alt goes straight to Note, shift steps back and a plain click steps on, wrapping at both
        // ends: 7 goes on to 0, and 0 goes back to (0 + 7) % 8 = 7. The outer modulo folds a
        // negative value into the range.
        const int next = e.mods.isAltDown()     ? 0
                         : e.mods.isShiftDown() ? ((t + kNumTypes - 1) % kNumTypes + kNumTypes) % kNumTypes
                                                : ((t + 1) % kNumTypes + kNumTypes) % kNumTypes;
        const int index = stepIndex(s, typeField);
        if (index >= 0) {
            // No drag is open for this lane, so the click brackets its one write in a gesture
            // itself.
            ctx.port->uiGesture(index, true);
            write(index, static_cast<float>(next));
            ctx.port->uiGesture(index, false);
        }
        break;
    }
    case ratchetLane:
        if (popup) {
            ctx.showParamMenu(stepIndex(s, ratchetField), this);
            activeLane = -1;
            break;
        }
        // Kept as the base for the whole drag, so the result depends on the distance from the
        // press and rounding doesn't add up. Nothing is written yet, because mouseUp() still has
        // to tell a click from a drag.
        pressValue = value(pressedIndex(s, ratchetField));
        touch(pressedIndex(s, ratchetField));
        break;
    case slideLane:
        if (popup) {
            ctx.showParamMenu(stepIndex(s, slideField), this);
            activeLane = -1;
            break;
        }
        // The first cell is flipped, and its new state is what the drag then paints on the other
        // steps, instead of toggling them one by one.
        paintState = value(pressedIndex(s, slideField)) < 0.5f;
        touch(pressedIndex(s, slideField));
        edit([&] { write(pressedIndex(s, slideField), paintState ? 1.0f : 0.0f); });
        break;
    case transposeLane:
        if (popup) {
            showTransposeMenu(s);
            activeLane = -1;
            break;
        }
        pressValue = value(pressedIndex(s, transposeField));
        touch(pressedIndex(s, transposeField));
        break;
    default: break;
    }
    repaint();
}

void StepEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (activeLane < 0 || ctx.port == nullptr)
        return;
    // Once set, this stays set for the press, so coming back to the starting point doesn't turn a
    // drag into a ratchet click.
    if (juce::roundToInt(e.position.getDistanceFrom(e.mouseDownPosition)) > 2)
        moved = true;
    const float c = (e.position.x - static_cast<float>(grid.getX())) / stepWidth;
    const int stepUnder = std::clamp(static_cast<int>(c), 0, kNumSteps - 1);
    // Measured from the press in whole pixels and negative upwards, which is why the ratchet and
    // transpose lanes subtract it in effect.
    const float dy = std::round(e.position.y - e.mouseDownPosition.y);

    switch (activeLane) {
    case stepLane: {
        const int n = stepUnder + 1;
        const int length = pressedArpIndex(kLength);
        edit([&] {
            // Writes only when the pointer has reached another step, not on each mouse event.
            if (static_cast<int>(value(length)) != n)
                write(length, static_cast<float>(n));
        });
        break;
    }
    case velocityLane: {
        // A straight line from the last point to this one, so a fast stroke leaves no gaps.
        const int d = stepUnder;
        const int from = lastVelocityStep;
        const float target = velocityAt(e.position.y);
        const float start = lastVelocityValue;
        // The steps on the line join the drag before edit() writes them; min and max let the
        // stroke run either way.
        for (int i = std::min(d, from); i <= std::max(d, from); ++i)
            touch(pressedIndex(i, velocityField));
        const bool drawn = edit([&] {
            for (int i = std::min(d, from); i <= std::max(d, from); ++i) {
                // From step 4 at 0.2 to step 8 at 1.0, step 6 gets f = 0.5 and so 0.6. Within one
                // step the division would be 0 / 0, so f is 1 and the step takes the new value.
                const float f = d == from ? 1.0f : static_cast<float>(i - from) / static_cast<float>(d - from);
                write(pressedIndex(i, velocityField), start + (target - start) * f);
            }
        });
        // The next segment starts where this one ended, so the end point moves only if the line
        // was really written.
        if (drawn) {
            lastVelocityStep = d;
            lastVelocityValue = target;
        }
        break;
    }
    case ratchetLane:
        edit([&] {
            // Moving 20 pixels up from a press value of 2 gives 2 + 2 = 4.
            write(pressedIndex(pressedStep, ratchetField),
                  std::clamp(std::round(pressValue + dy / -kRatchetPixels), 1.0f, 8.0f));
        });
        break;
    case slideLane:
        touch(pressedIndex(stepUnder, slideField));
        edit([&] { write(pressedIndex(stepUnder, slideField), paintState ? 1.0f : 0.0f); });
        break;
    case transposeLane: {
        // The scale applies to the whole distance from the press, so pressing shift halfway
        // changes the value at once: 48 pixels up is +12 without it and +4 with it.
        const float k = e.mods.isShiftDown() ? kTransposeFinePixels : kTransposePixels;
        edit([&] {
            write(pressedIndex(pressedStep, transposeField), std::clamp(std::round(pressValue - dy / k), -24.0f, 24.0f));
        });
        break;
    }
    default: break;
    }
    repaint();
}

void StepEditor::mouseUp(const juce::MouseEvent&)
{
    // A ratchet press without movement counts as a click and raises the count by one, from 8 back
    // to 1. It must run before drag.end(), since edit() needs the open drag.
    if (activeLane == ratchetLane && !moved && ctx.port != nullptr)
        edit([&] {
            const int index = pressedIndex(pressedStep, ratchetField);
            write(index, static_cast<float>((static_cast<int>(value(index)) % 8 + 8) % 8 + 1));
        });
    // Also reached after presses that opened no drag, such as a type click.
    drag.end();
    activeLane = -1;
    repaint();
}

void StepEditor::mouseDoubleClick(const juce::MouseEvent&)
{
    if (ctx.port == nullptr)
        return;
    // The step its first press pressed, of the part that press named while it plays what it
    // played then (velocity, ratchet, transpose: the default). A refused second press writes
    // nothing and says why.
    const int field = firstHit.lane == velocityLane    ? velocityField
                      : firstHit.lane == ratchetLane   ? ratchetField
                      : firstHit.lane == transposeLane ? transposeField
                                                       : -1;
    // JUCE reports a double-click after the second release, so the default written here replaces
    // what the two presses and releases did to the step.
    const int index = field >= 0 ? pressedIndex(firstHit.step, field) : -1;
    doubleClick.edit(index >= 0 ? std::vector<int> { index } : std::vector<int> {}, [&] {
        if (index >= 0)
            write(index, ParamLayout::get().def(index).defaultValue);
    });
    repaint();
}

void StepEditor::mouseMove(const juce::MouseEvent& e)
{
    const Hit hit = hitTest(e.position);
    // Repaints when the pointer changes cell, not on each movement inside one.
    if (hit.lane != hoveredLane || hit.step != hoveredStep) {
        hoveredLane = hit.lane;
        hoveredStep = hit.step;
        repaint();
    }
    const bool vertical = hit.lane == ratchetLane || hit.lane == transposeLane;
    setMouseCursor(hit.lane < 0 ? juce::MouseCursor::NormalCursor
                   : vertical   ? juce::MouseCursor::UpDownResizeCursor
                                : juce::MouseCursor::PointingHandCursor);
}

void StepEditor::mouseExit(const juce::MouseEvent&)
{
    hoveredLane = -1;
    hoveredStep = -1;
    repaint();
}

// ---- menus ------------------------------------------------------------------------------------

void StepEditor::showTypeMenu(int step)
{
    const int current = static_cast<int>(value(stepIndex(step, typeField)));
    juce::PopupMenu menu;
    menu.addSectionHeader("Step " + juce::String(step + 1));
    // Item ids are the type plus 1, because a result of 0 means the menu was dismissed.
    for (int k = 1; k <= kNumTypes; ++k)
        menu.addItem(k, kStepTypeNames[k - 1], true, current == k - 1);
    menu.addSeparator();
    menu.addItem(100, "Set all steps to Note");
    menu.addItem(101, "Copy step to all steps");

    // It opens at the step's cell, by the step it edits.
    const juce::Rectangle<int> cell = cellOf(step, typeLane).getSmallestIntegerContainer();
    // The answer goes into the part the menu opened on, while it plays what it played then.
    const Named named = ctx.namePart(ctx.port != nullptr ? ctx.port->editedPart() : 0);
    // Holds the part by value, so the answer's indices don't shift when another part is shown
    // while the menu is open.
    const auto at = [part = named.part](int s, int f) { return part * kParamsPerPart + kArpBase + kFirstStep + kNumFields * s + f; };
    ctx.showMenuAt(menu, this, cell, ctx.editAnswer<int>(named, "changed", [weak = juce::Component::SafePointer<StepEditor>(this), step, at](int result) {
        StepEditor* editor = weak.getComponent();
        // The menu answers asynchronously, so the editor may be gone by then; the safe pointer is
        // null in that case.
        if (result == 0 || editor == nullptr || editor->ctx.port == nullptr)
            return;
        EditorPort& proc = *editor->ctx.port;
        if (result >= 1 && result <= kNumTypes) {
            const int index = at(step, typeField);
            proc.uiGesture(index, true);
            proc.uiSetParam(index, static_cast<float>(result - 1));
            proc.uiGesture(index, false);
        } else if (result == 100) {
            for (int s = 0; s < kNumSteps; ++s)
                editor->write(at(s, typeField), 0.0f);
        } else if (result == 101) {
            // The step's fields are read once, before the loop writes them to the 32 steps, the
            // source included.
            float fields[kNumFields];
            for (int f = 0; f < kNumFields; ++f)
                fields[f] = editor->value(at(step, f));
            for (int s = 0; s < kNumSteps; ++s)
                for (int f = 0; f < kNumFields; ++f)
                    editor->write(at(s, f), fields[f]);
        }
        editor->repaint();
    }));
}

void StepEditor::showTransposeMenu(int step)
{
    const int current = static_cast<int>(value(stepIndex(step, transposeField)));
    juce::PopupMenu menu;
    menu.addSectionHeader("Step " + juce::String(step + 1) + " Transpose");
    // Ids are shifted by 100 to stay positive: -24 becomes 76, and 0 becomes 100 rather than the
    // id of a dismissed menu.
    for (int v : kTransposeMenuValues)
        menu.addItem(v + 100, signedText(v) + " st", true, current == v);

    const juce::Rectangle<int> cell = cellOf(step, transposeLane).getSmallestIntegerContainer();
    // Worked out when the menu opens, so the answer goes to that part and step whatever is shown
    // later.
    const int index = stepIndex(step, transposeField);
    ctx.showMenuAt(menu, this, cell, ctx.editAnswer<int>(ctx.nameParam(index), "changed", [weak = juce::Component::SafePointer<StepEditor>(this), index](int result) {
        StepEditor* editor = weak.getComponent();
        if (result <= 0 || editor == nullptr || editor->ctx.port == nullptr)
            return;
        editor->write(index, static_cast<float>(result - 100));
        editor->repaint();
    }));
}

// ---- tooltip ----------------------------------------------------------------------------------

juce::String StepEditor::getTooltip()
{
    return tooltipAt(getMouseXYRelative());
}

// Takes the position as an argument, apart from getTooltip(), which supplies the current mouse
// position. Values are read afresh from the part shown.
juce::String StepEditor::tooltipAt(juce::Point<int> at) const
{
    const Hit hit = hitTest(at.toFloat());
    if (hit.lane < 0 || ctx.port == nullptr)
        return {};
    const juce::String n(hit.step + 1);
    if (hit.lane == stepLane)
        return "Click to set the pattern length to " + n + " steps";
    const juce::String head = "Step " + n + ": ";
    switch (hit.lane) {
    case velocityLane:
        // Shown on the MIDI scale: a stored 0.75 is 95.25 and reads 95.
        return head + "velocity " + juce::String(juce::roundToInt(value(stepIndex(hit.step, velocityField)) * 127.0f))
               + " (drag to draw, double-click to reset)";
    case typeLane: {
        // Clamped because the value indexes kStepTypeNames.
        const int t = std::clamp(static_cast<int>(value(stepIndex(hit.step, typeField))), 0, kNumTypes - 1);
        return head + kStepTypeNames[t] + " (click: next, shift-click: previous, right-click: menu)";
    }
    case ratchetLane:
        return head + juce::String(static_cast<int>(value(stepIndex(hit.step, ratchetField))))
               + "x ratchet (drag up/down or click)";
    case slideLane:
        return head + (value(stepIndex(hit.step, slideField)) >= 0.5f ? "slide on" : "slide off") + " (click / drag to paint)";
    case transposeLane:
        return head + "transpose " + juce::String(static_cast<int>(value(stepIndex(hit.step, transposeField))))
               + " semitones (drag, shift = fine, right-click: menu)";
    default: return {};
    }
}

} // namespace orrery::ui
