// Render hashes of the whole instrument: a fixed set of scenarios played through
// OrreryProcessor (MIDI, host automation, editor edits, MIDI learn, racks, factory patches),
// each reduced to one FNV-1a hash of every output sample. Run it before and after a change
// that must not alter the sound and compare the two listings line by line:
//
//   render_hashes > before.txt   ...change...   render_hashes > after.txt   diff before.txt after.txt
//
// `render_hashes --quick` leaves out the factory patch sweep; `render_hashes --fx [id [rate]]`
// hashes the effect units instead (every type, or those whose id contains `id`, at 48 kHz or the
// given rate): three parameter sets, each in blocks of 1, 17 and 512 samples. Not a test: it prints hashes and asserts nothing, so
// it never fails on a sound change that is meant.
#include "dsp/Fnv1a.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "fx/FxRegistry.h"
#include "fx/FxUnit.h"
#include "params/ParamLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace orrery;

constexpr double kRate = 48000.0;

int paramIndex(const char* fullId)
{
    const int i = ParamLayout::get().findByFullId(fullId);
    if (i < 0) {
        std::fprintf(stderr, "render_hashes: no parameter %s\n", fullId);
        std::exit(2);
    }
    return i;
}

int fxType(const char* id)
{
    const int t = fx::findFxTypeIndex(id);
    if (t < 1) {
        std::fprintf(stderr, "render_hashes: no effect type %s\n", id);
        std::exit(2);
    }
    return t;
}

int modTarget(std::uint8_t kind, const char* name)
{
    const auto& targets = ParamLayout::get().modTargets;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].kind == kind && targets[i].name.find(name) != std::string::npos)
            return static_cast<int>(i);
    std::fprintf(stderr, "render_hashes: no modulation target %s\n", name);
    std::exit(2);
}

// One instrument being driven: blocks of a given size, MIDI at sample offsets, the hash of
// every output channel of every block.
class Rig {
public:
    explicit Rig(int maxBlock = 256, std::span<const FactoryPatches::Category> categories = {})
        : proc(std::make_unique<OrreryProcessor>(categories)), maxBlockSize(maxBlock)
    {
        // Every output bus on, so outputs 2..8 are hashed too.
        auto layout = proc->getBusesLayout();
        for (auto& bus : layout.outputBuses)
            bus = juce::AudioChannelSet::stereo();
        proc->setBusesLayout(layout);
        proc->prepareToPlay(kRate, maxBlock);
        waitForResources();
    }

    // Sets a parameter the way the editor does.
    void set(int index, float value) { proc->uiSetParam(index, value); }
    void set(const char* id, float value) { set(paramIndex(id), value); }

    // Puts an effect type into a rack slot with its registry defaults and builds the unit.
    void setSlot(int typeParam, const char* typeId)
    {
        const int t = fxType(typeId);
        set(typeParam, static_cast<float>(t));
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(t);
        for (int j = 0; j < info.numParams; ++j)
            set(typeParam + 2 + j, info.params[j].def);
        waitForResources();
    }

    // Resource pass until every wave table and every requested sound source is published.
    void waitForResources()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            proc->multi.syncResources();
            bool ready = true;
            const dsp::WavetableBank& bank = *proc->multi.waveBank;
            for (int i = 0; i < bank.getNumWaves() && ready; ++i)
                ready = bank.getTable(i) != nullptr;
            for (int p = 0; p < kNumParts && ready; ++p)
                for (int l = 0; l < kNumLayers && ready; ++l)
                    for (int z = 0; z < kLayerZones && ready; ++z)
                        ready = proc->multi.requestedSource[p][l][z].load() < 0
                                || proc->multi.parts[static_cast<std::size_t>(p)]->sources[l][z].load() != nullptr;
            if (ready || std::chrono::steady_clock::now() > giveUp)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void noteOn(int channel, int note, int velocity, int offset = 0)
    {
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)), offset);
    }
    void noteOff(int channel, int note, int offset = 0)
    {
        midi.addEvent(juce::MidiMessage::noteOff(channel, note), offset);
    }
    void cc(int channel, int number, int value, int offset = 0)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, number, value), offset);
    }

    // One block of `n` samples with the MIDI queued so far.
    void block(int n)
    {
        juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), n);
        buffer.clear();
        proc->processBlock(buffer, midi);
        midi.clear();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                audible += std::abs(buffer.getSample(c, i)) > 1.0e-4f ? 1 : 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            hash = dsp::fnv1a32(std::string_view(reinterpret_cast<const char*>(buffer.getReadPointer(c)),
                                                 sizeof(float) * static_cast<std::size_t>(n)),
                                hash);
    }

    // Whole blocks of maxBlock samples for about `seconds`.
    void run(double seconds)
    {
        const int blocks = static_cast<int>(seconds * kRate / maxBlockSize + 0.5);
        for (int b = 0; b < blocks; ++b)
            block(maxBlockSize);
    }

    std::unique_ptr<OrreryProcessor> proc;
    juce::MidiBuffer midi;
    int maxBlockSize;
    std::uint32_t hash = 2166136261u;
    long audible = 0;  // samples above -80 dB, all channels: shows a scenario made sound
};

