#include "engine/processor/ArrivalOrder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>

namespace orrery {

// What applied while a change that arrived before it still ran: a whole change (to drop the
// earlier ones it replaces, and to be made again after those it leaves something of), a part
// change as its last application left it, or an edit. Its ticket, kind, change and edit never
// change (but for the part shown or the lock an edit found, taken over from an earlier edit of
// the same that it replaces); the rest is read and written only inside the session's lock.
struct ArrivalOrder::Kept {
    enum class Kind { whole, part, edit };
    Kind kind = Kind::edit;
    std::uint64_t ticket = 0;

    // A whole change: made again (empty for one that replaces the whole session), the part shown it
    // sets, and the session's part shown, lock and loads as it found them at its last application.
    std::function<void(Session&)> again;
    std::optional<int> shownPart;
    int foundShown = 0;
    SoundLock foundLock;
    std::array<std::uint64_t, kNumParts> foundLoads {};
    std::uint64_t foundMultiLoad = 0;
    bool replacesAll() const noexcept { return kind == Kind::whole && !again; }
    void found(const Session& session)
    {
        foundShown = session.editedPart;
        foundLock = session.soundLock;
        foundLoads = session.partLoads;
        foundMultiLoad = session.multiLoad;
    }

    // A part change, or an edit that reads a part's sound and changes it (a route, a rack's
    // units): the part's sound as it found it at its last application.
    std::shared_ptr<const PartSound> before;

    PartChange change;
    // false while a change that arrived before it takes it back (a save's names: while the part
    // or the multi plays another load than the one the save wrote)
    bool applies = true;
    int part = 0;            // the part it went into (or was asked for, when taken back)
    SoundLock lock;          // the lock it went in under
    std::uint64_t from = 0;  // the part's load number at its place
    std::uint64_t gave = 0;  // the load number it gave the part

    UserEdit edit;
    std::int64_t key = 0;  // what the edit sets (editKey)

