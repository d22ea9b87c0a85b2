/*
 * Shows and edits the settings that belong to the whole instrument: global parameters, zoom and
 * folders, learned controllers with hardware profiles, and host automation slots. The constructor
 * builds the widgets, resized() splits the page into four panels and stores text areas beside the
 * widget bounds, and the paint methods draw into those areas. refresh() brings the whole page up
 * to date, while tick() polls the engine and repaints only what differs from the last shown state.
 * Most methods accept a null port and fall back to neutral values.
 */
#include "ui/pages/system/SystemPage.h"

#include "dsp/filter/FilterTypes.h"
#include "engine/audio/FlowCapture.h"
#include "engine/library/UserFolders.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/Version.h"
#include "fx/FxRegistry.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// Global parameters by their offset from kGlobalBase.
constexpr int kTune = 8;
constexpr int kMpeOn = 9;
constexpr int kMpeBend = 10;
constexpr int kVelCurve = 11;
constexpr int kMaxVoices = 12;

constexpr float kZoomScales[] = { 0.75f, 1.0f, 1.25f, 1.5f };
// The scales are at least 0.25 apart, so this tolerance can light at most one button; a stored
// zoom of 1.01 still counts as 100%.
constexpr float kZoomTolerance = 0.02f;

// Gives a text box the look of a plain label that can wrap and scroll. It refuses keyboard focus
// so that clicking a message does not take the keys away from another component.
void setUpTextBox(juce::TextEditor& box, const juce::String& id, juce::Colour textColour)
{
    box.setComponentID(id);
    box.setMultiLine(true);
    box.setReadOnly(true);
    box.setCaretVisible(false);
    box.setWantsKeyboardFocus(false);
    box.setMouseClickGrabsKeyboardFocus(false);
    box.setScrollBarThickness(8);
    box.setFont(font(10.0f, false));
    box.setBorder(juce::BorderSize<int>(0));
    box.setColour(juce::TextEditor::textColourId, textColour);
    box.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

// Counts up to the first user source, so it relies on the library listing the factory sources
// ahead of the user's.
int factorySourceCount(const dsp::SoundSourceLibrary& library)
{
    int n = 0;
    while (n < library.numSources() && !library.getInfo(n).user)
        ++n;
    return n;
}

} // namespace

// ---- VelocityCurveView ------------------------------------------------------------------------

VelocityCurveView::VelocityCurveView(UiContext& context)
    : ctx(context)
{
}

float VelocityCurveView::exponentFor(float curve)
{
    return std::pow(2.0f, -1.5f * curve);
}

void VelocityCurveView::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> frame(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(frame, 4.0f);
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(frame, 4.0f, 1.0f);

    // The plot is inset by 8.5 pixels on each side, hence the 17 taken from both dimensions.
    const float left = 8.5f, top = 8.5f;
    const float pw = std::max(w - 17.0f, 0.0f), ph = std::max(h - 17.0f, 0.0f);
    const float yb = top + ph;
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    for (int k = 1; k <= 3; ++k) {
        g.fillRect(left + pw * static_cast<float>(k) / 4.0f, top, 1.0f, ph);
        g.fillRect(left, top + ph * static_cast<float>(k) / 4.0f, pw, 1.0f);
    }
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    g.drawLine(left, yb, left + pw, top, 1.0f);

    // The parameter is read at paint time, so the view holds no copy that could go stale but needs
    // a repaint to follow a change. Without a port it draws the straight line.
    const float curve = ctx.port != nullptr ? loadParam(ctx.port->multi().params, kGlobalBase + kVelCurve) : 0.0f;
    const float p = exponentFor(curve);
    juce::Path path;
    path.startNewSubPath(left, yb - std::pow(0.0f, p) * ph);
    for (int i = 1; i <= 48; ++i) {
        const float t = static_cast<float>(i) / 48.0f;
        path.lineTo(left + t * pw, yb - std::pow(t, p) * ph);
    }
    // The fill is a copy closed along the bottom edge; closing the original would make the stroke
    // outline the whole area instead of just the curve.
    juce::Path fill(path);
    fill.lineTo(left + pw, yb);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(Colours::accent.withAlpha(0.25f), 0.0f, top, Colours::accent.withAlpha(0.02f),
                                           0.0f, yb, false));
    g.fillPath(fill);
    g.setColour(Colours::accent);
    g.strokePath(path, juce::PathStrokeType(1.8f));

    g.setColour(Colours::textDim);
    g.setFont(font(8.5f, false));
    g.drawText("IN", juce::Rectangle<float>(left, ph - 1.5f, pw, 10.0f), juce::Justification::centredRight, false);
    g.drawText("OUT", juce::Rectangle<float>(left, top, pw, 10.0f), juce::Justification::centredLeft, false);
}

// ---- SystemPage: construction -----------------------------------------------------------------

