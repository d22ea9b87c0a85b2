#include "engine/processor/OrreryProcessor.h"

#include "params/ParamRead.h"
#include "engine/audio/SampleImport.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/XmlFile.h"
#include "engine/processor/Version.h"
#include "engine/terminal/StderrLine.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orrery {

namespace {

constexpr int kNumAutoSlots = 64;
constexpr int kMixVolume = kPartMixBase + 0;
constexpr int kMixPan = kPartMixBase + 1;
constexpr float kEchoThreshold = 0.00001f;
// Room for 8192 three-byte messages in one block before the block's MIDI copy has to grow.
constexpr std::size_t kBlockMidiBytes = 8192 * (3 + sizeof(juce::int32) + sizeof(juce::uint16));

// The record of a part that plays the engine's initial patch.
PatchData initRecord()
{
    PatchData record;
    record.name = "Init Patch";
    return record;
}

// The session's fields from one holder to another: the processor's own members or a Session,
// either way round; the part records move when `from` is given as an rvalue.
template <typename To, typename From>
void copySessionFields(To& to, From&& from)
{
    to.partRecords = std::forward<From>(from).partRecords;
    to.soundLock = from.soundLock;
    // An atomic in the processor, a plain int in a Session: read and written through int.
    to.editedPart = static_cast<int>(from.editedPart);
    to.pageName = from.pageName;
    to.pageBeforeBrowser = from.pageBeforeBrowser;
    to.multiName = from.multiName;
    to.multiFile = from.multiFile;
    to.keyboardVisible = from.keyboardVisible;
    to.zoom = from.zoom;
    to.partLoads = from.partLoads;
    to.multiLoad = from.multiLoad;
}

} // namespace

// While a change applies, the audio thread holds the controllers' moves back; they take their
// place after it, through the table it left, once it applied. What the audio thread did before
// the change applies is taken over first, in its place.
class OrreryProcessor::QuietMoves {
public:
    explicit QuietMoves(OrreryProcessor& owner) : proc(owner)
    {
        if (proc.quietDepth++ == 0)
            proc.multi.controllerMoves.quiet();
        proc.takeAudioEdits();
    }
    ~QuietMoves()
    {
        if (--proc.quietDepth == 0)
            proc.multi.controllerMoves.loud([this] { proc.takeMoves(); });
    }
    QuietMoves(const QuietMoves&) = delete;
    QuietMoves& operator=(const QuietMoves&) = delete;

private:
    OrreryProcessor& proc;
};

class OrreryProcessor::OrderTarget final : public ArrivalOrder::Target {
public:
    // The target of one change's apply into `applying`, the session it changes.
    OrderTarget(OrreryProcessor& owner, const Session& applying) : proc(owner), applied(applying) {}

    void put(Session& session, int part, const PartChange& change, const SoundLock& lock) override
    {
        PatchData& record = session.partRecords[static_cast<std::size_t>(part)];
        if (change.patch) {
            PatchIO::apply(proc.multi, part, *change.patch, lock);
            record = *change.patch;
            record.values.clear();
        } else {
            proc.multi.parts[static_cast<std::size_t>(part)]->requestSilence();
            proc.multi.resetPart(part);
            record = initRecord();
        }
    }

    void setValue(int index, float value) override { proc.multi.params.set(index, value); }
    void setSource(const SourceEdit& e) override { proc.multi.setLayerSource(e.part, e.layer, e.zone, e.source); }
    void redo(const UserEdit& edit, const juce::String& cause) override
    {
        if (const auto* move = std::get_if<ControllerEdit>(&edit))
            proc.landMove(*move, true);
        else
            proc.redoTableEdit(edit, cause, applied.partLoads);
    }
    void tell(const juce::String& words) override { proc.tell(words); }
    std::shared_ptr<const PartSound> partSound(int part) override { return proc.partSound(part); }

    void putPartSound(int part, const PartSound& sound) override
    {
        // As a load writes the store: each value one atomic store, the audio thread reading.
        const int base = part * kParamsPerPart;
        for (int i = 0; i < kPatchParamEnd && i < static_cast<int>(sound.values.size()); ++i)
            std::atomic_ref<float>(proc.multi.params.values[base + i])
                .store(sound.values[static_cast<std::size_t>(i)], std::memory_order_relaxed);
        std::size_t k = 0;
        for (int l = 0; l < kNumLayers; ++l)
            for (int z = 0; z < kLayerZones; ++z, ++k)
                if (k < sound.sources.size())
                    proc.multi.setLayerSource(part, l, z, sound.sources[k]);
    }

private:
    OrreryProcessor& proc;
    const Session& applied;  // the session the change applies into
};