    // Applied again in its turn, after `cause`, a change that arrived before it, applied late.
    // After a whole change a host's program change goes where the session then edits, under its
    // lock; after a part change it stays where it went (the session's part and lock are as they
    // were).
    void applyAgain(Target& target, Session& session, const juce::String& cause, bool afterWhole);
};

// A kept edit that replaces an earlier one of the same thing stands in place of both: what stood
// before the first is what a change that arrived before them finds.
void ArrivalOrder::replaceEarlier(Kept& later, const Kept& earlier)
{
    if (auto* shown = std::get_if<ShownPartEdit>(&later.edit))
        shown->was = std::get<ShownPartEdit>(earlier.edit).was;
    if (auto* locked = std::get_if<LockEdit>(&later.edit))
        locked->was = std::get<LockEdit>(earlier.edit).was;
}

namespace {

// One number for each thing an edit sets: a kept edit of the same thing is the one it replaces.
// An edit that reads what is there replaces none and has none (replaceable below).
std::int64_t editKey(const UserEdit& edit)
{
    return std::visit(
        [](const auto& e) -> std::int64_t {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ValueEdit>)
                return e.index;
            else if constexpr (std::is_same_v<E, SourceEdit>)
                return kNumParams + (static_cast<std::int64_t>(e.part) * kNumLayers + e.layer) * kLayerZones + e.zone;
            else if constexpr (std::is_same_v<E, ShownPartEdit>)
                return -1;
            else if constexpr (std::is_same_v<E, LockEdit>)
                return -2;
            else if constexpr (std::is_same_v<E, ViewEdit>)
                return -20 - static_cast<std::int64_t>(e.fields);
            else if constexpr (std::is_same_v<E, MultiNameEdit>)
                return -4;
            else if constexpr (std::is_same_v<E, NameEdit>)
                return -10 - e.part;
            else if constexpr (std::is_same_v<E, ControllerEdit>)
                return -1000 - (static_cast<std::int64_t>(e.channel - 1) * 128 + e.controller);
            else
                return 0;
        },
        edit);
}

bool replaceable(const UserEdit& edit)
{
    return !readsWhatIsThere(edit);
}

// An edit that no change reads as it applies again (a value, a source, the view): a later edit of
// the same thing makes it irrelevant wherever it stands, unless an edit that reads values (a route
// into the first free slot, a rack's units) stands between. The part shown and the lock are read
// by a host's program change, and a part's or the multi's names depend on the load it plays: those
// are replaced only when nothing stands between the two edits.
bool readByNoChange(const UserEdit& edit)
{
    return std::holds_alternative<ValueEdit>(edit) || std::holds_alternative<SourceEdit>(edit)
           || std::holds_alternative<ViewEdit>(edit);
}

bool readsValues(const UserEdit& edit)
{
    return std::holds_alternative<ModRouteEdit>(edit) || std::holds_alternative<RackEdit>(edit)
           || std::holds_alternative<EnvelopePointEdit>(edit)
           || std::holds_alternative<ModMatrixEdit>(edit);
}

// An edit made again on a part's sound as it finds it (a route, a rack's units): the part whose
// sound it changes, kNoPart for none.
int soundPartOf(const UserEdit& edit)
{
    const int part = editedPartOf(edit);
    return readsValues(edit) && part >= 0 ? part : kNoPart;
}

bool locksAnything(const SoundLock& lock)
{
    return std::any_of(std::begin(kSoundLockFlags), std::end(kSoundLockFlags),
                       [&](const SoundLockFlag& f) { return lock.*f.flag; });
}

// An edit that leaves what a host's program change did alone for what comes after it: it reads
// neither the part shown, the lock, a part's load nor the part's values in a way a later program
// change into the same part does not overwrite.
bool leavesProgramsAlone(const UserEdit& edit)
{
    return std::holds_alternative<ValueEdit>(edit) || std::holds_alternative<SourceEdit>(edit)
           || std::holds_alternative<ViewEdit>(edit) || std::holds_alternative<LearnEdit>(edit)
           || std::holds_alternative<AutomationEdit>(edit) || std::holds_alternative<ControllerEdit>(edit);
}

// What keeps a controller's move from being made moot by a later move of the same controller: a
// kept edit that changes what the controller is mapped onto (the learn table) or reads what the
// move set (a route, a rack's units), or a whole change (its table, or a restore's, lies between).
// A part change between leaves the table as it is: the later move sets what the earlier one set.
bool keepsMovesApart(const UserEdit& edit)
{
    return std::holds_alternative<LearnEdit>(edit) || readsValues(edit);
}

bool sameLock(const SoundLock& a, const SoundLock& b)
{
    return std::all_of(std::begin(kSoundLockFlags), std::end(kSoundLockFlags),
                       [&](const SoundLockFlag& f) { return a.*f.flag == b.*f.flag; });
}

bool setsShownPart(const UserEdit& edit)
{
    return std::holds_alternative<ShownPartEdit>(edit);
}

bool setsLock(const UserEdit& edit)
{
    return std::holds_alternative<LockEdit>(edit);
}

// A host's program change: into the part the session edits, under its lock, on no condition.
bool isHostProgram(const PartChange& change)
{
    return !change.part && !change.lock && !change.onlyFrom;
}

juce::String capitalised(const juce::String& words)
{
    return words.substring(0, 1).toUpperCase() + words.substring(1);
}

int clampPart(int part)
{
    return std::clamp(part, 0, kNumParts - 1);
}

std::size_t slot(int part)
{
    return static_cast<std::size_t>(clampPart(part));
}

} // namespace

ArrivalOrder::ArrivalOrder() : ownCount(std::make_unique<ArrivalCount>()), tickets(*ownCount) {}

ArrivalOrder::ArrivalOrder(ArrivalCount& count) : tickets(count) {}

ArrivalOrder::Place::Place(Place&& other) noexcept
    : order(std::exchange(other.order, nullptr)), ticket(std::exchange(other.ticket, 0))
{
}

ArrivalOrder::Place& ArrivalOrder::Place::operator=(Place&& other) noexcept
{
    if (this != &other) {
        if (order != nullptr)
            order->leave(ticket);
        order = std::exchange(other.order, nullptr);
        ticket = std::exchange(other.ticket, 0);
    }
    return *this;
}

ArrivalOrder::Place::~Place()
{
    if (order != nullptr)
        order->leave(ticket);
}

ArrivalOrder::Place ArrivalOrder::arrive()
{
    std::unique_lock<std::mutex> lock(mutex);
    waitWhileClosed(lock);
    // Running before it takes its number: a controller's move numbered after it is kept.
    tickets.started();
    const std::uint64_t ticket = lastTaken = tickets.take();
    running.push_back(ticket);
    return Place(*this, ticket);
}

