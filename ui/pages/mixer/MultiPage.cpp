/*
 * Builds, lays out and paints the mixer page and keeps it in step with the values behind ctx.port.
 * The constructor creates the child widgets, resized places them and also stores the rectangles
 * that paint and mouseDown use later, so text and clickable rows depend on the last layout.
 * Widgets bound to a parameter handle their own value, while the focus part buttons write through
 * the port by hand. Changes return by polling: tick copies meters, voice counts and held keys, and
 * updateLiveButtons compares the stored focus parameters with what is shown, repainting just what
 * differs.
 */
#include "ui/pages/mixer/MultiPage.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxRegistry.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/mixer/PartColours.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// These are absolute positions in the multi's parameter store, for code here that reads or writes
// it directly. The offsets 5 and 7 are also the ones given to multiParam for the two toggles, so a
// change to either must be made in both places.
constexpr int kFocusModeIndex = kGlobalBase + 5;
constexpr int kFocusPartIndex = kGlobalBase + 6;
constexpr int kSplitModeIndex = kGlobalBase + 7;
const juce::Colour kReturnColour(0xffffb347);

// x rounded to the nearest integer, halves away from zero.
int roundHalfAway(double x)
{
    return static_cast<int>(std::round(x));
}

} // namespace

// Creates the children in place and hands each callback a pointer to this page, which is sound
// because the page owns the buttons and outlives their clicks. The call to updateLiveButtons has
// to stay at the end, since it dereferences all eight focus buttons.
MultiPage::MultiPage(UiContext& context)
    : Page(context)
    , editMasterFxButton("EDIT MASTER FX", [this] { openFxRack(10); })
    , initMultiButton("INIT MULTI", [this] { initMulti(); })
    , saveMultiButton("SAVE MULTI...", [this] { saveMulti(); })
    , loadMultiButton("LOAD MULTI...", [this] { loadMulti(); })
    , copyPartButton("COPY PART", [this] { copyPart(); })
    , pastePartButton("PASTE PART", [this] { pastePart(); })
    , keyRanges(context)
{
    for (int p = 0; p < 8; ++p) {
        strips[static_cast<std::size_t>(p)] = std::make_unique<PartStrip>(ctx, p);
        addAndMakeVisible(*strips[static_cast<std::size_t>(p)]);
    }
    for (int k = 0; k < 4; ++k) {
        auto& knob = returnKnobs[static_cast<std::size_t>(k)];
        // Multi parameter 0 is the master volume, so the four returns start at 1 and knob k uses k
        // + 1.
        knob = std::make_unique<Knob>(ctx, multiParam(k + 1), "Return", kReturnColour);
        addAndMakeVisible(*knob);
        auto& button = editFxButtons[static_cast<std::size_t>(k)];
        // The lambda copies k, so each button keeps its own rack number: 6 for Aux 1 up to 9 for
        // Aux 4, with 10 left for the master button.
        button = std::make_unique<pagekit::ActionButton>("EDIT FX", [this, k] { openFxRack(6 + k); });
        button->setTooltip("Edit the effects of Multi Aux " + juce::String(k + 1));
        addAndMakeVisible(*button);
    }
    masterFader = std::make_unique<ParamFader>(ctx, multiParam(0), juce::Colour(0xff4cc3f5));
    masterFader->setTooltip("Master volume (double-click: 0 dB)");
    addAndMakeVisible(*masterFader);
    addAndMakeVisible(masterMeter);
    addAndMakeVisible(editMasterFxButton);

    splitToggle = std::make_unique<Toggle>(ctx, multiParam(7), "SPLIT MODE");
    splitToggle->setTooltip("Split Mode: every part receives all MIDI channels; key and velocity ranges layer / split them");
    splitToggle->onChange = [this] { repaint(); };
    focusToggle = std::make_unique<Toggle>(ctx, multiParam(5), "FOCUS MODE");
    focusToggle->setTooltip("Focus Mode: only the focused part receives MIDI - switch sounds instantly while the others ring out");
    // updateLiveButtons repaints the split panel and the key ranges when the mode flips; the full
    // repaint covers the rest of the page.
    focusToggle->onChange = [this] {
        updateLiveButtons();
        repaint();
    };
    addAndMakeVisible(*splitToggle);
    addAndMakeVisible(*focusToggle);

    for (int k = 0; k < 8; ++k) {
        auto& b = focusButtons[static_cast<std::size_t>(k)];
        b = std::make_unique<TabButton>();
        b->caption = juce::String(k + 1);
        b->colour = kPartColours[k];
        // The write is bracketed by a gesture start and end so that one click counts as one
        // complete edit. The parameter holds the part counted from 0, so the button captioned 3
        // stores 2. The key ranges are repainted explicitly because updateLiveButtons does so just
        // when focus mode itself switches, not when another part is chosen.
        b->onClick = [this, k] {
            ctx.port->uiGesture(kFocusPartIndex, true);
            ctx.port->uiSetParam(kFocusPartIndex, static_cast<float>(k));
            ctx.port->uiGesture(kFocusPartIndex, false);
            updateLiveButtons();
            keyRanges.repaint();
        };
        addAndMakeVisible(*b);
    }

    initMultiButton.setTooltip("Reset all 8 parts and the mixer");
    saveMultiButton.setTooltip("Save all parts, mixer and multi FX as a .orrmulti file");
    loadMultiButton.setTooltip("Load a .orrmulti file");
    copyPartButton.setTooltip("Copy the selected part's patch");
    pastePartButton.setTooltip("Paste the copied patch into the selected part");
    for (auto* b : { &initMultiButton, &saveMultiButton, &loadMultiButton, &copyPartButton, &pastePartButton })
        addAndMakeVisible(*b);
    // There is nothing to paste yet, as the clipboard pointer starts out null.
    pastePartButton.setEnabled(false);

    for (int p = 0; p < 8; ++p) {
        const juce::Colour c = kPartColours[p];
        const juce::String n(p + 1);
        // Creates one number box for part p and stores it in the array slot passed by reference.
        // The offset selects the value among the part's mix parameters: 7 and 8 are the velocity
        // limits, 15 and 16 the mod wheel crossfade limits.
        const auto make = [&](std::unique_ptr<MiniValue>& box, int offset, const juce::String& tip) {
            box = std::make_unique<MiniValue>(ctx, mixParam(ctx, p, offset), c);
            box->setTooltip(tip);
            addAndMakeVisible(*box);
        };
        make(velLoBoxes[static_cast<std::size_t>(p)], 7, "Part " + n + " lowest velocity");
        make(velHiBoxes[static_cast<std::size_t>(p)], 8, "Part " + n + " highest velocity");
        make(fadeLoBoxes[static_cast<std::size_t>(p)], 15,
             "Part " + n + " crossfade: fades in as the mod wheel rises above this value");
        make(fadeHiBoxes[static_cast<std::size_t>(p)], 16,
             "Part " + n + " crossfade: fades out as the mod wheel rises above this value");
    }
    keyRanges.setTooltip(
        "Drag the bar ends to set each part's key range, drag the bar to move it. Double-click: full range. Right-click: presets");
    addAndMakeVisible(keyRanges);
    updateLiveButtons();
}

