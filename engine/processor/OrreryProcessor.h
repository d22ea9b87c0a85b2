#pragma once
// The instrument's plug-in processor: the object a host's plug-in wrapper constructs.
//
// In:   the host's calls (buses, prepare, process, programs, editor), its MIDI and transport,
//       host automation through the 80 BridgeParams; the editor's edits (uiSetParam,
//       uiGesture, resetMulti), its on-screen keyboard and its MIDI collector.
// Out:  audio on "Main" (stereo or mono) and the optional stereo outputs "Out 2".."Out 8";
//       engine values echoed to the host parameters at 30 Hz; a tick of its tick listeners (the
//       open editor) after each echo.
// Threads: processBlock runs on the audio thread and takes no lock of its own (the only locks
//       on its path are inside the framework's keyboard state and MIDI collector); the timer
//       and the editor entry points run on the message thread. A host may construct and destroy
//       the processor on a thread of its own: the timer starts last and stops first, and the
//       destructor waits for a pass of it in progress. The host's other calls (state, programs,
//       prepareToPlay, releaseResources) may come on any thread but the audio thread: what they
//       share with the editor is handed over as told at the session below, with the engine's
//       resource lock or the capture's history lock. Every call the processor makes to the host
//       (a gesture, a value, a request to read the parameters again) goes out through HostCalls,
//       never while the calling thread holds the session: a host may hold a lock of its own
//       around its state and program calls and take it in its callbacks.
//
// Construction order: buses; the engine with every parameter at its default (the process-wide
// wavetable bank and sound-source library start building in the background and never block
// it); the editor's view state, keyboard state and MIDI collector; the 16 fixed and 64
// automation host parameters; the patch library (its metadata file, the factory patches with
// their level trims, then the user patches); the part records named "Init Patch"; the first
// library patch applied to part 1; the 30 Hz timer, started last.
#include "engine/processor/ArrivalOrder.h"
#include "engine/processor/BridgeParam.h"
#include "engine/processor/HostCalls.h"
#include "engine/library/FactoryPatches.h"
#include "engine/multi/LearnTable.h"
#include "engine/multi/Multi.h"
#include "engine/patch/PatchData.h"
#include "engine/patch/PatchFile.h"
#include "engine/library/PatchLibrary.h"
#include "engine/patch/SoundLock.h"
#include "engine/processor/NoticeQueue.h"
#include "engine/processor/ProcessorTimer.h"
#include "engine/processor/Session.h"
#include "engine/processor/TickListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace orrery {

class OrreryProcessor : public juce::AudioProcessor {
public:
    // The engine alone, with no factory patches (tests that need no library).
    OrreryProcessor();
    // Makes the instrument's editor for a processor. The editor builds on the engine, so the
    // engine cannot name it: whoever composes the plug-in hands the function in.
    using EditorFactory = juce::AudioProcessorEditor* (*)(OrreryProcessor&);

    // An instance whose factory library comes from the given category functions and whose editor
    // comes from `makeEditor`. The plug-in entry point hands in the factory content
    // (factory::libraryCategories()) and the editor, which build on the engine and so cannot be
    // named from here. Without an editor function the framework's generic editor stands in.
    explicit OrreryProcessor(std::span<const FactoryPatches::Category> factoryCategories,
                             EditorFactory makeEditor = nullptr);
    ~OrreryProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    // The 30 Hz pass (message thread): what a host thread parked taken over, resources synced,
    // engine values echoed to the host, then the tick listeners. The processor's timer calls it;
    // the destructor returns only once no pass runs.
    void timerCallback();

    // ---- editor entry points (message thread) ----------------------------------------------

