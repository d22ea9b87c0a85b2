#pragma once
// The sound engine of one instrument instance.
//
// In:   parameter values (ParamStore, written by the editor, patch loading, host automation and
//       MIDI learn); each host block's MIDI, transport and output buses from the processor.
// Out:  the eight parts rendered, mixed through four aux racks and the master rack onto the
//       main output and outputs 2..8; meters, voice count, load and MIDI-learn results for the
//       editor.
// Threads:
//   - audio thread: processBlock and its pieces (routing, part rendering, mixing). It takes no
//     lock and allocates nothing; it shares data with the other threads only through atomics.
//   - message thread: initMulti, resetPart, syncResources, setupAmbience, the layer-source
//     calls. They create and free effect units and publish sound sources by atomic exchange;
//     they never touch a voice (a part is silenced by a request its audio call carries out).
//   - prepare runs on the host's thread while audio is stopped, but the message thread may be
//     running its passes: what both touch is behind resourceMutex (effect units, ambience,
//     sources), the capture's own lock (its history) or an atomic (preparedRate).
//
// The road of one sub-block: beginSubBlock (event counts to zero, routing parameters read,
// note-offs that found no room last time first) -> handleMidi for each message (MIDI learn,
// then PartEvents for the parts whose channel, key and velocity ranges accept it) ->
// renderSubBlock (each part renders into partBuffer and is mixed at once: mute, solo, volume,
// mod-wheel window, constant-power pan, destination output, aux sends) -> the aux and master
// racks, the master volume, the meters and the host's main output.
#include "dsp/sample/SoundSourceLibrary.h"
#include "dsp/wavetable/WavetableBank.h"
#include "engine/audio/FlowCapture.h"
#include "engine/multi/ControllerMoves.h"
#include "engine/multi/FxManager.h"
#include "engine/multi/FxRackRuntime.h"
#include "engine/part/HostInfo.h"
#include "engine/multi/LearnTable.h"
#include "engine/processor/OutputBuses.h"
#include "engine/part/Part.h"
#include "engine/part/PartEvent.h"
#include "engine/voice/VoicePool.h"
#include "params/ParamStore.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orrery {

inline constexpr int kMinSubBlock = 64;
inline constexpr int kNumAuxBuses = 4;
inline constexpr int kMasterRack = 4;  // multi racks: Aux 1..4, then Master
inline constexpr int kNumMidiChannelRows = 17;  // note ownership by channel 1..16 (row 0 unused)

struct ImportReport;

class Multi {
public:
    Multi();
    ~Multi();
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;

    // ---- message thread -------------------------------------------------------------------

    // Every parameter to its default, every part reset, part p listening on MIDI channel p + 1.
    void initMulti();

    // A part's patch back to its defaults (layers B..D off, filter 1 "classic_lp12" with a
    // filter-envelope sustain of 0.3, no sources); its mix values stay.
    void resetPart(int part);

    // Brings effect units, ambience units and layer sources in step with the parameters, then
    // frees the units the audio thread has finished with. Also runs from prepare().
    void syncResources();

    // Finds the ambience effect type and its driven parameters and puts a unit in the part's
    // ambience slot when it holds none of that type.
    void setupAmbience(Part& part);

    // The sound source of one layer zone by its persistent id ("" for none), as the library holds
    // it: nothing is read here, so a load may run this under a lock. A "user:" id the library
    // lacks leaves the zone empty; a load imports the user sources it names before
    // (sourceIndexFor), a failed import included.
    void setLayerSourceById(int part, int layer, const std::string& id, int zone = 0);
    // The same by the library's index (-1: none); a factory source not rendered yet is asked for,
    // and the zone plays it once the library publishes it.
    void setLayerSource(int part, int layer, int zone, int index);
    // The library index of a source id, -1 when there is none. A "user:" id the library does not
    // hold yet is imported from its file or folder first (reading it): a load calls this for its
    // user sources before it takes a lock, so the lock is not held while samples are read.
    int sourceIndexFor(const std::string& id);
    // The id of the source a layer zone asks for; "" for none.
    std::string getLayerSourceId(int part, int layer, int zone = 0) const;

    // Sample import: one audio file, or a folder of note-named files, as a user source in the
    // process-wide library. The library index, or -1 (nothing is then changed). A path imported
    // before returns its index without being read again. The report, when given, tells what
    // the files gave and what was cut.
    int importAudioFile(const juce::File& file, ImportReport* report = nullptr);
    int importMultisampleFolder(const juce::File& folder, ImportReport* report = nullptr);

    // ---- host thread, audio stopped --------------------------------------------------------

    // Rate and block size (the sub-block size is max(blockSize, 64)); every voice, part, buffer
    // and held effect unit is made ready for them; then the ambience and resource passes.
    void prepare(double newSampleRate, int blockSize);

    // ---- audio thread ----------------------------------------------------------------------

    // One host block after the processor merged its MIDI and read the transport: cut into
    // sub-blocks of at most maxBlock samples, routed, rendered, mixed. Messages timed outside
    // 0..numSamples - 1 reach no part. Publishes voice count, load and the block counter.
    void processBlock(const juce::MidiBuffer& midi, int numSamples, const HostInfo& transport,
                      const OutputBuses& outputs) noexcept;