std::optional<ArrivalOrder::Place> ArrivalOrder::arriveIfNoneSince(std::uint64_t marked)
{
    std::unique_lock<std::mutex> lock(mutex);
    waitWhileClosed(lock);
    if (lastTaken != marked)
        return std::nullopt;
    tickets.started();
    const std::uint64_t ticket = lastTaken = tickets.take();
    running.push_back(ticket);
    return Place(*this, ticket);
}

void ArrivalOrder::waitWhileClosed(std::unique_lock<std::mutex>& lock)
{
    const std::thread::id self = std::this_thread::get_id();
    reopened.wait(lock, [&] { return closedDepth == 0 || closedBy == self; });
}

bool ArrivalOrder::closedHere() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return closedDepth > 0 && closedBy == std::this_thread::get_id();
}

ArrivalOrder::Closed::Closed(ArrivalOrder& owner) : order(owner)
{
    std::unique_lock<std::mutex> lock(order.mutex);
    order.waitWhileClosed(lock);
    order.closedBy = std::this_thread::get_id();
    ++order.closedDepth;
}

ArrivalOrder::Closed::~Closed()
{
    {
        const std::lock_guard<std::mutex> lock(order.mutex);
        if (--order.closedDepth == 0)
            order.closedBy = {};
    }
    order.reopened.notify_all();
}

ArrivalOrder::Outcome ArrivalOrder::applyWhole(const Place& place, Session& session, Target& target,
                                               const WholeChange& change)
{
    return apply(place, session, target, nullptr, &change);
}

ArrivalOrder::Outcome ArrivalOrder::applyPart(const Place& place, Session& session, Target& target, const PartChange& change)
{
    return apply(place, session, target, &change, nullptr);
}

namespace {

// An edit made again: the engine's value or source, or the session's part shown, lock, names
// (while the part or the multi plays the load they were given for) or view; an edit that reads
// what is there, by the target on what is there now. False for names whose load went.
bool applyEdit(ArrivalOrder::Target& target, Session& session, const UserEdit& edit, const juce::String& cause)
{
    return std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ValueEdit>) {
                target.setValue(e.index, e.value);
            } else if constexpr (std::is_same_v<E, SourceEdit>) {
                target.setSource(e);
            } else if constexpr (std::is_same_v<E, ShownPartEdit>) {
                session.editedPart = clampPart(e.part);
            } else if constexpr (std::is_same_v<E, LockEdit>) {
                session.soundLock = e.lock;
            } else if constexpr (std::is_same_v<E, NameEdit>) {
                if (session.partLoads[slot(e.part)] != e.onlyFrom)
                    return false;
                session.partRecords[slot(e.part)] = e.record;
            } else if constexpr (std::is_same_v<E, MultiNameEdit>) {
                if (session.multiLoad != e.onlyFrom)
                    return false;
                session.multiName = e.name;
                session.multiFile = e.file;
            } else if constexpr (std::is_same_v<E, ViewEdit>) {
                if ((e.fields & ViewEdit::pageField) != 0) {
                    session.pageName = e.page;
                    session.pageBeforeBrowser = e.pageBeforeBrowser;
                }
                if ((e.fields & ViewEdit::zoomField) != 0)
                    session.zoom = e.zoom;
                if ((e.fields & ViewEdit::keyboardField) != 0)
                    session.keyboardVisible = e.keyboardVisible;
            } else {
                target.redo(edit, cause);
            }
            return true;
        },
        edit);
}

// The user's words for a save's names that `cause`, applying late, replaced: the file holds what
// the save wrote.
juce::String namesReplacedWords(const UserEdit& edit, const juce::String& cause)
{
    if (const auto* n = std::get_if<NameEdit>(&edit))
        return capitalised(cause) + " replaced Part " + juce::String(n->part + 1) + " after it was saved as \""
               + juce::String::fromUTF8(n->record.name.c_str()) + "\"; the file is saved";
    if (const auto* m = std::get_if<MultiNameEdit>(&edit))
        return capitalised(cause) + " replaced the multi saved to \"" + m->file.getFileName() + "\"; the file is saved";
    return {};
}

} // namespace