SystemPage::SystemPage(UiContext& context)
    : Page(context)
    , masterTuneKnob(context, multiParam(kTune), "Master Tune", Colours::accent)
    , velCurveKnob(context, multiParam(kVelCurve), "Vel Curve", Colours::accent)
    , maxVoicesBox(context, multiParam(kMaxVoices), "Max Voices")
    , mpeBendBox(context, multiParam(kMpeBend), "MPE Bend")
    , mpeToggle(context, multiParam(kMpeOn), "MPE")
    , velocityView(context)
    , profileBox(context)
    , applyProfileButton("APPLY PROFILE", [this] { applyProfile(); })
    , clearMappingsButton("CLEAR ALL", [this] { clearMappings(); })
    , cancelLearnButton("CANCEL", [this] { cancelLearn(); })
    , automationList(context)
    , clearAutomationButton("CLEAR ALL",
                            [this] {
                                // The page's panel is repainted too, because the count of used
                                // slots is drawn by the page and not by the list.
                                automationList.clearAll();
                                repaint(automationPanel);
                            })
    , revealUserButton("REVEAL", [this] { revealUserFolder(); })
    , revealCapturesButton("REVEAL", [this] { revealCapturesFolder(); })
    , rescanButton("RESCAN", [this] { rescanLibrary(); })
{
    mpeToggle.setTooltip("MIDI Polyphonic Expression: per-note pitch bend, pressure and slide on member channels 2-16");
    // Which controllers count as stopped depends on MPE, and the explanation under the toggle is
    // painted by the page, so both have to follow the switch.
    mpeToggle.onChange = [this] {
        updateCcStopWarning();
        repaint(globalPanel);
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &masterTuneKnob, &velCurveKnob, &maxVoicesBox,
                                                                        &mpeBendBox, &mpeToggle, &velocityView })
        addAndMakeVisible(c);

    profileBox.setComponentID("profileBox");
    // A heading is added whenever the group differs from the previous profile's, so profiles of
    // one group must stand together in the table or the heading appears twice. The names are
    // compared as text, since equal literals need not share an address.
    const char* group = nullptr;
    const std::vector<Profile>& list = profiles();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (group == nullptr || juce::String(group) != list[i].group) {
            group = list[i].group;
            profileBox.addSectionHeading(group);
        }
        // Ids are the table index plus one, because a combo box uses id 0 for no selection.
        profileBox.addItem(list[i].name, static_cast<int>(i) + 1);
    }
    profileBox.setSelectedId(1, juce::dontSendNotification);
    profileBox.onChange = [this] { onProfileChanged(); };
    addAndMakeVisible(profileBox);

    profileWarning.setComponentID("profileWarning");
    profileWarning.setFont(font(10.0f, false));
    profileWarning.setColour(juce::Label::textColourId, Colours::accent2);
    profileWarning.setJustificationType(juce::Justification::topLeft);
    profileWarning.setMinimumHorizontalScale(0.8f);
    profileWarning.setBorderSize(juce::BorderSize<int>(0));
    addChildComponent(profileWarning);

    setUpTextBox(ccStopWarning, "ccStopWarning", Colours::accent2);
    setUpTextBox(profileResult, "profileResult", Colours::text);
    // Both boxes start hidden, and layoutMidi() reserves height for them only while they are
    // visible. A change of visibility therefore needs a new layout.
    addChildComponent(ccStopWarning);
    addChildComponent(profileResult);

    applyProfileButton.setComponentID("applyProfile");
    applyProfileButton.setTooltip("Map this controller's knobs / faders to the selected part");
    clearMappingsButton.setComponentID("clearMappings");
    clearMappingsButton.setTooltip("Remove all MIDI learn mappings");
    addAndMakeVisible(applyProfileButton);
    addAndMakeVisible(clearMappingsButton);
    // Hidden until tick() sees an armed MIDI learn.
    addChildComponent(cancelLearnButton);

    // The false leaves ownership of the list with the page; the destructor detaches it again.
    mappingViewport.setViewedComponent(&mappingList, false);
    mappingViewport.setScrollBarsShown(true, false);
    mappingViewport.setScrollBarThickness(8);
    addAndMakeVisible(mappingViewport);

    clearAutomationButton.setTooltip("Unassign all host automation slots");
    addAndMakeVisible(clearAutomationButton);
    addAndMakeVisible(automationList);

    for (const float s : kZoomScales) {
        auto button = std::make_unique<TabButton>();
        button->caption = juce::String(juce::roundToInt(s * 100.0f)) + "%";
        button->colour = Colours::accent;
        button->onClick = [this, s] { zoomTo(s); };
        addAndMakeVisible(*button);
        // The two vectors grow together: updateZoomSelection() pairs button i with scale i.
        zoomScales.push_back(s);
        zoomButtons.push_back(std::move(button));
    }

    rescanButton.setTooltip("Rescan the user patch folder");
    addAndMakeVisible(revealUserButton);
    addAndMakeVisible(revealCapturesButton);
    addAndMakeVisible(rescanButton);

    // The first read of the state comes last, when the widgets it updates exist. Run before the
    // loop above, updateZoomSelection() would find no buttons to light.
    readFolders();
    syncMappings(true);
    updateZoomSelection();
}

