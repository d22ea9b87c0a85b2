#include "dsp/wavetable/Wavetable.h"

#include "dsp/Mip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrery::dsp {
namespace {

// Catmull-Rom through y[0..3] at u in [0, 1) between y[1] and y[2].
inline float cubic(const float* y, float u) noexcept
{
    const float c1 = 0.5f * (y[2] - y[0]);
    const float w = y[1] - y[2];
    const float c3 = 0.5f * (y[3] - y[1]) + w + (w + c1);
    const float c2 = -(w + c1 + c3);
    return ((c3 * u + c2) * u + c1) * u + y[1];
}

// Where a phase ph in [0, 1) falls in one level: the float index of x[k-1] (so k-1..k+2 are
// contiguous thanks to the guards) and the fraction u. The levels' lengths are powers of two, so
// ph * n is exact and stays below n; the wrap is kept so no rounding can read past a guard.
struct LevelPoint {
    int index;
    float u;
};

inline LevelPoint locate(int level, double ph) noexcept
{
    const int n = detail::mipLevelSize(level);
    const double t = ph * static_cast<double>(n);
    int k = static_cast<int>(t);
    const float u = static_cast<float>(t - static_cast<double>(k));
    if (k >= n)
        k -= n;
    if (k < 0)
        k += n;
    return { detail::kMipOffsets[level] + k, u };
}

// 1 / 2^i, exact, so the crossfade weight needs no division.
constexpr float kInversePowersOfTwo[] = { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.00390625f, 0.001953125f };

// ceil(log2(q)) for a finite q >= 1, exactly, from the float's exponent and mantissa bits (no
// library calls on the per-sample path).
inline int ceilLog2(float q) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xffu) - 127;
    return (bits & 0x7fffffu) != 0 ? exponent + 1 : exponent;
}

class TableImpl final : public Wavetable {
public:
    TableImpl(int numFrames, std::vector<float> samples)
        : frames(std::max(numFrames, 1)), data(std::move(samples))
    {
        data.resize(static_cast<std::size_t>(frames) * detail::kMipFrameSize, 0.0f);
    }

    int getNumFrames() const noexcept override { return frames; }

    float process(double phase, float position, float increment) const noexcept override
    {
        const float a = std::fabs(increment);
        // Also catches NaN: silence rather than an aliased or undefined tone.
        if (!(a < 0.5f) || !std::isfinite(phase))
            return 0.0f;
        return read(plan(a, position), phase);
    }

    void processBlock(const double* phases, float position, float increment, float* out,
                      int n) const noexcept override
    {
        const float a = std::fabs(increment);
        if (!(a < 0.5f)) {
            std::fill(out, out + n, 0.0f);
            return;
        }
        const ReadPlan r = plan(a, position);
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= n; k += 4)
            readFour(r, phases + k, out + k);
#endif
        for (; k < n; ++k)
            out[k] = std::isfinite(phases[k]) ? read(r, phases[k]) : 0.0f;
    }

    // What a read at one increment and position mixes: the mip level (blended with the next
    // finer one by x) and the frame (blended with the next one by frac).
    struct ReadPlan {
        int level;
        float x;
        int i0;
        float frac;
    };

    // a = |increment|, known to be below 0.5.
    ReadPlan plan(float a, float position) const noexcept
    {
        // Level L is the finest whose top harmonic stays at or below 0.45 of the sample rate;
        // the next finer level is blended in while its top harmonic is still below 0.5.
        const float e = a * 512.0f;
        int level = 0;
        float x = 0.0f;
        if (e > 0.45f) {
            level = std::max(1, ceilLog2(e / 0.45f));
            if (level >= detail::kMipLevels)
                level = detail::kMipLevels - 1;
            else
                x = std::clamp((0.5f - e * kInversePowersOfTwo[level - 1]) * 20.0f, 0.0f, 1.0f);
        }

        // NaN and anything below 0 read the first frame.
        const float pos = position > 0.0f ? std::min(position, 1.0f) : 0.0f;
        const int last = frames - 1;
        const float p = pos * static_cast<float>(last);
        const int i = static_cast<int>(p);
        const int i0 = std::min(last, i);
        const float frac = i < last ? p - static_cast<float>(i0) : static_cast<float>(last - i0);
        return { level, x, i0, frac };
    }

    // The fractional part of a finite phase.
    static double cyclePhase(double phase) noexcept
    {
        // Voices keep their phase in [0, 1): skip the floor (a library call) in that case.
        double ph = phase;
        if (!(ph >= 0.0 && ph < 1.0)) {
            ph = phase - std::floor(phase);
            if (ph >= 1.0)
                ph = 0.0;
        }
        return ph;
    }

    // One sample at a finite phase (only its fractional part counts).
    float read(const ReadPlan& r, double phase) const noexcept
    {
        const double ph = cyclePhase(phase);
        // Both frames are read at the same points of the same levels.
        const LevelPoint coarse = locate(r.level, ph);
        const LevelPoint fine = r.x > 0.0f ? locate(r.level - 1, ph) : coarse;
        const float s0 = frameSample(r.i0, coarse, fine, r.x);
        if (r.frac > 1.0e-6f) {
            const float s1 = frameSample(r.i0 + 1, coarse, fine, r.x);
            return s0 + r.frac * (s1 - s0);
        }
        return s0;
    }

    void getPreview(float position, float* out, int count) const override
    {
        if (out == nullptr || count < 1)
            return;
        const int a = frames - 1;
        const float pos = position > 0.0f ? std::min(position, 1.0f) : 0.0f;
        const float p = pos * static_cast<float>(a);
        const int i0 = std::min(a, static_cast<int>(p));
        const int i1 = std::min(a, i0 + 1);
        const float fr = p - static_cast<float>(i0);
        for (int k = 0; k < count; ++k) {
            const double b = static_cast<double>(k) / static_cast<double>(count) * 2048.0;
            const int c = static_cast<int>(b);
            const float u = static_cast<float>(b - static_cast<double>(c));
            const float v0 = topLevelValue(i0, c, u);
            const float v1 = topLevelValue(i1, c, u);
            out[k] = v0 + fr * (v1 - v0);
        }
    }