juce::AudioProcessor::BusesProperties OrreryProcessor::makeBuses()
{
    auto buses = BusesProperties().withOutput("Main", juce::AudioChannelSet::stereo(), true);
    for (int k = 2; k <= 8; ++k)
        buses = buses.withOutput("Out " + juce::String(k), juce::AudioChannelSet::stereo(), false);
    return buses;
}

OrreryProcessor::OrreryProcessor()
    : OrreryProcessor(std::span<const FactoryPatches::Category> {})
{
}

OrreryProcessor::OrreryProcessor(std::span<const FactoryPatches::Category> factoryCategories,
                                 EditorFactory makeEditor)
    : juce::AudioProcessor(makeBuses())
    , editorFactory(makeEditor)
    , hostCalls(*this, [this] { return holdsSessionHere(); })
{
    sessionMutex.released = [this] { hostCalls.sendKept(); };
    // The editor may queue MIDI before the host prepares audio.
    uiMidi.reset(multi.sampleRate);
    blockMidi.ensureSize(kBlockMidiBytes);

    for (int p = 0; p < kNumParts; ++p) {
        const juce::String partName = "Part " + juce::String(p + 1);
        auto volume = std::make_unique<BridgeParam>(*this, 2 * p, p * kParamsPerPart + kMixVolume, partName + " Volume");
        auto pan = std::make_unique<BridgeParam>(*this, 2 * p + 1, p * kParamsPerPart + kMixPan, partName + " Pan");
        fixedParams.push_back(volume.get());
        addParameter(volume.release());
        fixedParams.push_back(pan.get());
        addParameter(pan.release());
    }
    for (int i = 0; i < kNumAutoSlots; ++i) {
        auto slot = std::make_unique<BridgeParam>(*this, i, -1, juce::String());
        autoParams.push_back(slot.get());
        addParameter(slot.release());
    }

    // The library reads its metadata, takes the factory patches (which only need the banks'
    // id lists, not their finished tables) and then the user's files; the program calls see it
    // only once it is complete.
    auto lib = std::make_unique<PatchLibrary>(multi);
    lib->setFactoryPatches(FactoryPatches::build(multi, factoryCategories));
    lib->rescanUser();
    library = std::move(lib);

    partRecords.fill(initRecord());
    if (!library->empty()) {
        importUserSources((*library)[0]);
        PatchIO::apply(multi, 0, (*library)[0], soundLock);
        partRecords[0] = (*library)[0];
        partRecords[0].values.clear();
    }

    timer.start(30, [this] { timerCallback(); });
}

OrreryProcessor::~OrreryProcessor()
{
    timer.stop();
    // Nothing holds the session any more; the host calls go before the lock does.
    sessionMutex.released = nullptr;
}

const juce::String OrreryProcessor::getName() const
{
    return kProductName;
}

void OrreryProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    multi.prepare(sampleRate, maximumExpectedSamplesPerBlock);
    keyboardState.reset();
    uiMidi.reset(sampleRate > 0.0 ? sampleRate : 48000.0);
}

void OrreryProcessor::releaseResources() {}

void OrreryProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    copyWellFormedMidi(midi, numSamples);
    keyboardState.processNextMidiBuffer(blockMidi, 0, numSamples, true);
    uiMidi.removeNextBlockOfMessages(blockMidi, numSamples);

    // Transport: the host's when it plays; otherwise an internal position that keeps moving
    // at the host's (or the default) tempo. Non-finite or non-positive host values are not
    // taken: they would stick in the internal position for good.
    HostInfo transport;
    bool hostPlaying = false;
    if (juce::AudioPlayHead* head = getPlayHead()) {
        if (const auto position = head->getPosition()) {
            if (const auto bpm = position->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
                transport.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite(*ppq))
                transport.ppq = *ppq;
            hostPlaying = position->getIsPlaying();
        }
    }
    if (hostPlaying) {
        internalPpq = transport.ppq;
        transport.playing = true;
    } else {
        internalPpq += numSamples / multi.sampleRate * transport.bpm / 60.0;
        transport.ppq = internalPpq;
        transport.playing = false;
    }
    hostBpm.store(transport.bpm, std::memory_order_release);

    buffer.clear();
    multi.processBlock(blockMidi, numSamples, transport, outputBusesFor(buffer));
}

