/*
 * Turns a patch into an XML element and back, and keeps that element in files. Writing runs from
 * saveToFile through toXml, where writeValue stores a choice by name and other values as numbers;
 * reading runs from loadFromFile through fromXml, which brings former names up to date and has
 * readValue find the choice again. The Multi supplies the wave bank that wave ids are looked up
 * in. Both directions share text limits and part-relative ids, so a change on one side needs its
 * match on the other. The last functions clean file names and find files already there.
 */
#include "engine/patch/PatchFile.h"

#include "dsp/filter/FilterTypes.h"
#include "dsp/Fnv1a.h"
#include "engine/multi/Multi.h"
#include "engine/patch/KeptText.h"
#include "engine/patch/NumberText.h"
#include "engine/patch/XmlFile.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace orrery::PatchIO {

namespace {

// Bounds each list of ids in a report, so a file full of wrong ids cannot grow it without end;
// droppedValues goes on counting past this.
constexpr int kMaxReportedIds = 64;

// A number read from a file as a float; NaN when it does not fit (the caller drops it).
float readNumber(const juce::String& text) noexcept
{
    return toFloatOrNaN(readDouble(text));
}

bool readsBackAs(const juce::String& text, float value) noexcept
{
    // A text that does not fit a float reads as NaN, which equals nothing, so it counts as a
    // failure here.
    return readNumber(text) == value;
}

// Six decimals, the form every reader of these files knows; a value six decimals cannot hold
// (small or finely set values) gets the shortest text that reads back as the same float.
std::string formatNumber(float value)
{
    // These texts read back as NaN, so fromXml drops the value and the parameter falls back to its
    // default.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0.0f ? "inf" : "-inf");
    // 0.5 becomes "0.500000" and is kept. 0.0000001 becomes "0.000000", which reads as 0, so it
    // goes on to the shortest form, "0.0000001".
    const juce::String six(static_cast<double>(value), 6);
    if (readsBackAs(six, value))
        return six.toStdString();
    char buf[96];
    auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed);
    if (r.ec == std::errc() && readsBackAs(juce::String(buf, static_cast<std::size_t>(r.ptr - buf)), value))
        return std::string(buf, r.ptr);
    // Last resort, used without a read-back check: nine significant digits are enough to tell any
    // two floats apart.
    r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, 9);
    return std::string(buf, r.ptr);
}

bool isChoiceKind(std::uint8_t kind) noexcept
{
    return kind == ParamKind::ModSource || kind == ParamKind::ModTarget;
}

// Name of a modulation choice after renaming a former one.
juce::String currentChoiceName(const juce::String& text, const legacy::FormerNames& former)
{
    if (const char* renamed = legacy::lookup(former.modChoices, text.toStdString()))
        return juce::String::fromUTF8(renamed);
    return text;
}

juce::String str(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

} // namespace

std::string encodeValue(int index, float value, Multi& multi, bool& isText)
{
    isText = false;
    if (index < 0 || index >= kNumParams)
        return formatNumber(value);
    const ParamDef& def = ParamLayout::get().def(index);
    const float rounded = std::round(value);  // halves away from zero
    // Converting a float beyond the int range is undefined, so the size is checked first. The -1
    // used otherwise fails each range test below, and the value is written as a number.
    const bool whole = std::isfinite(rounded) && std::abs(rounded) < 1.0e6f;
    const int n = whole ? static_cast<int>(rounded) : -1;

    const char* id = nullptr;
    std::string name;
    switch (def.kind) {
    case ParamKind::Wave:
        if (n >= 0 && n < multi.waveBank->getNumWaves())
            name = multi.waveBank->getInfo(n).id;
        break;
    case ParamKind::FilterType:
        if (n >= 0 && n < dsp::detail::kNumFilterTypes)
            id = dsp::detail::kTypeDefs[n].id;
        break;
    case ParamKind::FxType:
        if (n >= 0 && n < fx::fxTypeCount())
            id = fx::getFxTypeInfo(n).id;
        break;
    case ParamKind::ModSource:
    case ParamKind::ModTarget:
        if (def.choices != nullptr && n >= 0 && n < static_cast<int>(def.choices->size()))
            name = (*def.choices)[static_cast<std::size_t>(n)];
        break;
    default:
        break;
    }
    if (id != nullptr)
        name = id;
    // A value with no choice behind it, or a choice with an empty name, is written as a number
    // instead, so nothing is lost.
    if (!name.empty()) {
        isText = true;
        return name;
    }
    return formatNumber(value);
}