void ArrivalOrder::Kept::applyAgain(Target& target, Session& session, const juce::String& cause, bool afterWhole)
{
    if (kind == Kind::whole) {
        // Only one that leaves something of the session is ever applied again: one that replaces
        // it all drops whatever arrived before it.
        found(session);
        if (again)
            again(session);
        session.multiLoad = ticket;
        session.partLoads.fill(ticket);
        return;
    }
    if (kind == Kind::edit) {
        if (const int p = soundPartOf(edit); p != kNoPart)
            before = target.partSound(p);
        if (applyEdit(target, session, edit, cause))
            applies = true;
        else if (std::exchange(applies, false))
            target.tell(namesReplacedWords(edit, cause));
        return;
    }
    const int p = clampPart(change.part.value_or(afterWhole ? session.editedPart : part));
    const SoundLock l = change.lock.value_or(afterWhole ? session.soundLock : lock);
    part = p;
    from = session.partLoads[slot(p)];
    if (change.onlyFrom && from != *change.onlyFrom) {
        // The part plays another load than the one the action was asked for: it keeps what the
        // earlier change left, and the user reads why the action's sound went.
        if (std::exchange(applies, false))
            target.tell(change.replacedWords(cause, p));
        return;
    }
    // One that did not apply at first (its part had changed) finds its sound again.
    if (!std::exchange(applies, true))
        target.tell(change.afterAllWords(cause, p));
    lock = l;
    before = target.partSound(p);
    target.put(session, p, change, l);
    session.partLoads[slot(p)] = gave;
}

// The session as it stood at a change's place, before what arrived after it and applied already:
// the edits and part changes since are applied again after it.
struct ArrivalOrder::AtPlace {
    int shownPart = 0;
    SoundLock lock;
    std::array<std::uint64_t, kNumParts> partLoads {};
    std::uint64_t multiLoad = 0;

    AtPlace(const Session& session, const std::vector<std::shared_ptr<Kept>>& later)
        : shownPart(session.editedPart), lock(session.soundLock), partLoads(session.partLoads),
          multiLoad(session.multiLoad)
    {
        bool shownSeen = false, lockSeen = false;
        std::array<bool, kNumParts> loadSeen {};
        for (const auto& k : later) {
            if (k->kind == Kept::Kind::whole) {
                // What it found is what stood here, for all no earlier one of these changed.
                if (!shownSeen)
                    shownPart = k->foundShown;
                if (!lockSeen)
                    lock = k->foundLock;
                for (int p = 0; p < kNumParts; ++p)
                    if (!loadSeen[slot(p)])
                        partLoads[slot(p)] = k->foundLoads[slot(p)];
                multiLoad = k->foundMultiLoad;
                return;
            }
            if (k->kind == Kept::Kind::part && !std::exchange(loadSeen[slot(k->part)], true))
                partLoads[slot(k->part)] = k->from;
            if (k->kind != Kept::Kind::edit)
                continue;
            if (const auto* e = std::get_if<ShownPartEdit>(&k->edit); e != nullptr && !std::exchange(shownSeen, true))
                shownPart = e->was;
            if (const auto* e = std::get_if<LockEdit>(&k->edit); e != nullptr && !std::exchange(lockSeen, true))
                lock = e->was;
        }
    }
};

