#pragma once
// The editor's one way into the processor: views of what it shows and the processor's edit
// entry points.
//
// In:   the processor the editor was opened on, held privately.
// Out:  views, const all the way down, of everything a restore, a program change or a load
//       replaces (the engine's values, parts and MIDI-learn table through EngineView, the part
//       records, the patch lock, the part shown, the view, the multi's name and file, the part
//       loads, the automation slots), and the edit entry points that change them, each of which
//       takes its place in the arrival order as what the user asked; writable access only to what
//       no restore replaces (the on-screen keyboard's state, the editor's MIDI collector, the
//       patch library, the variation history, the audio capture's history), and the framework's
//       editor base made on the processor (EditorBase), whose own handles on it it keeps.
// Threads: message thread, as the processor's editor entry points.
//
// The editor and every widget hold this port, never the processor: an edit of what a restore
// replaces that does not go through an entry point here does not compile. A scan of this header
// (tests/ui/guard) refuses a member that hands out anything writable but the exceptions above.
#include "engine/processor/EngineView.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/processor/UserEdit.h"

#include <functional>

namespace orrery {

class EditorPort {
public:
    // A port onto `owner`, which outlives it. Implicit, so an editor is made from the processor.
    EditorPort(OrreryProcessor& processor) noexcept : owner(processor) {}  // NOLINT(google-explicit-constructor)

    using PartCapture = OrreryProcessor::PartCapture;
    using PartEdit = OrreryProcessor::PartEdit;
    using MultiCapture = OrreryProcessor::MultiCapture;
    using SaveResult = OrreryProcessor::SaveResult;
    static constexpr float kNewModDepth = OrreryProcessor::kNewModDepth;

    // The framework's editor base class, made on the processor the port reaches: the editor
    // derives from it. The framework's handles on the processor (processor, getAudioProcessor) are
    // the framework's own: they are private here, so the editor cannot name them.
    class EditorBase : public juce::AudioProcessorEditor {
    protected:
        explicit EditorBase(const EditorPort& port) : juce::AudioProcessorEditor(port.owner) {}

    private:
        using juce::AudioProcessorEditor::getAudioProcessor;
        using juce::AudioProcessorEditor::processor;
    };
    juce::AudioProcessor::WrapperType wrapperType() const noexcept { return owner.wrapperType; }

    // ---- views ------------------------------------------------------------------------------
    MultiView multi() const noexcept { return MultiView(owner.multi); }
    const ParamStore& params() const noexcept { return owner.multi.params; }
    // One part's engine state (meters, voices, the arpeggiator's step); 0..7.
    PartView part(int index) const noexcept;
    // What the audio thread last published of a part's modulation slot, for display.
    float liveMod(int part, int slot) const noexcept;
    const std::array<PatchData, kNumParts>& partRecords() const noexcept { return owner.partRecords; }
    const PatchData& partRecord(int part) const noexcept;
    const SoundLock& soundLock() const noexcept { return owner.soundLock; }
    int editedPart() const noexcept { return owner.editedPart.load(std::memory_order_acquire); }
    int shownPart() const noexcept { return owner.shownPart(); }
    const juce::String& pageName() const noexcept { return owner.pageName; }
    const juce::String& pageBeforeBrowser() const noexcept { return owner.pageBeforeBrowser; }
    float zoom() const noexcept { return owner.zoom; }
    bool keyboardVisible() const noexcept { return owner.keyboardVisible; }
    ViewEdit view() const { return { owner.pageName, owner.pageBeforeBrowser, owner.zoom, owner.keyboardVisible }; }
    const juce::String& multiName() const noexcept { return owner.multiName; }
    const juce::File& multiFile() const noexcept { return owner.multiFile; }
    const std::array<std::uint64_t, kNumParts>& partLoads() const noexcept { return owner.partLoads; }
    std::uint64_t partLoad(int part) const noexcept;
    std::uint64_t multiLoad() const noexcept { return owner.multiLoad; }
    int restoredStates() const noexcept { return owner.restoredStates(); }
    // A mark of the arrival order, and whether a change that arrived after it still runs.
    std::uint64_t arrivalMark() const { return owner.arrivalMark(); }
    bool changeRunsSince(std::uint64_t mark) const { return owner.changeRunsSince(mark); }
    double hostBpm() const noexcept { return owner.hostBpm.load(); }
    int automationSlotOf(int param) const noexcept { return owner.automationSlotOf(param); }
    int automationBinding(int slot) const noexcept { return owner.automationBinding(slot); }
    int automationSlots() const noexcept { return static_cast<int>(owner.autoParams.size()); }
    int armedMidiLearn() const noexcept { return owner.armedMidiLearn(); }
    // What assignHostAutomation and addModRoute answer when refused behind a change that still runs.
    static constexpr int kRefused = OrreryProcessor::kRefused;
    bool rackCopied() const noexcept { return owner.rackCopied(); }
    // The MIDI-learn table as it stands, entry by entry; its active mappings in table order.
    LearnLayout learnTable() const { return readLearnTable(owner.multi); }
    std::vector<LearnEntry> learnMappings() const { return activeMappings(owner.multi); }

