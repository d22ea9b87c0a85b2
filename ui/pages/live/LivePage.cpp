/*
 * Lays out and paints one row of controls per part, below a focus mode switch and a stop button,
 * and carries out the focus and stop clicks. The constructor ties the widgets to parameters,
 * resized() places them, and paint() draws the boxes, names and numbers around the bounds
 * resized() gave the focus buttons. The focused part is read back from its parameter by both
 * tick() and paint(), so a change made elsewhere moves the highlight too. The port may be null:
 * focusing and stopping then do nothing, and no row is highlighted.
 */
#include "ui/pages/live/LivePage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr int kFocusMode = 5;  // global offsets
// A complete parameter index, as uiSetParam() and loadParam() are given one; kFocusMode stays a
// bare offset because it goes through multiParam().
constexpr int kFocusPartIndex = kGlobalBase + 6;
constexpr int kArpLatch = kArpBase + 6;
constexpr int kMixVolume = 0, kMixMute = 2, kMixSolo = 3;
constexpr int kAllNotesOff = 123;
constexpr int kNumChannels = 16;

constexpr juce::uint32 kRowAccent = 0xff4cc3f5;
constexpr juce::uint32 kFocusedFill = 0xff6fd3f7;
constexpr juce::uint32 kRowFill = 0xff10141b;
constexpr juce::uint32 kFocusedText = 0xff0e2433;

} // namespace

LivePage::LivePage(UiContext& context)
    : Page(context)
    , focusModeToggle(context, multiParam(kFocusMode), "FOCUS MODE")
    , stopAllButton("STOP ALL", [this] { stopAll(); })
{
    addAndMakeVisible(focusModeToggle);
    addAndMakeVisible(stopAllButton);
    // rows and shownNames hold eight entries and resized() divides the height by eight, so
    // kNumParts must not exceed 8.
    for (int n = 0; n < kNumParts; ++n) {
        Row& row = rows[static_cast<std::size_t>(n)];
        row.focus = std::make_unique<TabButton>();
        row.focus->colour = juce::Colour(kRowAccent);
        row.focus->onClick = [this, n] { focusPart(n); };
        // The parameters of part n start at n * kParamsPerPart, so each latch stays with its own
        // row whichever part is being edited.
        const int latchIndex = n * kParamsPerPart + kArpLatch;
        row.latch = std::make_unique<Toggle>(context, [latchIndex] { return latchIndex; }, "LATCH");
        row.mute = std::make_unique<Toggle>(context, mixParam(context, n, kMixMute), "M");
        row.solo = std::make_unique<Toggle>(context, mixParam(context, n, kMixSolo), "S");
        row.volume = std::make_unique<ParamSlider>(context, mixParam(context, n, kMixVolume), "", false,
                                                   ParamSlider::Style::Fader, juce::Colour(kRowAccent));
        for (juce::Component* c : std::initializer_list<juce::Component*> { row.focus.get(), row.latch.get(),
                                                                            row.mute.get(), row.solo.get(),
                                                                            row.volume.get() })
            addAndMakeVisible(c);
    }
}

void LivePage::focusPart(int n)
{
    if (ctx.port == nullptr)
        return;
    ctx.port->uiSetParam(kFocusPartIndex, static_cast<float>(n));
    ctx.port->setEditedPart(n);
    // Comes last, so that the pages refreshed here find both the parameter and the edited part
    // already changed.
    if (ctx.refreshAll)
        ctx.refreshAll();
}

void LivePage::stopAll()
{
    if (ctx.port == nullptr)
        return;
    for (int channel = 1; channel <= kNumChannels; ++channel) {
        juce::MidiMessage m = juce::MidiMessage::controllerEvent(channel, kAllNotesOff, 0);
        // The queue places a message by its timestamp, in seconds on this same clock;
        // controllerEvent() leaves the stamp at 0, so it has to be set here.
        m.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
        ctx.port->uiMidi().addMessageToQueue(m);
    }
}

int LivePage::focusedPart() const
{
    return ctx.port != nullptr ? static_cast<int>(loadParam(ctx.port->multi().params, kFocusPartIndex)) : -1;
}

