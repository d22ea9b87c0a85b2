/*
 * Lays out and paints the page around the pad and advances it on each tick. The pad owns the
 * point, its fling and the motion recorder, and reports back through two callbacks, one for status
 * text and one for the record state. A tick moves the pad first and then derives the slot meters
 * and the readout from the position the pad now shows, so these agree with the disc. Writes made
 * here go to the part being edited at the time of the call. A change of part, hiding the page or
 * destroying it resets the pad, which closes an open host gesture.
 */
#include "ui/pages/vortex/VortexPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::ui {

namespace {

// Vortex parameters (offsets inside the part's Vortex block).
constexpr int kOn = 0, kInertia = 3, kDepth = 4, kPlay = 5, kPathLength = 6, kFirstSlot = 7;
// A slot takes three consecutive parameters: axis, destination, depth. The depth of slot 2 is
// therefore at offset 7 + 3 * 2 + 2 = 15, and the last slot's depth at 7 + 3 * 15 + 2 = 54.
constexpr int kSlotFields = 3;

constexpr float kPeakHold = 0.92f;  // meter peak kept per tick once the level falls below it

} // namespace

VortexPage::VortexPage(UiContext& context)
    : Page(context)
    , pad(context)
{
    pad.setTooltip("Drag the vortex. Release while moving to fling it (Inertia). Double-click to centre.");
    pad.setMouseCursor(juce::MouseCursor::CrosshairCursor);
    pad.onStatus = [this](const juce::String& text) { post(text); };
    // The callback dereferences recordButton, which is created a few lines further down, so the
    // record state must not change before that.
    pad.onStateChange = [this] { updateRecordButton(); };
    addAndMakeVisible(pad);

    recordButton = std::make_unique<pagekit::ActionButton>("RECORD", [this] { recordClicked(); });
    recordButton->colour = Colours::warn;
    recordButton->setTooltip("Arm motion recording: the next drag (and its inertia) is recorded at 30 points per second");
    addAndMakeVisible(*recordButton);

    playToggle = std::make_unique<Toggle>(context, vortexParam(context, kPlay), "PLAY");
    playToggle->setTooltip("Play back the recorded vortex motion in a loop");
    addAndMakeVisible(*playToggle);

    clearMotionButton = std::make_unique<pagekit::ActionButton>("Clear Motion", [this] { clearMotion(); });
    clearMotionButton->colour = Colours::accent;
    addAndMakeVisible(*clearMotionButton);

    onToggle = std::make_unique<Toggle>(context, vortexParam(context, kOn), "VORTEX ON");
    addAndMakeVisible(*onToggle);
    depthKnob = std::make_unique<Knob>(context, vortexParam(context, kDepth), "Depth", Colours::accent);
    addAndMakeVisible(*depthKnob);
    inertiaKnob = std::make_unique<Knob>(context, vortexParam(context, kInertia), "Inertia", Colours::accent);
    addAndMakeVisible(*inertiaKnob);

    diceButton = std::make_unique<pagekit::ActionButton>("DICE", [this] { dice(); });
    diceButton->colour = Colours::accent;
    diceButton->hasColour = true;
    diceButton->setTooltip("Randomly assign 4-8 vortex slots to musically safe destinations of the enabled layers");
    addAndMakeVisible(*diceButton);

    clearSlotsButton = std::make_unique<pagekit::ActionButton>("Clear Slots", [this] { clearSlots(); });
    clearSlotsButton->colour = Colours::accent;
    addAndMakeVisible(*clearSlotsButton);

    // resized() indexes slotRows from 0 to kNumSlots - 1, so the rows must be complete and in slot
    // order before the page is first laid out.
    for (int s = 0; s < kNumSlots; ++s) {
        slotRows.push_back(std::make_unique<VortexSlotRow>(context, s));
        addAndMakeVisible(*slotRows.back());
    }
}

// The reset can drop a recording and so call back into updateRecordButton(). Run from the
// destructor's body, it still finds recordButton alive; the members are destroyed only afterwards.
VortexPage::~VortexPage()
{
    // An open drag or fling gesture must not stay open on the host's side.
    pad.reset();
}