    // The user's edits. Each takes its place among the session's changes as it is made (see
    // arrive() below): a restore or a load that arrived before it and applies after it leaves it
    // as the user made it, on the part it was made on.
    //
    // One edit: stores the plain value (clamped and rounded by the store) and tells the host
    // parameter bound to the index, if any, its new normalised value as the editor's own edit
    // (once the session is free): the host parameter shows it, and it is never taken back into the
    // engine from the host's side, over a change that came after it.
    void uiSetParam(int index, float plainValue);
    // A layer zone's source: an index of the sound-source library, -1 for none. 0..7, 0..3, zone.
    void uiSetSource(int part, int layer, int zone, int source);
    // The patch lock the editor's next loads go under.
    void setSoundLock(const SoundLock& lock);
    // A save's names for a part (message thread): `record` becomes the part's record only while
    // the part still plays the load `partLoad` the save wrote. True when it did.
    bool namePart(int part, const PatchData& record, std::uint64_t partLoad);
    // Inside an edit: the editor changed its view (pageName, pageBeforeBrowser, zoom,
    // keyboardVisible), which a restore that arrived before and applies after leaves as it is:
    // the fields the user set (ViewEdit::Field), the others as that restore leaves them.
    void viewEdited(std::uint8_t fields = ViewEdit::allFields);
    // Begin (true) or end (false) of a drag on the host parameter bound to the index, if any.
    void uiGesture(int index, bool begin);
    // A drag's gesture begun on the host parameter bound to `index` now: its number among the
    // processor's parameters (-1: none is bound); and ended on that host parameter, whatever is
    // bound to it by then.
    int uiGestureBegin(int index);
    void uiGestureEnd(int hostParam);
    // Whether the calling thread holds the session (or keeps the arrival order closed inside it):
    // a host call made now is kept until the thread lets go (HostCalls). A host's callback runs
    // only where this is false.
    bool holdsSessionHere() const;
    // The host asked to read the parameters' names and ranges again (with nothing held: at once).
    void tellHostOfParameterInfo();
    // What reaches the host through the framework on the editor's side (its window resized), made
    // as the processor's own host calls are: at once, or once the session is free, in order.
    void callHost(std::function<void()> call);
    // Every part silenced (through the audio thread), the engine back to its defaults, a new
    // multi ("New Multi", of no file), resources synchronised. False, with nothing changed, when
    // refused as the editor's loads are (the user is told why, takeNotices).
    bool resetMulti();

    // The editor's answer to a question it asked earlier (a menu's item, a prompt's text, an undo
    // offer): `check`, and while it holds `act`, in one edit of the session, so that no change
    // applies between the two; the host hears of the values and automation slots `act` changed once
    // the session is free. True when `act` ran.
    bool editIfStill(const std::function<bool()>& check, const std::function<void()>& act);

    // The edits of the tables and routes a restore replaces, kept as what the user asked (message
    // thread): the MIDI-learn table, the host automation slots, a part's modulation matrix and
    // the order of a rack's units. Each takes its place in the arrival order as the operation the
    // user asked for (UserEdit): a change that arrived before it and applies late has it run again
    // on what is there then. While ArrivalOrder::kMaxKeptChanges of the editor's changes and such
    // edits wait behind a change that still reads its files, one more is refused: nothing
    // changes, the user is told why (takeNotices), and it answers as below (kRefused, false, 0).
    //
    // MIDI learn: `param` is the parameter the next controller moved maps onto; -1 disarms. The
    // audio thread learns it; the processor takes the mapping it learned as the user's edit, in
    // the place where the controller moved, at the next thing it does (takeAudioEdits): before
    // whatever arrived after the controller moved applies. What was learned for the request this
    // one replaces goes to that request's parameter.
    void armMidiLearn(int param);
    int armedMidiLearn() const noexcept;
    // The mapping of `before`'s parameter (none: nothing) freed, then `after` (none: nothing)
    // placed as the table places mappings: into the entry that maps its parameter, else the first
    // free one. False when `after` found no free entry.
    bool editMidiMapping(std::optional<LearnEntry> before, std::optional<LearnEntry> after);
    // The mapping of `param` removed ("Forget MIDI Learn").
    void forgetMidiLearn(int param);
    // Every mapping removed.
    void clearMidiLearn();
    // A hardware profile: the mappings of its controllers on any channel (channel 0) removed,
    // then controller ccs[i] mapped onto params[i] (any channel, the whole range). How many of its
    // controllers are mapped as it asks (fewer when the table is full).
    int applyControllerProfile(const std::vector<int>& ccs, const std::vector<int>& params);
    // The latest profile applied (0: none), and how many of its controls are mapped as it asks
    // where it applied: the count it answered, until a change that arrived before it applies late
    // and has it apply again on what is there. -1 for a profile other than the latest.
    std::uint64_t latestProfile() const;
    int profileMapped(std::uint64_t profile) const;
    // The mappings the latest profile replaced where it applied, in table order (those of its
    // controllers on any channel and those of its parameters that are not that control's whole
    // mapping already); none for a profile other than the latest.
    std::vector<LearnEntry> profileReplaced(std::uint64_t profile) const;

