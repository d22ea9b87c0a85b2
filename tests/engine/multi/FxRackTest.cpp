/*
 * Checks the multi's effect rack from both sides: FxRackRuntime, which processes audio and
 * modulates parameters, and FxManager, which builds, publishes and retires the units its slots
 * hold. The rack tests put probe units straight into the slots and drive them with a flat
 * parameter array. The manager tests write types to a ParamStore, call sync to carry them into the
 * rack, and pass block counts to collectGarbage to decide when replaced units die. The last test
 * joins both sides, with real units from the registry.
 */
#include "engine/multi/FxManager.h"
#include "engine/multi/FxRackRuntime.h"
#include "fx/FxRegistry.h"
#include "params/ParamStore.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orrery {
namespace {

using test::ProbeUnit;

const char* const kOnOff[] = { "Off", "On" };

// The value is in the parameter's own units, while mod is a share of its whole travel: 50 on a 0
// to 100 range with 0.25 gives 75.
struct ModCase {
    const char* name;
    fx::FxParamInfo param;
    float value;
    float mod;
    float expected;
};

const fx::FxParamInfo kMix { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" };
const fx::FxParamInfo kCutoff { .name = "Cutoff", .min = 20.0f, .max = 20000.0f, .def = 1000.0f, .skewCentre = 1000.0f };
const fx::FxParamInfo kSwitch { .name = "Mode", .min = 0.0f, .max = 1.0f, .numChoices = 2, .choices = kOnOff };
// On this range 3 sits at 3/18 of the travel; adding 0.1 gives 4.8, which rounds to 5.
const fx::FxParamInfo kChoices { .name = "Rate", .min = 0.0f, .max = 18.0f, .numChoices = 2, .choices = kOnOff };
const fx::FxParamInfo kEdgeCentre { .name = "Edge", .min = 0.0f, .max = 10.0f, .skewCentre = 0.0f };
// Minimum equals maximum, so there is no travel to divide by. The case starts from 7, outside the
// range, and expects 7 back: the value isn't even clamped.
const fx::FxParamInfo kEmpty { .name = "Fixed", .min = 3.0f, .max = 3.0f };

const ModCase kModCases[] = {
    { "linear percentage", kMix, 50.0f, 0.25f, 75.0f },
    { "clamped at the top", kMix, 50.0f, 1.0f, 100.0f },
    { "clamped at the bottom", kMix, 50.0f, -1.0f, 0.0f },
    { "out-of-range base is clamped first", kMix, 150.0f, -0.5f, 50.0f },
    { "skew centre sits at mid travel", kCutoff, 20.0f, 0.5f, 1000.0f },
    { "from the centre to the top", kCutoff, 1000.0f, 0.5f, 20000.0f },
    { "choices land on whole values", kChoices, 3.0f, 0.1f, 5.0f },
    { "switch flips past half", kSwitch, 0.0f, 0.6f, 1.0f },
    { "centre on the minimum is linear", kEdgeCentre, 5.0f, 0.25f, 7.5f },
    { "empty range: value unchanged", kEmpty, 7.0f, 0.5f, 7.0f },
    { "NaN amount modulates nothing", kMix, 40.0f, std::numeric_limits<float>::quiet_NaN(), 40.0f },
};

TEST(FxRackRuntime, ModulateFxParamMovesThroughTheSkew)
{
    for (const ModCase& c : kModCases) {
        SCOPED_TRACE(c.name);
        // The tolerance grows with the result, about 0.2 at 20000, and keeps a small fixed part
        // for results expected to be 0.
        EXPECT_NEAR(FxRackRuntime::modulateFxParam(c.param, c.value, c.mod), c.expected, c.expected * 1e-5f + 1e-4f);
    }
}

class Rack : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int s = 0; s < kRackSlots; ++s)
            probes[s] = test::installProbe(rack.slots[s], kType);
    }
    // The slots hold raw owning pointers and no manager takes part in this fixture, so the holders
    // are deleted here.
    void TearDown() override
    {
        for (FxSlotRuntime& slot : rack.slots)
            delete slot.holder.exchange(nullptr);
    }
    void run(const float* mod = nullptr)
    {
        float l[16] {}, r[16] {};
        rack.process(l, r, 16, params, mod, fx::FxContext {});
    }

    static constexpr int kType = 89;  // a registry index with parameters
    FxRackRuntime rack;
    ProbeUnit* probes[kRackSlots] {};
    float params[kRackValues] {};
};