ArrivalOrder::Outcome ArrivalOrder::apply(const Place& place, Session& session, Target& target,
                                          const PartChange* partChange, const WholeChange* wholeChange)
{
    // Copied out: another thread's change may leave the order (and trim the list) meanwhile.
    std::vector<std::shared_ptr<Kept>> later;
    bool earlierRuns = false;
    std::size_t waiting = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto it = kept.upper_bound(place.ticket); it != kept.end(); ++it)
            later.push_back(it->second);
        earlierRuns = std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t < place.ticket; });
        waiting = editorKept;
    }
    const AtPlace at(session, later);
    const int asked = partChange != nullptr ? clampPart(partChange->part.value_or(at.shownPart)) : 0;
    if (std::any_of(later.begin(), later.end(),
                    [&](const auto& k) { return partChange != nullptr ? k->kind == Kept::Kind::whole : k->replacesAll(); })) {
        // A change that arrived after it and replaced all it would leave stays. One whose
        // condition failed at its place would not have applied in its turn either.
        if (partChange != nullptr && partChange->onlyFrom && at.partLoads[slot(asked)] != *partChange->onlyFrom)
            return { Outcome::Why::changed, asked };
        tellWhatItWouldTakeBack(later, at, place.ticket, partChange, wholeChange, target);
        return { Outcome::Why::overtaken, asked };
    }

    const juce::String& cause = partChange != nullptr ? partChange->what : wholeChange->what;
    auto entry = std::make_shared<Kept>();
    entry->ticket = place.ticket;
    entry->gave = place.ticket;

    if (partChange != nullptr) {
        const int p = asked;
        if (earlierRuns && partChange->part && waiting >= kMaxKeptChanges)
            return { Outcome::Why::full, p };
        entry->kind = Kept::Kind::part;
        entry->change = *partChange;
        entry->part = p;
        entry->lock = partChange->lock.value_or(at.lock);
        entry->from = at.partLoads[slot(p)];
        if (partChange->onlyFrom && *partChange->onlyFrom != entry->from) {
            // Kept, not applied, while a change that arrived before it still runs: that one may
            // give the part back the load this one names.
            entry->applies = false;
            if (earlierRuns) {
                std::vector<std::shared_ptr<Kept>> dropped;
                const std::lock_guard<std::mutex> lock(mutex);
                keep(entry, dropped);
            }
            return { Outcome::Why::changed, p };
        }
        // What the lock keeps is the part's sound as it stood at this change's place: the sound
        // the first later change of it found (the edits of single values before that one are made
        // again below).
        if (locksAnything(entry->lock)) {
            const auto first = std::find_if(later.begin(), later.end(), [&](const auto& k) {
                return k->before != nullptr
                       && (k->kind == Kept::Kind::part ? k->part == p : soundPartOf(k->edit) == p);
            });
            if (first != later.end())
                target.putPartSound(p, *(*first)->before);
        }
        if (earlierRuns)
            entry->before = target.partSound(p);
        target.put(session, p, entry->change, entry->lock);
        session.partLoads[slot(p)] = place.ticket;
        // Only what went into this part, and what read a part that changed so (a paste of a rack
        // copied from it) and the part that changed in turn: the rest of the session already is
        // as it would be. Index kNumParts stands for the whole session.
        std::array<bool, kNumParts + 1> changed {};
        const auto dirty = [&](int q) -> bool& { return changed[q < 0 ? kNumParts : slot(q)]; };
        dirty(p) = true;
        for (const auto& k : later) {
            if (k->kind == Kept::Kind::part) {
                if (dirty(k->part))
                    k->applyAgain(target, session, cause, false);
                continue;
            }
            if (const auto* move = std::get_if<ControllerEdit>(&k->edit)) {
                // The learn table this part change leaves as it was: what the move set in a part
                // that changed, as it set it.
                if (move->landed != nullptr)
                    for (const auto& [index, value] : *move->landed)
                        if (partOfIndex(index) >= 0 && dirty(partOfIndex(index)))
                            target.setValue(index, value);
                continue;
            }
            const int into = editedPartOf(k->edit);
            const int read = readPartOf(k->edit);
            if ((into != kNoPart && dirty(into)) || (read != kNoPart && dirty(read))) {
                k->applyAgain(target, session, cause, false);
                if (into != kNoPart)
                    dirty(into) = true;
            }
        }
    } else {
        if (earlierRuns && wholeChange->again && waiting >= kMaxKeptChanges)
            return { Outcome::Why::full, 0 };
        entry->kind = Kept::Kind::whole;
        entry->again = wholeChange->again;
        entry->shownPart = wholeChange->shownPart;
        session.editedPart = at.shownPart;
        session.soundLock = at.lock;
        session.partLoads = at.partLoads;
        session.multiLoad = at.multiLoad;
        entry->found(session);
        wholeChange->apply(session);
        session.multiLoad = place.ticket;
        session.partLoads.fill(place.ticket);
        for (const auto& k : later)
            k->applyAgain(target, session, cause, true);
    }

    // Kept only for a change still running that arrived before this one.
    if (earlierRuns) {
        std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
        const std::lock_guard<std::mutex> lock(mutex);
        if (entry->kind == Kept::Kind::part && isHostProgram(entry->change))
            dropMootProgram(*entry, dropped);
        keep(entry, dropped);
    }
    return { Outcome::Why::applied, entry->part };
}