int VortexPage::editedPart() const
{
    return ctx.port != nullptr ? ctx.port->editedPart() : 0;
}

void VortexPage::post(const juce::String& text) const
{
    if (ctx.notify)
        ctx.notify(text);
}

// Runs after each change of the record state and repaints only when the label or the accent really
// differs. Label and accent follow pad.recordState, so the button holds no state of its own to
// keep in step.
void VortexPage::updateRecordButton()
{
    const bool accented = pad.recordState != VortexPad::idle;
    const juce::String text = pad.recordState == VortexPad::armed       ? "REC ARMED"
                              : pad.recordState == VortexPad::recording ? "STOP REC"
                                                                        : "RECORD";
    if (accented != recordButton->hasColour || text != recordButton->label) {
        recordButton->hasColour = accented;
        recordButton->label = text;
        recordButton->repaint();
    }
}

void VortexPage::recordClicked()
{
    // Only a running recording is committed here. An armed recorder has no samples yet, so a
    // second click just returns it to idle.
    if (pad.recordState == VortexPad::recording)
        pad.finishRecording();
    else
        pad.setRecordState(pad.recordState == VortexPad::idle ? VortexPad::armed : VortexPad::idle);
}

void VortexPage::clearMotion()
{
    // Going to idle directly, rather than through finishRecording(), is what leaves the samples
    // uncommitted. It comes before the writes below, so the recorder is no longer running when
    // playback and length are cleared. An armed recorder stays armed.
    if (pad.recordState == VortexPad::recording)
        pad.setRecordState(VortexPad::idle);
    pad.write(kPlay, 0.0f);
    // Only the length goes to zero; the path points keep their values in the parameters.
    pad.write(kPathLength, 0.0f);
    pad.repaint();
    post("Vortex motion cleared");
}

void VortexPage::clearSlots()
{
    if (ctx.port != nullptr) {
        const ParamLayout& layout = ParamLayout::get();
        // Writes 16 * 3 = 48 parameters, each with the default of its own index, since axis,
        // destination and depth need not share one.
        for (int s = 0; s < kNumSlots; ++s)
            for (int k = 0; k < kSlotFields; ++k) {
                const int index = vortexParamIndex(editedPart(), kFirstSlot + kSlotFields * s + k);
                ctx.port->uiSetParam(index, layout.def(index).defaultValue);
            }
    }
    diceReport.clear();
    repaint();
    post("Vortex slots cleared");
}

// Counts through the rows, which look up the edited part at each call, so the number follows a
// change of part without any cached state. Without a port no row is active and the result is 0.
int VortexPage::activeSlots() const
{
    int n = 0;
    for (const auto& row : slotRows)
        n += row->isActive() ? 1 : 0;
    return n;
}

void VortexPage::refresh()
{
    const int part = editedPart();
    // lastPart starts at -1, which no part uses, so the first refresh also takes this branch. The
    // pad is reset because its drag, fling and trail belong to the part shown before, and the DICE
    // report describes that part too.
    if (part != lastPart) {
        lastPart = part;
        pad.reset();
        diceReport.clear();
    }
    repaint();
}

void VortexPage::visibilityChanged()
{
    // Ticks come only while the page shows, so a fling left running on a hidden page would never
    // finish and its host gesture would stay open.
    if (!isVisible())
        pad.reset();
}

void VortexPage::tick()
{
    const double now = pad.now();
    // The cap keeps a fling from leaping after a stall or a time without ticks: a gap of 5 s
    // counts as 0.1 s. The lower bound covers a clock that steps back, which would otherwise run
    // the motion in reverse.
    const double dt = std::clamp(now - pad.lastStepTime, 0.0, 0.1);
    pad.lastStepTime = now;

    // While the mouse holds the point the drag decides its position, so the fling must not move it
    // as well.
    if (pad.flinging && !pad.dragging)
        pad.flingStep(dt);
    if (pad.recordState == VortexPad::recording) {
        pad.recordingStep(dt);
    } else if (pad.recordState == VortexPad::armed) {
        // Counts ticks for the blink of the armed state and repaints each time, as nothing need be
        // moving while the recorder waits for a drag.
        ++pad.blinkCounter;
        pad.repaint();
    }
    // Must precede the slot rows and the readout below: both read shownX and shownY, and would
    // otherwise lag one tick behind the disc.
    pad.showStep();

    for (auto& row : slotRows)
        tickSlotRow(*row);

    const juce::Point<float> shown(pad.shownX, pad.shownY);
    // The start value of lastReadout, (99, 99), lies far outside the unit disc, so the first tick
    // always repaints. Later only a move of more than 0.001 does, and then just the readout's
    // area.
    if (shown.getDistanceFrom(lastReadout) > 0.001f) {
        lastReadout = shown;
        repaint(readoutArea);
    }
}

