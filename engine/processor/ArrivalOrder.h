#pragma once
// The order in which changes of the session arrive, kept while their file work runs, and the one
// place that makes them end as if they had applied one at a time in that order, each to the
// session the one before it left.
//
// A restore, a program change, a patch or multi load, a paste, Init, an import, a variation or a
// revert takes its place as it arrives (any thread but the audio thread), reads what it must read
// with nothing held, and then applies inside the session's lock. The user's edits (a knob, a
// source, the part shown, the patch lock, the names a save gives a part or the multi, the view,
// the edits that read what is there, below) apply at once and take their place as they are made;
// a hardware controller's move and a mapping learned from one, which the audio thread makes, in
// the place where the controller moved (editedAt), all numbered by one count (ArrivalCount).
// While a change that arrived earlier still runs, what
// applied after it is kept, an edit as what it set. When a change applies after changes that
// arrived after it:
//   - it is dropped when a change that replaces all it would leave and arrived after it has
//     applied already: a part change, for any whole change (a restore, a multi load, a new
//     multi); a whole change, for a restore. A multi load or a new multi leaves the MIDI-learn
//     table, the automation slots, the part shown, the lock and the view alone: a restore that
//     arrived before one still applies, and the multi load is applied again after it;
//   - otherwise it applies to the session as it stood at its place (the part shown and the lock
//     as they were before the later edits; under a lock, what the lock keeps of its part as the
//     part held it there, not what a later change it takes back put in), and what arrived after
//     it is applied again on top in
//     its own order, each to the session the one before left: after a whole change everything,
//     after a part change what went into that part. An editor action goes into the part it names
//     under the lock it names; a host's program change into the part the session edits where it
//     stands, under the session's lock there. A change with a condition applies only while its
//     part plays the load it names; one that had applied and whose condition then fails is taken back and
//     the user is told what replaced the part. A change gives its part a load number, its
//     ticket, and gives it again when applied again, so whatever named that load (a condition, a
//     save) still names it. An edit applies again as it was made, on the part it was made on.
//   - a change that is dropped still tells what it would have taken back had it applied in its
//     turn, reckoned from the session at its place: an action on a condition, or a save's names,
//     that it, or a program change it would have moved, kept from applying. One whose condition
//     failed at its place is told so, whatever overtook it; one that would have applied says
//     nothing.
//   - an edit that reads what is there (a MIDI-learn mapping, a host automation slot, a route into
//     the first free matrix slot, a rack's units moved, copied, pasted or cleared, a controller's
//     move through the learn table) runs again as the operation the user asked for, on what is
//     there then; after a part change, so does whatever read that part later (a paste of a rack
//     copied from it), and what changed the part it went into in turn (a controller's move sets
//     again what it set in that part: the table there is as it was).
//   - a save's names (a part's, the multi's) that a change applying late replaced are told:
//     the file holds what was saved, and the part or the multi bears the name the change gave it.
// What is kept stays bounded:
//   - an edit of a value, a source or the view replaces the kept edit of the same thing (no later
//     change reads it) unless an edit that reads values (a route, a rack edit) stands between; one
//     of the part shown, the lock or a part's or the multi's names while nothing stands between; a
//     controller's move replaces the kept move of the same channel and controller unless a whole
//     change, a running change, an edit of the learn table or one that reads values stands between
//     (at most one move of each, 2,048, between two such);
//   - a host's program change replaces the kept one into the same part under the same lock when
//     nothing between the two reads what that one left, whatever edits stand between (clicks on a
//     part and changes of the lock too, once the part and the lock each finds are fixed by the
//     edits before it; the save's names its load bears go with it), and no whole change and no
//     running change stand between: the host's calls are never refused, and however many come,
//     what they keep is a few for each part and lock between two of the editor's changes that
//     read the part;
//   - what no running change will apply again or read is let go of: everything before the oldest
//     running change, and what stands after a whole change with no running change between;
//   - what the editor adds (its multi loads and new multis, its part changes and the edits that
//     read what is there) counts: past kMaxKeptChanges kept behind a running change, one more is
//     refused with the user's words and changes nothing.
#include "engine/multi/ControllerMoves.h"
#include "engine/processor/PartChange.h"
#include "engine/processor/Session.h"
#include "engine/processor/UserEdit.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orrery {

