// The arpeggiator's clock at tempos far above the usual: every step fires on its grid however
// fast the transport runs (here and through a part whose clock runs at double speed), and
// absurd tempos stay safe, bounded and free of allocation, with the grid back at once when
// the tempo returns to normal.
#include "engine/part/Arpeggiator.h"
#include "params/ParamLayout.h"
#include "tests/engine/part/PartTestKit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate48k = 48000.0;

struct Transport {
    double tempo = 120.0;
    bool playing = false;
    double startBeats = 0.0;
};

class ArpClock {
public:
    ArpClock()
    {
        for (const ParamDef& def : ParamLayout::get().arpDefs)
            params.push_back(def.defaultValue);
        params[0] = 1.0f;  // on; "1/16", "Up", gate 0.8
        arp->prepare(kRate48k);
        arp->noteOn(params.data(), 60, 0.8f);
    }

    // Runs `total` samples in calls of `block`; returns the note-ons at their absolute samples,
    // checking every due event on the way.
    std::vector<std::int64_t> run(std::int64_t total, int block, Transport t)
    {
        std::vector<std::int64_t> ons;
        runInto(total, block, t, &ons);
        return ons;
    }

    // The same without collecting (so without allocating) when `ons` is null.
    void runInto(std::int64_t total, int block, Transport t, std::vector<std::int64_t>* ons)
    {
        const double samplesPerBeat = kRate48k * 60.0 / (std::isfinite(t.tempo) && t.tempo > 0.0 ? t.tempo : 120.0);
        for (std::int64_t done = 0; done < total; done += block) {
            const int n = static_cast<int>(std::min<std::int64_t>(block, total - done));
            const double position = t.startBeats + static_cast<double>(done) / samplesPerBeat;
            arp->runClock(params.data(), t.tempo, position, t.playing, n);
            const int count = arp->takeDue(out, kArpMaxPending, n);
            for (int i = 0; i < count; ++i) {
                const ArpEvent& e = out[i];
                if (!(e.offset >= 0.0 && e.offset < n && std::isfinite(e.velocity)))
                    sane = false;
                if (e.on && ons != nullptr)
                    ons->push_back(done + static_cast<std::int64_t>(e.offset));
            }
        }
    }

    std::vector<float> params;
    std::unique_ptr<Arpeggiator> arp = std::make_unique<Arpeggiator>();
    ArpEvent out[kArpMaxPending];
    bool sane = true;
};

TEST(ArpeggiatorTempo, FastTemposFireEveryStepOnItsGrid)
{
    struct Case {
        double tempo;
        bool playing;
        int block;
    };
    const Case cases[] = {
        { 1200.0, true, 512 }, { 1200.0, false, 512 }, { 3000.0, true, 256 },
        { 3000.0, false, 2048 }, { 12000.0, true, 1024 }, { 12000.0, false, 100 },
    };
    for (const Case& c : cases) {
        ArpClock clock;
        const double samplesPerStep = 0.25 * kRate48k * 60.0 / c.tempo;  // "1/16"
        const std::int64_t total = 48000;
        const auto ons = clock.run(total, c.block, { c.tempo, c.playing, 0.0 });
        const auto expected = static_cast<std::size_t>(std::ceil(static_cast<double>(total) / samplesPerStep));
        ASSERT_EQ(ons.size(), expected) << c.tempo << (c.playing ? " playing" : " free");
        for (std::size_t k = 0; k < ons.size(); ++k)
            EXPECT_NEAR(static_cast<double>(ons[k]), std::floor(static_cast<double>(k) * samplesPerStep + 0.5), 1.0)
                << c.tempo << " step " << k;
        EXPECT_TRUE(clock.sane);
    }
}

TEST(ArpeggiatorTempo, AbsurdTemposStayBoundedAndTheGridReturns)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double tempos[] = { 1.0e9, 1.0e300, std::numeric_limits<double>::max(), kInf, -kInf, std::nan(""), 0.0, -120.0 };
    for (const bool playing : { false, true }) {
        for (const double tempo : tempos) {
            ArpClock clock;
            {
                test::AllocScope scope;
                clock.runInto(40 * 512, 512, { tempo, playing, 3.0 }, nullptr);
                EXPECT_EQ(scope.count(), 0u) << tempo;
            }
            EXPECT_TRUE(clock.sane) << tempo;
            // Drain what the burst left, then 120 BPM: a step every 6000 samples again.
            clock.run(12000, 512, { 120.0, false, 0.0 });
            const auto ons = clock.run(36000, 512, { 120.0, playing, 100.0 });
            ASSERT_GE(ons.size(), 5u) << tempo;
            for (std::size_t k = 1; k < ons.size(); ++k)
                EXPECT_EQ(ons[k] - ons[k - 1], 6000) << tempo << (playing ? " playing" : " free");
        }
    }
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

class ArpeggiatorInAPart : public test::PartRig {};

TEST_F(ArpeggiatorInAPart, FastHostTemposAtDoubleClockSpeedFireEveryStep)
{
    // "Double" makes the part's clock run at twice the host's tempo: at 600 BPM the "1/16"
    // steps come every 600 samples.
    std::vector<long> ons;
    long blockStart = 0;
    for (const double hostBpm : { 500.0, 600.0 }) {
        SetUp();
        ons.clear();
        part().captureCallback = [&](int, float, bool on, int offset) {
            if (on)
                ons.push_back(blockStart + offset);
        };
        setPatch(test::patch::clockSpeed, 2.0f);
        setPartParam(kArpBase, 1.0f);
        const double samplesPerHostBeat = kRate * 60.0 / hostBpm;
        const double stepSamples = 0.25 * samplesPerHostBeat / 2.0;
        blockStart = 0;
        render({ { PartEvent::noteOn, 0, 1, 60, 0.8f } }, kBlock, 0, false, 0.0f, HostInfo { hostBpm, 0.0, true });
        for (int b = 1; b < 150; ++b) {
            blockStart = static_cast<long>(b) * kBlock;
            render({}, kBlock, 0, false, 0.0f, HostInfo { hostBpm, static_cast<double>(blockStart) / samplesPerHostBeat, true });
        }
        const double span = 150.0 * kBlock;
        ASSERT_EQ(ons.size(), static_cast<std::size_t>(std::ceil(span / stepSamples))) << hostBpm;
        for (std::size_t k = 0; k < ons.size(); ++k)
            EXPECT_NEAR(static_cast<double>(ons[k]), static_cast<double>(k) * stepSamples, 1.0) << hostBpm << " step " << k;
    }
}

} // namespace
} // namespace orrery