TEST_F(Rack, RunsOnlySlotsWhoseTypeMatchesAndAreNotBypassed)
{
    // Each slot takes kSlotValues entries: the type first, then bypass, then the effect's
    // parameters from offset 2.
    params[0 * kSlotValues] = kType;           // runs
    params[1 * kSlotValues] = kType;           // bypassed
    params[1 * kSlotValues + 1] = 0.5f;
    params[2 * kSlotValues] = kType;           // bypass just below the threshold: runs
    params[2 * kSlotValues + 1] = 0.49f;
    params[3 * kSlotValues] = kType + 1;       // the slot holds another type
    run();
    EXPECT_EQ(probes[0]->callCount, 1);
    EXPECT_EQ(probes[1]->callCount, 0);
    EXPECT_EQ(probes[2]->callCount, 1);
    EXPECT_EQ(probes[3]->callCount, 0);
    EXPECT_TRUE(FxRackRuntime::anySlotInUse(params));
    const float none[kRackValues] {};
    EXPECT_FALSE(FxRackRuntime::anySlotInUse(none));
}

TEST_F(Rack, ParametersAndModulationReachTheUnit)
{
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(kType);
    ASSERT_GE(info.numParams, 2);
    params[0] = kType;
    params[2] = info.params[0].min;
    params[3] = info.params[1].max;
    // Modulation has entries for parameters alone, with none for type or bypass, so mod[0] belongs
    // to the value at params[2].
    float mod[kRackModValues] {};
    mod[0] = 1.0f;  // slot 0, parameter 0 to its maximum
    // Opened after the setup and read right after the run, so that only the processing is counted.
    test::AllocScope scope;
    run(mod);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_FLOAT_EQ(probes[0]->params[0], info.params[0].max);
    EXPECT_FLOAT_EQ(probes[0]->params[1], info.params[1].max);
    // The skip comes last so that the parameter checks above run on builds that don't count
    // allocations too.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

class Manager : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setUnitFactory(&test::makeProbe);
        store.resetRange(0, kNumParams);
    }
    void TearDown() override
    {
        manager.releaseAll(rack);
        manager.collectGarbage(0, false);
        EXPECT_EQ(ProbeUnit::liveCount.load(), 0);
    }
    // The cast relies on the factory set in SetUp, which makes nothing but probes. An empty slot
    // gives null.
    ProbeUnit* held(int slot) const
    {
        FxUnitHolder* h = rack.slots[slot].holder.load();
        return h != nullptr ? static_cast<ProbeUnit*>(h->unit.get()) : nullptr;
    }
    // Changes the store alone; the rack follows at the next sync.
    void setType(int slot, float type) { store.set(kMultiFxBase + slot * kSlotValues, type); }

    // Declared before the manager, which keeps its address, so it is built first and destroyed
    // last.
    std::atomic<std::uint64_t> counter { 0 };
    FxManager manager { &counter };
    FxRackRuntime rack;
    ParamStore store;
};

TEST_F(Manager, PublishesPreparedUnitsWithTheirDefaults)
{
    manager.prepare(96000.0, 32);  // blocks below 64 are raised
    setType(1, 89);
    manager.sync(rack, store, kMultiFxBase);
    ProbeUnit* unit = held(1);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(rack.slots[1].holder.load()->typeIndex, 89);
    EXPECT_EQ(unit->preparedRate, 96000.0);
    EXPECT_EQ(unit->preparedBlock, 64);
    EXPECT_EQ(unit->resets, 1);
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(89);
    // No block has been processed yet, so these values come from publishing itself.
    for (int i = 0; i < info.numParams; ++i)
        EXPECT_EQ(unit->params[static_cast<std::size_t>(i)], info.params[i].def);
    EXPECT_EQ(held(0), nullptr);

    // The same type again publishes nothing: the unit keeps its state.
    manager.sync(rack, store, kMultiFxBase);
    EXPECT_EQ(held(1), unit);

    // Preparing audio prepares and resets every held unit again.
    manager.prepare(44100.0, 256);
    // prepare is given no rack, so the manager has to keep track of the units it has published.
    EXPECT_EQ(unit->preparedRate, 44100.0);
    EXPECT_EQ(unit->prepares, 2);
    EXPECT_EQ(unit->resets, 2);
}

