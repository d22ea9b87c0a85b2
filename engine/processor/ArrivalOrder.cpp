#include "engine/processor/ArrivalOrder.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace orrery {

// What applied while a change that arrived before it still ran: a whole change (kept only to
// drop the earlier ones), a part change as its last application left it, or an edit. Its ticket,
// kind, change and edit never change; the rest is read and written only inside the session's lock.
struct ArrivalOrder::Kept {
    enum class Kind { whole, part, edit };
    Kind kind = Kind::edit;
    std::uint64_t ticket = 0;

    PartChange change;
    bool applies = true;     // false while a change that arrived before it takes it back
    int part = 0;            // the part it went into (or was asked for, when taken back)
    SoundLock lock;          // the lock it went in under
    std::uint64_t from = 0;  // the part's load number at its place
    std::uint64_t gave = 0;  // the load number it gave the part

    UserEdit edit;
    std::int64_t key = 0;  // what the edit sets (editKey)
};

namespace {

// One number for each thing an edit sets: a kept edit of the same thing is the one it replaces.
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
                return -3;
            else
                return -10 - e.part;
        },
        edit);
}

// An edit that no change reads as it applies again (a value, a source, the view): a later edit of
// the same thing makes it irrelevant wherever it stands. The part shown and the lock are read by
// a host's program change, and a part's names depend on the load it plays: those are replaced
// only when nothing stands between the two edits.
bool readByNoChange(const UserEdit& edit)
{
    return std::holds_alternative<ValueEdit>(edit) || std::holds_alternative<SourceEdit>(edit)
           || std::holds_alternative<ViewEdit>(edit);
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
    const std::lock_guard<std::mutex> lock(mutex);
    running.push_back(++lastTicket);
    return Place(*this, lastTicket);
}

bool ArrivalOrder::applyWhole(const Place& place, Session& session, Target& target, const juce::String& what,
                              const std::function<void(Session&)>& change)
{
    return apply(place, session, target, nullptr, &what, &change).applied();
}

ArrivalOrder::Outcome ArrivalOrder::applyPart(const Place& place, Session& session, Target& target, const PartChange& change)
{
    return apply(place, session, target, &change, nullptr, nullptr);
}

namespace {

// A kept change or edit applied again, in its turn, after `cause` applied late. After a whole
// change a host's program change goes where the session then edits, under its lock; after a part
// change it stays where it went (the session's part and lock are as they were).
void applyAgain(ArrivalOrder::Target& target, Session& session, const juce::String& cause, bool afterWhole,
                int& part, SoundLock& lock, const PartChange& change, bool& applies, std::uint64_t& from,
                std::uint64_t gave)
{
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
    target.put(session, p, change, l);
    session.partLoads[slot(p)] = gave;
}

void applyAgain(ArrivalOrder::Target& target, Session& session, const UserEdit& edit)
{
    std::visit(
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
                if (session.partLoads[slot(e.part)] == e.onlyFrom)
                    session.partRecords[slot(e.part)] = e.record;
            } else {
                session.pageName = e.page;
                session.pageBeforeBrowser = e.pageBeforeBrowser;
                session.zoom = e.zoom;
                session.keyboardVisible = e.keyboardVisible;
            }
        },
        edit);
}

} // namespace