void LivePage::tick()
{
    // The rows are repainted only when their highlight or a part's name has changed: at rest the
    // page draws nothing.
    bool changed = false;
    const int focused = focusedPart();
    // shownFocus starts at -2, distinct from the -1 of a null port, so the first tick repaints
    // even then.
    if (focused != shownFocus) {
        shownFocus = focused;
        changed = true;
    }
    for (int n = 0; n < kNumParts && ctx.port != nullptr; ++n) {
        const std::string& name = ctx.port->partRecords()[static_cast<std::size_t>(n)].name;
        if (name != shownNames[static_cast<std::size_t>(n)]) {
            shownNames[static_cast<std::size_t>(n)] = name;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

void LivePage::resized()
{
    const int W = std::max(0, getWidth() - 48);
    const int H = std::max(0, getHeight() - 40);
    const int T = std::min(H, 30);
    focusModeToggle.setBounds(24 + (W - 150) / 2, 20 + (T - 26) / 2, std::min(150, W), std::min(26, T));
    const int stopWidth = std::min(W, 110);
    stopAllButton.setBounds(24 + W - stopWidth, 20, stopWidth, T);

    const int G = std::min(H - T, 12);
    const int y0 = 20 + T + G;
    const int below = H - T - G;
    // The distance from one row to the next, after up to 20 pixels are held back for the hint at
    // the bottom. At a height of 640, H is 600, T 30 and G 12, so y0 is 62, below is 558 and r is
    // 538 / 8 = 67. The focus box is then 59 high, the slider 51 and the switches 47, each centred
    // in the row.
    const int r = (below - std::min(20, below)) / 8;
    const int rowHeight = std::max(0, r - 8);
    const int sliderHeight = r - 8 > 8 ? r - 16 : 0;
    const int switchHeight = r - 8 > 12 ? r - 20 : 0;

    for (int n = 0; n < kNumParts; ++n) {
        Row& row = rows[static_cast<std::size_t>(n)];
        const int y = y0 + n * r;
        // Counts the width not yet given away. Each item takes at most what is left, so no width
        // goes negative, and on a narrow page the items placed last, the slider first of all,
        // shrink to nothing.
        int left = W;
        const int number = std::min(left, 40);
        left -= number;
        int x = 24 + number;
        const int focusWidth = std::min(300, left);
        row.focus->setBounds(x, y + 4, focusWidth, rowHeight);
        left -= focusWidth;
        x += focusWidth;
        const int gap1 = std::min(16, left);
        left -= gap1;
        x += gap1;
        const int latchWidth = std::min(80, left);
        row.latch->setBounds(x, y + 10, latchWidth, switchHeight);
        left -= latchWidth;
        x += latchWidth;
        const int gap2 = std::min(16, left);
        left -= gap2;
        x += gap2;

        // Solo and mute are placed from the right edge inwards, and the slider gets what remains
        // between them and the latch. With W at 900, x is 476 and 362 pixels remain after mute;
        // less a gap of 16 the slider is 346 wide and ends at 822, and mute starts at 838.
        const int soloWidth = std::min(40, left);
        row.solo->setBounds(24 + W - soloWidth, y + 10, soloWidth, switchHeight);
        left -= soloWidth;
        const int gap3 = std::min(6, left);
        left -= gap3;
        const int muteWidth = std::min(40, left);
        row.mute->setBounds(24 + W - soloWidth - gap3 - muteWidth, y + 10, muteWidth, switchHeight);
        left -= muteWidth;
        const int sliderWidth = left - std::min(16, left);
        row.volume->setBounds(x, y + 8, sliderWidth, sliderHeight);
    }
}

void LivePage::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff393b41));
    drawPanel(g, { 10, 10, w - 20, h - 20 }, {}, juce::Colour(0xffdde2ea));

    const int focused = focusedPart();
    for (int n = 0; n < kNumParts; ++n) {
        // Taken from the button so that the painted box always matches the area that reacts to a
        // click.
        const juce::Rectangle<int> b = rows[static_cast<std::size_t>(n)].focus->getBounds();
        const bool on = n == focused;
        g.setColour(juce::Colour(on ? kFocusedFill : kRowFill));
        g.fillRoundedRectangle(b.toFloat(), 5.0f);
        const juce::String name =
            ctx.port != nullptr
                ? juce::String::fromUTF8(ctx.port->partRecords()[static_cast<std::size_t>(n)].name.c_str())
                : juce::String();
        g.setColour(juce::Colour(on ? kFocusedText : kRowAccent));
        g.setFont(font(16.0f, true));
        g.drawFittedText(name, b.reduced(8, 0), juce::Justification::centred, 1, 0.7f);
        g.setColour(juce::Colour(0xff98a0ae));
        g.setFont(font(12.0f, true));
        // Drawn in the 40 pixels resized() keeps to the left of the focus button: 30 for the
        // number, 10 as a gap.
        g.drawText(juce::String(n + 1), b.getX() - 40, b.getY(), 30, b.getHeight(), juce::Justification::centred, false);
    }

    // Height of the hint line. At a page height of 640 the rows end at 598 and the hint covers 602
    // to 616.
    const int b = std::min(std::max(h - 48, 0), 14);
    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(11.0f, false));
    g.drawText("Click a part to focus it: only the focused part receives MIDI, the others ring out.", 24,
               std::max(h - 48, 0) - b + 24, w - 48, b, juce::Justification::centred, true);
}

} // namespace orrery::ui