TEST_F(Manager, RetiredUnitsAreFreedOnlyOnceNoBlockCanHoldThem)
{
    setType(0, 89);
    manager.sync(rack, store, kMultiFxBase);
    // The count at the moment of the exchange decides when the old unit may go: retired at 7, it
    // is kept at 7 and freed at 8.
    counter = 7;
    setType(0, 0);  // empties the slot
    manager.sync(rack, store, kMultiFxBase);
    EXPECT_EQ(held(0), nullptr);
    EXPECT_EQ(ProbeUnit::liveCount.load(), 1);

    manager.collectGarbage(7, true);  // the block running at the exchange is still running
    EXPECT_EQ(manager.numRetired(), 1u);
    manager.collectGarbage(8, true);  // it has finished
    EXPECT_EQ(manager.numRetired(), 0u);
    EXPECT_EQ(ProbeUnit::liveCount.load(), 0);

    setType(0, 89);
    manager.sync(rack, store, kMultiFxBase);
    setType(0, 90);
    manager.sync(rack, store, kMultiFxBase);
    manager.collectGarbage(7, false);  // no block running: at once
    EXPECT_EQ(manager.numRetired(), 0u);
    // The one left is the type 90 unit in the slot; the type 89 unit it replaced is gone although
    // the count is still 7.
    EXPECT_EQ(ProbeUnit::liveCount.load(), 1);
}

TEST_F(Manager, ATypeWithoutAUnitLeavesTheSlotEmpty)
{
    manager.setUnitFactory([](int) -> std::unique_ptr<fx::FxUnit> { return nullptr; });
    setType(0, 89);
    manager.sync(rack, store, kMultiFxBase);
    EXPECT_EQ(held(0), nullptr);
    manager.sync(rack, store, kMultiFxBase);  // tried again, still nothing
    EXPECT_EQ(held(0), nullptr);
    EXPECT_EQ(manager.numRetired(), 0u);

    manager.setUnitFactory(&test::makeProbe);
    // The working factory is back, so an empty slot here comes from the index, one past the last
    // type, and not from a failed build.
    manager.publish(rack.slots[0], fx::fxTypeCount());  // outside the registry
    EXPECT_EQ(held(0), nullptr);
}

TEST(FxManagerRegistry, BuildsRealUnitsThatRun)
{
    FxManager manager;
    FxRackRuntime rack;
    float params[kRackValues] {};
    for (int s = 0; s < kRackSlots; ++s) {
        const int type = fx::findFxTypeIndex(s % 2 == 0 ? "utility" : "stereo_imager");
        // Index 0 stands for an empty slot, so it must not pass as a found type.
        ASSERT_GT(type, 0);
        manager.publish(rack.slots[s], type);
        params[s * kSlotValues] = static_cast<float>(type);
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
        // The rack hands units the values from this array, so zeros left here would replace the
        // defaults set at publishing.
        for (int j = 0; j < info.numParams; ++j)
            params[s * kSlotValues + 2 + j] = info.params[j].def;
    }
    float l[512], r[512];
    std::fill(std::begin(l), std::end(l), 0.25f);
    std::fill(std::begin(r), std::end(r), 0.25f);
    test::AllocScope scope;
    rack.process(l, r, 512, params, nullptr, fx::FxContext {});
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_NEAR(l[511], 0.25f, 1e-3f);  // every unit at its defaults is transparent
    // Released ahead of the skip below, which can leave the function early.
    manager.releaseAll(rack);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
} // namespace orrery
