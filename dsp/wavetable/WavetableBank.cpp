/*
 * Renders the wave recipes into tables on one background thread and hands the finished ones out by
 * index. The constructor completes the listing and clears the slots before starting the worker,
 * which turns each recipe into frames with renderWaveFrame(), then into a base table and three
 * variants. The listing stays fixed from then on, so lookups need no lock; the slots are atomics
 * through which build() passes tables to getTable().
 */
#include "dsp/wavetable/WavetableBank.h"

#include "dsp/Fnv1a.h"
#include "dsp/wavetable/LegacyWaveIds.h"
#include "dsp/Mip.h"
#include "dsp/wavetable/WaveDefs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <pthread.h>
#include <thread>
#include <vector>

namespace orrery::dsp {
namespace {

constexpr const char* kDerivedIds[3] = { "_hollow", "_octaves", "_twelfths" };
constexpr const char* kDerivedNames[3] = { " Hollow", " Octaves", " Twelfths" };

} // namespace

struct WavetableBank::Impl {
    std::vector<detail::WaveDef> waveDefs = detail::makeWaveDefs();
    std::vector<WaveInfo> infos;
    std::unique_ptr<std::atomic<Wavetable*>[]> slots;
    std::atomic<bool> stop { false };
    std::thread worker;

    Impl()
    {
        infos.reserve(waveDefs.size() * 4);
        for (const auto& def : waveDefs)
            infos.push_back({ def.id, def.name, def.category });
        // This loop nest must match the slot arithmetic in build(): with 161 base waves, wave 2
        // with v = 1 lands at 161 + 3 * 2 + 1 = 168 in both.
        for (const auto& def : waveDefs)
            for (int v = 0; v < 3; ++v)
                infos.push_back({ def.id + kDerivedIds[v], def.name + kDerivedNames[v], def.category });

        slots = std::make_unique<std::atomic<Wavetable*>[]>(infos.size());
        for (std::size_t i = 0; i < infos.size(); ++i)
            slots[i].store(nullptr, std::memory_order_relaxed);
        // Started last, since build() reads waveDefs and writes slots at once.
        worker = std::thread([this] { build(); });
        pthread_setname_np(worker.native_handle(), kBuildThreadName);
    }

    // Joining comes before the deletes, as the worker may still be storing tables; a thread still
    // joinable at its destruction would end the process.
    ~Impl()
    {
        stop.store(true, std::memory_order_release);
        if (worker.joinable())
            worker.join();
        // Highest index first: every derived table goes before the base table it reads.
        for (std::size_t i = infos.size(); i-- > 0;)
            delete slots[i].exchange(nullptr, std::memory_order_acquire);
    }

    // The stop flag is looked at once per base wave: a wave that has started is always finished.
    void build()
    {
        const int numBase = static_cast<int>(waveDefs.size());
        for (int i = 0; i < numBase; ++i) {
            if (stop.load(std::memory_order_acquire))
                return;
            const detail::WaveDef& def = waveDefs[static_cast<std::size_t>(i)];
            const int frames = std::max(def.frames, 1);
            std::vector<float> data(static_cast<std::size_t>(frames) * detail::kMipFrameSize, 0.0f);
            for (int j = 0; j < frames; ++j)
                detail::renderWaveFrame(def, j, data.data() + static_cast<std::size_t>(j) * detail::kMipFrameSize);

            auto base = detail::makeBaseTable(frames, std::move(data));
            // The reference stays valid after release(), which gives up ownership without
            // destroying the table; the variants below keep pointing at it.
            const Wavetable& baseRef = *base;
            slots[static_cast<std::size_t>(i)].store(base.release(), std::memory_order_release);
            for (int v = 0; v < 3; ++v)
                slots[static_cast<std::size_t>(numBase + 3 * i + v)].store(detail::makeDerivedTable(baseRef, v).release(),
                                                                           std::memory_order_release);
        }
    }
};

WavetableBank::WavetableBank() : impl(std::make_unique<Impl>()) {}

WavetableBank::~WavetableBank() = default;

int WavetableBank::findById(std::string_view id) const
{
    for (std::size_t i = 0; i < impl->infos.size(); ++i)
        if (impl->infos[i].id == id)
            return static_cast<int>(i);
    if (id.empty())
        return -1;
    // Reached only when no listed id matches, so a current id wins over a retired hash; the
    // replacement text then goes through the same search.
    const std::uint64_t h = fnv1a64(id);
    for (const auto& retired : legacy::kWaveIds)
        if (retired.hash == h)
            return findById(retired.currentId);
    return -1;
}

const WaveInfo& WavetableBank::getInfo(int index) const noexcept
{
    static const WaveInfo empty;
    if (index < 0 || index >= getNumWaves())
        return empty;
    return impl->infos[static_cast<std::size_t>(index)];
}

int WavetableBank::getNumWaves() const noexcept { return static_cast<int>(impl->infos.size()); }

const Wavetable* WavetableBank::getTable(int index) const noexcept
{
    if (index < 0 || index >= getNumWaves())
        return nullptr;
    return impl->slots[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
}

namespace detail {

void renderWaveFrame(const WaveDef& def, int frame, float* out)
{
    // Frame 5 of 16 gives pos 5 / 15 = 0.333 and frame 15 gives 1; a single frame takes 0,
    // avoiding a division by zero.
    const int frames = std::max(def.frames, 1);
    const double pos = frames < 2 ? 0.0 : static_cast<double>(frame) / static_cast<double>(frames - 1);
    Spectrum spectrum {};
    if (def.generator)
        def.generator(frame, pos, spectrum);
    // Cleared before synthesis, so no mip level carries an offset.
    spectrum.re[0] = 0.0;
    spectrum.im[0] = 0.0;

    const float peak = Mip::synthesize(spectrum, out);
    // A recipe that produced a non-finite value gives a silent frame, never NaN on a voice.
    if (!std::all_of(out, out + kMipFrameSize, [](float v) { return std::isfinite(v); })) {
        std::fill(out, out + kMipFrameSize, 0.0f);
        return;
    }
    // The + 1 below skips the guard sample stored ahead of the cycle.
    double sum = 0.0;
    for (int m = 0; m < mipLevelSize(0); ++m) {
        const double x = out[kMipOffsets[0] + 1 + m];
        sum += x * x;
    }
    const double rms = std::sqrt(sum / mipLevelSize(0));
    // A silent frame is left unscaled.
    if (rms < 1.0e-9 || peak < 1.0e-9)
        return;
    // The smaller gain meets both limits: peak 1.2 and RMS 0.8 give min(0.825, 0.525) = 0.525, so
    // RMS decides. One gain for all levels keeps their relative loudness.
    const double g = std::min(0.99 / peak, 0.42 / rms);
    for (int i = 0; i < kMipFrameSize; ++i)
        out[i] = static_cast<float>(static_cast<double>(out[i]) * g);
}

} // namespace detail
} // namespace orrery::dsp
