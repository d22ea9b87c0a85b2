/*
 * Convolves a stereo stream with an impulse response in the frequency domain, one block at a time.
 * ConvStage::prepare sizes the buffers and its ReverbFft, then setSpectra takes spectra that
 * buildSpectra made for the same block length. When a block of input is full, completeBlock
 * transforms the window, stores its spectrum in a ring of history slots, finishes the sum of
 * products and turns the accumulator into the next block of output. The pending partition and bin
 * counters record how far that sum has come, and restartPending rewinds them together with the
 * accumulator.
 */
#include "fx/kit/ConvStage.h"

#include "fx/kit/FxMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace orrery::fx::detail {
namespace {

// Splits the transform of (left + j right) of two real signals into their own spectra, bins
// 0..B, and stores them as left re, left im, right re, right im.
void separate(const float* re, const float* im, int block, float* out) noexcept
{
    const int n = 2 * block;
    const int bins = block + 1;
    for (int i = 0; i <= block; ++i) {
        // Bin i pairs with its mirror n - i, and the mask sends i = 0 to bin 0 instead of one past
        // the end. In a real signal's spectrum the two are conjugates, so half sums and
        // differences pull left and right apart.
        const int m = (n - i) & (n - 1);
        out[i] = 0.5f * (re[i] + re[m]);
        out[bins + i] = 0.5f * (im[i] - im[m]);
        out[2 * bins + i] = 0.5f * (im[i] + im[m]);
        out[3 * bins + i] = -0.5f * (re[i] - re[m]);
    }
}

} // namespace

void ReverbFft::prepare(int size)
{
    n = size;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    bitReverse.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // With n = 8, k = 3 is 011 in binary and becomes 110, so entry 3 holds 6.
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((k >> b) & 1) << (bits - 1 - b);
        bitReverse[static_cast<std::size_t>(k)] = r;
    }
    passCos.assign(static_cast<std::size_t>(n), 1.0f);
    passSin.assign(static_cast<std::size_t>(n), 0.0f);
    passSinInverse.assign(static_cast<std::size_t>(n), 0.0f);
    constexpr double pi = 3.14159265358979323846;
    // The passes need 1 + 2 + 4 + ... = n - 1 entries, so tables of n hold them all. The inverse
    // only flips the sine, so both directions share the cosines.
    for (int h = 1; h < n; h <<= 1) {
        for (int j = 0; j < h; ++j) {
            const double angle = -pi * j / h;
            const std::size_t at = static_cast<std::size_t>(h - 1 + j);
            passCos[at] = static_cast<float>(std::cos(angle));
            passSin[at] = static_cast<float>(std::sin(angle));
            passSinInverse[at] = -passSin[at];
        }
    }
}

void ReverbFft::transform(float* re, float* im, bool inverse) const noexcept
{
    for (int k = 0; k < n; ++k) {
        const int r = bitReverse[static_cast<std::size_t>(k)];
        // Each pair is swapped once; without this test the second visit would undo the first.
        if (k < r) {
            std::swap(re[k], re[r]);
            std::swap(im[k], im[r]);
        }
    }
    passes(re, im, inverse);
    if (inverse) {
        const float scale = 1.0f / static_cast<float>(n);
        for (int k = 0; k < n; ++k) {
            re[k] *= scale;
            im[k] *= scale;
        }
    }
}