OutputBuses OrreryProcessor::outputBusesFor(juce::AudioBuffer<float>& buffer) const noexcept
{
    OutputBuses outputs;
    const int numChannels = buffer.getNumChannels();
    auto channelOf = [&](const Bus* bus, int channel) -> float* {
        const int index = bus->getChannelIndexInProcessBlockBuffer(channel);
        return index >= 0 && index < numChannels ? buffer.getWritePointer(index) : nullptr;
    };
    if (const Bus* main = getBus(false, 0); main != nullptr && main->getNumberOfChannels() > 0) {
        outputs.mainLeft = channelOf(main, 0);
        if (main->getNumberOfChannels() >= 2)
            outputs.mainRight = channelOf(main, 1);
    }
    for (int k = 0; k < kNumExtraOutputs; ++k) {
        const Bus* bus = getBus(false, k + 1);
        if (bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() == 2) {
            outputs.left[k] = channelOf(bus, 0);
            outputs.right[k] = channelOf(bus, 1);
            if (outputs.left[k] == nullptr || outputs.right[k] == nullptr)
                outputs.left[k] = outputs.right[k] = nullptr;
        }
    }
    return outputs;
}

void OrreryProcessor::copyWellFormedMidi(const juce::MidiBuffer& midi, int numSamples) noexcept
{
    blockMidi.clear();
    for (const juce::MidiMessageMetadata m : midi) {
        if (m.samplePosition < 0 || m.samplePosition >= numSamples)
            continue;  // outside the block: reaches no part
        if (m.numBytes < 1 || m.data[0] < 0x80 || m.data[0] == 0xF0 || m.data[0] == 0xF7 || m.data[0] == 0xFF)
            continue;  // orphan data, system exclusive, meta events
        const int needed = juce::MidiMessage::getMessageLengthFromFirstByte(m.data[0]);
        if (m.numBytes < needed)
            continue;  // cut short
        bool dataOk = true;
        for (int i = 1; i < needed; ++i)
            dataOk = dataOk && m.data[i] < 0x80;
        if (dataOk)
            blockMidi.addEvent(m.data, needed, m.samplePosition);
    }
}

double OrreryProcessor::getTailLengthSeconds() const
{
    return 8.0;
}

bool OrreryProcessor::acceptsMidi() const
{
    return true;
}

bool OrreryProcessor::producesMidi() const
{
    return false;
}

bool OrreryProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* OrreryProcessor::createEditor()
{
    if (editorFactory != nullptr)
        return editorFactory(*this);
    return new juce::GenericAudioProcessorEditor(*this);
}

bool OrreryProcessor::hasEditor() const
{
    return true;
}

// The program calls come from the host on any of its threads: they read the library holding its
// entries, which the message thread changes only while it holds them.
int OrreryProcessor::getNumPrograms()
{
    if (library == nullptr)
        return 1;
    const auto hold = library->holdEntries();
    return std::max(1, library->size());
}

int OrreryProcessor::getCurrentProgram()
{
    return currentProgram.load(std::memory_order_acquire);
}

void OrreryProcessor::setCurrentProgram(int index)
{
    if (library == nullptr || index < 0)
        return;
    // Its place among the session's changes is where the host chose it.
    ArrivalOrder::Place place = arrive();
    const std::uint64_t ticket = place.number();
    std::optional<PatchData> patch;
    {
        const auto hold = library->holdEntries();
        if (index < library->size())
            patch = (*library)[index];
    }
    if (!patch)
        return;
    // Into the part the session edits when it applies, under its lock: after a restore that
    // arrived before it, the restored state's. A host's program change is never refused; it is
    // dropped only for a restore or a multi load that arrived after it and applied first.
    applyPartInTurn(std::move(place), { .patch = std::move(patch), .what = "a program change" });
    // The host reads back the program it chose last, as the choices applied one at a time in the
    // order they arrived would leave it: neither a restore nor a multi load chooses a program, so
    // one that overtook this choice leaves it the current one; an earlier choice that read its
    // samples longer and came back after this one does not replace it.
    const auto hold = holdSession();
    if (ticket > programTicket) {
        programTicket = ticket;
        currentProgram.store(index, std::memory_order_release);
    }
}

const juce::String OrreryProcessor::getProgramName(int index)
{
    if (library == nullptr || index < 0)
        return "Init";
    const auto hold = library->holdEntries();
    if (index >= library->size())
        return "Init";
    return juce::String::fromUTF8((*library)[index].name.c_str());
}

