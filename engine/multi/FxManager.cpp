/*
 * Builds effect units, swaps them into rack slots and keeps each replaced unit until no block can
 * still be using it. sync compares the wanted types with the held ones and calls publish, which
 * exchanges the slot's pointer and puts the old holder on the retired list; collectGarbage later
 * frees from that list. The slots seen by publish are remembered so that prepare can reach units
 * already installed, so a slot has to be released before it is destroyed.
 */
#include "engine/multi/FxManager.h"

#include "fx/FxRegistry.h"
#include "params/ParamStore.h"

#include <algorithm>

namespace orrery {

FxManager::FxManager(const std::atomic<std::uint64_t>* blockCounter) noexcept
    : counter(blockCounter)
    , factory(&fx::createFx)
{
}

FxManager::~FxManager()
{
    // Owners empty their slots first (releaseAll); anything still retired goes now.
    for (RetiredHolder& r : retired)
        delete r.holder;
    retired.clear();
}

void FxManager::publish(FxSlotRuntime& slot, int index)
{
    FxUnitHolder* fresh = nullptr;
    // Index 0 or one outside the registry leaves fresh null, and the exchange below then empties
    // the slot.
    if (index >= 1 && index < fx::fxTypeCount()) {
        if (std::unique_ptr<fx::FxUnit> unit = factory != nullptr ? factory(index) : nullptr) {
            unit->prepare(sampleRate, blockSize);
            unit->reset();
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(index);
            for (int i = 0; i < info.numParams; ++i)
                unit->setParam(i, info.params[i].def);
            fresh = new FxUnitHolder { std::move(unit), index };
        }
    }

    if (std::find(knownSlots.begin(), knownSlots.end(), &slot) == knownSlots.end())
        knownSlots.push_back(&slot);

    FxUnitHolder* old = slot.holder.exchange(fresh, std::memory_order_seq_cst);
    if (old != nullptr) {
        // Read after the exchange: if 5 were read before it, block 6 could start and load the old
        // pointer, and a collection during block 6 would free a unit in use.
        const std::uint64_t stamp = counter != nullptr ? counter->load(std::memory_order_seq_cst) : 0;
        retired.push_back({ old, stamp });
    }
}

void FxManager::sync(FxRackRuntime& rack, const ParamStore& store, int base)
{
    for (int s = 0; s < kRackSlots; ++s) {
        const float raw = store.load(base + s * kSlotValues);
        const int wanted = static_cast<int>(raw);
        const FxUnitHolder* held = rack.slots[s].holder.load(std::memory_order_acquire);
        const int heldType = held != nullptr ? held->typeIndex : 0;
        if (wanted != heldType)
            publish(rack.slots[s], wanted);
    }
}

void FxManager::collectGarbage(std::uint64_t current, bool processing)
{
    auto keep = retired.begin();
    for (auto it = retired.begin(); it != retired.end(); ++it) {
        // Kept entries are moved to the front in their order, and the erase below drops the tail.
        if (processing && it->stamp == current) {
            *keep++ = *it;
        } else {
            delete it->holder;
        }
    }
    retired.erase(keep, retired.end());
}

void FxManager::releaseSlot(FxSlotRuntime& slot)
{
    // Bypasses the retired list, so no block may be running here.
    delete slot.holder.exchange(nullptr, std::memory_order_seq_cst);
    knownSlots.erase(std::remove(knownSlots.begin(), knownSlots.end(), &slot), knownSlots.end());
}

void FxManager::releaseAll(FxRackRuntime& rack)
{
    for (FxSlotRuntime& slot : rack.slots)
        releaseSlot(slot);
}

void FxManager::prepare(double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = std::max(newBlockSize, 64);
    for (FxSlotRuntime* slot : knownSlots) {
        FxUnitHolder* held = slot->holder.load(std::memory_order_acquire);
        if (held != nullptr && held->unit != nullptr) {
            held->unit->prepare(sampleRate, blockSize);
            held->unit->reset();
        }
    }
}

} // namespace orrery