// What a part's sound holds: its patch values (flat offsets 0..kPatchParamEnd) and its layer
// zones' sources.
struct PartSound {
    std::vector<float> values;
    std::vector<int> sources;
};

class ArrivalOrder {
public:
    // The editor's part changes (each holds a whole patch, some 10 KB) and its edits that read what
    // is there, kept behind a change that still runs. One more is refused (PartChange::waitingWords,
    // waitingEditWords); a host's change never is.
    static constexpr std::size_t kMaxKeptChanges = 128;

    // Numbered by a count of its own, or by `count`, which the audio thread shares (ControllerMoves).
    ArrivalOrder();
    explicit ArrivalOrder(ArrivalCount& count);
    ArrivalOrder(const ArrivalOrder&) = delete;
    ArrivalOrder& operator=(const ArrivalOrder&) = delete;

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
        // An edit that reads what is there (LearnEdit, AutomationEdit, ModRouteEdit, RackEdit) made
        // again on what is there now, after `cause` ("a restore"), a change that arrived before it,
        // applied late. A target without such tables has nothing to make.
        virtual void redo(const UserEdit& edit, const juce::String& cause) { (void) edit, (void) cause; }
        // A part's sound as it is now, and put back as it was. A target without sounds keeps none.
        virtual std::shared_ptr<const PartSound> partSound(int part) { (void) part; return nullptr; }
        virtual void putPartSound(int part, const PartSound& sound) { (void) part, (void) sound; }
        // The status line's words for a change that cannot apply in its turn.
        virtual void tell(const juce::String& words) = 0;

