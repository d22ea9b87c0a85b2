/*
 * Builds the sliders, knobs, tabs and switches for a patch's global parameters, lays them out in
 * titled sections and draws the section bars. Small tables give each control's kind, label and
 * patch offset. The constructor walks them in a fixed order, and resized() depends on that order
 * because it finds sliders and knobs by their position in the vectors. resized() also stores the
 * section rectangles that paint() draws from. The envelope controls work out their parameter
 * through envFilter, which selectEnvelope() changes.
 */
#include "ui/pages/main/GlobalView.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "ui/look/Colours.h"
#include "ui/pages/main/SectionBar.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// One table row. Any kind other than 's' builds a knob.
struct Control {
    char kind;  // 's' slider, 'k' knob
    const char* label;
    int patchOffset;
};

// Sliders and knobs of the fixed patch parameters, section by section.
constexpr Control kVibrato[] = { { 's', "RATE", 18 }, { 's', "DEPTH", 10 } };
constexpr Control kFilter[] = { { 'k', "CUTOFF", 8 }, { 'k', "RESO", 20 }, { 'k', "ENV", 21 } };
constexpr Control kUnison[] = { { 's', "DETUNE", 22 }, { 's', "AMOUNT", 11 } };
constexpr Control kAmbience[] = { { 's', "AMOUNT", 7 }, { 's', "LENGTH", 33 } };
constexpr Control kTone[] = { { 'k', "LOW", 34 }, { 'k', "MID", 35 }, { 'k', "HIGH", 36 } };

constexpr int kFilterOn = 19;
constexpr int kEffects = 37;
constexpr int kLimiter = 38;
// The amp envelope's attack, decay, sustain, release and velocity; the filter envelope's follow.
constexpr int kAmpEnvelope = 23;
// Both envelopes keep their five values in the same order, so one index k serves either base:
// sustain (k = 2) is 25 for the amp and 30 for the filter.
constexpr int kFilterEnvelope = 28;
constexpr const char* kEnvLabels[] = { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };

int nonNegative(int v) { return std::max(v, 0); }

// The layout sums below may go negative in a small window; this turns such sizes into empty
// rectangles.
juce::Rectangle<int> box(int x, int y, int w, int h) { return { x, y, nonNegative(w), nonNegative(h) }; }

} // namespace

GlobalView::GlobalView(UiContext& context)
    : ctx(context)
{
    auto slider = [this](const char* label, int offset) {
        auto s = std::make_unique<ParamSlider>(ctx, patchParam(ctx, offset), label, false, ParamSlider::Style::Pointer,
                                               Colours::accent);
        addAndMakeVisible(*s);
        sliders.push_back(std::move(s));
    };
    auto knob = [this](const char* label, int offset) {
        auto k = std::make_unique<Knob>(ctx, patchParam(ctx, offset), label, Colours::accent);
        addAndMakeVisible(*k);
        knobs.push_back(std::move(k));
    };
    // The order of the add() and slider() calls below fixes the vector indices: sliders 0-1
    // vibrato, 2-3 unison, 4-5 ambience, 6 limiter; knobs 0-2 filter, 3-5 tone. A new table row
    // shifts the ones after it, and resized() must change with it.
    auto add = [&](const auto& controls) {
        for (const Control& c : controls)
            c.kind == 's' ? slider(c.label, c.patchOffset) : knob(c.label, c.patchOffset);
    };
    // The envelope controls read the tab choice at every use.
    auto envelopeParam = [this](int k) {
        // Captures the view itself, not the current value of envFilter, so a tab change takes
        // effect at the next call without rebuilding the knobs.
        return [this, k] {
            return ctx.port->editedPart() * kParamsPerPart + kPatchParamBase
                   + (envFilter ? kFilterEnvelope : kAmpEnvelope) + k;
        };
    };

    add(kVibrato);
    filterOn = std::make_unique<Toggle>(ctx, patchParam(ctx, kFilterOn), "ON");
    addAndMakeVisible(*filterOn);
    add(kFilter);
    add(kUnison);
    for (int k = 0; k < 4; ++k) {
        auto e = std::make_unique<Knob>(ctx, envelopeParam(k), kEnvLabels[k], Colours::accent);
        addAndMakeVisible(*e);
        envKnobs.push_back(std::move(e));
    }
    envVelocity = std::make_unique<ParamSlider>(ctx, envelopeParam(4), "VELO", false, ParamSlider::Style::Pointer,
                                                Colours::accent);
    addAndMakeVisible(*envVelocity);
    ampTab = std::make_unique<TabButton>();
    filterTab = std::make_unique<TabButton>();
    ampTab->caption = "AMP";
    filterTab->caption = "FILTER";
    ampTab->onClick = [this] { selectEnvelope(false); };
    filterTab->onClick = [this] { selectEnvelope(true); };
    addAndMakeVisible(*ampTab);
    addAndMakeVisible(*filterTab);
    add(kAmbience);
    add(kTone);
    effectsSwitch = std::make_unique<Segmented>(ctx, patchParam(ctx, kEffects), juce::StringArray { "OFF", "ON" });
    addAndMakeVisible(*effectsSwitch);
    slider("LIMITER", kLimiter);

    // Matches envFilter, which starts as false; selectEnvelope() is not needed here as nothing has
    // been drawn yet.
    ampTab->on = true;
}

