// A standalone program's settings file as the program reads it at start, then what its window
// takes from the values: the audio device setup through the framework's XML parser, the plug-in's
// state through the framework's base64 decoder, the window's place, the input muting and the last
// state file. What the program writes must read back whole, the same: the values as the reader
// kept them, written as the program writes them, read back with nothing left out; and, as the
// window writes them back as it closes (the device setup as the framework's single-line writer
// makes it of the tree its parser built), saved and read back the same. A file the reader refuses
// must be set aside and told; values left out must be told.
//
// The settings reader reads the markup from the front without building a tree; the project's XML
// reader, which builds one, is its check: a file that reader takes whole is never refused for its
// markup, and one that holds only settings no program reads, each a "val", reads as the first 64
// of them (of names up to 1 KB) with the last value each was given.
#include "engine/patch/OutsideFile.h"
#include "engine/patch/XmlFile.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "tests/fuzz/FuzzKit.h"

#include <cstdio>
#include <cstdlib>

using namespace orrery;

namespace {

[[noreturn]] void fail(const char* what, const juce::String& detail = {})
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toRawUTF8());
    std::abort();
}

// The settings file the program wrote reads back whole (nothing set aside or left out) with these
// values.
void expectReadBack(const juce::File& written, const juce::StringPairArray& values, const juce::String& what)
{
    StandaloneSettings again(written);
    const StandaloneSettings::LoadResult reread = again.load();
    if (reread.setAside || reread.numLeftOut > 0)
        fail((what + " were not read back whole").toRawUTF8(), StandaloneSettings::describe(reread, false));
    if (again.getAllProperties() != values)
        fail((what + " read back otherwise").toRawUTF8());
}

// The keys the window reads, whose values have rules of their own.
constexpr const char* kWindowKeys[] = { "audioSetup", "filterState", "windowX", "windowY", "shouldMuteInput", "lastStateFile" };

// What the project's XML reader makes of the file, when it takes it whole: the settings it holds
// when they are only keys no program reads, each with a "val" (the first 64 of names up to 1 KB,
// each with its last value); `plain` is false for any other document.
struct TreeRead {
    bool taken = false;
    bool plain = false;
    juce::StringPairArray values { false };
};

TreeRead readAsTree(const std::uint8_t* data, std::size_t size)
{
    TreeRead read;
    juce::String error;
    const auto doc = parseXmlFileData(data, size, error);
    read.taken = doc != nullptr;
    if (doc == nullptr || doc->getTagName() != "PROPERTIES")
        return read;
    juce::StringArray order;
    for (const auto* value : doc->getChildIterator()) {
        const juce::String key = value->getStringAttribute("name");
        if (value->getTagName() != "VALUE" || key.isEmpty() || value->getNumChildElements() > 0)
            return read;
        for (const char* windowKey : kWindowKeys)
            if (key == windowKey)
                return read;
        if (key.getNumBytesAsUTF8() <= 1024 && (order.size() < 64 || order.contains(key))) {
            order.addIfNotAlreadyThere(key);
            read.values.set(key, value->getStringAttribute("val"));
        }
    }
    read.plain = true;
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::File file = fuzz::inputFile(data, size, "Tessella.settings");
    const TreeRead tree = readAsTree(data, size);
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult loaded = settings.load();
    if (tree.taken && loaded.setAside)
        for (const char* markup : { "it has ", "breaks off", "levels deep", "is empty" })
            if (loaded.reason.contains(markup))
                fail("a file the XML reader takes whole was refused for its markup");
    if (tree.plain && (loaded.setAside || settings.getAllProperties() != tree.values))
        fail("settings no program reads read otherwise than the XML reader reads them");
    if (loaded.setAside) {
        if (loaded.setAsideAs == juce::File() || StandaloneSettings::describe(loaded, false).isEmpty())
            fail("a refused file was neither set aside nor told");
        // The next input's set-aside name is the same again.
        (void) loaded.setAsideAs.deleteFile();
        return 0;
    }
    if (loaded.numLeftOut > 0
        && (loaded.leftOut.isEmpty() || loaded.leftOut.size() > loaded.numLeftOut || loaded.leftOut.contains({})
            || StandaloneSettings::describe(loaded, false).isEmpty()))
        fail("values left out were not told");

    // What the reader kept, as the program writes it.
    {
        const juce::File copy = file.getSiblingFile("Kept.settings");
        {
            StandaloneSettings kept(copy);
            kept.getAllProperties() = settings.getAllProperties();  // a new file: saved whatever changed
            if (!kept.save())
                fail("the values kept were not saved");
        }
        expectReadBack(copy, settings.getAllProperties(), "the values kept as the program wrote them");
        (void) copy.deleteFile();
    }

    // What the window takes as it opens.
    const std::unique_ptr<juce::XmlElement> deviceSetup = settings.getXmlValue("audioSetup");
    juce::MemoryBlock state;
    (void) state.fromBase64Encoding(settings.getValue("filterState"));
    const int x = settings.getIntValue("windowX");
    const int y = settings.getIntValue("windowY");
    const bool muted = settings.getBoolValue("shouldMuteInput", true);
    (void) keptFullPath(settings.getValue("lastStateFile")).getParentDirectory();

    // What it writes back as it closes, then the program's save.
    settings.setValue("audioSetup", deviceSetup.get());
    settings.setValue("filterState", state.toBase64Encoding());
    settings.setValue("shouldMuteInput", muted);
    settings.setValue("windowX", x);
    settings.setValue("windowY", y);
    if (!settings.save())
        fail("the settings were not saved");

    expectReadBack(file, settings.getAllProperties(), "the settings the program wrote");
    return 0;
}
