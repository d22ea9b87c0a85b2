// The block loop and the mixer: each part renders into one scratch pair and is mixed at once
// onto its output and the aux sends; then the aux and master racks, the master volume, the
// meters and the host's main output.
#include "engine/multi/Multi.h"

#include "params/ParamRead.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrery {

namespace {

constexpr int kGlobalMasterVol = kGlobalBase + 0;
constexpr int kGlobalAuxReturn = kGlobalBase + 1;  // Aux 1..4 Return
constexpr int kGlobalTune = kGlobalBase + 8;
constexpr int kGlobalMpe = kGlobalBase + 9;
constexpr int kGlobalVelCurve = kGlobalBase + 11;

constexpr int kMixVolume = kPartMixBase + 0;
constexpr int kMixPan = kPartMixBase + 1;
constexpr int kMixMute = kPartMixBase + 2;
constexpr int kMixSolo = kPartMixBase + 3;
constexpr int kMixSend = kPartMixBase + 10;  // Aux 1..4 Send
constexpr int kMixOutput = kPartMixBase + 14;
constexpr int kMixFadeLo = kPartMixBase + 15;
constexpr int kMixFadeHi = kPartMixBase + 16;

constexpr float kSilentDb = -59.999f;
constexpr float kMeterDecay = 0.92f;
constexpr float kHalfPi = 1.57079633f;

// dB -> gain, with the bottom of the range meaning silence.
float volumeGain(float db) noexcept
{
    return db <= kSilentDb ? 0.0f : std::pow(10.0f, db / 20.0f);
}

} // namespace