void OrreryProcessor::loadPatch(int part, int index)
{
    if (library == nullptr || index < 0 || index >= library->size())
        return;
    loadPatch(part, (*library)[index]);
}

bool OrreryProcessor::loadPatch(int part, const PatchData& patch)
{
    return part >= 0 && part < kNumParts && applyPartInTurn(arrive(), { .patch = patch, .part = part }).has_value();
}

bool OrreryProcessor::loadPatch(int part, const PatchData& patch, const SoundLock& lock)
{
    return part >= 0 && part < kNumParts && applyPartInTurn(arrive(), { .patch = patch, .part = part, .lock = lock }).has_value();
}

bool OrreryProcessor::loadPatchIfUnchanged(int part, const PatchData& patch, std::uint64_t partLoad,
                                           const juce::String& action, const juce::String& during,
                                           std::optional<SoundLock> lock, juce::String* why)
{
    if (part < 0 || part >= kNumParts)
        return false;
    return applyPartInTurn(arrive(),
                           { .patch = patch, .part = part, .lock = lock.value_or(soundLock), .onlyFrom = partLoad,
                             .action = action, .during = during },
                           why)
        .has_value();
}

bool OrreryProcessor::loadPatchIfStill(int part, const PatchData& patch, std::optional<SoundLock> lock,
                                       const std::function<bool()>& check)
{
    if (part < 0 || part >= kNumParts)
        return false;
    std::optional<ArrivalOrder::Place> place;
    {
        const auto edit = editSession();
        // The check and the load's place in one step: a change that arrived from another thread
        // after the check has it made again, at the new place.
        while (!place) {
            takeAudioEdits();
            const std::uint64_t marked = arrivals.mark();
            if (!check())
                return false;
            if (afterAnswerCheck)
                afterAnswerCheck();
            place = arrivals.arriveIfNoneSince(marked);
        }
    }
    return applyPartInTurn(std::move(*place), { .patch = patch, .part = part, .lock = std::move(lock) }).has_value();
}

std::optional<int> OrreryProcessor::initEditedPart()
{
    return initPart(shownPart());
}

std::optional<int> OrreryProcessor::initPart(int part)
{
    if (part < 0 || part >= kNumParts)
        return std::nullopt;
    const std::optional<int> into = applyPartInTurn(arrive(), { .part = part, .lock = SoundLock {}, .action = "reset" });
    multi.syncResources();
    return into;
}

void OrreryProcessor::loadPatchIntoEditedPart(int index)
{
    if (library != nullptr && index >= 0 && index < library->size())
        loadPatchIntoEditedPart((*library)[index]);
}

std::optional<int> OrreryProcessor::loadPatchIntoEditedPart(const PatchData& patch)
{
    return loadPatchIntoEditedPart(patch, soundLock);
}

std::optional<int> OrreryProcessor::loadPatchIntoEditedPart(const PatchData& patch, const SoundLock& lock)
{
    // The part and the lock as the user sees them now, fixed whatever a restore that arrived
    // before this load and applies while it reads its samples edits or locks.
    return applyPartInTurn(arrive(), { .patch = patch, .part = shownPart(), .lock = lock });
}

std::optional<int> OrreryProcessor::applyPartInTurn(ArrivalOrder::Place place, const PartChange& change, juce::String* why)
{
    if (change.patch) {
        importUserSources(*change.patch);
        fileWorkDone();
    }
    const auto hold = holdSession();
    const QuietMoves quiet(*this);
    keepLoadCause(place.number(), change.what);
    // The session as it stands: a state restored on a host thread and not yet taken by the
    // message thread names the edited part and the lock.
    Session session = sessionToSave();
    OrderTarget target(*this, session);
    const ArrivalOrder::Outcome outcome = arrivals.applyPart(place, session, target, change);
    using Why = ArrivalOrder::Outcome::Why;
    if (outcome.applied()) {
        putSession(std::move(session), false);
        return outcome.part;
    }
    // A load a whole change overtook says nothing: that change arrived later, and plays. One whose
    // part had changed at its place says so.
    juce::String words;
    if (outcome.why == Why::full)
        words = change.waitingWords(outcome.part, ArrivalOrder::kMaxKeptChanges);
    else if (outcome.why == Why::changed)
        words = change.changedWords(outcome.part);
    if (why != nullptr)
        *why = words;
    else if (words.isNotEmpty())
        tell(words);
    return std::nullopt;
}

