#include "rack/FxRackProcessor.h"

#include "engine/patch/XmlFile.h"
#include "engine/terminal/StderrLine.h"
#include "fx/FxRegistry.h"
#include "fx/FxSkew.h"
#include "rack/FxRackEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orrery {

namespace {

constexpr const char* kStateType = FxRackParameters::kStateType;
constexpr int kSyncRateHz = 20;
constexpr int kMinBlockSize = 64;
// Anything far larger than a rack state is not ours and is not parsed.
constexpr int kMaxStateBytes = FxRackParameters::kMaxStateBytes;

std::unique_ptr<fx::FxUnit> makeRegisteredUnit(int typeIndex)
{
    return fx::createFx(typeIndex);
}

std::int32_t low32(std::int64_t v) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// The XML of a state chunk as the framework's copyXmlToBinary writes it: "VC2!", the text's length
// (a signed 32-bit little-endian number above 0), the UTF-8 text. Null, with `error` set, for
// anything else.
std::unique_ptr<juce::XmlElement> stateXml(const void* data, int sizeInBytes, juce::String& error)
{
    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr || sizeInBytes <= 0) {
        error = "is empty";
        return nullptr;
    }
    if (sizeInBytes <= 8 || std::memcmp(bytes, "VC2!", 4) != 0) {
        error = "is not a Tessella FX Rack state";
        return nullptr;
    }
    const auto length = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0) {
        error = "is empty";
        return nullptr;
    }
    auto xml = parseXmlUtf8(bytes + 8, static_cast<std::size_t>(std::min(length, sizeInBytes - 8)), error);
    if (xml == nullptr)
        error = "is damaged: " + error;
    return xml;
}

} // namespace

FxRackProcessor::FxRackProcessor(UnitFactory factory)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this),
      makeUnit(factory != nullptr ? factory : &makeRegisteredUnit)
{
    for (int s = 0; s < kNumSlots; ++s) {
        typeValues[static_cast<size_t>(s)] = parameters.getRawParameterValue(typeId(s));
        bypassValues[static_cast<size_t>(s)] = parameters.getRawParameterValue(bypassId(s));
        for (int m = 0; m < kValuesPerSlot; ++m)
            slotValues[static_cast<size_t>(s)][static_cast<size_t>(m)] =
                parameters.getRawParameterValue(valueId(s, m));
    }
    // Every slot changes type at most once per pass, so this bounds the list between passes
    // in the common case; it may still grow on the message thread.
    retired.reserve(2 * kNumSlots);
    monoRight.assign(static_cast<std::size_t>(blockSize.load()), 0.0f);
    timer.start(kSyncRateHz, [this] {
        syncSlots();
        parameters.tellHostAgain();  // outside `lock`: it calls the host
    });
}

FxRackProcessor::~FxRackProcessor()
{
    timer.stop();
    for (auto& slot : slots)
        delete slot.exchange(nullptr);
    for (auto& r : retired)
        delete r.holder;
    retired.clear();
}

juce::String FxRackProcessor::typeId(int slot)
{
    return FxRackParameters::typeId(slot);
}

juce::String FxRackProcessor::bypassId(int slot)
{
    return FxRackParameters::bypassId(slot);
}

juce::String FxRackProcessor::valueId(int slot, int value)
{
    return FxRackParameters::valueId(slot, value);
}

const juce::String FxRackProcessor::getName() const { return "Tessella FX Rack"; }
double FxRackProcessor::getTailLengthSeconds() const { return 10.0; }
bool FxRackProcessor::acceptsMidi() const { return false; }
bool FxRackProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* FxRackProcessor::createEditor() { return new FxRackEditor(*this); }
bool FxRackProcessor::hasEditor() const { return true; }
int FxRackProcessor::getNumPrograms() { return 1; }
int FxRackProcessor::getCurrentProgram() { return 0; }
void FxRackProcessor::setCurrentProgram(int) {}
const juce::String FxRackProcessor::getProgramName(int) { return "Default"; }
void FxRackProcessor::changeProgramName(int, const juce::String&) {}
void FxRackProcessor::releaseResources() {}

bool FxRackProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    const bool monoOrStereo = out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    return monoOrStereo && in == out;
}

int FxRackProcessor::slotTypeIndex(int slot) const noexcept
{
    return FxRackParameters::typeIndexOf(typeValues[static_cast<size_t>(slot)]->load());
}

float FxRackProcessor::plainFromSlotValue(const fx::FxParamInfo& p, float slotValue) noexcept
{
    if (!(p.max > p.min))
        return p.min;
    return fx::plainFromNormalised(p, slotValue);
}

float FxRackProcessor::slotValueFromPlain(const fx::FxParamInfo& p, float plain) noexcept
{
    if (!(p.max > p.min))
        return 0.0f;
    return fx::normalisedFromPlain(p, plain);
}

int FxRackProcessor::publishedTypeIndex(int slot) const noexcept
{
    const FxUnitHolder* h = slots[static_cast<size_t>(slot)].load();
    return h != nullptr ? h->typeIndex : 0;
}

int FxRackProcessor::retiredCount() const
{
    const juce::ScopedLock sl(lock);
    return static_cast<int>(retired.size());
}