MultiPage::~MultiPage() = default;

// Opens a rack on the FX page, using that page's numbering: 6 to 9 for the aux racks and 10 for
// the master. chainText counts the same racks from 0 to 4, so the two differ by 6. The rack is
// stored before the page switch so that it is already in place while showPage runs.
void MultiPage::openFxRack(int rack)
{
    ctx.pendingFxRack = rack;
    if (ctx.showPage)
        ctx.showPage("FX");
}

// Computes every position from the page size alone, clamping sizes at zero so that a tiny window
// gives empty rectangles instead of negative ones. In a 1000 by 700 page, A is 988, E is 688, the
// right column R is 172 and L, the width left for the strips, is 816.
void MultiPage::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int A = std::max(W - 12, 0);
    const int E = std::max(H - 12, 0);
    const int R = std::min(A, 172);
    const int L = A - R;
    // The 34 is seven gaps of 4 between strips plus 6 at the end. With L at 816 this gives (816 -
    // 34) / 8 = 97, so the strips stand 101 apart and the last ends at 810, before the right
    // column at 822.
    const int S = std::max((L - 34) / 8, 0);
    const int T = std::min(E, 404);
    for (int p = 0; p < 8; ++p)
        strips[static_cast<std::size_t>(p)]->setBounds(6 + p * (S + 4), 6, S, T);

    // Aux returns.
    const int P = std::min(E, 214);
    auxPanelArea = { L + 6, 6, R, P };
    // The height is what remains of T after the aux panel and a gap of 6, so both columns end on
    // the same line: with T at 404 and P at 214 the panel runs from 226 for 184 and ends at 410,
    // as the strips do.
    masterPanelArea = { L + 6, P + 12, R, std::max(T - P - 6, 0) };
    const int Ri = std::max(R - 16, 0);
    // The four returns share the panel height left after 34 for heading and margins. At P = 214
    // each row gets 45: 28 for the label and chain text, and the other 17 for the edit button.
    const int h = std::max(P - 34, 0) / 4;
    const int u = std::min(Ri, 50);
    for (int k = 0; k < 4; ++k) {
        const int y = 32 + k * h;
        returnKnobs[static_cast<std::size_t>(k)]->setBounds(L + 14, y + 1, u, std::max(h - 2, 0));
        const int xl = L + 14 + u + 4;
        const int lh = std::min(h, 28);
        auxLabelAreas[static_cast<std::size_t>(k)] = { xl, y, std::max(Ri - u - 4, 0), lh };
        editFxButtons[static_cast<std::size_t>(k)]->setBounds(xl, y + lh, std::max(std::min(Ri - u - 4, 64), 0),
                                                              std::max(std::min(h - lh, 17), 0));
    }

    // Master.
    {
        const int xm = masterPanelArea.getX();
        const int ym = masterPanelArea.getY();
        const int Hm = masterPanelArea.getHeight();
        // Takes off 26 above the content and 8 below it. From here the section is filled from the
        // bottom up: button, gap, chain text, and then the fader with whatever is left. When space
        // runs short the fader therefore shrinks first. At Hm = 184, Hi is 150 and the fader gets
        // 150 - 22 - 2 - 26 = 100.
        const int Hi = Hm - 16 > 18 ? Hm - 34 : 0;
        int bottom = ym + 26 + Hi;
        const int bh = std::min(Hi, 22);
        editMasterFxButton.setBounds(xm + 8, bottom - bh, Ri, bh);
        bottom -= bh;
        int left = bottom - (ym + 26);
        const int gap = std::min(left, 2);
        bottom -= gap;
        left -= gap;
        const int ch = std::min(left, 26);
        masterChainArea = { xm + 8, bottom - ch, Ri, ch };
        const int D = left - ch;
        // Centres a block 96 wide: the fader's 74, a gap of 4 and the meter's 18.
        const int fx = xm + 8 + (Ri - 96) / 2;
        masterFader->setBounds(fx, ym + 26, 74, std::max(D, 0));
        // Lines the meter up with the fader's track, which starts 8 below the fader's top and is
        // 31 shorter than the fader once that is tall enough. A fader height of 100 gives a meter
        // of 69. Changing the margins in ParamFader::travel or yOf means changing these numbers
        // too.
        masterMeter.setBounds(fx + 78, ym + 34, 18, D - 8 > 23 ? D - 31 : 0);
    }

    // Split / Focus.
    const int Ws = std::min(A, 222);
    splitPanelArea = { 6, T + 12, Ws, std::max(E - T - 6, 0) };
    keysPanelArea = { Ws + 12, T + 12, std::max(A - Ws - 6, 0), std::max(E - T - 6, 0) };
    {
        const int I = Ws < 21 ? 0 : Ws - 20;
        int y = splitPanelArea.getY() + 28;
        const int K = splitPanelArea.getHeight() < 39 ? 0 : splitPanelArea.getHeight() - 38;
        int rest = K;
        // Hands out height from the top down and never more than is left, so in a low panel the
        // later rows shrink to nothing instead of running over the edge. Calls must stay in visual
        // order, because each one reduces what the next can get.
        const auto take = [&rest](int want) {
            const int got = std::max(std::min(want, rest), 0);
            rest -= got;
            return got;
        };
        const int th = take(22);
        // Half the inner width less 3, which leaves the gap of 6 between the toggles. For I = 202
        // both toggles are 98 wide and the second starts at 120, the same x as the right button
        // column below.
        const int J = std::min(I, I / 2 - 3);
        splitToggle->setBounds(16, y, std::max(J, 0), th);
        const int g = std::min(I - J, 6);
        focusToggle->setBounds(16 + J + g, y, std::max(I - J - g, 0), th);
        y += th;
        y += take(6);
        const int lh = take(12);
        focusLabelArea = { 16, y, I, lh };
        y += lh;
        const int fh = take(20);
        // The integer division can leave up to 7 units unused at the right: 202 / 8 is 25, so the
        // buttons cover 200.
        for (int k = 0; k < 8; ++k)
            focusButtons[static_cast<std::size_t>(k)]->setBounds(16 + k * (I / 8), y, I / 8, fh);
        y += fh;
        y += take(4);
        const int sh = take(36);
        statusArea = { 16, y, I, sh };
        y += sh;
        y += take(4);
        const int Wl = std::max(std::min(I, (Ws - 26) / 2), 0);
        const int Wr = std::max(std::min(I - Wl, (Ws - 26) / 2), 0);
        const int xr = Ws - 4 - Wr;
        const int r1 = take(22);
        initMultiButton.setBounds(16, y, Wl, r1);
        copyPartButton.setBounds(xr, y, Wr, r1);
        y += r1 + take(5);
        const int r2 = take(22);
        saveMultiButton.setBounds(16, y, Wl, r2);
        pastePartButton.setBounds(xr, y, Wr, r2);
        y += r2 + take(5);
        loadMultiButton.setBounds(16, y, Wl, take(22));
    }

    // Key ranges.
    {
        const int xk = keysPanelArea.getX();
        const int yk = keysPanelArea.getY();
        const int wk = keysPanelArea.getWidth();
        const int hk = keysPanelArea.getHeight();
        const int x0 = xk + 10;
        const int y0 = yk + 28;
        const int inner = std::max(wk - 20, 0);
        int x = x0;
        int used = 0;
        // Returns the x and width of the next column and moves x past it and its gap. Widths are
        // cut to the space still unused, so the leftmost columns keep their size longest. The
        // key-range editor takes the remainder: the five columns and gaps use 297, which leaves
        // 443 of an inner width of 740.
        const auto column = [&](int width, int gapAfter) {
            const int cx = x;
            const int cwid = std::max(std::min(width, inner - used), 0);
            used += cwid;
            const int g = std::max(std::min(gapAfter, inner - used), 0);
            used += g;
            x += cwid + g;
            return std::pair<int, int>(cx, cwid);
        };
        const auto names = column(124, 4);
        const auto velLo = column(38, 3);
        const auto velHi = column(38, 3);
        const auto fadeLo = column(38, 3);
        const auto fadeHi = column(38, 8);
        keyRanges.setBounds(x, y0, std::max(inner - used, 0), hk - 20 <= 18 ? 0 : hk - 38);
        // The row height stays fractional, and each row's edges are rounded from the start of the
        // list, so rounding errors don't add up and each row ends exactly where the next begins.
        // At hk = 278, r is 24.75 and the tops are 0, 25, 50, 74 and so on below y0. For hk below
        // 80, r turns negative and the clamp on rh makes the rows empty.
        const double r = (std::max(hk - 20, 18) - 60) / 8.0;
        for (int p = 0; p < 8; ++p) {
            const int top = y0 + roundHalfAway(r * p);
            const int rh = std::max(y0 + roundHalfAway(r * (p + 1)) - top, 0);
            partRowAreas[static_cast<std::size_t>(p)] = { names.first, top, names.second, rh };
            velLoBoxes[static_cast<std::size_t>(p)]->setBounds(velLo.first, top, velLo.second, rh);
            velHiBoxes[static_cast<std::size_t>(p)]->setBounds(velHi.first, top, velHi.second, rh);
            fadeLoBoxes[static_cast<std::size_t>(p)]->setBounds(fadeLo.first, top, fadeLo.second, rh);
            fadeHiBoxes[static_cast<std::size_t>(p)]->setBounds(fadeHi.first, top, fadeHi.second, rh);
        }
        // This order must match the header captions in paint, which are paired with the areas by
        // index.
        const std::pair<int, int> cols[4] = { velLo, velHi, fadeLo, fadeHi };
        for (int c = 0; c < 4; ++c)
            headerAreas[static_cast<std::size_t>(c)] = { cols[c].first, yk + 4, cols[c].second, 14 };
    }
}

