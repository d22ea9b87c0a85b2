#pragma once
// The MOD page: the edited part's modulation matrix as one scrolling list of 48 rows.
//
// Above the list: how many slots are in use, an overview strip of the 48 slots coloured by
// destination (a click scrolls to that slot's row), the display order (slot order, grouped by
// source, grouped by target; worked out when the page is shown, a sort button is pressed or the
// matrix is cleared, never while a slot is edited) and "Clear All".
//
// "Clear All" clears the edited part's whole matrix and keeps what it held; for 180 ticks of the
// page (6 s while it is shown) the button offers "Undo Clear", which puts it back. The kept copy
// belongs to the part it came from and the load it played where the Clear All applied (a change
// that arrived before the click and applied after it has the Clear All made again on what it put
// there): while another part is edited the button reads "Clear All" and clears that part; once
// the part plays another load the offer is gone; nothing is ever restored into a part or a load
// it was not taken from. The status line's words say the count where the Clear All applied.
#include "ui/pages/mod/ModRow.h"
#include "ui/pages/mod/ModSlots.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/shell/Page.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orrery::ui {

class ModPage : public Page {
public:
    static constexpr int kUndoTicks = 180;

    explicit ModPage(UiContext& ctx);

    void refresh() override;
    void tick() override;

    void setSort(ModSort mode);
    void applySort();
    // "Clear All" or "Undo Clear", whichever the button offers for the edited part.
    void clearAllOrUndo();
    bool offersUndo() const;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Viewport view;
    juce::Component rows;
    std::vector<std::unique_ptr<ModRow>> modRows;  // row i shows slot i
    std::array<int, kModSlotCount> order {};       // position -> slot
    pagekit::ActionButton sortBySource, sortByTarget, unsorted, clearAll;

    juce::Rectangle<int> panel, topBar, titleArea, header, summary, strip;
    ModSort sort = ModSort::slotOrder;
    // The Clear All the offer undoes (EditorPort::clearModMatrix; 0: none), the part it cleared and
    // the count the words say, and the status line's words for it: with the offer, and without it
    // once the offer ends. The offer stands only while the part shown is that part and it plays
    // the load the Clear All cleared (EditorPort::modClearOutcome).
    std::uint64_t clearedId = 0;
    int clearedPart = -1;
    int clearedCount = 0;
    juce::String offerWords, clearedWords;
    int countdown = 0;

private:
    // The Clear All as it last applied: its count into the words, the offer withdrawn once the
    // part plays another load.
    void followClear();
    void updateClearButton();
    void withdrawUndo();
    void offerEnded();
};

} // namespace orrery::ui