SystemPage::~SystemPage()
{
    // Detaches the list while both it and the viewport are still alive, so their order of
    // destruction does not matter.
    mappingViewport.setViewedComponent(nullptr, false);
}

std::unique_ptr<Page> createSystemPage(UiContext& ctx)
{
    return std::make_unique<SystemPage>(ctx);
}

int SystemPage::editedPart() const
{
    // The clamp makes the result usable as a part index whatever the port reports; without a port
    // it is part 0.
    return ctx.port != nullptr ? std::clamp(ctx.port->editedPart(), 0, kNumParts - 1)
                                    : 0;
}

// ---- layout -----------------------------------------------------------------------------------

void SystemPage::resized()
{
    // The left column takes its width first, then the right, and the middle gets what remains, so
    // a narrow page squeezes the MIDI panel first. At width 1000 the columns are 300, 410 and 266
    // wide, starting at 6, 312 and 728. The min and max calls keep sizes from going negative.
    const int w = getWidth(), h = getHeight();
    const int a = std::max(0, w - 12), hh = std::max(0, h - 12);
    const int L = std::min(a, 300);
    const int g = std::min(6, a - L);
    const int b = a - L - g;
    const int R = std::min(b, 266);
    automationPanel = { a - R + 6, 6, R, hh };
    midiPanel = { L + g + 6, 6, b - R - std::min(6, b - R), hh };
    // The left column is split the same way: at a usable height of 600 the global panel takes 262,
    // the gap 6 and the interface panel 332.
    const int c = std::min(hh, 262);
    const int e = std::min(6, hh - c);
    globalPanel = { 6, 6, L, c };
    interfacePanel = { 6, c + e + 6, L, hh - c - e };

    // These read the panel rectangles set above, so they have to run after them.
    layoutGlobal();
    layoutInterface();
    layoutMidi();

    // "Host Automation"
    {
        const auto [x, y, W, H] = std::tuple(automationPanel.getX(), automationPanel.getY(), automationPanel.getWidth(),
                                             automationPanel.getHeight());
        // Narrow enough to stay clear of the centred panel title; its right edge stays 8 in, level
        // with the list below.
        clearAutomationButton.setBounds(x + W - 68, y + 5, 60, 18);
        // Leaves 28 pixels for the title and 8 at the bottom. In a panel 600 high, 564 remain: 532
        // for the list, a gap of 4 and 28 for the note.
        const int z = H - 16 > 20 ? H - 36 : 0;
        const int nh = std::min(28, z);
        automationList.setBounds(x + 8, y + 28, std::max(0, W - 16), (z - nh) - std::min(4, z - nh));
        automationNoteArea = { x + 8, y + 28 + z - nh, std::max(0, W - 16), nh };
    }
}

void SystemPage::layoutGlobal()
{
    // The numbers below are page coordinates with the panel's corner at (6, 6) already added, so x
    // = 16 means 10 inside the panel. Moving the panel in resized() means changing them here as
    // well. At the full height of 262, c2 is 222 and the top band e1 takes 110 of it.
    const int c = globalPanel.getHeight(), L = globalPanel.getWidth();
    const int c2 = c < 40 ? 0 : c - 40;
    const int d = std::min(c2, 12);
    const int e1 = std::min(c2, 110);
    const int f = std::max(L, 20);
    const int iw = f - 20;
    const int o = std::min(iw, 130);
    velocityView.setBounds(f - o - 4, 38, o, e1 - d < 5 ? 0 : e1 - d - 4);
    velocityLabelArea = { f - o - 4, e1 - d + 36, o, d };

    // Centres the 70-pixel knobs in the top band: with a band of 110 they start at y = 56.
    const int y = 36 + (e1 - 70) / 2;
    const int o2 = iw - o - std::min(6, iw - o);
    const int t = o2 / 2;
    masterTuneKnob.setBounds(16, y, t, 70);
    // The second knob takes the remainder, including the odd pixel when the width does not halve
    // evenly.
    velCurveKnob.setBounds(16 + t, y, o2 - t, 70);

    const int an = std::min(8, c2 - e1);
    const int y2 = e1 + an + 36;
    // A third of the width less two gaps of 6. At a panel width of 300 this is 89; the third
    // control gets what is left, 90.
    const int u = (f - 32) / 3;
    const int hb = std::min(c2 - e1 - an, 34);
    const int w1 = std::min(iw, u);
    maxVoicesBox.setBounds(16, y2, w1, hb);
    const int p = std::min(6, iw - w1);
    const int v = iw - w1 - p;
    const int w2 = std::min(v, u);
    // The toggle starts 12 pixels lower and is 12 shorter than the boxes beside it, so the three
    // share a bottom edge.
    mpeToggle.setBounds(16 + w1 + p, e1 + an + 48, w2, hb < 13 ? 0 : hb - 12);
    const int q = std::min(6, v - w2);
    mpeBendBox.setBounds(16 + w1 + p + w2 + q, y2, v - w2 - q, hb);

    // The MPE text gets at most 30 pixels of what the rows above have left, and shrinks to nothing
    // in a short panel.
    const int rest = c2 - e1 - an - hb;
    const int r = std::min(6, rest);
    mpeTextArea = { 16, y2 + hb + r, iw, std::min(30, rest - r) };
}

