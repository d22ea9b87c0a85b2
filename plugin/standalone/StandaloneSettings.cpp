#include "plugin/standalone/StandaloneSettings.h"

#include "engine/patch/XmlFile.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orrery {

namespace {

// Where the settings are written: a settings file kept as a link (into a dotfiles folder, say)
// stays one, and the file it leads to is replaced; a link's own path otherwise. A link that leads
// nowhere is set aside by load() before anything is saved.
juce::File writtenFile(const juce::File& settingsFile)
{
    if (!settingsFile.isSymbolicLink())
        return settingsFile;
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::path(settingsFile.getFullPathName().toStdString()), error);
    if (error || target.empty())
        return settingsFile;
    return juce::File(juce::String(target.string()));
}

// True unless an element of the tree holds text followed by an element. The framework's writer,
// in the single-line form PropertySet keeps elements in, writes a null line ending before such an
// element and crashes (JUCE 7.0.5). Neither the framework nor the program writes such a value, and
// the window writes its device setup again as it closes, from the tree the framework parsed out of
// the kept text: so the shape is refused, not written another way.
bool writesOnOneLine(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child : element.getChildIterator()) {
        if (child->isTextElement()) {
            afterText = true;
        } else if (afterText || !writesOnOneLine(*child)) {
            return false;
        }
    }
    return true;
}

