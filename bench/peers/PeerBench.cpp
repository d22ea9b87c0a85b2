// The built plug-ins against Debian's peer plug-ins, side by side in one run: each hosted
// through lilv the way the tests host the LV2 bundles (tests/support/Lv2Host), at 48 kHz in
// blocks of 256 samples, fed the same input. Each case is the median of three measurements of
// the audio thread's CPU time (CLOCK_THREAD_CPUTIME_ID around the plug-in's run calls),
// reported as CPU seconds per second of audio, with the ratio Tessella / peer.
//
//   instrument idle              Tessella (init patch, parts asleep)  vs ZynAddSubFX (default)
//   init patch, 1 / 8 / 32 notes Tessella                             vs ZynAddSubFX default, same notes
//   FX Rack Plate / Chorus       Tessella FX Rack, one slot           vs Dragonfly Plate / Calf Multi Chorus
//   FX Rack Hall / Room          Tessella FX Rack, one slot           vs Dragonfly Hall / Room
//
// Usage: scripts/install-peers.sh; build/bench/peer_bench [part of a case name]
//
// The peers come from scripts/install-peers.sh, not from the build or the test command; a peer
// that is not installed is skipped and the table says so. Not part of the test suite: speed is
// read by people, never asserted.
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "fx/FxSkew.h"
#include "tests/support/Lv2Host.h"

// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#pragma GCC diagnostic pop

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kMeasureSeconds = 5.0;  // audio per measurement; three per case
constexpr int kRepeats = 3;
constexpr int kSlices = 10;  // each measurement alternates this many slices of ours and the peer's

const char* const kZyn = "http://zynaddsubfx.sourceforge.net";
const char* const kDragonflyPlate = "urn:dragonfly:plate";
const char* const kDragonflyHall = "https://github.com/michaelwillis/dragonfly-reverb";
const char* const kDragonflyRoom = "urn:dragonfly:room";
const char* const kCalfMultiChorus = "http://calf.sourceforge.net/plugins/MultiChorus";

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

// Waits (up to 30 s) until the process's other threads, such as a plug-in's background table
// builders, use less than 10 % of a core, so they do not disturb the measurement.
void settle()
{
    const auto start = std::chrono::steady_clock::now();
    const auto giveUp = start + std::chrono::seconds(30);
    double rate = 0.0;
    while (std::chrono::steady_clock::now() < giveUp) {
        const double p0 = processSeconds() - threadSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double p1 = processSeconds() - threadSeconds();
        rate = (p1 - p0) / 0.25;
        if (rate < 0.10)
            return;
    }
    std::fprintf(stderr, "peer_bench: background threads still use %.0f %% of a core\n", 100.0 * rate);
}

