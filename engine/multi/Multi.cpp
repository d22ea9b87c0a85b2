/*
 * Sets up and tears down the whole instrument: its parts, effect racks, audio buffers and starting
 * parameters. The constructor allocates the buffers and parts, connects the arpeggiators to the
 * capture history and fills in default values; prepare then sizes everything again for the real
 * sample rate and block size and clears the note bookkeeping. The destructor empties every effect
 * slot while the parts that own those slots still exist.
 */
#include "engine/multi/Multi.h"

#include "dsp/filter/FilterTypes.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

// Layer offsets count from the layer's first parameter, while the mix channel counts from the
// part's first.
constexpr int kLayerFilter1Type = 103;
constexpr int kLayerFiltEnvSustain = 190;
constexpr int kMixChannel = kPartMixBase + 4;

// An arpeggiator velocity (0..1) as a MIDI data byte: rounded to nearest with ties to even
// (the default rounding mode), clamped; a non-finite velocity reads as 0.
std::uint8_t captureVelocity(float velocity) noexcept
{
    // Velocity 0.5 gives 63.5, which rounds to 64; 1.2 gives 152, limited to 127. A NaN fails the
    // comparison below and becomes 0.
    const float v = std::nearbyint(velocity * 127.0f);
    return static_cast<std::uint8_t>(v >= 0.0f ? std::min(v, 127.0f) : 0.0f);
}

} // namespace

Multi::Multi()
{
    for (auto& part : requestedSource)
        for (auto& layer : part)
            for (std::atomic<int>& zone : layer)
                zone.store(-1, std::memory_order_relaxed);
    for (std::atomic<int>& k : keyHeld)
        k.store(0, std::memory_order_relaxed);
    for (std::vector<float>& b : partBuffer)
        b.assign(static_cast<std::size_t>(maxBlock), 0.0f);
    for (auto& bus : auxBuffers)
        for (std::vector<float>& b : bus)
            b.assign(static_cast<std::size_t>(maxBlock), 0.0f);
    for (std::vector<float>& b : mixBuffer)
        b.assign(static_cast<std::size_t>(maxBlock), 0.0f);

    parts.reserve(kNumParts);
    for (int p = 0; p < kNumParts; ++p) {
        // Each part receives a reference to this object, and the callback below captures its
        // address, so the object must stay where it was built.
        parts.push_back(std::make_unique<Part>(p, *this, voicePool, &waveBank.get()));
        partEvents[p].resize(kMaxPartEvents);
    }
    // The arpeggiators' notes reach the capture history as three-byte messages on channel 1.
    for (const std::unique_ptr<Part>& part : parts)
        part->captureCallback = [this](int note, float velocity, bool on, int offset) noexcept {
            const std::uint8_t message[3] = { static_cast<std::uint8_t>(on ? 0x90 : 0x80),
                                              static_cast<std::uint8_t>(note & 0x7F),
                                              on ? captureVelocity(velocity) : std::uint8_t { 0 } };
            capture.pushMidi(message, 3, offset);
        };
    // Without a counter, publish would stamp every retired unit with 0.
    fxManager.setBlockCounter(&blockCounter);
    initMulti();
}

Multi::~Multi()
{
    // Audio has stopped: units can go at once.
    for (const std::unique_ptr<Part>& part : parts) {
        for (FxRackRuntime& rack : part->racks)
            fxManager.releaseAll(rack);
        fxManager.releaseSlot(part->ambience);
    }
    for (FxRackRuntime& rack : multiRacks)
        fxManager.releaseAll(rack);
    // With processing false, everything still retired is freed whatever its stamp.
    fxManager.collectGarbage(blockCounter.load() + 1, false);
}

void Multi::initMulti()
{
    // resetPart stops at kPatchParamEnd, so this full reset is what restores the values beyond it.
    params.resetRange(0, kNumParams);
    for (int p = 0; p < kNumParts; ++p) {
        resetPart(p);
        // Channels count from 1: part 0 gets 1, part 1 gets 2.
        params.set(p * kParamsPerPart + kMixChannel, static_cast<float>(p + 1));
    }
}

void Multi::resetPart(int part)
{
    if (part < 0 || part >= kNumParts)
        return;
    const int a = part * kParamsPerPart;
    params.resetRange(a, a + kPatchParamEnd);
    for (int layer = 1; layer < kNumLayers; ++layer)
        params.set(a + layer * kParamsPerLayer, 0.0f);  // "Layer On" of B..D off
    // If the lookup returns a negative index, type 0 is used instead.
    const float lp12 = static_cast<float>(std::max(0, dsp::findFilterTypeById("classic_lp12")));
    for (int layer = 0; layer < kNumLayers; ++layer) {
        params.set(a + layer * kParamsPerLayer + kLayerFilter1Type, lp12);
        params.set(a + layer * kParamsPerLayer + kLayerFiltEnvSustain, 0.3f);
    }
    Part& p = *parts[static_cast<std::size_t>(part)];
    for (int layer = 0; layer < kNumLayers; ++layer)
        for (int zone = 0; zone < kLayerZones; ++zone) {
            // The same -1 that the constructor stores, so the request is withdrawn along with the
            // source pointer.
            requestedSource[part][layer][zone].store(-1, std::memory_order_release);
            p.sources[layer][zone].store(nullptr, std::memory_order_release);
        }
}

void Multi::prepare(double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    preparedRate.store(newSampleRate, std::memory_order_release);
    // Every buffer below is sized from this value, so a smaller request still gets room for
    // kMinSubBlock samples.
    maxBlock = std::max(blockSize, kMinSubBlock);

    voicePool.prepare(newSampleRate);
    for (const std::unique_ptr<Part>& part : parts)
        part->prepare(newSampleRate, maxBlock);

    const auto size = static_cast<std::size_t>(maxBlock);
    for (std::vector<float>& b : partBuffer)
        b.assign(size, 0.0f);
    for (auto& bus : auxBuffers)
        for (std::vector<float>& b : bus)
            b.assign(size, 0.0f);
    for (std::vector<float>& b : mixBuffer)
        b.assign(size, 0.0f);
    // sizeof counts bytes, which equals the number of elements only while each is one byte wide; a
    // wider element type would need a different end pointer.
    std::fill(&noteOwners[0][0], &noteOwners[0][0] + sizeof(noteOwners), std::uint8_t { 0 });
    std::fill(&pendingNoteOffs[0][0], &pendingNoteOffs[0][0] + sizeof(pendingNoteOffs), std::uint8_t { 0 });
    numPendingNoteOffs = 0;

    {
        const std::lock_guard<std::mutex> lock(resourceMutex);
        // This comes before setupAmbience and syncResources, so any unit published from here on is
        // built for the new rate and block size.
        fxManager.prepare(newSampleRate, maxBlock);
    }
    capture.prepare(newSampleRate);
    for (const std::unique_ptr<Part>& part : parts) {
        // Locked once per part and released before syncResources is called.
        const std::lock_guard<std::mutex> lock(resourceMutex);
        setupAmbience(*part);
    }
    syncResources();
}

} // namespace orrery