private:
    // One frame at the chosen level, blended with the finer level by x.
    float frameSample(int f, LevelPoint coarse, LevelPoint fine, float x) const noexcept
    {
        const float* frame = data.data() + static_cast<std::size_t>(f) * detail::kMipFrameSize;
        const float v = cubic(frame + coarse.index, coarse.u);
        if (x > 0.0f) {
            const float finer = cubic(frame + fine.index, fine.u);
            return v + x * (finer - v);
        }
        return v;
    }

#if defined(__SSE2__)
    // Four of the voice's samples at once: exactly what four calls of read() return (0 for a
    // non-finite phase). Each lane runs the scalar arithmetic in the scalar order; the four points
    // of one cubic lie side by side in memory, so one unaligned load per sample and a transpose
    // put them into lanes.
    void readFour(const ReadPlan& r, const double* phases, float* out) const noexcept
    {
        double ph[4];
        bool allFinite = true;
        for (int j = 0; j < 4; ++j) {
            const bool finite = std::isfinite(phases[j]);
            allFinite = allFinite && finite;
            ph[j] = finite ? cyclePhase(phases[j]) : 0.0;  // a dropped lane still reads safely
        }
        const __m128d ph01 = _mm_setr_pd(ph[0], ph[1]);
        const __m128d ph23 = _mm_setr_pd(ph[2], ph[3]);
        const FourPoints coarse = locateFour(r.level, ph01, ph23);
        const FourPoints fine = r.x > 0.0f ? locateFour(r.level - 1, ph01, ph23) : coarse;
        const float* frame = data.data() + static_cast<std::size_t>(r.i0) * detail::kMipFrameSize;
        __m128 s = frameSampleFour(frame, coarse, fine, r.x);
        if (r.frac > 1.0e-6f) {
            const __m128 s1 = frameSampleFour(frame + detail::kMipFrameSize, coarse, fine, r.x);
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(r.frac), _mm_sub_ps(s1, s)));
        }
        _mm_storeu_ps(out, s);
        if (!allFinite) [[unlikely]] {
            for (int j = 0; j < 4; ++j)
                if (!std::isfinite(phases[j]))
                    out[j] = 0.0f;
        }
    }

    // Four phases in [0, 1) located in one level as locate() does, two to a register of doubles;
    // the indices are stored whole, so later single reads of them come straight from the store.
    struct FourPoints {
        alignas(16) std::int32_t index[4];
        __m128 u;
    };

    static FourPoints locateFour(int level, __m128d ph01, __m128d ph23) noexcept
    {
        const int n = detail::mipLevelSize(level);
        const __m128d size = _mm_set1_pd(static_cast<double>(n));
        const __m128d t01 = _mm_mul_pd(ph01, size);
        const __m128d t23 = _mm_mul_pd(ph23, size);
        const __m128i k01 = _mm_cvttpd_epi32(t01);
        const __m128i k23 = _mm_cvttpd_epi32(t23);
        const __m128 u01 = _mm_cvtpd_ps(_mm_sub_pd(t01, _mm_cvtepi32_pd(k01)));
        const __m128 u23 = _mm_cvtpd_ps(_mm_sub_pd(t23, _mm_cvtepi32_pd(k23)));
        const __m128i lanes = _mm_set1_epi32(n);
        __m128i k = _mm_unpacklo_epi64(k01, k23);
        k = _mm_sub_epi32(k, _mm_andnot_si128(_mm_cmplt_epi32(k, lanes), lanes));
        k = _mm_add_epi32(k, _mm_and_si128(_mm_cmplt_epi32(k, _mm_setzero_si128()), lanes));
        k = _mm_add_epi32(k, _mm_set1_epi32(detail::kMipOffsets[level]));
        FourPoints p;
        _mm_store_si128(reinterpret_cast<__m128i*>(p.index), k);
        p.u = _mm_movelh_ps(u01, u23);
        return p;
    }

    static __m128 cubicFour(const float* frame, const FourPoints& at) noexcept
    {
        __m128 y0 = _mm_loadu_ps(frame + at.index[0]);
        __m128 y1 = _mm_loadu_ps(frame + at.index[1]);
        __m128 y2 = _mm_loadu_ps(frame + at.index[2]);
        __m128 y3 = _mm_loadu_ps(frame + at.index[3]);
        _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
        const __m128 u = at.u;
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(y2, y0));
        const __m128 w = _mm_sub_ps(y1, y2);
        const __m128 wc1 = _mm_add_ps(w, c1);
        const __m128 c3 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(y3, y1)), w), wc1);
        const __m128 c2 = _mm_xor_ps(_mm_add_ps(wc1, c3), _mm_set1_ps(-0.0f));
        return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, u), c2), u), c1), u), y1);
    }

    static __m128 frameSampleFour(const float* frame, const FourPoints& coarse, const FourPoints& fine, float x) noexcept
    {
        const __m128 v = cubicFour(frame, coarse);
        if (x > 0.0f) {
            const __m128 finer = cubicFour(frame, fine);
            return _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(x), _mm_sub_ps(finer, v)));
        }
        return v;
    }
