#pragma once
// A built LV2 bundle hosted in a test through lilv (the LV2 reference host library), set up the
// way an LV2 host runs a plug-in: URIDs mapped both ways, the block-size and sample-rate options,
// and every audio, atom and control port connected to a buffer of its own. The tests drive the
// buffers themselves; this only holds what every hosted plug-in needs.
#include <lilv/lilv.h>
// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orrery::test {

// The host's URID table: ids count up from 1 in the order URIs are first seen.
class UridMap {
public:
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID id);

    LV2_URID_Map mapFeatureData { this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->unmap(id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::map<LV2_URID, std::string> uris;
};

class Lv2Host {
public:
    // Loads every bundle on LV2_PATH, the given folder first and the system's LV2 specifications
    // after it; `plugin` stays null when no bundle holds `uri`.
    Lv2Host(const char* bundleDir, const char* uri, double sampleRate, int blockSize, std::size_t atomOutWords);
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    // Instantiates and activates the plug-in with every port connected: audio ports to blocks
    // of zeros, atom ports to atomIn/atomOut, control ports to their defaults. A fatal test
    // failure when lilv cannot instantiate it.
    void instantiate();

    // Starts an empty event sequence in atomIn; write events through `forge`, then endInput().
    void beginInput();
    void endInput();
    // Writes a patch:Set of the property (a parameter's full URI) to the value at frame 0, as
    // hosts set parameters; between beginInput() and endInput().
    void writePatchSet(const std::string& property, float value);

    // One block: the output sequence is offered its whole buffer first, as the protocol asks.
    // Work the plug-in scheduled during the block is done after it, on this thread, and its
    // responses are delivered at once (a host without a worker thread; plug-ins such as the
    // DPF-built ones refuse to load without the worker feature).
    void run();
    // The two halves of run(), for a caller that times the plug-in's own block alone.
    void runBlock();
    void doScheduledWork();

    const char* const uri;
    const double sampleRate;
    const int blockSize;

    LilvWorld* world = nullptr;
    LilvNode* uriNode = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    LV2_Atom_Forge forge {};
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::uint64_t> atomIn = std::vector<std::uint64_t>(4096), atomOut;
    std::vector<float> controls;
    int atomInPorts = 0, atomOutPorts = 0;

private:
    // The options point here, so the values outlive instantiation.
    const std::int32_t minBlock = 1;
    const std::int32_t maxBlock;
    const float rate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {}, workerFeature {};
    LV2_Worker_Schedule workerSchedule {};
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<std::uint8_t>> workQueue, workResponses;
    LV2_Atom_Forge_Frame sequence {};
};

} // namespace orrery::test
