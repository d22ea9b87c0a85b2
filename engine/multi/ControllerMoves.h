#pragma once
// The values mapped hardware controllers set (MIDI learn), handed from the audio thread to the
// processor, which takes each as the user's edit of that value (ArrivalOrder): a restore or a
// load that arrived before the move and applies after it leaves the value as the controller set
// it, as it leaves a knob's.
//
// In:   moved() on the audio thread: a flat index and the value the store now holds.
// Out:  takeAll() on any other thread, one at a time (the processor's session lock): each index
//       moved since the last take, once, with the value it was set to last.
// Threads: no lock and no allocation on the audio thread; the arrays are made at construction.
//       A bit is set after its value is stored and cleared before the value is read, so a take
//       never reads an older value than the bit it cleared names; a move during a take is taken
//       by that take or the next.
#include "params/ParamIndex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace orrery {

class ControllerMoves {
public:
    ControllerMoves()
        : bits(new std::atomic<std::uint64_t>[kWords])
        , values(new std::atomic<float>[kNumParams])
    {
        for (int w = 0; w < kWords; ++w)
            bits[w].store(0, std::memory_order_relaxed);
        for (int i = 0; i < kNumParams; ++i)
            values[i].store(0.0f, std::memory_order_relaxed);
    }

    void moved(int index, float value) noexcept
    {
        if (index < 0 || index >= kNumParams)
            return;
        values[index].store(value, std::memory_order_relaxed);
        bits[index / 64].fetch_or(std::uint64_t { 1 } << (index % 64), std::memory_order_release);
        any.store(true, std::memory_order_release);
    }

    template <class Take>
    void takeAll(Take&& take)
    {
        if (!any.exchange(false, std::memory_order_acq_rel))
            return;
        for (int w = 0; w < kWords; ++w) {
            std::uint64_t word = bits[w].exchange(0, std::memory_order_acq_rel);
            while (word != 0) {
                const int bit = __builtin_ctzll(word);
                word &= word - 1;
                const int index = w * 64 + bit;
                take(index, values[index].load(std::memory_order_relaxed));
            }
        }
    }

private:
    static constexpr int kWords = (kNumParams + 63) / 64;
    std::unique_ptr<std::atomic<std::uint64_t>[]> bits;
    std::unique_ptr<std::atomic<float>[]> values;
    std::atomic<bool> any { false };
};

} // namespace orrery
