/*
 * Assembles the page from two side columns of controls and a centre panel that holds four
 * overlapping views. The tabs and the zooms' callbacks all go through setView(), which shows one
 * view, updates the tab states, lays out and repaints. view says which of the main view and the
 * zooms is open, while showLayers separately remembers the choice between the two main views.
 * tick() keeps the visible view in step with outside changes.
 */
#include "ui/pages/main/MainPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

// Patch offsets.
constexpr int kPatchLevel = 0;
constexpr int kVoices = 2;
constexpr int kVoiceMode = 3;
constexpr int kVelCurve = 4;
constexpr int kTranspose = 5;
constexpr int kScale = 42;
constexpr int kClockSpeed = 43;
// Layer offsets (layer A only).
constexpr int kBendUp = 92;
constexpr int kBendDown = 93;
// Part mix offsets.
constexpr int kPartVolume = 0;
constexpr int kMute = 2;
constexpr int kSolo = 3;

// A fixed offset inside the edited part, read at every call.
std::function<int()> partOffset(UiContext& ctx, int offset)
{
    // The part is looked up inside the function, so a control built once moves along with the
    // edited part. The context is held by pointer and must outlive the returned function.
    return [context = &ctx, offset] { return context->port->editedPart() * kParamsPerPart + offset; };
}

juce::Rectangle<int> box(int x, int y, int w, int h) { return { x, y, std::max(w, 0), std::max(h, 0) }; }

// Fills a column from the top: each row after its gap, its height cut to what remains.
struct Column {
    // y is the next free line and bottom the limit no row may pass. take() changes y, so the order
    // of the calls is the order of the rows on screen.
    int x, y, w, bottom;
    juce::Rectangle<int> take(int gap, int height)
    {
        // With y = 80 and bottom = 100, take(10, 36) returns a row 10 high at 90, and later calls
        // return empty rows at 100 instead of spilling out of the column.
        y = std::min(y + gap, bottom);
        const int h = std::clamp(bottom - y, 0, height);
        const juce::Rectangle<int> r = box(x, y, w, h);
        y += h;
        return r;
    }
};

// Two halves of a row, each inset horizontally.
void halves(juce::Rectangle<int> row, int inset, juce::Component& left, juce::Component& right)
{
    // A row of 170 with an inset of 2 gives two boxes of 81, at 2 and 87. An odd width leaves its
    // last pixel unused.
    const int half = row.getWidth() / 2;
    left.setBounds(box(row.getX() + inset, row.getY(), half - 2 * inset, row.getHeight()));
    right.setBounds(box(row.getX() + half + inset, row.getY(), half - 2 * inset, row.getHeight()));
}

} // namespace

// The callbacks given to the zooms change the view but not showLayers, which is how the earlier
// main view comes back on closing.
MainPage::MainPage(UiContext& context)
    : Page(context)
    , globalView(context)
    , layersView(context)
    , zoneZoom(context, [this] { setView(mainView); })
    , glide(context, [this] { setView(mainView); })
{
    for (TabButton* t : { &globalTab, &layersTab, &zoneMixTab, &glideTab })
        t->colour = Colours::accent;
    globalTab.caption = "GLOBAL";
    layersTab.caption = "LAYERS";
    zoneMixTab.caption = "ZONE MIX";
    glideTab.caption = "GLIDE";
    globalTab.onClick = [this] {
        // Must come before setView(), which reads showLayers to decide what to show.
        showLayers = false;
        setView(mainView);
    };
    layersTab.onClick = [this] {
        showLayers = true;
        setView(mainView);
    };
    zoneMixTab.onClick = [this] { setView(zoneMixZoom); };
    glideTab.onClick = [this] { setView(glideZoom); };

    voices = std::make_unique<ValueBox>(ctx, patchParam(ctx, kVoices), "VOICES");
    transpose = std::make_unique<ValueBox>(ctx, patchParam(ctx, kTranspose), "TRANSPOSE");
    scale = std::make_unique<ChoiceBox>(ctx, patchParam(ctx, kScale), "SCALE");
    clockSpeed = std::make_unique<ChoiceBox>(ctx, patchParam(ctx, kClockSpeed), "CLOCK SPEED");
    voiceMode = std::make_unique<ChoiceBox>(ctx, patchParam(ctx, kVoiceMode), "VOICE MODE");
    gain = std::make_unique<Knob>(ctx, patchParam(ctx, kPatchLevel), "GAIN", Colours::accent);
    // Level, mute and solo belong to the part's mix and not to its patch, so they use partOffset()
    // with kPartMixBase instead of patchParam().
    partLevel = std::make_unique<ParamSlider>(ctx, partOffset(ctx, kPartMixBase + kPartVolume), "PART LEVEL", false,
                                              ParamSlider::Style::Fader, Colours::accent);
    mute = std::make_unique<Toggle>(ctx, partOffset(ctx, kPartMixBase + kMute), "M");
    solo = std::make_unique<Toggle>(ctx, partOffset(ctx, kPartMixBase + kSolo), "S");
    velocity = std::make_unique<Knob>(ctx, patchParam(ctx, kVelCurve), "VELOCITY", Colours::accent);
    bendDown = std::make_unique<ValueBox>(ctx, layerParam(ctx, 0, kBendDown), "BEND DOWN");
    bendUp = std::make_unique<ValueBox>(ctx, layerParam(ctx, 0, kBendUp), "BEND UP");
    arp = std::make_unique<Toggle>(ctx, arpParam(ctx, 0), "ARP");
    vortex = std::make_unique<Toggle>(ctx, vortexParam(ctx, 0), "VORTEX");

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &globalView, &layersView, &zoneZoom, &glide, &globalTab, &layersTab, voices.get(), transpose.get(),
             scale.get(), clockSpeed.get(), voiceMode.get(), gain.get(), partLevel.get(), mute.get(), solo.get(),
             &zoneMixTab, &glideTab, velocity.get(), bendDown.get(), bendUp.get(), arp.get(), vortex.get() })
        addAndMakeVisible(*c);

    // Has to come last: addAndMakeVisible() has just made all four centre views visible, and
    // setView() hides the others. It also runs resized(), which dereferences every control built
    // above.
    setView(mainView);
}

