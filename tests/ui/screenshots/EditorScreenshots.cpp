// Renders the instrument's editor on each of its 16 pages, and the FX Rack's editor, into PNG
// files for people to look at: editor_screenshots OUT writes OUT/<PAGE>.png ("LAYER A.png", ...),
// OUT/FX RACK.png, OUT/HEADER MODES.png (the MAIN page with the header at its fullest: MPE, Focus
// and Split on, a multi name longer than its box), OUT/ABOUT.png (the About box over the MAIN
// page, where it opens), OUT/REPLACE QUESTION.png and OUT/FX RACK REPLACE QUESTION.png (the
// question before a save replaces a file, in each editor's look), OUT/SYSTEM MAPPED.png (SYSTEM
// with a profile's controllers learned), OUT/PATCH INFO.png (MAIN with the patch information call-out open),
// OUT/LAYER MORPH.png (LAYER A's zone morph view with four named zones, at zoom 0.55, 1 and 2 side
// by side) and OUT/STATUS LINE.png (the status line with its longest words, one message a row).
//
// The pages and the call-out paint into images; the About box is a window of its own, so the
// program needs an X display (scripts/screenshots.sh gives it a virtual one).
//
// The processor gets the full factory library and user folders in a fresh temporary place, so the
// pictures do not depend on the machine's own patches; a few saved multis there, two of one name
// in two folders, fill the side panel's list on the multi pages, and two user patches named like
// a factory patch shown below part 1's in the list ("Vocal Mist") fill it on the part pages.
// scripts/screenshots.sh builds and runs it.
#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "params/ParamIndex.h"
#include "tests/support/AlertWindows.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/screenshots/RackSnapshot.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/chooser/SaveChosenFile.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/system/HardwareProfiles.h"
#include "ui/pages/system/SystemPage.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTable.h"
#include "ui/shell/bars/BrandBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    (void) file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}


// The alert open on the desktop drawn in the middle of `under`, or an invalid image when none is
// open; the alert is closed.
juce::Image withOpenAlert(const juce::Image& under)
{
    juce::AlertWindow* alert = orrery::test::openAlertWindow();
    if (alert == nullptr)
        return {};
    juce::Image image = under.createCopy();
    {
        juce::Graphics g(image);
        g.drawImageAt(alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f),
                      (image.getWidth() - alert->getWidth()) / 2, (image.getHeight() - alert->getHeight()) / 2);
    }
    alert->exitModalState(0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);  // the box deletes itself
    return image;
}

