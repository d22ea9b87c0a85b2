#include "engine/patch/XmlFile.h"

#include "engine/patch/OutsideFile.h"
#include "engine/patch/TextBytes.h"
#include "engine/patch/WholeFileWriter.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orrery {

namespace {

// Comments, processing instructions and the declaration are skipped by the parser; text nodes
// arrive raw (entities, line ends and white space untouched) and are read below as the
// framework reads them. Top-level text is kept so that text before the document element can be
// refused.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_fragment;

// The parser's own memory is held to what a document of kMaxXmlNodes needs: it keeps a node in
// eight pointers (an attribute in five), carved from pages of 32 KB, and allocates nothing else
// for text parsed in place. A document past that is refused as soon as the parser reaches it,
// before its whole tree exists. The budget belongs to the thread that parses; the parser's
// allocation functions are the process's, set once, and without a budget they only pass the
// request on.
constexpr std::size_t kParserBudget = kMaxXmlNodes * 8 * sizeof(void*) * 65 / 64 + (std::size_t { 1 } << 20);

thread_local std::size_t* parserBudget = nullptr;

void* budgetedAllocate(std::size_t size)
{
    if (parserBudget != nullptr) {
        if (size > *parserBudget)
            return nullptr;
        *parserBudget -= size;
    }
    return std::malloc(size);
}

void budgetedDeallocate(void* p)
{
    std::free(p);
}

// Installs the allocation functions (once, before any document is parsed) and gives this thread
// its budget until it goes out of scope.
class ParserBudget {
public:
    ParserBudget()
    {
        [[maybe_unused]] static const bool installed = [] {
            pugi::set_memory_management_functions(&budgetedAllocate, &budgetedDeallocate);
            return true;
        }();
        parserBudget = &left;
    }
    ~ParserBudget() { parserBudget = nullptr; }
    ParserBudget(const ParserBudget&) = delete;
    ParserBudget& operator=(const ParserBudget&) = delete;

private:
    std::size_t left = kParserBudget;
};

// The elements, attributes and runs of text the parser made (white space between elements
// among them), counted up to the first past `limit`. The walk follows the tree's links, so
// depth costs nothing here.
std::size_t countNodes(const pugi::xml_document& doc, std::size_t limit)
{
    std::size_t count = 0;
    pugi::xml_node n = doc.first_child();
    while (n && count <= limit) {
        ++count;
        for (pugi::xml_attribute a = n.first_attribute(); a && count <= limit; a = a.next_attribute())
            ++count;
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return count;
}

// What a user is told of text that does not parse, or holds no document, or more than any of our
// files holds: the parser's own words name its grammar.
constexpr const char* kCutShort = "it is cut short";
constexpr const char* kGarbled = "its text is garbled";
constexpr const char* kEmpty = "it is empty";
constexpr const char* kTooMuch = "it holds far more than any Tessella file does";

juce::String utf8String(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

// Builds the framework's tree from the parsed document, refusing what the header names.
class TreeBuilder {
public:
    std::unique_ptr<juce::XmlElement> build(const pugi::xml_document& doc)
    {
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_doctype)
                return fail("documents with a document type declaration are not accepted");
            if (n.type() == pugi::node_pcdata && juce::String::fromUTF8(n.value()).containsNonWhitespaceChars())
                return fail(kGarbled);  // text before the document element
            if (n.type() == pugi::node_element)
                return element(n, 1);
        }
        return fail(kEmpty);  // white space, comments, processing instructions, or nothing
    }

    juce::String error;

private:
    std::unique_ptr<juce::XmlElement> fail(const juce::String& why)
    {
        if (error.isEmpty())
            error = why;
        return nullptr;
    }

    // Index of a name among the document's element or attribute names, -1 past the limit.
    template <typename Value, typename Make>
    static int nameIndex(std::unordered_map<std::string_view, int>& index, std::vector<Value>& values,
                         const char* name, Make make)
    {
        const auto [it, added] = index.try_emplace(std::string_view(name), static_cast<int>(values.size()));
        if (added) {
            if (static_cast<int>(values.size()) >= kMaxXmlNames) {
                index.erase(it);
                return -1;
            }
            values.push_back(make(name));
        }
        return it->second;
    }

    std::unique_ptr<juce::XmlElement> element(pugi::xml_node node, int depth)
    {
        if (depth > kMaxXmlDepth)
            return fail("the XML nests too deeply");
        const int tag = nameIndex(tagIndex, tags, node.name(), [](const char* n) { return juce::String::fromUTF8(n); });
        if (tag < 0)
            return fail("the XML uses too many different element names");
        auto e = std::make_unique<juce::XmlElement>(tags[static_cast<std::size_t>(tag)]);

        ++serial;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const int id = nameIndex(attributeIndex, attributes, a.name(),
                                     [](const char* n) { return juce::Identifier(juce::String::fromUTF8(n)); });
            if (id < 0)
                return fail("the XML uses too many different attribute names");
            if (seen.size() <= static_cast<std::size_t>(id))
                seen.resize(static_cast<std::size_t>(id) + 1, 0);
            if (seen[static_cast<std::size_t>(id)] == serial)
                continue;  // a repeated attribute: the first one is the one read
            seen[static_cast<std::size_t>(id)] = serial;
            std::string value;
            if (!decodeXmlText(a.value(), &value, false))
                return fail(badReference);
            e->setAttribute(attributes[static_cast<std::size_t>(id)], utf8String(value));
        }

        // Children in document order; prepended back to front, which is constant time each.
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        std::string run;
        bool inRun = false;
        auto endRun = [&] {
            if (!inRun)
                return;
            inRun = false;
            juce::String text = utf8String(run);
            if (text.containsNonWhitespaceChars())
                children.push_back(std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(text)));
            run.clear();
        };
        for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
            switch (n.type()) {
            case pugi::node_pcdata:
                inRun = true;
                if (!decodeXmlText(n.value(), &run, true))
                    return fail(badReference);
                break;
            case pugi::node_cdata:
                endRun();
                children.push_back(std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(
                    juce::String::fromUTF8(n.value()))));
                break;
            case pugi::node_element: {
                endRun();
                auto child = element(n, depth + 1);
                if (child == nullptr)
                    return nullptr;
                children.push_back(std::move(child));
                break;
            }
            default:
                break;
            }
        }
        endRun();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            e->prependChildElement(it->release());
        return e;
    }

    static constexpr const char* badReference = "the XML names an unknown entity or no character";

    std::unordered_map<std::string_view, int> tagIndex, attributeIndex;
    std::vector<juce::String> tags;
    std::vector<juce::Identifier> attributes;
    std::vector<int> seen;  // per attribute name, the serial of the element that last had it
    int serial = 0;
};

