#include "engine/patch/MultiFile.h"

#include "engine/library/UserFolders.h"
#include "engine/multi/Multi.h"
#include "engine/patch/KeptText.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/NumberText.h"
#include "engine/patch/XmlFile.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <cmath>

namespace orrery::PatchIO {

namespace {

constexpr int kMpeBendRangeIndex = kGlobalBase + 10;

bool readsAsTrue(const juce::String& text)
{
    const juce::juce_wchar c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// The file a part's patch came from, as the part keeps it. A path no file system holds, as given
// or once made full, names no file: it is neither kept nor handed to the framework's path code.
std::string keptPatchPath(const juce::String& given)
{
    const std::string full = resolvePatchPath(keptWhole(given, kMaxPathBytes).toStdString());
    return full.size() <= kMaxPathBytes ? full : std::string();
}

} // namespace

std::unique_ptr<juce::XmlElement> multiToXml(Multi& multi, const std::array<PatchData, kNumParts>& records)
{
    const ParamLayout& layout = ParamLayout::get();
    auto e = std::make_unique<juce::XmlElement>(kMultiTag);
    e->setAttribute("version", 1);
    for (int p = 0; p < kNumParts; ++p) {
        auto* part = e->createNewChildElement("Part");
        part->setAttribute("index", p);
        PatchData patch = capture(multi, p);
        const PatchData& record = records[static_cast<std::size_t>(p)];
        patch.takeMetadata(record);
        // The file the part's patch came from, so Revert finds it again after a reload. It
        // belongs to the part, not to the patch: patch files never name their own path. Inside
        // the user patch folder it is kept relative to it, so the project travels.
        if (!record.filePath.empty())
            part->setAttribute("path", juce::String::fromUTF8(portablePatchPath(record.filePath).c_str()));
        part->addChildElement(toXml(patch, multi).release());
        auto* mix = part->createNewChildElement("Mix");
        for (int k = 0; k < kNumMixParams; ++k)
            mix->setAttribute(juce::String(layout.mixDefs[static_cast<std::size_t>(k)].id),
                              static_cast<double>(loadParam(multi.params, p * kParamsPerPart + kPartMixBase + k)));
    }
    auto* global = e->createNewChildElement("Global");
    if (loadParam(multi.params, kMpeBendRangeIndex) != layout.def(kMpeBendRangeIndex).defaultValue)
        global->setAttribute("mpeBendLive", 1);
    // Back to front: prepending is constant time.
    for (int i = kNumParams - 1; i >= kGlobalBase; --i) {
        const float v = loadParam(multi.params, i);
        if (v == layout.def(i).defaultValue)
            continue;
        auto ve = std::make_unique<juce::XmlElement>("V");
        ve->setAttribute("i", juce::String(layout.fullId(i)));
        writeValue(*ve, i, v, multi);
        global->prependChildElement(ve.release());
    }
    return e;
}

int partIndexOf(const juce::XmlElement& partElement)
{
    const int index = partElement.hasAttribute("index") ? partElement.getIntAttribute("index", -1) : -1;
    return index >= 0 && index < kNumParts ? index : -1;
}

void multiFromXml(Multi& multi, const juce::XmlElement& element, std::array<PatchData, kNumParts>& records,
                  ReadReport* report)
{
    const ParamLayout& layout = ParamLayout::get();
    const SoundLock noLock;
    for (const auto* part : childrenWithTag(element, "Part")) {
        const int index = partIndexOf(*part);
        if (index < 0)
            continue;
        if (const auto* patchElement = firstChild(*part, kPatchTag)) {
            PatchData patch = fromXml(*patchElement, multi, report);
            apply(multi, index, patch, noLock);
            // Files written before the path was kept have none: Revert then goes by name,
            // library and category.
            patch.filePath = keptPatchPath(part->getStringAttribute("path"));
            records[static_cast<std::size_t>(index)] = std::move(patch);
        }
        if (const auto* mix = firstChild(*part, "Mix"))
            for (int k = 0; k < kNumMixParams; ++k) {
                const juce::String id(layout.mixDefs[static_cast<std::size_t>(k)].id);
                if (!mix->hasAttribute(id))
                    continue;
                // A value that is no number a parameter holds sets the default, as "nan" does.
                const float value = toFloatOrNaN(doubleAttribute(*mix, id));
                if (!std::isfinite(value) && report != nullptr) {
                    ++report->droppedValues;
                    if (report->badNumbers.size() < 64)
                        report->badNumbers.addIfNotAlreadyThere(id);
                }
                multi.params.set(index * kParamsPerPart + kPartMixBase + k, value);
            }
    }

    multi.params.resetRange(kGlobalBase, kNumParams);
    if (const auto* global = firstChild(element, "Global")) {
        const bool mpeBendLive = readsAsTrue(global->getStringAttribute("mpeBendLive"));
        for (const auto* v : childrenWithTag(*global, "V")) {
            const juce::String id = v->getStringAttribute("i");
            const int index = layout.findByFullId(id.toStdString());
            if (index < 0) {
                if (report != nullptr && report->unknownIds.size() < 64)
                    report->unknownIds.addIfNotAlreadyThere(id);
                continue;
            }
            if (index < kGlobalBase || (index == kMpeBendRangeIndex && !mpeBendLive))
                continue;
            const float value = readValue(*v, index, multi);
            if (!std::isfinite(value)) {
                if (report != nullptr) {
                    ++report->droppedValues;
                    if (report->badNumbers.size() < 64)
                        report->badNumbers.addIfNotAlreadyThere(id);
                }
                continue;
            }
            multi.params.set(index, value);
        }
    }
    multi.syncResources();
}

bool saveMultiToFile(Multi& multi, const std::array<PatchData, kNumParts>& records, const juce::File& file)
{
    return writeXmlFile(*multiToXml(multi, records), file);
}

std::unique_ptr<juce::XmlElement> readMultiFile(const juce::File& file, ReadReport* report)
{
    ReadReport local;
    ReadReport& r = report != nullptr ? *report : local;
    auto xml = parseXmlFile(file, kMaxMultiFileBytes, r.error);
    if (xml == nullptr)
        return nullptr;
    if (!hasTag(*xml, kMultiTag)) {
        r.error = "\"" + file.getFileName() + "\" " + notTheDocument(*xml, kMultiTag);
        return nullptr;
    }
    return xml;
}

bool loadMultiFromFile(const juce::File& file, Multi& multi, std::array<PatchData, kNumParts>& records,
                       ReadReport* report)
{
    const auto xml = readMultiFile(file, report);
    if (xml == nullptr)
        return false;
    multiFromXml(multi, *xml, records, report);
    return true;
}

} // namespace orrery::PatchIO
