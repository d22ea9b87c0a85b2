#include "plugin/standalone/StandaloneSettings.h"

#include "engine/patch/OutsideFile.h"
#include "engine/patch/TextBytes.h"
#include "engine/patch/XmlFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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
// them (far more than any build writes) whose names are at most kMaxOtherKeyBytes long (far longer
// than any build's); nothing here reads them. The rest are dropped unread, so a file of a million
// keys is read once and written back with a few. The set finds a key by comparing it with every
// key it holds, so names of no bound that begin alike would cost the square of their length.
constexpr SettingKey kOtherKey = { .name = "", .accept = &anyText, .mustBe = "text" };
constexpr std::size_t kMaxOtherKeys = 64;
constexpr std::size_t kMaxOtherKeyBytes = 1024;

const SettingKey& findKey(std::string_view name)
{
    for (const SettingKey& key : kSettingKeys)
        if (name == key.name)
            return key;
    return kOtherKey;
}

// A setting's name as a reason shows it: no control character, and at most a line long.
juce::String shownKey(const std::string& key)
{
    constexpr int kMostShown = 40;
    juce::String shown;
    for (const juce::juce_wchar c : juce::String::fromUTF8(key.data(), static_cast<int>(key.size()))) {
        if (shown.length() == kMostShown)
            return shown + juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"));
        shown += c < 0x20 || c == 0x7f ? static_cast<juce::juce_wchar>(0xfffd) : c;
    }
    return shown;
}

// The markup of the document, read once from the front as the project's XML reader reads it
// (XmlFile.h): the same names, attributes, comments, processing instructions, CDATA sections
// and references, the same nesting bound, the first of repeated attributes. Nothing is built of
// what is read but the values kept: the names of the settings, and the values of those kept. An
// element value kept is handed to the project's reader as the text it is, which builds its tree.
constexpr bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr bool isNameStart(char c) noexcept
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

constexpr bool isNameChar(char c) noexcept
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether every "&" of the text begins a reference to a character: one of the five named ones
// (letter case ignored) or a number. With `out`, the text is appended to it, each reference as its
// character. Each byte is looked at once: a reference ends at the first ';' after it.
bool decodeReferences(std::string_view text, std::string* out)
{
    for (std::size_t from = 0;;) {
        const std::size_t amp = text.find('&', from);
        if (out != nullptr)
            out->append(text.substr(from, amp == std::string_view::npos ? std::string_view::npos : amp - from));
        if (amp == std::string_view::npos)
            return true;
        const std::size_t semicolon = text.find(';', amp + 1);
        if (semicolon == std::string_view::npos)
            return false;
        const std::string_view body = text.substr(amp + 1, semicolon - amp - 1);
        const std::uint32_t c = referencedCharacter(body);
        if (c == 0)
            return false;
        if (out != nullptr)
            appendUtf8(*out, c);
        from = semicolon + 1;
    }
}

// True when the text, its references read, is white space as the framework tells it (such text
// between elements is no value).
bool isWhiteSpaceText(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), isSpace))
        return true;
    std::string decoded;
    return decodeReferences(text, &decoded)
        && !juce::String::fromUTF8(decoded.data(), static_cast<int>(decoded.size())).containsNonWhitespaceChars();
}

// The values kept from a settings file, in its order, each key once with its last value; or why
// the file cannot be read, in a user's words, to follow the file's name. The time taken follows
// the file's bytes whatever they hold: each key is looked up among at most 70 kept ones, by its
// whole text, and a value dropped is only read past.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view utf8) : text(utf8) {}

    bool read()
    {
        if (!skipProlog())
            return false;
        std::string_view rootName;
        bool empty = false;
        if (!startTag(rootName, empty, [](std::string_view, std::string_view) {}))
            return false;
        if (rootName != "PROPERTIES")
            return notSettings();
        if (empty)
            return true;
        // Nothing after the document element is read: the settings are whole once it closes.
        for (;;) {
            if (!passWhiteSpace())
                return false;
            if (at == text.size())
                return breaksOff();
            if (startsWith("</"))
                return endTag(rootName);
            if (startsWith("<!--") || startsWith("<?")) {
                if (!skipCommentOrInstruction())
                    return false;
            } else if (startsWith("<!")) {
                return notSettings();  // a CDATA section or a declaration: no setting
            } else if (!value()) {
                return false;
            }
        }
    }

    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String why;