void ReverbFft::passes(float* __restrict re, float* __restrict im, bool inverse) const noexcept
{
    // Spans 2 and 4 together: the twiddles are 1 and -j (+j for the inverse).
    const float turn = inverse ? -1.0f : 1.0f;
    for (int i = 0; i < n; i += 4) {
        const float r0 = re[i] + re[i + 1], i0 = im[i] + im[i + 1];
        const float r1 = re[i] - re[i + 1], i1 = im[i] - im[i + 1];
        const float r2 = re[i + 2] + re[i + 3], i2 = im[i + 2] + im[i + 3];
        const float r3 = re[i + 2] - re[i + 3], i3 = im[i + 2] - im[i + 3];
        const float tr = turn * i3, ti = -turn * r3; // (r3 + j i3) times -j (or +j)
        re[i] = r0 + r2;
        im[i] = i0 + i2;
        re[i + 2] = r0 - r2;
        im[i + 2] = i0 - i2;
        re[i + 1] = r1 + tr;
        im[i + 1] = i1 + ti;
        re[i + 3] = r1 - tr;
        im[i + 3] = i1 - ti;
    }
    const float* sines = inverse ? passSinInverse.data() : passSin.data();
    for (int h = 4; h < n; h <<= 1) {
        const float* __restrict wc = passCos.data() + (h - 1);
        const float* __restrict ws = sines + (h - 1);
        for (int start = 0; start < n; start += 2 * h) {
            float* __restrict ar = re + start;
            float* __restrict ai = im + start;
            float* __restrict br = re + start + h;
            float* __restrict bi = im + start + h;
            for (int j = 0; j < h; ++j) {
                // The product is held in tr and ti, and b is written before a because it needs a's
                // old value.
                const float tr = wc[j] * br[j] - ws[j] * bi[j];
                const float ti = wc[j] * bi[j] + ws[j] * br[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
    }
}

void ConvStage::prepare(int newBlock, int partitions, bool spreadWork)
{
    block = newBlock;
    bins = block + 1;
    slots = std::max(partitions, 1);
    spread = spreadWork;
    fft.prepare(2 * block);
    history.assign(static_cast<std::size_t>(slots) * stride(), 0.0f);
    windowLeft.assign(static_cast<std::size_t>(2 * block), 0.0f);
    windowRight.assign(static_cast<std::size_t>(2 * block), 0.0f);
    outputLeft.assign(static_cast<std::size_t>(block), 0.0f);
    outputRight.assign(static_cast<std::size_t>(block), 0.0f);
    workRe.assign(static_cast<std::size_t>(2 * block), 0.0f);
    workIm.assign(static_cast<std::size_t>(2 * block), 0.0f);
    accumulator.assign(stride(), 0.0f);
    // The old segment was laid out for the previous block size, so it is dropped, and the output
    // stays silent until setSpectra is called again.
    spectra = nullptr;
    activePartitions = 0;
    reset();
}

void ConvStage::buildSpectra(const float* irLeft, const float* irRight, int length, int offset, int block, int count,
                             std::vector<float>& out)
{
    const int n = 2 * block;
    const std::size_t partitionSize = 4u * static_cast<std::size_t>(block + 1);
    out.assign(static_cast<std::size_t>(std::max(count, 1)) * partitionSize, 0.0f);
    ReverbFft plan;
    plan.prepare(n);
    std::vector<float> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
    for (int k = 0; k < count; ++k) {
        std::fill(re.begin(), re.end(), 0.0f);
        std::fill(im.begin(), im.end(), 0.0f);
        // Only the first half is filled. With the second half zero, the circular convolution wraps
        // only into the first B outputs, which completeBlock discards.
        for (int j = 0; j < block; ++j) {
            const int at = offset + k * block + j;
            if (at < length) {
                re[static_cast<std::size_t>(j)] = irLeft[at];
                im[static_cast<std::size_t>(j)] = irRight[at];
            }
        }
        plan.transform(re.data(), im.data(), false);
        separate(re.data(), im.data(), block, out.data() + static_cast<std::size_t>(k) * partitionSize);
    }
}

void ConvStage::setSpectra(const float* newSpectra, int newActive) noexcept
{
    newActive = newSpectra == nullptr ? 0 : std::clamp(newActive, 0, slots);
    // Only the address and the count are compared, so new values written into the same buffer do
    // not restart the pending products.
    if (newSpectra == spectra && newActive == activePartitions)
        return;
    spectra = newSpectra;
    activePartitions = newActive;
    // The input history stays, so the new segment also applies to input already received, from the
    // next computed block on.
    restartPending();
}

void ConvStage::reset() noexcept
{
    std::fill(history.begin(), history.end(), 0.0f);
    std::fill(windowLeft.begin(), windowLeft.end(), 0.0f);
    std::fill(windowRight.begin(), windowRight.end(), 0.0f);
    std::fill(outputLeft.begin(), outputLeft.end(), 0.0f);
    std::fill(outputRight.begin(), outputRight.end(), 0.0f);
    position = 0;
    slot = 0;
    restartPending();
}

void ConvStage::restartPending() noexcept
{
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    // Partition 0 has to wait for the block still being collected; completeBlock adds it.
    pendingPartition = 1;
    pendingBin = 0;
}

// Adds X H of one partition and one input spectrum over bins [from, to).
void ConvStage::accumulate(int partition, int historySlot, int from, int to) noexcept
{
    // Input, response and accumulator share one layout, so the same offsets serve all three, and
    // left only ever meets left.
    const float* x = slotData(historySlot);
    const float* h = spectra + static_cast<std::size_t>(partition) * stride();
    float* a = accumulator.data();
    for (int channel = 0; channel < 2; ++channel) {
        const std::size_t re = static_cast<std::size_t>(2 * channel * bins), im = re + static_cast<std::size_t>(bins);
        const float* __restrict xr = x + re;
        const float* __restrict xi = x + im;
        const float* __restrict hr = h + re;
        const float* __restrict hi = h + im;
        float* __restrict ar = a + re;
        float* __restrict ai = a + im;
        for (int e = from; e < to; ++e) {
            ar[e] += xr[e] * hr[e] - xi[e] * hi[e];
            ai[e] += xr[e] * hi[e] + xi[e] * hr[e];
        }
    }
}

// A share of the pending products, sized so they are all done by the block's last sample.
void ConvStage::workOff() noexcept
{
    // At least 1, because process calls this only with the advanced position still below the block
    // length.
    const int samplesLeft = block - position;
    const long remaining = static_cast<long>(activePartitions - pendingPartition) * bins - pendingBin;
    // Rounded up so that nothing is left over: with B = 16, 17 bins and 5 partitions, 68 bins are
    // pending with 15 calls to go, and the first quota is (68 + 14) / 15 = 5.
    long quota = (remaining + samplesLeft - 1) / samplesLeft;
    while (quota > 0 && pendingPartition < activePartitions) {
        const int to = static_cast<int>(std::min<long>(bins, pendingBin + quota));
        accumulate(pendingPartition, pendingSlot(), pendingBin, to);
        quota -= to - pendingBin;
        pendingBin = to;
        if (pendingBin == bins) {
            pendingBin = 0;
            ++pendingPartition;
        }
    }
}

void ConvStage::finishPending() noexcept
{
    // With spreading there is normally nothing left here, but a segment set just before the
    // block's last sample leaves all its products to this loop.
    while (pendingPartition < activePartitions) {
        accumulate(pendingPartition, pendingSlot(), pendingBin, bins);
        pendingBin = 0;
        ++pendingPartition;
    }
}

void ConvStage::completeBlock() noexcept
{
    const int n = 2 * block;
    // The products still pending (all of them without spreading) use the history as it stood
    // before this block joins it.
    if (spectra != nullptr && activePartitions > 0)
        finishPending();

    // The windows go straight into bit-reversed places, and the recombined spectrum below as
    // well, so neither transform needs its permutation pass.
    float* re = workRe.data();
    float* im = workIm.data();
    for (int j = 0; j < n; ++j) {
        const std::size_t from = static_cast<std::size_t>(fft.reversed(j));
        re[j] = windowLeft[from];
        im[j] = windowRight[from];
    }
    fft.passes(re, im, false);
    // The slot moves only after finishPending, since pendingSlot counts back from it. With 4
    // slots, partitions 1 to 3 read 0 to 2 slots back, and the new spectrum overwrites the one 3
    // back.
    slot = slot + 1 == slots ? 0 : slot + 1;
    separate(re, im, block, slotData(slot));

    // Without a segment the accumulator is still zero and the output silent, yet the input
    // spectrum has been stored for a segment set later.
    if (spectra != nullptr && activePartitions > 0)
        accumulate(0, slot, 0, bins);

    // Recombine left and right into one spectrum whose inverse carries left in the real part
    // and right in the imaginary part.
    const float* a = accumulator.data();
    const int b = bins;
    for (int e = 0; e <= block; ++e) {
        const int to = fft.reversed(e);
        re[to] = a[e] - a[3 * b + e];
        im[to] = a[b + e] + a[2 * b + e];
    }
    // Both outputs are real, so the upper bins follow from the conjugates of bin n - e.
    for (int e = block + 1; e < n; ++e) {
        const int m = n - e;
        const int to = fft.reversed(e);
        re[to] = a[m] + a[3 * b + m];
        im[to] = a[2 * b + m] - a[b + m];
    }
    fft.passes(re, im, true);
    const float scale = 1.0f / static_cast<float>(n);
    for (int j = 0; j < block; ++j) {
        // The first B results contain wrapped samples and are skipped. The scale is applied here
        // because passes leaves it out.
        outputLeft[static_cast<std::size_t>(j)] = flush(re[block + j] * scale);
        outputRight[static_cast<std::size_t>(j)] = flush(im[block + j] * scale);
    }
    // The finished block becomes the previous one; process overwrites the second half sample by
    // sample.
    std::copy(windowLeft.begin() + block, windowLeft.end(), windowLeft.begin());
    std::copy(windowRight.begin() + block, windowRight.end(), windowRight.begin());
    // This must follow the inverse transform's use of the accumulator, which now starts collecting
    // for the next block.
    restartPending();
}

} // namespace orrery::fx::detail
