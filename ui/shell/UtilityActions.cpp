// The utility menu of the header bar and what its items do: patch init, copy, paste, import and
// export for the edited part; saving, loading and resetting the multi; the user folders, the About
// box, page shortcuts and the keyboard. Also the windows these open, through Dialogs' stand-ins
// when they are set.
//
// A patch action acts on the part the editor shows as the user chooses it, reads that part in one
// edit of the session, after what a host thread parked was taken over, and acts in that edit or
// carries what it read: a file action takes the part (and, for a save, its sound and names) when
// its chooser opens, so the answer lands in that part even if the user switched parts meanwhile;
// an import lands only while the part still plays what it played then. Init, paste and import
// take their place among the session's changes as a program change does: Init or a paste made
// while a restore still reads its files goes into the part it went into once the restore applies,
// while an import, which acts only on what the part played when its chooser opened, leaves the
// restored part. Writes that fail say so in the status line and change nothing; files that are
// not ours, or no regular files at all, are refused with their reason. A save keeps the name typed
// and asks once before it replaces a file (Dialogs::saveAs).
#include "ui/shell/OrreryEditor.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/Version.h"
#include "fx/FxRegistry.h"
#include "ui/shell/FileBrowser.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace orrery::ui {

namespace {

struct MenuRow {
    int id;              // 0: a section header (text) or a separator (no text)
    const char* text;
};
// The utility menu in order; the first header, the keyboard item and "Paste Patch"'s state are
// filled in when the menu opens.
const MenuRow kUtilityMenu[] = {
    { 0, "Patch" },           { 2, "Save Patch As..." },     { 1, "Init Patch" },
    { 3, "Import Patch File..." }, { 4, "Export Patch File..." }, { 5, "Copy Patch" },
    { 6, "Paste Patch" },     { 0, "Multi" },                { 11, "Save Multi..." },
    { 12, "Load Multi..." },  { 10, "Init Multi" },          { 0, "Tools" },
    { 40, "Patch Browser" },  { 41, "Mod Matrix" },          { 42, "Show Keyboard" },
    { 20, "Rescan User Patches" }, { 21, "Open User Folder" }, { 0, nullptr },
    { 43, "Reference Guide" }, { 30, "About Tessella" },
};

constexpr int kPasteId = 6;
constexpr int kInitMultiId = 10;
constexpr int kKeyboardId = 42;

juce::String str(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// A file name made from a name that came from a file or the saved state.
juce::String legalName(const juce::String& name, const juce::String& fallback)
{
    const juce::String legal = juce::File::createLegalFileName(name).trim();
    return legal.isEmpty() || legal == "." || legal == ".." ? fallback : legal;
}

} // namespace

void OrreryEditor::showUtilityMenu()
{
    const NamedPart named = namePartShown();
    const int part = named.part;
    juce::PopupMenu menu;
    bool first = true;
    for (const MenuRow& row : kUtilityMenu) {
        if (row.id == 0 && row.text == nullptr) {
            menu.addSeparator();
        } else if (row.id == 0) {
            menu.addSectionHeader(first ? "Patch (Part " + juce::String(part + 1) + ")" : juce::String(row.text));
            first = false;
        } else if (row.id == kKeyboardId) {
            menu.addItem(row.id, port.keyboardVisible() ? "Hide Keyboard" : "Show Keyboard");
        } else {
            menu.addItem(row.id, row.text, row.id != kPasteId || patchClipboard != nullptr);
        }
    }
    // Each patch action checks the part it names itself, and "Init Multi" the multi playing as the
    // menu opens; saving and loading a multi, the tools and the page items name nothing a restore
    // replaces.
    const Named multi = context.nameMulti();
    context.showMenu(menu, nullptr, 0,
                     context.workAnswer<int>(named, [this, multi](int id, const Named& n, const juce::String&) {
                         if (id == kInitMultiId)
                             initMulti(multi);
                         else
                             utilityAction(id, n);
                     }));
}

OrreryEditor::NamedPart OrreryEditor::namePartShown()
{
    // The part shown as the user acts, and the load it plays once what a host thread parked is
    // taken over.
    const EditorPort::PartEdit edit = port.editEditedPart();
    return context.namePart(edit.part);
}

bool OrreryEditor::stillNamed(const NamedPart& named, const juce::String& action)
{
    return context.stillNamed(named, action, "while the menu was open");
}

std::optional<EditorPort::PartCapture> OrreryEditor::captureNamed(const NamedPart& named, const juce::String& action)
{
    const auto edit = port.editSession();
    if (!stillNamed(named, action))
        return std::nullopt;
    return port.capturePart(named.part);
}

void OrreryEditor::utilityAction(int id)
{
    utilityAction(id, namePartShown());
}

void OrreryEditor::utilityAction(int id, const NamedPart& named)
{
    // A patch action acts on the part the menu named, read in an edit of the session, which takes
    // a state a host thread parked over, so the sound and the names it proposes are those the
    // engine plays.
    switch (id) {
    case 1: initPatch(named); break;
    case 2: savePatchDialog(named); break;
    case 3: importPatch(named); break;
    case 4: exportPatch(named); break;
    case 5: copyPatch(named); break;
    case 6: pastePatch(named); break;
    case kInitMultiId: initMulti(context.nameMulti()); break;
    case 11: saveMulti(); break;
    case 12: loadMulti(); break;
    case 20: rescanUserPatches(); break;
    case 21: reveal(PatchIO::userDataFolder()); break;
    case 30: showAbout(); break;
    case 40: showPage("BROWSER"); break;
    case 41: showPage("MOD"); break;
    case 42: toggleKeyboard(); break;
    case 43: showPage("HELP"); break;
    default: break;
    }
}

void OrreryEditor::toggleKeyboard()
{
    port.editView(ViewEdit::keyboardField, [](ViewEdit& view) { view.keyboardVisible = !view.keyboardVisible; });
    layoutPages();
}

void OrreryEditor::initPatch(const NamedPart& named)
{
    // Into the part named, whenever the reset goes in (it reads no files).
    {
        const auto edit = port.editSession();
        if (!stillNamed(named, "reset"))
            return;
        port.initPart(named.part);
    }
    refreshAll();
}

void OrreryEditor::importPatch(const NamedPart& named)
{
    {
        const auto edit = port.editSession();
        if (!stillNamed(named, "imported"))
            return;
    }
    chooseFile({ "Import Patch", PatchIO::userPatchFolder(), "*.orrpatch", false },
               context.workAnswer<juce::File>(named, [this](const juce::File& r, const Named& n, const juce::String&) {
        const int part = n.part;
        const std::uint64_t load = n.load;
        if (r.getFullPathName().isEmpty() || !r.existsAsFile())
            return;
        PatchData data;
        PatchIO::ReadReport report;
        if (!port.readPatchFile(r, data, &report)) {
            notify(report.error);
            return;
        }
        // The whole patch replaces the part's sound, whatever the patch lock says; a state a host
        // restored, a program or a patch loaded into the part while the chooser was open is not
        // replaced by a file chosen for what the part played before, neither now nor when such a
        // change that arrived before the import applies after it.
        if (juce::String why; !port.loadPatchIfUnchanged(part, data, load, "imported", "while the file was chosen",
                                                              SoundLock {}, &why)) {
            notify(why);
            return;
        }
        refreshAll();
    }));
}

void OrreryEditor::exportPatch(const NamedPart& named)
{
    // The part as the chooser opens on it; the answer writes it as the user hears it then, or as it
    // was here when a state a host restored or a load replaced it meanwhile, never another sound
    // under these names.
    auto atOpen = captureNamed(named, "exported");
    if (!atOpen)
        return;
    const auto opened = std::make_shared<const EditorPort::PartCapture>(std::move(*atOpen));
    const juce::File proposed
        = PatchIO::userPatchFolder().getChildFile(legalName(str(opened->record.name), "Patch") + PatchIO::kPatchExtension);
    chooseFileToSave({ "Export Patch", proposed, "*.orrpatch", true }, "orrpatch", [this, opened](const juce::File& file) {
        const EditorPort::PartCapture captured = port.capturePartAtAnswer(*opened);
        PatchData data = captured.sound;
        const PatchData& rec = captured.record;
        data.name = rec.name;
        data.category = rec.category;
        data.tags = rec.tags;
        data.description = rec.description;
        const juce::String part = "Part " + juce::String(captured.part + 1);
        if (juce::String why; !port.writePatchFile(data, file, &why))
            notify(Dialogs::notSaved(part, file, why));
        else if (captured.replaced)
            notify(Dialogs::savedBeforeReplaced(part, file, port.whatLoaded(captured.part), false));
    });
}

void OrreryEditor::copyPatch(const NamedPart& named)
{
    auto captured = captureNamed(named, "copied");
    if (!captured)
        return;
    auto clip = std::make_unique<PatchData>(std::move(captured->sound));
    // The copy stays the patch it was (library and file too), so Revert after a paste finds it.
    clip->takeMetadata(captured->record);
    patchClipboard = std::move(clip);
}

void OrreryEditor::pastePatch(const NamedPart& named)
{
    if (patchClipboard == nullptr)
        return;
    // The whole copied patch replaces the part named, whatever the patch lock holds, while that
    // part still plays what the menu named when the user chooses; then in its turn, whatever a
    // change that arrived before it and applies later does.
    if (context.loadOn(named, "pasted", "while the menu was open", *patchClipboard, SoundLock {}))
        refreshAll();
}

void OrreryEditor::initMulti(const Named& multi)
{
    // Reads no files: checked and reset in one edit of the session.
    if (context.actOn(multi, "initialised", "while the menu was open", [this] { port.resetMulti(); }))
        refreshAll();
}

void OrreryEditor::saveMulti()
{
    // The answer writes the multi as the user hears it then, patches loaded into its parts
    // meanwhile included, or as the chooser opened on it when another multi (a state a host
    // restored, a multi loaded, a new multi) replaced it meanwhile. It is proposed where it came
    // from (two folders may hold multis of one name), so accepting replaces that file; a multi of
    // no file, or whose folder is gone, goes to the top.
    auto captured = std::make_shared<const EditorPort::MultiCapture>(port.captureMulti());
    const juce::File from = PatchIO::loadedMultiFile(captured->name, captured->file);
    const juce::File proposed
        = from != juce::File() && from.getParentDirectory().isDirectory()
              ? from
              : PatchIO::userMultiFolder().getChildFile(legalName(captured->name, "Multi") + PatchIO::kMultiExtension);
    chooseFileToSave({ "Save Multi", proposed, "*.orrmulti", true }, "orrmulti", [this, captured](const juce::File& file) {
        const EditorPort::SaveResult saved = port.saveMultiFile(file, *captured);
        if (!saved) {
            notify(Dialogs::notSaved("the multi", file, saved.why));
            return;
        }
        refreshAll();
        notify(Dialogs::multiSaved(file, saved.named));
    });
}

void OrreryEditor::loadMulti()
{
    // A multi replaces everything: it names nothing a restore could take from it.
    chooseFile({ "Load Multi", PatchIO::userMultiFolder(), "*.orrmulti", false },
               context.workAnswer<juce::File>(UiContext::nameNothing(), [this](const juce::File& r, const Named&, const juce::String&) {
        if (r.getFullPathName().isNotEmpty())
            openMultiFile(r);
    }));
}

bool OrreryEditor::openMultiFile(const juce::File& file)
{
    PatchIO::ReadReport report;
    if (!port.loadMultiFile(file, report)) {
        notify(report.error);
        return false;
    }
    refreshAll();
    return true;
}

void OrreryEditor::rescanUserPatches()
{
    const juce::String skipped = port.library().rescanUser();
    refreshAll();
    if (skipped.isNotEmpty())
        notify("User patches rescanned - " + skipped);
}

void OrreryEditor::showAbout()
{
    const juce::String format = juce::AudioProcessor::getWrapperTypeDescription(port.wrapperType());
    const juce::String text = juce::String(kProductName) + " " + versionString() + "\n"
                              + "Hybrid synthesizer / sampler " + format + "\n\n"
                              + juce::String(port.library().size()) + " patches, "
                              + juce::String(port.multi().waveBank->getNumWaves()) + " DSP waveforms, "
                              + juce::String(port.multi().sourceLibrary->numSources()) + " sample sources, "
                              + juce::String(fx::fxTypeCount() - 1) + " FX units, 68 filter types.";
    dialogs.openMessage(kProductName, text);
}

// ---- windows ------------------------------------------------------------------------------------

void OrreryEditor::chooseFile(const Dialogs::FileRequest& request, Answer<juce::File> answer)
{
    if (dialogs.chooseFile) {
        dialogs.chooseFile(request, [token = std::weak_ptr<int>(alive), answer](const juce::File& f) {
            if (!token.expired())
                answer.give(f, "while the file was chosen");
        });
        return;
    }
    // A new chooser replaces the previous one; the editor's end destroys an open chooser, whose
    // answer then never runs.
    Dialogs::openChooser(fileChooser, request, std::move(answer));
}

void OrreryEditor::chooseFileToSave(const Dialogs::FileRequest& request, const juce::String& extension,
                                    std::function<void(const juce::File&)> write)
{
    // What a save writes is what it captured as it opened, checked again by `write` at the answer
    // (EditorPort::capturePartAtAnswer, captureMulti): the chooser names nothing else.
    chooseFile(request, context.workAnswer<juce::File>(UiContext::nameNothing(), [this, title = request.title, extension, write = std::move(write)](const juce::File& chosen, const Named&, const juce::String&) {
        // The question before a replace answers later still: both outcomes check the editor again.
        dialogs.saveAs(
            title, chosen, extension,
            [token = std::weak_ptr<int>(alive), write](const juce::File& file) {
                if (!token.expired())
                    write(file);
            },
            [this, token = std::weak_ptr<int>(alive)](const juce::String& text) {
                if (!token.expired())
                    notify(text);
            });
    }));
}

void OrreryEditor::reveal(const juce::File& folder)
{
    if (dialogs.reveal)
        dialogs.reveal(folder);
    else
        showInFileBrowser(folder, [this, token = std::weak_ptr<int>(alive), name = folder.getFileName()] {
            if (!token.expired())
                notify("No file browser could be started to show the folder \"" + name + "\"");
        });
}

void OrreryEditor::showCallOut(std::unique_ptr<juce::Component> calloutContent, juce::Component& target)
{
    // A child of the editor's content, not a window of its own: a desktop window would need the
    // desktop's compositor to show the box's rounded corners and arrow, and without one they
    // come out as an opaque black rectangle. Inside the editor the box zooms with everything else
    // and a click elsewhere in the editor closes it.
    dialogs.openCallOut(std::move(calloutContent), target, content);
}

} // namespace orrery::ui