void MainPage::setView(int v)
{
    view = v;
    globalView.setVisible(v == mainView && !showLayers);
    layersView.setVisible(v == mainView && showLayers);
    zoneZoom.setVisible(v == zoneMixZoom);
    glide.setVisible(v == glideZoom);
    // The main tabs keep their state while a zoom hides them, so they are right again when it
    // closes. The zoom tabs stay visible, which allows a direct change from one zoom to the other.
    globalTab.on = !showLayers;
    layersTab.on = showLayers;
    globalTab.setVisible(v == mainView);
    layersTab.setVisible(v == mainView);
    zoneMixTab.on = v == zoneMixZoom;
    glideTab.on = v == glideZoom;
    resized();
    repaint();
}

void MainPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
    static const char* const titles[] = { "", "Zone Mix Zoom", "Glide Zoom" };
    // The main view has an empty title because its two tabs occupy that place. The clamp keeps the
    // table index in range.
    drawPanel(g, centreRect, titles[std::clamp(view, 0, 2)], Colours::text);
    // The two zoom tabs stand alone in their column: a frame shows they are buttons.
    for (const TabButton* t : { &zoneMixTab, &glideTab }) {
        // The half pixels put the one pixel outline on whole pixels. The frame is drawn here
        // because a parent paints before its children, so the tab's own drawing lands on top.
        const auto r = t->getBounds().toFloat().reduced(0.5f, 1.5f);
        g.setColour(Colours::panelLight);
        g.fillRoundedRectangle(r, 4.0f);
        g.setColour(Colours::panelEdge);
        g.drawRoundedRectangle(r, 4.0f, 1.0f);
    }
}

void MainPage::resized()
{
    const int W = getWidth(), H = getHeight();

    // Columns: 190 left, 190 right, the centre between them, gaps of 10.
    const auto inner = box(10, 10, W - 20, H - 20);
    // The left column is served first, then the right, and the centre gets the rest. With W = 1000
    // the left spans 10 to 200, the centre 210 to 790 and the right 800 to 990.
    const int leftW = std::min(190, inner.getWidth());
    const int restX = inner.getX() + leftW + 10;
    const int restW = std::max(inner.getRight() - restX, 0);
    const int rightW = std::min(190, restW);
    const int rightX = restX + restW - rightW;
    centreRect = box(restX, inner.getY(), restW - rightW - 10, inner.getHeight());

    // The rows and gaps add up to 336, so from a page height of 364 upwards every row has its full
    // height; below that the bottom rows shrink first.
    Column left { inner.getX() + 10, inner.getY() + 4, std::max(leftW - 20, 0), inner.getBottom() - 4 };
    halves(left.take(0, 44), 2, *voices, *transpose);
    scale->setBounds(left.take(10, 36));
    clockSpeed->setBounds(left.take(8, 36));
    voiceMode->setBounds(left.take(8, 36));
    gain->setBounds(left.take(8, 78));
    partLevel->setBounds(left.take(6, 40));
    halves(left.take(0, 26), 8, *mute, *solo);

    Column right { rightX + 10, inner.getY() + 4, std::max(rightW - 20, 0), inner.getBottom() - 4 };
    zoneMixTab.setBounds(right.take(0, 34));
    glideTab.setBounds(right.take(10, 34));
    velocity->setBounds(right.take(10, 80));
    halves(right.take(8, 44), 2, *bendDown, *bendUp);
    arp->setBounds(right.take(14, 26));
    vortex->setBounds(right.take(8, 26));

    const int cx = centreRect.getX(), cy = centreRect.getY(), cw = centreRect.getWidth(), ch = centreRect.getHeight();
    // The middle of the panel: the tabs end at m - 2 and start at m + 2, leaving a gap of 4.
    const int m = cx + 10 + (cw - 20) / 2;
    globalTab.setBounds(m - 122, cy + 12, 120, 26);
    layersTab.setBounds(m + 2, cy + 12, 120, 26);
    // Both main views get the same area, as do both zooms below, because setView() shows one at a
    // time. Hidden views are laid out too and need nothing more when they appear.
    globalView.setBounds(box(cx + 10, cy + 40, cw - 20, ch - 50));
    layersView.setBounds(box(cx + 10, cy + 40, cw - 20, ch - 50));
    zoneZoom.setBounds(box(cx + 14, cy + 36, cw - 28, ch - 50));
    glide.setBounds(box(cx + 14, cy + 36, cw - 28, ch - 50));
}

void MainPage::refresh()
{
    // Done even while the zoom is hidden, unlike in tick(), so that it already matches the axis
    // when opened.
    zoneZoom.followAxis();
    repaint();
}

void MainPage::tick()
{
    // Hidden wave views are skipped, and they catch up at the first tick after the layers view is
    // shown.
    if (layersView.isVisible())
        layersView.followSources();
    // The axis can change under the zoom (a patch load, automation); its fader row follows.
    if (view == zoneMixZoom)
        zoneZoom.followAxis();
}

} // namespace orrery::ui