    // The pieces of processBlock, public so tests can drive routing and mixing directly.
    void beginSubBlock() noexcept;
    void handleMidi(const std::uint8_t* data, int numBytes, int offset) noexcept;
    void renderSubBlock(int numSamples, int start, const HostInfo& host, const OutputBuses& outputs) noexcept;
    void beginMix(int numSamples) noexcept;
    // Mixes `partBuffer`, holding part p's output, into its destination and the aux sends.
    void mixPart(int part, int numSamples, int start, const OutputBuses& outputs) noexcept;
    // The gain part p ramps to in this sub-block: mute, solo, volume and the mod-wheel window.
    float partTargetGain(int part) const noexcept;
    void finishMix(int numSamples, int start, const HostInfo& host, const OutputBuses& outputs) noexcept;

    // ---- state -----------------------------------------------------------------------------

    ParamStore params;
    std::atomic<std::uint64_t> blockCounter { 0 };  // completed blocks
    std::atomic<bool> processing { false };         // a block is being rendered
    std::atomic<int> voiceCount { 0 };              // active voices after the last block
    std::atomic<float> cpuLoad { 0.0f };            // smoothed processing time / block time
    // The rate prepare() last set (sampleRate belongs to the audio thread and preparation): what
    // the editor shows, read while a host may be preparing on its own thread.
    std::atomic<double> preparedRate { 48000.0 };

    // The process-wide banks; the first instance starts their background builders.
    juce::SharedResourcePointer<dsp::WavetableBank> waveBank;
    juce::SharedResourcePointer<dsp::SoundSourceLibrary> sourceLibrary;

    VoicePool voicePool;
    std::vector<std::unique_ptr<Part>> parts;
    FxRackRuntime multiRacks[kNumMultiRacks];  // Aux 1..4, Master
    FxManager fxManager;
    // The MIDI-learn table (LearnTable says how it is handed to this thread).
    LearnTable midiLearn { blockCounter, processing };
    // The last 120 seconds of master output and MIDI; fed by the audio thread, drained by
    // syncResources.
    FlowCapture capture;

    // The sound-source index each layer zone asks for (-1 none); the truth patches save.
    std::atomic<int> requestedSource[kNumParts][kNumLayers][kLayerZones];

    // Events of the current sub-block, per part.
    std::vector<PartEvent> partEvents[kNumParts];
    int partEventCount[kNumParts] {};

    // MIDI learn: the index the editor wants learned (-1 none). The audio thread writes what it
    // learned (learnedController, learnedAside below) first and then swaps the request for -1, so
    // whoever swaps the request out either finds it untaken or finds the mapping written; results the editor takes by exchanging them with -1 (learned, or
    // refused because the table is full). A learned mapping plays at once, from the entry the
    // processor will place it in, until the processor has taken it over into the table.
    std::atomic<int> learnRequest { -1 };
    std::atomic<int> learnedIndex { -1 };
    // The controller the last request was learned from and the number of its learning among the
    // session's arrivals (ArrivalCount), written before the request is taken (-1 when the table
    // was full): the processor takes the mapping over with the request, as the user's edit in the
    // place where the controller moved, and sets learnedController back to -1 once the table holds
    // the mapping.
    std::atomic<int> learnedController { -1 };
    std::atomic<std::uint64_t> learnedNumber { 0 };
    std::atomic<int> learnFullIndex { -1 };
    // Every controller's move while a change of the session runs, as the controller sent it, for
    // the processor to keep in its place (ControllerMoves).
    ControllerMoves controllerMoves;

    // Per note: note-ons minus note-offs, never below 0 (keys shown held by the editor).
    std::atomic<int> keyHeld[128];
    // The latest note-on's note number, -1 until the first one.
    std::atomic<int> lastPlayedNote { -1 };
    // Bit p set while part p holds the note-on it took for (channel, note); survives blocks.
    std::uint8_t noteOwners[kNumMidiChannelRows][128] {};
    // Bit p set for a note-off part p is owed but had no room for; delivered first next time.
    std::uint8_t pendingNoteOffs[kNumMidiChannelRows][128] {};
    int numPendingNoteOffs = 0;

    // Mix state.
    double sampleRate = 48000.0;
    int maxBlock = 512;
    std::vector<float> partBuffer[2];
    std::vector<float> auxBuffers[kNumAuxBuses][2];
    std::vector<float> mixBuffer[2];
    float partGain[kNumParts] {};  // gain reached at the end of the last sub-block
    float masterGain = 1.0f;
    std::atomic<float> outputPeakLeft { 0.0f };
    std::atomic<float> outputPeakRight { 0.0f };

private:
    // Routing values read once per sub-block.
    struct Routing {
        bool focus = false;
        int focusPart = 0;
        bool split = false;
        bool mpe = false;
        int channel[kNumParts] {};
        int keyLo[kNumParts] {};
        int keyHi[kNumParts] {};
        int velLo[kNumParts] {};
        int velHi[kNumParts] {};
    };

    bool addEvent(int part, const PartEvent& event) noexcept;
    void route(const PartEvent& event, int rawVelocity) noexcept;
    // True when the controller was learned or mapped (it then goes no further). `value` 0..127.
    bool applyMidiLearn(int controller, int channel, int value) noexcept;
    void deliverPendingNoteOffs() noexcept;

    // The audio thread's own: the mapping it learned, while learnedController still names its
    // controller (none: inactive).
    LearnEntry learnedAside;

    Routing routing;
    bool anySolo = false;
    // Serialises the message-side passes (timer, prepare, resets) with each other; never taken
    // by the audio thread.
    std::mutex resourceMutex;
};

} // namespace orrery