void Multi::processBlock(const juce::MidiBuffer& midi, int numSamples, const HostInfo& transport,
                         const OutputBuses& outputs) noexcept
{
    // Set before any slot of this block is loaded: the effect manager frees a retired unit at
    // once only when it sees no block running after its exchange.
    processing.store(true, std::memory_order_seq_cst);
    const auto started = std::chrono::steady_clock::now();
    if (numSamples <= 0 || outputs.mainLeft == nullptr) {
        processing.store(false, std::memory_order_release);
        return;
    }

    const double samplesPerBeat = sampleRate * 60.0 / std::max(transport.bpm, 20.0);
    for (int start = 0; start < numSamples;) {
        const int n = std::min(numSamples - start, maxBlock);
        beginSubBlock();
        // The host buffer is read in place (sorted by time), so no message is copied.
        for (auto it = midi.findNextSamplePosition(start); it != midi.cend(); ++it) {
            const juce::MidiMessageMetadata m = *it;
            if (m.samplePosition >= start + n)
                break;
            handleMidi(m.data, m.numBytes, std::clamp(m.samplePosition - start, 0, n - 1));
        }
        const HostInfo host { transport.bpm, transport.ppq + start / samplesPerBeat, transport.playing };
        renderSubBlock(n, start, host, outputs);
        start += n;
    }

    voiceCount.store(voicePool.countActive(), std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double ratio = seconds / (numSamples / sampleRate);
    cpuLoad.store(static_cast<float>(0.9 * cpuLoad.load(std::memory_order_relaxed) + 0.1 * ratio),
                  std::memory_order_relaxed);
    // Everything this block did with effect units happens before the message thread can see
    // the new count; and the count joins the one order of `processing` and the tables' exchanges
    // (LearnTable::live): a writer's stamp read after an exchange is never older than the block
    // before the one that read the table replaced.
    blockCounter.fetch_add(1, std::memory_order_seq_cst);
    processing.store(false, std::memory_order_seq_cst);
}

void Multi::renderSubBlock(int numSamples, int start, const HostInfo& host, const OutputBuses& outputs) noexcept
{
    beginMix(numSamples);
    const float referenceFrequency = loadParam(params, kGlobalTune);
    const float velocityCurve = loadParam(params, kGlobalVelCurve);
    const bool mpe = loadParam(params, kGlobalMpe) >= 0.5f;
    for (int p = 0; p < kNumParts; ++p) {
        const bool silent = parts[static_cast<std::size_t>(p)]->process(
            partEvents[p].data(), partEventCount[p], numSamples, host, referenceFrequency, velocityCurve, mpe,
            partBuffer[0].data(), partBuffer[1].data());
        // Zeros mixed in would change nothing (the buses start at +0 and sums of zeros stay
        // there), so a dozing part only moves its gain on.
        if (silent)
            partGain[p] = partTargetGain(p);
        else
            mixPart(p, numSamples, start, outputs);
    }
    finishMix(numSamples, start, host, outputs);
}

void Multi::beginMix(int n) noexcept
{
    for (std::vector<float>& b : mixBuffer)
        std::fill_n(b.data(), n, 0.0f);
    for (auto& bus : auxBuffers)
        for (std::vector<float>& b : bus)
            std::fill_n(b.data(), n, 0.0f);
    float loudestSolo = 0.0f;
    for (int p = 0; p < kNumParts; ++p)
        loudestSolo = std::max(loudestSolo, loadParam(params, p * kParamsPerPart + kMixSolo));
    anySolo = loudestSolo >= 0.5f;
}

float Multi::partTargetGain(int p) const noexcept
{
    const int base = p * kParamsPerPart;
    float g = 0.0f;
    if (loadParam(params, base + kMixMute) < 0.5f && !(anySolo && loadParam(params, base + kMixSolo) < 0.5f))
        g = volumeGain(loadParam(params, base + kMixVolume));

    // The mod-wheel window: the part fades in over the 16 wheel steps below "Fade Low" and out
    // over the 16 steps above "Fade High".
    const float fadeLo = loadParam(params, base + kMixFadeLo);
    const float fadeHi = loadParam(params, base + kMixFadeHi);
    if (fadeLo > 0.0f || fadeHi < 127.0f) {
        const float w = 127.0f * parts[static_cast<std::size_t>(p)]->modWheel();
        const float low = fadeLo > 0.0f ? std::clamp((w - fadeLo) / 16.0f + 1.0f, 0.0f, 1.0f) : 1.0f;
        const float high = fadeHi < 127.0f ? std::clamp((fadeHi - w) / 16.0f + 1.0f, 0.0f, 1.0f) : 1.0f;
        g *= std::sqrt(low * high);
    }
    return g;
}

void Multi::mixPart(int p, int n, int start, const OutputBuses& outputs) noexcept
{
    const int base = p * kParamsPerPart;
    const float g = partTargetGain(p);

    // Constant power, normalised to unity at the centre.
    const float theta = (loadParam(params, base + kMixPan) + 1.0f) * (kHalfPi * 0.5f);
    const float panLeft = std::cos(theta) * 1.41421356f;
    const float panRight = std::sin(theta) * 1.41421356f;

    float* destLeft = mixBuffer[0].data();
    float* destRight = mixBuffer[1].data();
    bool separateOutput = false;
    const int k = std::min(static_cast<int>(loadParam(params, base + kMixOutput)), kNumExtraOutputs);
    if (k >= 1 && outputs.left[k - 1] != nullptr && outputs.right[k - 1] != nullptr) {
        destLeft = outputs.left[k - 1] + start;
        destRight = outputs.right[k - 1] + start;
        separateOutput = true;
    }

    float sends[kNumAuxBuses];
    for (int s = 0; s < kNumAuxBuses; ++s)
        sends[s] = loadParam(params, base + kMixSend + s);

    const float* left = partBuffer[0].data();
    const float* right = partBuffer[1].data();
    const float g0 = partGain[p];
    const float step = (g - g0) / static_cast<float>(n);
    if (separateOutput) {
        // Outputs 2..8 go straight to the host, past the master guard: a non-finite sample
        // becomes silence here instead.
        for (int i = 0; i < n; ++i) {
            const float gi = g0 + static_cast<float>(i + 1) * step;
            const float l = panLeft * gi * left[i];
            const float r = panRight * gi * right[i];
            destLeft[i] += std::isfinite(l) ? l : 0.0f;
            destRight[i] += std::isfinite(r) ? r : 0.0f;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const float gi = g0 + static_cast<float>(i + 1) * step;
            destLeft[i] += panLeft * gi * left[i];
            destRight[i] += panRight * gi * right[i];
        }
    }
    for (int s = 0; s < kNumAuxBuses; ++s) {
        if (!(sends[s] > 0.0f))
            continue;
        float* auxLeft = auxBuffers[s][0].data();
        float* auxRight = auxBuffers[s][1].data();
        const float level = sends[s];
        for (int i = 0; i < n; ++i) {
            const float gi = g0 + static_cast<float>(i + 1) * step;
            auxLeft[i] += level * panLeft * gi * left[i];
            auxRight[i] += level * panRight * gi * right[i];
        }
    }
    partGain[p] = g;
}

void Multi::finishMix(int n, int start, const HostInfo& host, const OutputBuses& outputs) noexcept
{
    const fx::FxContext context { host.bpm, host.ppq, host.playing };
    float rackValues[kRackValues];
    float* mixLeft = mixBuffer[0].data();
    float* mixRight = mixBuffer[1].data();

    // An aux bus is processed and returned only when its rack holds an effect; otherwise its
    // sends are lost.
    for (int a = 0; a < kNumAuxBuses; ++a) {
        loadParams(params, kMultiFxBase + a * kRackValues, kRackValues, rackValues);
        if (!FxRackRuntime::anySlotInUse(rackValues))
            continue;
        float* auxLeft = auxBuffers[a][0].data();
        float* auxRight = auxBuffers[a][1].data();
        multiRacks[a].process(auxLeft, auxRight, n, rackValues, nullptr, context);
        const float ret = loadParam(params, kGlobalAuxReturn + a);
        for (int i = 0; i < n; ++i) {
            mixLeft[i] += auxLeft[i] * ret;
            mixRight[i] += auxRight[i] * ret;
        }
    }

    loadParams(params, kMultiFxBase + kMasterRack * kRackValues, kRackValues, rackValues);
    if (FxRackRuntime::anySlotInUse(rackValues))
        multiRacks[kMasterRack].process(mixLeft, mixRight, n, rackValues, nullptr, context);

    const float gm = volumeGain(loadParam(params, kGlobalMasterVol));
    const float g0 = masterGain;
    const float step = (gm - g0) / static_cast<float>(n);
    float peakL = 0.0f;
    float peakR = 0.0f;
    float* outLeft = outputs.mainLeft + start;
    float* outRight = outputs.mainRight != nullptr ? outputs.mainRight + start : nullptr;
    int i = 0;
#if defined(__SSE2__)
    // Four samples at a time, with the scalar loop's arithmetic per sample: x - x is 0 exactly
    // for a finite x, and the peaks are maxima of finite values, which no order changes.
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 start4 = _mm_set1_ps(g0);
        const __m128 step4 = _mm_set1_ps(step);
        const __m128 half = _mm_set1_ps(0.5f);
        __m128 peak4L = zero;
        __m128 peak4R = zero;
        for (; i + 4 <= n; i += 4) {
            const __m128 count = _mm_cvtepi32_ps(_mm_setr_epi32(i + 1, i + 2, i + 3, i + 4));
            const __m128 gi = _mm_add_ps(start4, _mm_mul_ps(count, step4));
            __m128 l = _mm_mul_ps(gi, _mm_loadu_ps(mixLeft + i));
            __m128 r = _mm_mul_ps(gi, _mm_loadu_ps(mixRight + i));
            l = _mm_and_ps(l, _mm_cmpeq_ps(_mm_sub_ps(l, l), zero));
            r = _mm_and_ps(r, _mm_cmpeq_ps(_mm_sub_ps(r, r), zero));
            _mm_storeu_ps(mixLeft + i, l);
            _mm_storeu_ps(mixRight + i, r);
            peak4L = _mm_max_ps(peak4L, _mm_and_ps(l, magnitude));
            peak4R = _mm_max_ps(peak4R, _mm_and_ps(r, magnitude));
            if (outRight != nullptr) {
                _mm_storeu_ps(outLeft + i, l);
                _mm_storeu_ps(outRight + i, r);
            } else {
                _mm_storeu_ps(outLeft + i, _mm_mul_ps(_mm_add_ps(l, r), half));
            }
        }
        float lanes[4];
        _mm_storeu_ps(lanes, peak4L);
        for (float v : lanes)
            peakL = std::max(peakL, v);
        _mm_storeu_ps(lanes, peak4R);
        for (float v : lanes)
            peakR = std::max(peakR, v);
    }
#endif
    for (; i < n; ++i) {
        const float gi = g0 + static_cast<float>(i + 1) * step;
        float l = gi * mixLeft[i];
        float r = gi * mixRight[i];
        if (!std::isfinite(l))
            l = 0.0f;
        if (!std::isfinite(r))
            r = 0.0f;
        mixLeft[i] = l;
        mixRight[i] = r;
        peakL = std::max(peakL, std::abs(l));
        peakR = std::max(peakR, std::abs(r));
        if (outRight != nullptr) {
            outLeft[i] = l;
            outRight[i] = r;
        } else {
            outLeft[i] = (l + r) * 0.5f;
        }
    }
    masterGain = gm;

    outputPeakLeft.store(std::max(peakL, outputPeakLeft.load(std::memory_order_relaxed) * kMeterDecay),
                         std::memory_order_release);
    outputPeakRight.store(std::max(peakR, outputPeakRight.load(std::memory_order_relaxed) * kMeterDecay),
                          std::memory_order_release);
    // After volume and the non-finite guard, before any mono fold.
    capture.pushAudio(mixLeft, mixRight, n);
}

} // namespace orrery
