// The side panel's two menus: the patch lock (which groups of the edited part a patch load or a
// variation keeps) and the variations (a random variation of the part's sound at one of four
// strengths, filed as a user patch under "Variations" and kept in the processor's history of the
// last 50; any of them can be applied again).
#include "ui/shell/panel/PatchPanel.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/panel/Mutator.h"

#include <algorithm>
#include <iterator>

namespace orrery::ui {

namespace {

constexpr const char* kLockTexts[] = { "Sources / Oscillators", "Filters", "Envelopes", "LFOs",
                                       "Effects",               "Arpeggiator", "Mod Matrix", "Vortex" };
static_assert(std::size(kLockTexts) == std::size(kSoundLockFlags));
constexpr int kUnlockAll = 9;
constexpr int kHistoryBase = 100;
constexpr std::size_t kMaxHistory = 50;

} // namespace

void PatchPanel::lockMenu()
{
    const SoundLock& lock = editor.port.soundLock();
    juce::PopupMenu menu;
    menu.addSectionHeader("Patch Lock - keep while browsing");
    for (std::size_t i = 0; i < std::size(kSoundLockFlags); ++i)
        menu.addItem(static_cast<int>(i) + 1, kLockTexts[i], true, lock.*(kSoundLockFlags[i].flag));
    menu.addSeparator();
    menu.addItem(kUnlockAll, "Unlock All");
    // An item sets its group to the opposite of what the menu showed, on the lock as it stands at
    // the answer: the user's own edit of the lock, whatever a restore put there meanwhile.
    context.showMenu(menu, &lockButton, 0,
                     context.editAnswer<int>(UiContext::nameNothing(), "locked", [this, shown = lock](int id) { lockChosen(id, shown); }));
}

void PatchPanel::lockChosen(int id, const SoundLock& shown)
{
    const int lockFlags = static_cast<int>(std::size(kSoundLockFlags));
    if (id < 1 || (id > lockFlags && id != kUnlockAll))
        return;
    SoundLock lock;
    if (id <= lockFlags) {
        const auto flag = kSoundLockFlags[static_cast<std::size_t>(id - 1)].flag;
        lock = editor.port.soundLock();
        lock.*flag = !(shown.*flag);
    }
    editor.port.setSoundLock(lock);
    showLock();
}

void PatchPanel::showLock()
{
    const SoundLock& lock = editor.port.soundLock();
    bool any = false;
    for (const SoundLockFlag& f : kSoundLockFlags)
        any = any || lock.*(f.flag);
    if (lockButton.on != any) {
        lockButton.on = any;
        lockButton.repaint();
    }
}

void PatchPanel::mutateMenu()
{
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < std::size(Mutator::kStrengths); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String(Mutator::kStrengths[i].label) + " Variation");
    const std::vector<PatchData>& history = editor.port.variations();
    if (!history.empty()) {
        juce::PopupMenu sub;
        for (std::size_t k = 0; k < history.size(); ++k)
            sub.addItem(kHistoryBase + static_cast<int>(k), juce::String::fromUTF8(history[k].name.c_str()));
        menu.addSubMenu("History", sub);
    }
    context.showMenu(menu, &varyButton, 0, context.workAnswer<int>(editor.namePartShown(), [this](int id, const Named& named, const juce::String&) {
                         variationChosen(id, named);
                     }));
}

void PatchPanel::variationChosen(int id, const OrreryEditor::NamedPart& named)
{
    EditorPort& proc = editor.port;
    if (id >= kHistoryBase) {
        const auto k = static_cast<std::size_t>(id - kHistoryBase);
        if (k >= proc.variations().size())
            return;
        const PatchData entry = proc.variations()[k];
        // An entry is applied whole, whatever the lock says now, into the part the menu opened on,
        // while it still plays what it played then (checked and placed in one step).
        if (!context.loadOn(named, "applied", "while the menu was open", entry, SoundLock {}))
            return;
        if (context.refreshAll)
            context.refreshAll();
        return;
    }
    if (id >= 1 && id <= static_cast<int>(std::size(Mutator::kStrengths)))
        makeVariation(id - 1, static_cast<unsigned>(juce::Random::getSystemRandom().nextInt()), named);
}

bool PatchPanel::makeVariation(int strength, unsigned seed)
{
    return makeVariation(strength, seed, editor.namePartShown());
}

bool PatchPanel::makeVariation(int strength, unsigned seed, const OrreryEditor::NamedPart& named)
{
    EditorPort& proc = editor.port;
    const Mutator::Strength& s = Mutator::kStrengths[static_cast<std::size_t>(strength)];
    // The part, its sound and its names are read together, after any state a host thread restored.
    EditorPort::PartCapture captured;
    {
        const auto edit = proc.editSession();
        if (!editor.stillNamed(named, "varied"))
            return false;
        captured = proc.capturePart(named.part);
    }
    const int part = captured.part;
    const PatchData& record = captured.record;

    PatchData base = std::move(captured.sound);
    base.name = record.name;
    base.category = record.category;
    base.subCategory = record.subCategory;
    base.tags = record.tags;

    PatchData varied = Mutator::mutate(base, s.amount, seed, proc.multi(), proc.soundLock());
    varied.name = record.name + " (" + s.label + " Variation)";

    // The file comes first: a variation that cannot be written is not made, so nothing is listed,
    // played or named that is not on disk.
    juce::String why;
    const int filed = proc.library().saveVariation(varied, &why);
    if (filed < 0) {
        editor.notify("Could not write the variation \"" + juce::String::fromUTF8(varied.name.c_str())
                      + "\" into the Variations folder: " + (why.isNotEmpty() ? why : juce::String("it could not be written")));
        return false;
    }
    // The part (and the history entry) know the file, so Revert reloads this variation.
    varied.library = (proc.library())[filed].library;
    varied.filePath = (proc.library())[filed].filePath;
    proc.variations().push_back(varied);
    if (proc.variations().size() > kMaxHistory)
        proc.variations().erase(proc.variations().begin());
    proc.fileWorkDone();
    // Played only while the part still plays the sound it was made from: a state a host restored,
    // a program or a patch loaded into the part during the write stays (also when it arrived
    // before and applies after), and the variation goes to the history and the Variations folder
    // alone, as the status line says. It goes in whole: the groups the patch lock holds are
    // already as they were in the variation.
    const juce::String during = "while \"" + juce::String::fromUTF8(varied.name.c_str()) + "\" was written; it is in the history";
    if (juce::String refused; !proc.loadPatchIfUnchanged(part, varied, captured.load, "varied", during, SoundLock {}, &refused))
        editor.notify(refused);
    if (context.refreshAll)
        context.refreshAll();
    return true;
}

} // namespace orrery::ui
