#pragma once
// Creates effect units for rack slots and retires the ones they replace.
//
// In:   the wanted type of every slot (its "Type" parameter, a registry index), read from the
//       ParamStore on the message thread; the audio thread's block counter and `processing`
//       flag.
// Out:  prepared units with their defaults, handed to the audio thread by one atomic exchange
//       of the slot pointer.
// Threads: message thread only (creation, exchange, freeing, both lists). A unit swapped out is
//       stamped with the block counter read right after the exchange; only a block that was
//       running at the exchange can still hold it, so it is freed once the counter has moved on,
//       or at once when no block is running.
#include "engine/multi/FxRackRuntime.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace orrery {

class ParamStore;

class FxManager {
public:
    struct RetiredHolder {
        FxUnitHolder* holder = nullptr;
        std::uint64_t stamp = 0;
    };

    // Makes the unit of a registry index (null when the type has none): the registry's
    // createFx, or a stand-in that tests give.
    using UnitFactory = std::unique_ptr<fx::FxUnit> (*)(int index);

    explicit FxManager(const std::atomic<std::uint64_t>* blockCounter = nullptr) noexcept;
    ~FxManager();
    FxManager(const FxManager&) = delete;
    FxManager& operator=(const FxManager&) = delete;

    // Builds a unit of registry type `index` (prepared, reset, every parameter at its default)
    // and swaps it into the slot; an index without a unit empties the slot. The old unit is
    // retired.
    void publish(FxSlotRuntime& slot, int index);

    // For each slot whose wanted type (store value at base + 10 s, truncated) differs from the
    // type it holds (0 when empty): publish the wanted type.
    void sync(FxRackRuntime& rack, const ParamStore& store, int base);

    // Frees every retired unit except, while a block is running, those stamped `current`.
    void collectGarbage(std::uint64_t current, bool processing);

    // Empties every slot of the rack and frees its units at once. Only when audio has stopped.
    void releaseAll(FxRackRuntime& rack);
    void releaseSlot(FxSlotRuntime& slot);

    // The rate and block size new units are prepared for; every unit already held is prepared
    // and reset again. Audio stopped.
    void prepare(double sampleRate, int blockSize);

    void setBlockCounter(const std::atomic<std::uint64_t>* blockCounter) noexcept { counter = blockCounter; }
    void setUnitFactory(UnitFactory newFactory) noexcept { factory = newFactory; }

    std::size_t numRetired() const noexcept { return retired.size(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    std::vector<RetiredHolder> retired;
    std::vector<FxSlotRuntime*> knownSlots;
    double sampleRate = 48000.0;
    int blockSize = 512;
    const std::atomic<std::uint64_t>* counter = nullptr;
    UnitFactory factory;
};

} // namespace orrery