bool OrreryProcessor::loadMultiFile(const juce::File& file, PatchIO::ReadReport& report)
{
    ArrivalOrder::Place place = arrive();
    const std::shared_ptr<const juce::XmlElement> xml = PatchIO::readMultiFile(file, &report);
    if (xml == nullptr)
        return false;
    importUserSources(*xml);
    fileWorkDone();
    // A multi says what every part plays: none keeps sounding with what it played before. Made
    // again after a restore that arrived before it and applies late, with nothing reported.
    auto load = [this, xml, file](Session& session, PatchIO::ReadReport* read) {
        for (const std::unique_ptr<Part>& part : multi.parts)
            part->requestSilence();
        PatchIO::multiFromXml(multi, *xml, session.partRecords, read);
        for (PatchData& record : session.partRecords)
            record.values.clear();
        session.multiName = file.getFileNameWithoutExtension();
        session.multiFile = file;
    };
    const auto hold = holdSession();
    const ArrivalOrder::Outcome outcome
        = applyWholeInTurn(place, false,
                           { .what = "a multi load",
                             .apply = [&](Session& session) { load(session, &report); },
                             .again = [load](Session& session) { load(session, nullptr); } });
    if (outcome.why == ArrivalOrder::Outcome::Why::full)
        report.error = waitingEditWords("loaded", ArrivalOrder::kMaxKeptChanges);
    else if (!outcome.applied())
        report.error = "Not loaded: the multi changed while " + PatchIO::shownFile(file) + " was read";
    return outcome.applied();
}

OrreryProcessor::MultiCapture OrreryProcessor::captureMulti()
{
    const auto edit = editSession();
    return { PatchIO::multiToXml(multi, partRecords), multiName, multiFile, multiLoad };
}

OrreryProcessor::SaveResult OrreryProcessor::saveMultiFile(const juce::File& file, const MultiCapture& opened)
{
    MultiCapture captured;
    {
        // The answer: what plays now, a patch loaded into a part meanwhile included as a knob
        // turned is, unless another multi replaced the one the dialog opened on.
        const auto edit = editSession();
        captured = multiLoad == opened.load ? captureMulti() : opened;
    }
    SaveResult result;
    if (captured.xml == nullptr) {
        result.why = "the multi could not be read";
        return result;
    }
    // Written with the session free: a host saving or restoring its state meanwhile does not wait.
    if (!writeXmlFile(*captured.xml, file, &result.why))
        return result;
    result.written = true;
    fileWorkDone();
    const auto edit = editSession();
    // Another multi that replaced this one since the dialog opened, or while the file was being
    // written (a restored state, a multi load, a new multi), is not what the file holds: it keeps
    // its own names. A part that took another patch is still this multi, edited.
    if (multiLoad == opened.load) {
        multiName = file.getFileNameWithoutExtension();
        multiFile = file;
        result.named = true;
        // A change that arrived before the answer and applies later replaces the name and says so.
        edited(MultiNameEdit { multiName, multiFile, multiLoad });
    }
    return result;
}

OrreryProcessor::SaveResult OrreryProcessor::saveMultiFile(const juce::File& file)
{
    return saveMultiFile(file, captureMulti());
}

OrreryProcessor::PartCapture OrreryProcessor::capturePart(int part)
{
    const int p = part >= 0 && part < kNumParts ? part : 0;
    const auto edit = editSession();
    const auto i = static_cast<std::size_t>(p);
    return { p, PatchIO::capture(multi, p), partRecords[i], partLoads[i] };
}

OrreryProcessor::PartCapture OrreryProcessor::captureEditedPart()
{
    return capturePart(shownPart());
}

OrreryProcessor::PartCapture OrreryProcessor::capturePartAtAnswer(const PartCapture& opened)
{
    const auto edit = editSession();
    const int p = opened.part >= 0 && opened.part < kNumParts ? opened.part : 0;
    if (partLoads[static_cast<std::size_t>(p)] == opened.load)
        return capturePart(p);
    PartCapture kept = opened;
    kept.replaced = true;
    return kept;
}

OrreryProcessor::PartEdit OrreryProcessor::editEditedPart()
{
    const int part = shownPart();
    return { editSession(), part };
}

void OrreryProcessor::importUserSources(const PatchData& patch)
{
    for (const auto& layer : patch.sources)
        for (const std::string& id : layer)
            if (id.rfind(kUserSourcePrefix, 0) == 0)
                (void) multi.sourceIndexFor(id);
}