// The '>' that ends the tag whose '<' is at `from`, passing over quoted attribute values; npos
// when the text ends first.
std::size_t tagEnd(std::string_view t, std::size_t from) noexcept
{
    char quote = 0;
    for (std::size_t q = from; q < t.size(); ++q) {
        if (quote == 0 && t[q] == '>')
            return q;
        if (t[q] == '"' || t[q] == '\'')
            quote = quote == 0 ? t[q] : quote == t[q] ? 0 : quote;
    }
    return std::string_view::npos;
}

// Whether the text ends before its document does: it begins as a document begins (white space,
// the declaration, comments, processing instructions), and ends inside that beginning, or with
// the document element opened and never closed. None of our documents holds an element of its
// own document element's name, so the last end tag of that name closes it. A text with anything
// else before its document element, or whose document element closes, is damaged otherwise.
bool endsBeforeItsDocument(std::string_view t)
{
    std::size_t p = 0;
    bool prolog = false;
    for (;;) {
        while (p < t.size() && isXmlSpace(t[p]))
            ++p;
        if (p == t.size())
            return prolog;  // a declaration or a comment, and nothing after it
        if (t[p] != '<')
            return false;
        const std::string_view rest = t.substr(p);
        const auto skipTo = [&](std::string_view open, std::string_view close) {
            const std::size_t end = t.find(close, p + open.size());
            p = end == std::string_view::npos ? t.size() : end + close.size();
            return end != std::string_view::npos;
        };
        if (rest.starts_with("<!--")) {
            if (!skipTo("<!--", "-->"))
                return true;
        } else if (rest.starts_with("<?")) {
            if (!skipTo("<?", "?>"))
                return true;
        } else if (std::string_view("<!--").starts_with(rest)) {
            return true;  // "<", "<!" or "<!-" at the end
        } else {
            break;
        }
        prolog = true;
    }

    // The document element's start tag: its name, then attributes, whose values may hold '>'.
    const std::size_t nameStart = p + 1;
    std::size_t q = nameStart;
    while (q < t.size() && !isXmlSpace(t[q]) && t[q] != '/' && t[q] != '>')
        ++q;
    const std::string_view name = t.substr(nameStart, q - nameStart);
    if (name.empty() || name[0] == '!' || name[0] == '?' || name[0] == '<')
        return false;
    q = tagEnd(t, q);
    if (q == std::string_view::npos)
        return true;  // inside the start tag
    if (t[q - 1] == '/')
        return false;  // an empty document element: the document is whole
    const std::size_t content = q + 1;

    // Its end tag: the last "</name" followed by white space or '>', or by nothing.
    const std::string close = "</" + std::string(name);
    for (std::size_t at = t.rfind(close); at != std::string_view::npos && at >= content;
         at = at == 0 ? std::string_view::npos : t.rfind(close, at - 1)) {
        std::size_t r = at + close.size();
        if (r < t.size() && !isXmlSpace(t[r]) && t[r] != '>')
            continue;  // a longer name
        while (r < t.size() && isXmlSpace(t[r]))
            ++r;
        return r == t.size();  // cut inside the end tag; else the document element closes
    }
    return true;
}

