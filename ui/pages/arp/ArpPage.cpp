/*
 * Lays out and paints the arpeggiator page, writes random or default steps into the edited part,
 * and animates the step grid. Parameter access goes through one path: an offset inside a part's
 * arpeggiator block becomes a global index, which is read from the port's store or written with
 * uiSetParam. Without a port that index is -1, so reads give 0 and writes do nothing. The
 * constructor builds the controls from tables whose order the layout relies on. The tick compares
 * the engine's published step with the state kept in the step editor and repaints just the areas
 * that changed, while the painted texts are worked out afresh from the parameters.
 */
#include "ui/pages/arp/ArpPage.h"

#include "engine/part/Part.h"
#include "engine/processor/EditorPort.h"
#include "params/ChoiceLists.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// Offsets inside one part's arpeggiator block, not global indices; arpIndex() adds the part's
// base.
constexpr int kOn = 0, kRate = 2, kLatch = 6, kLength = 7, kGroove = 14, kRetrigger = 16;
// Field f of step s sits at kFirstStep + kStepFields * s + f, so field 1 of step 3 is 18 + 15 + 1
// = 34. With 32 steps the block ends at 177, directly below the groove tables that the pattern
// files store from 178.
constexpr int kFirstStep = 18, kStepFields = 5;
constexpr int kGrooveMatch = 9;

struct Row {
    int arp;
    const char* label;
};
// The order here is the order on screen. Each entry takes its width from the same position in
// kChoiceWidths, so the two tables must be changed together.
constexpr Row kChoiceRows[] = { { 1, "Mode" }, { 2, "Rate" }, { 17, "Speed" }, { 11, "Chord" }, { 13, "Velocity" }, { 14, "Groove" } };
constexpr int kChoiceWidths[] = { 150, 96, 84, 140, 112, 178 };
constexpr Row kValueRows[] = { { 3, "Octaves" }, { 7, "Length" }, { 12, "Inversion" } };
constexpr Row kKnobRows[] = { { 4, "Gate" }, { 5, "Swing" }, { 8, "Humanize" }, { 9, "Dynamics" }, { 10, "Strum" }, { 15, "Groove Amt" } };

// A highlight falls to this share per tick once its step has passed.
constexpr float kHighlightDecay = 0.78f;
// Ticks a step counts as just played while it stays the arpeggiator's current step.
constexpr int kFreshTicks = 20;

} // namespace

// The button callbacks hold a plain pointer to the page, which works because the page owns the
// buttons. Anything that answers later, such as a file chooser, needs a SafePointer instead.
ArpPage::ArpPage(UiContext& context)
    : Page(context)
    , stepEditor(context)
{
    onToggle = std::make_unique<Toggle>(context, arpParam(context, kOn), "ARP ON");
    latchToggle = std::make_unique<Toggle>(context, arpParam(context, kLatch), "LATCH");
    latchToggle->setTooltip("Keep playing after the keys are released");
    retrigToggle = std::make_unique<Toggle>(context, arpParam(context, kRetrigger), "RETRIG");
    retrigToggle->setTooltip("Restart the pattern on the first key of a new phrase");

    for (const Row& r : kChoiceRows) {
        choiceBoxes.push_back(std::make_unique<ChoiceBox>(context, arpParam(context, r.arp), r.label));
        addAndMakeVisible(*choiceBoxes.back());
    }
    for (const Row& r : kValueRows) {
        valueBoxes.push_back(std::make_unique<ValueBox>(context, arpParam(context, r.arp), r.label));
        addAndMakeVisible(*valueBoxes.back());
    }
    for (const Row& r : kKnobRows) {
        knobs.push_back(std::make_unique<Knob>(context, arpParam(context, r.arp), r.label, Colours::accent));
        addAndMakeVisible(*knobs.back());
    }
    addAndMakeVisible(*onToggle);
    addAndMakeVisible(*latchToggle);
    addAndMakeVisible(*retrigToggle);
    addAndMakeVisible(stepEditor);

    patternsButton = std::make_unique<pagekit::ActionButton>("Patterns...", [this] { showPresetMenu(); });
    saveButton = std::make_unique<pagekit::ActionButton>("Save Pattern...", [this] { savePattern(); });
    loadButton = std::make_unique<pagekit::ActionButton>("Load Pattern...", [this] { loadPattern(); });
    randomizeButton = std::make_unique<pagekit::ActionButton>("Randomize", [this] { randomize(); });
    clearButton = std::make_unique<pagekit::ActionButton>("Clear", [this] { clear(); });
    grooveButton = std::make_unique<pagekit::ActionButton>("Groove Match: Load MIDI...", [this] { loadGroove(); });
    patternsButton->setTooltip("Factory and user arp patterns");
    grooveButton->setTooltip("Extract the timing and accents of a MIDI file and apply them as the arp groove");
    patternsButton->hasColour = true;

    captureButton = std::make_unique<CaptureButton>(context);
    captureButton->setTooltip("MIDI Capture: drag this into your DAW to drop the current arp pattern as a MIDI clip (click to just save it)");
    captureButton->setMouseCursor(juce::MouseCursor::DraggingHandCursor);

    // The capture button is of another type, so it is left out of this list and made visible
    // separately.
    for (auto* b : { patternsButton.get(), saveButton.get(), loadButton.get(), randomizeButton.get(), clearButton.get(),
                     grooveButton.get() }) {
        b->colour = Colours::accent;
        addAndMakeVisible(*b);
    }
    addAndMakeVisible(*captureButton);
}

