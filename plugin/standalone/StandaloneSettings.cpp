#include "plugin/standalone/StandaloneSettings.h"

#include "engine/patch/OutsideFile.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/TextBytes.h"
#include "engine/patch/WholeFileWriter.h"
#include "engine/patch/XmlFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace orrery {

namespace {

// Where the settings are written: a settings file kept as a link (into a dotfiles folder, say)
// stays one, and the file it leads to is replaced; a link's own path otherwise. A link that leads
// nowhere is set aside by load() before anything is saved.
juce::File fileWrittenFor(const juce::File& settingsFile)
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

// Whether the program can write its settings where save() puts them: 0, or the system's error
// number when the folder they go in (the nearest folder above it that is there, when it is still
// to be made) cannot be written by this process. Asked as the process, with its effective rights
// (root's too), as the write itself will be.
int folderError(const juce::File& settingsFile)
{
    juce::File folder = fileWrittenFor(settingsFile).getParentDirectory();
    while (!folder.exists() && !folder.isSymbolicLink() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    if (!folder.isDirectory())
        return ENOTDIR;
    return ::faccessat(AT_FDCWD, folder.getFullPathName().toRawUTF8(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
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

// The characters of the framework's base64 text of a state of `bytes` bytes (six bits each).
constexpr std::int64_t base64Characters(std::int64_t bytes)
{
    return (bytes * 8 + 5) / 6;
}

// The framework's base64 text, "<byte count>.<characters>", of a state no larger than a plug-in
// reads: its decoder allocates the count before it reads a character (a negative count throws),
// so the characters must be able to hold it. Empty is fine: the window then restores nothing.
std::optional<juce::String> base64(const juce::String& text)
{
    if (text.isEmpty())
        return text;
    const int dot = text.indexOfChar('.');
    const juce::String count = text.substring(0, dot);
    if (dot <= 0 || dot > 10 || !count.containsOnly("0123456789") || count.getLargeIntValue() > PluginState::kMaxStateBytes)
        return std::nullopt;
    const juce::int64 characters = text.length() - dot - 1;
    if (count.getLargeIntValue() * 8 > characters * 6 || characters > base64Characters(PluginState::kMaxStateBytes))
        return std::nullopt;
    return text;
}

// Empty (no device setup kept), or an element the project's reader accepts, kept as the
// framework's writer writes it again: read and written until the text stays the same, so that
// what is kept reads back as it is. (The writer writes a CDATA section of white space as text a
// reader drops, and a carriage return in text as it is, which a reader takes as a line end.)
std::optional<juce::String> element(const juce::String& text)
{
    if (text.isEmpty())
        return text;
    juce::String kept = text;
    for (int round = 0; round < 3; ++round) {
        juce::String error;
        const auto parsed = parseXmlUtf8(kept.toRawUTF8(), kept.getNumBytesAsUTF8(), error);
        if (parsed == nullptr || !namesAreValid(*parsed))
            return std::nullopt;
        auto written = elementText(*parsed);
        if (!written || *written == kept)
            return written;
        kept = std::move(*written);
    }
    return std::nullopt;
}

// The room each of the window's own settings has in the file as written, apart from the values
// kept for other programs, so that no number of those ever costs the window one of its own: the
// plug-in's state at its largest; a device setup far larger than any the framework writes (a few
// hundred bytes, and some 200 for each MIDI input it opens); a last state file far longer than a
// path the system takes (4,095 bytes, each written as up to six), which the window keeps as read
// however long (a path no file system holds names no file); a place or a flag.
constexpr std::int64_t kStateRoom = 64 + base64Characters(PluginState::kMaxStateBytes);
constexpr std::int64_t kDeviceSetupRoom = 64 << 10;
constexpr std::int64_t kLastStateFileRoom = 600 << 10;
constexpr std::int64_t kNumberRoom = 256;

struct SettingKey {
    const char* name;
    Accept accept;
    const char* mustBe;      // what the reason says the value is not
    std::int64_t room = 0;   // the most it takes as written; 0: counted in kMaxKeptSettingsBytes
};

// Every key the framework's standalone window reads back, with the rule its value must meet and
// its room: the window writes each again as it closes, whatever the file held.
constexpr SettingKey kSettingKeys[] = {
    { .name = "audioSetup", .accept = &element, .mustBe = "an audio device setup", .room = kDeviceSetupRoom },
    { .name = "filterState", .accept = &base64, .mustBe = "a whole plug-in state", .room = kStateRoom },
    { .name = "windowX", .accept = &wholeNumber, .mustBe = "a whole number", .room = kNumberRoom },
    { .name = "windowY", .accept = &wholeNumber, .mustBe = "a whole number", .room = kNumberRoom },
    { .name = "shouldMuteInput", .accept = &flag, .mustBe = "0 or 1", .room = kNumberRoom },
    { .name = "lastStateFile", .accept = &anyText, .mustBe = "text", .room = kLastStateFileRoom },
};

// The file's declaration and root element, and the line ends around them.
constexpr std::int64_t kDocumentRoom = 1 << 10;

constexpr std::int64_t ownRoom()
{
    std::int64_t room = 0;
    for (const SettingKey& key : kSettingKeys)
        room += key.room;
    return room;
}
// What the program writes stays under the cap it reads, whatever it keeps.
static_assert(kMaxKeptSettingsBytes + ownRoom() + kDocumentRoom <= kMaxSettingsBytes);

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

// The bytes the framework's writer makes of a character in an attribute's value: itself when it
// is one of those it writes as they are, a named reference for the four it names, else a numeric
// one ("&#9;" for a tab, "&#252;" for a "u" with an umlaut, "&#1114111;" at most).
struct NamedReference {
    juce::juce_wchar c;
    std::int64_t bytes;
};
constexpr NamedReference kNamedReferences[] = { { '&', 5 }, { '"', 6 }, { '>', 4 }, { '<', 4 } };
constexpr std::string_view kWrittenAsThemselves = " .,;:-()_+=?!$#@[]/|*%~{}'\\";

constexpr std::int64_t writtenBytes(juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c < 0x80 && kWrittenAsThemselves.find(static_cast<char>(c)) != std::string_view::npos))
        return 1;
    for (const NamedReference& named : kNamedReferences)
        if (named.c == c)
            return named.bytes;
    std::int64_t digits = 1;
    for (auto rest = static_cast<std::uint32_t>(c); rest >= 10; rest /= 10)
        ++digits;
    return 3 + digits;
}

std::int64_t writtenBytes(const juce::String& text)
{
    std::int64_t bytes = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        bytes += writtenBytes(p.getAndAdvance());
    return bytes;
}

// The bytes save() writes for a setting in the framework's default text format: a line end, two
// spaces and `<VALUE name="..." val="..."/>`, where the writer breaks the line before "val",
// indented by eight spaces, when what the line holds of the tag passes 60 bytes.
std::int64_t writtenBytes(const juce::String& key, const juce::String& value)
{
    const std::int64_t name = writtenBytes(key);
    const std::int64_t lineBreak = 8 + name > 60 ? 2 + 8 : 0;
    return 2 + 2 + std::int64_t { sizeof("<VALUE name=\"\"") - 1 } + name + lineBreak
         + std::int64_t { sizeof(" val=\"\"/>") - 1 } + writtenBytes(value);
}

// A setting's name, or other text of the file, as a reason shows it: no control character, and
// at most a line long.
juce::String shownText(std::string_view key)
{
    constexpr int kMostShown = 40;
    juce::String shown;
    // No more of the text than the characters shown take, cut where a character begins.
    std::size_t bytes = std::min(key.size(), std::size_t { 4 * (kMostShown + 1) });
    while (bytes < key.size() && bytes > 0 && (static_cast<unsigned char>(key[bytes]) & 0xc0) == 0x80)
        --bytes;
    for (const juce::juce_wchar c : juce::String::fromUTF8(key.data(), static_cast<int>(bytes))) {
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
constexpr bool isNameStart(char c) noexcept
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

constexpr bool isNameChar(char c) noexcept
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// True when the text, its references read, is white space as the framework tells it (such text
// between elements is no value). False as well when a reference in it names no character.
bool isWhiteSpaceText(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), isXmlSpace))
        return true;
    std::string decoded;
    return decodeXmlText(text, &decoded, true)
        && !juce::String::fromUTF8(decoded.data(), static_cast<int>(decoded.size())).containsNonWhitespaceChars();
}

// What a VALUE element holds, as its content is read.
struct ValueContent {
    int texts = 0;                                   // text that is no white space, and CDATA sections
    int elements = 0;                                // elements directly in it
    std::int64_t allElements = 0;                    // elements in it at any depth
    std::size_t elementAt = std::string_view::npos;  // where the first of them begins
    std::size_t elementEnd = 0;                      // and ends
    bool badReference = false;                       // an "&" in it that stands for no character
    bool tooDeep = false;                            // elements nested past kMaxXmlDepth
};

// The values kept from a settings file, in its order, each key once with its last value that can
// be kept; why the values left out were; or why the file cannot be read, in a user's words, to
// follow the file's name. The time taken follows the file's bytes whatever they hold: each key is
// looked up among at most 70 kept ones, by its whole text, and a value dropped is only read past.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view utf8) : text(utf8) {}

    bool read()
    {
        if (!skipProlog())
            return false;
        std::string_view rootName;
        bool empty = false;
        // The root's attributes hold no setting.
        if (!startTag(rootName, empty, [](std::string_view, std::string_view) {}))
            return false;
        if (rootName != "PROPERTIES")
            return notSettings();
        if (empty)
            return true;
        // Nothing after the document element is read: the settings are whole once it closes.
        // Between the settings, what is no setting (text, a CDATA section, an element of another
        // name) costs only itself, as a value that cannot be kept does.
        for (;;) {
            passStrayText();
            if (at == text.size())
                return breaksOff();
            if (startsWith("</"))
                return endTag(rootName);
            if (startsWith("<!--") || startsWith("<?")) {
                if (!skipCommentOrInstruction())
                    return false;
            } else if (startsWith("<![CDATA[")) {
                const std::size_t cdataAt = at;
                if (!skipCdata())
                    return false;
                // A section of white space holds nothing, as white space between the settings.
                const std::string_view cdata = text.substr(cdataAt + 9, at - 3 - cdataAt - 9);
                if (!std::all_of(cdata.begin(), cdata.end(), isXmlSpace))
                    leaveOutStray([&] { return strayText(cdata, cdataAt); });
            } else if (startsWith("<!")) {
                return damaged("a broken tag", at);
            } else if (!value()) {
                return false;
            }
        }
    }

    struct Kept {
        juce::String key, value;
        std::int64_t bytes = 0;  // as written, when counted in kMaxKeptSettingsBytes
    };
    std::vector<Kept> values;
    juce::String why;
    juce::StringArray leftOut;  // the first kMostToldLeftOut reasons
    int numLeftOut = 0;
    int numStrayLeftOut = 0;      // of them, what is no setting
    std::int64_t numDropped = 0;  // settings no program reads past the first 64, or of longer names

    static constexpr int kMostToldLeftOut = 3;

private:
    bool startsWith(std::string_view s) const { return text.compare(at, s.size(), s) == 0; }

    // The line as an editor shows it: a line ends at "\n", "\r\n" (one end) or a "\r" alone.
    std::size_t lineOf(std::size_t offset) const
    {
        std::size_t line = 1;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++line;
        return line;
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

    // A value that cannot be kept costs only its own setting: the reading goes on. The reason
    // (`reason()`) is made only for those told, so however many there are, each costs no more
    // than reading it.
    template <typename Reason>
    bool leaveOut(Reason&& reason)
    {
        if (numLeftOut++ < kMostToldLeftOut)
            leftOut.add(reason());
        return true;
    }

    // What is no setting but sits among them, the same way.
    template <typename Reason>
    bool leaveOutStray(Reason&& reason)
    {
        ++numStrayLeftOut;
        return leaveOut(std::forward<Reason>(reason));
    }

    // Passes the text up to the next tag; false when it is more than white space, which is no
    // setting.
    bool passWhiteSpace()
    {
        const std::size_t textAt = at;
        while (at < text.size() && text[at] != '<')
            ++at;
        return isWhiteSpaceText(text.substr(textAt, at - textAt)) || notSettings();
    }

    // Passes the text between two settings, leaving out what is more than white space.
    void passStrayText()
    {
        const std::size_t textAt = at;
        while (at < text.size() && text[at] != '<')
            ++at;
        const std::string_view run = text.substr(textAt, at - textAt);
        if (isWhiteSpaceText(run))
            return;
        const std::size_t shownAt = textAt + static_cast<std::size_t>(std::find_if_not(run.begin(), run.end(), isXmlSpace) - run.begin());
        if (!decodeXmlText(run, nullptr, true)) {
            leaveOutStray([&] { return "an \"&\" that stands for no character on line " + juce::String(lineOf(shownAt)); });
            return;
        }
        leaveOutStray([&] {
            std::string decoded;
            (void) decodeXmlText(run, &decoded, true);
            return strayText(decoded, shownAt);
        });
    }

    // Text among the settings, as a reason names it: its first characters, and its line.
    juce::String strayText(std::string_view shown, std::size_t offset) const
    {
        while (!shown.empty() && isXmlSpace(shown.front()))
            shown.remove_prefix(1);
        while (!shown.empty() && isXmlSpace(shown.back()))
            shown.remove_suffix(1);
        return "the text \"" + shownText(shown) + "\" on line " + juce::String(lineOf(offset));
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

    // The start tag at `at`; `attribute` gets the name and raw value of each attribute but those
    // repeated (the first is the one read, as the XML reader reads it, which looks no further at
    // the others), and may read its references. `empty` for a tag that closes itself.
    template <typename OnAttribute>
    bool startTag(std::string_view& tag, bool& empty, OnAttribute&& attribute)
    {
        const std::size_t tagAt = at++;
        tag = name();
        if (tag.empty())
            return at >= text.size() ? breaksOff() : damaged("a broken tag", tagAt);
        attributeNames.clear();
        for (bool spaced = false;; spaced = false) {
            while (at < text.size() && isXmlSpace(text[at])) {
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
            while (at < text.size() && isXmlSpace(text[at]))
                ++at;
            if (at == text.size() || text[at] != '=')
                return at == text.size() ? breaksOff() : damaged("a broken tag", tagAt);
            ++at;
            while (at < text.size() && isXmlSpace(text[at]))
                ++at;
            if (at == text.size() || (text[at] != '"' && text[at] != '\''))
                return at == text.size() ? breaksOff() : damaged("a broken tag", tagAt);
            const std::size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos)
                return breaksOff();
            const std::string_view raw = text.substr(at + 1, close - at - 1);
            at = close + 1;
            if (attributeNames.insert(attributeName).second)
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
        return endTag(tag, tagAt);
    }

    // The rest of the end tag at `tagAt`, whose name was just read.
    bool endTag(std::string_view tag, std::size_t tagAt)
    {
        if (tag.empty())
            return at >= text.size() ? breaksOff() : damaged("a broken tag", tagAt);
        while (at < text.size() && isXmlSpace(text[at]))
            ++at;
        if (at == text.size())
            return breaksOff();
        if (text[at] != '>')
            return damaged("a broken tag", tagAt);
        ++at;
        return true;
    }

    // The content of the VALUE element whose start tag was just read, up to and with its end
    // tag. False only for markup that is damaged: what the content holds is told in `content`.
    // Elements nested past the bound are read on, to find where the value ends; their names are
    // not kept (what is held stays bounded however deep they nest), so their end tags are counted,
    // not matched: such a value is left out whatever they say.
    bool valueContent(ValueContent& content, std::string_view closing = "VALUE")
    {
        // PROPERTIES and VALUE are open around the elements of a value.
        std::array<std::string_view, kMaxXmlDepth - 2> open;
        std::size_t depth = 0, deeper = 0;
        const auto checkReferences = [&](std::string_view, std::string_view raw) {
            if (!decodeXmlText(raw, nullptr, false))
                content.badReference = true;
        };
        for (;;) {
            const std::size_t textAt = at;
            while (at < text.size() && text[at] != '<')
                ++at;
            const std::string_view run = text.substr(textAt, at - textAt);
            if (depth == 0 && !isWhiteSpaceText(run))
                ++content.texts;
            if (!decodeXmlText(run, nullptr, true))
                content.badReference = true;
            if (at == text.size())
                return breaksOff();
            if (startsWith("</")) {
                if (deeper > 0) {
                    const std::size_t tagAt = at;
                    at += 2;
                    if (!endTag(name(), tagAt))
                        return false;
                    --deeper;
                    continue;
                }
                if (depth == 0)
                    return endTag(closing);
                if (!endTag(open[--depth]))
                    return false;
                if (depth == 0 && content.elements == 1)
                    content.elementEnd = at;
            } else if (startsWith("<!--") || startsWith("<?")) {
                if (!skipCommentOrInstruction())
                    return false;
            } else if (startsWith("<![CDATA[")) {
                if (!skipCdata())
                    return false;
                if (depth == 0)
                    ++content.texts;
            } else if (startsWith("<!")) {
                return damaged("a broken tag", at);
            } else {
                const std::size_t tagAt = at;
                std::string_view tag;
                bool empty = false;
                if (!startTag(tag, empty, checkReferences))
                    return false;
                ++content.allElements;
                if (depth == 0 && ++content.elements == 1) {
                    content.elementAt = tagAt;
                    content.elementEnd = at;
                }
                if (depth == open.size())
                    content.tooDeep = true;  // one level past the bound, or more
                if (!empty && depth < open.size())
                    open[depth++] = tag;
                else if (!empty)
                    ++deeper;
            }
        }
    }

    // One VALUE element, which begins at `at`: its name, and its value when it is kept.
    bool value()
    {
        const std::size_t valueAt = at;
        std::string_view tag;
        bool empty = false;
        std::optional<std::string_view> rawName, rawVal;
        bool badReference = false;
        const auto attribute = [&](std::string_view attributeName, std::string_view raw) {
            if (attributeName == "name")
                rawName = raw;
            else if (attributeName == "val")
                rawVal = raw;
            else if (!decodeXmlText(raw, nullptr, false))
                badReference = true;
        };
        if (!startTag(tag, empty, attribute))
            return false;
        ValueContent content;
        if (!empty && !valueContent(content, tag))
            return false;
        if (tag != "VALUE") {
            return leaveOutStray([&] {
                return "an entry \"" + shownText(tag) + "\" on line " + juce::String(lineOf(valueAt));
            });
        }

        // The markup is whole: from here on, what cannot be kept costs only this setting.
        std::string key;
        if (rawName && !decodeXmlText(*rawName, &key, false))
            return leaveOut([&] {
                return "the name of a setting on line " + juce::String(lineOf(valueAt)) + " has an \"&\" that stands for no character";
            });
        if (key.empty())
            return leaveOut([&] { return "a setting on line " + juce::String(lineOf(valueAt)) + " has no name"; });

        const SettingKey& rule = findKey(key);
        const auto keptAt = &rule == &kOtherKey && key.size() > kMaxOtherKeyBytes ? kept.end() : kept.find(key);
        if (&rule == &kOtherKey && keptAt == kept.end() && (key.size() > kMaxOtherKeyBytes || others == kMaxOtherKeys)) {
            ++numDropped;
            return true;
        }

        const auto leaveOutSetting = [&](const juce::String& reason) {
            return leaveOut([&] { return "the setting \"" + shownText(key) + "\"" + reason; });
        };
        std::string decoded;
        if (badReference || content.badReference || (rawVal && !decodeXmlText(*rawVal, &decoded, false)))
            return leaveOutSetting(" has an \"&\" that stands for no character");
        if (content.tooDeep)
            return leaveOutSetting(" nests deeper than this program reads");
        if (content.elements > 1)
            return leaveOutSetting(" holds more than one value");
        if (content.texts > 0)
            return leaveOutSetting(content.elements > 0 ? " holds text beside its value"
                                                        : " holds text between its tags, where this program reads no value");

        // Within the room the values kept take as written, with what this key held before
        // replaced by it. An element is known to pass it before its tree is built: the writer
        // makes at least "&lt;a/&gt;" of each element in it.
        const std::int64_t replaced = keptAt != kept.end() ? values[keptAt->second].bytes : 0;
        const auto fits = [&](std::int64_t bytes) {
            return rule.room > 0 ? bytes <= rule.room : keptBytes - replaced + bytes <= kMaxKeptSettingsBytes;
        };
        if (!fits(content.allElements * std::int64_t { sizeof("&lt;a/&gt;") - 1 }))
            return leaveOutSetting(" is too large to keep");

        std::optional<juce::String> given;
        if (content.elements == 1) {
            juce::String error;
            const auto parsed = parseXmlUtf8(text.data() + content.elementAt, content.elementEnd - content.elementAt, error);
            if (parsed == nullptr)
                return leaveOutSetting(" holds more than this program reads");
            given = elementText(*parsed);
            if (!given)
                return leaveOutSetting(" holds text followed by a tag, which this program cannot save");
        } else {
            given = juce::String::fromUTF8(decoded.data(), static_cast<int>(decoded.size()));
        }
        auto accepted = rule.accept(*given);
        if (!accepted)
            return leaveOutSetting(juce::String(" is not ") + rule.mustBe);

        const juce::String keyText = juce::String::fromUTF8(key.data(), static_cast<int>(key.size()));
        const std::int64_t bytes = writtenBytes(keyText, *accepted);
        if (!fits(bytes))
            return leaveOutSetting(" is too large to keep");
        if (rule.room == 0)
            keptBytes += bytes - replaced;
        if (keptAt != kept.end()) {
            values[keptAt->second].value = std::move(*accepted);
            values[keptAt->second].bytes = bytes;
        } else {
            if (&rule == &kOtherKey)
                ++others;
            kept.emplace(key, values.size());
            values.push_back({ keyText, std::move(*accepted), bytes });
        }
        return true;
    }

    const std::string_view text;
    std::size_t at = 0;
    // The names of the attributes of the tag being read (a table outside text cannot make slow).
    std::set<std::string_view> attributeNames;
    // The keys kept, by their whole text (a table that outside text cannot make slow).
    std::map<std::string, std::size_t, std::less<>> kept;
    std::size_t others = 0;
    std::int64_t keptBytes = 0;
};

// The values kept from the file, or why it cannot be read (naming the file, not its folder).
struct ReadValues {
    std::vector<SettingsReader::Kept> values;
    juce::String reason;
    juce::StringArray leftOut;
    int numLeftOut = 0;
    int numStrayLeftOut = 0;
    bool droppedAny = false;  // left out or dropped unread: the file holds more than the values
};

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
    SettingsReader reader(fileTextAsUtf8(data.getData(), data.getSize(), converted));
    if (!reader.read()) {
        read.reason = "\"" + file.getFileName() + "\" " + reader.why;
        return read;
    }
    read.values = std::move(reader.values);
    read.leftOut = std::move(reader.leftOut);
    read.numLeftOut = reader.numLeftOut;
    read.numStrayLeftOut = reader.numStrayLeftOut;
    read.droppedAny = reader.numLeftOut > 0 || reader.numDropped > 0;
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
    result.file = settingsFile;
    if (const int error = folderError(settingsFile); error != 0)
        result.notSaved = whyNotWritten(error);
    if (!settingsFile.exists() && !settingsFile.isSymbolicLink())
        return result;

    ReadValues read = readValues(settingsFile);
    if (read.reason.isEmpty()) {
        for (const auto& kept : read.values)
            setValue(kept.key, kept.value);
        result.leftOut = std::move(read.leftOut);
        result.numLeftOut = read.numLeftOut;
        result.numStrayLeftOut = read.numStrayLeftOut;
        // The next save writes the file without what was not kept, which is then told no more.
        changed = read.droppedAny;
        return result;
    }
    result.setAside = true;
    result.reason = read.reason;
    // The path itself is renamed, whatever it names: a link to nothing too, which the framework's
    // move refuses, never onto another such link.
    juce::File aside = settingsFile.getSiblingFile(settingsFile.getFileName() + ".unreadable");
    for (int n = 2; aside.exists() || aside.isSymbolicLink(); ++n)
        aside = settingsFile.getSiblingFile(settingsFile.getFileName() + " (" + juce::String(n) + ").unreadable");
    if (std::rename(settingsFile.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0) {
        result.setAsideAs = aside;
    } else {
        result.notMoved = whyNotWritten(errno);
        mayWrite = false;   // keep the user's file as it is
    }
    return result;
}

juce::File StandaloneSettings::writtenFile() const
{
    return fileWrittenFor(settingsFile);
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
        // Every value as text, an element's too (the framework's properties file reads either
        // form as the same text): the reader takes such text back as it is, and what it takes in
        // the file follows the text alone, never the shape of an element.
        for (int i = values.size(); --i >= 0;) {
            auto* value = new juce::XmlElement("VALUE");
            doc.prependChildElement(value);
            value->setAttribute("name", values.getAllKeys()[i]);
            value->setAttribute("val", values.getAllValues()[i]);
        }
    }
    if (!writeXmlFile(doc, writtenFile()))
        return false;
    changed = false;
    return true;
}

juce::String StandaloneSettings::describe(const LoadResult& result, bool withPath)
{
    const auto named = [withPath](const juce::File& f) {
        return "\"" + (withPath ? f.getFullPathName() : f.getFileName()) + "\"";
    };
    juce::StringArray told;
    if (result.setAside && result.setAsideAs != juce::File()) {
        told.add(result.reason + ". It was set aside as " + named(result.setAsideAs) + "; the program starts with default settings.");
    } else if (result.setAside) {
        told.add(result.reason + ". The program starts with default settings and leaves the file as it is, because "
                 + result.notMoved + "; it does not save its settings this time.");
    }
    if (result.numLeftOut > 0) {
        juce::String leftOut = result.leftOut.joinIntoString("; ");
        if (const int more = result.numLeftOut - result.leftOut.size(); more > 0)
            leftOut << "; and " << more << " more";
        const int settingsLeftOut = result.numLeftOut - result.numStrayLeftOut;
        juce::StringArray what;
        if (settingsLeftOut > 0)
            what.add(settingsLeftOut == 1 ? "a setting" : juce::String(settingsLeftOut) + " settings");
        if (result.numStrayLeftOut > 0)
            what.add(result.numStrayLeftOut == 1 ? "something that is no setting"
                                                 : juce::String(result.numStrayLeftOut) + " things that are no settings");
        const juce::String whatLeftOut = what.joinIntoString(" and ");
        told.add(whatLeftOut.substring(0, 1).toUpperCase() + whatLeftOut.substring(1) + " in " + named(result.file)
                 + (result.numLeftOut == 1 ? " was" : " were") + " left out, "
                 + (settingsLeftOut > 0 ? "the others read: " : "the settings read: ") + leftOut + ".");
    }
    if (result.notSaved.isNotEmpty() && !(result.setAside && result.setAsideAs == juce::File())) {
        told.add("The settings cannot be saved to " + named(result.file) + ", because " + result.notSaved
                 + ": what changes while the program runs is lost when it quits.");
    }
    return told.joinIntoString(" ");
}

juce::String StandaloneSettings::title(const LoadResult& result)
{
    if (result.setAside)
        return result.setAsideAs != juce::File() ? "Settings set aside" : "Settings not read";
    if (result.numLeftOut > 0)
        return "Settings left out";
    return "Settings not saved";
}

bool StandaloneSettings::willSave(const LoadResult& result)
{
    return result.notSaved.isEmpty() && !(result.setAside && result.setAsideAs == juce::File());
}

void StandaloneSettings::propertyChanged()
{
    if (!loading)
        changed = true;
}

} // namespace orrery
