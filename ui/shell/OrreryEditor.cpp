#include "ui/shell/OrreryEditor.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/shell/LayerMixer.h"
#include "ui/shell/PageTable.h"
#include "ui/shell/PageTabs.h"
#include "ui/shell/bars/BrandBand.h"
#include "ui/shell/bars/TopBar.h"
#include "ui/shell/panel/PatchPanel.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr int kTooltipDelayMs = 600;
constexpr double kAspect = static_cast<double>(OrreryEditor::kBaseWidth) / OrreryEditor::kBaseHeight;

// The frame in base units.
constexpr int kSideWidth = 300;
constexpr int kFrameWidth = 1100;
constexpr int kTopBarHeight = 54;
constexpr int kBandHeight = 128;
constexpr int kPageTop = kTopBarHeight + kBandHeight;
constexpr int kPageHeightWithMixer = 624;
constexpr int kPageHeightAlone = 678;
constexpr int kMixerTop = 806;
constexpr int kMixerHeight = 54;
constexpr int kKeyboardHeight = 86;
constexpr int kStatusHeight = 22;
// The 52 white keys of notes 21..108 span 1098 of the 1100 units.
constexpr float kKeyWidth = 21.115385f;
constexpr int kLowestKey = 21;
constexpr int kHighestKey = 108;
constexpr int kMidiChannelOffset = kPartMixBase + 4;

// Window sizes are rounded: zoom 0.9 gives 1260 x 774 (a truncated product would give 1259 x 773).
int scaled(float scale, int base)
{
    return juce::roundToInt(static_cast<double>(scale) * base);
}

} // namespace

OrreryEditor::OrreryEditor(EditorPort owner)
    : EditorPort::EditorBase(owner)
    , port(owner)
    , tooltips(*this, kTooltipDelayMs)
    , audition(port.uiMidi())
{
    setLookAndFeel(&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    context.port = &port;
    context.showPage = [this](const juce::String& key) { showPage(key == "MULTI" ? juce::String("MIXER") : key); };
    context.refreshAll = [this] { refreshAll(); };
    context.notify = [this](const juce::String& text) { notify(text); };
    context.correct = [this](const juce::String& was, const juce::String& now) { correct(was, now); };
    context.followOn = [this](const juce::String& was, const juce::String& now) { followOn(was, now); };
    // The plug-in window follows the editor's size, a call to the host: made once the session is
    // free, also when the zoom is an answer checked and acted on inside it.
    context.setZoom = [this](float scale) {
        port.callHost([self = juce::Component::SafePointer<OrreryEditor>(this), scale] {
            if (self != nullptr)
                self->setBounds(self->getX(), self->getY(), scaled(scale, kBaseWidth), scaled(scale, kBaseHeight));
        });
    };

    addAndMakeVisible(content);
    content.setBounds(content.getX(), content.getY(), kBaseWidth, kBaseHeight);

    topBar = std::make_unique<TopBar>(context, *this);
    brandBand = std::make_unique<BrandBand>(context, *this);
    patchPanel = std::make_unique<PatchPanel>(context, *this);
    layerMixer = std::make_unique<LayerMixer>(context);
    brandBand->onStep = [this](int delta) { patchPanel->step(delta); };
    for (juce::Component* c : std::initializer_list<juce::Component*> { topBar.get(), brandBand.get(), patchPanel.get(),
                                                                        layerMixer.get() })
        content.addAndMakeVisible(c);

    for (const PageRow& row : pageTable()) {
        std::unique_ptr<Page> p = row.make(context);
        p->setComponentID(row.key);
        pages[row.key] = std::move(p);
    }
    for (auto& [key, p] : pages)
        content.addChildComponent(*p);

    statusLine.setComponentID("statusLine");
    statusLine.setFont(font(11.0f, false));
    statusLine.setColour(juce::Label::backgroundColourId, Colours::knobTrack);
    statusLine.setColour(juce::Label::textColourId, Colours::accent);
    statusLine.setJustificationType(juce::Justification::centredLeft);
    statusLine.setMinimumHorizontalScale(0.7f);
    statusLine.setInterceptsMouseClicks(false, false);
    content.addChildComponent(statusLine);

    setResizable(true, true);
    getConstrainer()->setFixedAspectRatio(kAspect);
    setResizeLimits(scaled(kMinZoom, kBaseWidth), scaled(kMinZoom, kBaseHeight), scaled(kMaxZoom, kBaseWidth),
                    scaled(kMaxZoom, kBaseHeight));

    // The view to open on: a state a host restored on a thread of its own may still wait for the
    // message thread's next tick, and the editor opens at its zoom and page as after that tick.
    // Zoom, page and the count of restored states come from one edit, so a state restored after
    // it shows at the next tick and is not overwritten by the page read here.
    float zoom = 1.0f;
    juce::String opening;
    {
        const auto edit = port.editSession();
        zoom = port.zoom();
        opening = takeSessionPage();
        shownRestores = port.restoredStates();
    }
    const float scale = std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : 1.0f;
    setBounds(getX(), getY(), scaled(scale, kBaseWidth), scaled(scale, kBaseHeight));

    ready = true;
    presentPage(opening);
    // What the library set aside when it was first read is told once, by the first editor opened.
    if (const juce::String setAside = port.library().takeStartNotice(); setAside.isNotEmpty())
        notify(setAside);
    port.addTickListener(this);
}

OrreryEditor::~OrreryEditor()
{
    port.removeTickListener(this);
    // No note is left hanging: the audition chord and any key held on the on-screen keyboard are
    // released before the view goes (clearing the key mappings releases the keys in use).
    audition.release();
    showKeyboard(false);
    // Another open editor may have installed its own look-and-feel since; leave that one in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void OrreryEditor::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
}

void OrreryEditor::resized()
{
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kBaseWidth);
    // Only a size within the resize limits is a zoom the user chose: a host that shrinks the view
    // to nothing while it takes it down must not leave that as the zoom the next session opens at.
    constexpr float kRounding = 0.01f;
    if (ready && scale >= kMinZoom - kRounding && scale <= kMaxZoom + kRounding) {
        port.editView(ViewEdit::zoomField, [scale](ViewEdit& view) { view.zoom = std::clamp(scale, kMinZoom, kMaxZoom); });
    }
    content.setTransform(juce::AffineTransform::scale(scale));
    patchPanel->setBounds(0, 0, kSideWidth, kBaseHeight);
    topBar->setBounds(kSideWidth, 0, kFrameWidth, kTopBarHeight);
    brandBand->setBounds(kSideWidth, kTopBarHeight, kFrameWidth, kBandHeight);
    layoutPages();
}

