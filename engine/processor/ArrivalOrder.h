#pragma once
// The order in which changes of the session arrive, kept while their file work runs, and the one
// place that makes them end as if they had applied one at a time in that order, each to the
// session the one before it left.
//
// A restore, a program change, a patch or multi load, a paste, Init, an import, a variation or a
// revert takes its place as it arrives (any thread but the audio thread), reads what it must read
// with nothing held, and then applies inside the session's lock. The user's edits (a knob, a
// source, the part shown, the patch lock, the names a save gives a part, the view) apply at once
// and take their place as they are made. While a change that arrived earlier still runs, what
// applied after it is kept, an edit as what it set. When a change applies after changes that
// arrived after it:
//   - it is dropped when a whole change of the session (a restore, a multi load, a new multi)
//     that arrived after it has applied already: that one replaced whatever it would have left;
//   - otherwise it applies to the session as it stood at its place (the part shown and the lock
//     as they were before the later edits), and what arrived after it is applied again on top in
//     its own order, each to the session the one before left: after a whole change everything,
//     after a part change what went into that part. An editor action goes into the part it names
//     under the lock it names; a host's program change into the part the session edits where it
//     stands, under the session's lock there. A change with a condition applies only while its
//     part plays the load it names; one that had applied and whose condition then fails is taken back and
//     the user is told what replaced the part. A change gives its part a load number, its
//     ticket, and gives it again when applied again, so whatever named that load (a condition, a
//     save) still names it. An edit applies again as it was made, on the part it was made on.
//   - a change that is dropped still tells what it would have taken back had it applied in its
//     turn: an action on a condition that it, or a program change it would have moved, kept from
//     applying.
// What is kept stays bounded: an edit of a value, a source or the view replaces the kept edit of
// the same thing (no later change reads it), and so does one of the part shown, the lock or a
// part's names while nothing stands between the two; changes kept behind a running change are at
// most kMaxKeptChanges, and one more part change is refused with the user's words.
#include "engine/processor/PartChange.h"
#include "engine/processor/Session.h"
#include "engine/processor/UserEdit.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orrery {

class ArrivalOrder {
public:
    // Part changes kept behind a change that still runs. Each holds a whole patch (some 10 KB).
    // One more is refused (PartChange::waitingWords).
    static constexpr std::size_t kMaxKeptChanges = 128;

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
        // `session`. The part's load number is the order's to set: a change's ticket.
        virtual void put(Session& session, int part, const PartChange& change, const SoundLock& lock) = 0;
        // An edit's value or source into the engine again.
        virtual void setValue(int index, float value) = 0;
        virtual void setSource(const SourceEdit& edit) = 0;
        // The status line's words for a change that cannot apply in its turn.
        virtual void tell(const juce::String& words) = 0;

    protected:
        ~Target() = default;
    };

    Place arrive();

    // A change of every part (a restore, a multi load, a new multi).
    struct WholeChange {
        juce::String what;  // in the user's words: "a restore"
        // The part shown it sets (none: it leaves it), where a host's program change after it
        // goes: known before it applies.
        std::optional<int> shownPart;
        std::function<void(Session&)> apply;  // the engine and `session`, every part
    };
    // Inside the session's lock: `change` replaces every part of `session`, every part's load and
    // the multi's become its ticket (Session::partLoads, multiLoad), and what arrived later and
    // applied already is applied again on top; false, with nothing changed, when a whole change
    // that arrived after it has applied already.
    bool applyWhole(const Place& place, Session& session, Target& target, const WholeChange& change);
    // How a part change went: the part it went into, or was asked for when it did not apply, and
    // why not.
    struct Outcome {
        enum class Why {
            applied,
            overtaken,  // a whole change that arrived after it has applied already
            changed,    // the part does not play the load its condition names (at its place)
            full        // kMaxKeptChanges part changes wait already behind an earlier change
        };
        Why why = Why::applied;
        int part = 0;
        bool applied() const noexcept { return why == Why::applied; }
    };
    // Inside the session's lock: `change` into its part of `session`, then what arrived later
    // into that part applied again on top; nothing changed unless it applied.
    Outcome applyPart(const Place& place, Session& session, Target& target, const PartChange& change);

    // Inside the session's lock, once the edit is made in the engine and the session: kept while
    // a change that arrived before it still runs.
    void edited(const UserEdit& edit);

    // What is kept now (changes and edits), bounded as told above.
    std::size_t keptCount() const;

private:
    struct Kept;
    struct AtPlace;
    Outcome apply(const Place& place, Session& session, Target& target, const PartChange* partChange,
                  const WholeChange* wholeChange);
    // A change dropped for a whole change that arrived after it: the actions between the two that
    // it would have kept from applying, had it applied in its turn, are taken back in words.
    static void tellWhatItWouldTakeBack(const std::vector<std::shared_ptr<Kept>>& later, const AtPlace& at,
                                        std::uint64_t ticket, const PartChange* partChange,
                                        const WholeChange* wholeChange, Target& target);
    void leave(std::uint64_t ticket);
    using KeptList = std::map<std::uint64_t, std::shared_ptr<Kept>>;
    // Inside `mutex`: into the list, and out of it (the entry after).
    void keep(const std::shared_ptr<Kept>& entry);
    KeptList::iterator forget(KeptList::iterator it);

    mutable std::mutex mutex;  // the tickets and the lists below; never held across a change
    std::uint64_t lastTicket = 0;
    std::vector<std::uint64_t> running;  // tickets taken and not yet left
    // What applied while a change that arrived before it still ran, by ticket; the part changes
    // among them counted, and the latest kept edit of each thing an edit sets.
    KeptList kept;
    std::size_t keptChanges = 0;
    std::map<std::int64_t, std::uint64_t> latestEdit;
};

} // namespace orrery