    // Host automation. `param` bound to the first free automation slot, unless a slot holds it
    // already; the slot, -1 when every slot is in use, kRefused when refused. The host is asked to
    // read the parameters' names again, with nothing held.
    int assignHostAutomation(int param);
    static constexpr int kRefused = -2;
    // The first slot bound to `param` unbound ("Remove Host Automation").
    void removeHostAutomation(int param);
    // Slot `slot` unbound while it holds `param` (the automation list's cross). True when it did.
    bool unbindAutomationSlot(int slot, int param);
    // Every slot unbound.
    void clearHostAutomation();
    // The first automation slot bound to `param`, -1 when none; the parameter slot `slot` is bound
    // to, -1 when none.
    int automationSlotOf(int param) const noexcept;
    int automationBinding(int slot) const noexcept;

    // "Modulate with": a route from modulation source `source` (1..45) to destination
    // `destination` of part `part`, at the depth a new route starts with, in the first slot of the
    // part's matrix that has neither a source nor a target. The slot, -1 when the matrix is full,
    // kRefused when refused.
    int addModRoute(int part, int source, int destination);
    static constexpr float kNewModDepth = 0.25f;

    // MOD's Clear All: every slot of part `part`'s matrix back to its defaults, kept as that (a
    // change that arrived before it and applies late has it clear what is there then). `id` names
    // it for its undo (0 when refused or no part); `used` counts the slots in use it cleared, in
    // part `part` playing load `load`.
    struct ModClear {
        std::uint64_t id = 0;
        int used = 0;
        int part = 0;
        std::uint64_t load = 0;
    };
    ModClear clearModMatrix(int part);
    // The Clear All `id` where it last applied: at its click, or where it was made again after a
    // change that arrived before it applied late (id 0 once it is not among the latest
    // kKeptModClears).
    ModClear modClearOutcome(std::uint64_t id) const;
    // Puts back what the Clear All `id` cleared, into the matrix it cleared while the part plays the
    // load it cleared there, and keeps the edit as that request (made again, it puts back only into
    // that load, else tells why). False when `id` is not among the latest kKeptModClears, when
    // refused, or when the part plays another load (`why` then holds the user's words).
    bool undoModClear(std::uint64_t id, juce::String* why = nullptr);
    static constexpr std::size_t kKeptModClears = 8;

    // A rack's units. `rackBase` is the flat index of a rack's first field (a part's rack:
    // part * kParamsPerPart + kFxRackBase + rack * kFxParamsPerRack; a multi rack: kMultiFxBase +
    // rack * kFxParamsPerRack); anything else changes nothing. Slot `slot`'s unit (every field)
    // swapped with its neighbour (`direction` -1 up, +1 down); false when there is none.
    bool moveRackUnit(int rackBase, int slot, int direction);
    // The rack's four units into the rack clipboard (one per instance; both FX pages share it).
    void copyRack(int rackBase);
    // The rack clipboard into the rack; false when nothing was copied (or refused).
    bool pasteRack(int rackBase);
    // Every slot of the rack emptied.
    void clearRack(int rackBase);
    bool rackCopied() const noexcept;
    // "Delete Point" (EnvelopePointEdit): point `point` (1..) taken out of the breakpoint envelope
    // whose first parameter is `envBase` (a layer's amp, filter or mod envelope block); false when
    // there is no such envelope or point, the envelope has two points only, or refused.
    bool deleteEnvelopePoint(int envBase, int point);
    // A double-click on the envelope view (EnvelopePointEdit, insert): a point at `time` seconds
    // from the envelope's start with `level`; false when there is no such envelope, it holds 16
    // points already, or refused.
    bool insertEnvelopePoint(int envBase, float time, float level);

    // Loads and program changes apply in the order they arrive (see arrive() below), also when
    // one reads its user samples longer than another that came after it.

