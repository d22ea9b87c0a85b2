#pragma once
// Uniformly partitioned overlap-save convolution of a stereo pair with a stereo impulse-response
// segment, one sample in and one out per call, delaying by exactly its block B.
//
// Spectra: partition k of a segment (or of the input history) holds 4 (B + 1) floats from
// k * 4 (B + 1): left real, left imaginary, right real, right imaginary, B + 1 bins each. Left and
// right share one complex FFT of 2B points (left as real part, right as imaginary part).
//
// Spreading: the output block that follows input block j is IFFT(sum over i of X(j - i) H(i)).
// Every term with i >= 1 is known once block j - 1 is complete, so those partition products are
// worked off a few bins at a time during the B samples that collect block j; the call that
// completes the block adds only X(j) H(0) and runs the two transforms. The products reach each
// bin in the same order either way (i = 1, 2, ..., then 0), so spreading changes no output bit.
// A new impulse-response segment restarts the pending products, and the rest of the block then
// catches up on them.
//
// prepare and buildSpectra allocate (message thread); process, setSpectra and reset do not.
#include <cstddef>
#include <vector>

namespace orrery::fx::detail {

// In-place radix-2 complex FFT in single precision on separate real and imaginary arrays, for
// the audio path: tables (computed in double) are built by prepare; the first two butterfly
// passes run as one radix-4 pass, and every later pass reads its twiddles from its own
// contiguous table, so it runs four butterflies at a time.
class ReverbFft {
public:
    // n a power of two, 4 or more. Allocates.
    void prepare(int n);
    int size() const noexcept { return n; }

    // The whole transform; the inverse scales by 1/n.
    void transform(float* re, float* im, bool inverse) const noexcept;

    // The butterfly passes alone, on input already in bit-reversed order and without the
    // inverse's 1/n: callers that can write their operands straight into bit-reversed places
    // skip the in-place permutation, the costliest pass.
    void passes(float* re, float* im, bool inverse) const noexcept;

    // The bit-reversed partner of index k (the permutation is its own inverse).
    int reversed(int k) const noexcept { return bitReverse[static_cast<std::size_t>(k)]; }

private:
    int n = 0;
    std::vector<int> bitReverse;
    // Pass with half-span h uses entries h - 1 .. 2h - 2: cos and sin of -2 pi j / (2h), j < h.
    std::vector<float> passCos, passSin, passSinInverse;
};

class ConvStage {
public:
    // Block B (a power of two, 16 or more) and the most partitions a segment will have. With
    // spread false every partition product runs in the completing call (the plain algorithm).
    void prepare(int block, int partitions, bool spread = true);

    // The spectra of `count` partitions of B samples each, starting `offset` samples into the
    // responses (zeros past `length`), into `out` (resized to max(count, 1) partitions).
    static void buildSpectra(const float* irLeft, const float* irRight, int length, int offset, int block, int count,
                             std::vector<float>& out);

    // The segment in use (owned by the caller, at least `active` partitions); null or 0 gives
    // silence. Active is held to the prepared capacity.
    void setSpectra(const float* spectra, int active) noexcept;

    // Clears the input history, the windows and the outputs; keeps the segment.
    void reset() noexcept;

    void process(float inLeft, float inRight, float& outLeft, float& outRight) noexcept
    {
        outLeft = outputLeft[static_cast<std::size_t>(position)];
        outRight = outputRight[static_cast<std::size_t>(position)];
        windowLeft[static_cast<std::size_t>(block + position)] = inLeft;
        windowRight[static_cast<std::size_t>(block + position)] = inRight;
        if (++position == block) {
            position = 0;
            completeBlock();
        } else if (spread && pendingPartition < activePartitions) {
            workOff();
        }
    }

private:
    void completeBlock() noexcept;
    void workOff() noexcept;
    void finishPending() noexcept;
    void accumulate(int partition, int historySlot, int from, int to) noexcept;
    // Until the block completes, `slot` holds the newest complete block j - 1, and the pending
    // partition p meets block j - p: p - 1 slots back.
    int pendingSlot() const noexcept
    {
        const int s = slot - (pendingPartition - 1);
        return s < 0 ? s + slots : s;
    }
    void restartPending() noexcept;
    float* slotData(int s) noexcept { return history.data() + static_cast<std::size_t>(s) * stride(); }
    std::size_t stride() const noexcept { return 4u * static_cast<std::size_t>(bins); }

    ReverbFft fft;
    std::vector<float> history;      // slots x 4 (B + 1): input spectra, newest at `slot`
    std::vector<float> windowLeft, windowRight;   // 2B: previous block, then current block
    std::vector<float> outputLeft, outputRight;   // B: results of the last completed block
    std::vector<float> workRe, workIm;            // 2B: the transform's operands
    std::vector<float> accumulator;  // 4 (B + 1): summed products
    const float* spectra = nullptr;
    int block = 0;
    int bins = 1;
    int slots = 1;
    int activePartitions = 0;
    int position = 0;
    int slot = 0;
    bool spread = true;
    int pendingPartition = 1; // next partition product still to add for the coming block
    int pendingBin = 0;
};

} // namespace orrery::fx::detail