// ---- scenarios ------------------------------------------------------------------------------

struct Result {
    std::uint32_t hash;
    long audible;
};

Result idle()
{
    Rig r;
    r.run(3.0);
    return { r.hash, r.audible };
}

Result heldNotes(int count)
{
    Rig r;
    r.run(0.1);
    for (int k = 0; k < count; ++k)
        r.noteOn(1, 36 + k * (count > 8 ? 2 : 5) % 60, 90 + k % 20, 37 + k);
    r.run(2.0);
    for (int k = 0; k < count; ++k)
        r.noteOff(1, 36 + k * (count > 8 ? 2 : 5) % 60, 11);
    r.run(3.0);
    return { r.hash, r.audible };
}

Result notes1() { return heldNotes(1); }
Result notes8() { return heldNotes(8); }
Result notes32() { return heldNotes(32); }

Result arpeggiator()
{
    Rig r;
    r.set("p1.Arp.On", 1.0f);
    r.set("p1.Arp.Mode", 2.0f);
    r.run(0.2);
    for (int note : { 48, 52, 55, 59 })
        r.noteOn(1, note, 100, 5);
    r.run(3.0);
    for (int note : { 48, 52, 55, 59 })
        r.noteOff(1, note, 100);
    r.run(2.0);
    r.set("p1.Arp.On", 0.0f);
    r.noteOn(1, 60, 100);
    r.run(1.0);
    return { r.hash, r.audible };
}

// LFO-modulated patch: a free-running LFO on a voice target, a second one through a smoothed
// route on a patch-level target and one on an effect parameter; notes after the part has slept
// with its LFOs running, so a woken part must start from the same LFO phases.
Result lfoModulated()
{
    Rig r;
    r.set("p1.LA.Lfo1Retrig", 0.0f);  // free
    r.set("p1.LA.Lfo1Rate", 0.37f);
    r.set("p1.LA.Lfo2Retrig", 0.0f);
    r.set("p1.LA.Lfo2Wave", 8.0f);  // smooth random
    r.set("p1.LA.Lfo2Rate", 1.3f);
    r.set("p1.LA.Lfo2Smooth", 0.4f);
    r.set("p1.LB.Lfo1Retrig", 0.0f);
    r.set("p1.LB.Lfo1Sync", 5.0f);  // tempo-synced
    r.set("p1.M1.Src", 1.0f);       // LFO 1 (layer A)
    r.set("p1.M1.Target", static_cast<float>(modTarget(ModTargetKind::Layer, "Cutoff")));
    r.set("p1.M1.Depth", 0.6f);
    r.set("p1.M2.Src", 2.0f);  // LFO 2 (layer A)
    r.set("p1.M2.Target", static_cast<float>(modTarget(ModTargetKind::Patch, "Pan")));
    r.set("p1.M2.Depth", 0.8f);
    r.set("p1.M2.Smooth", 0.5f);
    r.set("p1.M3.Src", 3.0f);  // LFO 1 (layer B)
    r.set("p1.M3.Target", static_cast<float>(modTarget(ModTargetKind::Patch, "Tone")));
    r.set("p1.M3.Depth", -0.5f);
    r.setSlot(paramIndex("p1.FXCom.1.Type"), "chorus");
    r.set("p1.M4.Src", 1.0f);
    r.set("p1.M4.Target", static_cast<float>(modTarget(ModTargetKind::Fx, "")));
    r.set("p1.M4.Depth", 0.3f);
    r.run(1.0);
    r.noteOn(1, 60, 100, 3);
    r.run(1.0);
    r.noteOff(1, 60);
    r.run(14.0);  // the part falls asleep
    r.noteOn(1, 64, 90, 100);
    r.run(1.5);
    r.noteOff(1, 64);
    r.run(13.0);
    r.set("p1.LA.Lfo1Rate", 2.1f);  // an edit while asleep
    r.set("p1.M2.Depth", -0.4f);
    r.run(2.0);
    r.noteOn(1, 67, 90, 0);
    r.run(1.0);
    return { r.hash, r.audible };
}