// Reads the first parameter of each of the rack's four slots as its effect type. Type 0 and
// numbers outside the registry are skipped, so a rack with just slots 1 and 3 filled reads "A > C"
// with no sign of the gap.
juce::String MultiPage::chainText(int multiRack, const juce::String& whenEmpty) const
{
    juce::StringArray names;
    const int count = fx::fxTypeCount();
    for (int s = 0; s < 4; ++s) {
        const int t = static_cast<int>(
            loadParam(ctx.port->multi().params, kMultiFxBase + multiRack * kFxParamsPerRack + s * kFxSlotParams));
        if (t > 0 && t < count)
            names.add(fx::getFxTypeInfo(t).name);
    }
    return names.isEmpty() ? whenEmpty : names.joinIntoString(" > ");
}

// Focus mode is tested first, so its text wins when both modes are on. The stored part counts from
// 0 and is shown from 1.
juce::String MultiPage::statusText() const
{
    const ParamStore& store = ctx.port->multi().params;
    if (loadParam(store, kFocusModeIndex) >= 0.5f)
        return "Focus: only part " + juce::String(static_cast<int>(loadParam(store, kFocusPartIndex)) + 1)
               + " receives MIDI; held notes of other parts ring out.";
    if (loadParam(store, kSplitModeIndex) >= 0.5f)
        return "Split: all parts play from any channel, layered or split by the ranges on the right.";
    return "Parts receive MIDI on their own channel; key / velocity ranges still apply.";
}

