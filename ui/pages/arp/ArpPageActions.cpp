// The ARP page's file and menu actions: the pattern menu, saving and loading pattern files and
// Groove Match.
#include "ui/pages/arp/ArpPage.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/OutsideFile.h"
#include "engine/patch/XmlFile.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPatterns.h"
#include "ui/shell/OrreryEditor.h"

#include <algorithm>

namespace orrery::ui {

void ArpPage::chooseFile(const Dialogs::FileRequest& request, std::function<void(ArpPage&, const juce::File&)> answer)
{
    auto guarded = [weak = juce::Component::SafePointer<ArpPage>(this), answer = std::move(answer)](const juce::File& f) {
        if (ArpPage* page = weak.getComponent())
            answer(*page, f);
    };
    if (auto* editor = findParentComponentOfClass<OrreryEditor>()) {
        editor->chooseFile(request, std::move(guarded));
        return;
    }
    // A new chooser replaces (and closes) the previous one.
    Dialogs::openChooser(fileChooser, request, std::move(guarded));
}

void ArpPage::reveal(const juce::File& folder)
{
    if (auto* editor = findParentComponentOfClass<OrreryEditor>())
        editor->reveal(folder);
    else
        folder.revealToUser();
}

// ---- the pattern menu ---------------------------------------------------------------------------

void ArpPage::showPresetMenu()
{
    juce::PopupMenu menu;
    for (const char* category : arppatterns::kCategories) {
        juce::PopupMenu sub;
        for (int i = 0; i < arppatterns::kNumFactory; ++i)
            if (juce::String(arppatterns::kFactory[static_cast<std::size_t>(i)].category) == category)
                sub.addItem(i + 1, arppatterns::kFactory[static_cast<std::size_t>(i)].name);
        menu.addSubMenu(category, sub);
    }

    ArpIO::patternFolder();
    userPatterns = PatchIO::findUserFiles("ArpPatterns", "*.xml", false);
    std::stable_sort(userPatterns.begin(), userPatterns.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
    });

    menu.addSeparator();
    juce::PopupMenu user;
    for (int i = 0; i < userPatterns.size(); ++i)
        user.addItem(1000 + i, userPatterns[i].getFileNameWithoutExtension());
    if (userPatterns.isEmpty())
        user.addItem(999, "(no saved patterns yet)", false);
    menu.addSubMenu("User Patterns", user);
    menu.addItem(998, "Open Pattern Folder");

    ctx.showMenu(menu, patternsButton.get(), 0, [weak = juce::Component::SafePointer<ArpPage>(this)](int result) {
        if (ArpPage* page = weak.getComponent())
            page->presetChosen(result);
    });
}

void ArpPage::presetChosen(int result)
{
    if (result >= 1 && result <= arppatterns::kNumFactory)
        applyFactoryPattern(result - 1);
    else if (result == 998)
        reveal(ArpIO::patternFolder());
    else if (result >= 1000 && result - 1000 < userPatterns.size())
        loadPatternFile(userPatterns[result - 1000]);
}

void ArpPage::applyFactoryPattern(int row)
{
    if (row < 0 || row >= arppatterns::kNumFactory)
        return;
    const arppatterns::FactoryPattern& pattern = arppatterns::kFactory[static_cast<std::size_t>(row)];
    arppatterns::apply(ctx, pattern);
    patternName = pattern.name;
    post("Arp pattern: " + patternName);
    repaint();
}

// ---- pattern files ----------------------------------------------------------------------------

void ArpPage::savePattern()
{
    // The proposal is a plain file name, so no pattern name can lead outside the folder.
    juce::String fileName = juce::File::createLegalFileName(patternName.isEmpty() ? juce::String("My Pattern") : patternName);
    if (fileName.trim().isEmpty())
        fileName = "My Pattern";
    const juce::File proposed = ArpIO::patternFolder().getChildFile(fileName + ".xml");
    chooseFile({ "Save Arp Pattern", proposed, "*.xml", true }, [](ArpPage& page, const juce::File& chosen) {
        if (chosen.getFullPathName().isNotEmpty())
            page.savePatternTo(chosen);
    });
}

void ArpPage::savePatternTo(const juce::File& chosen)
{
    // A question before replacing another file answers later: both outcomes check the page again.
    const juce::Component::SafePointer<ArpPage> self(this);
    const auto* editor = findParentComponentOfClass<OrreryEditor>();
    (editor != nullptr ? editor->dialogs : Dialogs {})
        .saveAs(
            "Save Arp Pattern", chosen, "xml",
            [self](const juce::File& file) {
                if (ArpPage* page = self.getComponent())
                    page->writePatternFile(file);
            },
            [self](const juce::String& text) {
                if (ArpPage* page = self.getComponent()) {
                    page->post(text);
                    page->repaint();
                }
            });
}

void ArpPage::writePatternFile(const juce::File& file)
{
    const std::unique_ptr<juce::XmlElement> xml = ArpIO::toXml(ctx, file.getFileNameWithoutExtension());
    juce::String why;
    if (ctx.port != nullptr && writeXmlFile(*xml, file, &why)) {
        patternName = file.getFileNameWithoutExtension();
        post("Saved arp pattern to \"" + file.getFileName() + "\"");
    } else {
        post(Dialogs::notSaved("the pattern", file, why));
    }
    repaint();
}

void ArpPage::loadPattern()
{
    chooseFile({ "Load Arp Pattern", ArpIO::patternFolder(), "*.xml", false }, [](ArpPage& page, const juce::File& chosen) {
        if (chosen.existsAsFile())
            page.loadPatternFile(chosen);
    });
}

void ArpPage::loadPatternFile(const juce::File& file)
{
    juce::String name;
    if (!ArpIO::readPattern(ctx, file, name)) {
        // A file gone since the menu listed it is named as gone. What is no regular file (a FIFO,
        // a device) was not opened, so nothing is known of it.
        if (!file.exists())
            post(refusalText(OutsideRead::missing, file));
        else
            post(isRegularFile(file) ? "Not a Tessella arp pattern: " + file.getFileName()
                                     : refusalText(OutsideRead::unreadable, file));
        repaint();
        return;
    }
    patternName = name;
    post("Loaded arp pattern \"" + name + "\"");
    repaint();
}

// ---- Groove Match -----------------------------------------------------------------------------

void ArpPage::loadGroove()
{
    chooseFile({ "Groove Match: choose a MIDI file", PatchIO::musicFolder(), "*.mid;*.midi;*.smf", false },
               [](ArpPage& page, const juce::File& chosen) {
                   if (!chosen.existsAsFile())
                       return;
                   page.post(ArpIO::loadGroove(page.ctx, chosen));
                   page.repaint();
               });
}

} // namespace orrery::ui
