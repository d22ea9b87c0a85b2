// The brand band: which tab row shows and which tab is current, page switching by tab, the
// underlines that follow the edited part, the patch-name box's clicks and the information text.
#include "tests/ui/shell/EditorTestKit.h"

#include "ui/look/Colours.h"
#include "ui/shell/PageTabs.h"

namespace orrery::test {
namespace {

using BrandBandTest = EditorFixture;

int currentTab(const std::array<std::unique_ptr<ui::BandTab>, 9>& tabs)
{
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->current)
            return static_cast<int>(i);
    return -1;
}

TEST_F(BrandBandTest, ShowsTheTabRowOrTheTitleOfThePage)
{
    ui::BrandBand& band = *editor->brandBand;
    editor->showPage("LAYER B");
    EXPECT_TRUE(band.partTabs[0]->isVisible());
    EXPECT_FALSE(band.multiTabs[0]->isVisible());
    EXPECT_TRUE(band.infoButton.isVisible());
    EXPECT_EQ(currentTab(band.partTabs), 3);
    EXPECT_EQ(band.partTabs[3]->caption, "B");

    editor->showPage("MULTI FX");
    EXPECT_FALSE(band.partTabs[0]->isVisible());
    EXPECT_FALSE(band.infoButton.isVisible());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(band.multiTabs[i]->isVisible());
        EXPECT_EQ(band.multiTabs[i]->current, i == 1);
    }
    EXPECT_EQ(band.title, "");

    for (const auto& [page, title] : std::vector<std::pair<juce::String, juce::String>> {
             { "BROWSER", "PATCH BROWSER" }, { "HELP", "REFERENCE GUIDE" }, { "SYSTEM", "SYSTEM" } }) {
        editor->showPage(page);
        EXPECT_EQ(band.title, title);
        EXPECT_FALSE(band.partTabs[0]->isVisible());
        EXPECT_FALSE(band.multiTabs[0]->isVisible());
        EXPECT_FALSE(band.infoButton.isVisible());
    }
}

TEST_F(BrandBandTest, TabsShowTheirPages)
{
    ui::BrandBand& band = *editor->brandBand;
    for (std::size_t i = 0; i < band.partTabs.size(); ++i) {
        editor->showPage("MAIN");
        Mouse(*band.partTabs[i]).click(10, 10);
        EXPECT_EQ(editor->currentPage, ui::kPartPages[i]) << band.partTabs[i]->caption;
        EXPECT_TRUE(editor->page(ui::kPartPages[i])->isVisible());
    }
    for (std::size_t i = 0; i < band.multiTabs.size(); ++i) {
        editor->showPage("MIXER");
        Mouse(*band.multiTabs[i]).click(10, 10);
        EXPECT_EQ(editor->currentPage, ui::kMultiPages[i]) << band.multiTabs[i]->caption;
    }
    // The captions that name another page: FOCUS is LIVE, SPLIT is STACK, the multi row's FX is MULTI FX.
    EXPECT_EQ(band.multiTabs[2]->caption, "FOCUS");
    EXPECT_EQ(juce::String(ui::kMultiPages[2]), "LIVE");
    EXPECT_EQ(juce::String(ui::kMultiPages[3]), "STACK");
    EXPECT_EQ(juce::String(ui::kMultiPages[1]), "MULTI FX");
    EXPECT_EQ(juce::String(ui::kPartPages[6]), "FX");
}

TEST_F(BrandBandTest, UnderlinesFollowTheEditedPartsSwitches)
{
    ui::BrandBand& band = *editor->brandBand;
    proc->editedPart.store(1);
    const int part = kParamsPerPart;
    auto underlines = [&] {
        band.updateUnderlines();
        juce::StringArray lit;
        for (auto& t : band.partTabs)
            if (t->underline.getAlpha() != 0)
                lit.add(t->caption);
        return lit;
    };
    EXPECT_EQ(underlines(), juce::StringArray("A"));  // a fresh part plays layer A only
    proc->uiSetParam(part + 2 * kParamsPerLayer, 1.0f);
    EXPECT_EQ(underlines(), juce::StringArray("A", "C"));
    EXPECT_EQ(band.partTabs[4]->underline, juce::Colour(0xff3fd0a0));
    proc->uiSetParam(part + kFxRackBase + 5 * kFxParamsPerRack + 3 * kFxSlotParams, 3.0f);  // Patch Common, slot 4
    proc->uiSetParam(part + kArpBase, 1.0f);
    proc->uiSetParam(part + kVortexBase, 1.0f);
    EXPECT_EQ(underlines(), juce::StringArray("VORTEX", "A", "C", "FX", "ARP"));
    EXPECT_EQ(band.partTabs[6]->underline, juce::Colour(0xff4cc3f5));
    // The other part's switches do not count.
    proc->editedPart.store(0);
    EXPECT_EQ(underlines(), juce::StringArray("A"));
}