private:
    using Names = std::array<std::string_view, kMaxXmlDepth>;

    bool startsWith(std::string_view s) const { return text.compare(at, s.size(), s) == 0; }

    std::size_t lineOf(std::size_t offset) const
    {
        return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    }

    bool fail(const juce::String& reason)
    {
        why = reason;
        return false;
    }
    bool notSettings() { return fail("is not a settings file of this program"); }
    bool damaged(const char* what, std::size_t offset)
    {
        return fail("is damaged: it has " + juce::String(what) + " on line " + juce::String(lineOf(offset)));
    }
    bool breaksOff() { return fail("is damaged: it breaks off before its settings end"); }

    // Passes the text up to the next tag; false when it is more than white space, which is no
    // setting.
    bool passWhiteSpace()
    {
        const std::size_t textAt = at;
        while (at < text.size() && text[at] != '<')
            ++at;
        return isWhiteSpaceText(text.substr(textAt, at - textAt)) || notSettings();
    }

    // White space, comments and processing instructions up to the document element; CDATA
    // sections too, which the XML reader passes by there.
    bool skipProlog()
    {
        for (;;) {
            if (!passWhiteSpace())
                return false;
            if (at == text.size())
                return fail("is empty");
            if (startsWith("<!--") || startsWith("<?")) {
                if (!skipCommentOrInstruction())
                    return false;
            } else if (startsWith("<![CDATA[")) {
                if (!skipCdata())
                    return false;
            } else if (startsWith("<!")) {
                return notSettings();  // a document type declaration
            } else {
                return true;
            }
        }
    }

    bool skipCdata()
    {
        const std::size_t end = text.find("]]>", at + 9);
        if (end == std::string_view::npos)
            return breaksOff();
        at = end + 3;
        return true;
    }

    // A comment or a processing instruction, which begins at `at`.
    bool skipCommentOrInstruction()
    {
        const bool comment = startsWith("<!--");
        std::size_t from = at + (comment ? 4 : 2);
        if (!comment) {
            if (from == text.size() || !isNameStart(text[from]))
                return damaged("a broken tag", at);
            while (from < text.size() && isNameChar(text[from]))
                ++from;
        }
        const std::size_t end = text.find(comment ? "-->" : "?>", from);
        if (end == std::string_view::npos)
            return breaksOff();
        at = end + (comment ? 3 : 2);
        return true;
    }

    std::string_view name()
    {
        const std::size_t from = at;
        if (at < text.size() && isNameStart(text[at]))
            while (++at < text.size() && isNameChar(text[at])) {
            }
        return text.substr(from, at - from);
    }

    // The start tag at `at`; `attribute` gets each attribute's name and raw value, whose
    // references are known to name characters. `empty` for a tag that closes itself.
    template <typename OnAttribute>
    bool startTag(std::string_view& tag, bool& empty, OnAttribute&& attribute)
    {
        const std::size_t tagAt = at++;
        tag = name();
        if (tag.empty())
            return at >= text.size() ? breaksOff() : damaged("a broken tag", tagAt);
        for (bool spaced = false;; spaced = false) {
            while (at < text.size() && isSpace(text[at])) {
                ++at;
                spaced = true;
            }
            if (at == text.size())
                return breaksOff();
            if (text[at] == '>' || startsWith("/>")) {
                empty = text[at] == '/';
                at += empty ? 2 : 1;
                return true;
            }
            if (!spaced)
                return damaged("a broken tag", tagAt);
            const std::string_view attributeName = name();
            if (attributeName.empty())
                return damaged("a broken tag", tagAt);
            while (at < text.size() && isSpace(text[at]))
                ++at;
            if (at == text.size() || text[at] != '=')
                return at == text.size() ? breaksOff() : damaged("a broken tag", tagAt);
            ++at;
            while (at < text.size() && isSpace(text[at]))
                ++at;
            if (at == text.size() || (text[at] != '"' && text[at] != '\''))
                return at == text.size() ? breaksOff() : damaged("a broken tag", tagAt);
            const std::size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos)
                return breaksOff();
            const std::string_view raw = text.substr(at + 1, close - at - 1);
            if (!decodeReferences(raw, nullptr))
                return damaged("an \"&\" that stands for no character", at);
            at = close + 1;
            attribute(attributeName, raw);
        }
    }

    // The end tag at `at`, which must close `tag`.
    bool endTag(std::string_view tag)
    {
        const std::size_t tagAt = at;
        at += 2;
        if (name() != tag)
            return at >= text.size() ? breaksOff() : damaged("a closing tag that does not match its opening tag", tagAt);
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at == text.size())
            return breaksOff();
        if (text[at] != '>')
            return damaged("a broken tag", tagAt);
        ++at;
        return true;
    }

    // The content of the element whose start tag was just read, up to and with its end tag:
    // `open` holds the names of the elements open around it, itself the last at `depth`.
    // `child(begin, end, isElement)` is told of each text that is no white space, CDATA section
    // and element directly in it.
    template <typename OnChild>
    bool content(Names& open, std::size_t depth, OnChild&& child)
    {
        const std::size_t outer = depth;
        std::size_t childAt = 0;
        for (;;) {
            const std::size_t textAt = at;
            while (at < text.size() && text[at] != '<')
                ++at;
            const std::string_view run = text.substr(textAt, at - textAt);
            if (!decodeReferences(run, nullptr))
                return damaged("an \"&\" that stands for no character", textAt);
            if (depth == outer && !isWhiteSpaceText(run))
                child(textAt, at, false);
            if (at == text.size())
                return breaksOff();
            if (startsWith("</")) {
                if (!endTag(open[depth - 1]))
                    return false;
                if (--depth < outer)
                    return true;
                if (depth == outer)
                    child(childAt, at, true);
            } else if (startsWith("<!--") || startsWith("<?")) {
                if (!skipCommentOrInstruction())
                    return false;
            } else if (startsWith("<![CDATA[")) {
                const std::size_t cdataAt = at;
                if (!skipCdata())
                    return false;
                if (depth == outer)
                    child(cdataAt, at, false);
            } else if (startsWith("<!")) {
                return damaged("a broken tag", at);
            } else {
                const std::size_t tagAt = at;
                std::string_view tag;
                bool empty = false;
                if (!startTag(tag, empty, [](std::string_view, std::string_view) {}))
                    return false;
                if (empty) {
                    if (depth == outer)
                        child(tagAt, at, true);
                } else {
                    if (depth == open.size())
                        return fail("is damaged: its settings nest more than " + juce::String(kMaxXmlDepth) + " levels deep");
                    if (depth == outer)
                        childAt = tagAt;
                    open[depth++] = tag;
                }
            }
        }
    }

    // One VALUE element, which begins at `at`: its name, and its value when it is kept.
    bool value()
    {
        std::string_view tag;
        bool empty = false;
        std::optional<std::string_view> rawName, rawVal;
        const auto attribute = [&](std::string_view attributeName, std::string_view raw) {
            if (attributeName == "name" && !rawName)
                rawName = raw;
            else if (attributeName == "val" && !rawVal)
                rawVal = raw;
        };
        if (!startTag(tag, empty, attribute))
            return false;
        if (tag != "VALUE")
            return notSettings();

        // Its content: nothing (the value is "val"), or one element and white space.
        std::size_t elementAt = std::string_view::npos, elementEnd = 0;
        bool moreThanOne = false;
        if (!empty) {
            Names open;
            open[0] = "PROPERTIES";
            open[1] = tag;
            int children = 0;
            const auto child = [&](std::size_t begin, std::size_t end, bool isElement) {
                if (children++ == 0 && isElement) {
                    elementAt = begin;
                    elementEnd = end;
                } else {
                    moreThanOne = true;
                }
            };
            if (!content(open, 2, child))
                return false;
        }

        std::string key;
        if (rawName)
            decodeReferences(*rawName, &key);
        if (key.empty())
            return fail("is damaged: a setting has no name");
        const juce::String setting = "the setting \"" + shownKey(key) + "\"";
        if (moreThanOne)
            return fail("is damaged: " + setting + " holds more than one value");

        const SettingKey& rule = findKey(key);
        if (&rule == &kOtherKey && key.size() > kMaxOtherKeyBytes)
            return true;
        const auto keptAt = kept.find(key);
        if (keptAt == kept.end() && &rule == &kOtherKey && others == kMaxOtherKeys)
            return true;

        std::optional<juce::String> given;
        if (elementAt != std::string_view::npos) {
            juce::String error;
            const auto parsed = parseXmlUtf8(text.data() + elementAt, elementEnd - elementAt, error);
            if (parsed == nullptr)
                return fail("is damaged: " + setting + " holds more than this program reads");
            given = elementText(*parsed);
            if (!given)
                return fail("is damaged: " + setting + " holds text followed by a tag, which this program cannot save");
        } else {
            std::string decoded;
            if (rawVal)
                decodeReferences(*rawVal, &decoded);
            given = juce::String::fromUTF8(decoded.data(), static_cast<int>(decoded.size()));
        }
        auto accepted = rule.accept(*given);
        if (!accepted)
            return fail("is damaged: " + setting + " is not " + rule.mustBe);
        if (keptAt != kept.end()) {
            values[keptAt->second].second = std::move(*accepted);
        } else {
            if (&rule == &kOtherKey)
                ++others;
            kept.emplace(key, values.size());
            values.emplace_back(juce::String::fromUTF8(key.data(), static_cast<int>(key.size())), std::move(*accepted));
        }
        return true;
    }

    const std::string_view text;
    std::size_t at = 0;
    // The keys kept, by their whole text (a table that outside text cannot make slow).
    std::map<std::string, std::size_t, std::less<>> kept;
    std::size_t others = 0;
};