// Host automation and editor edits between blocks of changing size, some with MIDI inside
// (sub-blocks cut at every event), so parameter changes land between and inside sub-blocks.
Result automation()
{
    Rig r(512);
    const int sizes[] = { 256, 1, 17, 512, 100, 64, 333, 2 };
    const int cutoff = paramIndex("p1.LA.F1Cutoff");
    r.noteOn(1, 57, 100, 0);
    r.noteOn(1, 64, 80, 0);
    for (int b = 0; b < 600; ++b) {
        const int n = sizes[b % std::size(sizes)];
        if (b % 3 == 0)
            r.set(cutoff, 200.0f + 40.0f * static_cast<float>(b % 97));
        if (b % 5 == 0)
            r.proc->fixedParams[0]->setValueNotifyingHost(static_cast<float>(b % 41) / 40.0f);  // Part 1 Volume
        if (b % 7 == 0)
            r.proc->fixedParams[1]->setValueNotifyingHost(static_cast<float>(b % 13) / 12.0f);  // Part 1 Pan
        if (b % 11 == 0 && n > 8) {
            r.cc(1, 1, (b * 5) % 128, n / 2);
            r.midi.addEvent(juce::MidiMessage::pitchWheel(1, (b * 97) % 16384), n / 3);
        }
        if (b == 300) {
            r.noteOff(1, 57, 0);
            r.noteOn(1, 69, 120, 0);
        }
        r.block(n);
    }
    r.noteOff(1, 64);
    r.noteOff(1, 69);
    r.run(2.0);
    return { r.hash, r.audible };
}

Result midiLearn()
{
    Rig r;
    const int cutoff = paramIndex("p1.LA.F1Cutoff");
    r.proc->multi.learnRequest.store(cutoff);
    r.cc(1, 20, 64, 10);
    r.run(0.1);
    r.noteOn(1, 48, 100, 0);
    for (int b = 0; b < 300; ++b) {
        r.cc(1, 20, (b * 3) % 128, b % 200);
        r.block(256);
    }
    r.noteOff(1, 48);
    r.run(2.0);
    return { r.hash, r.audible };
}

// Four parts on channels 1..4, played in turns with long gaps, so parts sleep and wake while
// others play; part 3 in mono, part 4 with glide and a transposed mix.
Result sleepingPartsWake()
{
    Rig r;
    for (int p = 1; p < 4; ++p)
        r.set(mixParamIndex(p, 4), static_cast<float>(p + 1));  // MIDI channel
    r.set("p3.P.VoiceMode", 1.0f);
    r.set("p4.Mix.Transpose", 7.0f);
    r.set("p2.LA.Lfo1Retrig", 0.0f);
    r.set("p2.M1.Src", 1.0f);
    r.set("p2.M1.Target", static_cast<float>(modTarget(ModTargetKind::Layer, "Cutoff")));
    r.set("p2.M1.Depth", 0.5f);
    r.set("p2.Mix.Pan", -0.5f);
    r.set("p3.Mix.Send1", 0.5f);
    r.setSlot(paramIndex("MFXAux1.1.Type"), "plate_reverb");
    for (int round = 0; round < 3; ++round)
        for (int p = 1; p <= 4; ++p) {
            r.noteOn(p, 50 + 3 * p + round, 100, 17 * p);
            r.noteOn(p, 57 + 3 * p, 70, 20 * p);
            r.run(0.5);
            r.noteOff(p, 50 + 3 * p + round, 5);
            r.noteOff(p, 57 + 3 * p, 6);
            r.run(round == 1 ? 13.0 : 1.0);
        }
    return { r.hash, r.audible };
}

// A part rack with a long tail (reverb and echo): the tail rings after the note, the part
// sleeps after 12 s, then plays again; also the ambience and the master rack.
Result rackTail()
{
    Rig r;
    r.setSlot(paramIndex("p1.FXCom.1.Type"), "tape_echo");
    r.setSlot(paramIndex("p1.FXCom.2.Type"), "hall_reverb");
    r.setSlot(paramIndex("p1.FXA.1.Type"), "chorus");
    r.set("p1.LA.AuxSend", 0.4f);
    r.setSlot(paramIndex("p1.FXAux.1.Type"), "plate_reverb");
    r.set("p1.P.Ambience", 0.3f);
    r.setSlot(paramIndex("MFXMaster.1.Type"), "compressor");
    r.noteOn(1, 60, 110, 40);
    r.run(0.3);
    r.noteOff(1, 60, 0);
    r.run(14.0);
    r.noteOn(1, 62, 110, 0);
    r.run(0.3);
    r.noteOff(1, 62, 0);
    r.run(3.0);
    return { r.hash, r.audible };
}