// The length of the text before its last character when that character's lead byte announces
// more bytes than follow it; otherwise the whole length.
std::size_t beforeCutCharacter(const char* text, std::size_t size) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t lead = size;
    while (lead > 0 && size - lead < 4 && (s[lead - 1] & 0xc0) == 0x80)
        --lead;
    if (lead == 0)
        return size;
    --lead;
    const unsigned char b = s[lead];
    const std::size_t length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
    return size - lead < length ? lead : size;
}

// Parses text already known to be UTF-8 (with no zero byte); the buffer is parsed in place. The
// nodes are counted before the framework's tree is built, so a document past the bound costs no
// more than the parser's own tree.
std::unique_ptr<juce::XmlElement> parseUtf8Buffer(std::string& text, juce::String& error)
{
    // Looked at before the parser writes into the text. A text cut off ends before its document
    // does, and the parser finds nothing wrong before the end of the last markup it holds (an end
    // tag that names another element is wrong where it stands): its error lies at or after the
    // '>' of the last tag, or the last '<' when that tag is not finished.
    const bool endsEarly = endsBeforeItsDocument(text);
    std::size_t errorFrom = 0;
    if (const std::size_t last = text.rfind('<'); last != std::string::npos) {
        const std::size_t end = tagEnd(text, last);
        errorFrom = end != std::string::npos ? end : last;
    }
    pugi::xml_document doc;
    {
        const ParserBudget budget;
        const pugi::xml_parse_result result
            = doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
        if (result.status == pugi::status_out_of_memory) {
            error = kTooMuch;
            return nullptr;
        }
        if (!result) {
            const bool cutShort = endsEarly && static_cast<std::size_t>(result.offset) >= errorFrom;
            error = cutShort ? kCutShort : kGarbled;
            return nullptr;
        }
    }
    if (countNodes(doc, kMaxXmlNodes) > kMaxXmlNodes) {
        error = kTooMuch;
        return nullptr;
    }
    TreeBuilder builder;
    auto xml = builder.build(doc);
    if (xml == nullptr)
        error = endsEarly ? juce::String(kCutShort) : builder.error;  // a declaration, and nothing after it
    return xml;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseXmlUtf8(const void* data, std::size_t size, juce::String& error)
{
    const char* start = static_cast<const char*>(data);
    std::size_t length = data != nullptr ? textLength(start, size) : 0;
    if (length >= 3 && std::memcmp(start, "\xef\xbb\xbf", 3) == 0) {
        start += 3;
        length -= 3;
    }
    if (!isValidUtf8(start, length)) {
        // A text cut inside a character is cut short; the rest must be valid.
        const std::size_t whole = beforeCutCharacter(start, length);
        error = whole < length && isValidUtf8(start, whole) && endsBeforeItsDocument(std::string_view(start, whole))
                    ? kCutShort
                    : kGarbled;
        return nullptr;
    }
    std::string text(start, length);
    return parseUtf8Buffer(text, error);
}

std::unique_ptr<juce::XmlElement> parseXmlFileData(const void* data, std::size_t size, juce::String& error)
{
    std::string text = data != nullptr ? fileTextAsUtf8(data, size) : std::string();
    return parseUtf8Buffer(text, error);
}

std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file, std::int64_t maxBytes, juce::String& error)
{
    std::string text;
    {
        // The file's bytes go as soon as they are text.
        juce::MemoryBlock data;
        if (const OutsideRead read = readOutsideFile(file, maxBytes, data); read != OutsideRead::ok) {
            error = refusalText(read, file);
            return nullptr;
        }
        text = fileTextAsUtf8(data.getData(), data.getSize());
    }
    auto xml = parseUtf8Buffer(text, error);
    if (xml == nullptr)
        error = "\"" + file.getFileName() + "\" cannot be read: " + error;
    return xml;
}

