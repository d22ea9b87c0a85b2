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

void ArpPage::chooseFile(const Dialogs::FileRequest& request, Answer<juce::File> answer)
{
    if (auto* editor = findParentComponentOfClass<OrreryEditor>()) {
        editor->chooseFile(request, std::move(answer));
        return;
    }
    // A new chooser replaces (and closes) the previous one.
    Dialogs::openChooser(fileChooser, request, std::move(answer));
}

Named ArpPage::namePartShown()
{
    if (ctx.port == nullptr)
        return UiContext::nameNothing();
    const EditorPort::PartEdit edit = ctx.port->editEditedPart();
    return ctx.namePart(edit.part);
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

    // Its items go into the part shown as it opens, while that part plays what it played then.
    ctx.showMenu(menu, patternsButton.get(), 0,
                 ctx.workAnswer<int>(namePartShown(), [weak = juce::Component::SafePointer<ArpPage>(this)](
                                                          int result, const Named& named, const juce::String& during) {
                     if (ArpPage* page = weak.getComponent())
                         page->presetChosen(result, named, during);
                 }));
}

void ArpPage::presetChosen(int result)
{
    presetChosen(result, namePartShown(), "while the menu was open");
}

void ArpPage::presetChosen(int result, const Named& named, const juce::String& during)
{
    if (result >= 1 && result <= arppatterns::kNumFactory)
        applyFactoryPattern(result - 1, named, during);
    else if (result == 998)
        reveal(ArpIO::patternFolder());
    else if (result >= 1000 && result - 1000 < userPatterns.size())
        loadPatternFile(userPatterns[result - 1000], named, during);
}

void ArpPage::applyFactoryPattern(int row)
{
    applyFactoryPattern(row, namePartShown(), "while the menu was open");
}

void ArpPage::applyFactoryPattern(int row, const Named& named, const juce::String& during)
{
    if (row < 0 || row >= arppatterns::kNumFactory)
        return;
    const arppatterns::FactoryPattern& pattern = arppatterns::kFactory[static_cast<std::size_t>(row)];
    if (!ctx.actOn(named, "applied", during, [&] { arppatterns::apply(ctx, pattern, named.part); }))
        return;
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
    // The part shown and its pattern as the chooser opens on it, read in one edit of the session:
    // what the answer writes when a restore or a load replaced that part meanwhile.
    Named named;
    std::shared_ptr<const juce::XmlElement> opened;
    if (ctx.port != nullptr) {
        const auto edit = ctx.port->editSession();
        named = namePartShown();
        opened = ArpIO::toXml(ctx, {}, named.part);
    }
    chooseFile({ "Save Arp Pattern", proposed, "*.xml", true },
               ctx.workAnswer<juce::File>(named, [weak = juce::Component::SafePointer<ArpPage>(this), opened](
                                                     const juce::File& chosen, const Named& asked, const juce::String&) {
                   if (ArpPage* page = weak.getComponent(); page != nullptr && chosen.getFullPathName().isNotEmpty())
                       page->savePatternTo(chosen, asked, opened);
               }));
}

void ArpPage::savePatternTo(const juce::File& chosen, const Named& named, std::shared_ptr<const juce::XmlElement> opened)
{
    // A question before replacing another file answers later: both outcomes check the page again.
    const juce::Component::SafePointer<ArpPage> self(this);
    const auto* editor = findParentComponentOfClass<OrreryEditor>();
    (editor != nullptr ? editor->dialogs : Dialogs {})
        .saveAs(
            "Save Arp Pattern", chosen, "xml",
            [self, named, opened](const juce::File& file) {
                if (ArpPage* page = self.getComponent())
                    page->writePatternFile(file, named, opened.get());
            },
            [self](const juce::String& text) {
                if (ArpPage* page = self.getComponent()) {
                    page->post(text);
                    page->repaint();
                }
            });
}

void ArpPage::writePatternFile(const juce::File& file, const Named& named, const juce::XmlElement* opened)
{
    // What the user hears at the answer: the pattern of the part the chooser opened on, edits made
    // meanwhile included, while that part still plays what it played then, a change still reading
    // its files (which has not replaced it yet) or not; else the pattern as the chooser opened on
    // it, never another part's under this name. The file is written with nothing held.
    const juce::String name = file.getFileNameWithoutExtension();
    std::unique_ptr<juce::XmlElement> xml;
    bool replaced = false;
    if (ctx.port != nullptr) {
        const auto edit = ctx.port->editSession();
        replaced = opened != nullptr && named.kind == Named::Kind::part && ctx.port->partLoad(named.part) != named.load;
        if (!replaced)
            xml = ArpIO::toXml(ctx, name, named.part);
    }
    if (replaced) {
        xml = std::make_unique<juce::XmlElement>(*opened);
        xml->setAttribute("name", name);
    }
    juce::String why;
    if (ctx.port != nullptr && xml != nullptr && writeXmlFile(*xml, file, &why)) {
        if (replaced) {
            post(Dialogs::savedBeforeReplaced("Part " + juce::String(named.part + 1) + "'s pattern", file,
                                              ctx.port->whatLoaded(named.part), false));
        } else {
            patternName = name;
            post("Saved arp pattern to \"" + file.getFileName() + "\"");
        }
    } else {
        post(Dialogs::notSaved("the pattern", file, why));
    }
    repaint();
}

void ArpPage::loadPattern()
{
    chooseFile({ "Load Arp Pattern", ArpIO::patternFolder(), "*.xml", false },
               ctx.workAnswer<juce::File>(namePartShown(), [weak = juce::Component::SafePointer<ArpPage>(this)](
                                                               const juce::File& chosen, const Named& named, const juce::String& during) {
                   if (ArpPage* page = weak.getComponent(); page != nullptr && chosen.existsAsFile())
                       page->loadPatternFile(chosen, named, during);
               }));
}

void ArpPage::loadPatternFile(const juce::File& file)
{
    loadPatternFile(file, namePartShown(), "while the menu was open");
}

void ArpPage::loadPatternFile(const juce::File& file, const Named& named, const juce::String& during)
{
    // The file is read with nothing held; what it holds goes into the part the question named,
    // while that part plays what it played then.
    const std::unique_ptr<juce::XmlElement> read = ArpIO::readPatternFile(file);
    if (read == nullptr) {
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
    juce::String name;
    if (!ctx.actOn(named, "loaded", during, [&] { ArpIO::writePattern(ctx, *read, file, name, named.part); })) {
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
               ctx.workAnswer<juce::File>(namePartShown(), [weak = juce::Component::SafePointer<ArpPage>(this)](
                                                               const juce::File& chosen, const Named& named, const juce::String& during) {
                   ArpPage* page = weak.getComponent();
                   if (page == nullptr || !chosen.existsAsFile())
                       return;
                   // The file is read with nothing held; its groove goes into the part named.
                   juce::MemoryBlock data;
                   if (readOutsideFile(chosen, ArpIO::kMaxGrooveFileBytes, data) != OutsideRead::ok) {
                       page->post("Groove Match: could not read " + chosen.getFileName());
                   } else {
                       juce::String said;
                       if (page->ctx.actOn(named, "matched", during, [&] {
                               said = ArpIO::loadGroove(page->ctx, data.getData(), data.getSize(), chosen.getFileName(), named.part);
                           }))
                           page->post(said);
                   }
                   page->repaint();
               }));
}

} // namespace orrery::ui