// The values kept from the file, or why it cannot be read (naming the file, not its folder).
struct ReadValues {
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String reason;
};

// The file's text as UTF-8, as fileTextAsUtf8 makes it: its own bytes when they are UTF-8 already
// (the framework and the program write them so), else the text converted into `converted`.
std::string_view utf8Text(const juce::MemoryBlock& data, std::string& converted)
{
    const char* start = static_cast<const char*>(data.getData());
    std::size_t length = data.getSize();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(start[i]); };
    if (length == 0)
        return {};
    if (length < 2 || !((byte(0) == 0xfe && byte(1) == 0xff) || (byte(0) == 0xff && byte(1) == 0xfe))) {
        length = textLength(start, length);
        if (length >= 3 && byte(0) == 0xef && byte(1) == 0xbb && byte(2) == 0xbf) {
            start += 3;
            length -= 3;
        }
        if (isValidUtf8(start, length))
            return { start, length };
    }
    converted = fileTextAsUtf8(data.getData(), data.getSize());
    return converted;
}

ReadValues readValues(const juce::File& file)
{
    ReadValues read;
    // A link to nothing is told as such.
    juce::MemoryBlock data;
    if (const OutsideRead outside = readOutsideFile(file, kMaxSettingsBytes, data); outside != OutsideRead::ok) {
        read.reason = refusalText(outside, file);
        return read;
    }
    std::string converted;
    SettingsReader reader(utf8Text(data, converted));
    if (!reader.read()) {
        read.reason = "\"" + file.getFileName() + "\" " + reader.why;
        return read;
    }
    read.values = std::move(reader.values);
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