// The text the framework's writer makes of an element: what PropertySet::setValue keeps for an
// element, and the only text "audioSetup" may hold when it reaches the framework's parser. Nothing
// for an element the writer cannot write on one line.
std::optional<juce::String> elementText(const juce::XmlElement& element)
{
    if (!writesOnOneLine(element))
        return std::nullopt;
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// True when every element and attribute name in the tree is a valid XML name by the framework's
// rule. The text kept is parsed again by the framework's parser when the program reads its device
// setup back, so a name outside that rule, which the project's reader may take, is not kept: the
// framework's parser would refuse it or read it otherwise.
bool namesAreValid(const juce::XmlElement& element)
{
    if (element.isTextElement())
        return true;
    if (!juce::XmlElement::isValidXmlName(element.getTagName()))
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (!juce::XmlElement::isValidXmlName(element.getAttributeName(i)))
            return false;
    for (const auto* child : element.getChildIterator())
        if (!namesAreValid(*child))
            return false;
    return true;
}

// The value the set keeps for a key, or nothing when the file's text breaks the key's rule.
using Accept = std::optional<juce::String> (*)(const juce::String& text);

std::optional<juce::String> anyText(const juce::String& text) { return text; }

// A whole number that fits an int: the window reads its position with the framework's integer
// reader, which wraps on longer numbers.
std::optional<juce::String> wholeNumber(const juce::String& text)
{
    const juce::String digits = text.startsWithChar('-') ? text.substring(1) : text;
    if (digits.isEmpty() || digits.length() > 10 || !digits.containsOnly("0123456789"))
        return std::nullopt;
    const juce::int64 value = text.getLargeIntValue();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return text;
}

std::optional<juce::String> flag(const juce::String& text)
{
    for (const char* written : { "0", "1", "true", "false" })
        if (text.equalsIgnoreCase(written))
            return text;
    return std::nullopt;
}

// The framework's base64 text, "<byte count>.<characters>": its decoder allocates the count before
// it reads a character (a negative count throws), so the characters must be able to hold it (six
// bits each). Empty is fine: the window then restores nothing.
std::optional<juce::String> base64(const juce::String& text)
{
    if (text.isEmpty())
        return text;
    const int dot = text.indexOfChar('.');
    const juce::String count = text.substring(0, dot);
    if (dot <= 0 || dot > 10 || !count.containsOnly("0123456789"))
        return std::nullopt;
    const juce::int64 characters = text.length() - dot - 1;
    if (count.getLargeIntValue() * 8 > characters * 6)
        return std::nullopt;
    return text;
}

// Empty (no device setup kept), or an element the project's reader accepts, kept as the
// framework's writer writes it again.
std::optional<juce::String> element(const juce::String& text)
{
    if (text.isEmpty())
        return text;
    juce::String error;
    const auto parsed = parseXmlUtf8(text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
    if (parsed == nullptr || !namesAreValid(*parsed))
        return std::nullopt;
    return elementText(*parsed);
}

struct SettingKey {
    const char* name;
    Accept accept;
    const char* mustBe;   // what the reason says the value is not
};

// Every key the framework's standalone window reads back, with the rule its value must meet.
constexpr SettingKey kSettingKeys[] = {
    { .name = "audioSetup", .accept = &element, .mustBe = "an audio device setup" },
    { .name = "filterState", .accept = &base64, .mustBe = "a whole plug-in state" },
    { .name = "windowX", .accept = &wholeNumber, .mustBe = "a whole number" },
    { .name = "windowY", .accept = &wholeNumber, .mustBe = "a whole number" },
    { .name = "shouldMuteInput", .accept = &flag, .mustBe = "0 or 1" },
    { .name = "lastStateFile", .accept = &anyText, .mustBe = "text" },
};

// Keys not listed are kept as text for a later build that reads them, the first kMaxOtherKeys of
// them (far more than any build writes); nothing here reads them. The rest are dropped, so a file
// of a quarter of a million keys is read once and written back with a few.
constexpr SettingKey kOtherKey = { .name = "", .accept = &anyText, .mustBe = "text" };
constexpr std::size_t kMaxOtherKeys = 64;

const SettingKey& findKey(const juce::String& name)
{
    for (const SettingKey& key : kSettingKeys)
        if (name == key.name)
            return key;
    return kOtherKey;
}

// The values kept from the file, in its order, each key once with its last value; or the reason
// the file cannot be taken (naming the file, not its folder). Time and memory follow the file:
// each key is looked up once, in a hash table of the kept ones.
struct ReadValues {
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String reason;
};

ReadValues readValues(const juce::File& file)
{
    ReadValues read;
    const juce::String name = "\"" + file.getFileName() + "\"";
    const auto refuse = [&](const juce::String& why) {
        read.values.clear();
        read.reason = name + " " + why;
        return read;
    };
    // A link to nothing is told as such by the reader of outside files.
    const auto doc = parseXmlFile(file, kMaxSettingsBytes, read.reason);
    if (doc == nullptr)
        return read;
    if (doc->getTagName() != "PROPERTIES")
        return refuse("is not a settings file of this program");
    std::unordered_map<juce::String, std::size_t> kept;
    std::size_t others = 0;
    for (const auto* value : doc->getChildIterator()) {
        if (value->getTagName() != "VALUE")
            return refuse("is not a settings file of this program");
        const juce::String key = value->getStringAttribute("name");
        if (key.isEmpty())
            return refuse("is damaged: a setting has no name");
        const juce::String setting = "the setting \"" + key + "\"";
        // An element value is the VALUE's one child; any other value is its "val" attribute.
        const juce::XmlElement* child = value->getFirstChildElement();
        if (child != nullptr && (child->isTextElement() || child->getNextElement() != nullptr))
            return refuse("is damaged: " + setting + " holds more than one value");
        const auto text = child != nullptr ? elementText(*child) : value->getStringAttribute("val");
        if (!text)
            return refuse("is damaged: " + setting + " holds a value this program cannot write back");
        const SettingKey& rule = findKey(key);
        auto accepted = rule.accept(*text);
        if (!accepted)
            return refuse("is damaged: " + setting + " is not " + rule.mustBe);
        if (const auto at = kept.find(key); at != kept.end()) {
            read.values[at->second].second = std::move(*accepted);
        } else if (&rule != &kOtherKey || others++ < kMaxOtherKeys) {
            kept.emplace(key, read.values.size());
            read.values.emplace_back(key, std::move(*accepted));
        }
    }
    return read;
}

} // namespace

StandaloneSettings::StandaloneSettings(juce::File file) : settingsFile(std::move(file)) {}

juce::File StandaloneSettings::defaultFile(const juce::String& programName)
{
    // The framework's standalone program names its file this way; asking it for the name reads
    // nothing.
    juce::PropertiesFile::Options options;
    options.applicationName = programName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options.getDefaultFile();
}

StandaloneSettings::LoadResult StandaloneSettings::load()
{
    const juce::ScopedValueSetter<bool> quiet(loading, true);
    clear();
    changed = false;
    mayWrite = true;
    LoadResult result;
    if (!settingsFile.exists() && !settingsFile.isSymbolicLink())
        return result;

    const ReadValues read = readValues(settingsFile);
    if (read.reason.isEmpty()) {
        for (const auto& [key, value] : read.values)
            setValue(key, value);
        return result;
    }
    result.setAside = true;
    result.reason = read.reason;
    // The path itself is renamed, whatever it names: a link to nothing too, which the framework's
    // move refuses, never onto another such link.
    juce::File aside = settingsFile.getSiblingFile(settingsFile.getFileName() + ".unreadable");
    for (int n = 2; aside.exists() || aside.isSymbolicLink(); ++n)
        aside = settingsFile.getSiblingFile(settingsFile.getFileName() + " (" + juce::String(n) + ").unreadable");
    if (std::rename(settingsFile.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
        result.setAsideAs = aside;
    else
        mayWrite = false;   // keep the user's file as it is
    return result;
}

bool StandaloneSettings::save()
{
    if (!mayWrite)
        return false;
    if (!changed && settingsFile.existsAsFile())
        return true;
    juce::XmlElement doc("PROPERTIES");
    {
        const juce::ScopedLock sl(getLock());
        const juce::StringPairArray& values = getAllProperties();
        // Prepended from the last: the framework appends a child by walking every child before it.
        for (int i = values.size(); --i >= 0;) {
            auto* value = new juce::XmlElement("VALUE");
            doc.prependChildElement(value);
            value->setAttribute("name", values.getAllKeys()[i]);
            const juce::String& text = values.getAllValues()[i];
            // As the framework's file keeps them: an element as a child, any other text as "val"
            // (an element the reader refuses as a child, text followed by an element, as well).
            // A child only when the reader makes the same text of it again.
            juce::String error;
            auto parsed = text.startsWithChar('<') ? parseXmlUtf8(text.toRawUTF8(), text.getNumBytesAsUTF8(), error) : nullptr;
            if (parsed != nullptr && elementText(*parsed) == text)
                value->addChildElement(parsed.release());
            else
                value->setAttribute("val", text);
        }
    }
    if (!writeXmlFile(doc, writtenFile(settingsFile)))
        return false;
    changed = false;
    return true;
}

juce::String StandaloneSettings::describe(const LoadResult& result, bool withPath)
{
    if (!result.setAside)
        return {};
    if (result.setAsideAs == juce::File())
        return result.reason + ". It could not be set aside, so it stays as it was; the program starts with default"
                               " settings and does not save them.";
    const juce::File& aside = result.setAsideAs;
    return result.reason + ". It was set aside as \"" + (withPath ? aside.getFullPathName() : aside.getFileName())
         + "\"; the program starts with default settings.";
}

void StandaloneSettings::propertyChanged()
{
    if (!loading)
        changed = true;
}

} // namespace orrery