void SystemPage::layoutInterface()
{
    // The panel is filled from the top through take(), which never hands out more than is left, so
    // in a low panel the later items collapse to zero height instead of overlapping the frame. At
    // height 332, 292 are usable and the fixed rows use 204.
    const int B = interfacePanel.getX() + 10;
    const int top = interfacePanel.getY() + 30;
    const int H = interfacePanel.getHeight();
    const int A = H - 20 > 20 ? H - 40 : 0;
    const int iw = std::max(0, interfacePanel.getWidth() - 20);
    int remaining = A;
    int y = top;
    // Takes `want` pixels (or what is left) from the remaining height.
    const auto take = [&remaining](int want) {
        const int got = std::max(0, std::min(want, remaining));
        remaining -= got;
        return got;
    };

    const int D = take(12);
    zoomLabelArea = { B, y, iw, D };
    y += D;
    const int t1 = take(24);
    const int n = static_cast<int>(zoomButtons.size());
    // Each button gets an equal cell less a gap of 4: at a width of 280 four cells of 70 hold
    // buttons 66 wide.
    const int cw = n > 0 ? iw / n : 0;
    for (int i = 0; i < n; ++i)
        zoomButtons[static_cast<std::size_t>(i)]->setBounds(B + i * cw, y, std::max(0, cw - 4), t1);
    y += t1;

    y += take(8);
    const int H1 = take(18);
    // The row is divided from the right: REVEAL, then RESCAN, then the label in what remains. The
    // captures row below reuses the same button width so the two REVEAL buttons line up.
    const int F = std::min(iw, 62);
    revealUserButton.setBounds(B + iw - F, y, F, H1);
    const int k = iw - F;
    const int I = k - std::min(4, k);
    const int Fr = std::min(I, 62);
    rescanButton.setBounds(B + I - Fr, y, Fr, H1);
    userLabelArea = { B, y, I - Fr, H1 };
    y += H1;
    const int up = take(26);
    userPathArea = { B, y, iw, up };
    y += up;

    y += take(6);
    const int K = take(18);
    revealCapturesButton.setBounds(B + iw - F, y, F, K);
    capturesLabelArea = { B, y, k, K };
    y += K;
    const int cp = take(26);
    capturesPathArea = { B, y, iw, cp };
    y += cp;

    y += take(6);
    const int ll = take(12);
    libraryLabelArea = { B, y, iw, ll };
    y += ll;
    y += take(2);
    // Room for three lines of 15 pixels, which paintInterface() needs for its five figures in two
    // columns.
    const int sh = take(46);
    statsArea = { B, y, iw, sh };
    y += sh;

    // The load readout and the version line are placed upwards from the bottom edge. With 88
    // pixels left, the load takes the lowest 22, then come a gap of 4 and 18 for the version, and
    // the spare space stays above them.
    const int F1 = remaining;
    const int hc = std::min(22, F1);
    cpuArea = { B, y + F1 - hc, iw, hc };
    const int F2 = F1 - hc - std::min(4, F1 - hc);
    const int hv = std::min(18, F2);
    versionArea = { B, y + F2 - hv, iw, hv };
}