    // ---- what no restore replaces -----------------------------------------------------------
    juce::MidiKeyboardState& keyboardState() noexcept { return owner.keyboardState; }
    juce::MidiMessageCollector& uiMidi() noexcept { return owner.uiMidi; }
    PatchLibrary& library() noexcept { return *owner.library; }
    const PatchLibrary& library() const noexcept { return *owner.library; }
    bool hasLibrary() const noexcept { return owner.library != nullptr; }
    std::vector<PatchData>& variations() noexcept { return owner.variations; }
    FlowCapture& capture() noexcept { return owner.multi.capture; }
    // User samples into the process-wide sound-source library (its index, -1 when refused).
    int importAudioFile(const juce::File& file, ImportReport* report = nullptr);
    int importMultisampleFolder(const juce::File& folder, ImportReport* report = nullptr);
    // A patch file read (the user samples it names imported) or written, with the engine's
    // source and wave names (PatchIO::loadFromFile, PatchIO::saveToFile).
    bool readPatchFile(const juce::File& file, PatchData& out, PatchIO::ReadReport* report = nullptr);
    bool writePatchFile(const PatchData& patch, const juce::File& file, juce::String* why = nullptr);
    // The audio thread's MIDI-learn results, each taken once: the parameter it learned, the one
    // it could not place for a full table (-1: none).
    int takeLearnedIndex() noexcept;
    int takeLearnFullIndex() noexcept;

    // ---- edit entry points (OrreryProcessor) ------------------------------------------------
    void uiSetParam(int index, float plainValue) { owner.uiSetParam(index, plainValue); }
    void uiSetSource(int part, int layer, int zone, int source) { owner.uiSetSource(part, layer, zone, source); }
    void uiGesture(int index, bool begin) { owner.uiGesture(index, begin); }
    // A drag's gesture: begun on the host parameter bound to `index` now, whose number among the
    // processor's parameters is returned (-1: none is bound), and ended on that same host
    // parameter, whatever is bound by then (a restore may have bound another).
    int uiGestureBegin(int index);
    void uiGestureEnd(int hostParam);
    // What reaches the host through the framework (the editor's window resized): at once, or, inside
    // an edit of the session, once it is free (OrreryProcessor::callHost).
    void callHost(std::function<void()> call) { owner.callHost(std::move(call)); }
    // The engine's units and sources brought in step with the values (after a slot's type).
    void syncResources();
    void setSoundLock(const SoundLock& lock) { owner.setSoundLock(lock); }
    bool namePart(int part, const PatchData& record, std::uint64_t partLoad) { return owner.namePart(part, record, partLoad); }
    void setEditedPart(int part) { owner.setEditedPart(part); }
    // The view edited in one edit of the session: `change` gets the view as it stands (after what
    // a host thread parked), and what it leaves becomes the view; the fields the user set
    // (ViewEdit::Field) are kept as the user's edit.
    void editView(std::uint8_t fields, const std::function<void(ViewEdit&)>& change);
    bool resetMulti() { return owner.resetMulti(); }

    // An answer's check and act in one edit of the session (OrreryProcessor::editIfStill).
    bool editIfStill(const std::function<bool()>& check, const std::function<void()>& act)
    {
        return owner.editIfStill(check, act);
    }

