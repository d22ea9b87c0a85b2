// The editor's 30 Hz tick and its status line.
#include "ui/shell/OrreryEditor.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/shell/LayerMixer.h"
#include "ui/shell/bars/BrandBand.h"
#include "ui/shell/bars/TopBar.h"
#include "ui/shell/panel/PatchPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::ui {

namespace {

constexpr int kModSourceField = 0;
constexpr int kModTargetField = 3;

} // namespace

void OrreryEditor::notify(const juce::String& text)
{
    statusText = text;
    statusTime = statusClock();
    showingNotice = false;
    statusLine.setText(text, juce::dontSendNotification);
    statusLine.setVisible(text.isNotEmpty());
    statusLine.toFront(false);
}

void OrreryEditor::showWaitingNotice()
{
    if (waitingNotices.empty()
        || (showingNotice && statusLine.isVisible() && statusClock() - statusTime < kNoticeReadMs))
        return;
    const juce::String next = waitingNotices.front();
    waitingNotices.pop_front();
    // How many follow, so the user knows to keep reading.
    notify(waitingNotices.empty() ? next : next + "   (" + juce::String(waitingNotices.size()) + " more)");
    showingNotice = true;
}

void OrreryEditor::tick()
{
    const ParamStore& store = port.multi().params;

    // Unsigned arithmetic keeps the age right across a wrap of the 32-bit counter.
    if (statusLine.isVisible() && statusClock() - statusTime > kStatusTimeoutMs)
        statusLine.setVisible(false);

    // A state the host restored, on whatever thread, shows as in an editor opened on it: its page
    // (a restored BROWSER leads back to MAIN), its keyboard, then its parts, names and lock. The
    // page is read in the edit that takes the restore over, so a state a host thread restores
    // after the processor's own take-over this tick is not shown with the page of the one before.
    juce::String restoredPage;
    std::vector<juce::String> takenBack;
    {
        const auto edit = port.editSession();
        if (port.restoredStates() != shownRestores) {
            shownRestores = port.restoredStates();
            restoredPage = takeSessionPage();
        }
        // By the status line's own clock: words past their time there are not shown.
        takenBack = port.takeNotices(statusClock());
    }
    if (restoredPage.isNotEmpty()) {
        presentPage(restoredPage);
        lastEditedPart = -1;
    }
    // An action of the user's that a change arriving before it, applying later, took back: told
    // one at a time, in the order they were made.
    waitingNotices.insert(waitingNotices.end(), takenBack.begin(), takenBack.end());
    showWaitingNotice();

    // Another part, or another patch in it that the editor did not load itself (a host's program
    // change, a restored session): every view follows, as after the editor's own loads.
    const int part = std::clamp(port.editedPart(), 0, kNumParts - 1);
    if (part != lastEditedPart || !port.partRecords()[static_cast<std::size_t>(part)].isSamePatch(shownRecord)) {
        lastEditedPart = part;
        refreshAll();
    }

    Page* shown = page(currentPage);
    const int changes = store.changeCount.load();
    if (changes != lastChangeCount) {
        lastChangeCount = changes;
        if (shown != nullptr)
            shown->repaint();
        layerMixer->repaint();
    }

    if (shown != nullptr)
        shown->tick();

    // The bars and the layer mixer look on this tick at their own rates: nothing of the open editor
    // wakes at moments of its own.
    const int t = tickCount++;
    if (t % 2 == 0)
        topBar->tick();
    if (t % 3 == 0)
        layerMixer->tick();
    if (t % 6 == 0)
        brandBand->tick();
    patchPanel->tick();

    // While the part sounds, knobs with modulation show it moving: 15 repaints a second, and only
    // when some slot of the part has both a source and a target.
    if ((t & 1) != 0 && shown != nullptr && port.part(part).activeVoiceCount.load() > 0) {
        for (int slot = 0; slot < kModSlots; ++slot) {
            const int base = part * kParamsPerPart + kModMatrixBase + slot * kModSlotFields;
            if (loadParam(store, base + kModSourceField) >= 1.0f && loadParam(store, base + kModTargetField) >= 1.0f) {
                shown->repaint();
                break;
            }
        }
    }

    audition.tick();
    tooltips.tick();

    if (keyboard != nullptr) {
        const int channel = keyboardChannel();
        if (channel != keyboard->getMidiChannel())
            keyboard->setMidiChannel(channel);  // releases the keys held on the old channel first
    }

    const int learned = port.takeLearnedIndex();
    if (learned >= 0 && learned < kNumParams)
        notify("MIDI learned: " + juce::String(ParamLayout::get().displayName(learned)));
    const int full = port.takeLearnFullIndex();
    if (full >= 0 && full < kNumParams)
        notify("All " + juce::String(kNumMidiMappings) + " MIDI learn slots are full: "
               + juce::String(ParamLayout::get().displayName(full)) + " wasn't mapped");
}

} // namespace orrery::ui
