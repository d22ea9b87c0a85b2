/*
 * Passes the editor's calls on to the processor and its engine, keeping no state beyond the
 * reference to the processor. Lookups by part share one clamp, while a view edit copies the view,
 * changes the copy and writes it back within one hold of the session.
 */
#include "engine/processor/EditorPort.h"

#include "engine/audio/SampleImport.h"

#include <algorithm>
#include <atomic>

namespace orrery {

namespace {

// Keeps an array index in range: part -1 reads part 0, and kNumParts reads the last part.
std::size_t partSlot(int part) noexcept
{
    return static_cast<std::size_t>(std::clamp(part, 0, kNumParts - 1));
}

} // namespace

PartView EditorPort::part(int index) const noexcept
{
    return PartView(*owner.multi.parts[partSlot(index)]);
}

float EditorPort::liveMod(int part, int slot) const noexcept
{
    // Unlike the part, a slot out of range is not clamped: it reads as no modulation.
    if (slot < 0 || slot >= kNumLiveMod)
        return 0.0f;
    // Published by the audio thread for display only.
    return std::atomic_ref<float>(owner.multi.parts[partSlot(part)]->liveMod[slot]).load(std::memory_order_relaxed);
}

const PatchData& EditorPort::partRecord(int part) const noexcept
{
    return owner.partRecords[partSlot(part)];
}

std::uint64_t EditorPort::partLoad(int part) const noexcept
{
    return owner.partLoads[partSlot(part)];
}

int EditorPort::uiGestureBegin(int index)
{
    return owner.uiGestureBegin(index);
}

void EditorPort::uiGestureEnd(int hostParam)
{
    owner.uiGestureEnd(hostParam);
}

int EditorPort::importAudioFile(const juce::File& file, ImportReport* report)
{
    return owner.multi.importAudioFile(file, report);
}

int EditorPort::importMultisampleFolder(const juce::File& folder, ImportReport* report)
{
    return owner.multi.importMultisampleFolder(folder, report);
}

bool EditorPort::readPatchFile(const juce::File& file, PatchData& out, PatchIO::ReadReport* report)
{
    return PatchIO::loadFromFile(file, owner.multi, out, report);
}

bool EditorPort::writePatchFile(const PatchData& patch, const juce::File& file, juce::String* why)
{
    return PatchIO::saveToFile(patch, owner.multi, file, why);
}

// Reading and clearing are one exchange, so an index stored between the two cannot be lost.
int EditorPort::takeLearnedIndex() noexcept
{
    return owner.multi.learnedIndex.exchange(-1);
}

int EditorPort::takeLearnFullIndex() noexcept
{
    return owner.multi.learnFullIndex.exchange(-1);
}

void EditorPort::syncResources()
{
    owner.multi.syncResources();
}

void EditorPort::editView(std::uint8_t fields, const std::function<void(ViewEdit&)>& change)
{
    // Taken before view() and held to the end, so the copy, the write-back and viewEdited see one
    // session.
    const auto edit = owner.editSession();
    ViewEdit v = view();
    change(v);
    // All four members are written back whatever `fields` says; it only goes on to viewEdited.
    owner.pageName = v.page;
    owner.pageBeforeBrowser = v.pageBeforeBrowser;
    owner.zoom = v.zoom;
    owner.keyboardVisible = v.keyboardVisible;
    owner.viewEdited(fields);
}

} // namespace orrery
