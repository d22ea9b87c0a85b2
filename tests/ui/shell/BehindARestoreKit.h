#pragma once
// The user at the editor and a host that restores a state on a thread of its own, held at its file
// work while the user acts (HeldChange): a real processor with the instrument's editor, the library
// patches "Lead" (shape 0.2), "Pad X" (0.9) and "Bell" (0.4), and a state whose parts 1 and 3 play
// "Pad X" and which shows part 1, locking nothing. The user's entry points here are the editor's
// own: clicks on the menu, the side panel, the header and the pages' widgets.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/voice/LayerOffsets.h"
#include "tests/engine/processor/HeldChange.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/shell/PageTabs.h"
#include "ui/widgets/ParamWidget.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orrery::test {

class BehindARestore : public EditorFixture {
protected:
    static constexpr int kShape = layerparam::shape;  // layer A's shape: a mark of the sound a part plays
    static constexpr int kLevel = kPartMixBase + 0;   // a part's level on MIXER, dB: no patch sets it
    static constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
    static constexpr int kActedOn = 2;                    // part 3; the restored state shows part 1
    static constexpr int kActedShape = kActedOn * kParamsPerPart + kShape;

    BehindARestore()
    {
        proc->library->setFactoryPatches({ makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f } }),
                                           makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
        proc->loadPatch(0, kPad);
        proc->loadPatch(kActedOn, kPad);
        proc->getStateInformation(state);
    }

    // Parts 1 and 3 play "Lead"; the user shows part 3 by its header button, on MAIN.
    void leadOnPartThreeShown()
    {
        proc->loadPatch(0, kLead);
        proc->loadPatch(kActedOn, kLead);
        editor->showPage("MAIN");
        Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
        ticks(1);
        editor->notify({});
        ASSERT_EQ(proc->editedPart.load(), kActedOn);
    }
    // "Bell" in the utility menu's clipboard, in MIXER's and, varied, in the history; the shape of
    // that variation.
    float bellInTheClipboardsAndTheHistory()
    {
        proc->loadPatch(kActedOn, kBell);
        proc->setEditedPart(kActedOn);
        ticks(1);
        menu("Copy Patch");
        editor->showPage("MIXER");
        Mouse(mixer().copyPartButton).click(10, 10);
        editor->showPage("MAIN");
        vary("Subtle Variation");
        EXPECT_EQ(proc->variations.size(), 1u);
        return proc->variations.empty() ? 0.0f : proc->variations.back().get(kShape);
    }

    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    void vary(const char* item, const char* path = "")
    {
        Mouse(editor->patchPanel->varyButton).click(5, 5);
        menus.chooseText(item, path);
    }
    ui::MultiPage& mixer() { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); }
    std::function<void()> restoring()
    {
        return [this] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }
    juce::String status() const { return editor->statusLine.getText(); }
    const std::string& name(int part) const { return proc->partRecords[static_cast<std::size_t>(part)].name; }
    int libraryRow(int index) const
    {
        const auto& rows = editor->patchPanel->rows;
        return static_cast<int>(std::find(rows.begin(), rows.end(), index) - rows.begin());
    }
    // A click on the side panel's row of a library patch, where the row shows.
    void clickRow(int index)
    {
        const int row = libraryRow(index);
        juce::ListBox& list = editor->patchPanel->list;
        list.scrollToEnsureRowIsOnscreen(row);
        juce::Component* shown = list.getComponentAt(list.getRowPosition(row, true).getCentre());
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(list.getRowNumberOfComponent(shown), row);
        Mouse(*shown).click(20.0f, 10.0f);
    }
    void programFromAHostThread(int index)
    {
        std::thread([this, index] { proc->setCurrentProgram(index); }).join();
    }

    // The visible widget of a page that edits a parameter now.
    ui::ParamWidget* widget(const juce::String& pageName, int index)
    {
        editor->showPage(pageName);
        ui::ParamWidget* found = nullptr;
        std::function<void(juce::Component&)> find = [&](juce::Component& c) {
            if (auto* w = dynamic_cast<ui::ParamWidget*>(&c); w != nullptr && w->isVisible() && w->currentIndex() == index)
                found = w;
            for (juce::Component* child : c.getChildren())
                if (found == nullptr && child->isVisible())
                    find(*child);
        };
        find(*editor->page(pageName));
        EXPECT_NE(found, nullptr) << "no widget on " << pageName << " shows parameter " << index;
        return found;
    }
    // The widget a page shows for a parameter, set to a value typed into its Enter Value box.
    void turn(const juce::String& pageName, int index, float plain)
    {
        ui::ParamWidget* w = widget(pageName, index);
        ASSERT_NE(w, nullptr);
        Mouse(*w).click(5, 5, kRight);
        menus.chooseText("Enter Value...");
        ASSERT_TRUE(prompt.isOpen());
        prompt.type(juce::String(plain));
        prompt.pressReturn();
        ASSERT_FLOAT_EQ(value(index), plain);
    }

    // The restored state as it shows once it applied: part 1 edited, playing "Pad X". The header
    // lights part 1 on a part page; on MIXER, where the user went while the restore was held, the
    // editor stays, and lights no part.
    void expectRestoredPartOne()
    {
        EXPECT_EQ(proc->editedPart.load(), 0);
        EXPECT_EQ(editor->topBar->partButtons[0]->on, !ui::isMultiPage(editor->currentPage)) << editor->currentPage;
        EXPECT_EQ(name(0), "Pad X");
        EXPECT_FLOAT_EQ(value(kShape), 0.9f);
    }

    // The status line and the processor's notices on one clock the test alone moves (`now`), so
    // no notice's age depends on how busy the machine is. The clock outlives the fixture: the
    // editor's close, as the fixture ends, still reads it.
    void useTestClock()
    {
        editor->statusClock = [c = clock] { return c->load(); };
        proc->noticeClock = [c = clock] { return c->load(); };
    }

    juce::MemoryBlock state;
    HeldChange held { *proc };
    std::shared_ptr<std::atomic<juce::uint32>> clock = std::make_shared<std::atomic<juce::uint32>>(1'000'000);
    std::atomic<juce::uint32>& now = *clock;
};

// What a host heard of one host parameter: the gestures begun, the values, the gestures still
// open at the end, the values told with no gesture open, and the last event.
struct GestureTally {
    int begun = 0, values = 0, open = 0, valuesOutside = 0;
    HostEvent::Kind last = HostEvent::begin;
};
inline GestureTally tallyGestures(const HostRecorder& host, int hostParam)
{
    GestureTally t;
    for (const HostEvent& e : host.events) {
        if (e.hostParam != hostParam)
            continue;
        t.last = e.kind;
        if (e.kind == HostEvent::begin) {
            ++t.open;
            ++t.begun;
        } else if (e.kind == HostEvent::end) {
            --t.open;
        } else {
            ++t.values;
            t.valuesOutside += t.open > 0 ? 0 : 1;
        }
    }
    return t;
}

// Each case alone, then all of them one after another: `run` gets the cases it makes, in order.
template <class Case, class Run>
void eachAloneThenAll(const std::vector<Case>& cases, Run run)
{
    std::vector<const Case*> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        run(std::vector<const Case*> { &c });
        all.push_back(&c);
    }
    SCOPED_TRACE("all of them, one after another");
    run(all);
}

} // namespace orrery::test
