#include "ui/pages/mod/ModPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

namespace {

int nonNegative(int v) { return std::max(v, 0); }

const char* const kClearTip = "Clear every slot of this part's matrix";
const char* const kUndoTip = "Put back the slots Clear All cleared in this part's matrix";

juce::String clearedSlots(int used)
{
    return "Cleared " + juce::String(used) + " modulation slot" + (used == 1 ? "" : "s");
}

juce::String offering(const juce::String& cleared)
{
    return cleared + " - click Undo Clear to restore";
}

} // namespace

ModPage::ModPage(UiContext& context)
    : Page(context)
    , sortBySource("Sort by Source", [this] { setSort(ModSort::bySource); })
    , sortByTarget("Sort by Target", [this] { setSort(ModSort::byTarget); })
    , unsorted("Unsorted", [this] { setSort(ModSort::slotOrder); })
    , clearAll("Clear All", [this] { clearAllOrUndo(); })
{
    rows.setSize(1, kModSlotCount * ModRow::kHeight);
    for (int s = 0; s < kModSlotCount; ++s) {
        auto row = std::make_unique<ModRow>(ctx, s);
        row->onCleared = [this] { rows.repaint(); };
        rows.addAndMakeVisible(*row);
        modRows.push_back(std::move(row));
    }
    view.setViewedComponent(&rows, false);
    view.setScrollBarsShown(true, false);
    view.setScrollBarThickness(10);
    view.setSingleStepSizes(ModRow::kHeight, ModRow::kHeight);
    addAndMakeVisible(view);

    sortBySource.setTooltip("Group used slots by modulation source (display order only)");
    sortByTarget.setTooltip("Group used slots by destination (display order only)");
    unsorted.setTooltip("Show slots in slot order");
    clearAll.setTooltip(kClearTip);
    for (pagekit::ActionButton* b : { &sortBySource, &sortByTarget, &unsorted }) {
        b->colour = Colours::accent;
        addAndMakeVisible(*b);
    }
    clearAll.colour = Colours::warn;
    addAndMakeVisible(clearAll);

    unsorted.hasColour = true;
    applySort();
}

void ModPage::setSort(ModSort mode)
{
    sort = mode;
    sortBySource.hasColour = mode == ModSort::bySource;
    sortByTarget.hasColour = mode == ModSort::byTarget;
    unsorted.hasColour = mode == ModSort::slotOrder;
    for (pagekit::ActionButton* b : { &sortBySource, &sortByTarget, &unsorted })
        b->repaint();
    applySort();
}