    void armMidiLearn(int param) { owner.armMidiLearn(param); }
    bool editMidiMapping(std::optional<LearnEntry> before, std::optional<LearnEntry> after)
    {
        return owner.editMidiMapping(before, after);
    }
    void forgetMidiLearn(int param) { owner.forgetMidiLearn(param); }
    void clearMidiLearn() { owner.clearMidiLearn(); }
    int applyControllerProfile(const std::vector<int>& ccs, const std::vector<int>& params)
    {
        return owner.applyControllerProfile(ccs, params);
    }
    std::uint64_t latestProfile() const { return owner.latestProfile(); }
    int profileMapped(std::uint64_t profile) const { return owner.profileMapped(profile); }
    std::vector<LearnEntry> profileReplaced(std::uint64_t profile) const { return owner.profileReplaced(profile); }
    int assignHostAutomation(int param) { return owner.assignHostAutomation(param); }
    void removeHostAutomation(int param) { owner.removeHostAutomation(param); }
    bool unbindAutomationSlot(int slot, int param) { return owner.unbindAutomationSlot(slot, param); }
    void clearHostAutomation() { owner.clearHostAutomation(); }
    int addModRoute(int part, int source, int destination) { return owner.addModRoute(part, source, destination); }
    using ModClear = OrreryProcessor::ModClear;
    ModClear clearModMatrix(int part) { return owner.clearModMatrix(part); }
    ModClear modClearOutcome(std::uint64_t id) const { return owner.modClearOutcome(id); }
    bool undoModClear(std::uint64_t id, juce::String* why = nullptr) { return owner.undoModClear(id, why); }
    bool moveRackUnit(int rackBase, int slot, int direction) { return owner.moveRackUnit(rackBase, slot, direction); }
    void copyRack(int rackBase) { owner.copyRack(rackBase); }
    bool pasteRack(int rackBase) { return owner.pasteRack(rackBase); }
    void clearRack(int rackBase) { owner.clearRack(rackBase); }
    bool deleteEnvelopePoint(int envBase, int point) { return owner.deleteEnvelopePoint(envBase, point); }
    bool insertEnvelopePoint(int envBase, float time, float level) { return owner.insertEnvelopePoint(envBase, time, level); }

    void loadPatch(int part, int index) { owner.loadPatch(part, index); }
    bool loadPatch(int part, const PatchData& patch) { return owner.loadPatch(part, patch); }
    bool loadPatch(int part, const PatchData& patch, const SoundLock& lock) { return owner.loadPatch(part, patch, lock); }
    bool loadPatchIfUnchanged(int part, const PatchData& patch, std::uint64_t partLoad, const juce::String& action,
                              const juce::String& during, std::optional<SoundLock> lock = std::nullopt,
                              juce::String* why = nullptr)
    {
        return owner.loadPatchIfUnchanged(part, patch, partLoad, action, during, std::move(lock), why);
    }
    bool loadPatchIfStill(int part, const PatchData& patch, std::optional<SoundLock> lock,
                          const std::function<bool()>& check)
    {
        return owner.loadPatchIfStill(part, patch, std::move(lock), check);
    }
    void loadPatchIntoEditedPart(int index) { owner.loadPatchIntoEditedPart(index); }
    std::optional<int> loadPatchIntoEditedPart(const PatchData& patch) { return owner.loadPatchIntoEditedPart(patch); }
    std::optional<int> loadPatchIntoEditedPart(const PatchData& patch, const SoundLock& lock)
    {
        return owner.loadPatchIntoEditedPart(patch, lock);
    }
    std::optional<int> initEditedPart() { return owner.initEditedPart(); }
    std::optional<int> initPart(int part) { return owner.initPart(part); }
    bool loadMultiFile(const juce::File& file, PatchIO::ReadReport& report) { return owner.loadMultiFile(file, report); }
    MultiCapture captureMulti() { return owner.captureMulti(); }
    SaveResult saveMultiFile(const juce::File& file, const MultiCapture& opened) { return owner.saveMultiFile(file, opened); }
    SaveResult saveMultiFile(const juce::File& file) { return owner.saveMultiFile(file); }
    PartCapture capturePart(int part) { return owner.capturePart(part); }
    PartCapture captureEditedPart() { return owner.captureEditedPart(); }
    PartCapture capturePartAtAnswer(const PartCapture& opened) { return owner.capturePartAtAnswer(opened); }

    // The processor's notices for the status line, shown one at a time: the oldest waiting, and
    // the word that the status line gave it its time (OrreryProcessor::nextNotice).
    std::optional<NoticeQueue::Notice> nextNotice(juce::uint32 nowMs) { return owner.nextNotice(nowMs); }
    void noticeShown(std::uint64_t id) { owner.noticeShown(id); }
    // What gave a part, or the multi, the load it plays, in the user's words ("a restore").
    juce::String whatLoaded(int part) { return owner.whatLoaded(part); }
    juce::String whatLoadedMulti() { return owner.whatLoadedMulti(); }
    // The session held for reads that belong together (what a host thread parked taken over
    // first); the port's edits may be made inside it.
    [[nodiscard]] SessionHold editSession() { return owner.editSession(); }
    // The part shown, with the session held (OrreryProcessor::editEditedPart).
    [[nodiscard]] PartEdit editEditedPart() { return owner.editEditedPart(); }
    void fileWorkDone() const { owner.fileWorkDone(); }
    void addTickListener(TickListener* listener) { owner.addTickListener(listener); }
    void removeTickListener(TickListener* listener) { owner.removeTickListener(listener); }

private:
    OrreryProcessor& owner;
};

} // namespace orrery
