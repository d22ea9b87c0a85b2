// The processor's edits of the MIDI-learn table, the host automation slots, a part's modulation
// matrix and a rack's units: the tables and routes a restore replaces, which the editor changes
// only through these.
#include "engine/processor/OrreryProcessor.h"

#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <algorithm>

namespace orrery {

namespace {

constexpr int kModSourceField = 0;
constexpr int kModTargetField = 3;
constexpr int kModDepthField = 4;
constexpr int kModOnField = 7;
constexpr int kFxTypeField = 0;
constexpr int kFxBypassField = 1;
constexpr int kFxFirstParamField = 2;

// True for the flat index of a rack's first field: one of a part's six racks or a multi rack.
bool isRackBase(int index)
{
    if (index >= kMultiFxBase && index < kNumParams)
        return (index - kMultiFxBase) % kFxParamsPerRack == 0;
    if (index < 0 || index >= kNumParts * kParamsPerPart)
        return false;
    const int within = index % kParamsPerPart - kFxRackBase;
    return within >= 0 && within < kFxRacksPerPart * kFxParamsPerRack && within % kFxParamsPerRack == 0;
}

} // namespace

// ---- MIDI learn -----------------------------------------------------------------------------------

void OrreryProcessor::armMidiLearn(int param)
{
    multi.learnRequest.store(param >= 0 && param < kNumParams ? param : -1, std::memory_order_release);
}

int OrreryProcessor::armedMidiLearn() const noexcept
{
    return multi.learnRequest.load(std::memory_order_acquire);
}

bool OrreryProcessor::editMidiMapping(std::optional<LearnEntry> before, std::optional<LearnEntry> after)
{
    return replaceMapping(multi, before, after);
}

void OrreryProcessor::forgetMidiLearn(int param)
{
    LearnEntry mapping;
    mapping.param = param;
    editMidiMapping(mapping, std::nullopt);
}

void OrreryProcessor::clearMidiLearn()
{
    for (const LearnEntry& e : activeMappings(multi))
        replaceMapping(multi, e, std::nullopt);
}

int OrreryProcessor::applyControllerProfile(const std::vector<int>& ccs, const std::vector<int>& params)
{
    const LearnLayout table = readLearnTable(multi);
    const std::size_t n = std::min(ccs.size(), params.size());
    // What stays: everything but the mappings of the profile's controllers on any channel; then
    // the profile's controls, which take over a kept mapping of the same parameter.
    std::vector<LearnEntry> next;
    for (const LearnEntry& e : activeEntries(table))
        if (!(e.channel == 0 && std::find(ccs.begin(), ccs.begin() + static_cast<std::ptrdiff_t>(n), e.cc)
                                    != ccs.begin() + static_cast<std::ptrdiff_t>(n)))
            next.push_back(e);
    for (std::size_t i = 0; i < n; ++i)
        next.push_back({ ccs[i], 0, params[i], 0.0f, 1.0f });
    writeMappings(multi, next, table);

    const std::vector<LearnEntry> after = activeMappings(multi);
    int mapped = 0;
    for (std::size_t i = 0; i < n; ++i)
        mapped += std::any_of(after.begin(), after.end(),
                              [&](const LearnEntry& e) { return e.cc == ccs[i] && e.channel == 0 && e.param == params[i]; })
                      ? 1
                      : 0;
    return mapped;
}

// ---- host automation ------------------------------------------------------------------------------

int OrreryProcessor::automationSlotOf(int param) const noexcept
{
    if (param < 0)
        return -1;
    for (std::size_t s = 0; s < autoParams.size(); ++s)
        if (autoParams[s]->boundIndex.load(std::memory_order_acquire) == param)
            return static_cast<int>(s);
    return -1;
}

int OrreryProcessor::automationBinding(int slot) const noexcept
{
    if (slot < 0 || slot >= static_cast<int>(autoParams.size()))
        return -1;
    const int index = autoParams[static_cast<std::size_t>(slot)]->boundIndex.load(std::memory_order_acquire);
    return index >= 0 ? index : -1;
}

int OrreryProcessor::assignHostAutomation(int param)
{
    if (param < 0 || param >= kNumParams)
        return -1;
    if (const int bound = automationSlotOf(param); bound >= 0)
        return bound;
    int slot = -1;
    for (std::size_t s = 0; s < autoParams.size() && slot < 0; ++s) {
        BridgeParam& p = *autoParams[s];
        if (p.boundIndex.load(std::memory_order_acquire) < 0) {
            p.boundIndex.store(param, std::memory_order_release);
            p.value.store(ParamLayout::get().def(param).toNormalised(loadParam(multi.params, param)),
                          std::memory_order_release);
            p.lastSent.store(-1.0f, std::memory_order_relaxed);
            slot = static_cast<int>(s);
        }
    }
    if (slot >= 0)
        updateHostDisplay(juce::AudioProcessor::ChangeDetails().withParameterInfoChanged(true));
    return slot;
}

void OrreryProcessor::removeHostAutomation(int param)
{
    unbindAutomationSlot(automationSlotOf(param), param);
}

bool OrreryProcessor::unbindAutomationSlot(int slot, int param)
{
    if (param < 0 || automationBinding(slot) != param)
        return false;
    BridgeParam& p = *autoParams[static_cast<std::size_t>(slot)];
    p.boundIndex.store(-1, std::memory_order_release);
    p.lastSent.store(-1.0f, std::memory_order_relaxed);
    updateHostDisplay(juce::AudioProcessor::ChangeDetails().withParameterInfoChanged(true));
    return true;
}

void OrreryProcessor::clearHostAutomation()
{
    for (int s = 0; s < static_cast<int>(autoParams.size()); ++s)
        unbindAutomationSlot(s, automationBinding(s));
}

// ---- modulation routes ----------------------------------------------------------------------------

int OrreryProcessor::addModRoute(int part, int source, int destination)
{
    if (part < 0 || part >= kNumParts || source < 1 || destination < 1)
        return -1;
    for (int s = 0; s < kModSlots; ++s) {
        if (loadParam(multi.params, modSlotParamIndex(part, s, kModSourceField)) < 1.0f
            && loadParam(multi.params, modSlotParamIndex(part, s, kModTargetField)) < 1.0f) {
            uiSetParam(modSlotParamIndex(part, s, kModSourceField), static_cast<float>(source));
            uiSetParam(modSlotParamIndex(part, s, kModTargetField), static_cast<float>(destination));
            uiSetParam(modSlotParamIndex(part, s, kModDepthField), kNewModDepth);
            uiSetParam(modSlotParamIndex(part, s, kModOnField), 1.0f);
            return s;
        }
    }
    return -1;
}

// ---- racks ----------------------------------------------------------------------------------------

bool OrreryProcessor::moveRackUnit(int rackBase, int slot, int direction)
{
    const int other = slot + direction;
    if (!isRackBase(rackBase) || slot < 0 || slot >= kFxSlotsPerRack || other < 0 || other >= kFxSlotsPerRack)
        return false;
    for (int k = 0; k < kFxSlotParams; ++k) {
        const int a = rackBase + slot * kFxSlotParams + k;
        const int b = rackBase + other * kFxSlotParams + k;
        const float va = loadParam(multi.params, a);
        const float vb = loadParam(multi.params, b);
        uiSetParam(a, vb);
        uiSetParam(b, va);
    }
    multi.syncResources();
    return true;
}

void OrreryProcessor::copyRack(int rackBase)
{
    if (!isRackBase(rackBase))
        return;
    std::vector<float> copied(static_cast<std::size_t>(kFxParamsPerRack));
    for (int j = 0; j < kFxParamsPerRack; ++j)
        copied[static_cast<std::size_t>(j)] = loadParam(multi.params, rackBase + j);
    rackClipboard = std::move(copied);
}

bool OrreryProcessor::pasteRack(int rackBase)
{
    if (!isRackBase(rackBase) || rackClipboard.size() != static_cast<std::size_t>(kFxParamsPerRack))
        return false;
    for (int j = 0; j < kFxParamsPerRack; ++j)
        uiSetParam(rackBase + j, rackClipboard[static_cast<std::size_t>(j)]);
    multi.syncResources();
    return true;
}

void OrreryProcessor::clearRack(int rackBase)
{
    if (!isRackBase(rackBase))
        return;
    const fx::FxTypeInfo& none = fx::getFxTypeInfo(0);
    for (int s = 0; s < kFxSlotsPerRack; ++s) {
        const int first = rackBase + s * kFxSlotParams;
        uiSetParam(first + kFxTypeField, 0.0f);
        for (int j = 0; j < fx::kMaxFxParams; ++j)
            uiSetParam(first + kFxFirstParamField + j, j < none.numParams ? none.params[j].def : 0.0f);
        uiSetParam(first + kFxBypassField, 0.0f);
    }
    multi.syncResources();
}

bool OrreryProcessor::rackCopied() const noexcept
{
    return rackClipboard.size() == static_cast<std::size_t>(kFxParamsPerRack);
}

} // namespace orrery