ArpPage::~ArpPage() = default;

int ArpPage::editedPart() const
{
    return ctx.port != nullptr ? ctx.port->editedPart() : 0;
}

// Turns a block offset into a global index for the part edited at this moment. The result must not
// be kept across a change of part.
int ArpPage::arpIndex(int a) const
{
    return ctx.port != nullptr ? editedPart() * kParamsPerPart + kArpBase + a : -1;
}

// The range check also covers the -1 of a missing port, so the port is not dereferenced in that
// case.
float ArpPage::arpValue(int a) const
{
    const int index = arpIndex(a);
    return index >= 0 && index < kNumParams ? loadParam(ctx.port->multi().params, index) : 0.0f;
}

// A non-negative index proves that the port exists, which is why no second check is needed. The
// method can be const because it changes the engine's parameters, not the page.
void ArpPage::writeArp(int a, float v) const
{
    const int index = arpIndex(a);
    if (index >= 0)
        ctx.port->uiSetParam(index, v);
}

void ArpPage::post(const juce::String& text) const
{
    if (ctx.notify)
        ctx.notify(text);
}

void ArpPage::refresh()
{
    repaint();
}

// ---- Randomize and Clear ----------------------------------------------------------------------

void ArpPage::randomize()
{
    if (ctx.port == nullptr)
        return;
    juce::Random random = makeRandom();
    // The first step of every pass through the pattern always sounds.
    const int length = std::max(static_cast<int>(arpValue(kLength)), 1);
    // Steps beyond the current length are filled too, so lengthening the pattern later brings in
    // random steps rather than old ones.
    for (int s = 0; s < StepEditor::kNumSteps; ++s) {
        // Five numbers are drawn per step whatever the branches below choose, so a given seed
        // yields the same sequence of draws at any pattern length.
        const float d1 = random.nextFloat(), d2 = random.nextFloat(), d3 = random.nextFloat(), d4 = random.nextFloat(),
                    d5 = random.nextFloat();
        // The limits are cumulative: type 0 takes 62 % of the draws, type 1 the next 16 %, type 2
        // the next 5 %. A draw of 0.80 therefore gives type 2.
        int type = d1 < 0.62f    ? 0
                   : d1 < 0.78f  ? 1
                   : d1 < 0.83f  ? 2
                   : d1 < 0.91f  ? 4
                   : d1 < 0.94f  ? 5
                   : d1 < 0.97f  ? 6
                   : d1 < 0.985f ? 3
                                 : 7;
        // With a length of 8 this applies to steps 0, 8, 16 and 24. The lower bound of 1 on the
        // length keeps the modulo from dividing by zero.
        if (s % length == 0 && (type == 1 || type == 2))
            type = 0;
        // Every fourth step is accented, from 0.8 up to 1.0; the others lie between 0.35 and 0.85.
        // A draw of 0.5 gives 0.9 on an accent and 0.6 elsewhere.
        const float velocity = s % 4 == 0 ? 0.8f + 0.2f * d2 : 0.35f + 0.5f * d2;
        const int ratchet = d3 < 0.86f ? 1 : d3 < 0.95f ? 2 : d3 < 0.985f ? 3 : 4;
        const float slide = d4 < 0.1f ? 1.0f : 0.0f;
        // In semitone steps as stored: 80 % stay at 0, 8 % get 12, 5 % get 7, 4 % get -12 and 3 %
        // get 5. A draw of 0.90 gives 7.
        const int transpose = d5 < 0.8f ? 0 : d5 < 0.88f ? 12 : d5 < 0.93f ? 7 : d5 < 0.97f ? -12 : 5;

        // The field order is type, velocity, ratchet, slide, transpose, and the pattern file code
        // uses the same order.
        const int first = kFirstStep + kStepFields * s;
        writeArp(first, static_cast<float>(type));
        writeArp(first + 1, velocity);
        writeArp(first + 2, static_cast<float>(ratchet));
        writeArp(first + 3, slide);
        writeArp(first + 4, static_cast<float>(transpose));
    }
    post("Randomized the arp pattern");
    repaint();
}