void ModPage::applySort()
{
    order = modDisplayOrder(ctx.port->multi().params, ctx.port->editedPart(), sort);
    const int width = rows.getWidth();
    for (int i = 0; i < kModSlotCount; ++i) {
        ModRow& row = *modRows[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        row.setBounds(0, i * ModRow::kHeight, width, ModRow::kHeight);
        const bool odd = (i % 2) == 1;
        if (row.stripe != odd) {
            row.stripe = odd;
            row.repaint();
        }
    }
}

void ModPage::refresh()
{
    applySort();
    for (auto& row : modRows)
        row->tick();
    updateClearButton();
    repaint();
}

void ModPage::tick()
{
    const auto visible = view.getViewArea();
    for (auto& row : modRows)
        if (row->getBounds().intersects(visible))
            row->tick();
    if (countdown > 0 && --countdown == 0)
        withdrawUndo();
    updateClearButton();
}

void ModPage::withdrawUndo()
{
    clearedId = 0;
    clearedPart = -1;
    countdown = 0;
    offerEnded();
}

void ModPage::offerEnded()
{
    // The offer is gone: the count alone follows the words that offered it, for a time of its
    // own, also where those words had their time while the offer stood (it counts MOD's ticks
    // alone, and the line counts time).
    if (offerWords.isNotEmpty() && ctx.followOn)
        ctx.followOn(offerWords, clearedWords);
    offerWords = {};
}

bool ModPage::offersUndo() const
{
    return clearedId != 0 && clearedPart == ctx.port->editedPart();
}

void ModPage::followClear()
{
    if (clearedId == 0)
        return;
    // Where the Clear All last applied: at its click, or made again on what a change that arrived
    // before it left. Read in one edit of the session, so that a change a host thread applied is
    // seen whole: the load and the count it cleared there, and the load the part plays now.
    EditorPort::ModClear at;
    bool stands = false;
    {
        const auto edit = ctx.port->editSession();
        at = ctx.port->modClearOutcome(clearedId);
        stands = at.id != 0 && ctx.port->partLoad(at.part) == at.load;
    }
    // The words say the count where it was decided.
    if (at.id != 0 && at.used != clearedCount) {
        const juce::String now = clearedSlots(at.used);
        if (ctx.correct) {
            if (offerWords.isNotEmpty())
                ctx.correct(offerWords, offering(now));
            ctx.correct(clearedWords, now);
        }
        if (offerWords.isNotEmpty())
            offerWords = offering(now);
        clearedWords = now;
        clearedCount = at.used;
    }
    // The offer lives as long as what it can put back: once the part plays another load than the
    // one the Clear All cleared, it is gone for good.
    if (!stands)
        withdrawUndo();
}

void ModPage::updateClearButton()
{
    followClear();
    const bool undo = offersUndo();
    if (!undo)
        offerEnded();
    const juce::String label = undo ? "Undo Clear" : "Clear All";
    if (clearAll.label != label || clearAll.hasColour != undo) {
        clearAll.label = label;
        clearAll.hasColour = undo;
        clearAll.setTooltip(undo ? kUndoTip : kClearTip);
        clearAll.repaint();
    }
}

void ModPage::clearAllOrUndo()
{
    EditorPort& proc = *ctx.port;
    // What the button offered as it was clicked (the tick keeps it in step with the part shown).
    if (clearAll.hasColour && clearedId != 0) {
        // The offer is an answer to the Clear All it follows: it puts back what that Clear All
        // cleared while the part plays the load it cleared, checked and done in one step by the
        // processor (and, made again after a change that arrived before it, only into that load).
        const std::uint64_t id = clearedId;
        offerWords = {};
        withdrawUndo();
        juce::String why;
        const bool restored = proc.undoModClear(id, &why);
        if (ctx.notify && (restored || why.isNotEmpty()))
            ctx.notify(restored ? juce::String("Restored the mod matrix") : why);
    } else {
        const int part = proc.editedPart();
        const EditorPort::ModClear done = proc.clearModMatrix(part);
        if (done.id != 0) {
            offerEnded();
            clearedId = done.id;
            clearedPart = done.part;
            clearedCount = done.used;
            countdown = kUndoTicks;
            clearedWords = clearedSlots(done.used);
            offerWords = offering(clearedWords);
            if (ctx.notify)
                ctx.notify(offerWords);
        }
    }
    updateClearButton();
    applySort();
    repaint();
}

void ModPage::mouseDown(const juce::MouseEvent& e)
{
    const int x = e.getPosition().x, y = e.getPosition().y;
    if (x < strip.getX() || x >= strip.getRight() || y < strip.getY() - 4 || y >= strip.getBottom() + 4)
        return;
    const int s = std::min((x - strip.getX()) * kModSlotCount / std::max(strip.getWidth(), 1), kModSlotCount - 1);
    const int position = static_cast<int>(std::find(order.begin(), order.end(), s) - order.begin());
    view.setViewPosition(0, std::max(0, ModRow::kHeight * position + ModRow::kHeight / 2 - view.getHeight() / 2));
}

void ModPage::paint(juce::Graphics& g)
{
    const int part = ctx.port->editedPart();
    const ParamStore& store = ctx.port->multi().params;

    g.fillAll(Colours::background);
    // The top bar shares the title strip: the title keeps to its left end, the summary, the
    // overview strip and the buttons follow it.
    drawPanel(g, panel, juce::String(), Colours::text);
    g.setColour(Colours::sectionBar);
    g.fillRect(topBar);
    g.setColour(Colours::text);
    g.setFont(font(11.5f, true));
    g.drawText("MOD MATRIX", titleArea.withTrimmedLeft(std::min(8, titleArea.getWidth())),
               juce::Justification::centredLeft, true);

    const int used = usedModSlots(store, part);
    g.setColour(used > 0 ? Colours::text : Colours::textDim);
    g.setFont(font(11.5f, false));
    g.drawText("Part " + juce::String(part + 1) + "   " + juce::String(used) + " / " + juce::String(kModSlotCount)
                   + " slots used",
               summary, juce::Justification::centredLeft, true);

    const float cell = static_cast<float>(strip.getWidth()) / static_cast<float>(kModSlotCount);
    for (int s = 0; s < kModSlotCount; ++s) {
        juce::Colour c(0xff111316);
        if (modSlotUsed(store, part, s)) {
            const int t = static_cast<int>(loadParam(store, modSlotParamIndex(part, s, 3)));
            c = modDestinationColour(t).withAlpha(modSlotOn(store, part, s) ? 0.9f : 0.4f);
        }
        g.setColour(c);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(strip.getX()) + static_cast<float>(s) * cell,
                                          static_cast<float>(strip.getY()), std::max(cell - 1.0f, 0.0f),
                                          static_cast<float>(strip.getHeight())));
    }

    g.setFont(font(10.0f, true));
    g.setColour(Colours::textDim);
    const auto cells = ModRow::columns(header.getWidth(), header.getHeight());
    for (int c = 0; c < ModRow::numColumns; ++c) {
        const bool leftAligned = c >= ModRow::source && c <= ModRow::target;
        auto r = cells[static_cast<std::size_t>(c)].translated(header.getX(), header.getY());
        if (leftAligned)
            r = r.withTrimmedLeft(std::min(4, r.getWidth()));
        g.drawText(ModRow::kHeaders[c], r,
                   leftAligned ? juce::Justification::centredLeft : juce::Justification::centred, false);
    }
    g.setColour(Colours::panelEdge);
    g.fillRect(header.getX(), header.getBottom() - 1, header.getWidth(), header.getHeight() > 0 ? 1 : 0);
}