TEST_F(BrandBandTest, PatchBoxStepsOrOpensTheBrowser)
{
    ui::BrandBand& band = *editor->brandBand;
    std::vector<int> steps;
    band.onStep = [&](int d) { steps.push_back(d); };
    editor->showPage("LAYER A");
    const auto box = band.patchBox;
    Mouse(band).click(static_cast<float>(box.getRight() - 20), static_cast<float>(box.getY() + 5));
    Mouse(band).click(static_cast<float>(box.getRight() - 20), static_cast<float>(box.getBottom() - 5));
    EXPECT_EQ(steps, (std::vector<int> { -1, 1 }));
    EXPECT_EQ(editor->currentPage, "LAYER A");
    Mouse(band).click(static_cast<float>(box.getCentreX()), static_cast<float>(box.getCentreY()));
    EXPECT_EQ(editor->currentPage, "BROWSER");
    // Multi pages: the band ignores clicks.
    editor->showPage("MIXER");
    Mouse(band).click(static_cast<float>(box.getRight() - 20), static_cast<float>(box.getY() + 5));
    Mouse(band).click(static_cast<float>(box.getCentreX()), static_cast<float>(box.getCentreY()));
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(editor->currentPage, "MIXER");
}

TEST_F(BrandBandTest, InfoCallOutDescribesThePatch)
{
    Mouse(editor->brandBand->infoButton).click(5, 5);
    ASSERT_EQ(dialogs.callOutTexts.size(), 1);
    EXPECT_EQ(dialogs.callOutTexts[0],
              "Init Patch\n\nNo description.\n\nLIBRARY: User   CATEGORY: Uncategorized\nTAGS: -");

    PatchData& r = proc->partRecords[0];
    r.name = "Glass Choir";
    r.description = "Airy voices.";
    r.library = "Factory";
    r.category = "Choirs";
    r.subCategory = "Airy";
    r.tags = { "warm", "wide" };
    EXPECT_EQ(editor->brandBand->infoText(),
              "Glass Choir\n\nAiry voices.\n\nLIBRARY: Factory   CATEGORY: Choirs / Airy\nTAGS: warm, wide");
}

// The real call-out is drawn inside the editor, not as a desktop window of its own, so its
// rounded corners and arrow need no window transparency (without a compositor a transparent
// window's corners come out black): around the box's outline the editor shows through unchanged.
TEST_F(BrandBandTest, InfoCallOutIsDrawnInsideTheEditor)
{
    editor->dialogs.showCallOut = nullptr;
    editor->showPage("MAIN");
    const auto shot = [this] { return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f); };
    const juce::Image before = shot();
    Mouse(editor->brandBand->infoButton).click(5, 5);

    juce::CallOutBox* box = nullptr;
    for (juce::Component* c : editor->content.getChildren())
        if (auto* b = dynamic_cast<juce::CallOutBox*>(c))
            box = b;
    ASSERT_NE(box, nullptr) << "no call-out inside the editor";
    EXPECT_FALSE(box->isOnDesktop());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isCurrentlyModal());  // a click elsewhere closes it
    const auto* label = dynamic_cast<juce::Label*>(box->getChildComponent(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), editor->brandBand->infoText());
    const juce::Rectangle<int> area = box->getBounds();
    EXPECT_TRUE(editor->content.getLocalBounds().contains(area)) << area.toString();

    const juce::Image after = shot();
    for (const juce::Point<int> corner : { area.getTopLeft(), area.getTopRight().translated(-1, 0),
                                           area.getBottomLeft().translated(0, -1), area.getBottomRight() - juce::Point<int>(1, 1) })
        EXPECT_EQ(after.getPixelAt(corner.x, corner.y), before.getPixelAt(corner.x, corner.y)) << corner.toString();
    // Inside, the box is opaque: below the text (the label's last units) nothing of the page
    // shows through.
    const juce::Point<int> inside = area.getPosition() + label->getBounds().getBottomRight() - juce::Point<int>(4, 4);
    EXPECT_EQ(after.getPixelAt(inside.x, inside.y), ui::Colours::panel) << inside.toString();
}

} // namespace
} // namespace orrery::test
