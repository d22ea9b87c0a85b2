#pragma once
// The order in which changes of the session arrive, kept while their file work runs: a restore,
// a program change, a patch or multi load takes its place as it arrives (any thread but the audio
// thread), reads what it must read with nothing held, and then applies inside the session's lock.
// One that reads longer than a change that arrived after it applies as if it had come first:
//   - a change that replaces the whole session (a restore, a multi load, a new multi) is dropped
//     when another whole change that arrived after it has applied already;
//   - otherwise it applies, and the part changes that arrived after it and applied already are
//     applied again on top, in their own order (their redo), so the last to arrive stays.
// What applied is kept only while a change that arrived before it still runs.
#include "engine/processor/Session.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace orrery {

class ArrivalOrder {
public:
    // A change's place, taken as it arrives; it leaves the order when destroyed, whether it
    // applied or gave up on the way (a damaged state, a file that cannot be read).
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        ~Place();
        std::uint64_t number() const noexcept { return ticket; }

    private:
        friend class ArrivalOrder;
        Place(ArrivalOrder& owner, std::uint64_t taken) noexcept : order(&owner), ticket(taken) {}
        ArrivalOrder* order = nullptr;
        std::uint64_t ticket = 0;
    };

    // A part change applied again: exactly what was asked when it first applied (its part, its
    // patch lock, its condition), never read again from the session it lands on.
    using Redo = std::function<void(Session&)>;

    Place arrive();

    // Inside the session's lock, as `place` is about to apply: false when a whole change that
    // arrived after it has applied (the caller then changes nothing).
    bool mayApply(const Place& place) const;
    // Inside the session's lock, once `place` applied to `session`: the part changes that arrived
    // after it and applied already are applied again to `session`, in arrival order; then this
    // change is kept (whole, or a part change with its redo) for the changes still running that
    // arrived before it.
    void applied(const Place& place, Session& session, bool whole, Redo redo);

private:
    struct Done {
        std::uint64_t ticket = 0;
        bool whole = false;
        Redo redo;
    };
    void leave(std::uint64_t ticket);

    mutable std::mutex mutex;  // the tickets and the list below; never held across a change
    std::uint64_t lastTicket = 0;
    std::vector<std::uint64_t> running;  // tickets taken and not yet left
    std::vector<Done> done;              // applied while a change that arrived before still ran
};

} // namespace orrery