    // Library patch `index` into `part` (0..7) under the patch lock as it is now; the part's
    // record becomes that patch without its values. An index outside the library is ignored.
    void loadPatch(int part, int index);
    // The same for a patch from elsewhere (a patch file read again): applied under the patch
    // lock, and the part's record becomes it without its values. A part outside 0..7 is ignored.
    // The user samples it names are read before the session's lock is taken. True when it applied.
    bool loadPatch(int part, const PatchData& patch);
    // The same under the given patch lock (SoundLock {}: the whole patch, as a paste or an import
    // of a patch file puts it in, whatever the session's lock holds).
    bool loadPatch(int part, const PatchData& patch, const SoundLock& lock);
    // The editor's load only while the part still plays the load numbered `partLoad` (partLoads):
    // false, with nothing changed, when another load or a restored state came into the part
    // meanwhile. Under the given lock, else the patch lock as the user sees it now. `action` and
    // `during` make the user's words when it does not apply ("reverted", "while its saved patch
    // was read": "Not reverted: Part 3 changed while its saved patch was read"; PartChange), put in
    // `why` (else told in the status line, as when it applied and a change that arrived before it,
    // applying later, replaced the part, or gave it back; see takeNotices).
    bool loadPatchIfUnchanged(int part, const PatchData& patch, std::uint64_t partLoad, const juce::String& action,
                              const juce::String& during, std::optional<SoundLock> lock = std::nullopt,
                              juce::String* why = nullptr);
    // The editor's load as the answer to a question (message thread): `check` and the load's place
    // among the session's changes taken in one edit of the session, so no change applies between
    // the two; then the load as loadPatch makes it (under `lock`, else the patch lock where it
    // stands). False when `check` failed or the load did not apply.
    bool loadPatchIfStill(int part, const PatchData& patch, std::optional<SoundLock> lock,
                          const std::function<bool()>& check);
    // The editor's loads (message thread): into the part the editor shows as the user acts
    // (shownPart), under the given lock or the patch lock the user sees then, whatever a state a
    // host thread restores meanwhile edits or locks. The part it went into; none when a whole
    // change that arrived after it applied first, or when it could not take its place (the user
    // is told).
    void loadPatchIntoEditedPart(int index);
    std::optional<int> loadPatchIntoEditedPart(const PatchData& patch);
    std::optional<int> loadPatchIntoEditedPart(const PatchData& patch, const SoundLock& lock);
    // A part back to the initial patch ("Init Patch"), silenced first: the part shown, or `part`.
    // The part reset, as above.
    std::optional<int> initEditedPart();
    std::optional<int> initPart(int part);
    //
    // A part change that applies while a change that arrived before it still reads its files (a
    // restore) is applied again once that one applies, as ArrivalOrder tells: an editor action
    // into the part it names, a host's program change into the part the session edits where it
    // stands; with a condition only while the part still plays the load it names; the user's edits
    // made after it applied again in their turn.

    // The status line's words for the changes taken back or refused (message thread): an import,
    // a variation or a revert that applied while a change that arrived before it still read its
    // files, and was taken back when that one replaced its part; an action or an edit refused; a
    // save's names that a change applying late replaced. They wait in the processor (NoticeQueue)
    // until an open editor's status line has given each its time: the oldest (nextNotice), then,
    // once shown, the next (noticeShown). Words told again while they wait are counted, not
    // repeated, and what waits while no editor is open is kept only a while.
    std::optional<NoticeQueue::Notice> nextNotice(juce::uint32 nowMs = juce::Time::getMillisecondCounter());
    void noticeShown(std::uint64_t id);
    // Every notice still waiting, its words once for each time they were told, oldest first.
    std::vector<juce::String> takeNotices(juce::uint32 nowMs = juce::Time::getMillisecondCounter());
    // The clock notices are told and released by, in milliseconds; a test sets one it moves
    // itself, the same its editor's status line reads, so no notice's age depends on the machine.
    std::function<juce::uint32()> noticeClock = [] { return juce::Time::getMillisecondCounter(); };
    static constexpr std::size_t kMaxNotices = NoticeQueue::kMaxNotices;
    static constexpr juce::uint32 kNoticeLifeMs = NoticeQueue::kLifeMs;
    // What gave `part` the load it plays, in the user's words ("a restore", "a program change",
    // "a patch load"): what replaced a part that an answer named (message thread).
    juce::String whatLoaded(int part);
    // The same for the multi's load ("a restore", "a multi load", "a new multi").
    juce::String whatLoadedMulti();