void ArrivalOrder::tellWhatItWouldTakeBack(const std::vector<std::shared_ptr<Kept>>& later, const AtPlace& at,
                                           std::uint64_t ticket, const PartChange* partChange,
                                           const WholeChange* wholeChange, Target& target)
{
    // The parts' and the multi's loads and the part shown as they would have gone, from this
    // change's place up to the first change after it that replaced the whole session.
    std::array<std::uint64_t, kNumParts> loads = at.partLoads;
    std::uint64_t multiLoad = at.multiLoad;
    int shown = at.shownPart;
    if (partChange != nullptr) {
        loads[slot(clampPart(partChange->part.value_or(shown)))] = ticket;
    } else {
        loads.fill(ticket);
        multiLoad = ticket;
        shown = wholeChange->shownPart.value_or(shown);
    }
    const juce::String& cause = partChange != nullptr ? partChange->what : wholeChange->what;
    for (const auto& k : later) {
        if (k->replacesAll())
            break;
        if (k->kind == Kept::Kind::whole) {
            loads.fill(k->ticket);
            multiLoad = k->ticket;
            shown = k->shownPart.value_or(shown);
            continue;
        }
        if (k->kind == Kept::Kind::edit) {
            if (const auto* e = std::get_if<ShownPartEdit>(&k->edit))
                shown = clampPart(e->part);
            // A save's names go with the load the save wrote.
            const auto* n = std::get_if<NameEdit>(&k->edit);
            const auto* m = std::get_if<MultiNameEdit>(&k->edit);
            if ((n != nullptr && loads[slot(n->part)] != n->onlyFrom) || (m != nullptr && multiLoad != m->onlyFrom))
                if (std::exchange(k->applies, false))
                    target.tell(namesReplacedWords(k->edit, cause));
            continue;
        }
        const int q = clampPart(k->change.part.value_or(shown));
        if (k->change.onlyFrom && loads[slot(q)] != *k->change.onlyFrom) {
            if (std::exchange(k->applies, false))
                target.tell(k->change.replacedWords(cause, q));
            continue;
        }
        loads[slot(q)] = k->gave;
    }
}

void ArrivalOrder::edited(const UserEdit& edit, std::shared_ptr<const PartSound> before)
{
    std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    if (running.empty())
        return;  // nothing that arrived before it can apply late
    auto entry = std::make_shared<Kept>();
    entry->kind = Kept::Kind::edit;
    entry->ticket = lastTaken = tickets.take();
    entry->edit = edit;
    entry->key = editKey(edit);
    entry->before = std::move(before);
    const auto latest = replaceable(edit) ? latestEdit.find(entry->key) : latestEdit.end();
    if (latest != latestEdit.end()) {
        const std::uint64_t previous = latest->second;
        const auto between = [&] {
            const bool changeBetween = std::any_of(kept.upper_bound(previous), kept.end(),
                                                   [](const auto& k) { return k.second->kind != Kept::Kind::edit; });
            return changeBetween || std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t > previous; });
        };
        const auto valuesReadBetween = [&] {
            return std::any_of(kept.upper_bound(previous), kept.end(), [](const auto& k) {
                return k.second->kind == Kept::Kind::edit && readsValues(k.second->edit);
            });
        };
        if (const auto old = kept.find(previous);
            old != kept.end() && (readByNoChange(edit) ? !valuesReadBetween() : !between())) {
            replaceEarlier(*entry, *old->second);
            dropped.push_back(old->second);
            forget(old);
        }
    }
    keep(entry, dropped);
}

void ArrivalOrder::editedAt(const UserEdit& edit, std::uint64_t number)
{
    std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    if (std::none_of(running.begin(), running.end(), [&](std::uint64_t t) { return t < number; }))
        return;  // nothing that arrived before it can apply late
    auto entry = std::make_shared<Kept>();
    entry->kind = Kept::Kind::edit;
    entry->ticket = number;
    entry->edit = edit;
    entry->key = editKey(edit);
    if (std::holds_alternative<ControllerEdit>(edit)) {
        // The kept move of the same controller is moot when nothing between the two changes what
        // the controller is mapped onto or reads what it set: the later one sets it again.
        if (const auto latest = latestEdit.find(entry->key); latest != latestEdit.end() && latest->second < number) {
            const std::uint64_t previous = latest->second;
            const auto upTo = kept.lower_bound(number);
            const bool apart = runsBetween(previous, number)
                               || std::any_of(kept.upper_bound(previous), upTo, [](const auto& k) {
                                      return k.second->kind == Kept::Kind::whole
                                             || (k.second->kind == Kept::Kind::edit && keepsMovesApart(k.second->edit));
                                  });
            if (const auto old = kept.find(previous); old != kept.end() && !apart) {
                dropped.push_back(old->second);
                forget(old);
            }
        }
    }
    keep(entry, dropped);
}