void SystemPage::layoutMidi()
{
    const int x = midiPanel.getX();
    const int U = x + 10;
    const int top = midiPanel.getY() + 30;
    const int H = midiPanel.getHeight();
    const int S = H - 20 > 20 ? H - 40 : 0;
    const int Q = std::max(0, midiPanel.getWidth() - 20);
    // y and remaining move in step, so y + remaining is the panel's inner bottom edge after each
    // row; the note at the end is placed by that edge.
    int remaining = S;
    int y = top;
    const auto take = [&remaining](int want) {
        const int got = std::max(0, std::min(want, remaining));
        remaining -= got;
        return got;
    };

    const int V = take(12);
    profileLabelArea = { U, y, Q, V };
    y += V;
    y += take(2);
    const int Y = take(24);
    // The button keeps up to 112 pixels and the profile box shrinks first.
    const int Wb = std::min(Q, 112);
    applyProfileButton.setBounds(U + Q - Wb, y, Wb, Y);
    profileBox.setBounds(U, y, Q - Wb - std::min(6, Q - Wb), Y);
    y += Y;

    y += take(6);
    const int pv = take(62);
    profilePreviewArea = { U, y, Q, pv };
    y += pv;
    y += take(3);
    const int pw = take(26);
    profileWarning.setBounds(U, y, Q, pw);
    y += pw;
    y += take(3);

    if (ccStopWarning.isVisible()) {
        // The text wraps to the box's width, so the width is set with a dummy height before the
        // text height is asked for. Without that the height would belong to the previous width.
        ccStopWarning.setBounds(U, y, Q, 1);
        const int hgt = take(ccStopWarning.getTextHeight() + 2);
        ccStopWarning.setBounds(U, y, Q, hgt);
        y += hgt;
        y += take(3);
    }
    if (profileResult.isVisible()) {
        profileResult.setBounds(U, y, Q, 1);
        const int th = profileResult.getTextHeight();
        // The result box is capped: text 100 pixels high gets 84 and scrolls, while very short
        // text still gets 14.
        const int hgt = take(th < 12 ? 14 : std::min(th, 82) + 2);
        profileResult.setBounds(U, y, Q, hgt);
        y += hgt;
        y += take(3);
    }

    const int Hl = take(20);
    const int cw = std::min(Q, 80);
    clearMappingsButton.setBounds(U + Q - cw, y + 1, cw, std::max(0, Hl - 2));
    learnedLabelArea = { U, y, Q - cw, Hl };
    y += Hl;
    y += take(4);

    // The note's height is set aside before the list takes the rest, so a long list cannot push it
    // out of the panel.
    const int noteHeight = std::min(30, remaining);
    const int noteY = top + S - noteHeight;
    learnNoteArea = { U, noteY, Q, noteHeight };
    // The right edge falls on the content's right edge, U + Q. paintLearnList() shortens the note
    // by 70 pixels to leave room for this button.
    cancelLearnButton.setBounds(x + Q - 54, noteY + noteHeight / 2 - 10, 64, 20);

    // What is left is divided into the column titles (up to 18), the scrolling list and a gap of 4
    // above the note.
    const int m = std::max(0, remaining - noteHeight);
    const int j = std::min(18, m - std::min(4, m));
    listHeaderArea = { U, y, Q, j };
    mappingViewport.setBounds(U, y + j, Q, m - std::min(4, m) - j);
    // The rows take their width from the viewport, so this follows its setBounds().
    layoutMappingRows();
}

void SystemPage::layoutMappingRows()
{
    // The 8 pixels are the scroll bar's thickness, kept free whether or not it shows, so the
    // columns do not shift when the list grows. Rows are 28 high: five make a list 140 high.
    const int width = std::max(10, mappingViewport.getWidth() - 8);
    mappingList.setSize(width, std::max(1, 28 * static_cast<int>(mappingRows.size())));
    for (std::size_t i = 0; i < mappingRows.size(); ++i)
        mappingRows[i]->setBounds(0, 28 * static_cast<int>(i), width, 28);
}

// ---- painting ---------------------------------------------------------------------------------

void SystemPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
    drawPanel(g, globalPanel, "Global", Colours::text);
    drawPanel(g, interfacePanel, "Interface & Library", Colours::text);
    drawPanel(g, midiPanel, "MIDI Learn / Hardware", Colours::text);
    drawPanel(g, automationPanel, "Host Automation", Colours::text);

    // The switch is stored as a float parameter, and 0.5 or more counts as on.
    const bool mpe = ctx.port != nullptr && loadParam(ctx.port->multi().params, kGlobalBase + kMpeOn) >= 0.5f;
    g.setFont(font(9.5f, false));
    if (mpe) {
        g.setColour(Colours::accent.withAlpha(0.9f));
        g.drawFittedText("MPE on: channel 1 is the master channel, notes on 2-16 get their own pitch bend, pressure "
                         "and slide.",
                         mpeTextArea, juce::Justification::centredLeft, 2, 0.9f);
    } else {
        g.setColour(Colours::textDim);
        g.drawFittedText("MPE off: standard MIDI. Turn on for Seaboard, LinnStrument, Osmose and other MPE controllers.",
                         mpeTextArea, juce::Justification::centredLeft, 2, 0.9f);
    }
    g.setColour(Colours::textDim);
    g.setFont(font(9.0f, true));
    g.drawText("VELOCITY RESPONSE", velocityLabelArea, juce::Justification::centred, true);

    g.setFont(font(9.5f, true));
    g.drawText("HARDWARE PROFILE", profileLabelArea, juce::Justification::centredLeft, true);
    paintProfilePreview(g);
    paintLearnList(g);

    if (ctx.port != nullptr) {
        g.setColour(Colours::textDim);
        g.setFont(font(9.5f, false));
        g.drawFittedText(juce::String(automationList.usedSlots()) + " of " + juce::String(AutomationList::kNumSlots)
                             + " slots used. Right-click a control > Assign Host Automation to expose it to your DAW.",
                         automationNoteArea, juce::Justification::centredLeft, 2, 0.9f);
    }
    paintInterface(g);
}