    // Loads a multi file (any thread but the audio thread): the file and the user samples its parts
    // name are read first; then, in one change of the session, every part falls silent and the
    // engine, the part records, the multi's name and its file change. False, with `report.error`
    // saying why and nothing changed, for a file that is missing, too large, unreadable or not a
    // multi, for one overtaken while it was read: a change of the whole multi that arrived after
    // it (a state a host restored) applied first and stays, and for one refused as the editor's
    // loads are (ArrivalOrder::kMaxKeptChanges of the editor's changes wait already).
    bool loadMultiFile(const juce::File& file, PatchIO::ReadReport& report);
    // The multi as a save writes it: the engine's values and the part records read in one edit of
    // the session (message thread), with the multi's name and file and the change of the whole
    // multi it came from.
    struct MultiCapture {
        std::shared_ptr<const juce::XmlElement> xml;
        juce::String name;
        juce::File file;
        std::uint64_t load = 0;  // multiLoad when read
    };
    MultiCapture captureMulti();
    // How a multi save went. `named`: the multi took the file's name, since it is still the multi
    // the file holds; false after another multi (a restored state, a multi load, a new multi)
    // replaced it, before the answer or while the file was being written. `why`: why the save
    // failed, in a user's words.
    struct SaveResult {
        bool written = false;
        bool named = false;
        juce::String why;
        explicit operator bool() const noexcept { return written; }
    };
    // Writes the multi to a file at the answer of a save dialog, `opened` being the multi as the
    // dialog opened on it (message thread). While no other multi replaced it since, the multi is
    // read again now (in one edit) and written as the user hears it, edits made while the dialog
    // was open included, a patch loaded into a part (by the editor or a host's program change)
    // as much as a knob turned; once it is on disk the multi is named after the file and is that
    // file, unless another multi replaced it while it was being written. When a state a host
    // restored, a multi load or a new multi replaced the multi while the dialog was open,
    // `opened` is written, what the dialog was opened for, and the multi playing keeps its own
    // name. Nothing written, both kept, when the file cannot be written.
    SaveResult saveMultiFile(const juce::File& file, const MultiCapture& opened);
    // The multi as it is now, to a file.
    SaveResult saveMultiFile(const juce::File& file);

    // The user samples a patch (or each patch of a multi element) names that the process-wide
    // sound-source library does not hold yet, imported from their files. A load calls this
    // before it takes the session's lock, so no thread waits on that lock while samples are read;
    // the load itself then finds them in the library. Any thread but the audio thread.
    void importUserSources(const PatchData& patch);
    void importUserSources(const juce::XmlElement& multiElement);

    // ---- the session: part records, patch lock, edited part and view ----------------------
    //
    // partRecords, soundLock, editedPart, pageName, pageBeforeBrowser, multiName, multiFile,
    // keyboardVisible, zoom, partLoads and multiLoad belong to the message thread. The editor reads them there without
    // a lock; every change made there happens while it holds editSession(), so a save on a host
    // thread copies them whole. A host thread never writes them: a state it restores or a program
    // it chooses goes into the engine at once, and the session that results is parked; the
    // message thread takes it at the processor's next timer tick (or at its own next edit or
    // capture, whichever comes first), and a save or a program change in between reads what was
    // parked. An editor action on the edited part takes what was parked over before it reads
    // which part that is (captureEditedPart, editEditedPart, loadPatchIntoEditedPart); one that
    // reads the engine together with the records (a save, an export, a copy, a variation) reads
    // both inside one edit (capturePart, captureMulti), so it never pairs a sound a host thread
    // restored with the names of the one before; a save through a dialog reads the sound again at
    // the answer, unless what it saves was replaced while the dialog was open (then it writes what
    // it read when the dialog opened), and names the part or the multi after the file only while
    // it was not replaced since the dialog opened: a part by any load into it (partLoads), the
    // multi by another multi (multiLoad). Never held by the audio thread, nor across a read or a
    // write of files.

    // The message thread's hold for a change of the session, taken after it took over what a
    // host thread parked and what the audio thread did for the user (takeAudioEdits). Patch and multi loads run inside it whole, so a save on another thread
    // never sees the engine of one load with the records of another.
    [[nodiscard]] SessionHold editSession();
    // The editor chooses the part it edits (message thread, inside an edit: a restore parked
    // before the choice does not undo it when the message thread takes it over, nor does one that
    // arrived before it and applies after it). 0..7.
    void setEditedPart(int part);
    // The part the editor shows (message thread): what an editor action goes into, read as the
    // user acts, before whatever a host thread parked is taken over.
    int shownPart() const noexcept;
    // A part's sound as the engine plays it and the record of the patch it plays, read in one
    // edit of the session (message thread). A part outside 0..7 reads as part 1.
    struct PartCapture {
        int part = 0;
        PatchData sound;   // PatchIO::capture: the values and sources, named "Init"
        PatchData record;  // the part's record: names, library, file and sources, no values
        std::uint64_t load = 0;  // partLoads[part] when read
        // Taken at a save dialog's answer for what the dialog was opened for, since a load or a
        // restored state replaced the part while it was open (capturePartAtAnswer).
        bool replaced = false;
    };
    PartCapture capturePart(int part);
    // The same for the part the editor edits, read in the same edit.
    PartCapture captureEditedPart();
    // What a save dialog opened on part `opened.part` writes at its answer (message thread, in one
    // edit): the part as the user hears it now, edits made while the dialog was open included,
    // while the part still plays the load `opened` was read from; otherwise `opened` itself,
    // marked `replaced`. A save names the part after its file only while partLoads[part] is
    // still the capture's `load` once the file is written.
    PartCapture capturePartAtAnswer(const PartCapture& opened);
    // An edit of the part the editor shows: that part (shownPart), then the session held
    // (editSession).
    struct PartEdit {
        SessionHold hold;
        int part = 0;
    };
    [[nodiscard]] PartEdit editEditedPart();
    // How many restored states the session has taken (message thread): the editor shows the
    // restored page and parts when this moves.
    int restoredStates() const noexcept { return restoreCount; }

