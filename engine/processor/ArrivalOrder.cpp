#include "engine/processor/ArrivalOrder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace orrery {

// A change that applied, as its last application left it: kept for the changes still running
// that arrived before it. Its ticket and kind never change; the rest is read and written only
// inside the session's lock.
struct ArrivalOrder::Applied {
    std::uint64_t ticket = 0;
    bool whole = false;
    PartChange change;       // a part change's own terms
    bool applies = true;     // false once a change that arrived before it took it back
    int part = 0;            // the part it went into
    SoundLock lock;          // the lock it went in under
    std::uint64_t from = 0;  // the part's load number before it
    std::uint64_t gave = 0;  // the load number it gave the part
    PartSound before;        // the part's sound right before it went in
    PartSound after;         // and right after, before any edit of the user's
};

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

bool ArrivalOrder::applyWhole(const Place& place, Session& session, Target& target, bool namesEditedPart,
                              const std::function<void(Session&)>& change)
{
    return apply(place, session, target, nullptr, namesEditedPart, &change).has_value();
}

std::optional<int> ArrivalOrder::applyPart(const Place& place, Session& session, Target& target, const PartChange& change)
{
    return apply(place, session, target, &change, false, nullptr);
}

std::optional<int> ArrivalOrder::apply(const Place& place, Session& session, Target& target, const PartChange* partChange,
                                       bool namesEditedPart, const std::function<void(Session&)>* wholeChange)
{
    // Copied out: another thread's change may leave the order (and trim the list) meanwhile.
    std::vector<std::shared_ptr<Applied>> later;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const std::shared_ptr<Applied>& a : done)
            if (a->ticket > place.ticket)
                later.push_back(a);
    }
    if (std::any_of(later.begin(), later.end(), [](const auto& a) { return a->whole; }))
        return std::nullopt;  // a whole change that arrived after it stays
    std::erase_if(later, [](const auto& a) { return !a->applies; });
    std::sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a->ticket < b->ticket; });

    auto entry = std::make_shared<Applied>();
    entry->ticket = place.ticket;
    entry->whole = partChange == nullptr;
    const auto slot = [](int part) { return static_cast<std::size_t>(part); };

    // The later changes applied again: every one after a whole change, those into its part after
    // a part change (the other parts already play what they would).
    std::vector<Applied*> again;
    const Applied* firstOnPart = nullptr;
    if (partChange != nullptr) {
        entry->change = *partChange;
        entry->part = std::clamp(partChange->part.value_or(session.editedPart), 0, kNumParts - 1);
        entry->lock = partChange->lock.value_or(session.soundLock);
        for (const auto& a : later)
            if (a->part == entry->part) {
                if (firstOnPart == nullptr)
                    firstOnPart = a.get();
                again.push_back(a.get());
            }
        // The part as the later changes found it is what it plays before this one.
        entry->from = firstOnPart != nullptr ? firstOnPart->from : session.partLoads[slot(entry->part)];
        if (partChange->onlyFrom && *partChange->onlyFrom != entry->from)
            return std::nullopt;
    } else {
        for (const auto& a : later)
            again.push_back(a.get());
    }

    // What the user changed on a part after each of them, until the next change into that part
    // or until now, read before anything moves; after the last one also the record's names (a
    // save names the part after its file).
    struct Replay {
        Applied* change;
        PartEdits edits;
        std::optional<PatchData> record;
    };
    std::vector<Replay> replays;
    for (std::size_t i = 0; i < again.size(); ++i) {
        Applied* a = again[i];
        const auto next = std::find_if(again.begin() + static_cast<std::ptrdiff_t>(i) + 1, again.end(),
                                       [a](const Applied* b) { return b->part == a->part; });
        if (next != again.end())
            replays.push_back({ a, editsBetween(a->after, (*next)->before), std::nullopt });
        else
            replays.push_back({ a, editsBetween(a->after, target.read(a->part)), session.partRecords[slot(a->part)] });
    }

    if (partChange != nullptr) {
        const int p = entry->part;
        entry->before = firstOnPart != nullptr ? firstOnPart->before : target.read(p);
        target.put(session, p, entry->change, entry->lock);
        entry->gave = session.partLoads[slot(p)] = target.nextLoad();
        entry->after = target.read(p);
    } else {
        (*wholeChange)(session);
    }

    for (Replay& r : replays) {
        Applied& a = *r.change;
        const bool follows = a.change.followsSession && namesEditedPart;
        const int p = follows ? std::clamp(session.editedPart, 0, kNumParts - 1) : a.part;
        const SoundLock lock = follows ? session.soundLock : a.lock;
        if (a.change.onlyFrom && session.partLoads[slot(p)] != *a.change.onlyFrom) {
            // The part plays another load than the one the action was asked for: it keeps what the
            // earlier change left, and the user reads why the action's sound went.
            a.applies = false;
            if (a.change.ifChanged.isNotEmpty())
                target.tell(a.change.ifChanged);
            continue;
        }
        a.from = session.partLoads[slot(p)];
        a.before = target.read(p);
        target.put(session, p, a.change, lock);
        session.partLoads[slot(p)] = a.gave;
        a.after = target.read(p);
        // A program change a restored state sends into another part leaves the edits made on it
        // behind: they were made on the part it first went into, which the state gave its own sound.
        if (p == a.part) {
            target.edit(p, r.edits);
            if (r.record)
                session.partRecords[slot(p)] = std::move(*r.record);
        }
        a.part = p;
        a.lock = lock;
    }

    const int into = entry->part;
    const std::lock_guard<std::mutex> lock(mutex);
    // Kept only for a change still running that arrived before this one.
    const bool earlierRuns = std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t < place.ticket; });
    if (earlierRuns)
        done.push_back(std::move(entry));
    return into;
}

void ArrivalOrder::leave(std::uint64_t ticket)
{
    std::vector<std::shared_ptr<Applied>> dropped;  // let go of after the lock is
    const std::lock_guard<std::mutex> lock(mutex);
    running.erase(std::remove(running.begin(), running.end(), ticket), running.end());
    const std::uint64_t oldest = running.empty() ? lastTicket + 1 : *std::min_element(running.begin(), running.end());
    // What applied before the oldest change still running is never applied again.
    auto keep = std::stable_partition(done.begin(), done.end(), [&](const auto& a) { return a->ticket > oldest; });
    std::move(keep, done.end(), std::back_inserter(dropped));
    done.erase(keep, done.end());
}

} // namespace orrery
