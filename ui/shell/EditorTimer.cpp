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
#include <optional>
#include <utility>
#include <vector>

namespace orrery::ui {

namespace {

constexpr int kModSourceField = 0;
constexpr int kModTargetField = 3;

// A notice as the status line shows it: how often it was told while it waited, how many before it
// went unshown and how many follow, so the user knows to keep reading.
juce::String noticeText(const NoticeQueue::Notice& notice)
{
    juce::StringArray counts;
    if (notice.unshown > 0)
        counts.add(juce::String(notice.unshown) + " earlier not shown");
    if (notice.after > 0)
        counts.add(juce::String(static_cast<juce::int64>(notice.after)) + " more");
    return notice.words + (notice.times > 1 ? " (" + juce::String(notice.times) + " times)" : juce::String())
           + (counts.isEmpty() ? juce::String() : "   (" + counts.joinIntoString(", ") + ")");
}

} // namespace

void OrreryEditor::putStatus(const juce::String& text, juce::uint32 since)
{
    statusText = text;
    statusTime = since;
    statusLine.setText(text, juce::dontSendNotification);
    statusLine.setVisible(text.isNotEmpty());
    statusLine.toFront(false);
}

void OrreryEditor::notify(const juce::String& text)
{
    const juce::uint32 now = statusClock();
    // A notice these words interrupt keeps the rest of its time; one the line is cleared of is read.
    if (std::exchange(showingNotice, false)) {
        noticeReadMs += now - statusTime;
        if (text.isEmpty())
            port.noticeShown(noticeId);
    }
    putStatus(text, now);
}

void OrreryEditor::correct(const juce::String& was, const juce::String& now)
{
    if (!showingNotice && statusLine.isVisible() && statusText == was)
        putStatus(now, statusTime);
}

void OrreryEditor::followOn(const juce::String& was, const juce::String& now)
{
    if (showingNotice || (statusLine.isVisible() && statusText != was))
        return;
    notify(now);
}

void OrreryEditor::showWaitingNotice()
{
    const juce::uint32 now = statusClock();
    std::optional<NoticeQueue::Notice> next = port.nextNotice(now);
    if (!next)
        return;
    const juce::uint32 shownFor = now - statusTime;
    if (!showingNotice && statusLine.isVisible() && shownFor < kNoticeReadMs)
        return;  // the user's own words have their time first
    if (next->id == noticeId && noticeReadMs + (showingNotice ? shownFor : 0u) >= kNoticeReadMs) {
        port.noticeShown(noticeId);
        next = port.nextNotice(now);
        if (!next)
            return;
    }
    const juce::String text = noticeText(*next);
    if (showingNotice && next->id == noticeId) {
        if (text != statusText)
            putStatus(text, statusTime);  // told again meanwhile: the count moves, its time runs on
        return;
    }
    if (next->id != noticeId) {
        noticeId = next->id;
        noticeReadMs = 0;
    }
    showingNotice = true;
    putStatus(text, now);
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
    {
        const auto edit = port.editSession();
        if (port.restoredStates() != shownRestores) {
            shownRestores = port.restoredStates();
            restoredPage = takeSessionPage();
        }
    }
    // A drag whose press named what a change replaced ends now, before the pages show the change:
    // the host's gestures end and the status line says why, whether or not the mouse moves again.
    context.endReplacedDrags();
    if (restoredPage.isNotEmpty()) {
        presentPage(restoredPage);
        lastEditedPart = -1;
    }
    // An action of the user's that a change arriving before it, applying later, took back: told
    // one at a time, in the order they were made, by the status line's own clock.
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
