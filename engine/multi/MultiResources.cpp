// Resource synchronisation: everything the audio thread needs that cannot be made on it
// (effect units, ambience units, sound sources that must be rendered) is made here, on the
// message thread, and handed over through atomic pointers.
#include "engine/multi/Multi.h"

#include "engine/audio/SampleImport.h"
#include "engine/patch/OutsideFile.h"
#include "fx/FxRegistry.h"

#include <cstring>

namespace orrery {

namespace {

// The effect type a part's ambience uses: "ambience", else "room_reverb", else the first
// reverb of the registry; 0 when there is none.
int findAmbienceType() noexcept
{
    for (const char* id : { "ambience", "room_reverb" }) {
        const int index = fx::findFxTypeIndex(id);
        if (index >= 1)
            return index;
    }
    for (int i = 1; i < fx::fxTypeCount(); ++i) {
        const char* category = fx::getFxTypeInfo(i).category;
        if (category != nullptr && std::strcmp(category, "Reverb") == 0)
            return i;
    }
    return 0;
}

int findParamByName(const fx::FxTypeInfo& info, const char* name) noexcept
{
    for (int i = 0; i < info.numParams; ++i)
        if (info.params[i].name != nullptr && std::strcmp(info.params[i].name, name) == 0)
            return i;
    return -1;
}

} // namespace

void Multi::syncResources()
{
    const std::lock_guard<std::mutex> lock(resourceMutex);
    dsp::SoundSourceLibrary& library = *sourceLibrary;
    for (int p = 0; p < kNumParts; ++p) {
        Part& part = *parts[static_cast<std::size_t>(p)];
        for (int j = 0; j < kNumPartRacks; ++j)
            fxManager.sync(part.racks[j], params, p * kParamsPerPart + kFxRackBase + j * kRackValues);
        if (part.ambience.holder.load(std::memory_order_acquire) == nullptr)
            setupAmbience(part);

        for (int layer = 0; layer < kNumLayers; ++layer)
            for (int zone = 0; zone < kLayerZones; ++zone) {
                const int index = requestedSource[p][layer][zone].load(std::memory_order_acquire);
                const dsp::SoundSource* wanted = nullptr;
                if (index >= 0) {
                    wanted = library.getSource(index);
                    if (wanted == nullptr)
                        library.request(index);  // published by a later pass once rendered
                }
                if (part.sources[layer][zone].load(std::memory_order_acquire) != wanted)
                    part.sources[layer][zone].store(wanted, std::memory_order_release);
            }
    }
    for (int i = 0; i < kNumMultiRacks; ++i)
        fxManager.sync(multiRacks[i], params, kMultiFxBase + i * kRackValues);

    const std::uint64_t counter = blockCounter.load(std::memory_order_seq_cst);
    const bool running = processing.load(std::memory_order_seq_cst);
    fxManager.collectGarbage(counter, running);
    midiLearn.collectGarbage();
    capture.drain();
}

void Multi::setupAmbience(Part& part)
{
    const int index = findAmbienceType();
    if (index < 1)
        return;
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(index);
    if (const int mix = findParamByName(info, "Mix"); mix >= 0) {
        part.ambienceMixParam = mix;
        part.ambienceMixPercent = info.params[mix].max > 1.5f;
    }
    if (const int size = findParamByName(info, "Size"); size >= 0)
        part.ambienceSizeParam = size;
    if (const int decay = findParamByName(info, "Decay"); decay >= 0)
        part.ambienceDecayParam = decay;

    const FxUnitHolder* held = part.ambience.holder.load(std::memory_order_acquire);
    if ((held != nullptr ? held->typeIndex : 0) != index)
        fxManager.publish(part.ambience, index);
}

void Multi::setLayerSourceById(int part, int layer, const std::string& id, int zone)
{
    setLayerSource(part, layer, zone, id.empty() ? -1 : sourceLibrary->findIndexById(id));
}

void Multi::setLayerSource(int part, int layer, int zone, int index)
{
    if (part < 0 || part >= kNumParts || layer < 0 || layer >= kNumLayers || zone < 0 || zone >= kLayerZones)
        return;
    dsp::SoundSourceLibrary& library = *sourceLibrary;
    const dsp::SoundSource* source = nullptr;
    if (index >= 0) {
        source = library.getSource(index);
        if (source == nullptr)
            library.request(index);
    }
    requestedSource[part][layer][zone].store(index < 0 ? -1 : index, std::memory_order_release);
    parts[static_cast<std::size_t>(part)]->sources[layer][zone].store(source, std::memory_order_release);
}

int Multi::sourceIndexFor(const std::string& id)
{
    int index = sourceLibrary->findIndexById(id);
    // A "user:" id the library does not hold yet (saved in an earlier session) is imported
    // again from its file or folder; a path that is gone leaves the zone empty. Only a full path
    // is followed ("~" is no home folder).
    if (index < 0 && id.rfind(kUserSourcePrefix, 0) == 0) {
        const juce::String path = juce::String::fromUTF8(id.c_str() + std::strlen(kUserSourcePrefix));
        if (isFullPath(path)) {
            const juce::File target(path);
            if (target.isDirectory())
                index = importMultisampleFolder(target);
            else if (target.existsAsFile())
                index = importAudioFile(target);
        }
    }
    return index;
}

int Multi::importAudioFile(const juce::File& file, ImportReport* report)
{
    return SampleImport::importAudioFile(*sourceLibrary, file, report);
}

int Multi::importMultisampleFolder(const juce::File& folder, ImportReport* report)
{
    return SampleImport::importMultisampleFolder(*sourceLibrary, folder, report);
}

std::string Multi::getLayerSourceId(int part, int layer, int zone) const
{
    if (part < 0 || part >= kNumParts || layer < 0 || layer >= kNumLayers || zone < 0 || zone >= kLayerZones)
        return {};
    const int index = requestedSource[part][layer][zone].load(std::memory_order_acquire);
    if (index < 0)
        return {};
    return sourceLibrary->getInfo(index).id;
}

} // namespace orrery
