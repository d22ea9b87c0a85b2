#pragma once
// A test-only effect unit for the rack's slot machinery: it halves the signal, records how it
// is called and counts live instances, so tests can prove chunking, hand-over and freeing
// without depending on which effect units exist.
#include "fx/FxUnit.h"
#include "rack/FxRackProcessor.h"

#include <array>
#include <atomic>
#include <memory>

namespace orrery::test {

struct ProbeLog {
    static constexpr int kMaxCalls = 64;
    std::array<int, kMaxCalls> chunkSizes {};
    int calls = 0;
    fx::FxContext lastContext {};
    int prepares = 0;
    int lastMaxBlock = 0;
    float lastParam0 = -1.0f;
    void clear() { *this = ProbeLog {}; }
};

class ProbeUnit : public fx::FxUnit {
public:
    static inline std::atomic<int> liveCount { 0 };
    static inline ProbeLog log {};
    // Called from process() when set: lets a test act while a callback is running.
    static inline void (*duringProcess)() = nullptr;

    ProbeUnit() { liveCount.fetch_add(1); }
    ~ProbeUnit() override { liveCount.fetch_sub(1); }

    void prepare(double, int maxBlock) override
    {
        ++log.prepares;
        log.lastMaxBlock = maxBlock;
    }
    void reset() override {}
    void setParam(int index, float value) override
    {
        if (index == 0)
            log.lastParam0 = value;
    }
    void process(float* left, float* right, int numSamples, const fx::FxContext& ctx) override
    {
        if (log.calls < ProbeLog::kMaxCalls)
            log.chunkSizes[static_cast<size_t>(log.calls)] = numSamples;
        ++log.calls;
        log.lastContext = ctx;
        for (int i = 0; i < numSamples; ++i) {
            left[i] *= 0.5f;
            if (right != left)
                right[i] *= 0.5f;
        }
        if (duringProcess != nullptr)
            duringProcess();
    }
};

// A rack factory that builds a probe for every type index.
inline std::unique_ptr<fx::FxUnit> makeProbe(int)
{
    return std::make_unique<ProbeUnit>();
}

// A quiet variant for threads other than the test's: it only counts instances and halves.
class CountingUnit : public fx::FxUnit {
public:
    static inline std::atomic<int> liveCount { 0 };
    CountingUnit() { liveCount.fetch_add(1); }
    ~CountingUnit() override { liveCount.fetch_sub(1); }
    void prepare(double, int) override {}
    void reset() override { gain = 0.5f; }
    void setParam(int, float) override {}
    void process(float* left, float* right, int numSamples, const fx::FxContext&) override
    {
        for (int i = 0; i < numSamples; ++i) {
            left[i] *= gain;
            if (right != left)
                right[i] *= gain;
        }
    }

private:
    float gain = 0.5f;
};

inline std::unique_ptr<fx::FxUnit> makeCounting(int)
{
    return std::make_unique<CountingUnit>();
}

// Sets a host parameter by its plain value, as a host or the editor would.
inline void setPlain(FxRackProcessor& rack, const juce::String& id, float plain)
{
    auto* p = rack.parameters.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

} // namespace orrery::test
