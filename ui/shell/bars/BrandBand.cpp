/*
 * Draws the band with the wordmark, the patch box and the page tabs, and turns clicks on it into
 * page changes, patch steps or the information box. update() takes a page key and decides between
 * the part tabs, the multi tabs and a plain title; paint() and mouseDown() then work from that
 * state, from the editor's current page and from patchBox, which resized() sets. tick() picks up
 * what changes without a page change: the underlines, read from the parameter store, and the
 * edited part's patch name. Until the first update() no tab is visible.
 */
#include "ui/shell/bars/BrandBand.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTabs.h"

#include <algorithm>

namespace orrery::ui {

namespace {

// Width in pixels of the strip at the patch box's right end where a click steps the patch instead
// of opening the browser.
constexpr int kArrowZone = 40;

// What each part tab's underline follows: a switch of the edited part (lit at >= 0.5), any of
// the 24 part effect slots holding an effect (type > 0.5), or nothing.
struct PartTabRule {
    // Offset 0 is a real switch, the one tab A follows, so "none" has to be negative.
    int offset;          // part offset of the switch; -1 for none
    bool anyEffectSlot;  // lit when any part effect slot holds an effect
    juce::uint32 colour;
};
constexpr juce::uint32 kAccent = 0xff4cc3f5;
// Read by tab index, so the rows must keep the order of kPartTabs and kPartPages.
constexpr std::array<PartTabRule, 9> kUnderlines = { {
    { kVortexBase, false, kAccent },                           // VORTEX
    { -1, false, 0 },                                          // MAIN
    { 0 * kParamsPerLayer, false, BrandBand::kLayerOnColour },  // A
    { 1 * kParamsPerLayer, false, BrandBand::kLayerOnColour },  // B
    { 2 * kParamsPerLayer, false, BrandBand::kLayerOnColour },  // C
    { 3 * kParamsPerLayer, false, BrandBand::kLayerOnColour },  // D
    { -1, true, kAccent },                                     // FX
    { kArpBase, false, kAccent },                              // ARP
    { -1, false, 0 },                                          // MOD
} };

// The page titles drawn in place of the tabs.
struct PageTitle {
    const char* page;
    const char* title;
};
constexpr PageTitle kTitles[] = { { "SYSTEM", "SYSTEM" }, { "HELP", "REFERENCE GUIDE" }, { "BROWSER", "PATCH BROWSER" } };

} // namespace

BandTab::BandTab()
{
    // paint() picks the fill by isMouseOver(), so the tab has to be redrawn when the mouse enters
    // or leaves.
    setRepaintsOnMouseActivity(true);
}

void BandTab::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

// The body runs 3 pixels below the caption area and the underline covers the bottom 4. A tab of
// 104 by 32 gets a body 101 wide and 31 high, a caption 28 high and an underline from y 28 to 32.
// The clamps keep sizes from going negative on a tab without bounds.
void BandTab::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(std::max(getWidth() - 3, 0));
    const int b = std::max(std::max(getHeight(), 0) - 4, 0);
    const juce::Rectangle<float> body(1.5f, 0.0f, w, static_cast<float>(std::max(b + 3, 0)));
    if (current)
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffa6e6ff), 0.0f, 0.0f, juce::Colour(0xff3fb5e8), 0.0f,
                                               static_cast<float>(b), false));
    else
        g.setColour(isMouseOver() ? juce::Colour(0xff3b4154) : juce::Colour(0xff2c3142));
    g.fillRoundedRectangle(body, 3.0f);

    g.setColour(current ? juce::Colour(0xff10202c) : Colours::text);
    g.setFont(font(13.0f, true));
    g.drawText(caption, juce::Rectangle<float>(1.5f, 0.0f, w, static_cast<float>(b)), juce::Justification::centred, true);

    // A fully transparent colour stands for "no underline"; updateUnderlines() sets it for an
    // unlit tab.
    if (underline.getAlpha() != 0) {
        g.setColour(underline);
        g.fillRect(3.5f, static_cast<float>(getHeight() - 4), w - 4.0f, 4.0f);
    }
}

BrandBand::BrandBand(UiContext& ctx, OrreryEditor& owner)
    : context(ctx)
    , editor(owner)
    , infoButton(IconButton::Icon::Info, [this] { showInfo(); }, "Patch information")
{
    for (std::size_t i = 0; i < partTabs.size(); ++i) {
        auto tab = std::make_unique<BandTab>();
        tab->caption = kPartTabs[i];
        // The click opens the page key, not the caption: "A" opens "LAYER A", and the "FX" of the
        // multi row opens "MULTI FX". The lambda holds its own copy of the key.
        tab->onClick = [this, key = juce::String(kPartPages[i])] { editor.showPage(key); };
        partTabs[i] = std::move(tab);
    }
    for (std::size_t i = 0; i < multiTabs.size(); ++i) {
        auto tab = std::make_unique<BandTab>();
        tab->caption = kMultiTabs[i];
        tab->onClick = [this, key = juce::String(kMultiPages[i])] { editor.showPage(key); };
        multiTabs[i] = std::move(tab);
    }
    for (auto& t : partTabs)
        addChildComponent(*t);
    for (auto& t : multiTabs)
        addChildComponent(*t);
    addAndMakeVisible(infoButton);
}

