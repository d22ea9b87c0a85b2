// Modulation routes heard at the part's output: a held note rendered through Part::process with a
// matrix slot or a Vortex slot aimed at the patch's pan or level. The balance and level of the
// output follow the modulated value: the target moves by depth x source in its normalised (and,
// for the level, skewed) range, and the part's pan law turns the pan into channel gains.
#include "params/ParamLayout.h"
#include "tests/engine/part/PartTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

using namespace test;

namespace field {
constexpr int src = 0, target = 3, depth = 4, invert = 6, on = 7;
}
namespace vortex {
constexpr int on = 0, x = 1, y = 2, depth = 4, slots = 7;
}
constexpr int kModWheel = 23, kBias = 40;

int patchTarget(int offset)
{
    const auto& targets = ParamLayout::get().modTargets;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i)
        if (targets[static_cast<std::size_t>(i)].kind == ModTargetKind::Patch && targets[static_cast<std::size_t>(i)].param == offset)
            return i;
    return -1;
}

// Pan law: angle (p + 1) pi / 4, left gain cos x sqrt 2, right gain sin x sqrt 2.
double leftGain(double p) { return std::cos((p + 1.0) * std::numbers::pi / 4.0) * std::sqrt(2.0); }
double rightGain(double p) { return std::sin((p + 1.0) * std::numbers::pi / 4.0) * std::sqrt(2.0); }

// The level (dB) after modulating the default 0 dB by m in the skewed range -60..6.
double modulatedLevelDb(double m)
{
    const double skew = ParamLayout::get().def(kPatchParamBase + patch::level).skew;
    double n = std::pow((0.0 + 60.0) / 66.0, skew);
    n = std::clamp(n + m, 0.0, 1.0);
    return -60.0 + 66.0 * std::pow(n, 1.0 / skew);
}