void GlobalView::selectEnvelope(bool filterEnvelope)
{
    // Set before the repaints, so that the controls already resolve to the newly chosen envelope
    // when they redraw.
    envFilter = filterEnvelope;
    ampTab->on = !filterEnvelope;
    filterTab->on = filterEnvelope;
    ampTab->repaint();
    filterTab->repaint();
    for (auto& k : envKnobs)
        k->repaint();
    envVelocity->repaint();
}

void GlobalView::paint(juce::Graphics& g)
{
    for (int s = 0; s < numSections; ++s) {
        // The bar takes the top 22 pixels of its section, or less where the section itself is
        // lower.
        const auto& r = sectionRects[static_cast<std::size_t>(s)];
        drawSectionBar(g, box(r.getX(), r.getY(), r.getWidth(), std::min(r.getHeight(), 22)), kSectionTitles[s]);
    }
}

void GlobalView::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    // Three columns for the top and bottom rows, margins of 20 and gutters of 12.
    const int c = W - 28;
    // Each column pitch includes its gutter of 12. With W = 628, c is 600 and d is 200, so the
    // columns start at 20, 220 and 420 and are 188 wide, the last ending at 608. The third column
    // also takes the pixels left over by the division.
    const int d = static_cast<int>(std::floor(c / 3.0));
    const int d2 = std::min(c - d, d);
    const int colX[3] = { 20, 20 + d, 20 + d + d2 };
    const int colW[3] = { d - 12, d2 - 12, c - d - d2 - 12 };

    // Heights are handed out from the top, so a low window shrinks the bottom row first. With H =
    // 400, avail is 384: top 150, gap 10, middle 130, gap 10, leaving 84 for the bottom row, which
    // starts at 308 and ends 8 above the edge.
    const int avail = nonNegative(H - 16);
    const int top = std::min(avail, 150);
    const int gap1 = std::min(avail - top, 10);
    const int middle = std::min(avail - top - gap1, 130);
    const int gap2 = std::min(avail - top - gap1 - middle, 10);
    const int bottom = avail - top - gap1 - middle - gap2;
    const int middleY = 8 + top + gap1;
    const int bottomY = middleY + middle + gap2;

    sectionRects[vibrato] = box(colX[0], 8, colW[0], top);
    sectionRects[filter] = box(colX[1], 8, colW[1], top);
    sectionRects[unison] = box(colX[2], 8, colW[2], top);
    sectionRects[envelope] = box(20, middleY, W - 40, middle);
    sectionRects[ambience] = box(colX[0], bottomY, colW[0], bottom);
    sectionRects[tone] = box(colX[1], bottomY, colW[1], bottom);
    sectionRects[effects] = box(colX[2], bottomY, colW[2], bottom);

    // Keeps 28 pixels for the title bar and splits the rest in two, each slider inset by 4 above
    // and below. A section 150 high leaves 122, so each slider is 53 high. The second half takes
    // the odd pixel.
    auto twoSliders = [](juce::Rectangle<int> r, juce::Component& first, juce::Component& second) {
        const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const int t = std::min(h, 28);
        const int a = h - t;
        const int half = a / 2;
        first.setBounds(box(x + 8, y + t + 4, w - 16, half - 8));
        second.setBounds(box(x + 8, y + t + 4 + half, w - 16, a - half - 8));
    };
    auto threeKnobs = [](juce::Rectangle<int> r, Knob* const* three) {
        const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        // The 8 taken off pays for two gaps of 4: a width of 188 gives knobs of 60 at 0, 64 and
        // 128, which end exactly at the right edge.
        const int k = nonNegative(w - 8) / 3;
        const int top30 = std::min(h, 30);
        for (int i = 0; i < 3; ++i)
            three[i]->setBounds(box(x + i * (k + 4), y + top30 + 6, k, h - top30 - 12));
    };

    // These positions follow the build order in the constructor.
    twoSliders(sectionRects[vibrato], *sliders[0], *sliders[1]);
    twoSliders(sectionRects[unison], *sliders[2], *sliders[3]);
    twoSliders(sectionRects[ambience], *sliders[4], *sliders[5]);

    Knob* const filterKnobs[3] = { knobs[0].get(), knobs[1].get(), knobs[2].get() };
    Knob* const toneKnobs[3] = { knobs[3].get(), knobs[4].get(), knobs[5].get() };
    threeKnobs(sectionRects[filter], filterKnobs);
    threeKnobs(sectionRects[tone], toneKnobs);
    // The switch sits inside the filter's title bar, so it costs the knobs no height.
    filterOn->setBounds(sectionRects[filter].getX() + 4, sectionRects[filter].getY() + 1, 50, 20);

    {
        const auto r = sectionRects[effects];
        const int h = r.getHeight();
        // X, Y and Z are the title zone, the switch's row and a gap; the limiter gets what
        // remains. When the row is cut below 26, the switch keeps its height and is centred on the
        // row: with h = 50, Y is 16 and the switch starts 5 pixels higher.
        const int X = std::min(h, 34);
        const int Y = std::min(h - X, 26);
        const int Z = std::min(h - X - Y, 8);
        effectsSwitch->setBounds(r.getX() + (r.getWidth() - 130) / 2, r.getY() + X - (26 - Y) / 2, 130, 26);
        sliders[6]->setBounds(box(r.getX() + 8, r.getY() + X + Y + Z + 4, r.getWidth() - 16, h - X - Y - Z - 8));
    }

    {
        const auto r = sectionRects[envelope];
        const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const int t = std::min(h, 28);
        ampTab->setBounds(x + 14, y + t + 18, 74, 22);
        filterTab->setBounds(x + 14, y + t + 44, 74, 22);
        // The tabs keep 100 pixels on the left and the velocity slider up to 170 on the right; the
        // tabs' zone is served first when the width runs short.
        const int L = std::min(w, 100);
        const int R = std::min(w - L, 170);
        envVelocity->setBounds(box(x + w - R + 8, y + t + 20, R - 16, h - t - 40));
        // The 12 pays for three gaps of 4 between four knobs. With w = 588, q is 76, so the knobs
        // step by 80 from x + 100.
        const int q = (w - L - R - 12) / 4;
        for (int i = 0; i < 4; ++i)
            envKnobs[static_cast<std::size_t>(i)]->setBounds(box(x + L + i * (q + 4), y + t + 4, q, h - t - 8));
    }
}

} // namespace orrery::ui