// Vortex motion playing a recorded path while the part sleeps, then a note.
Result vortexMotion()
{
    Rig r;
    r.set("p1.Vortex.On", 1.0f);
    r.set("p1.Vortex.Play", 1.0f);
    r.set("p1.Vortex.PathLen", 3.0f);
    const float path[] = { -1.0f, 0.0f, 0.5f, 0.8f, 0.2f, -0.6f };
    for (int k = 0; k < 6; ++k)
        r.set(vortexParamIndex(0, 55 + k), path[k]);
    r.set(vortexParamIndex(0, 7 + 1), static_cast<float>(modTarget(ModTargetKind::Layer, "Cutoff")));
    r.set(vortexParamIndex(0, 7 + 2), 0.7f);
    r.run(13.0);
    r.noteOn(1, 55, 100, 9);
    r.run(2.0);
    r.noteOff(1, 55);
    r.run(1.0);
    return { r.hash, r.audible };
}

// All four layers on: unison with FM, a sample layer, a granular sample layer, a layer with
// waveshaper and both filters; a part-2 copy in mono legato with glide.
Result fourLayers()
{
    Rig r;
    for (const char* l : { "A", "B", "C", "D" })
        r.set(("p1.L" + std::string(l) + ".On").c_str(), 1.0f);
    r.set("p1.LA.UniOn", 1.0f);
    r.set("p1.LA.UniVoices", 5.0f);
    r.set("p1.LA.FmOn", 1.0f);
    r.set("p1.LA.Wave", 7.0f);
    r.set("p1.LB.Mode", 1.0f);
    r.set("p1.LC.Mode", 1.0f);
    r.set("p1.LC.GranOn", 1.0f);
    r.set("p1.LD.WsOn", 1.0f);
    r.set("p1.LD.F2Type", 5.0f);
    r.set("p1.LD.F1Res", 0.7f);
    const dsp::SoundSourceLibrary& sources = *r.proc->multi.sourceLibrary;
    if (sources.numSources() >= 2) {
        r.proc->multi.setLayerSourceById(0, 1, sources.getInfo(0).id);
        r.proc->multi.setLayerSourceById(0, 2, sources.getInfo(1).id);
    }
    r.set("p2.P.VoiceMode", 2.0f);
    r.set("p2.LA.GlideOn", 1.0f);
    r.set("p2.LA.Glide", 0.2f);
    r.waitForResources();
    for (int note : { 45, 57, 64, 71 })
        r.noteOn(1, note, 60 + note % 50, note % 30);
    r.noteOn(2, 60, 100, 0);
    r.run(0.5);
    r.noteOn(2, 67, 100, 10);
    r.run(0.5);
    r.noteOff(2, 67, 0);
    r.run(0.5);
    for (int note : { 45, 57, 64, 71 })
        r.noteOff(1, note, 0);
    r.noteOff(2, 60, 0);
    r.run(3.0);
    return { r.hash, r.audible };
}

struct Scenario {
    const char* name;
    Result (*run)();
};

constexpr Scenario kScenarios[] = {
    { .name = "idle", .run = &idle },
    { .name = "notes1", .run = &notes1 },
    { .name = "notes8", .run = &notes8 },
    { .name = "notes32", .run = &notes32 },
    { .name = "arpeggiator", .run = &arpeggiator },
    { .name = "lfo_modulated", .run = &lfoModulated },
    { .name = "automation", .run = &automation },
    { .name = "midi_learn", .run = &midiLearn },
    { .name = "sleeping_parts_wake", .run = &sleepingPartsWake },
    { .name = "rack_tail", .run = &rackTail },
    { .name = "vortex_motion", .run = &vortexMotion },
    { .name = "four_layers", .run = &fourLayers },
};