void VortexPage::tickSlotRow(VortexSlotRow& row)
{
    const bool active = row.isActive();
    // An inactive row is dimmed to 0.45 but rises to 0.85 under the mouse, its child widgets
    // included, so that it can be read while being set up.
    const float opacity = active ? 1.0f : row.isMouseOverOrDragging(true) ? 0.85f : 0.45f;
    // JUCE keeps a component's alpha in 8 bits, so 0.45 reads back as about 0.451. An exact
    // comparison would set the alpha again on each tick.
    if (std::abs(opacity - row.getAlpha()) > 0.01f)
        row.setAlpha(opacity);

    float v = 0.0f;
    // An active row implies a port, because isActive() returns false without one; the block below
    // relies on this when it uses ctx.port unchecked.
    if (active && pad.read(kOn) >= 0.5f) {
        const ParamStore& store = ctx.port->multi().params;
        const float x = pad.shownX, y = pad.shownY;
        const float axis = loadParam(store, row.field(0)());
        float source = 0.0f;
        switch (static_cast<int>(axis)) {
        case 0: source = x; break;
        case 1: source = y; break;
        // Distance from the centre, capped at 1 because a point slightly past the rim through
        // rounding would exceed the unit range.
        case 2: source = std::min(std::sqrt(x * x + y * y), 1.0f); break;
        default: source = vortexAngleSource(x, y); break;
        }
        // Source times slot depth times the part's overall depth. With X at 0.5, a slot depth of
        // -0.8 and an overall depth of 0.5 the meter shows -0.2.
        v = std::clamp(source * loadParam(store, row.field(2)()) * pad.read(kDepth), -1.0f, 1.0f);
    }
    pagekit::ActivityMeter& meter = row.meter;
    // The peak takes the sign of the level that set it. Below it the level leaves it to decay by
    // 0.92 a tick: from 1.0 it needs 70 ticks to fall under 0.003, and until then the meter keeps
    // repainting even if the value stands still.
    meter.peak = std::abs(v) >= std::abs(meter.peak) ? v : meter.peak * kPeakHold;
    if (std::abs(v - meter.value) > 0.003f || std::abs(meter.peak) > 0.003f) {
        meter.value = v;
        meter.repaint();
    }
}

// ---- layout -------------------------------------------------------------------------------------