bool ArrivalOrder::keeping() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return !running.empty();
}

std::uint64_t ArrivalOrder::mark() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return lastTaken;
}

bool ArrivalOrder::runsSince(std::uint64_t marked) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(running.begin(), running.end(), [marked](std::uint64_t t) { return t > marked; });
}

bool ArrivalOrder::editorFull() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return !running.empty() && editorKept >= kMaxKeptChanges;
}

std::size_t ArrivalOrder::keptCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return kept.size();
}

bool ArrivalOrder::addedByEditor(const Kept& k)
{
    switch (k.kind) {
    case Kept::Kind::whole: return static_cast<bool>(k.again);
    case Kept::Kind::part: return k.change.part.has_value();
    case Kept::Kind::edit: return readsWhatIsThere(k.edit);
    }
    return false;
}

void ArrivalOrder::keep(const std::shared_ptr<Kept>& entry, std::vector<std::shared_ptr<Kept>>& dropped)
{
    kept.emplace(entry->ticket, entry);
    if (addedByEditor(*entry))
        ++editorKept;
    if (entry->kind == Kept::Kind::edit && replaceable(entry->edit))
        latestEdit[entry->key] = entry->ticket;
    prune(dropped);
}

ArrivalOrder::KeptList::iterator ArrivalOrder::forget(KeptList::iterator it)
{
    const Kept& k = *it->second;
    if (addedByEditor(k))
        --editorKept;
    if (k.kind == Kept::Kind::edit)
        if (const auto latest = latestEdit.find(k.key); latest != latestEdit.end() && latest->second == k.ticket)
            latestEdit.erase(latest);
    return kept.erase(it);
}

void ArrivalOrder::prune(std::vector<std::shared_ptr<Kept>>& dropped)
{
    // A change still running applies again only what arrived after it, and is dropped for a change
    // after it that replaces the whole session, reading nothing past that one: what stands after
    // such a kept change, with no running change between, is read by none. (A multi load leaves
    // some of the session: a restore before it still applies, and reads on.)
    std::vector<std::uint64_t> runs = running;
    std::sort(runs.begin(), runs.end());
    std::size_t r = 0;
    bool afterWhole = false;
    for (auto it = kept.begin(); it != kept.end();) {
        for (; r < runs.size() && runs[r] < it->first; ++r)
            afterWhole = false;
        if (afterWhole) {
            dropped.push_back(it->second);
            it = forget(it);
            continue;
        }
        afterWhole = it->second->replacesAll();
        ++it;
    }
}

bool ArrivalOrder::runsBetween(std::uint64_t after, std::uint64_t before) const
{
    return std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t > after && t < before; });
}

bool ArrivalOrder::pinnedBy(KeptList::const_iterator it, bool (*setter)(const UserEdit&)) const
{
    const std::uint64_t ticket = it->first;
    while (it != kept.begin()) {
        --it;
        const Kept& k = *it->second;
        if (k.kind == Kept::Kind::whole || runsBetween(k.ticket, ticket))
            return false;
        if (k.kind == Kept::Kind::edit && setter(k.edit))
            return true;
    }
    return false;
}