void ArpPage::clear()
{
    if (ctx.port == nullptr)
        return;
    // Defaults come from the parameter layout rather than from constants here. The loop covers the
    // 160 step fields, so mode, rate, length and the groove tables keep their values.
    const ParamLayout& layout = ParamLayout::get();
    for (int s = 0; s < StepEditor::kNumSteps; ++s)
        for (int f = 0; f < kStepFields; ++f) {
            const int index = arpIndex(kFirstStep + kStepFields * s + f);
            if (index >= 0)
                ctx.port->uiSetParam(index, layout.def(index).defaultValue);
        }
    post("Cleared the arp pattern");
    repaint();
}

// ---- the running step -------------------------------------------------------------------------

void ArpPage::tick()
{
    if (ctx.port == nullptr)
        return;
    const int part = editedPart();
    if (part < 0 || part >= kNumParts)
        return;
    // Relaxed loads suffice because the values drive nothing but drawing. The three may stem from
    // slightly different moments, which a later tick evens out.
    const PartView p = ctx.port->part(part);
    const int current = p.arpStep.load(std::memory_order_relaxed);
    const bool active = p.arpOn.load(std::memory_order_relaxed);
    const bool sounding = p.activeVoiceCount.load(std::memory_order_relaxed) > 0;

    // A new step resets the count to 0, and the following 19 unchanged ticks still count as fresh.
    // This keeps a step lit between short notes, when no voice is sounding.
    bool fresh = true;
    if (current == stepEditor.lastStepSeen) {
        ++stepEditor.unchangedTicks;
        fresh = stepEditor.unchangedTicks < kFreshTicks;
    } else {
        stepEditor.lastStepSeen = current;
        stepEditor.unchangedTicks = 0;
    }

    bool changed = false;
    for (int i = 0; i < StepEditor::kNumSteps; ++i) {
        const float old = stepEditor.highlight[i];
        float level = 0.0f;
        if (active && (sounding || fresh)) {
            // The playing step holds its full level (a level already at its target must not
            // fall back and flicker between 1 and 0.78 every other tick).
            const float target = i == current ? 1.0f : 0.0f;
            // A passed step fades 1, 0.78, 0.61, 0.47 and so on, while a newly reached one jumps
            // straight to 1.
            level = target >= old ? target : old * kHighlightDecay;
        } else {
            level = old < 0.0f ? 0.0f : old * kHighlightDecay;
        }
        // Without this cut the fade would go on in ever smaller amounts. From full level it
        // reaches zero on the 19th tick, after which an idle grid causes no more repaints.
        if (level < 0.01f)
            level = 0.0f;
        if (std::abs(level - old) > 0.0001f) {
            stepEditor.highlight[i] = level;
            changed = true;
        }
    }
    if (changed)
        stepEditor.repaint(stepEditor.grid.getX(), 0, stepEditor.grid.getWidth(), stepEditor.getHeight());

    // The same engine condition picks the colour in statusColour(), so the status line is
    // repainted when it flips and not on each tick.
    const bool nowRunning = active && sounding;
    if (nowRunning != running) {
        running = nowRunning;
        repaint(statusLine);
    }
}

// ---- layout and painting ----------------------------------------------------------------------