float decodeValue(int index, const juce::String& text, Multi& multi, const legacy::FormerNames& former)
{
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    const ParamDef& def = ParamLayout::get().def(index);
    switch (def.kind) {
    case ParamKind::Wave:
        // A negative result from any of these three lookups becomes 0, so an id that is not found
        // selects the first entry rather than dropping the value.
        return static_cast<float>(std::max(0, multi.waveBank->findById(text.toStdString())));
    case ParamKind::FilterType:
        return static_cast<float>(std::max(0, dsp::findFilterTypeById(text.toRawUTF8())));
    case ParamKind::FxType:
        return static_cast<float>(std::max(0, fx::findFxTypeIndex(text.toRawUTF8())));
    case ParamKind::ModSource:
    case ParamKind::ModTarget: {
        if (def.choices == nullptr)
            return 0.0f;
        // The first choice of that name wins, so a repeated name resolves to its earliest
        // position; readValue tries the stored position before coming here.
        const std::string name = currentChoiceName(text, former).toStdString();
        for (std::size_t k = 0; k < def.choices->size(); ++k)
            if ((*def.choices)[k] == name)
                return static_cast<float>(k);
        return 0.0f;
    }
    default:
        return readNumber(text);
    }
}

void writeValue(juce::XmlElement& v, int index, float value, Multi& multi)
{
    bool isText = false;
    const std::string text = encodeValue(index, value, multi, isText);
    if (!isText) {
        v.setAttribute("v", str(text));
        return;
    }
    // The presence of "s" is what makes readValue look up a name. A named value has passed
    // encodeValue's range check, so its rounded form fits the int conversion below.
    v.setAttribute("s", str(text));
    // Some choice names repeat ("Spread"); the position tells them apart on reading.
    if (isChoiceKind(ParamLayout::get().def(index).kind))
        v.setAttribute("n", static_cast<int>(std::round(value)));
}

float readValue(const juce::XmlElement& v, int index, Multi& multi, const legacy::FormerNames& former)
{
    if (v.hasAttribute("s")) {
        const juce::String text = v.getStringAttribute("s");
        // The position counts only while the choice there still bears the stored name. With
        // s="Spread" and n=12, choice 12 is taken if it is called "Spread"; if the list has since
        // been reordered, decodeValue goes by the name alone.
        if (index >= 0 && index < kNumParams && v.hasAttribute("n")) {
            const ParamDef& def = ParamLayout::get().def(index);
            const int n = v.getIntAttribute("n", -1);
            if (isChoiceKind(def.kind) && def.choices != nullptr && n >= 0
                && n < static_cast<int>(def.choices->size())
                && (*def.choices)[static_cast<std::size_t>(n)] == currentChoiceName(text, former).toStdString())
                return static_cast<float>(n);
        }
        return decodeValue(index, text, multi, former);
    }
    if (v.hasAttribute("v"))
        return readNumber(v.getStringAttribute("v"));
    // An element with neither attribute sets the parameter to 0, not to its default, and fromXml
    // keeps it as a valid value.
    return 0.0f;
}

std::unique_ptr<juce::XmlElement> toXml(const PatchData& patch, Multi& multi)
{
    const ParamLayout& layout = ParamLayout::get();
    auto e = std::make_unique<juce::XmlElement>(kPatchTag);
    e->setAttribute("version", 1);
    // Texts cut to what a read keeps, however long the record's are (a name typed at any length),
    // so the file reads back with the texts it holds.
    for (const auto& [attribute, text] : { std::pair { "name", &patch.name }, { "category", &patch.category },
                                           { "subCategory", &patch.subCategory }, { "library", &patch.library },
                                           { "author", &patch.author } })
        e->setAttribute(attribute, keptText(str(*text), kMaxNameBytes));
    e->setAttribute("description", keptText(str(patch.description), kMaxDescriptionBytes));
    juce::StringArray tags;
    for (const std::string& t : patch.tags)
        tags.add(str(t));
    e->setAttribute("tags", keptText(tags.joinIntoString(","), kMaxTagsBytes));

    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z) {
            // An absent Source reads back as an empty id, so empty zones need no element. Zone 0
            // is left out below because the reader assumes it, while a missing layer makes the
            // reader skip the element.
            if (patch.sources[l][z].empty())
                continue;
            auto* s = e->createNewChildElement("Source");
            s->setAttribute("layer", l);
            if (z != 0)
                s->setAttribute("zone", z);
            s->setAttribute("id", str(patch.sources[l][z]));
        }

    // The list keeps its order in the file, which matters when an index occurs twice:
    // PatchData::get answers with the first pair.
    auto* values = e->createNewChildElement("Values");
    // Built back to front: prepending is constant time, appending walks the whole list.
    for (auto it = patch.values.rbegin(); it != patch.values.rend(); ++it) {
        const auto [i, v] = *it;
        // An index outside the part block has no part-relative id; written as one it would
        // read back as a different parameter.
        if (i < 0 || i >= kParamsPerPart)
            continue;
        auto ve = std::make_unique<juce::XmlElement>("V");
        // The first three characters are the "p1." that fromXml puts back before its lookup, so
        // the stored id is the same whichever part the patch is loaded into.
        ve->setAttribute("i", str(layout.fullId(i).substr(3)));
        writeValue(*ve, i, v, multi);
        values->prependChildElement(ve.release());
    }
    return e;
}

