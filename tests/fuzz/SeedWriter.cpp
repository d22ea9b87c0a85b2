// Writes the fuzz targets' seed corpora, one folder per target, from the project's own writers:
// the factory patches as patch files, multis and instrument states made of them, the factory
// arpeggiator patterns as pattern files and their MIDI renders, a Browser.xml with ratings and
// hidden patches, FX Rack states with effects in every slot, runs of host MIDI, the standalone
// programs' settings files (as each program writes them, as the framework's own program wrote
// them, one of many keys, ones whose keys hash alike, ones of values that cannot be kept or pass
// the reader's bounds as written); states whose multi path no scan lists; states, multis and patch
// files whose texts are far longer than a user gives them; and the damaged inputs of
// tests/data/damaged-inputs, each into the folder of its reader.
//
//     orrery_fuzz_seeds <corpus folder>
#include "engine/processor/EditorPort.h"
#include "engine/library/PatchLibrary.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/XmlFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "fx/FxRegistry.h"
#include "params/ParamIndex.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "rack/FxRackProcessor.h"
#include "tests/fuzz/FuzzKit.h"
#include "ui/context/UiContext.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPatterns.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace orrery;

namespace {

void write(const juce::File& folder, const juce::String& name, const void* data, std::size_t size)
{
    (void) folder.createDirectory();
    if (!folder.getChildFile(name).replaceWithData(data, size)) {
        std::fprintf(stderr, "could not write %s\n", folder.getChildFile(name).getFullPathName().toRawUTF8());
        std::exit(1);
    }
}

void write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& block)
{
    write(folder, name, block.getData(), block.getSize());
}