    protected:
        ~Target() = default;
    };

    Place arrive();
    // A place taken only when no change arrived and no edit applied since `marked` (mark): what a
    // check made at that mark found still stands at this place. None when something did; the
    // caller checks again. A controller's move or a mapping learned from one meanwhile takes
    // nothing a load's check reads: it comes before this place.
    std::optional<Place> arriveIfNoneSince(std::uint64_t marked);

    // Held by the thread that answers a question while it checks and acts within one hold of the
    // session: a change that another thread brings meanwhile takes its place once the hold ends,
    // after the act (its arrival waits; its file work and its apply come after). The holding
    // thread's own changes take their places as they come.
    class Closed {
    public:
        explicit Closed(ArrivalOrder& owner);
        ~Closed();
        Closed(const Closed&) = delete;
        Closed& operator=(const Closed&) = delete;

    private:
        ArrivalOrder& order;
    };
    // Whether the calling thread keeps the order closed (holds a Closed).
    bool closedHere() const;

    // A change of every part (a restore, a multi load, a new multi).
    struct WholeChange {
        juce::String what;  // in the user's words: "a restore"
        // The part shown it sets (none: it leaves it), where a host's program change after it
        // goes: known before it applies.
        std::optional<int> shownPart;
        std::function<void(Session&)> apply;  // the engine and `session`, every part
        // Set for a change that leaves the MIDI-learn table, the automation slots, the part shown,
        // the lock and the view as they are (a multi load, a new multi): the change made again,
        // owning all it reads, after a whole change that arrived before it applies late. Empty for
        // one that replaces the whole session (a restore): a change before it is dropped.
        std::function<void(Session&)> again;
    };
    // How a change went: for a part change the part it went into, or was asked for when it did
    // not apply, and why not.
    struct Outcome {
        enum class Why {
            applied,
            overtaken,  // a whole change that arrived after it has applied already
            changed,    // the part does not play the load its condition names (at its place)
            full        // the editor's, and kMaxKeptChanges of the editor's wait behind an earlier change
        };
        Why why = Why::applied;
        int part = 0;
        bool applied() const noexcept { return why == Why::applied; }
    };
    // Inside the session's lock: `change` replaces every part of `session`, every part's load and
    // the multi's become its ticket (Session::partLoads, multiLoad), and what arrived later and
    // applied already is applied again on top. Nothing changes when a whole change that arrived
    // after it has applied already (overtaken), or, for the editor's (a multi load, a new multi),
    // while kMaxKeptChanges of the editor's wait behind an earlier change (full).
    Outcome applyWhole(const Place& place, Session& session, Target& target, const WholeChange& change);
    // Inside the session's lock: `change` into its part of `session`, then what arrived later
    // into that part applied again on top; nothing changed unless it applied.
    Outcome applyPart(const Place& place, Session& session, Target& target, const PartChange& change);

    // Inside the session's lock, once the edit is made in the engine and the session: kept while
    // a change that arrived before it still runs. An edit that reads what is there and changes a
    // part's sound (a route, a rack's units) comes with the part's sound before it (partSound).
    void edited(const UserEdit& edit, std::shared_ptr<const PartSound> before = nullptr);
    // The same for an edit made at `number`, taken from the count as it was made (a controller's
    // move, a mapping learned from one), which may be handed over after later ones: kept while a
    // change that arrived before that number still runs.
    void editedAt(const UserEdit& edit, std::uint64_t number);
    // True while a change still runs: an edit made now is kept (and wants the sound before it).
    bool keeping() const;
    // True while one more of the editor's changes or edits that read what is there would be
    // refused: kMaxKeptChanges of them wait already behind a change that still runs. Asked inside
    // the session's lock, before the edit is made.
    bool editorFull() const;

    // What is kept now (changes and edits), bounded as told above.
    std::size_t keptCount() const;

    // A mark of the order as it stands (the latest place taken), and whether a change that arrived
    // after that mark still runs: what a question named as it was asked may yet be replaced before
    // its answer's place.
    std::uint64_t mark() const;
    bool runsSince(std::uint64_t marked) const;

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
    // What the editor added: a multi load or a new multi, a part change that names its part (a
    // host's program change names none) or an edit that reads what is there. Bounded by
    // kMaxKeptChanges.
    static bool addedByEditor(const Kept& k);
    // Inside `mutex`: into the list (what that leaves no change to read let go of, into
    // `dropped`), and out of it (the entry after).
    void keep(const std::shared_ptr<Kept>& entry, std::vector<std::shared_ptr<Kept>>& dropped);
    KeptList::iterator forget(KeptList::iterator it);
    // Inside `mutex`: what stands after a kept whole change with no running change between.
    void prune(std::vector<std::shared_ptr<Kept>>& dropped);
    // Inside `mutex`: the kept host program change that `entry`, one too, makes moot, let go of,
    // with the save's names that went with it; then the edits that it alone kept apart settled.
    void dropMootProgram(Kept& entry, std::vector<std::shared_ptr<Kept>>& dropped);
    void settleEdits(std::vector<std::shared_ptr<Kept>>& dropped);
    static void replaceEarlier(Kept& later, const Kept& earlier);
    // Inside `mutex`: whether a change taken after `after` and before `before` still runs; whether
    // the kept entry at `it` comes after an edit `setter` names, with no whole change and no
    // running change between: the part shown or the lock it finds is that edit's wherever it
    // applies again.
    bool runsBetween(std::uint64_t after, std::uint64_t before) const;
    bool pinnedBy(KeptList::const_iterator it, bool (*setter)(const UserEdit&)) const;

    mutable std::mutex mutex;  // the tickets and the lists below; never held across a change
    // Inside `mutex`: whether the calling thread waits before taking a place (Closed).
    void waitWhileClosed(std::unique_lock<std::mutex>& lock);
    std::condition_variable reopened;
    std::thread::id closedBy;
    int closedDepth = 0;
    std::unique_ptr<ArrivalCount> ownCount;
    ArrivalCount& tickets;               // the latest taken; how many run
    std::uint64_t lastTaken = 0;         // the latest a change or an edit took (mark)
    std::vector<std::uint64_t> running;  // tickets taken and not yet left
    // What applied while a change that arrived before it still ran, by ticket; what the editor
    // added among them counted, and the latest kept edit of each thing an edit sets.
    KeptList kept;
    std::size_t editorKept = 0;
    std::map<std::int64_t, std::uint64_t> latestEdit;
};

} // namespace orrery