void SystemPage::paintProfilePreview(juce::Graphics& g) const
{
    // With no profile selected the preview area stays empty.
    const Profile* profile = selectedProfile();
    if (profile == nullptr)
        return;
    const juce::Rectangle<int> area = profilePreviewArea;
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(area.toFloat(), 3.0f);
    g.setFont(font(9.5f, false));
    const int k = static_cast<int>(profile->ccs.size());
    // Controls run down four columns, with the row count rounded up. Seven controls need 2 rows,
    // so control 5 lands in column 2, row 1; sixteen need 4 rows of 12 pixels, which fit the
    // 62-pixel area.
    const int rows = std::max(1, (k + 3) / 4);
    const int cw = std::max(0, area.getWidth() - 16) / 4;
    const int a = std::min(cw - 4, 34);
    for (int i = 0; i < k; ++i) {
        const int cx = area.getX() + 8 + (i / rows) * cw;
        const int cy = area.getY() + 4 + (i % rows) * 12;
        g.setColour(Colours::accent);
        g.drawText("CC" + juce::String(profile->ccs[static_cast<std::size_t>(i)]), cx, cy, a, 12,
                   juce::Justification::centredLeft, true);
        // This must pick the row just as profileParams() does, or the preview would name other
        // targets than the ones computed there.
        const int row = profile->targets.empty() ? (i & 15) : profile->targets[static_cast<std::size_t>(i)];
        g.setColour(Colours::text.withAlpha(0.85f));
        g.drawFittedText(kTargets[row & 15].name, cx + a, cy, cw - a - 4, 12, juce::Justification::centredLeft, 1, 0.75f);
    }
    if (profile->mpeBendRange > 0) {
        g.setColour(Colours::accent2);
        g.drawText("+ MPE on, bend " + juce::String(profile->mpeBendRange) + " st", area.getX() + 8, area.getY() + 3,
                   std::max(0, area.getWidth() - 16), std::max(0, area.getHeight() - 6), juce::Justification::bottomRight,
                   true);
    }
}

void SystemPage::paintLearnList(juce::Graphics& g) const
{
    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, true));
    g.drawText("LEARNED CONTROLLERS (" + juce::String(static_cast<int>(mappings.size())) + ")", learnedLabelArea,
               juce::Justification::centredLeft, true);

    const juce::Rectangle<int> hdr = listHeaderArea;
    g.setColour(juce::Colour(0xff1a1d22));
    g.fillRoundedRectangle(hdr.toFloat(), 3.0f);
    // The column offsets mirror MappingRow::resized(): with a header 400 wide, W is 392 and RANGE
    // starts at 244, where the range bar of a 392-pixel row starts too.
    const int W = std::max(0, hdr.getWidth() - 8);
    g.setFont(font(9.0f, true));
    g.setColour(Colours::textDim);
    g.drawText("PARAMETER", hdr.getX() + 6, hdr.getY(), std::max(0, W - 252), hdr.getHeight(),
               juce::Justification::centredLeft, true);
    g.drawText("CC", hdr.getX() + W - 240, hdr.getY(), 38, hdr.getHeight(), juce::Justification::centred, true);
    g.drawText("CHAN", hdr.getX() + W - 198, hdr.getY(), 44, hdr.getHeight(), juce::Justification::centred, true);
    g.drawText("RANGE (ADAPTIVE)", hdr.getX() + W - 148, hdr.getY(), 118, hdr.getHeight(), juce::Justification::centred,
               true);

    // The hint is drawn on the page beneath the viewport and inset by up to 24 pixels, less when
    // the area is small.
    if (mappings.empty()) {
        g.setColour(Colours::textDim.withAlpha(0.6f));
        g.setFont(font(11.0f, false));
        const juce::Rectangle<int> v = mappingViewport.getBounds();
        g.drawFittedText("No MIDI learn mappings.\nRight-click any knob > MIDI Learn and move a hardware control, or "
                         "apply a hardware profile above.",
                         v.reduced(std::min(24, v.getWidth() / 2), std::min(24, v.getHeight() / 2)),
                         juce::Justification::centred, 4);
    }

    // A negative index means nothing is armed; the upper check below keeps a bad index away from
    // the layout's name lookup.
    const int armed = ctx.port != nullptr ? ctx.port->armedMidiLearn() : -1;
    g.setFont(font(10.0f, false));
    const juce::Rectangle<int> note = learnNoteArea;
    if (armed >= 0 && armed < kNumParams) {
        g.setColour(Colours::accent2);
        g.drawFittedText("MIDI Learn armed: move a hardware control to map \""
                             + juce::String::fromUTF8(ParamLayout::get().displayName(armed).c_str()) + "\"",
                         note.withWidth(std::max(note.getWidth(), 70) - 70), juce::Justification::centredLeft, 2, 0.85f);
    } else {
        g.setColour(Colours::textDim);
        g.drawFittedText("MIDI Range Scaling: the full controller travel is scaled to the range shown, so a knob can "
                         "cover just the sweet spot of a parameter.",
                         note, juce::Justification::centredLeft, 2, 0.9f);
    }
}