// Everything is placed from the middle of the band. Nine part tabs 106 apart and 104 wide span 952
// pixels, hence the start 477 left of the middle; four multi tabs 130 apart and 128 wide span 518,
// hence 260.
void BrandBand::resized()
{
    const int half = getWidth() / 2;
    const int h = getHeight();
    patchBox = { half - 300, 60, 600, 38 };
    infoButton.setBounds(half - 292, 67, 26, 24);
    for (std::size_t i = 0; i < partTabs.size(); ++i)
        partTabs[i]->setBounds(half - 477 + 106 * static_cast<int>(i), h - 32, 104, 32);
    for (std::size_t i = 0; i < multiTabs.size(); ++i)
        multiTabs[i]->setBounds(half - 260 + 130 * static_cast<int>(i), h - 32, 128, 32);
}

// The row shown follows editor.currentPage, while the title and the highlighted tab follow the
// argument, so the editor's current page must already be the one passed in.
void BrandBand::update(const juce::String& page)
{
    const bool multi = isMultiPage(editor.currentPage);
    title = {};
    for (const PageTitle& t : kTitles)
        if (page == t.page)
            title = t.title;
    const bool normal = title.isEmpty();

    infoButton.setVisible(normal && !multi);
    for (std::size_t i = 0; i < partTabs.size(); ++i) {
        partTabs[i]->setVisible(normal && !multi);
        partTabs[i]->current = page == kPartPages[i];
    }
    for (std::size_t i = 0; i < multiTabs.size(); ++i) {
        multiTabs[i]->setVisible(multi);
        multiTabs[i]->current = page == kMultiPages[i];
    }
    updateUnderlines();
    for (auto& t : partTabs)
        t->repaint();
    for (auto& t : multiTabs)
        t->repaint();
    // Remembered so that the next tick() doesn't repaint the box for a name this repaint already
    // shows.
    shownName = editedRecord().name;
    repaint();
}

// The clamp keeps the index inside the records even if the edited part is out of range; -1 would
// give the first part's record.
const PatchData& BrandBand::editedRecord() const
{
    const int p = std::clamp(editor.port.editedPart(), 0, kNumParts - 1);
    return editor.port.partRecords()[static_cast<std::size_t>(p)];
}

void BrandBand::updateUnderlines()
{
    const int p = editor.port.editedPart();
    const ParamStore& store = editor.port.multi().params;
    // Offsets count from the start of the edited part's block: with p = 1, tab C reads
    // kParamsPerPart + 2 * kParamsPerLayer.
    auto v = [&](int offset) { return loadParam(store, p * kParamsPerPart + offset); };

    for (std::size_t i = 0; i < partTabs.size(); ++i) {
        const PartTabRule& rule = kUnderlines[i];
        bool lit = false;
        // An out-of-range part reads no parameter and leaves every tab unlit.
        if (p >= 0 && p < kNumParts) {
            lit = rule.offset >= 0 && v(rule.offset) >= 0.5f;
            // Slots are counted straight through all racks of the part, and the scan ends at the
            // first one holding an effect.
            for (int k = 0; rule.anyEffectSlot && k < kFxRacksPerPart * kFxSlotsPerRack && !lit; ++k)
                lit = v(kFxRackBase + kFxSlotParams * k) > 0.5f;
        }
        const juce::Colour c(lit ? rule.colour : 0u);
        // tick() comes through here too, so a tab is repainted only when its colour changes.
        if (partTabs[i]->underline != c) {
            partTabs[i]->underline = c;
            partTabs[i]->repaint();
        }
    }
}

void BrandBand::tick()
{
    updateUnderlines();
    // Only a new name repaints the box: the band's gradient and wordmark are drawn under it.
    const std::string& name = editedRecord().name;
    if (name != shownName) {
        shownName = name;
        repaint(patchBox.getIntersection(getLocalBounds()));
    }
}

// Letters are laid out one by one to put 19 units of extra space after each, which the scaling
// widens to 23.75 pixels. The path is scaled first and measured afterwards, so the shift centres
// the final outline on the band's middle and on y = 34; the space after the last letter has no
// outline and doesn't pull it aside.
juce::Path BrandBand::wordmark() const
{
    const juce::Font f(44.0f, juce::Font::plain);
    juce::Path path;
    float advance = 0.0f;
    for (const char letter : juce::String("TESSELLA")) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(f, juce::String::charToString(letter), advance, 0.0f);
        juce::Path outline;
        glyphs.createPath(outline);
        path.addPath(outline);
        advance += f.getStringWidthFloat(juce::String::charToString(letter)) + 19.0f;
    }
    path.applyTransform(juce::AffineTransform::scale(1.25f, 0.82f));
    const auto scaled = path.getBounds();
    path.applyTransform(juce::AffineTransform::translation(static_cast<float>(getWidth() / 2) - scaled.getCentreX(),
                                                           34.0f - scaled.getCentreY()));
    return path;
}