// A stereo noise input, the same for every effect: white noise at -20 dBFS, fixed seed.
std::vector<float> makeNoise(std::size_t n, std::uint32_t seed)
{
    std::vector<float> x(n);
    for (float& v : x) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = 0.2f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

// One hosted plug-in: MIDI and patch:Set messages into its atom input, noise into its audio
// inputs, and blocks timed on this thread.
class Hosted {
public:
    Hosted(const char* bundleDir, const char* uri, std::size_t atomOutWords = 16384)
        : host(bundleDir, uri, kRate, kBlock, atomOutWords)
    {
        if (host.plugin == nullptr)
            return;
        host.instantiate();
        if (host.instance == nullptr)
            return;
        midiEvent = host.urids.map(LV2_MIDI__MidiEvent);
        clearInput();
        noise[0] = makeNoise(1 << 16, 0x1234567u);
        noise[1] = makeNoise(1 << 16, 0x7654321u);
    }

    bool ok() const { return host.instance != nullptr; }

    // Queues messages into the next block; run() sends them once.
    void midi(std::initializer_list<std::uint8_t> bytes)
    {
        begin();
        lv2_atom_forge_frame_time(&host.forge, 0);
        lv2_atom_forge_atom(&host.forge, static_cast<std::uint32_t>(bytes.size()), midiEvent);
        lv2_atom_forge_write(&host.forge, bytes.begin(), static_cast<std::uint32_t>(bytes.size()));
    }
    void patchSet(const std::string& property, float value)
    {
        begin();
        lv2_atom_forge_frame_time(&host.forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&host.forge, &object, 0, host.urids.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&host.forge, host.urids.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&host.forge, host.urids.map(property.c_str()));
        lv2_atom_forge_key(&host.forge, host.urids.map(LV2_PATCH__value));
        lv2_atom_forge_float(&host.forge, value);
        lv2_atom_forge_pop(&host.forge, &object);
    }

    // One block; returns the largest output sample. The input is the next stretch of noise.
    float run()
    {
        if (pending)
            host.endInput();
        for (std::size_t c = 0; c < host.audioIn.size(); ++c) {
            const std::vector<float>& src = noise[c % 2];
            std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(position), kBlock, host.audioIn[c].begin());
        }
        position = (position + kBlock) % (noise[0].size() - kBlock);
        host.run();
        if (pending)
            clearInput();
        float peak = 0.0f;
        for (std::size_t c = 0; c < std::min<std::size_t>(host.audioOut.size(), 2); ++c)
            for (float y : host.audioOut[c])
                peak = std::max(peak, std::abs(y));
        return peak;
    }

    // Largest difference between output and input of the last block (effects).
    float changeOfLastBlock() const
    {
        float d = 0.0f;
        for (std::size_t c = 0; c < std::min(host.audioIn.size(), host.audioOut.size()); ++c)
            for (int i = 0; i < kBlock; ++i)
                d = std::max(d, std::abs(host.audioOut[c][static_cast<std::size_t>(i)] - host.audioIn[c][static_cast<std::size_t>(i)]));
        return d;
    }

    void runSeconds(double seconds)
    {
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
            run();
    }

    // CPU seconds spent in the plug-in's run calls over `blocks` blocks.
    double timeBlocks(int blocks)
    {
        double cpu = 0.0;
        for (int b = 0; b < blocks; ++b) {
            // Input copying is the host's work: only the plug-in's run is timed.
            for (std::size_t c = 0; c < host.audioIn.size(); ++c)
                std::copy_n(noise[c % 2].begin() + static_cast<std::ptrdiff_t>(position), kBlock, host.audioIn[c].begin());
            position = (position + kBlock) % (noise[0].size() - kBlock);
            const double t0 = threadSeconds();
            host.runBlock();
            cpu += threadSeconds() - t0;
            host.doScheduledWork();  // a worker thread's job in a real host
        }
        return cpu;
    }

    // Restores a saved JUCE plug-in state (its base64 "StateString") through the LV2 state
    // interface, as a host loading a project does.
    bool restoreJuceState(const std::string& base64)
    {
        const auto* iface = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(host.instance, LV2_STATE__interface));
        if (iface == nullptr || iface->restore == nullptr)
            return false;
        stateKey = host.urids.map((std::string(host.uri) + ":StateString").c_str());
        stateType = host.urids.map(LV2_ATOM__String);
        stateText = base64;
        const LV2_Feature mapFeature { LV2_URID__map, &host.urids.mapFeatureData };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        const auto retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                 std::uint32_t* flags) -> const void* {
            auto* self = static_cast<Hosted*>(handle);
            if (key != self->stateKey)
                return nullptr;
            *size = self->stateText.size() + 1;
            *type = self->stateType;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return self->stateText.c_str();
        };
        return iface->restore(lilv_instance_get_handle(host.instance), retrieve, this, 0, features)
               == LV2_STATE_SUCCESS;
    }

    orrery::test::Lv2Host host;

private:
    void begin()
    {
        if (!pending)
            host.beginInput();
        pending = true;
    }
    void clearInput()
    {
        host.beginInput();
        host.endInput();
        pending = false;
    }

    LV2_URID midiEvent = 0;
    bool pending = false;
    std::vector<float> noise[2];
    std::size_t position = 0;
    LV2_URID stateKey = 0, stateType = 0;
    std::string stateText;
};