void ArrivalOrder::dropMootProgram(Kept& entry, std::vector<std::shared_ptr<Kept>>& dropped)
{
    // Back from the new one to the kept program change it makes moot: one into the same part under
    // the same lock, wherever the two apply again. Between them may stand what reads neither that
    // part's sound nor its load: edits of values, sources, the view and the tables, clicks on a
    // part and changes of the lock (with both program changes fixed to the part and the lock by
    // the ones before them), the editor's changes and edits of other parts, and the host's program
    // changes, into any part: a later one into that part under another lock keeps of it only what
    // its lock keeps, which the new one's lock then decides again. A save's names of the part
    // go with the program change whose load they name.
    const int p = entry.part;
    bool shownBetween = false, lockBetween = false;
    std::vector<KeptList::iterator> names;  // of the part, for the load of the program change found
    Kept* next = &entry;                    // the first change into the part after the one found
    auto it = kept.lower_bound(entry.ticket);
    while (it != kept.begin()) {
        --it;
        Kept& k = *it->second;
        if (k.kind == Kept::Kind::whole || runsBetween(k.ticket, entry.ticket))
            return;
        if (k.kind == Kept::Kind::edit) {
            const auto* named = std::get_if<NameEdit>(&k.edit);
            if (named != nullptr && named->part == p)
                names.push_back(it);
            else if (std::holds_alternative<ShownPartEdit>(k.edit))
                shownBetween = true;
            else if (std::holds_alternative<LockEdit>(k.edit))
                lockBetween = true;
            else if (!leavesProgramsAlone(k.edit) && (soundPartOf(k.edit) == p || readPartOf(k.edit) == p))
                return;
            continue;
        }
        if (k.part != p)
            continue;
        if (!isHostProgram(k.change))
            return;  // the editor's change into the part reads its load or its sound
        // A save's names go with it only while its part is fixed: else, where it applies again into
        // another part, the names find their part changed and say so.
        const bool partFixed = (!shownBetween && names.empty()) || pinnedBy(it, &setsShownPart);
        if (sameLock(k.lock, entry.lock) && partFixed && (!lockBetween || pinnedBy(it, &setsLock))) {
            // What a change before both finds at this place, the part's load and sound, the first
            // change into the part after it now holds.
            next->from = k.from;
            next->before = k.before;
            for (const KeptList::iterator& n : names) {
                dropped.push_back(n->second);
                forget(n);
            }
            dropped.push_back(it->second);
            forget(it);
            settleEdits(dropped);
            return;
        }
        // Passed: the names it plays are its own.
        std::erase_if(names, [&](const KeptList::iterator& n) { return std::get<NameEdit>(n->second->edit).onlyFrom == k.gave; });
        next = &k;
    }
}

void ArrivalOrder::settleEdits(std::vector<std::shared_ptr<Kept>>& dropped)
{
    // The later of two kept edits of the same thing that a change or a running change stood
    // between replaces the earlier once nothing does, as it would have as it was made.
    std::map<std::int64_t, KeptList::iterator> since;  // by what it sets, since the last change
    // A controller's moves, since the last change or edit that keeps moves apart (keepsMovesApart).
    std::map<std::int64_t, KeptList::iterator> movesSince;
    std::vector<std::uint64_t> runs = running;
    std::sort(runs.begin(), runs.end());
    std::size_t r = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        for (; r < runs.size() && runs[r] < it->first; ++r) {
            since.clear();
            movesSince.clear();
        }
        Kept& k = *it->second;
        if (k.kind != Kept::Kind::edit) {
            since.clear();
            if (k.kind == Kept::Kind::whole)
                movesSince.clear();
            continue;
        }
        if (keepsMovesApart(k.edit))
            movesSince.clear();
        if (std::holds_alternative<ControllerEdit>(k.edit)) {
            if (const auto earlier = movesSince.find(k.key); earlier != movesSince.end()) {
                dropped.push_back(earlier->second->second);
                forget(earlier->second);
            }
            movesSince[k.key] = it;
            continue;
        }
        if (!replaceable(k.edit) || readByNoChange(k.edit))
            continue;
        if (const auto earlier = since.find(k.key); earlier != since.end()) {
            replaceEarlier(k, *earlier->second->second);
            dropped.push_back(earlier->second->second);
            forget(earlier->second);
        }
        since[k.key] = it;
    }
}

void ArrivalOrder::leave(std::uint64_t ticket)
{
    std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    running.erase(std::remove(running.begin(), running.end(), ticket), running.end());
    tickets.ended();
    const std::uint64_t oldest = running.empty() ? tickets.latest() + 1 : *std::min_element(running.begin(), running.end());
    // What applied before the oldest change still running is never applied again.
    for (auto it = kept.begin(); it != kept.end() && it->first < oldest;) {
        dropped.push_back(it->second);
        it = forget(it);
    }
    prune(dropped);
}

} // namespace orrery