// Closes the call-outs open in `parent` as a click elsewhere does, and lets the framework delete them.
void closeCallOuts(juce::Component& parent)
{
    for (juce::Component* c : parent.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*>(c))
            box->dismiss();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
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

    // The window manager's atoms exist before the framework first opens the display (it reads
    // them once then); a virtual display has no window manager to make them.
    if (!orrery::test::onDisplayWithWindowManagerAtoms())
        std::cerr << "no X display: the About box needs one (scripts/screenshots.sh gives it a virtual one)\n";
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File home = juce::File::createTempFile("tessella-screenshots");
    (void) home.createDirectory();
    orrery::PatchIO::setBaseFolders(home.getChildFile("Application Support"), home.getChildFile("Music"));

    int failures = 0;
    const auto write = [&](const juce::Image& image, const juce::String& name) {
        const juce::File file = out.getChildFile(name + ".png");
        if (!writePng(image, file)) {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
    };
    {
        // The About box names the plug-in format loaded; here it is the standalone program's.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        orrery::OrreryProcessor processor(orrery::factory::libraryCategories());
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        processor.zoom = 1.0f;
        for (const char* path : { "Evening.orrmulti", "Live/Set.orrmulti", "Studio/Set.orrmulti", "Studio/Archive 2019/Set.orrmulti" })
            (void) orrery::PatchIO::saveMultiToFile(processor.multi, processor.partRecords,
                                                    orrery::PatchIO::userMultiFolder().getChildFile(path));
        orrery::PatchIO::ReadReport report;
        (void) processor.loadMultiFile(orrery::PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti"), report);
        for (const char* path : { "Keys/Vocal Mist.orrpatch", "Choirs/Old/Vocal Mist.orrpatch" }) {
            orrery::PatchData twin;
            twin.name = "Vocal Mist";
            twin.category = juce::String(path).upToFirstOccurrenceOf("/", false, false).toStdString();
            (void) orrery::PatchIO::saveToFile(twin, processor.multi, orrery::PatchIO::userPatchFolder().getChildFile(path));
        }
        (void) processor.library->rescanUser();
        orrery::ui::OrreryEditor editor(processor);
        const auto snapshot = [&](const juce::String& page) {
            editor.showPage(page);
            editor.tick();
            return editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        };
        for (const orrery::ui::PageRow& row : orrery::ui::pageTable())
            write(snapshot(row.key), row.key);

        // The editor's real windows, as the user opens them on MAIN: the patch information
        // call-out inside the editor, and the About box, a window of its own on the desktop.
        const juce::Image main = snapshot("MAIN");
        editor.brandBand->infoButton.onClick();
        write(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), "PATCH INFO");
        closeCallOuts(editor.content);

        editor.utilityAction(30);  // "About Tessella"
        if (const juce::Image image = withOpenAlert(main); image.isValid()) {
            write(image, "ABOUT");
        } else {
            std::cerr << "the About box did not open (is there an X display?)\n";
            ++failures;
        }
        // The question before Save Multi replaces a multi at the top of the user's Multis folder.
        orrery::ui::askWithAlert("Save Multi",
                                 orrery::PatchIO::shownFileInFolder(orrery::PatchIO::userMultiFolder().getChildFile("Evening.orrmulti"))
                                     + " already exists. Replace it?",
                                 "Replace", "Cancel", [](int) {});
        if (const juce::Image image = withOpenAlert(main); image.isValid())
            write(image, "REPLACE QUESTION");

        // SYSTEM with the controllers of a profile learned, their range bars filled.
        if (auto* system = dynamic_cast<orrery::ui::SystemPage*>(editor.page("SYSTEM"))) {
            const auto& list = orrery::ui::profiles();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (juce::String(list[i].name).startsWith("Generic 8-Knob"))
                    system->profileBox.setSelectedId(static_cast<int>(i) + 1, juce::sendNotificationSync);
            system->applyProfile();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);  // the rows follow the table
            write(snapshot("SYSTEM"), "SYSTEM MAPPED");
        }

        // The zone morph view with a source in every zone and the point off-centre, at the smallest,
        // the usual and the largest zoom, side by side: the corner names and the point must read
        // at each, a long name (zone 3's "Clean Electric Guitar") shortened clear of its neighbour.
        {
            constexpr int layer = 0;
            for (int zone = 0; zone < 4; ++zone)
                orrery::ui::assignLayerSource(editor.context, 0, layer, zone, 3 * zone + 4);
            orrery::ui::assignLayerSource(editor.context, 0, layer, 2,
                                          processor.multi.sourceLibrary->findIndexById("factory:plucked/clean_electric"));
            processor.uiSetParam(orrery::layerParamIndex(0, layer, 54), 1.0f);   // Morph on
            processor.uiSetParam(orrery::layerParamIndex(0, layer, 55), 0.3f);   // Zone X
            processor.uiSetParam(orrery::layerParamIndex(0, layer, 56), 0.8f);   // Zone Y
            std::vector<juce::Image> shots;
            for (const float zoom : { 0.55f, 1.0f, 2.0f }) {
                editor.context.setZoom(zoom);
                editor.showPage("LAYER A");
                auto* page = dynamic_cast<orrery::ui::LayerPage*>(editor.page("LAYER A"));
                if (page == nullptr)
                    break;
                page->selectSection(orrery::ui::LayerPage::morph);
                editor.tick();
                const juce::Component* view = page->sections[orrery::ui::LayerPage::morph].get();
                shots.push_back(editor.createComponentSnapshot(editor.getLocalArea(view, view->getLocalBounds()), true, 1.0f));
            }
            int width = 0, height = 0;
            for (const juce::Image& shot : shots) {
                width += shot.getWidth() + 10;
                height = std::max(height, shot.getHeight());
            }
            juce::Image strip(juce::Image::ARGB, width, height, true);
            {
                juce::Graphics g(strip);
                g.fillAll(juce::Colours::black);
                int x = 0;
                for (const juce::Image& shot : shots) {
                    g.drawImageAt(shot, x, 0);
                    x += shot.getWidth() + 10;
                }
            }
            write(strip, "LAYER MORPH");
            editor.context.setZoom(1.0f);
        }

        // The status line with the longest words the order of changes gives it, each as MAIN shows
        // it, stacked: a load refused while too many wait, the same refused a thousand times with
        // another notice after it, an action a restore took back, one applied after all, the first
        // of three told at once (each is shown whole in turn), a save's names a restore then
        // replaced, a save whose part a restore replaced while the form was open, a profile's count
        // corrected where a restore decided it, and an answer whose question a change still running
        // may replace.
        {
            const juce::String taken = "Not varied: a restore replaced Part 3 while \"Evening Choir Pad (Subtle Variation)\" was "
                                       "written; it is in the history";
            const juce::String words[] = {
                "Not loaded: Part 3 - 128 changes already wait for one that arrived before them and still reads its files",
                "Not loaded: Part 3 - 128 changes already wait for one that arrived before them and still reads its files "
                "(1000 times)   (1 more)",
                taken,
                "Varied after all: a restore put back what Part 3 played",
                taken + "   (2 more)",
                "A restore replaced Part 3 after it was saved as \"Evening Choir Pad (Subtle Variation)\"; the file is saved",
                "Saved \"Pads/Evening Choir Pad (Subtle Variation).orrpatch\" as Part 3 was before a restore replaced it; what "
                "plays now keeps its own name",
                "APPLY PROFILE: 0 of 8 controls mapped to Part 3, not 8, after a restore that arrived before it, because all "
                "128 MIDI learn slots are in use",
                "Not changed: a change that arrived while the menu was open may still replace the mapping of CC 21",
            };
            editor.showPage("MAIN");
            std::vector<juce::Image> lines;
            for (const juce::String& w : words) {
                editor.notify(w);
                const juce::Rectangle<int> area = editor.getLocalArea(&editor.statusLine, editor.statusLine.getLocalBounds());
                lines.push_back(editor.createComponentSnapshot(area.expanded(0, 3), true, 1.0f));
            }
            editor.notify({});
            int height = 0;
            for (const juce::Image& line : lines)
                height += line.getHeight();
            juce::Image stack(juce::Image::ARGB, lines.front().getWidth(), height, true);
            {
                juce::Graphics g(stack);
                int y = 0;
                for (const juce::Image& line : lines) {
                    g.drawImageAt(line, 0, y);
                    y += line.getHeight();
                }
            }
            write(stack, "STATUS LINE");
        }

        for (const int mode : { 5, 7, 9 })  // Focus Mode, Split, MPE
            processor.uiSetParam(orrery::kGlobalBase + mode, 1.0f);
        processor.multiName = juce::String::repeatedString("Evening Set for the Long Tour ", 4).trimEnd();
        write(snapshot("MAIN"), "HEADER MODES");
    }
    write(orrery::test::rackEditorSnapshot(), "FX RACK");
    if (const juce::Image image = orrery::test::rackReplaceQuestionSnapshot(withOpenAlert); image.isValid())
        write(image, "FX RACK REPLACE QUESTION");

    orrery::PatchIO::setBaseFolders({}, {});
    (void) home.deleteRecursively();
    std::cout << "editor_screenshots: wrote " << out.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