juce::String SystemPage::loadText() const
{
    // A load of 0.123 with eight voices reads "12.3%  8v". tick() compares this text to decide on
    // a repaint, so anything added here also affects how often the readout is redrawn.
    const int voices = ctx.port != nullptr ? ctx.port->multi().voiceCount.load(std::memory_order_acquire) : 0;
    return juce::String(cpuSmoothed * 100.0f, 1) + "%  " + juce::String(voices) + "v";
}

juce::String SystemPage::versionText() const
{
    return juce::String(kProductName) + " " + versionString();
}

void SystemPage::paintInterface(juce::Graphics& g) const
{
    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, true));
    g.drawText("ZOOM", zoomLabelArea, juce::Justification::centredLeft, true);
    g.drawText("USER FOLDER", userLabelArea, juce::Justification::centredLeft, true);
    g.drawText("CAPTURES", capturesLabelArea, juce::Justification::centredLeft, true);
    g.drawText("LIBRARY", libraryLabelArea, juce::Justification::centredLeft, true);

    g.setColour(Colours::text.withAlpha(0.85f));
    g.setFont(font(10.0f, false));
    g.drawFittedText(userPath, userPathArea, juce::Justification::centredLeft, 2, 0.8f);
    g.drawFittedText(capturesPath, capturesPathArea, juce::Justification::centredLeft, 2, 0.8f);

    if (ctx.port == nullptr)
        return;
    EditorPort& proc = *ctx.port;
    // The figures are gathered on each paint. Without a patch library the patch count is 0, while
    // the wave bank and the source library are read unconditionally and must exist.
    const std::pair<const char*, int> stats[] = {
        { "Patches", proc.hasLibrary() ? proc.library().size() : 0 },
        { "DSP Waveforms", proc.multi().waveBank->getNumWaves() },
        { "Sample sources", factorySourceCount(*proc.multi().sourceLibrary) },
        { "FX Units", fx::fxTypeCount() - 1 },
        { "Filter Types", dsp::detail::kNumFilterTypes - 1 },
    };
    const int half = statsArea.getWidth() / 2;
    for (int i = 0; i < 5; ++i) {
        // Figures fill the two columns line by line, so the fifth stands alone at the left of the
        // third line.
        const juce::Rectangle<int> cell(statsArea.getX() + (i % 2) * half, statsArea.getY() + (i / 2) * 15, half - 6, 15);
        g.setColour(Colours::textDim);
        g.setFont(font(10.0f, false));
        g.drawText(stats[i].first, cell, juce::Justification::centredLeft, true);
        g.setColour(Colours::accent);
        g.setFont(font(10.0f, true));
        g.drawText(juce::String(stats[i].second), cell, juce::Justification::centredRight, true);
    }

    g.setColour(juce::Colours::white);
    g.setFont(font(13.0f, true));
    g.drawText(versionText(), versionArea, juce::Justification::centredLeft, true);
    // The engine's published rate: a host may be preparing on its own thread meanwhile.
    const double rate = proc.multi().preparedRate.load(std::memory_order_acquire);
    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, false));
    // The plug-in format actually loaded; none when the processor runs outside a plug-in wrapper.
    const juce::String format = proc.wrapperType() == juce::AudioProcessor::wrapperType_Undefined
                                    ? juce::String()
                                    : juce::String(juce::AudioProcessor::getWrapperTypeDescription(proc.wrapperType())) + "  |  ";
    g.drawText(format + juce::String(rate / 1000.0, 1) + " kHz", versionArea, juce::Justification::centredRight, true);

    const juce::Rectangle<int> c = cpuArea;
    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, true));
    // The label takes up to 32 pixels and the text up to 78 at the right; the bar gets the rest
    // and is the part that vanishes when space is short.
    const int c1 = std::min(c.getWidth(), 32);
    g.drawText("CPU", c.getX(), c.getY(), c1, c.getHeight(), juce::Justification::centredLeft, true);
    const int rest = c.getWidth() - c1;
    const int t2 = std::min(rest, 78);
    const juce::Rectangle<float> box(static_cast<float>(c.getX() + c1), static_cast<float>(c.getY() + 5),
                                     static_cast<float>(std::max(0, rest - t2)),
                                     static_cast<float>(std::max(0, c.getHeight() - 10)));
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(box, 3.0f);
    // Only the bar is limited to 100%; the text beside it shows a higher load as it is. Exactly
    // 0.5 still has the good colour and exactly 0.8 the middle one, and the fill keeps a width of
    // 2 pixels at no load.
    const float l = std::clamp(cpuSmoothed, 0.0f, 1.0f);
    g.setColour(l > 0.8f ? Colours::warn : l > 0.5f ? Colours::accent2 : Colours::good);
    g.fillRoundedRectangle(box.withWidth(std::max(l * box.getWidth(), 2.0f)), 3.0f);
    g.setColour(Colours::text);
    g.setFont(font(10.0f, true));
    g.drawText(loadText(), c.getRight() - t2, c.getY(), t2, c.getHeight(), juce::Justification::centredRight, true);
}