#endif

    // Level 0 sample c (0..2047) and its successor (c = 2047 reads the guard x[0]).
    float topLevelValue(int f, int c, float u) const noexcept
    {
        const float* x = data.data() + static_cast<std::size_t>(f) * detail::kMipFrameSize + 1;
        return x[c] + u * (x[c + 1] - x[c]);
    }

    int frames;
    std::vector<float> data;
};

// Hollow cancels the even harmonics (odd ones come out at 1.2 times their level); octaves and
// twelfths add the cycle read two or three times as fast. The second read carries its own
// increment, so it picks its own mip level and falls silent on its own near Nyquist.
class DerivedTable final : public Wavetable {
public:
    DerivedTable(const TableImpl* baseTable, int v) : base(baseTable), variant(v) {}

    int getNumFrames() const noexcept override { return base->getNumFrames(); }

    float process(double phase, float position, float increment) const noexcept override
    {
        if (variant == 0) {
            // Both reads share one increment and position, so they share one read plan.
            const float a = std::fabs(increment);
            if (!(a < 0.5f) || !std::isfinite(phase))
                return 0.0f;
            const TableImpl::ReadPlan plan = base->plan(a, position);
            return (base->read(plan, phase) - base->read(plan, phase + 0.5)) * 0.6f;
        }
        const float s = base->process(phase, position, increment);
        if (variant == 1)
            return 0.72f * s + 0.5f * base->process(2.0 * phase, position, 2.0f * increment);
        return 0.75f * s + 0.42f * base->process(3.0 * phase, position, 3.0f * increment);
    }

    void processBlock(const double* phases, float position, float increment, float* out,
                      int n) const noexcept override
    {
        if (variant != 0) {
            Wavetable::processBlock(phases, position, increment, out, n);
            return;
        }
        const float a = std::fabs(increment);
        if (!(a < 0.5f)) {
            std::fill(out, out + n, 0.0f);
            return;
        }
        const TableImpl::ReadPlan plan = base->plan(a, position);
        for (int k = 0; k < n; ++k) {
            const double phase = phases[k];
            out[k] = std::isfinite(phase) ? (base->read(plan, phase) - base->read(plan, phase + 0.5)) * 0.6f : 0.0f;
        }
    }

    void getPreview(float position, float* out, int count) const override
    {
        if (out == nullptr || count < 1)
            return;
        std::vector<float> b(static_cast<std::size_t>(count));
        base->getPreview(position, b.data(), count);
        for (int k = 0; k < count; ++k) {
            const float s = b[static_cast<std::size_t>(k)];
            if (variant == 0)
                out[k] = (s - b[static_cast<std::size_t>((k + count / 2) % count)]) * 0.6f;
            else if (variant == 1)
                out[k] = 0.72f * s + 0.5f * b[static_cast<std::size_t>((2 * static_cast<long long>(k)) % count)];
            else
                out[k] = 0.75f * s + 0.42f * b[static_cast<std::size_t>((3 * static_cast<long long>(k)) % count)];
        }
    }

private:
    const TableImpl* base;
    int variant;
};

} // namespace

void Wavetable::processBlock(const double* phases, float position, float increment, float* out,
                             int n) const noexcept
{
    for (int k = 0; k < n; ++k)
        out[k] = process(phases[k], position, increment);
}

namespace detail {

std::unique_ptr<Wavetable> makeBaseTable(int frames, std::vector<float> data)
{
    return std::make_unique<TableImpl>(frames, std::move(data));
}

std::unique_ptr<Wavetable> makeDerivedTable(const Wavetable& base, int variant)
{
    const auto* impl = dynamic_cast<const TableImpl*>(&base);
    if (impl == nullptr)
        return nullptr;
    return std::make_unique<DerivedTable>(impl, variant);
}

} // namespace detail
} // namespace orrery::dsp
