#include "engine/patch/XmlFile.h"

#include "engine/patch/OutsideFile.h"

#include <algorithm>
#include <cstring>

namespace orrery {

namespace {

// The deepest element nesting of the text, counted without parsing: comments, processing
// instructions, CDATA sections and quoted attribute values are skipped. Stops counting once
// the limit is passed. -1 when the text declares a document type.
int nestingDepth(const juce::String& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    auto p = text.getCharPointer();
    auto skipPast = [&p](const char* end) {
        const juce::String e(end);
        const int n = e.length();
        while (!p.isEmpty()) {
            if (juce::CharacterFunctions::compareUpTo(p, e.getCharPointer(), n) == 0) {
                p += n;
                return;
            }
            ++p;
        }
    };
    auto startsWith = [&p](const char* s) {
        return juce::CharacterFunctions::compareIgnoreCaseUpTo(p, juce::CharPointer_ASCII(s), static_cast<int>(std::strlen(s))) == 0;
    };
    while (!p.isEmpty()) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (startsWith("<!--")) {
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith("<!")) {
            return -1;  // DOCTYPE, ENTITY and other declarations
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("</")) {
            depth = std::max(0, depth - 1);
            skipPast(">");
        } else {
            ++p;
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            while (!p.isEmpty()) {
                const juce::juce_wchar c = *p;
                ++p;
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                previous = c;
            }
            if (previous != '/' && ++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
        }
    }
    return deepest;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText(const juce::String& text, juce::String& error)
{
    const int depth = nestingDepth(text, kMaxXmlDepth);
    if (depth < 0) {
        error = "documents with a document type declaration are not accepted";
        return nullptr;
    }
    if (depth > kMaxXmlDepth) {
        error = "the XML nests too deeply";
        return nullptr;
    }
    juce::XmlDocument doc(text);
    auto xml = doc.getDocumentElement();
    if (xml == nullptr) {
        error = doc.getLastParseError().isNotEmpty() ? doc.getLastParseError() : juce::String("no XML document found");
        return nullptr;
    }
    return xml;
}

std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file, std::int64_t maxBytes, juce::String& error)
{
    juce::MemoryBlock data;
    if (const OutsideRead read = readOutsideFile(file, maxBytes, data); read != OutsideRead::ok) {
        error = refusalText(read, file);
        return nullptr;
    }
    auto xml = parseXmlText(juce::String::createStringFromData(data.getData(), static_cast<int>(data.getSize())), error);
    if (xml == nullptr)
        error = "\"" + file.getFileName() + "\" is not readable: " + error;
    return xml;
}

bool hasTag(const juce::XmlElement& element, juce::StringRef tag)
{
    return element.getTagName().equalsIgnoreCase(tag);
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

bool writeXmlFile(const juce::XmlElement& element, const juce::File& file)
{
    // The framework would delete an empty folder standing where the file goes.
    if (file.isDirectory())
        return false;
    const juce::File parent = file.getParentDirectory();
    if (!parent.isDirectory() && !parent.createDirectory().wasOk())
        return false;
    // The temporary file beside it gets a short name of its own: one made from the file's name,
    // as the framework makes it, passes the file system's limit on names (255 bytes) while the
    // file's own name is still within it.
    const juce::String prefix = ".tessella-" + juce::String::toHexString(juce::Random().nextInt());
    const juce::TemporaryFile temporary(file, parent.getNonexistentChildFile(prefix, ".tmp", false));
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        element.writeTo(out);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary() && file.existsAsFile();
}

} // namespace orrery