void writeXml(const juce::File& folder, const juce::String& name, const juce::XmlElement& e)
{
    const juce::String text = e.toString();
    write(folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void writeDamaged(const juce::File& corpus)
{
    const juce::File damaged = juce::File(ORRERY_SOURCE_DIR).getChildFile("tests/data/damaged-inputs");
    const std::pair<const char*, const char*> readers[] = {
        { "patch-", "patch" },  { "multi-", "multi" }, { "arp-", "arp" },
        { "browser-", "browser" }, { "state-", "state" }, { "rack-", "rack" }, { "settings-", "settings" },
    };
    for (const juce::File& f : damaged.findChildFiles(juce::File::findFiles, false))
        for (const auto& [prefix, folder] : readers)
            if (f.getFileName().startsWith(prefix)) {
                juce::MemoryBlock data;
                if (f.loadFileAsData(data))
                    write(corpus.getChildFile(folder), f.getFileName(), data);
            }
}

// Text as a host's state chunk, laid out as the framework's copyXmlToBinary lays it: "VC2!", the
// length, the text and a zero byte.
juce::MemoryBlock stateChunk(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// FX Rack states whose root holds attributes of another writer, of sizes the framework's writer
// multiplies (a `"` into six bytes, a character past ASCII into its number) around what a saved
// state can hold, and more attribute names than the reader takes beside the rack's own.
void writeRackAttributeShapes(const juce::File& folder, FxRackProcessor& rack)
{
    juce::MemoryBlock state;
    rack.getStateInformation(state);
    const std::string text(static_cast<const char*>(state.getData()) + 8, state.getSize() - 9);
    const std::size_t root = text.find("<OrreryFxRack") + std::strlen("<OrreryFxRack");
    const auto attribute = [](const std::string& name, const std::string& piece, int times) {
        std::string value;
        for (int i = 0; i < times; ++i)
            value += piece;
        return " " + name + "='" + value + "'";
    };
    const std::pair<const char*, std::string> shapes[] = {
        { "rack-attribute-quotes-1mb", attribute("big", "\"", 1 << 20) },
        { "rack-attribute-quotes-600k", attribute("big", "\"", 600'000) },
        { "rack-attributes-quotes-4x200k",
          attribute("a", "\"", 200'000) + attribute("b", "\"", 200'000) + attribute("c", "\"", 200'000)
              + attribute("d", "\"", 200'000) + attribute("e", "x", 1) },
        { "rack-attribute-e-acute-700k", attribute("big", "\xc3\xa9", 700'000) },
    };
    for (const auto& [name, attributes] : shapes) {
        const std::string shaped = text.substr(0, root) + attributes + text.substr(root);
        write(folder, juce::String(name) + ".bin", stateChunk(shaped));
    }
    std::string names = "<OrreryFxRack";
    for (int i = 0; i < 254; ++i)
        names += attribute(("n" + juce::String(i)).toStdString(), "v", 1);
    write(folder, "rack-attribute-names-254.bin", stateChunk(names + "/>"));
}

// A standalone program's settings as its window keeps them, holding the plug-in's state, written
// by the program's writer and, for the instrument, by the framework's own properties file (as
// the builds before ours wrote it).
void writeSettings(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& state, bool framework)
{
    const juce::File file = folder.getChildFile(name + ".settings");
    juce::XmlElement deviceSetup("DEVICESETUP");
    deviceSetup.setAttribute("deviceType", "ALSA");
    deviceSetup.setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" Stereo & more");
    deviceSetup.setAttribute("audioDeviceRate", 48000.0);
    deviceSetup.setAttribute("audioDeviceBufferSize", 256);
    deviceSetup.createNewChildElement("MIDIINPUT")->setAttribute("name", "Keys <1>");
    const auto keep = [&](juce::PropertySet& set) {
        set.setValue("audioSetup", &deviceSetup);
        set.setValue("filterState", state.toBase64Encoding());
        set.setValue("windowX", 120);
        set.setValue("windowY", -30);
        set.setValue("shouldMuteInput", true);
        set.setValue("lastStateFile", "/home/user/states/" + name + ".orrstate");
    };
    (void) folder.createDirectory();
    if (framework) {
        juce::PropertiesFile::Options options;
        options.applicationName = name;
        options.filenameSuffix = ".settings";
        options.folderName = folder.getFullPathName();
        juce::PropertiesFile set(options);
        keep(set);
        if (set.save())
            return;
    } else {
        StandaloneSettings set(file);
        keep(set);
        if (set.save())
            return;
    }
    std::fprintf(stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
    std::exit(1);
}

// The instrument's state with its multi's path at each of the shapes a scan of the multi
// folders never lists.
void writeMultiPaths(const juce::File& folder, OrreryProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    const juce::String paths[] = {
        juce::String::repeatedString("Live/", 40) + "Set.orrmulti",
        juce::String::repeatedString("a/", 50000) + "x.orrmulti",
        juce::String::repeatedString("n", 5000) + ".orrmulti",
    };
    for (int i = 0; i < static_cast<int>(std::size(paths)); ++i) {
        juce::XmlElement copy(*state);
        copy.getChildByName("UI")->setAttribute("multiName", paths[i].fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false));
        copy.getChildByName("UI")->setAttribute("multiFile", paths[i]);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(copy, block);
        write(folder, "multi-path-" + juce::String(i) + ".bin", block);
    }
}

// Settings files whose keys hash alike under the framework's string hash (101 h + c makes
// "a\u00a6" and "bA" alike), and a control whose keys do not: 128 keys of 600 "x" and 7 pairs.
void writeCollidingKeys(const juce::File& folder)
{
    for (const char* second : { "bA", "bB" }) {
        std::string text = "<PROPERTIES><VALUE name=\"windowX\" val=\"5\"/>";
        for (int i = 0; i < 128; ++i) {
            text += "<VALUE name=\"" + std::string(600, 'x');
            for (int bit = 6; bit >= 0; --bit)
                text += (i >> bit & 1) != 0 ? second : "a\xc2\xa6";
            text += "\" val=\"" + std::to_string(i) + "\"/>";
        }
        text += "<VALUE name=\"windowY\" val=\"7\"/></PROPERTIES>";
        write(folder, juce::String("keys-") + second + ".settings", text.data(), text.size());
    }
}

// A settings file of many keys of no value, the window's own among them.
void writeManyKeys(const juce::File& folder, int count)
{
    std::string text = "<PROPERTIES><VALUE name=\"windowX\" val=\"5\"/>";
    for (int i = 0; i < count; ++i)
        text += "<VALUE name=\"k" + std::to_string(i) + "\"/>";
    text += "<VALUE name=\"windowX\" val=\"77\"/></PROPERTIES>";
    write(folder, "many-keys.settings", text.data(), text.size());
}

// Settings files holding values that cannot be kept, or that pass the reader's bounds as the
// framework's writer writes them, small enough to mutate, beside the window's own values; and
// markup around the settings that the reader reads past or refuses.
void writeOddValues(const juce::File& folder)
{
    const auto repeated = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    const std::string own = "<VALUE name=\"windowX\" val=\"130\"/><VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE>"
                            "<VALUE name=\"filterState\" val=\"3.AAAA\"/>";
    const std::pair<const char*, std::string> values[] = {
        { "text-then-tag", "<VALUE name=\"x\"><A>t<B><C/></B></A></VALUE>" },
        { "cdata", "<VALUE name=\"x\"><![CDATA[<a/>]]></VALUE>" },
        { "no-character", "<VALUE name=\"x\" val=\"a&#0;\"/><VALUE name=\"&#0;\"/><VALUE name=\"y\"><a b=\"&#0;\">&#0;</a></VALUE>" },
        { "nesting", "<VALUE name=\"x\">" + repeated("<a>", 40) + repeated("</a>", 40) + "</VALUE>" },
        { "nesting-escaped", "<VALUE name=\"x\" val=\"" + repeated("&lt;a&gt;", 32) + repeated("&lt;/a&gt;", 32) + "\"/>" },
        { "place-abc", "<VALUE name=\"windowY\" val=\"abc\"/>" },
        { "hello", "<VALUE name=\"t\">hello</VALUE><VALUE name=\"u\"><a/>b</VALUE><VALUE name=\"v\"><a/><b/></VALUE>" },
        { "quotes", "<VALUE name=\"q\" val='" + std::string(1000, '"') + "'/><VALUE name=\"r\" val=\"&#9;&gt;&#1114111;\xc3\xbc\"/>" },
        { "children", "<VALUE name=\"c\"><a>" + repeated("<b/>", 2000) + "</a></VALUE>" },
        { "repeated-name", "<VALUE name=\"x\" name=\"y\" val=\"1\" val=\"2\"/>" },
    };
    for (const auto& [name, value] : values) {
        const std::string text = "<PROPERTIES>" + own + value + "<VALUE name=\"windowY\" val=\"70\"/></PROPERTIES>";
        write(folder, juce::String("odd-") + name + ".settings", text.data(), text.size());
    }
    const std::pair<const char*, std::string> markup[] = {
        { "after-the-settings", "<PROPERTIES>" + own + "</PROPERTIES>text <VALUE name=\"x\" val=\"1\"/><![CDATA[" },
        { "cut-in-the-root", "<PROPERTIES version=\"1" },
        // What is no setting among the settings: each costs only itself.
        { "among-the-settings",
          "<PROPERTIES>\n" + own + "\n<GROUP name='x'/>\n<GROUP><VALUE name=\"windowY\" val=\"5\"/>t</GROUP>\ntext &amp; more\n"
              "<![CDATA[<VALUE name=\"x\"/>]]><![CDATA[ ]]>&nbsp;&#0;\n<VALUE name=\"windowY\" val=\"70\"/></PROPERTIES>" },
    };
    for (const auto& [name, text] : markup)
        write(folder, juce::String("markup-") + name + ".settings", text.data(), text.size());
}

// Settings whose values kept for other programs fill their room exactly as the program writes them,
// with the window's own settings (the plug-in's state among them) before them and after them, as a
// program that quits writes them back: a run of the target each, too large a seed to mutate.
void writeFullKeptValues(const juce::File& folder, const juce::MemoryBlock& state)
{
    const juce::String key = "a setting of a later build";
    const auto document = [&](const juce::String& filling, bool ownFirst) {
        juce::XmlElement doc("PROPERTIES");
        const auto own = [&] {
            for (const auto& [name, value] : { std::pair<const char*, juce::String> { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>" },
                                               { "filterState", state.toBase64Encoding() }, { "windowX", "120" },
                                               { "windowY", "-30" }, { "shouldMuteInput", "0" },
                                               { "lastStateFile", "/home/user/" + juce::String::repeatedString("\"", 4000) } }) {
                auto* element = doc.createNewChildElement("VALUE");
                element->setAttribute("name", name);
                element->setAttribute("val", value);
            }
        };
        if (ownFirst)
            own();
        auto* kept = doc.createNewChildElement("VALUE");
        kept->setAttribute("name", key);
        kept->setAttribute("val", filling);
        if (!ownFirst)
            own();
        return doc.toString();
    };
    // The line the kept value takes as written: the document with it, less the one without it.
    const auto lineOf = [&](const juce::String& filling) {
        juce::XmlElement with("PROPERTIES"), bare("PROPERTIES");
        for (juce::XmlElement* doc : { &with, &bare })
            doc->createNewChildElement("VALUE")->setAttribute("name", "k");
        auto* kept = with.createNewChildElement("VALUE");
        kept->setAttribute("name", key);
        kept->setAttribute("val", filling);
        return static_cast<std::int64_t>(with.toString().getNumBytesAsUTF8()) - static_cast<std::int64_t>(bare.toString().getNumBytesAsUTF8());
    };
    const juce::String filling = juce::String::repeatedString("a", static_cast<int>(kMaxKeptSettingsBytes - lineOf({})));
    for (const bool ownFirst : { true, false }) {
        const juce::String text = document(filling, ownFirst);
        write(folder, ownFirst ? "own-then-full-kept-values.settings" : "full-kept-values-then-own.settings", text.toRawUTF8(),
              text.getNumBytesAsUTF8());
    }
}

// The texts that readers keep and writers write back, by the element that holds them (the first of
// its tag in the document, the document element itself included).
struct KeptText {
    const char* element;
    const char* attribute;
};
constexpr KeptText kKeptTexts[] = {
    { "UI", "multiName" },          { "UI", "page" },
    { "Part", "path" },             { "OrreryPatch", "name" },
    { "OrreryPatch", "category" },  { "OrreryPatch", "subCategory" },
    { "OrreryPatch", "library" },   { "OrreryPatch", "author" },
    { "OrreryPatch", "description" }, { "OrreryPatch", "tags" },
    { "Source", "id" },
};

juce::XmlElement* firstOfTag(juce::XmlElement& e, const juce::String& tag)
{
    if (e.hasTagName(tag))
        return &e;
    for (auto* child : e.getChildIterator())
        if (auto* found = firstOfTag(*child, tag))
            return found;
    return nullptr;
}

constexpr const char* kRawValue = "raw-value-goes-here";

// The document's text with every attribute valued kRawValue given `value` as it is, between
// single quotes: a '"' in it stays one byte, where the framework's writer makes it six.
std::string withRawValues(const juce::XmlElement& xml, const std::string& value)
{
    std::string text = xml.toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    const std::string marker = std::string("\"") + kRawValue + "\"";
    const std::string raw = "'" + value + "'";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + raw.size()))
        text.replace(at, marker.size(), raw);
    return text;
}

// A document (a state's, a multi's or a patch's, with a layer source in its first patch) whose
// kept texts are `bytes` of '"', each on its own, and all at once sharing the bytes. 6 KB passes
// every bound a reader keeps and stays small enough to mutate; 3 MB makes a state or multi written
// back as it was read pass its reader's cap (1 MB a patch), too large to mutate: run once as the target's input.
void writeLongTexts(const juce::File& folder, const juce::XmlElement& document, bool isState, std::size_t bytes)
{
    juce::XmlElement withSource(document);
    firstOfTag(withSource, "OrreryPatch")->createNewChildElement("Source")->setAttribute("layer", 0);
    auto writeWith = [&](const juce::XmlElement& xml, const juce::String& name, std::size_t eachBytes) {
        const std::string text = withRawValues(xml, std::string(eachBytes, '"'));
        if (!isState) {
            write(folder, name, text.data(), text.size());
            return;
        }
        juce::MemoryOutputStream chunk;
        chunk.write("VC2!", 4);
        chunk.writeInt(static_cast<int>(text.size()));
        chunk.write(text.data(), text.size());
        chunk.writeByte(0);
        write(folder, name, chunk.getData(), chunk.getDataSize());
    };
    juce::XmlElement all(withSource);
    std::size_t texts = 0;
    for (const KeptText& kept : kKeptTexts) {
        juce::XmlElement one(withSource);
        if (auto* e = firstOfTag(one, kept.element)) {
            e->setAttribute(kept.attribute, kRawValue);
            firstOfTag(all, kept.element)->setAttribute(kept.attribute, kRawValue);
            writeWith(one, juce::String("long-") + kept.element + "-" + kept.attribute, bytes);
            ++texts;
        }
    }
    writeWith(all, "long-all", bytes / texts);
}

// Patch files whose names carry a terminal's commands and bytes of no valid UTF-8, as raw bytes
// and as the markup's character references, one text and all of them; a damaged file that starts
// with such a name (the target names the file by the input's first bytes); a line of them longer
// than a pipe takes whole.
void writeControlTexts(const juce::File& folder, const juce::XmlElement& patch)
{
    const std::string controls = "\x1b]0;owned\x07\x1b[41m\x1b[2J\xc2\x9b" "31m\x9b\xff\xc0\xaf\xed\xa0\x80\r\n\t\x7f\x01 ok \xe2\x80";
    const std::string references = "&#27;]0;owned&#7;&#x1b;[41m&#x9b;31m&#127;&#13;&#10;&#x85;";
    for (const auto& [name, value] : { std::pair<const char*, const std::string&> { "controls-raw", controls },
                                       { "controls-references", references } }) {
        juce::XmlElement one(patch), all(patch);
        one.setAttribute("name", kRawValue);
        for (const KeptText& kept : kKeptTexts)
            if (juce::String(kept.element) == "OrreryPatch")
                all.setAttribute(kept.attribute, kRawValue);
        const std::string oneText = withRawValues(one, value), allText = withRawValues(all, value);
        write(folder, juce::String(name) + "-name", oneText.data(), oneText.size());
        write(folder, juce::String(name) + "-all", allText.data(), allText.size());
    }
    const std::string damaged = controls + ".orrpatch\n<OrreryPatch name='" + controls;
    write(folder, "controls-damaged", damaged.data(), damaged.size());
    std::string longLine;
    while (longLine.size() < 6000)
        longLine += controls;
    write(folder, "controls-long", longLine.data(), longLine.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fuzz::startUp();
    const juce::File corpus = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    std::mt19937 random(2025);

    OrreryProcessor processor(factory::libraryCategories());
    const PatchLibrary& library = *processor.library;
    EditorPort port(processor);
    ui::UiContext ctx;
    ctx.port = &port;

    // Patch files: every factory patch.
    for (int i = 0; i < library.size(); ++i)
        writeXml(corpus.getChildFile("patch"), juce::String(i) + ".orrpatch", *PatchIO::toXml(library[i], processor.multi));
    writeControlTexts(corpus.getChildFile("patch"), *PatchIO::toXml(library[0], processor.multi));

    // Multis and instrument states: factory patches in every part, automation and MIDI learn.
    for (int m = 0; m < 24; ++m) {
        for (int part = 0; part < kNumParts; ++part)
            processor.loadPatch(part, static_cast<int>(random() % static_cast<unsigned>(library.size())));
        processor.autoParams[static_cast<std::size_t>(m % 64)]->boundIndex = static_cast<int>(random() % kNumParams);
        const int param = static_cast<int>(random() % kNumParams);
        processor.multi.midiLearn.edit([&](LearnLayout& table) { return table[static_cast<std::size_t>(m)] = { m, 0, param }; });
        processor.editedPart = m % kNumParts;
        writeXml(corpus.getChildFile("multi"), juce::String(m) + ".orrmulti",
                 *PatchIO::multiToXml(processor.multi, processor.partRecords));
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        write(corpus.getChildFile("state"), juce::String(m) + ".bin", state);
    }
    // States whose multi path no scan lists: deeper than the scan goes, a path of 50,000 parts,
    // a name longer than any file system's.
    writeMultiPaths(corpus.getChildFile("state"), processor);
    // States, multis and patch files whose texts are far longer than a user gives them.
    for (const auto& [size, suffix] : { std::pair<std::size_t, const char*> { 6 << 10, "" }, { 3 << 20, "-long" } }) {
        writeLongTexts(corpus.getChildFile(juce::String("state") + suffix), *PluginState::toXml(processor), true, size);
        writeLongTexts(corpus.getChildFile(juce::String("multi") + suffix),
                       *PatchIO::multiToXml(processor.multi, processor.partRecords), false, size);
        writeLongTexts(corpus.getChildFile(juce::String("patch") + suffix), *PatchIO::toXml(library[0], processor.multi),
                       false, size == (6 << 10) ? size : 1 << 20);
    }

    // Pattern files and Groove Match's MIDI files: the factory patterns, with grooves.
    for (int k = 0; k < ui::arppatterns::kNumFactory; ++k) {
        const ui::arppatterns::FactoryPattern& pattern = ui::arppatterns::kFactory[static_cast<std::size_t>(k)];
        processor.editedPart = 0;
        ui::arppatterns::apply(ctx, pattern);
        for (int j = 0; j < 32; ++j)
            processor.uiSetParam(kArpBase + 178 + j, static_cast<float>(random() % 50) / 100.0f);
        writeXml(corpus.getChildFile("arp"), juce::String(k) + ".xml", *ui::ArpIO::toXml(ctx, pattern.name));
        std::vector<float> arp(242);
        for (int a = 0; a < 242; ++a)
            arp[static_cast<std::size_t>(a)] = processor.multi.params.values[kArpBase + a];
        juce::MemoryOutputStream midi;
        ui::ArpIO::toMidiFile(ui::ArpIO::render(arp.data(), 90.0 + 5.0 * k)).writeTo(midi, k % 2);
        write(corpus.getChildFile("groove"), juce::String(k) + ".mid", midi.getData(), midi.getDataSize());
    }

    // Browser.xml: ratings and hidden marks for a spread of factory patches.
    {
        PatchLibrary meta(processor.multi);
        std::vector<PatchData> list(library.entries().begin(), library.entries().begin() + 60);
        meta.setFactoryPatches(list);
        for (int i = 0; i < meta.size(); i += 3)
            (void) meta.setRating(i, i % 6);
        for (int i = 1; i < meta.size(); i += 7)
            (void) meta.setHidden(i, true);
        juce::MemoryBlock data;
        if (PatchIO::userDataFolder().getChildFile("Browser.xml").loadFileAsData(data))
            write(corpus.getChildFile("browser"), "Browser.xml", data);
    }

    // FX Rack states: every slot holding an effect, values spread.
    {
        FxRackProcessor rack;
        for (int s = 0; s < 16; ++s) {
            for (int slot = 0; slot < FxRackProcessor::kNumSlots; ++slot) {
                auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(slot));
                type->setValueNotifyingHost(
                    type->convertTo0to1(static_cast<float>(random() % static_cast<unsigned>(fx::fxTypeCount()))));
                for (int v = 0; v < FxRackProcessor::kValuesPerSlot; ++v)
                    rack.parameters.getParameter(FxRackProcessor::valueId(slot, v))
                        ->setValueNotifyingHost(static_cast<float>(random() % 101) / 100.0f);
            }
            juce::MemoryBlock state;
            rack.getStateInformation(state);
            write(corpus.getChildFile("rack"), juce::String(s) + ".bin", state);
            if (s == 0)
                writeSettings(corpus.getChildFile("settings"), "Tessella FX Rack", state, false);
        }
        writeRackAttributeShapes(corpus.getChildFile("rack"), rack);
    }

    // The standalone programs' settings, each holding its plug-in's state; and many keys (a
    // settings file of a quarter of a million is one run of the target, not a seed to mutate).
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        writeSettings(corpus.getChildFile("settings"), "Tessella", state, false);
        writeSettings(corpus.getChildFile("settings"), "Tessella (framework)", state, true);
        writeManyKeys(corpus.getChildFile("settings"), 4000);
        writeCollidingKeys(corpus.getChildFile("settings"));
        writeOddValues(corpus.getChildFile("settings"));
        writeFullKeptValues(corpus.getChildFile("settings-long"), state);
    }

    // Host MIDI, in the host-MIDI target's form: a block-size byte, then events (position byte,
    // length byte, message bytes), a zero length ending the block.
    {
        const std::vector<std::vector<std::uint8_t>> runs = {
            { 255, 0, 3, 0x90, 60, 100, 128, 3, 0x90, 64, 90, 0, 255, 10, 3, 0x80, 60, 0, 20, 3, 0x80, 64, 0, 0 },
            { 63, 0, 3, 0xb0, 64, 127, 5, 3, 0x91, 48, 127, 9, 3, 0xe1, 0, 127, 0, 63, 0, 3, 0xb0, 64, 0, 0 },
            { 127, 0, 6, 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7, 40, 3, 0x99, 36, 127, 80, 3, 0xc0, 5, 0, 0 },
            { 1, 0, 3, 0x90, 72, 1, 0, 1, 0, 3, 0xd0, 90, 0, 0, 1, 0, 3, 0xb0, 123, 0, 0 },
            // Controllers the target's learn table maps (every seventh, on any channel or one),
            // moved in blocks before and after the new multi, one of them learned.
            { 200, 0, 3, 0xb0, 0, 127, 10, 3, 0xb1, 7, 64, 20, 3, 0xb2, 14, 0, 30, 3, 0xb0, 0, 5, 0,
              100, 0, 3, 0xb3, 21, 100, 5, 3, 0xbf, 105, 5, 9, 3, 0xb0, 28, 77, 0,
              50, 0, 3, 0xb4, 28, 1, 0, 0, 3, 0xb0, 35, 90, 0, 255, 0, 3, 0xb0, 42, 60, 7, 3, 0xb0, 42, 61, 0,
              255, 0, 3, 0xb5, 35, 127, 0, 255, 0, 3, 0xb0, 49, 33, 0, 255, 0, 3, 0xb6, 91, 12, 0 },
        };
        for (std::size_t r = 0; r < runs.size(); ++r)
            write(corpus.getChildFile("host-midi"), juce::String(static_cast<int>(r)) + ".bin", runs[r].data(), runs[r].size());
    }

    writeDamaged(corpus);
    std::printf("seed corpora written to %s\n", corpus.getFullPathName().toRawUTF8());
    return 0;
}