// ---- the cases ------------------------------------------------------------------------------

// The instrument's state with every part at the init patch, as the engine alone (no factory
// library) starts; the plug-in itself would put the first library patch into part 1.
std::string initPatchState()
{
    orrery::OrreryProcessor proc;
    juce::MemoryBlock block;
    proc.getStateInformation(block);
    return block.toBase64Encoding().toStdString();
}

// Note numbers of an n-note chord spread over five octaves.
std::vector<int> chord(int n)
{
    std::vector<int> notes;
    for (int k = 0; k < n; ++k)
        notes.push_back(36 + (k * 61 / std::max(n, 1)) % 61);
    return notes;
}

using Prepared = std::unique_ptr<Hosted>;

Prepared instrument(const std::string& state, int notes)
{
    auto hosted = std::make_unique<Hosted>(ORRERY_INSTRUMENT_LV2_DIR, ORRERY_INSTRUMENT_LV2_URI);
    Hosted& p = *hosted;
    if (!p.ok() || !p.restoreJuceState(state))
        return nullptr;
    // The wave tables build in the background when the first instance loads: wait until a
    // note sounds, silence it, let every part fall asleep (12 s after its last voice).
    p.midi({ 0x90, 60, 100 });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (p.run() == 0.0f && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    p.midi({ 0x80, 60, 0 });
    p.midi({ 0xB0, 120, 0 });
    p.runSeconds(13.0);
    for (int note : chord(notes))
        p.midi({ 0x90, static_cast<std::uint8_t>(note), 100 });
    p.runSeconds(notes > 0 ? 0.5 : 0.1);
    return hosted;
}

Prepared zyn(int notes)
{
    auto hosted = std::make_unique<Hosted>("", kZyn);
    Hosted& p = *hosted;
    if (!p.ok())
        return nullptr;
    p.runSeconds(0.5);
    for (int note : chord(notes))
        p.midi({ 0x90, static_cast<std::uint8_t>(note), 100 });
    p.runSeconds(notes > 0 ? 0.5 : 0.1);
    return hosted;
}

// The FX Rack with one effect type in slot 1 at the type's defaults, set through patch:Set as
// a host does; the unit is built by the plug-in's own timer, so blocks run until it is heard.
Prepared rack(const char* typeId)
{
    const int type = orrery::fx::findFxTypeIndex(typeId);
    if (type < 1)
        return nullptr;
    auto hosted = std::make_unique<Hosted>(ORRERY_RACK_LV2_DIR, ORRERY_RACK_LV2_URI, 8192);
    Hosted& p = *hosted;
    if (!p.ok())
        return nullptr;
    const std::string prefix = std::string(ORRERY_RACK_LV2_URI) + ":slot1_";
    const orrery::fx::FxTypeInfo& info = orrery::fx::getFxTypeInfo(type);
    p.patchSet(prefix + "type", static_cast<float>(type));
    for (int j = 0; j < info.numParams; ++j)
        p.patchSet(prefix + "p" + std::to_string(j + 1), orrery::fx::normalisedFromPlain(info.params[j], info.params[j].def));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        p.run();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (p.changeOfLastBlock() == 0.0f && std::chrono::steady_clock::now() < giveUp);
    if (p.changeOfLastBlock() == 0.0f)
        std::fprintf(stderr, "peer_bench: the rack never ran %s\n", typeId);
    p.runSeconds(1.0);
    return hosted;
}

Prepared peerEffect(const char* uri)
{
    auto hosted = std::make_unique<Hosted>("", uri);
    if (!hosted->ok())
        return nullptr;
    hosted->runSeconds(1.0);
    return hosted;
}

struct Case {
    const char* name;
    const char* peerName;
    std::function<Prepared()> ours;
    std::function<Prepared()> peer;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Three measurements of each, every one made of slices that alternate between the two
// plug-ins, so a change in the machine's load falls on both alike. CPU seconds per second.
void measure(Hosted* ours, Hosted* peer, std::optional<double>& ourCost, std::optional<double>& peerCost)
{
    const int blocks = static_cast<int>(kMeasureSeconds * kRate / kBlock / kSlices);
    const double audioSeconds = blocks * kSlices * kBlock / kRate;
    std::vector<double> a, b;
    for (int r = 0; r < kRepeats; ++r) {
        double ca = 0.0, cb = 0.0;
        for (int s = 0; s < kSlices; ++s) {
            if (ours != nullptr)
                ca += ours->timeBlocks(blocks);
            if (peer != nullptr)
                cb += peer->timeBlocks(blocks);
        }
        a.push_back(ca / audioSeconds);
        b.push_back(cb / audioSeconds);
    }
    if (ours != nullptr)
        ourCost = median(a);
    if (peer != nullptr)
        peerCost = median(b);
}

} // namespace

int main(int argc, char** argv)
{
    // An argument picks the cases whose name contains it ("notes", "Plate", ...).
    const std::string only = argc > 1 ? argv[1] : "";
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const std::string state = initPatchState();
    // Holds the instrument's library open while its cases run, so its process-wide wave
    // tables are built once, not again for every case; the effect cases run after it is gone.
    std::unique_ptr<Hosted> keeper;

    const Case cases[] = {
        { "instrument idle, no note", "ZynAddSubFX idle", [&] { return instrument(state, 0); }, [] { return zyn(0); } },
        { "init patch, 1 held note", "ZynAddSubFX default", [&] { return instrument(state, 1); }, [] { return zyn(1); } },
        { "init patch, 8 held notes", "ZynAddSubFX default", [&] { return instrument(state, 8); }, [] { return zyn(8); } },
        { "init patch, 32 held notes", "ZynAddSubFX default", [&] { return instrument(state, 32); }, [] { return zyn(32); } },
        { "FX Rack: Plate Reverb", "Dragonfly Plate", [] { return rack("plate_reverb"); }, [] { return peerEffect(kDragonflyPlate); } },
        { "FX Rack: Chorus", "Calf Multi Chorus", [] { return rack("chorus"); }, [] { return peerEffect(kCalfMultiChorus); } },
        { "FX Rack: Hall Reverb", "Dragonfly Hall", [] { return rack("hall_reverb"); }, [] { return peerEffect(kDragonflyHall); } },
        { "FX Rack: Room Reverb", "Dragonfly Room", [] { return rack("room_reverb"); }, [] { return peerEffect(kDragonflyRoom); } },
    };

    std::printf("CPU seconds per second of audio, 48 kHz, block 256, median of %d x %.0f s\n\n", kRepeats, kMeasureSeconds);
    std::printf("| case | Tessella | peer | peer cost | ratio |\n|---|---|---|---|---|\n");
    int met = 0, missed = 0, skipped = 0;
    for (const Case& c : cases) {
        if (std::string(c.name).find(only) == std::string::npos)
            continue;
        if (std::string(c.name).rfind("FX Rack", 0) == 0)
            keeper.reset();
        else if (keeper == nullptr)
            keeper = std::make_unique<Hosted>(ORRERY_INSTRUMENT_LV2_DIR, ORRERY_INSTRUMENT_LV2_URI);
        const Prepared oursHosted = c.ours();
        const Prepared peerHosted = c.peer();
        settle();
        std::optional<double> ours, peer;
        measure(oursHosted.get(), peerHosted.get(), ours, peer);
        if (!ours) {
            std::printf("| %s | not measured (bundle missing or failed) | %s | | |\n", c.name, c.peerName);
            ++skipped;
        } else if (!peer) {
            std::printf("| %s | %.4f | %s | skipped: not installed (scripts/install-peers.sh) | |\n", c.name, *ours, c.peerName);
            ++skipped;
        } else {
            const double ratio = *ours / *peer;
            std::printf("| %s | %.4f | %s | %.4f | %.2f |\n", c.name, *ours, c.peerName, *peer, ratio);
            ratio <= 1.0 ? ++met : ++missed;
        }
        std::fflush(stdout);
    }
    std::printf("\n%d at or below their peer, %d above, %d skipped\n", met, missed, skipped);
    return 0;
}