class PartRoutesAudio : public PartRig {
protected:
    void SetUp() override
    {
        PartRig::SetUp();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (multi->waveBank->getTable(2) == nullptr && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(multi->waveBank->getTable(2), nullptr);
    }

    void matrixSlot(int s, int source, int target, float depth, bool invert = false)
    {
        const int base = kModMatrixBase + s * kModSlotFields;
        setPartParam(base + field::src, static_cast<float>(source));
        setPartParam(base + field::target, static_cast<float>(target));
        setPartParam(base + field::depth, depth);
        setPartParam(base + field::invert, invert ? 1.0f : 0.0f);
        setPartParam(base + field::on, 1.0f);
    }

    void vortexSlot(int k, int axis, int target, float amount)
    {
        setPartParam(kVortexBase + vortex::slots + 3 * k, static_cast<float>(axis));
        setPartParam(kVortexBase + vortex::slots + 3 * k + 1, static_cast<float>(target));
        setPartParam(kVortexBase + vortex::slots + 3 * k + 2, amount);
    }

    // Plays A4 as an event of the first block (the part reads its parameters per block), holds
    // it for 0.6 s and returns the RMS of each channel over its last 0.3 s.
    std::pair<double, double> heldNoteLevels()
    {
        double sl = 0.0, sr = 0.0;
        const int blocks = static_cast<int>(0.6 * kRate) / kBlock, measureFrom = blocks / 2;
        for (int b = 0; b < blocks; ++b) {
            if (b == 0)
                render({ { PartEvent::noteOn, 0, 1, 69, 0.8f } });
            else
                render();
            if (b < measureFrom)
                continue;
            for (int i = 0; i < kBlock; ++i) {
                sl += double(left[static_cast<std::size_t>(i)]) * left[static_cast<std::size_t>(i)];
                sr += double(right[static_cast<std::size_t>(i)]) * right[static_cast<std::size_t>(i)];
            }
        }
        return { std::sqrt(sl), std::sqrt(sr) };
    }
};

struct RouteCase {
    const char* what;
    std::function<void()> setUp;
    double expectPan;     // the modulated pan
    double expectLevelDb; // the modulated level (dB; unmodulated 0)
};

TEST_F(PartRoutesAudio, MatrixAndVortexRoutesMoveTheOutput)
{
    const auto [baseL, baseR] = heldNoteLevels();
    ASSERT_GT(baseL, 0.01);
    ASSERT_GT(baseR, 0.01);
    const int pan = patchTarget(patch::pan), level = patchTarget(patch::level);
    ASSERT_GT(pan, 0);
    ASSERT_GT(level, 0);

    const RouteCase kCases[] = {
        { "mod wheel half up, depth 0.5, on the pan: pan +0.5",
          [&] {
              matrixSlot(0, kModWheel, pan, 0.5f);
              controller(1, 0.5f);
          },
          0.5, 0.0 },
        { "inverted mod wheel on the pan: pan -0.5",
          [&] {
              matrixSlot(3, kModWheel, pan, 0.5f, true);
              controller(1, 0.5f);
          },
          -0.5, 0.0 },
        { "two slots on the pan add up: +0.25 twice",
          [&] {
              matrixSlot(0, kBias, pan, 0.125f);
              matrixSlot(47, kBias, pan, 0.125f);
          },
          0.5, 0.0 },
        { "bias at -0.2 on the level moves it down its skewed range",
          [&] { matrixSlot(5, kBias, level, -0.2f); }, 0.0, modulatedLevelDb(-0.2) },
        { "vortex X 0.5, slot amount 1, depth 0.5, on the pan: pan +0.5",
          [&] {
              setPartParam(kVortexBase + vortex::on, 1.0f);
              setPartParam(kVortexBase + vortex::x, 0.5f);
              setPartParam(kVortexBase + vortex::depth, 0.5f);
              vortexSlot(0, 0, pan, 1.0f);
          },
          0.5, 0.0 },
        { "vortex Y -0.8, slot amount 0.5, depth 0.5, on the pan: -0.2 of the range, pan -0.4",
          [&] {
              setPartParam(kVortexBase + vortex::on, 1.0f);
              setPartParam(kVortexBase + vortex::y, -0.8f);
              setPartParam(kVortexBase + vortex::depth, 0.5f);
              vortexSlot(15, 1, pan, 0.5f);
          },
          -0.4, 0.0 },
        { "vortex radius 1 on the level at -0.2",
          [&] {
              setPartParam(kVortexBase + vortex::on, 1.0f);
              setPartParam(kVortexBase + vortex::x, 0.6f);
              setPartParam(kVortexBase + vortex::y, 0.8f);
              setPartParam(kVortexBase + vortex::depth, 1.0f);
              vortexSlot(2, 2, level, -0.2f);
          },
          0.0, modulatedLevelDb(-0.2) },
        { "vortex slots do nothing with the vortex off",
          [&] {
              setPartParam(kVortexBase + vortex::x, 1.0f);
              setPartParam(kVortexBase + vortex::depth, 1.0f);
              vortexSlot(0, 0, pan, 1.0f);
          },
          0.0, 0.0 },
    };
    for (const RouteCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.setUp();
        const auto [l, r] = heldNoteLevels();
        // Against the unmodulated note (pan 0: both gains 1, level 0 dB).
        const double g = std::pow(10.0, c.expectLevelDb / 20.0);
        EXPECT_NEAR(20.0 * std::log10(l / (baseL * g * leftGain(c.expectPan))), 0.0, 0.05) << "left";
        EXPECT_NEAR(20.0 * std::log10(r / (baseR * g * rightGain(c.expectPan))), 0.0, 0.05) << "right";
    }
}

// At full wheel the route pans hard right: the left channel is silent.
TEST_F(PartRoutesAudio, FullWheelOnThePanSilencesTheLeft)
{
    matrixSlot(0, kModWheel, patchTarget(patch::pan), 0.5f);
    controller(1, 1.0f);
    const auto [l, r] = heldNoteLevels();
    EXPECT_GT(r, 0.01);
    EXPECT_LT(l, 1e-6 * r);
}

} // namespace
} // namespace orrery