    // Inside holdSession(), any thread but the audio thread: what the audio thread did for the user
    // taken over, each in the place where the controller moved, before whatever comes next (an
    // edit, a change as it applies, a save, the timer's pass): a controller it learned, as the
    // user's edit, and the controllers' moves it handed over while a change ran, each kept as what
    // the controller sent (ControllerEdit); those it held back while a change applied are made
    // now, through the table as it stands.
    void takeAudioEdits();

    // Any thread but the audio thread: the session's lock alone, for a save, a restore or a
    // program change.
    [[nodiscard]] SessionHold holdSession() const;
    // Inside holdSession(): the session as a save must see it: what a host thread parked, else
    // the message thread's own.
    Session sessionToSave() const;
    // Inside holdSession(): `session` becomes the session, at once on the message thread and
    // parked for it on any other. A restored one (`restored`) also brings the editor to its page.
    void putSession(Session session, bool restored);

    // Changes of the session in the order they arrive, whichever reads its files longer: a
    // restore, a program change, a patch or multi load and a new multi take their place as they
    // arrive (any thread but the audio thread), before any file work. Inside holdSession(),
    // applyWholeInTurn applies `change`, a change of every part, to the session as a save sees it
    // and makes the result the session (putSession; `restored` as there): unless a restore that
    // arrived later applied already, or the editor's change is refused, which leaves everything as
    // it is (ArrivalOrder::applyWhole says how it went). What arrived later and applied already (a
    // multi load or a new multi, part changes, the user's edits) is applied again after it.
    // `change` says what it is (ArrivalOrder::WholeChange).
    ArrivalOrder::Place arrive();
    // What the order keeps now for changes that still run (ArrivalOrder::keptCount).
    std::size_t keptChanges() const { return arrivals.keptCount(); }
    // A mark of the arrival order as it stands, and whether a change that arrived after it still
    // runs (ArrivalOrder::mark, runsSince): a question bound to what it named asks both.
    std::uint64_t arrivalMark() const { return arrivals.mark(); }
    bool changeRunsSince(std::uint64_t mark) const { return arrivals.runsSince(mark); }
    ArrivalOrder::Outcome applyWholeInTurn(const ArrivalOrder::Place& place, bool restored,
                                           const ArrivalOrder::WholeChange& change);
    // Where an operation has done its file work and is about to apply it in the session, with
    // nothing held (a restore once it read the user samples its state names; a multi save, a
    // patch save or a variation once its file is written): calls afterFileWork, which tests set
    // (while no other thread uses the processor) to act at that moment.
    void fileWorkDone() const;
    std::function<void()> afterFileWork;
    // Called between an answer's check and its act (editIfStill, loadPatchIfStill), which tests
    // set to have another thread bring a change at that moment.
    std::function<void()> afterAnswerCheck;
    // Called as a restore, a multi load or a new multi starts to apply, the controllers' moves held
    // back, which tests set to have the audio thread move a controller at that moment.
    std::function<void()> whileApplying;
    // Called in armMidiLearn before the request before is withdrawn, and again before the new one
    // is armed, which tests set to have the audio thread move a controller at those moments.
    std::function<void()> whileArming;

    // The host parameter bound to a flat index: the first automation slot bound to it, else
    // the fixed parameter; null when none is.
    BridgeParam* findHostParam(int index) const noexcept;

    // The channels of a process buffer the mixer writes: the main output (no right channel
    // when mono) and each of outputs 2..8 that the host enabled as stereo.
    OutputBuses outputBusesFor(juce::AudioBuffer<float>& buffer) const noexcept;

    Multi multi;
    std::unique_ptr<PatchLibrary> library;  // empty only while the constructor runs
    // The identity and sources of the patch last loaded into each part; values live in the store.
    std::array<PatchData, kNumParts> partRecords;
    SoundLock soundLock;  // passed to every patch load; saved with the state
    // The side panel's patch variations, oldest first (at most 50): kept here so they outlive the
    // editor; not saved with the state.
    std::vector<PatchData> variations;