void OrreryProcessor::importUserSources(const juce::XmlElement& multiElement)
{
    // The parts a multi load applies.
    for (const auto* part : childrenWithTag(multiElement, "Part"))
        if (PatchIO::partIndexOf(*part) >= 0)
            if (const auto* patch = firstChild(*part, PatchIO::kPatchTag))
                importUserSources(PatchIO::fromXml(*patch, multi));
}

void OrreryProcessor::setEditedPart(int part)
{
    const auto edit = editSession();
    const int shown = std::clamp(part, 0, kNumParts - 1);
    const int was = editedPart.exchange(shown, std::memory_order_acq_rel);
    edited(ShownPartEdit { shown, was });
}

int OrreryProcessor::shownPart() const noexcept
{
    return std::clamp(editedPart.load(std::memory_order_acquire), 0, kNumParts - 1);
}

void OrreryProcessor::uiSetSource(int part, int layer, int zone, int source)
{
    if (part < 0 || part >= kNumParts || layer < 0 || layer >= kNumLayers || zone < 0 || zone >= kLayerZones)
        return;
    const auto edit = editSession();
    multi.setLayerSource(part, layer, zone, source);
    edited(SourceEdit { part, layer, zone, source < 0 ? -1 : source });
}

void OrreryProcessor::setSoundLock(const SoundLock& lock)
{
    const auto edit = editSession();
    edited(LockEdit { lock, std::exchange(soundLock, lock) });
}

bool OrreryProcessor::namePart(int part, const PatchData& record, std::uint64_t partLoad)
{
    if (part < 0 || part >= kNumParts)
        return false;
    const auto edit = editSession();
    const auto i = static_cast<std::size_t>(part);
    if (partLoads[i] != partLoad)
        return false;
    partRecords[i] = record;
    partRecords[i].values.clear();
    edited(NameEdit { part, partRecords[i], partLoad });
    return true;
}

void OrreryProcessor::viewEdited(std::uint8_t fields)
{
    const auto edit = editSession();
    edited(ViewEdit { pageName, pageBeforeBrowser, zoom, keyboardVisible, fields });
}

void OrreryProcessor::edited(const UserEdit& edit, std::shared_ptr<const PartSound> before)
{
    arrivals.edited(edit, std::move(before));
}

std::shared_ptr<const PartSound> OrreryProcessor::partSound(int part) const
{
    auto sound = std::make_shared<PartSound>();
    const int base = part * kParamsPerPart;
    sound->values.reserve(kPatchParamEnd);
    for (int i = 0; i < kPatchParamEnd; ++i)
        sound->values.push_back(loadParam(multi.params, base + i));
    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z)
            sound->sources.push_back(multi.requestedSource[part][l][z].load(std::memory_order_acquire));
    return sound;
}

std::shared_ptr<const PartSound> OrreryProcessor::soundBeforeEdit(int part) const
{
    return part >= 0 && part < kNumParts && arrivals.keeping() ? partSound(part) : nullptr;
}

void OrreryProcessor::tell(const juce::String& words)
{
    notices.tell(words, noticeClock(), listened.load(std::memory_order_acquire));
}

void OrreryProcessor::keepLoadCause(std::uint64_t ticket, const juce::String& what)
{
    loadCauses[ticket] = what;
    const auto named = [this](std::uint64_t t) {
        const auto in = [t](const auto& loads) { return std::find(loads.begin(), loads.end(), t) != loads.end(); };
        return in(partLoads) || t == multiLoad
               || (parkedSession && (in(parkedSession->partLoads) || t == parkedSession->multiLoad));
    };
    std::erase_if(loadCauses, [&](const auto& cause) { return cause.first != ticket && !named(cause.first); });
}

juce::String OrreryProcessor::whatLoaded(int part)
{
    const auto edit = editSession();
    const auto cause = loadCauses.find(partLoads[static_cast<std::size_t>(std::clamp(part, 0, kNumParts - 1))]);
    return cause != loadCauses.end() ? cause->second : PartChange {}.what;
}

juce::String OrreryProcessor::whatLoadedMulti()
{
    const auto edit = editSession();
    const auto cause = loadCauses.find(multiLoad);
    return cause != loadCauses.end() ? cause->second : juce::String("a multi load");
}

bool OrreryProcessor::onMessageThread()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread() || manager->currentThreadHasLockedMessageManager();
}

SessionHold OrreryProcessor::holdSession() const
{
    return SessionHold(sessionMutex);
}

bool OrreryProcessor::holdsSessionHere() const
{
    return sessionMutex.heldHere() || arrivals.closedHere();
}

