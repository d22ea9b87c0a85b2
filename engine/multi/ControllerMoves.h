#pragma once
// What the audio thread hands the processor of the controllers that reach the engine, so that a
// move takes its place among the session's changes and the user's edits as what the controller
// sent (channel, controller, value), resolved through the MIDI-learn table where it stands in
// that order; and the one count that numbers them all.
//
// ArrivalCount: one sequence of numbers, taken by each change of the session as it arrives, by
// each edit the order keeps as it is made, and by each move and each learned mapping the audio
// thread hands over as it reaches the engine; and how many changes run (arrived, not yet done). A
// change counts itself running before it takes its number, and the audio thread takes a number
// for a move only while one runs: a move made while none runs came before every change still to
// arrive, and nothing will apply it again.
//
// ControllerMoves: while a change runs, each controller message the audio thread handles takes a
// number and is written into the slot of its channel and controller, the latest there replacing
// the one before, and then that number is published. The processor takes what was published
// since it last took (take), with the session held, before each edit it keeps and each change it
// applies. So between two moves of one controller that share a slot stand only changes as they
// arrived: the later move sets what the earlier set, through the same table (a restore between
// the two replaces what the earlier set anyway). A mapping learned from a controller changes that
// table: it switches the slots to a second bank, and the processor takes it over, with what was
// published before it, before it arms the next request; so a move before the learning and one
// after it are both kept.
//
// While a change applies (quiet), the audio thread still hands its moves over but does not write
// the parameters: the processor writes them once the change applied, through the table it left
// (Moved::heldBack), and the audio thread writes its own again only once every move it held back
// is in what the processor took (loud). So the parameters a move sets are written by one thread at
// a time, the latest move's last.
//
// Threads: the audio thread calls enter, learned, bankSwitched, moved and leave, with no lock and no
// allocation (the slots are made with the object: 2 x 16 x 128 numbers). The other functions run
// with the processor's session held, one thread at a time; quiet and loud wait only for the message
// the audio thread is handling, if any, to be handled.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace orrery {

class ArrivalCount {
public:
    // The next number.
    std::uint64_t take() noexcept { return last.fetch_add(1) + 1; }
    std::uint64_t latest() const noexcept { return last.load(); }

    // A change starts running (before it takes its number) and ends.
    void started() noexcept { runs.fetch_add(1); }
    void ended() noexcept { runs.fetch_sub(1); }
    bool running() const noexcept { return runs.load() > 0; }

private:
    // Every access sequentially consistent: a move that takes its number after a change took its
    // own sees that change running.
    std::atomic<std::uint64_t> last { 0 };
    std::atomic<int> runs { 0 };
};

class ControllerMoves {
public:
    static constexpr int kChannels = 16;
    static constexpr int kControllers = 128;

    // A move as the processor takes it.
    struct Moved {
        std::uint64_t number = 0;
        int channel = 1;     // 1..16
        int controller = 0;  // 0..127
        int value = 0;       // 0..127
        bool heldBack = false;  // made while a change applied: the parameters are not written yet
    };

    ControllerMoves()
        : slots(std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(2 * kChannels * kControllers)))
    {
    }
    ControllerMoves(const ControllerMoves&) = delete;
    ControllerMoves& operator=(const ControllerMoves&) = delete;

    ArrivalCount& count() noexcept { return numbers; }

    // ---- audio thread: one controller message, between enter and leave --------------------------

    // True when the parameters the message maps onto are written now; false while a change applies.
    bool enter() noexcept { return (state.fetch_add(kInMessage + kMessageCount) & kQuiet) == 0; }
    // A mapping learned from the message: its number, published before the request is taken (so
    // whoever sees the request taken takes the moves before it too).
    std::uint64_t learned() noexcept
    {
        const std::uint64_t number = numbers.take();
        published.store(number);
        return number;
    }
    // The learning took the request: the moves from here on go into the other bank.
    void bankSwitched() noexcept { bank ^= 1; }
    // The message's move (channel 1..16, controller and value 0..127), handed over while a change
    // runs, and whenever it is held back; `writtenNow` as enter said.
    void moved(int channel, int controller, int value, bool writtenNow) noexcept
    {
        if (writtenNow && !numbers.running())
            return;
        const std::uint64_t number = numbers.take();
        slot(bank, channel, controller)
            .store(number << 8 | (writtenNow ? 0u : kHeldBack) | static_cast<std::uint64_t>(value & 0x7F),
                   std::memory_order_relaxed);
        published.store(number);
    }
    void leave() noexcept { state.fetch_sub(kInMessage); }

    // ---- the processor, with the session held -------------------------------------------------------

    // A change is about to apply: the moves from the next message on are held back. Returns once
    // the message being handled, if any, is.
    void quiet() noexcept
    {
        const std::uint64_t was = state.fetch_or(kQuiet);
        for (std::uint64_t now = was; (now & kInMessage) != 0 && now / kMessageCount == was / kMessageCount;
             now = state.load())
            std::this_thread::yield();
    }
    // The change applied: `takeHeldBack()` takes the moves held back (and writes them), again until
    // no message came since it last took; then the audio thread writes its own again.
    template <typename Take>
    void loud(Take&& takeHeldBack)
    {
        for (;;) {
            std::uint64_t seen = state.load();
            if ((seen & kInMessage) != 0) {
                std::this_thread::yield();
                continue;
            }
            takeHeldBack();
            if (state.compare_exchange_strong(seen, seen & ~kQuiet))
                return;
        }
    }
    // The moves published since the last take, in the order they came.
    std::vector<Moved> take()
    {
        std::vector<Moved> found;
        const std::uint64_t upTo = published.load();
        if (upTo == taken)
            return found;
        for (int b = 0; b < 2; ++b)
            for (int c = 1; c <= kChannels; ++c)
                for (int cc = 0; cc < kControllers; ++cc) {
                    const std::uint64_t packed = slot(b, c, cc).load(std::memory_order_relaxed);
                    const std::uint64_t number = packed >> 8;
                    if (number > taken && number <= upTo)
                        found.push_back({ number, c, cc, static_cast<int>(packed & 0x7F), (packed & kHeldBack) != 0 });
                }
        std::sort(found.begin(), found.end(), [](const Moved& a, const Moved& b) { return a.number < b.number; });
        taken = upTo;
        return found;
    }

private:
    static constexpr std::uint64_t kHeldBack = 0x80;
    // Quiet (bit 0), a message being handled (bit 1), and the messages entered, counted above.
    static constexpr std::uint64_t kQuiet = 1, kInMessage = 2, kMessageCount = 4;

    std::atomic<std::uint64_t>& slot(int b, int channel, int controller) noexcept
    {
        return slots[static_cast<std::size_t>((b * kChannels + ((channel - 1) & 0x0F)) * kControllers + (controller & 0x7F))];
    }

    ArrivalCount numbers;
    // number << 8 | held back | value; 0: none. Written relaxed, then the number published: a
    // taker reads the slots after `published`, and a slot moved on past it is taken next time.
    std::unique_ptr<std::atomic<std::uint64_t>[]> slots;
    std::atomic<std::uint64_t> published { 0 };
    std::atomic<std::uint64_t> state { 0 };
    int bank = 0;             // the audio thread's
    std::uint64_t taken = 0;  // the takers' (the session's lock)
};

} // namespace orrery