Page* OrreryEditor::page(const juce::String& key) const
{
    const auto it = pages.find(key);
    return it != pages.end() ? it->second.get() : nullptr;
}

void OrreryEditor::showPage(const juce::String& key)
{
    if (page(key) == nullptr)
        return;
    port.editView(ViewEdit::pageField, [this, &key](ViewEdit& view) {
        if (key == "BROWSER" && currentPage.isNotEmpty() && currentPage != key)
            view.pageBeforeBrowser = currentPage;
        view.page = key;
    });
    presentPage(key);
}

juce::String OrreryEditor::takeSessionPage()
{
    if (pages.count(port.pageName()) != 0)
        return port.pageName();
    port.editView(ViewEdit::pageField, [](ViewEdit& view) { view.page = "MAIN"; });
    return "MAIN";
}

void OrreryEditor::presentPage(const juce::String& key)
{
    Page* shown = page(key);
    if (shown == nullptr)
        return;
    currentPage = key;
    for (auto& [k, p] : pages)
        p->setVisible(k == key);
    shown->refresh();
    brandBand->update(key);
    topBar->setModeHighlight(key);
    patchPanel->followPage();
    patchPanel->rebuildCategories();
    patchPanel->runQuery();
    layoutPages();
    repaint();
}

void OrreryEditor::leaveBrowser()
{
    showPage(isPartPage(port.pageBeforeBrowser()) ? port.pageBeforeBrowser() : juce::String("MAIN"));
}

void OrreryEditor::refreshAll()
{
    shownRecord = port.partRecords()[static_cast<std::size_t>(std::clamp(port.editedPart(), 0, kNumParts - 1))];
    for (auto& [key, p] : pages)
        p->refresh();
    brandBand->update(currentPage);
    topBar->setModeHighlight(currentPage);
    patchPanel->rebuildCategories();
    patchPanel->runQuery();
    repaint();
}

void OrreryEditor::layoutPages()
{
    const Page* shown = page(currentPage);
    const bool mixer = shown != nullptr && shown->wantsLayerMixer();

    for (auto& [key, p] : pages)
        p->setBounds(kSideWidth, kPageTop, kFrameWidth, p->wantsLayerMixer() ? kPageHeightWithMixer : kPageHeightAlone);

    layerMixer->setVisible(mixer);
    layerMixer->setBounds(kSideWidth, kMixerTop, kFrameWidth, kMixerHeight);

    const int bottom = mixer ? kMixerTop : kBaseHeight;
    showKeyboard(port.keyboardVisible());
    if (keyboard != nullptr) {
        keyboard->setBounds(kSideWidth, bottom - kKeyboardHeight, kFrameWidth, kKeyboardHeight);
        keyboard->setKeyWidth(kKeyWidth);
        keyboard->setLowestVisibleKey(kLowestKey);
        keyboard->toFront(false);
    }

    const int statusBottom = port.keyboardVisible() ? bottom - kKeyboardHeight : bottom;
    statusLine.setBounds(kSideWidth, statusBottom - kStatusHeight, kFrameWidth, kStatusHeight);
    statusLine.toFront(false);
}

void OrreryEditor::showKeyboard(bool shown)
{
    if (shown && keyboard == nullptr) {
        keyboard = std::make_unique<juce::MidiKeyboardComponent>(port.keyboardState(),
                                                                 juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard->setAvailableRange(kLowestKey, kHighestKey);
        keyboard->setOctaveForMiddleC(3);
        keyboard->setMidiChannel(keyboardChannel());
        // Its drawing starts from the notes the state holds now (a controller may hold some), so
        // their release repaints them.
        keyboard->setMidiChannelsToDisplay(0xffff);
        content.addAndMakeVisible(*keyboard);
    } else if (!shown && keyboard != nullptr) {
        keyboard->clearKeyMappings();  // releases the keys held with the mouse or the computer keyboard
        keyboard.reset();
    }
}

int OrreryEditor::keyboardChannel() const
{
    const int part = std::clamp(port.editedPart(), 0, kNumParts - 1);
    const float m = loadParam(port.multi().params, part * kParamsPerPart + kMidiChannelOffset);
    return std::clamp(std::isfinite(m) ? static_cast<int>(m) : 1, 1, 16);
}

} // namespace orrery::ui