void MultiPage::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff393b41));
    drawPanel(g, auxPanelArea, "Multi Aux Returns", kReturnColour);
    drawPanel(g, masterPanelArea, "Master", Colours::text);
    drawPanel(g, splitPanelArea, "Split / Focus", Colours::text);
    drawPanel(g, keysPanelArea, "Key Ranges", Colours::text);

    g.setColour(juce::Colour(0xb298a0ae));
    g.setFont(font(9.5f, false));
    g.drawText("Drag bar ends / bars  |  double-click: full range  |  right-click: presets", keyRanges.getX(),
               keysPanelArea.getY() + 4, keyRanges.getWidth(), 14, juce::Justification::centredRight);

    for (int k = 0; k < 4; ++k) {
        const juce::Rectangle<int> a = auxLabelAreas[static_cast<std::size_t>(k)];
        const int top = std::min(a.getHeight(), 14);
        g.setColour(kReturnColour);
        g.setFont(font(11.0f, true));
        g.drawText("AUX " + juce::String(k + 1), a.getX(), a.getY(), a.getWidth(), top, juce::Justification::centredLeft);
        const juce::String chain = chainText(k, "empty");
        // The dim colour is chosen by comparing with the fallback text, so the string here and the
        // one passed to chainText must stay identical. The master chain below works the same way.
        g.setColour(juce::Colour(chain == "empty" ? 0x8098a0ae : 0xffdde2ea));
        g.setFont(font(9.5f, false));
        g.drawFittedText(chain, a.getX(), a.getY() + top, a.getWidth(), std::min(a.getHeight() - top, 13),
                         juce::Justification::centredLeft, 1, 0.75f);
    }
    const juce::String master = chainText(4, "No master FX");
    g.setColour(juce::Colour(master == "No master FX" ? 0x8098a0ae : 0xffdde2ea));
    g.setFont(font(9.5f, false));
    g.drawFittedText(master, masterChainArea, juce::Justification::centred, 2, 0.75f);

    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(9.5f, true));
    g.drawText("FOCUS PART", focusLabelArea, juce::Justification::centredLeft);

    const ParamStore& store = ctx.port->multi().params;
    const bool active = loadParam(store, kFocusModeIndex) >= 0.5f || loadParam(store, kSplitModeIndex) >= 0.5f;
    g.setColour(juce::Colour(active ? 0xe64cc3f5 : 0xff98a0ae));
    g.setFont(font(9.5f, false));
    g.drawFittedText(statusText(), statusArea, juce::Justification::centredLeft, 3, 0.9f);

    static const char* const headers[4] = { "VEL LO", "VEL HI", "WHL LO", "WHL HI" };
    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(9.0f, true));
    for (int c = 0; c < 4; ++c)
        g.drawText(headers[c], headerAreas[static_cast<std::size_t>(c)], juce::Justification::centred);

    // The highlighted row follows the edited part, not the focus part; the two can differ.
    const int edited = ctx.port->editedPart();
    for (int p = 0; p < 8; ++p) {
        const juce::Rectangle<int> row = partRowAreas[static_cast<std::size_t>(p)];
        const juce::Colour c = kPartColours[p];
        if (p == edited) {
            g.setColour(c.withAlpha(static_cast<juce::uint8>(0x24)));
            g.fillRoundedRectangle(row.toFloat(), 2.0f);
        }
        g.setColour(c);
        g.fillRoundedRectangle(static_cast<float>(row.getX()), static_cast<float>(row.getY() + 2),
                               static_cast<float>(std::min(row.getWidth(), 4)),
                               static_cast<float>(std::max(row.getHeight() - 4, 0)), 1.5f);
        // The name starts after the colour bar of 4, a gap of 4 and 12 for the part number.
        const int nx = row.getX() + std::min(row.getWidth(), 4) + 4;
        g.setFont(font(10.0f, true));
        g.drawText(juce::String(p + 1), nx, row.getY(), 12, row.getHeight(), juce::Justification::centredLeft);
        g.setColour(juce::Colour(p == edited ? 0xffffffff : 0xd9dde2ea));
        g.setFont(font(10.0f, false));
        g.drawFittedText(juce::String::fromUTF8(ctx.port->partRecords()[static_cast<std::size_t>(p)].name.c_str()),
                         nx + 12, row.getY(), std::max(row.getRight() - nx - 12, 0), row.getHeight(),
                         juce::Justification::centredLeft, 1, 0.75f);
    }
}