std::unique_ptr<FxUnitHolder> FxRackProcessor::buildHolder(int typeIndex)
{
    if (typeIndex < 1 || typeIndex >= fx::fxTypeCount())
        return nullptr;
    auto unit = makeUnit(typeIndex);
    if (unit == nullptr)
        return nullptr;
    unit->prepare(sampleRate, blockSize.load());
    unit->reset();
    auto holder = std::make_unique<FxUnitHolder>();
    holder->unit = std::move(unit);
    holder->typeIndex = typeIndex;
    return holder;
}

void FxRackProcessor::syncSlots()
{
    const juce::ScopedLock sl(lock);
    for (int s = 0; s < kNumSlots; ++s) {
        auto& slot = slots[static_cast<size_t>(s)];
        const int t = slotTypeIndex(s);
        const FxUnitHolder* h = slot.load();
        const int current = h != nullptr ? h->typeIndex : 0;
        if (current == t)
            continue;
        FxUnitHolder* previous = slot.exchange(buildHolder(t).release());
        if (previous != nullptr)
            retired.push_back({ previous, low32(blockCounter.load()) });
    }
    collectGarbage();
}

// A holder swapped out while a callback ran carries that callback's counter value; it is kept
// while that callback can still be running (flag raised, counter unchanged) and freed after.
// Every access is sequentially consistent: the exchange, the stamp read and these two reads
// are then ordered against the audio thread's flag store, slot loads and counter increment.
void FxRackProcessor::collectGarbage()
{
    const std::int32_t now = low32(blockCounter.load());
    const bool running = inProcess.load();
    auto keep = retired.begin();
    for (auto& r : retired) {
        if (running && r.stamp == now)
            *keep++ = r;
        else
            delete r.holder;
    }
    retired.erase(keep, retired.end());
}

void FxRackProcessor::prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::ScopedLock sl(lock);
    sampleRate = newSampleRate;
    blockSize.store(std::max(maximumExpectedSamplesPerBlock, kMinBlockSize));
    monoRight.assign(static_cast<std::size_t>(blockSize.load()), 0.0f);
    for (auto& slot : slots) {
        FxUnitHolder* h = slot.load();
        if (h != nullptr && h->unit != nullptr) {
            h->unit->prepare(sampleRate, blockSize.load());
            h->unit->reset();
        }
    }
    syncSlots();
}

void FxRackProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    inProcess.store(true);

    const int numChannels = buffer.getNumChannels();
    const int n = numChannels > 0 ? buffer.getNumSamples() : 0;
    float* left = numChannels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* right = numChannels > 1 ? buffer.getWritePointer(1) : nullptr;

    fx::FxContext context;
    if (auto* head = getPlayHead()) {
        if (const auto position = head->getPosition()) {
            if (const auto bpm = position->getBpm())
                context.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition())
                context.ppqPosition = *ppq;
            context.isPlaying = position->getIsPlaying();
        }
    }

    // The units that run this block, in slot order, with their values set.
    std::array<fx::FxUnit*, kNumSlots> active {};
    int numActive = 0;
    for (int s = 0; s < kNumSlots; ++s) {
        const size_t si = static_cast<size_t>(s);
        FxUnitHolder* h = slots[si].load();
        if (h == nullptr || h->unit == nullptr)
            continue;
        // The type has moved and syncSlots has not followed yet: pass through meanwhile.
        if (slotTypeIndex(s) != h->typeIndex)
            continue;
        if (bypassValues[si]->load(std::memory_order_relaxed) >= 0.5f)
            continue;
        fx::FxUnit& unit = *h->unit;
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(h->typeIndex);
        for (int j = 0; j < info.numParams; ++j)
            unit.setParam(j, plainFromSlotValue(info.params[j],
                                                slotValues[si][static_cast<size_t>(j)]->load(std::memory_order_relaxed)));
        active[static_cast<size_t>(numActive++)] = &unit;
    }

    // Chunk by chunk, every unit in series: each sees blocks no longer than it was prepared for,
    // and a mono chunk fits the prepared right channel.
    const bool mono = right == nullptr;
    for (int offset = 0; numActive > 0 && offset < n;) {
        int chunk = std::min(n - offset, blockSize.load(std::memory_order_relaxed));
        float* l = left + offset;
        float* r = right != nullptr ? right + offset : monoRight.data();
        if (mono) {
            chunk = std::min(chunk, static_cast<int>(monoRight.size()));
            std::copy(l, l + chunk, r);
        }
        for (int u = 0; u < numActive; ++u)
            active[static_cast<size_t>(u)]->process(l, r, chunk, context);
        if (mono)
            for (int i = 0; i < chunk; ++i)
                l[i] = 0.5f * (l[i] + r[i]);
        offset += chunk;
    }

    blockCounter.fetch_add(1);
    inProcess.store(false);
}

void FxRackProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    copyXmlToBinary(*parameters.createStateXml(), destData);
}

void FxRackProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (juce::String error; data != nullptr && !restoreState(data, sizeInBytes, error))
        tellOnStderr("Tessella FX Rack: the host's state " + error + " - it was not loaded");
}

bool FxRackProcessor::restoreState(const void* data, int sizeInBytes, juce::String& error)
{
    if (sizeInBytes > kMaxStateBytes) {
        error = "is too large to be a Tessella FX Rack state";
        return false;
    }
    const auto xml = stateXml(data, sizeInBytes, error);
    if (xml == nullptr)
        return false;
    // Another program's (or the instrument's) state would silently reset every slot.
    if (!xml->hasTagName(kStateType)) {
        error = notTheDocument(*xml, kStateType);
        return false;
    }
    parameters.restore(*xml);
    syncSlots();
    return true;
}

} // namespace orrery
