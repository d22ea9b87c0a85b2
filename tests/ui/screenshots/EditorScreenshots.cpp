// Renders the instrument's editor on each of its 16 pages, and the FX Rack's editor, into PNG
// files for people to look at: editor_screenshots OUT writes OUT/<PAGE>.png ("LAYER A.png", ...)
// and OUT/FX RACK.png, and OUT/HEADER MODES.png, the MAIN page with the header at its fullest
// (MPE, Focus and Split on, a multi name longer than its box). Headless: components paint into
// images, no window or display is needed.
//
// The processor gets the full factory library and user folders in a fresh temporary place, so the
// pictures do not depend on the machine's own patches. scripts/screenshots.sh builds and runs it.
#include "engine/library/UserFolders.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "params/ParamIndex.h"
#include "tests/ui/screenshots/RackSnapshot.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    (void) file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: editor_screenshots OUT-FOLDER\n";
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));
    if (!out.createDirectory()) {
        std::cerr << "cannot create " << out.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File home = juce::File::createTempFile("tessella-screenshots");
    (void) home.createDirectory();
    orrery::PatchIO::setBaseFolders(home.getChildFile("Application Support"), home.getChildFile("Music"));

    int failures = 0;
    {
        orrery::OrreryProcessor processor(orrery::factory::libraryCategories());
        processor.zoom = 1.0f;
        orrery::ui::OrreryEditor editor(processor);
        const auto shoot = [&](const juce::String& page, const juce::String& name) {
            editor.showPage(page);
            editor.tick();
            const juce::File file = out.getChildFile(name + ".png");
            if (!writePng(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), file)) {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
        };
        for (const orrery::ui::PageRow& row : orrery::ui::pageTable())
            shoot(row.key, row.key);

        for (const int mode : { 5, 7, 9 })  // Focus Mode, Split, MPE
            processor.uiSetParam(orrery::kGlobalBase + mode, 1.0f);
        processor.multiName = juce::String::repeatedString("Evening Set for the Long Tour ", 4).trimEnd();
        shoot("MAIN", "HEADER MODES");
    }
    {
        const juce::File file = out.getChildFile("FX RACK.png");
        if (!writePng(orrery::test::rackEditorSnapshot(), file)) {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }

    orrery::PatchIO::setBaseFolders({}, {});
    (void) home.deleteRecursively();
    std::cout << "editor_screenshots: wrote " << out.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