void BrandBand::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setGradientFill(juce::ColourGradient(Colours::bandTop, 0.0f, 0.0f, Colours::bandBottom, 0.0f,
                                           static_cast<float>(h), false));
    g.fillAll();

    g.setColour(juce::Colour(0xffe9ebf6));
    g.strokePath(wordmark(), juce::PathStrokeType(2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour(juce::Colour(0xd9ffffff));
    g.setFont(font(11.5f, false));
    g.drawText("H  Y  B  R  I  D     S  Y  N  T  H", juce::Rectangle<int>(50, 70, 200, 16), juce::Justification::centred,
               false);

    const float s = static_cast<float>(w - 163);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffc8eeff), s + 12.0f, 47.0f, juce::Colour(0xff1a3a7a), s + 46.0f,
                                           83.0f, true));
    g.fillEllipse(s, 37.0f, 46.0f, 46.0f);
    g.setColour(juce::Colour(0xb2ffffff));
    // The ring shares the disc's centre, at s + 23 and y = 60.
    g.drawEllipse(s - 14.0f, 47.0f, 74.0f, 26.0f, 1.3f);

    if (title.isNotEmpty()) {
        g.setColour(juce::Colours::white);
        g.setFont(font(20.0f, true));
        const int th = std::min(h, 40);
        g.drawText(title, juce::Rectangle<int>(0, h - th, w, th), juce::Justification::centred, false);
        return;
    }
    if (isMultiPage(editor.currentPage))
        return;

    g.setColour(juce::Colour(0xff15171c));
    g.fillRoundedRectangle(patchBox.toFloat(), 6.0f);

    const PatchData& record = editedRecord();
    g.setColour(Colours::accent);
    g.setFont(font(20.0f, false));
    // The 48 pixels left free on each side clear the information button, which ends 34 pixels into
    // the box, and the 40-pixel arrow zone. A long name stays on one line and is squeezed to no
    // less than 0.7 of its width before it is cut.
    g.drawFittedText(juce::String::fromUTF8(record.name.c_str()),
                     juce::Rectangle<int>(patchBox.getX() + 48, patchBox.getY(), std::max(patchBox.getWidth() - 96, 0),
                                          std::max(patchBox.getHeight(), 0)),
                     juce::Justification::centred, 1, 0.7f);

    g.setColour(Colours::text);
    const float n = static_cast<float>(patchBox.getRight() - 22);
    const float o = static_cast<float>(patchBox.getY()) + static_cast<float>(patchBox.getHeight()) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(n - 7.0f, o - 3.0f, n + 7.0f, o - 3.0f, n, o - 11.0f);
    arrows.addTriangle(n - 7.0f, o + 3.0f, n + 7.0f, o + 3.0f, n, o + 11.0f);
    g.fillPath(arrows);
}

void BrandBand::mouseDown(const juce::MouseEvent& e)
{
    // The multi pages don't draw the patch box, so a click where it would be does nothing.
    if (isMultiPage(editor.currentPage))
        return;
    const juce::Point<int> at = e.getPosition();
    if (!patchBox.contains(at))
        return;
    if (at.x > patchBox.getRight() - kArrowZone) {
        if (onStep)
            onStep(at.y < patchBox.getY() + patchBox.getHeight() / 2 ? -1 : 1);
        // A click in the arrow zone ends here even with no onStep set, so it doesn't open the
        // browser. The box spans y 60 to 98: above 79 steps by -1, from 79 down by 1.
        return;
    }
    editor.showPage("BROWSER");
}

// Builds the text from the edited part's record. An empty description or tag list gets a
// placeholder, while an empty subcategory drops out together with its slash.
juce::String BrandBand::infoText() const
{
    const PatchData& r = editedRecord();
    auto str = [](const std::string& s) { return juce::String::fromUTF8(s.c_str()); };
    juce::StringArray tags;
    for (const std::string& t : r.tags)
        tags.add(str(t));
    return str(r.name) + "\n\n" + (r.description.empty() ? juce::String("No description.") : str(r.description))
           + "\n\nLIBRARY: " + str(r.library) + "   CATEGORY: " + str(r.category)
           + (r.subCategory.empty() ? juce::String() : " / " + str(r.subCategory))
           + "\nTAGS: " + (tags.isEmpty() ? juce::String("-") : tags.joinIntoString(", "));
}

void BrandBand::showInfo()
{
    auto label = std::make_unique<juce::Label>();
    // The label keeps the text as it is at the click; a patch loaded while the box is open doesn't
    // change it.
    label->setText(infoText(), juce::dontSendNotification);
    label->setColour(juce::Label::textColourId, Colours::accent);
    label->setFont(font(14.0f, false));
    label->setJustificationType(juce::Justification::topLeft);
    label->setSize(460, 180);
    editor.showCallOut(std::move(label), infoButton);
}

} // namespace orrery::ui