void ModPage::resized()
{
    const int W = getWidth(), H = getHeight();
    panel = { 6, 6, nonNegative(W - 12), nonNegative(H - 12) };
    const int IW = W - 12 <= 20 ? 0 : W - 32;
    const int IH = H - 12 <= 8 ? 0 : H - 20;
    const int BH = std::min(IH, 20);

    // Top bar, from the right: Clear All, then the sort buttons, then the strip and the summary.
    int spanX = 16 + std::min(IW, 140);
    int spanRight = 16 + IW;
    auto fromRight = [&](int width) {
        const int w = std::min(width, nonNegative(spanRight - spanX));
        spanRight -= w;
        return juce::Rectangle<int>(spanRight, 10, w, BH);
    };
    clearAll.setBounds(fromRight(92));
    fromRight(14);
    unsorted.setBounds(fromRight(80));
    fromRight(4);
    sortByTarget.setBounds(fromRight(108));
    fromRight(4);
    sortBySource.setBounds(fromRight(108));
    fromRight(16);
    const int left = nonNegative(spanRight - spanX);
    topBar = { 16, 10, IW, BH };
    titleArea = { 16, 10, std::min(IW, 140), BH };
    summary = { spanX, 10, std::min(left, 190), BH };
    strip = { summary.getRight(), 10 + (BH - 8) / 2, nonNegative(spanRight - summary.getRight()), std::min(BH, 8) };

    const int headerY = 10 + BH + std::min(8, IH - BH);
    header = { 16, headerY, IW, 18 };
    view.setBounds(16, headerY + 20, IW, nonNegative(IH - 54));
    rows.setSize(nonNegative(view.getWidth() - view.getScrollBarThickness()), kModSlotCount * ModRow::kHeight);
    applySort();
}

} // namespace orrery::ui