// Every factory patch in part 1: a chord held for a second, then its release.
void factoryPatches()
{
    Rig r(256, factory::libraryCategories());
    const int count = r.proc->library->size();
    std::uint32_t all = 2166136261u;
    for (int i = 0; i < count; ++i) {
        r.proc->loadPatch(0, i);
        r.waitForResources();
        r.hash = 2166136261u;
        r.run(0.05);
        for (int note : { 48, 55, 64 })
            r.noteOn(1, note, 100, 3);
        r.run(1.0);
        for (int note : { 48, 55, 64 })
            r.noteOff(1, note, 0);
        r.run(1.0);
        r.cc(1, 120, 0);  // all sound off before the next patch
        r.run(0.1);
        std::printf("factory %3d %-28s %08x\n", i, (*r.proc->library)[i].name.c_str(), r.hash);
        all = dsp::fnv1a32(std::string_view(reinterpret_cast<const char*>(&r.hash), sizeof r.hash), all);
    }
    std::printf("%-24s %08x\n", "factory_all", all);
}

// ---- effect units -----------------------------------------------------------------------------

// One unit: 1.5 s of seeded noise with a burst of silence and a click, then 1 s of silence (the
// tail), in blocks of `block` samples; halfway through the noise the parameters move to
// `moved`, so the smoothers glide while the unit runs.
std::uint32_t fxRender(int type, const std::vector<float>& start, const std::vector<float>& moved, int block, double rate)
{
    auto unit = fx::createFx(type);
    if (unit == nullptr)
        return 0;
    unit->prepare(rate, 512);
    unit->reset();
    for (std::size_t j = 0; j < start.size(); ++j)
        unit->setParam(static_cast<int>(j), start[j]);
    constexpr int kLength = 120000;
    std::vector<float> left(kLength), right(kLength);
    std::uint32_t x = 0x2545F491u;
    for (int i = 0; i < 72000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float v = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
        const bool gap = i >= 30000 && i < 40000;
        left[static_cast<std::size_t>(i)] = gap ? 0.0f : 0.4f * v;
        right[static_cast<std::size_t>(i)] = gap ? 0.0f : 0.4f * (i % 3 == 0 ? -v : v);
    }
    left[40000] = 1.0f;
    const fx::FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    for (int pos = 0; pos < kLength;) {
        if (pos <= 36000 && pos + block > 36000)
            for (std::size_t j = 0; j < moved.size(); ++j)
                unit->setParam(static_cast<int>(j), moved[j]);
        const int n = std::min(block, kLength - pos);
        unit->process(left.data() + pos, right.data() + pos, n, ctx);
        pos += n;
    }
    std::uint32_t h = dsp::fnv1a32(std::string_view(reinterpret_cast<const char*>(left.data()), sizeof(float) * left.size()));
    return dsp::fnv1a32(std::string_view(reinterpret_cast<const char*>(right.data()), sizeof(float) * right.size()), h);
}

void fxHashes(const std::string& only, double rate)
{
    for (int t = 1; t < fx::fxTypeCount(); ++t) {
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(t);
        if (std::string(info.id).find(only) == std::string::npos || fx::createFx(t) == nullptr)
            continue;
        // Defaults; then every value at a quarter of its range moving to three quarters; then
        // a seeded draw moving to the defaults.
        std::vector<float> defaults, quarter, threeQuarters, drawn;
        std::uint32_t seed = dsp::fnv1a32(info.id);
        for (int j = 0; j < info.numParams; ++j) {
            const fx::FxParamInfo& p = info.params[j];
            defaults.push_back(p.def);
            quarter.push_back(p.min + 0.25f * (p.max - p.min));
            threeQuarters.push_back(p.min + 0.75f * (p.max - p.min));
            seed = seed * 1664525u + 1013904223u;
            drawn.push_back(p.min + static_cast<float>(seed >> 8) / 16777216.0f * (p.max - p.min));
        }
        const std::vector<float>* sets[3][2] = { { &defaults, &defaults }, { &quarter, &threeQuarters }, { &drawn, &defaults } };
        for (int k = 0; k < 3; ++k) {
            std::printf("fx %-22s set %d", info.id, k);
            for (int block : { 1, 17, 512 })
                std::printf("  %08x", fxRender(t, *sets[k][0], *sets[k][1], block, rate));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1 && std::strcmp(argv[1], "--fx") == 0) {
        fxHashes(argc > 2 ? argv[2] : "", argc > 3 ? std::atof(argv[3]) : kRate);
        return 0;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    for (const Scenario& s : kScenarios) {
        const Result result = s.run();
        std::printf("%-24s %08x  (%ld audible samples)\n", s.name, result.hash, result.audible);
        std::fflush(stdout);
    }
    if (!quick)
        factoryPatches();
    return 0;
}
