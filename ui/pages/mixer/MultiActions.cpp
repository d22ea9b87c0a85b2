// The MIXER page's multi and part actions: INIT MULTI (after a confirmation), SAVE MULTI... and
// LOAD MULTI... through file choosers, COPY PART and PASTE PART through the page's own clipboard.
//
// The choosers and the confirmation are the editor's windows (with their test stand-ins) when the
// page sits in an editor. Every answer checks that the page still exists; INIT MULTI's acts only on
// the multi it asked about. A file that is not a
// multi is refused with nothing changed; a save writes the multi as the user hears it at the
// answer (as its chooser opened on it when another multi replaced it meanwhile), keeps the name typed,
// asks once before it replaces a file (Dialogs::saveAs) and says why when it fails. PASTE PART
// takes its place among the session's loads as a program change does.
#include "ui/pages/mixer/MultiPage.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/EditorPort.h"
#include "ui/shell/OrreryEditor.h"

#include <memory>
#include <optional>

namespace orrery::ui {

namespace {

juce::String quoted(const juce::String& s)
{
    return "\"" + s + "\"";
}

} // namespace

void MultiPage::chooseFile(const juce::String& title, const juce::File& initial, bool save,
                           std::function<void(const juce::File&)> answer)
{
    // A multi's save writes what it captured as the chooser opened (checked again at the write),
    // a multi's load replaces everything: the chooser names nothing a restore replaces.
    juce::Component::SafePointer<MultiPage> self(this);
    auto guarded = ctx.workAnswer<juce::File>(UiContext::nameNothing(), [self, answer = std::move(answer)](
                                                                            const juce::File& f, const Named&, const juce::String&) {
        if (self != nullptr)
            answer(f);
    });
    if (auto* editor = findParentComponentOfClass<OrreryEditor>()) {
        editor->chooseFile({ title, initial, "*.orrmulti", save }, std::move(guarded));
        return;
    }
    Dialogs::openChooser(chooser, { title, initial, "*.orrmulti", save }, std::move(guarded));
}

void MultiPage::initMulti()
{
    // The question names the multi playing as it is asked: answered after a restored state, a
    // multi loaded or another Init replaced it, or while a change that arrived meanwhile still
    // runs, it resets nothing and the status line says why.
    const Named asked = ctx.nameMulti();
    juce::Component::SafePointer<MultiPage> self(this);
    auto answer = [self](int result) {
        if (result != 1 || self == nullptr)
            return;
        // One refused says why in the status line (the processor's notices).
        if (!self->ctx.port->resetMulti())
            return;
        if (self->ctx.refreshAll)
            self->ctx.refreshAll();
        if (self->ctx.notify)
            self->ctx.notify("Multi initialised");
    };
    const juce::String title = "Init Multi";
    const juce::String message = "Reset all 8 parts, the mixer and the multi effects?";
    const auto* editor = findParentComponentOfClass<OrreryEditor>();
    (editor != nullptr ? editor->dialogs : Dialogs {})
        .askToConfirm(title, message, "Init", "Cancel", ctx.editAnswer<int>(asked, "initialised", std::move(answer)));
}

void MultiPage::saveMulti()
{
    // The multi as the chooser opens on it: the answer writes it as the user hears it then,
    // patches loaded into its parts meanwhile included, or as it was here when another multi (a
    // state a host restored, a multi loaded, a new multi) replaced it meanwhile, and names the
    // multi after the file only while no other multi replaced it since.
    auto captured = std::make_shared<const EditorPort::MultiCapture>(ctx.port->captureMulti());
    chooseFile("Save Multi", PatchIO::userMultiFolder().getChildFile("My Multi.orrmulti"), true, [this, captured](const juce::File& r) {
        // A question before replacing another file answers later: both outcomes check the page again.
        juce::Component::SafePointer<MultiPage> self(this);
        auto write = [self, captured](const juce::File& file) {
            if (self == nullptr)
                return;
            UiContext& c = self->ctx;
            const EditorPort::SaveResult saved = c.port->saveMultiFile(file, *captured);
            if (!saved) {
                if (c.notify)
                    c.notify(Dialogs::notSaved("the multi", file, saved.why));
                return;
            }
            if (c.refreshAll)
                c.refreshAll();
            if (c.notify)
                c.notify(Dialogs::multiSaved(file, saved.named));
        };
        auto say = [self](const juce::String& text) {
            if (self != nullptr && self->ctx.notify)
                self->ctx.notify(text);
        };
        const auto* editor = findParentComponentOfClass<OrreryEditor>();
        (editor != nullptr ? editor->dialogs : Dialogs {}).saveAs("Save Multi", r, "orrmulti", write, say);
    });
}

void MultiPage::loadMulti()
{
    chooseFile("Load Multi", PatchIO::userMultiFolder(), false, [this](const juce::File& file) {
        if (file.getFullPathName().isEmpty() || !file.existsAsFile())
            return;
        PatchIO::ReadReport report;
        // Checks the file before anything changes: a foreign or broken file leaves every part
        // playing, and what is no regular file (a FIFO, a device) is not even opened. The status
        // line says why, as every other place that reads a multi does.
        if (!ctx.port->loadMultiFile(file, report)) {
            if (ctx.notify)
                ctx.notify(report.error);
            return;
        }
        if (ctx.refreshAll)
            ctx.refreshAll();
        if (ctx.notify)
            ctx.notify("Loaded multi " + quoted(file.getFileNameWithoutExtension()));
    });
}

void MultiPage::copyPart()
{
    EditorPort::PartCapture captured = ctx.port->captureEditedPart();
    const int d = captured.part;
    clipboard = std::make_unique<PatchData>(std::move(captured.sound));
    clipboard->takeMetadata(captured.record);
    pastePartButton.setEnabled(true);
    if (ctx.notify)
        ctx.notify("Copied part " + juce::String(d + 1) + " (" + juce::String::fromUTF8(captured.record.name.c_str())
                   + ")");
}

void MultiPage::pastePart()
{
    if (clipboard == nullptr)
        return;
    EditorPort& proc = *ctx.port;
    // The whole copied patch replaces the part shown, whatever the patch lock holds; that part
    // keeps it when a restore that arrived before applies after it.
    const std::optional<int> d = proc.loadPatchIntoEditedPart(*clipboard, SoundLock {});
    if (ctx.refreshAll)
        ctx.refreshAll();
    // Not pasted when a state a host restored after the click applied first: that state plays.
    if (d && ctx.notify)
        ctx.notify("Pasted " + quoted(juce::String::fromUTF8(clipboard->name.c_str())) + " into part " + juce::String(*d + 1));
}

} // namespace orrery::ui