SessionHold OrreryProcessor::editSession()
{
    auto hold = holdSession();
    takeParkedSession();
    takeAudioEdits();
    return hold;
}

Session OrreryProcessor::sessionToSave() const
{
    if (parkedSession)
        return *parkedSession;
    Session session;
    copySessionFields(session, *this);
    return session;
}

void OrreryProcessor::putSession(Session session, bool restored)
{
    if (!onMessageThread()) {
        parkedSession = std::move(session);
        parkedRestore = parkedRestore || restored;
        return;
    }
    // Made from sessionToSave(), the session already holds whatever was parked.
    parkedSession.reset();
    const bool restoredNow = std::exchange(parkedRestore, false) || restored;
    copySessionFields(*this, std::move(session));
    if (restoredNow)
        ++restoreCount;
}

ArrivalOrder::Place OrreryProcessor::arrive()
{
    // Its number places it among the edits and what the audio thread did: a controller learned or
    // moved before it is taken over, in its place before it, by the time it applies.
    return arrivals.arrive();
}

void OrreryProcessor::fileWorkDone() const
{
    if (afterFileWork)
        afterFileWork();
}

ArrivalOrder::Outcome OrreryProcessor::applyWholeInTurn(const ArrivalOrder::Place& place, bool restored,
                                                        const ArrivalOrder::WholeChange& change)
{
    const QuietMoves quiet(*this);
    if (whileApplying)
        whileApplying();
    keepLoadCause(place.number(), change.what);
    // The session as it stands: a state restored on a host thread and not yet taken by the
    // message thread is what this one replaces.
    Session session = sessionToSave();
    OrderTarget target(*this, session);
    const ArrivalOrder::Outcome outcome = arrivals.applyWhole(place, session, target, change);
    if (outcome.applied())
        putSession(std::move(session), restored);
    return outcome;
}

std::optional<NoticeQueue::Notice> OrreryProcessor::nextNotice(juce::uint32 nowMs)
{
    const auto hold = holdSession();
    return notices.next(nowMs);
}

void OrreryProcessor::noticeShown(std::uint64_t id)
{
    const auto hold = holdSession();
    notices.shown(id);
}

std::vector<juce::String> OrreryProcessor::takeNotices(juce::uint32 nowMs)
{
    const auto hold = holdSession();
    return notices.takeAll(nowMs);
}

void OrreryProcessor::takeParkedSession()
{
    if (!parkedSession || !onMessageThread())
        return;
    Session session = std::move(*parkedSession);
    putSession(std::move(session), false);
}

void OrreryProcessor::changeProgramName(int, const juce::String&) {}

void OrreryProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    copyXmlToBinary(*PluginState::toXml(*this), destination);
}

void OrreryProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A chunk that is not ours leaves the instance as it is; the host is told nothing, stderr why.
    juce::String error;
    if (!PluginState::restore(*this, data, sizeInBytes, &error))
        tellOnStderr("Tessella: the host's state " + error + " - it was not loaded");
}

bool OrreryProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const juce::AudioChannelSet main = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses[0];
    if (main != juce::AudioChannelSet::stereo() && main != juce::AudioChannelSet::mono())
        return false;
    for (int i = 1; i < layouts.outputBuses.size(); ++i)
        if (!layouts.outputBuses[i].isDisabled() && layouts.outputBuses[i] != juce::AudioChannelSet::stereo())
            return false;
    return layouts.inputBuses.isEmpty();
}

void OrreryProcessor::timerCallback()
{
    {
        // What a host thread restored or loaded since the last tick becomes the editor's now.
        const auto hold = holdSession();
        takeParkedSession();
        takeAudioEdits();
    }
    // Slots a change applied on this thread bound or unbound again (nothing held).
    tellHostOfSlots();
    multi.syncResources();
    echoToHost();
    for (std::size_t i = 0; i < tickListeners.size();) {
        TickListener* listener = tickListeners[i];
        listener->processorTicked();
        // Step on unless the list changed under this entry (a listener that removed itself).
        if (i < tickListeners.size() && tickListeners[i] == listener)
            ++i;
    }
}

void OrreryProcessor::addTickListener(TickListener* listener)
{
    if (listener != nullptr && std::find(tickListeners.begin(), tickListeners.end(), listener) == tickListeners.end())
        tickListeners.push_back(listener);
    listened.store(!tickListeners.empty(), std::memory_order_release);
}