    // The part the editor edits and program changes load into: part of the session (above),
    // atomic so the editor's widgets read it anywhere on the message thread without a lock.
    std::atomic<int> editedPart { 0 };
    juce::String pageName { "MAIN" };
    // The page BROWSER was entered from (leaving BROWSER returns there when it is a part page);
    // empty when a restored state opened BROWSER. Kept here, beside the page, so that an editor
    // opened again still knows it; not saved with the state.
    juce::String pageBeforeBrowser;
    juce::String multiName { "New Multi" };
    // The file the multi was last loaded from or saved to by the editor: it is the multi while
    // multiName is still that file's name (two folders may hold multis of one name). Part of the
    // session, and saved with the state as its path below the user multi folder; a multi a state
    // restores has the file its state names, else none (the editor then places it by its name).
    juce::File multiFile;
    bool keyboardVisible = false;
    float zoom = 1.0f;
    std::array<std::uint64_t, kNumParts> partLoads {};  // as Session::partLoads
    std::uint64_t multiLoad = 0;  // as Session::multiLoad
    juce::MidiKeyboardState keyboardState;
    juce::MidiMessageCollector uiMidi;
    // Ticked after each of the timer's passes (message thread): the open editor. A listener may
    // remove itself, or another, while it is ticked.
    void addTickListener(TickListener* listener);
    void removeTickListener(TickListener* listener);
    std::atomic<double> hostBpm { 120.0 };
    std::vector<BridgeParam*> fixedParams;  // not owning: the framework owns the parameters
    std::vector<BridgeParam*> autoParams;
    // The program the host chose last (in the order the choices arrived); set and read on any
    // thread.
    std::atomic<int> currentProgram { 0 };
    double internalPpq = 0.0;  // the position the audio thread advances while the host gives none

private:
    EditorFactory editorFactory = nullptr;

    // True on a thread that runs the editor: the message thread, a thread that holds the message
    // manager's lock (a plug-in wrapper with a message thread of its own opens and sizes the
    // editor from the host's thread that way), or any thread while there is no message manager
    // (a processor driven by a test or a tool, which has no other). The message manager's lock
    // keeps such a thread and the message thread from running at once.
    static bool onMessageThread();
    // The parked session becomes the session (message thread, holding the session's lock).
    void takeParkedSession();
    // A part change that arrived at `place`: the user samples its patch names read, then into
    // the session in its turn. The part it went into; none when it did not apply, and then the
    // words that say why (none for a change a later whole change overtook) in `why`, else told.
    std::optional<int> applyPartInTurn(ArrivalOrder::Place place, const PartChange& change, juce::String* why = nullptr);
    // The order's hands on the engine and the session (inside the session's lock).
    class OrderTarget;

    // The session's lock; as a thread lets its last hold go, it makes the host calls it kept.
    mutable SessionMutex sessionMutex;
    ArrivalOrder arrivals { multi.controllerMoves.count() };  // numbered as the audio thread numbers its moves
    HostCalls hostCalls;
    std::uint64_t programTicket = 0;  // the arrival of the program in currentProgram (session's lock)
    std::optional<Session> parkedSession;
    bool parkedRestore = false;  // the parked session holds a restored state
    NoticeQueue notices;  // for the editor's status line (session's lock)
    // The words of the changes that gave the loads the session names (Session::partLoads,
    // multiLoad, the parked session's too), by their ticket (session's lock).
    std::map<std::uint64_t, juce::String> loadCauses;
    void keepLoadCause(std::uint64_t ticket, const juce::String& what);
    void tell(const juce::String& words);  // inside the session's lock
    // Inside the session's lock: `edit`, made, takes its place in the order (a route or a rack
    // edit with its part's sound before it, soundBeforeEdit).
    void edited(const UserEdit& edit, std::shared_ptr<const PartSound> before = nullptr);
    // A part's sound as it stands (values and sources); and the same, before an edit of it that
    // the order keeps (none while no change runs, or for no part).
    std::shared_ptr<const PartSound> partSound(int part) const;
    std::shared_ptr<const PartSound> soundBeforeEdit(int part) const;