// Selects the part whose name row was clicked. The rows are plain painted areas, so these clicks
// reach the page itself; the value boxes beside them are child components and take their own.
void MultiPage::mouseDown(const juce::MouseEvent& e)
{
    for (int p = 0; p < 8; ++p)
        if (partRowAreas[static_cast<std::size_t>(p)].contains(e.getPosition())) {
            selectEditedPart(ctx, p);
            return;
        }
}

// Updates the edited-part marks on all strips and repaints everything without comparing old and
// new state, unlike tick, which limits its repaints to what changed.
void MultiPage::refresh()
{
    const int edited = ctx.port->editedPart();
    for (auto& strip : strips) {
        strip->nameButton.repaint();
        strip->partButton->on = strip->part == edited;
        strip->partButton->repaint();
        strip->repaint();
    }
    updateLiveButtons();
    repaint();
}

void MultiPage::tick()
{
    const MultiView multi = ctx.port->multi();
    for (auto& strip : strips) {
        const PartView part = ctx.port->part(strip->part);
        // Relaxed loads are enough because each value is just displayed on its own and nothing
        // else is read on the strength of it.
        strip->meter.setLevels(part.peakLeft.load(std::memory_order_relaxed), part.peakRight.load(std::memory_order_relaxed));
        const int v = part.activeVoiceCount.load(std::memory_order_relaxed);
        if (v != strip->voices) {
            strip->voices = v;
            strip->repaint(strip->voicesArea.getIntersection(strip->getLocalBounds()));
        }
    }
    masterMeter.setLevels(multi.outputPeakLeft.load(), multi.outputPeakRight.load());

    bool changed = false;
    for (int n = 0; n < 128; ++n) {
        // The count is reduced to held or not before comparing, so a second press of a key that is
        // already down causes no repaint.
        const bool h = multi.keyHeld[n].load(std::memory_order_relaxed) > 0;
        if (h != keyRanges.held[static_cast<std::size_t>(n)]) {
            keyRanges.held[static_cast<std::size_t>(n)] = h;
            changed = true;
        }
    }
    if (changed) {
        const int kh = keyRanges.getHeight();
        // Repaints just the bottom 38 units of the editor, or all of it if it is lower than that.
        // A height of 240 gives a band starting at 202.
        keyRanges.repaint(0, kh < 39 ? 0 : kh - 38, keyRanges.getWidth(), std::min(kh, 38));
    }

    // The focus parameters can also change without a click on this page, so they are polled, at
    // every eighth tick to keep the cost low.
    if (++tickCount % 8 == 0)
        updateLiveButtons();
}

// Lights the button of the stored focus part whether or not focus mode is on. Both checks compare
// with the state last shown, so calling this often costs no repaints while nothing changes.
void MultiPage::updateLiveButtons()
{
    const ParamStore& store = ctx.port->multi().params;
    const bool focusMode = loadParam(store, kFocusModeIndex) >= 0.5f;
    const int focusPart = static_cast<int>(loadParam(store, kFocusPartIndex));
    for (int k = 0; k < 8; ++k) {
        TabButton& b = *focusButtons[static_cast<std::size_t>(k)];
        if (b.on != (focusPart == k)) {
            b.on = focusPart == k;
            b.repaint();
        }
    }
    if (focusMode != focusModeShown) {
        focusModeShown = focusMode;
        repaint(splitPanelArea.getIntersection(getLocalBounds()));
        keyRanges.repaint();
    }
}

} // namespace orrery::ui
