// A standalone program's settings file as the program reads it at start, then what its window
// takes from the values: the audio device setup through the framework's XML parser, the plug-in's
// state through the framework's base64 decoder, the window's place, the input muting and the last
// state file. As the window closes it writes them back (the device setup as the framework's
// single-line writer makes it of the tree its parser built) and the settings are saved; the file
// the program wrote must read back, with the same values. A file the reader refuses must be set
// aside and told.
#include "engine/patch/OutsideFile.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "tests/fuzz/FuzzKit.h"

#include <cstdio>
#include <cstdlib>

using namespace orrery;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::File file = fuzz::inputFile(data, size, "Tessella.settings");
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult loaded = settings.load();
    if (loaded.setAside) {
        if (loaded.setAsideAs == juce::File() || StandaloneSettings::describe(loaded, false).isEmpty())
            fail("a refused file was neither set aside nor told");
        // The next input's set-aside name is the same again.
        (void) loaded.setAsideAs.deleteFile();
        return 0;
    }

    // What the window takes as it opens.
    const std::unique_ptr<juce::XmlElement> deviceSetup = settings.getXmlValue("audioSetup");
    juce::MemoryBlock state;
    (void) state.fromBase64Encoding(settings.getValue("filterState"));
    const int x = settings.getIntValue("windowX");
    const int y = settings.getIntValue("windowY");
    const bool muted = settings.getBoolValue("shouldMuteInput", true);
    if (const juce::String last = settings.getValue("lastStateFile"); isFullPath(last))
        (void) juce::File(last).getParentDirectory();

    // What it writes back as it closes, then the program's save.
    settings.setValue("audioSetup", deviceSetup.get());
    settings.setValue("filterState", state.toBase64Encoding());
    settings.setValue("shouldMuteInput", muted);
    settings.setValue("windowX", x);
    settings.setValue("windowY", y);
    if (!settings.save())
        fail("the settings were not saved");

    StandaloneSettings again(file);
    if (again.load().setAside)
        fail("the settings the program wrote were set aside");
    if (again.getAllProperties() != settings.getAllProperties())
        fail("the settings the program wrote read back otherwise");
    return 0;
}