    // The table edits as they run, at once and again (TableEdits.cpp), inside the session's lock.
    // The indices of the values they write go into `written` (none: not collected), for the host.
    void writeValue(int index, float value, std::vector<int>* written);
    int bindAutomation(int param);
    bool unbindSlot(int slot, int param);
    int applyProfile(const std::vector<int>& ccs, const std::vector<int>& params, std::vector<LearnEntry>* replaced);
    int routeInto(int part, int source, int destination, std::vector<int>* written);
    void swapUnits(int rackBase, int slot, int other, std::vector<int>* written);
    void copyRackInto(int rackBase, RackClipboard& clipboard) const;
    void pasteRackFrom(int rackBase, const RackClipboard& clipboard, std::vector<int>* written);
    void emptyRack(int rackBase, std::vector<int>* written);
    bool removeEnvelopePoint(int envBase, int point, std::vector<int>* written);
    bool putEnvelopePoint(int envBase, float time, float level, std::vector<int>* written);
    int emptyMatrix(ClearedMatrix& cleared, std::vector<int>* written);
    void putMatrixBack(const ClearedMatrix& cleared, std::vector<int>* written);
    // An edit that reads what is there, made again after `cause` applied late (the order's target),
    // the parts playing `loads` where it is made; an outcome that differs from what the user read
    // at the click is told.
    void redoTableEdit(const UserEdit& edit, const juce::String& cause,
                       const std::array<std::uint64_t, kNumParts>& loads);
    // Inside the session's lock: true, the user told why, while the editor's bound is reached.
    bool refusedEdit(const juce::String& action);
    // The host told the values written, and that the automation slots changed, once for each
    // slot bound or unbound since (hostInfoChanges, counted wherever that happens): at once, or
    // once the session is free (HostCalls).
    void tellHost(const std::vector<int>& written);
    void tellHostOfSlots();
    std::atomic<int> hostInfoChanges { 0 };
    // The host parameter bound to `index`, if any, told the engine's value as the processor's own.
    void tellHostValue(int index);
    // The mapping the audio thread learned for the armed parameter, once it took the request: the
    // controller and the number of its place (inside the session's lock; takeLearned: it took it,
    // none when the table was full); placed in the table and kept as the user's edit at that
    // place (placeLearned). The parameter armed.
    struct Learned {
        int param = -1;
        int controller = -1;
        std::uint64_t number = 0;
    };
    std::optional<Learned> learnedMapping();
    std::optional<Learned> takeLearned();
    void placeLearned(const Learned& learned);
    int learnArmed = -1;
    // Inside the session's lock: the moves the audio thread handed over since the last take, each
    // kept in its place (and a mapping it learned among them); those it held back while a change
    // applied are made now. True when there were any.
    bool takeMoves();
    // A move through the learn table as it stands: what it lands on noted in `move.landed`, and
    // the parameters set with `write`.
    void landMove(const ControllerEdit& move, bool write);
    // Inside the session's lock, while a change applies: the audio thread holds its controllers'
    // moves back, which take their place after the change once it applied (ControllerMoves).
    class QuietMoves;
    int quietDepth = 0;
    // The rack clipboard: none until the first copy; each copy fills one of its own, which the
    // pastes made from it keep (RackClipboard).
    std::shared_ptr<RackClipboard> rackClipboard;
    // The latest Clear Alls of MOD, by the id their undo names (the session's lock).
    std::map<std::uint64_t, std::shared_ptr<ClearedMatrix>> modClears;
    std::uint64_t lastModClear = 0;
    // The latest profile applied, its count as told and what it replaced (the session's lock).
    std::uint64_t profileApplies = 0;
    std::shared_ptr<int> profileSaid;
    std::shared_ptr<std::vector<LearnEntry>> profileReplacedMappings;
    int restoreCount = 0;        // message thread

    // "Main" stereo and enabled; "Out 2".."Out 8" stereo and disabled; no input.
    static BusesProperties makeBuses();
    // The block's MIDI as the engine and the framework's keyboard state see it: the host's
    // messages inside the block that are well-formed short messages (system exclusive, meta
    // events, messages cut short and bytes that cannot be MIDI data are left out), then the
    // notes of the on-screen keyboard and the editor's MIDI. Reserved at construction, so a
    // block allocates only when it carries thousands of messages.
    void copyWellFormedMidi(const juce::MidiBuffer& midi, int numSamples) noexcept;
    juce::MidiBuffer blockMidi;

    // Echoes engine values that changed to the host parameters (timer).
    void echoToHost();
    std::vector<TickListener*> tickListeners;  // not owning
    std::atomic<bool> listened { false };      // tickListeners is not empty: an editor takes notices
    ProcessorTimer timer;  // calls timerCallback

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrreryProcessor)
};

} // namespace orrery
