#include "engine/processor/ArrivalOrder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orrery {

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

bool ArrivalOrder::mayApply(const Place& place) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return std::none_of(done.begin(), done.end(), [&](const Done& d) { return d.whole && d.ticket > place.ticket; });
}

void ArrivalOrder::applied(const Place& place, Session& session, bool whole, Redo redo)
{
    // Copied out: another thread's change may leave the order (and trim the list) meanwhile.
    std::vector<Done> later;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Done& d : done)
            if (d.ticket > place.ticket && d.redo)
                later.push_back(d);
    }
    std::sort(later.begin(), later.end(), [](const Done& a, const Done& b) { return a.ticket < b.ticket; });
    for (const Done& d : later)
        d.redo(session);

    const std::lock_guard<std::mutex> lock(mutex);
    // Kept only for a change still running that arrived before this one.
    const bool earlierRuns = std::any_of(running.begin(), running.end(), [&](std::uint64_t t) { return t < place.ticket; });
    if (earlierRuns)
        done.push_back({ place.ticket, whole, whole ? Redo {} : std::move(redo) });
}

void ArrivalOrder::leave(std::uint64_t ticket)
{
    std::vector<Done> dropped;  // destroyed after the lock is let go
    const std::lock_guard<std::mutex> lock(mutex);
    running.erase(std::remove(running.begin(), running.end(), ticket), running.end());
    const std::uint64_t oldest = running.empty() ? lastTicket + 1 : *std::min_element(running.begin(), running.end());
    // What applied before the oldest change still running is never applied again.
    auto keep = std::stable_partition(done.begin(), done.end(), [&](const Done& d) { return d.ticket > oldest; });
    std::move(keep, done.end(), std::back_inserter(dropped));
    done.erase(keep, done.end());
}

} // namespace orrery