PatchData fromXml(const juce::XmlElement& element, Multi& multi, ReadReport* report, const legacy::FormerNames& former)
{
    const ParamLayout& layout = ParamLayout::get();
    PatchData p;
    // Each text bounded by keptText and keptWhole as it is read, so that the patch written again
    // reads back.
    auto name = [&](const char* attribute, const char* absent = "") {
        return keptText(element.getStringAttribute(attribute, absent), kMaxNameBytes).toStdString();
    };
    p.name = name("name", "Untitled");
    p.category = name("category", "Uncategorized");
    p.subCategory = name("subCategory");
    p.library = name("library", "User");
    if (const char* renamed = legacy::lookup(former.libraries, p.library))
        p.library = renamed;
    p.author = name("author");
    // Former author names are known only by their hashes. This has to run before the renaming
    // below, which applies only to patches by the factory author; a user's patch that shares a
    // former factory name keeps it.
    if (!p.author.empty())
        for (std::uint64_t h : former.authors)
            if (h == dsp::fnv1a64(p.author))
                p.author = legacy::kFactoryAuthor;
    if (p.author == legacy::kFactoryAuthor) {
        if (const char* renamed = legacy::lookup(former.patches, p.name))
            p.name = renamed;
        // Subcategories go through the patch-name table too.
        if (const char* renamed = legacy::lookup(former.patches, p.subCategory))
            p.subCategory = renamed;
    }
    p.description = keptText(element.getStringAttribute("description"), kMaxDescriptionBytes).toStdString();
    juce::StringArray tags;
    // Tokens are trimmed and blank ones skipped: "warm, ,pad" gives "warm" and "pad".
    tags.addTokens(keptText(element.getStringAttribute("tags"), kMaxTagsBytes), ",", "");
    for (const juce::String& t : tags)
        if (const juce::String trimmed = t.trim(); trimmed.isNotEmpty())
            p.tags.push_back(trimmed.toStdString());

    for (const auto* s : childrenWithTag(element, "Source")) {
        // Unlike the value list, a repeated layer and zone takes the last element's id.
        const int layer = s->getIntAttribute("layer", -1);
        const int zone = s->getIntAttribute("zone", 0);
        // A longer id names no file, and its path is not handed on to be looked for.
        if (layer >= 0 && layer < kNumLayers && zone >= 0 && zone < kLayerZones)
            p.sources[layer][zone] = keptWhole(s->getStringAttribute("id"), kMaxSourceIdBytes).toStdString();
    }

    if (const auto* values = firstChild(element, "Values")) {
        for (const auto* v : childrenWithTag(*values, "V")) {
            const juce::String id = v->getStringAttribute("i");
            const int index = layout.findByFullId(("p1." + id).toStdString());
            if (index < 0) {
                if (report != nullptr && report->unknownIds.size() < kMaxReportedIds)
                    report->unknownIds.addIfNotAlreadyThere(id);
                continue;
            }
            // Parameters from kPatchParamEnd on are not part of a patch: their value is not even
            // read, and they count as dropped without being listed as bad numbers.
            const float value = index < kPatchParamEnd ? readValue(*v, index, multi, former) : 0.0f;
            if (index >= kPatchParamEnd || !std::isfinite(value)) {
                if (report != nullptr) {
                    ++report->droppedValues;
                    if (index < kPatchParamEnd && report->badNumbers.size() < kMaxReportedIds)
                        report->badNumbers.addIfNotAlreadyThere(id);
                }
                continue;
            }
            // Appended without a search through set, which would walk the list for each value; of
            // a repeated id, the first value is the one get returns.
            p.values.emplace_back(index, value);
        }
    }
    return p;
}

