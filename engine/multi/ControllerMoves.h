#pragma once
// The latest move of a mapped hardware controller, per parameter it drives: written by the audio
// thread as the move reaches the engine, so that a change arriving before the move and applying
// after it (a restore that read its files meanwhile) leaves the move in its place, on top, as a
// knob's edit made in that time is. Each move takes a number from one count; a change notes the
// count as it arrives (mark) and, once applied, puts back the moves after that mark (putBack).
//
// The audio thread writes a parameter's value, then its number (release), then the parameter
// itself; it allocates nothing and takes no lock. Other threads read the number (acquire) before
// the value, and after writing the value read the number again: a move the audio thread made
// meanwhile is put back in its turn, so the latest value stays.
#include "params/ParamIndex.h"
#include "params/ParamStore.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace orrery {

class ControllerMoves {
public:
    ControllerMoves() : moves(std::make_unique<Move[]>(static_cast<std::size_t>(kNumParams))) {}

    // Audio thread: `param` set to `plain` by a controller, before the parameter is.
    void moved(int param, float plain) noexcept
    {
        Move& m = moves[static_cast<std::size_t>(param)];
        const std::uint64_t number = count.load(std::memory_order_relaxed) + 1;
        m.value.store(plain, std::memory_order_relaxed);
        m.number.store(number, std::memory_order_release);
        count.store(number, std::memory_order_release);
    }

    // The count as it stands: the moves made so far came before a change that arrives now.
    std::uint64_t mark() const noexcept { return count.load(std::memory_order_acquire); }

    // A change that replaced the parameters [first, end) applied: the moves there made before it
    // arrived (at `marked`) are its past, never put back again. A knob's edit of a parameter is
    // such a change, arriving as it is made.
    void settle(int first, int end, std::uint64_t marked) noexcept
    {
        for (int p = first; p < end; ++p) {
            std::atomic<std::uint64_t>& n = moves[static_cast<std::size_t>(p)].number;
            std::uint64_t seen = n.load(std::memory_order_acquire);
            while (seen != 0 && seen <= marked && !n.compare_exchange_weak(seen, 0, std::memory_order_acq_rel)) {
            }
        }
    }
    void settle(int param) noexcept { settle(param, param + 1, mark()); }

    // The latest value of every parameter a controller moved after `marked`, into `params`.
    void putBack(std::uint64_t marked, ParamStore& params) const noexcept
    {
        for (int p = 0; p < kNumParams; ++p) {
            const Move& m = moves[static_cast<std::size_t>(p)];
            for (std::uint64_t n = m.number.load(std::memory_order_acquire); n > marked;) {
                params.set(p, m.value.load(std::memory_order_relaxed));
                const std::uint64_t again = m.number.load(std::memory_order_acquire);
                if (again == n)
                    break;
                n = again;
            }
        }
    }

private:
    struct Move {
        std::atomic<std::uint64_t> number { 0 };  // 0: none to put back
        std::atomic<float> value { 0.0f };
    };
    std::unique_ptr<Move[]> moves;
    std::atomic<std::uint64_t> count { 0 };
};

} // namespace orrery