void VortexPage::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // At 1000 by 600 the pad panel is 440 wide and 588 high, and the side column gets 1000 - 12 -
    // 440 - 6 = 542.
    const int p = std::max(std::min(W - 12, 440), 0);
    const int q = std::max(H - 12, 0);
    padPanel = { 6, 6, p, q };
    const int sideX = p + 12;
    const int sideW = std::max(W - 12 - p - 6, 0);
    const int controlsH = std::min(q, 108);
    controlsPanel = { sideX, 6, sideW, controlsH };
    slotsPanel = { sideX, controlsPanel.getBottom() + 6, sideW, std::max(q - 108 - 6, 0) };

    // The pad column.
    const int c = std::max(p, 20) - 20;
    // The disc gets its height first, up to 420, and the buttons, readout and help text share what
    // is left below. It stays square by taking the smaller of width and height, centred in the
    // space.
    const int a = std::min(std::max(q - 38, 0), 420);
    const int side = std::min({ 420, c, a });
    pad.setBounds(16 + (c - side) / 2, 34 + (a - side) / 2, side, side);

    const int innerBottom = 6 + q - 10;
    const int rowY = 34 + a + 8;
    const int rowH = std::max(std::min(26, innerBottom - rowY), 0);
    // Three equal buttons with two gaps of 6 fill the column: at p = 440, u is 136 and they start
    // at 16, 158 and 300. Clear Motion takes the rest of the width, including any remainder of the
    // division.
    const int u = (std::max(p, 20) - 32) / 3;
    int x = 16;
    recordButton->setBounds(x, rowY, std::min(u, c), rowH);
    x = std::min(x + u + 6, 16 + c);
    playToggle->setBounds(x, rowY, std::min(u, 16 + c - x), rowH);
    x = std::min(x + u + 6, 16 + c);
    clearMotionButton->setBounds(x, rowY, 16 + c - x, rowH);

    const int readoutY = rowY + rowH + 10;
    // The extra 6 pixels hold the gap after the fourth readout box, so the box itself still ends
    // inside the column.
    readoutArea = { 16, readoutY, c + 6, std::max(std::min(innerBottom - readoutY, 46), 0) };
    const int helpY = readoutArea.getBottom() + 6;
    helpArea = { 16, helpY, c, std::max(innerBottom - helpY, 0) };

    // The controls panel.
    const int x0 = controlsPanel.getX() + 10;
    const int y0 = controlsPanel.getY() + 28;
    const int w0 = std::max(controlsPanel.getWidth() - 20, 0);
    const int h0 = std::max(controlsPanel.getHeight() - 38, 0);
    const int right = x0 + w0;
    onToggle->setBounds(x0, y0, std::min(w0, 100), std::min(h0, 24));
    int kx = std::min(onToggle->getRight() + 14, right);
    depthKnob->setBounds(kx, y0, std::min(72, right - kx), h0);
    kx = std::min(depthKnob->getRight() + 4, right);
    inertiaKnob->setBounds(kx, y0, std::min(72, right - kx), h0);
    const int diceX = std::max(right - 128, x0);
    diceButton->setBounds(diceX, y0, right - diceX, std::min(h0, 34));
    const int clearY = y0 + 34 + 8;
    clearSlotsButton->setBounds(diceX, clearY, right - diceX, std::max(std::min(y0 + h0 - clearY, 24), 0));
    const int reportX = std::min(inertiaKnob->getRight() + 12, right);
    reportArea = { reportX, y0, std::max(diceX - 12 - reportX, 0), h0 };

    // The slots panel.
    const int sx = slotsPanel.getX() + 10;
    const int sw = std::max(slotsPanel.getWidth() - 20, 0);
    statusArea = { sx, slotsPanel.getY() + 4, sw, std::max(std::min(slotsPanel.getHeight() - 8, 16), 0) };
    headerArea = { sx, statusArea.getBottom() + 6, sw, 14 };
    const int firstRowY = headerArea.getBottom() + 2;
    const int rowsRest = std::max(slotsPanel.getBottom() - 6 - firstRowY, 0);
    // The height left is divided in whole pixels, at most 30 per row: 426 pixels give 26 each and
    // leave 10 unused at the bottom.
    const int r = std::min(rowsRest / kNumSlots, 30);
    for (int s = 0; s < kNumSlots; ++s)
        slotRows[static_cast<std::size_t>(s)]->setBounds(sx, firstRowY + s * r, sw, r);
}

// ---- painting -----------------------------------------------------------------------------------

void VortexPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
    drawPanel(g, padPanel, "Vortex", Colours::text);
    drawPanel(g, controlsPanel, "Vortex Controls", Colours::text);
    drawPanel(g, slotsPanel, "Vortex Slots", Colours::text);

    g.setColour(Colours::textDim);
    g.setFont(font(11.0f, false));
    g.drawText(statusText(), statusArea, juce::Justification::centredRight);

    // Column headers over the slot rows.
    const int hx = headerArea.getX(), hy = headerArea.getY(), hw = headerArea.getWidth(), hh = headerArea.getHeight();
    g.setFont(font(10.0f, true));
    g.drawText("#", hx, hy, 26, hh, juce::Justification::centred);
    g.drawText("AXIS", hx + 30, hy, std::max(hw - 30, 0), hh, juce::Justification::centredLeft);
    g.drawText("TARGET", hx + 120, hy, std::max(hw - 120, 0), hh, juce::Justification::centredLeft);
    // These offsets repeat the layout in VortexSlotRow::resized() and must change with it: 30 is
    // number 26 plus gap 4, 120 adds the axis box of 84 and a gap of 6, and 58 is the meter's 52
    // plus 6.
    const int d = hw >= 59 ? hw - 58 : 0;
    const int depthW = std::min(d, 128);
    g.drawText("DEPTH", hx + d - depthW, hy, depthW, hh, juce::Justification::centred);
    g.drawText("OUT", hx + hw - 52, hy, 52, hh, juce::Justification::centred);

    paintReadout(g);

    g.setColour(Colours::textDim.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.setFont(font(11.0f, false));
    g.drawFittedText("Drag the vortex to morph the sound. Release it while moving to let it glide (Inertia). Arm RECORD "
                     "and drag to capture a motion loop.",
                     helpArea, juce::Justification::centred, 2, 0.9f);
}

juce::String VortexPage::statusText() const
{
    return "Part " + juce::String(editedPart() + 1) + "   " + juce::String(activeSlots()) + " / " + juce::String(kNumSlots)
           + " slots used";
}

juce::StringArray VortexPage::readoutValues(float x, float y)
{
    // A coordinate that shows as zero reads "+0.00", whatever its sign bit.
    const auto signedText = [](float v) { return juce::String(fmtDisplay("%+.2f", static_cast<double>(v))); };
    // atan2 tells -0 from 0 (atan2(-0, -0) is -180 degrees): adding 0 makes both zeros +0, so the
    // centre reads 0 degrees whatever the signs of its zeros, as X and Y read "+0.00" for both.
    double degrees = std::atan2(y + 0.0f, x + 0.0f) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees, so the point (0, -1) yields -90 and reads 270. Rounding
    // comes after this step, so an angle just under a full turn reads 360.
    if (degrees < 0.0)
        degrees += 360.0;
    return { signedText(x), signedText(y), juce::String(std::min(std::sqrt(x * x + y * y), 1.0f), 2),
             juce::String(juce::roundToInt(degrees)) + juce::String::fromUTF8("\xc2\xb0") };
}

void VortexPage::paintReadout(juce::Graphics& g)
{
    static const char* const names[] = { "X", "Y", "RADIUS", "ANGLE" };
    const juce::StringArray values = readoutValues(pad.shownX, pad.shownY);

    const int b = readoutArea.getWidth() / 4;
    const int h = readoutArea.getHeight();
    const int titleH = std::min(h, 16);
    // Leaves 4 pixels free under the value: a height of 46 gives 16 for the title and 26 for the
    // value. At 20 or less only the title has room.
    const int valueH = h - titleH - 4 >= 1 ? h - titleH - 4 : 0;
    for (int j = 0; j < 4; ++j) {
        const int bx = readoutArea.getX() + b * j;
        const int by = readoutArea.getY();
        g.setColour(Colours::knobTrack);
        g.fillRoundedRectangle(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(std::max(b - 6, 0)),
                               static_cast<float>(h), 3.0f);
        g.setColour(Colours::panelEdge);
        g.drawRoundedRectangle(static_cast<float>(bx) + 0.5f, static_cast<float>(by) + 0.5f,
                               static_cast<float>(std::max(b - 7, 0)), static_cast<float>(std::max(h - 1, 0)), 3.0f, 1.0f);
        g.setColour(Colours::textDim);
        g.setFont(font(9.5f, true));
        g.drawText(names[j], bx, by, std::max(b - 6, 0), titleH, juce::Justification::centred);
        g.setColour(Colours::accent);
        g.setFont(font(14.0f, true));
        g.drawText(values[j], bx, by + titleH, std::max(b - 6, 0), valueH, juce::Justification::centred);
    }
}

// JUCE calls this after the child components have painted, so the report lies on top of any that
// reach into its area.
void VortexPage::paintOverChildren(juce::Graphics& g)
{
    g.setColour(Colours::textDim);
    g.setFont(font(11.0f, false));
    g.drawFittedText(diceReport, reportArea, juce::Justification::centredLeft, 4, 0.9f);
}

} // namespace orrery::ui