ArrivalOrder::Outcome ArrivalOrder::apply(const Place& place, Session& session, Target& target,
                                          const PartChange* partChange, const juce::String* what,
                                          const std::function<void(Session&)>* wholeChange)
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
        waiting = keptChanges;
    }
    // The part shown and the lock as they stood at this change's place: the edits made since are
    // applied again after it.
    int shownAtPlace = session.editedPart;
    SoundLock lockAtPlace = session.soundLock;
    for (const auto& k : later)
        if (const auto* e = k->kind == Kept::Kind::edit ? std::get_if<ShownPartEdit>(&k->edit) : nullptr) {
            shownAtPlace = e->was;
            break;
        }
    for (const auto& k : later)
        if (const auto* e = k->kind == Kept::Kind::edit ? std::get_if<LockEdit>(&k->edit) : nullptr) {
            lockAtPlace = e->was;
            break;
        }

    const juce::String& cause = partChange != nullptr ? partChange->what : *what;
    if (std::any_of(later.begin(), later.end(), [](const auto& k) { return k->kind == Kept::Kind::whole; })) {
        // A whole change that arrived after it stays. Had this one applied in its turn, the
        // actions that arrived between them and name a load given before it, on what it replaced,
        // would not have applied: they are taken back in words (the later change replaced their
        // sound already).
        // So would those named a load that one of these gave.
        const int asked = partChange != nullptr ? clampPart(partChange->part.value_or(shownAtPlace)) : 0;
        std::vector<std::uint64_t> neverGiven;
        for (const auto& k : later) {
            if (k->kind != Kept::Kind::part || !k->applies || !k->change.onlyFrom)
                continue;
            const std::uint64_t named = *k->change.onlyFrom;
            const bool replaced = named < place.ticket && (partChange == nullptr || k->part == asked);
            if (replaced || std::find(neverGiven.begin(), neverGiven.end(), named) != neverGiven.end()) {
                k->applies = false;
                neverGiven.push_back(k->gave);
                target.tell(k->change.replacedWords(cause, k->part));
            }
        }
        return { Outcome::Why::overtaken, asked };
    }

    auto entry = std::make_shared<Kept>();
    entry->ticket = place.ticket;
    auto again = [&](Kept& k, bool afterWhole) {
        if (k.kind == Kept::Kind::part)
            applyAgain(target, session, cause, afterWhole, k.part, k.lock, k.change, k.applies, k.from, k.gave);
        else
            applyAgain(target, session, k.edit);
    };

    if (partChange != nullptr) {
        const int p = clampPart(partChange->part.value_or(shownAtPlace));
        if (earlierRuns && waiting >= kMaxKeptChanges)
            return { Outcome::Why::full, p };
        entry->kind = Kept::Kind::part;
        entry->change = *partChange;
        const auto onPart = [p](const Kept& k) {
            return k.kind == Kept::Kind::part ? k.part == p : editedPartOf(k.edit) == p;
        };
        // The part as the later changes found it is what it played at this change's place.
        const auto firstChange = std::find_if(later.begin(), later.end(), [&](const auto& k) {
            return k->kind == Kept::Kind::part && k->part == p;
        });
        const std::uint64_t from = firstChange != later.end() ? (*firstChange)->from : session.partLoads[slot(p)];
        entry->part = p;
        entry->lock = partChange->lock.value_or(lockAtPlace);
        entry->from = from;
        entry->gave = place.ticket;
        if (partChange->onlyFrom && *partChange->onlyFrom != from) {
            // Kept, not applied, while a change that arrived before it still runs: that one may
            // give the part back the load this one names.
            entry->applies = false;
            if (earlierRuns) {
                const std::lock_guard<std::mutex> lock(mutex);
                keep(entry);
            }
            return { Outcome::Why::changed, p };
        }
        target.put(session, p, entry->change, entry->lock);
        session.partLoads[slot(p)] = place.ticket;
        // Only what went into this part: the rest of the session already is as it would be.
        for (const auto& k : later)
            if (onPart(*k))
                again(*k, false);
    } else {
        entry->kind = Kept::Kind::whole;
        session.editedPart = shownAtPlace;
        session.soundLock = lockAtPlace;
        (*wholeChange)(session);
        session.multiLoad = place.ticket;
        session.partLoads.fill(place.ticket);
        for (const auto& k : later)
            again(*k, true);
    }

    std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    if (entry->kind == Kept::Kind::whole) {
        // What applied before a whole change never applies again: a change still running that
        // arrived before it is dropped when it applies. Only the actions on a condition that still
        // apply are kept, for the words such a change owes them.
        for (auto it = kept.begin(); it != kept.end() && it->first < place.ticket;) {
            const Kept& k = *it->second;
            if (k.kind == Kept::Kind::part && k.applies && k.change.onlyFrom) {
                ++it;
                continue;
            }
            dropped.push_back(it->second);
            it = forget(it);
        }
    }
    // Kept only for a change still running that arrived before this one.
    if (earlierRuns)
        keep(entry);
    return { Outcome::Why::applied, entry->part };
}

void ArrivalOrder::edited(const UserEdit& edit)
{
    std::shared_ptr<Kept> replaced;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    if (running.empty())
        return;  // nothing that arrived before it can apply late
    auto entry = std::make_shared<Kept>();
    entry->kind = Kept::Kind::edit;
    entry->ticket = ++lastTicket;
    entry->edit = edit;
    entry->key = editKey(edit);
    if (const auto latest = latestEdit.find(entry->key); latest != latestEdit.end()) {
        const std::uint64_t before = latest->second;
        const auto between = [&] {
            const bool changeBetween = std::any_of(kept.upper_bound(before), kept.end(),
                                                   [](const auto& k) { return k.second->kind != Kept::Kind::edit; });
            return changeBetween || std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t > before; });
        };
        if (const auto old = kept.find(before); old != kept.end() && (readByNoChange(edit) || !between())) {
            // Replaced in place of both: what stood before the first is what a change that arrived
            // before them finds.
            if (auto* shown = std::get_if<ShownPartEdit>(&entry->edit))
                shown->was = std::get<ShownPartEdit>(old->second->edit).was;
            if (auto* locked = std::get_if<LockEdit>(&entry->edit))
                locked->was = std::get<LockEdit>(old->second->edit).was;
            replaced = old->second;
            forget(old);
        }
    }
    keep(entry);
}

std::size_t ArrivalOrder::keptCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return kept.size();
}

void ArrivalOrder::keep(const std::shared_ptr<Kept>& entry)
{
    kept.emplace(entry->ticket, entry);
    if (entry->kind == Kept::Kind::part)
        ++keptChanges;
    if (entry->kind == Kept::Kind::edit)
        latestEdit[entry->key] = entry->ticket;
}

ArrivalOrder::KeptList::iterator ArrivalOrder::forget(KeptList::iterator it)
{
    const Kept& k = *it->second;
    if (k.kind == Kept::Kind::part)
        --keptChanges;
    if (k.kind == Kept::Kind::edit)
        if (const auto latest = latestEdit.find(k.key); latest != latestEdit.end() && latest->second == k.ticket)
            latestEdit.erase(latest);
    return kept.erase(it);
}

void ArrivalOrder::leave(std::uint64_t ticket)
{
    std::vector<std::shared_ptr<Kept>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    running.erase(std::remove(running.begin(), running.end(), ticket), running.end());
    const std::uint64_t oldest = running.empty() ? lastTicket + 1 : *std::min_element(running.begin(), running.end());
    // What applied before the oldest change still running is never applied again.
    for (auto it = kept.begin(); it != kept.end() && it->first < oldest;) {
        dropped.push_back(it->second);
        it = forget(it);
    }
}

} // namespace orrery