bool hasTag(const juce::XmlElement& element, juce::StringRef tag)
{
    return element.getTagName().equalsIgnoreCase(tag);
}

namespace {

struct DocumentKind {
    const char* tag;
    const char* name;  // what a user calls it
};
constexpr DocumentKind kDocumentKinds[] = {
    { "OrreryPatch", "a Tessella patch" },
    { "OrreryMulti", "a Tessella multi" },
    { "OrreryState", "a Tessella state" },
    { "OrreryFxRack", "a Tessella FX Rack state" },
};

const char* documentName(const juce::XmlElement& root)
{
    for (const DocumentKind& kind : kDocumentKinds)
        if (hasTag(root, kind.tag))
            return kind.name;
    return nullptr;
}

} // namespace

juce::String notTheDocument(const juce::XmlElement& root, juce::StringRef expectedTag)
{
    juce::String expected = "a Tessella document";
    for (const DocumentKind& kind : kDocumentKinds)
        if (juce::String(kind.tag).equalsIgnoreCase(expectedTag))
            expected = kind.name;
    const char* is = documentName(root);
    if (is != nullptr && expected != is)
        return juce::String("is ") + is + ", not " + expected;
    return "is not " + expected;
}

const juce::XmlElement* firstChild(const juce::XmlElement& element, juce::StringRef tag)
{
    for (const auto* child : element.getChildIterator())
        if (hasTag(*child, tag))
            return child;
    return nullptr;
}

std::vector<const juce::XmlElement*> childrenWithTag(const juce::XmlElement& element, juce::StringRef tag)
{
    std::vector<const juce::XmlElement*> found;
    for (const auto* child : element.getChildIterator())
        if (hasTag(*child, tag))
            found.push_back(child);
    return found;
}

bool writeXmlFile(const juce::XmlElement& element, const juce::File& file, juce::String* why)
{
    auto failed = [why](int error) {
        if (why != nullptr)
            *why = whyNotWritten(error);
        return false;
    };
    // A folder standing where the file goes is never replaced.
    if (file.isDirectory())
        return failed(EISDIR);
    if (const int error = makeFolders(file.getParentDirectory()); error != 0)
        return failed(error);
    WholeFileWriter out(file);
    if (!out.openedOk())
        return failed(out.error());
    element.writeTo(out);
    return out.commit() || failed(out.error());
}

} // namespace orrery