bool saveToFile(const PatchData& patch, Multi& multi, const juce::File& file, juce::String* why)
{
    return writeXmlFile(*toXml(patch, multi), file, why);
}

bool loadFromFile(const juce::File& file, Multi& multi, PatchData& out, ReadReport* report)
{
    ReadReport local;
    // The parser needs somewhere to put its error even when the caller wants no report.
    ReadReport& r = report != nullptr ? *report : local;
    auto xml = parseXmlFile(file, kMaxPatchFileBytes, r.error);
    if (xml == nullptr)
        return false;
    if (!hasTag(*xml, kPatchTag)) {
        r.error = "\"" + file.getFileName() + "\" " + notTheDocument(*xml, kPatchTag);
        return false;
    }
    // Built aside and moved into `out` only at the end, so a refused file leaves the caller's
    // patch as it was.
    PatchData p = fromXml(*xml, multi, &r);
    // The path is where the file was found; the element carries none.
    p.filePath = file.getFullPathName().toStdString();
    p.factory = false;
    out = std::move(p);
    return true;
}

juce::String legalFileName(const juce::String& typed)
{
    juce::String legal;
    // Control characters are left out as well, since a name holding a line break or tab is hard to
    // show or type.
    for (const juce::juce_wchar c : juce::File::createLegalFileName(typed))
        if (c >= 0x20 && c != 0x7f)
            legal += c;
    legal = trimFileName(legal);
    // A leading dot would hide the file on Unix systems. A name made only of dots and spaces ends
    // up empty, which callers must expect.
    while (legal.startsWithChar('.') || legal.startsWithChar(' '))
        legal = legal.substring(1);
    // Room for a number and the extension within every file system's 255 bytes.
    while (legal.getNumBytesAsUTF8() > 200)
        legal = legal.dropLastCharacters(1);
    // The cut drops whole characters, so none is split: 70 characters of three bytes each, 210
    // bytes, come down to 66, 198 bytes. It can leave a dot or space at the end, hence the second
    // trim.
    return trimFileName(legal);
}

juce::String trimFileName(const juce::String& typed)
{
    juce::String name = typed.trim();
    // Dots and spaces can alternate, so both are stripped until neither is left: "Take. ." becomes
    // "Take.", then "Take".
    while (name.endsWithChar('.') || name.endsWithChar(' '))
        name = name.dropLastCharacters(1).trimEnd();
    return name;
}

juce::Array<juce::File> spellingsOnDisk(const juce::File& file)
{
    juce::Array<juce::File> found;
    if (file.exists())
        found.add(file);
    const juce::String stem = file.getFileNameWithoutExtension();
    const juce::String extension = file.getFileExtension();
    // Twins differ from the file only in the letter case of the extension, so without one there
    // are none to look for.
    if (extension.isEmpty())
        return found;
    // Where letter case is ignored the listing shows the file itself under its stored name: the
    // same file on disk is no twin.
    const juce::uint64 self = found.isEmpty() ? 0 : file.getFileIdentifier();
    juce::Array<juce::File> twins;
    // The pattern matches too much: for "Pad.ext" it also finds "Pad.old.ext", whose stem is
    // "Pad.old". The exact comparison of stem and extension sorts those out.
    for (const juce::File& f : file.getParentDirectory().findChildFiles(juce::File::findFiles, false, stem + ".*"))
        if (f != file && f.getFileNameWithoutExtension() == stem && f.getFileExtension().equalsIgnoreCase(extension)
            && (self == 0 || f.getFileIdentifier() != self))
            twins.add(f);
    // A folder listing comes in no fixed order; sorting makes the first twin, which fileSavedOver
    // may pick, the same on each run.
    std::sort(twins.begin(), twins.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName().compare(b.getFileName()) < 0; });
    found.addArray(twins);
    return found;
}

juce::File fileSavedOver(const juce::File& file, const juce::File& chosen)
{
    const juce::Array<juce::File> there = spellingsOnDisk(file);
    // The file the user picked wins if it is one of the spellings. Otherwise it is the exact name
    // if that exists, else the first twin; an empty File means nothing would be overwritten.
    if (there.contains(chosen))
        return chosen;
    return there.isEmpty() ? juce::File() : there.getFirst();
}

} // namespace orrery::PatchIO