void ArpPage::resized()
{
    // Each removeFrom call cuts its strip off the remaining rectangle, so the order of these calls
    // is the layout.
    juce::Rectangle<int> work = getLocalBounds().reduced(6);
    arpPanel = work.removeFromTop(138);
    work.removeFromTop(6);
    juce::Rectangle<int> buttonRow = work.removeFromTop(26);
    work.removeFromTop(6);
    patternPanel = work;

    // The Arpeggiator panel.
    juce::Rectangle<int> inner = arpPanel.reduced(10, 4);
    statusLine = inner.removeFromTop(16);
    inner.removeFromTop(6);
    juce::Rectangle<int> toggles = inner.removeFromLeft(92);
    // Three toggles with their gaps take 3 * (24 + 8) = 96 of the 108 pixels left below the status
    // line.
    for (Toggle* t : { onToggle.get(), latchToggle.get(), retrigToggle.get() }) {
        t->setBounds(toggles.removeFromTop(24));
        toggles.removeFromTop(8);
    }
    inner.removeFromLeft(16);
    juce::Rectangle<int> choiceRow = inner.removeFromTop(36);
    for (std::size_t i = 0; i < choiceBoxes.size(); ++i) {
        choiceBoxes[i]->setBounds(choiceRow.removeFromLeft(kChoiceWidths[i]));
        choiceRow.removeFromLeft(10);
    }
    inner.removeFromTop(6);
    juce::Rectangle<int> knobRow = inner;
    for (auto& box : valueBoxes) {
        const juce::Rectangle<int> column = knobRow.removeFromLeft(70);
        // Centres a 64 by 40 box in its column, leaving 3 pixels on either side of the 70.
        box->setBounds(column.getX() + (column.getWidth() - 64) / 2, column.getY() + (column.getHeight() - 40) / 2,
                       std::min(64, column.getWidth()), std::min(40, column.getHeight()));
        knobRow.removeFromLeft(6);
    }
    knobRow.removeFromLeft(14);
    for (auto& knob : knobs) {
        knob->setBounds(knobRow.removeFromLeft(74));
        knobRow.removeFromLeft(4);
    }

    // The button row.
    const std::pair<pagekit::ActionButton*, int> leftButtons[] = {
        { patternsButton.get(), 108 }, { saveButton.get(), 112 }, { loadButton.get(), 112 },
        { randomizeButton.get(), 92 }, { clearButton.get(), 70 },
    };
    // The capture button is placed first and the groove button last, so a narrow row squeezes the
    // groove button first. The full row needs 862 pixels: 524 for the left group with gaps, 8
    // between, 190 and 140.
    captureButton->setBounds(buttonRow.removeFromRight(140));
    for (const auto& [button, width] : leftButtons) {
        button->setBounds(buttonRow.removeFromLeft(width));
        buttonRow.removeFromLeft(6);
    }
    buttonRow.removeFromRight(8);
    grooveButton->setBounds(buttonRow.removeFromRight(190));

    // The Pattern panel.
    juce::Rectangle<int> patternInner = patternPanel.reduced(10, 4);
    summaryLine = patternInner.removeFromTop(16);
    patternInner.removeFromTop(6);
    patternInner.removeFromBottom(4);
    stepEditor.setBounds(patternInner);
}

juce::String ArpPage::summaryText() const
{
    // The stored rate is a float used as a list index; one outside the list shows as "?" instead
    // of reading past its end.
    const int rate = static_cast<int>(arpValue(kRate));
    const ChoiceList& rates = arpRateNames();
    juce::String text = juce::String(static_cast<int>(arpValue(kLength))) + " steps of "
                        + (rate >= 0 && rate < static_cast<int>(rates.size())
                               ? juce::String(rates[static_cast<std::size_t>(rate)])
                               : juce::String("?"));
    if (static_cast<int>(arpValue(kGroove)) == kGrooveMatch)
        text += "   |   Groove Match active";
    if (patternName.isNotEmpty())
        text = patternName + "   |   " + text;
    return text;
}

juce::String ArpPage::statusText() const
{
    // Parts count from 0 inside and from 1 on screen. The text follows the on switch, while the
    // colour tells whether voices are sounding.
    return "Part " + juce::String(editedPart() + 1) + (arpValue(kOn) >= 0.5f ? "  -  arp running" : "  -  arp off");
}

juce::Colour ArpPage::statusColour() const
{
    // Dim means switched off, accent means on but silent, and good means on with voices sounding.
    // The port check must come before the part is read below.
    if (arpValue(kOn) < 0.5f || ctx.port == nullptr)
        return Colours::textDim;
    const PartView p = ctx.port->part(editedPart());
    const bool isRunning = p.arpOn.load(std::memory_order_relaxed) && p.activeVoiceCount.load(std::memory_order_relaxed) > 0;
    return isRunning ? Colours::good : Colours::accent;
}

void ArpPage::paint(juce::Graphics& g)
{
    // The panels are drawn before the texts, since both text lines lie inside a panel's area.
    g.fillAll(Colours::background);
    drawPanel(g, arpPanel, "Arpeggiator", Colours::text);
    drawPanel(g, patternPanel, "Pattern", Colours::text);

    g.setFont(font(11.0f, false));
    g.setColour(Colours::textDim);
    g.drawText(summaryText(), summaryLine, juce::Justification::centredRight, true);
    g.setColour(statusColour());
    g.drawText(statusText(), statusLine, juce::Justification::centredRight, true);
}

} // namespace orrery::ui