void OrreryProcessor::removeTickListener(TickListener* listener)
{
    tickListeners.erase(std::remove(tickListeners.begin(), tickListeners.end(), listener), tickListeners.end());
    listened.store(!tickListeners.empty(), std::memory_order_release);
    // What the closed editor had not shown waits for the next one, a while.
    if (tickListeners.empty()) {
        const auto hold = holdSession();
        notices.release(noticeClock());
    }
}

void OrreryProcessor::echoToHost()
{
    const ParamLayout& layout = ParamLayout::get();
    auto echo = [&](BridgeParam* p) {
        const int index = p->boundIndex.load(std::memory_order_acquire);
        if (index < 0 || index >= kNumParams)
            return;
        // The host parameter's value read before the engine's: a host's set in between (the engine
        // first, then the parameter) makes the exchange below fail, and no older value is told.
        float shown = p->value.load(std::memory_order_acquire);
        const float n = layout.def(index).toNormalised(loadParam(multi.params, index));
        if (std::abs(n - shown) > kEchoThreshold && std::abs(n - p->lastSent.load(std::memory_order_relaxed)) > kEchoThreshold
            && p->value.compare_exchange_strong(shown, n, std::memory_order_acq_rel)) {
            p->lastSent.store(n, std::memory_order_relaxed);
            hostCalls.valueChanged(*p);
        }
    };
    for (BridgeParam* p : fixedParams)
        echo(p);
    for (BridgeParam* p : autoParams)
        echo(p);
}

BridgeParam* OrreryProcessor::findHostParam(int index) const noexcept
{
    if (index < 0)
        return nullptr;
    for (BridgeParam* p : autoParams)
        if (p->boundIndex.load(std::memory_order_acquire) == index)
            return p;
    for (BridgeParam* p : fixedParams)
        if (p->boundIndex.load(std::memory_order_acquire) == index)
            return p;
    return nullptr;
}

void OrreryProcessor::uiSetParam(int index, float plainValue)
{
    if (index < 0 || index >= kNumParams)
        return;
    const auto edit = editSession();
    multi.params.set(index, plainValue);
    edited(ValueEdit { index, plainValue });
    // Told once the session is free: a host may save or restore from inside its callback.
    tellHostValue(index);
}

void OrreryProcessor::tellHostValue(int index)
{
    BridgeParam* p = findHostParam(index);
    if (p == nullptr)
        return;
    // The host parameter shows the engine's value at once; the host hears of it as the
    // processor's own change, which nothing takes back into the engine.
    const float n = ParamLayout::get().def(index).toNormalised(loadParam(multi.params, index));
    p->value.store(n, std::memory_order_release);
    p->lastSent.store(n, std::memory_order_relaxed);
    hostCalls.valueChanged(*p);
}

void OrreryProcessor::uiGesture(int index, bool begin)
{
    if (BridgeParam* p = findHostParam(index)) {
        if (begin)
            hostCalls.beginGesture(*p);
        else
            hostCalls.endGesture(*p);
    }
}

int OrreryProcessor::uiGestureBegin(int index)
{
    BridgeParam* p = findHostParam(index);
    if (p == nullptr)
        return -1;
    hostCalls.beginGesture(*p);
    return p->getParameterIndex();
}

void OrreryProcessor::uiGestureEnd(int hostParam)
{
    const juce::Array<juce::AudioProcessorParameter*>& all = getParameters();
    if (hostParam >= 0 && hostParam < all.size())
        hostCalls.endGesture(*all[hostParam]);
}

void OrreryProcessor::tellHostOfParameterInfo()
{
    hostCalls.parameterInfoChanged();
}

void OrreryProcessor::callHost(std::function<void()> call)
{
    hostCalls.reach(std::move(call));
}

bool OrreryProcessor::resetMulti()
{
    ArrivalOrder::Place place = arrive();
    bool applied = false;
    {
        const auto hold = holdSession();
        auto init = [this](Session& session) {
            for (const std::unique_ptr<Part>& part : multi.parts)
                part->requestSilence();
            multi.initMulti();
            session.partRecords.fill(initRecord());
            session.multiName = "New Multi";
            session.multiFile = juce::File();
        };
        const ArrivalOrder::Outcome outcome
            = applyWholeInTurn(place, false, { .what = "a new multi", .apply = init, .again = init });
        if (outcome.why == ArrivalOrder::Outcome::Why::full)
            tell(waitingEditWords("initialised", ArrivalOrder::kMaxKeptChanges));
        applied = outcome.applied();
    }
    multi.syncResources();
    return applied;
}

} // namespace orrery