// ---- refresh and tick -------------------------------------------------------------------------

void SystemPage::readFolders()
{
    // The paths are kept as text so that paint does not have to look the folders up; they follow a
    // change only at the next refresh().
    userPath = PatchIO::userDataFolder().getFullPathName();
    capturesPath = FlowCapture::userFolder().getFullPathName();
}

void SystemPage::refresh()
{
    readFolders();
    syncMappings(false);
    updateProfileWarning();
    automationList.list.repaint();
    updateZoomSelection();
    followProfileOutcome();
    // The whole page is repainted now: the tick's checks start from what it shows.
    slotHash = automationList.slotHash();
    shownLoad = loadText();
    repaint();
}

void SystemPage::tick()
{
    if (ctx.port == nullptr)
        return;
    const MultiView multi = ctx.port->multi();
    ++tickCount;
    // Each tick moves the shown load a fifth of the way to the measured one: a jump from 0 to 0.5
    // reads 0.1, 0.18, 0.244 and so on. It runs on every tick, not only when the text is checked,
    // so its speed depends on the tick rate.
    cpuSmoothed = cpuSmoothed * 0.8f + multi.cpuLoad.load(std::memory_order_acquire) * 0.2f;
    // The text carries the load to a tenth of a percent, finer than the bar's pixels: an
    // unchanged text is an unchanged readout.
    if (tickCount % 6 == 0) {
        juce::String load = loadText();
        if (load != shownLoad) {
            shownLoad = std::move(load);
            // The area is cut to the page because a very small layout can place it partly outside.
            repaint(cpuArea.getIntersection(getLocalBounds()));
        }
    }

    const int armed = multi.learnRequest.load(std::memory_order_acquire);
    // Button and note are touched only when the armed parameter changes, including a change from
    // one parameter straight to another.
    if (armed != lastLearnIndex) {
        lastLearnIndex = armed;
        cancelLearnButton.setVisible(armed >= 0);
        repaint(learnNoteArea);
    }

    followProfileOutcome();
    // The slower checks share every tenth tick, since they compare whole tables rather than single
    // values.
    if (tickCount % 10 == 0) {
        // Left out while a row is dragged, because listing the mappings again could replace the
        // control the mouse is holding.
        if (!rowDragged())
            syncMappings(false);
        updateCcStopWarning();
        // A changed hash stands for a changed slot table. The list shows the slots and the page's
        // note shows their count, so both are repainted.
        const std::uint64_t h = automationList.slotHash();
        if (h != slotHash) {
            slotHash = h;
            automationList.list.repaint();
            repaint(automationNoteArea);
        }
        updateZoomSelection();
    }
}

// ---- interface & library actions --------------------------------------------------------------

void SystemPage::zoomTo(float scale)
{
    if (ctx.setZoom)
        ctx.setZoom(scale);
    // The selection is read back from the port and not taken from the requested scale, so the
    // buttons show the zoom that is stored.
    updateZoomSelection();
}

void SystemPage::updateZoomSelection()
{
    const float stored = ctx.port != nullptr ? ctx.port->zoom() : 1.0f;
    for (std::size_t i = 0; i < zoomButtons.size(); ++i) {
        const bool on = std::abs(stored - zoomScales[i]) < kZoomTolerance;
        // Only buttons whose state changes are repainted, as this also runs from tick().
        if (zoomButtons[i]->on != on) {
            zoomButtons[i]->on = on;
            zoomButtons[i]->repaint();
        }
    }
}

void SystemPage::revealUserFolder()
{
    const juce::File folder = PatchIO::userDataFolder();
    // Inside an editor the request goes through its reveal(); a page without that parent asks the
    // system's file browser directly.
    if (auto* editor = findParentComponentOfClass<OrreryEditor>())
        editor->reveal(folder);
    else
        folder.revealToUser();
}

void SystemPage::revealCapturesFolder()
{
    const juce::File folder = FlowCapture::userFolder();
    // The folder may not exist before the first capture, and a missing folder could not be opened,
    // so it is created on demand.
    if (!folder.isDirectory())
        folder.createDirectory();
    if (auto* editor = findParentComponentOfClass<OrreryEditor>())
        editor->reveal(folder);
    else
        folder.revealToUser();
}

void SystemPage::rescanLibrary()
{
    // Without a library there is nothing to scan, and the button does nothing.
    if (ctx.port == nullptr || !ctx.port->hasLibrary())
        return;
    // The scan runs first, so the views refreshed next and the patch count in the message both
    // reflect its result. A non-empty return text is added to the message after a dash.
    const juce::String skipped = ctx.port->library().rescanUser();
    if (ctx.refreshAll)
        ctx.refreshAll();
    if (ctx.notify)
        ctx.notify("User library rescanned: " + juce::String(ctx.port->library().size()) + " patches"
                   + (skipped.isEmpty() ? juce::String() : " - " + skipped));
}

} // namespace orrery::ui
