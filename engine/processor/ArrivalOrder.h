#pragma once
// The order in which changes of the session arrive, kept while their file work runs, and the one
// place that makes them end as if they had applied one at a time in that order, each to the
// session the one before it left.
//
// A restore, a program change, a patch or multi load, a paste, Init, an import, a variation or a
// revert takes its place as it arrives (any thread but the audio thread), reads what it must read
// with nothing held, and then applies inside the session's lock. When it applies after changes
// that arrived after it (they read less):
//   - a change of the whole session (a restore, a multi load, a new multi) is dropped when a whole
//     change that arrived after it has applied already; so is a part change;
//   - otherwise it applies to the session as the later changes found it, and the later part
//     changes are applied again on top, in their own order, each to the session the one before
//     left: an editor action into the part it first went into, under the lock it first went in
//     under; a host's program change into the part a restored state edits, under its lock; a
//     change with a condition only while the part still plays the load it names, else it is
//     taken back and the user is told. A change applied again keeps the load number it gave the
//     part, so whatever named that load (a condition, a save dialog) still names it; and what the
//     user changed on the part after it (values, sources, the record's names) is put back on top.
// A change that applied is kept, with the sound it left, only while a change that arrived before
// it still runs.
#include "engine/processor/PartChange.h"
#include "engine/processor/Session.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

    // What the order needs of the engine and the session its changes apply to (the processor).
    // Called inside the session's lock, on the thread that applies a change.
    class Target {
    public:
        // `change` into `part` under `lock`: the part's sound in the engine and its record in
        // `session`. The part's load number is the order's to set.
        virtual void put(Session& session, int part, const PartChange& change, const SoundLock& lock) = 0;
        // The part's sound as the engine holds it now.
        virtual PartSound read(int part) const = 0;
        // The user's edits back onto the part.
        virtual void edit(int part, const PartEdits& edits) = 0;
        // A load number that no load had before (Session::partLoads).
        virtual std::uint64_t nextLoad() = 0;
        // The status line's words for a change that applied and no longer does.
        virtual void tell(const juce::String& words) = 0;

    protected:
        ~Target() = default;
    };

    Place arrive();

    // Inside the session's lock: `change` replaces every part of `session` (a restore, a multi
    // load, a new multi) and the later part changes are applied again on top; false, with nothing
    // changed, when a whole change that arrived after it has applied already. `namesEditedPart`:
    // it sets the part the session edits and the patch lock (a restored state), which the host's
    // program changes applied again follow.
    bool applyWhole(const Place& place, Session& session, Target& target, bool namesEditedPart,
                    const std::function<void(Session&)>& change);
    // Inside the session's lock: `change` into its part of `session`, then the later changes into
    // that part applied again on top. The part it went into; none, with nothing changed, when a
    // whole change that arrived after it has applied already, or when the part does not play the
    // load its condition names (as the changes that arrived after it found the part).
    std::optional<int> applyPart(const Place& place, Session& session, Target& target, const PartChange& change);

private:
    struct Applied;
    std::optional<int> apply(const Place& place, Session& session, Target& target, const PartChange* partChange,
                             bool namesEditedPart, const std::function<void(Session&)>* wholeChange);
    void leave(std::uint64_t ticket);

    mutable std::mutex mutex;  // the tickets and the list below; never held across a change
    std::uint64_t lastTicket = 0;
    std::vector<std::uint64_t> running;            // tickets taken and not yet left
    std::vector<std::shared_ptr<Applied>> done;    // applied while a change that arrived before still ran
};

} // namespace orrery
