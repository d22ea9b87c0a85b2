// "Save Patch As...": a small form asks for name, category and tags; Save writes the part the form
// opened on as the user hears it then (edits made while the form was open included) under the
// names the form holds to Patches/<category>/<name>.orrpatch in the user folder (both made legal
// file names; the patch keeps the name as typed), enters it into the library at once (replacing
// the entry of the same file), and the part's record becomes that patch. When a load or a state a
// host restored replaced the part while the form was open (or while the file was being written), the
// file holds the part as it was before, the part keeps the names of what it plays now, and the
// status line says so. The part's patch saved again under its name and category replaces the file
// it was read from, whatever that file is called. Nothing is listed that is not on disk: a name or
// category with nothing legal in it, or a write that fails, changes nothing and says why in the
// status line.
#include "ui/shell/OrreryEditor.h"

#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/EditorPort.h"

#include <memory>
#include <utility>

namespace orrery::ui {

namespace {

const char* const kCategories[] = { "Pads",   "Keys",       "Bass",  "Leads",       "Plucks", "Bells",   "Textures",
                                    "Atmospheres", "Arps",  "Strings", "Brass",     "Organs", "Pianos",  "Percussive",
                                    "FX",     "Pulsing",    "Choirs", "EDM",        "Cinematic", "Synth Classics" };
static_assert(std::size(kCategories) == 20);

juce::String str(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// Writes the part the form opened on (`opened`) under the form's names, as the user hears it now
// unless a load replaced it since (EditorPort::capturePartAtAnswer); the part's record becomes
// the patch saved while the part still plays the load `opened` was read from.
void savePatch(OrreryEditor& editor, const Dialogs::PatchForm& form, const EditorPort::PartCapture& opened)
{
    EditorPort& port = editor.port;
    const juce::String name = form.name.trim();
    if (name.isEmpty())
        return;
    std::vector<std::string> tags;
    for (const juce::String& t : juce::StringArray::fromTokens(form.tags, ",", {}))
        if (t.trim().isNotEmpty())
            tags.push_back(t.trim().toStdString());

    // Any name saves under a legal file name and keeps its typed form; only one with nothing
    // legal in it has no file to go to.
    for (const juce::String& typed : { name, form.category })
        if (PatchIO::legalFileName(typed).isEmpty()) {
            editor.notify("Could not save \"" + name + "\": \"" + typed + "\" cannot be made a file name");
            return;
        }

    const EditorPort::PartCapture captured = port.capturePartAtAnswer(opened);
    const int part = captured.part;
    PatchData data = captured.sound;
    // Saved again under its name and category, the patch replaces the file it was read from.
    data.filePath = captured.record.filePath;
    data.name = name.toStdString();
    data.category = form.category.toStdString();
    data.author = juce::SystemStats::getFullUserName().toStdString();
    data.tags = tags;

    juce::String why;
    const int entry = port.library().saveUserPatch(data, &why);
    if (entry < 0) {
        editor.notify("Could not save \"" + name + "\" in \"" + form.category + "\": "
                      + (why.isNotEmpty() ? why : juce::String("the file could not be written")));
        return;
    }
    const std::string written = (port.library())[entry].filePath;
    port.fileWorkDone();
    // The part is named after the file only while it plays the sound saved: a state a host
    // restored, a program or a patch loaded into it since the form opened (or while the file was
    // being written) keeps its own names.
    data.library = "User";
    // The record knows its file, so Revert finds this patch and not another of its name.
    data.filePath = written;
    const bool named = port.namePart(part, data, opened.load);
    editor.refreshAll();
    if (!named)
        editor.notify(Dialogs::savedBeforeReplaced("Part " + juce::String(part + 1), juce::File(str(written)),
                                                    port.whatLoaded(part), true));
}

} // namespace

void OrreryEditor::savePatchDialog()
{
    savePatchDialog(namePartShown());
}

void OrreryEditor::savePatchDialog(const NamedPart& named)
{
    // The part, its sound, its names and the load it plays are read together when the form opens;
    // Save reads the sound again unless a load replaced the part meanwhile (savePatch).
    auto captured = captureNamed(named, "saved");
    if (!captured)
        return;
    const auto opened = std::make_shared<const EditorPort::PartCapture>(std::move(*captured));
    const PatchData& record = opened->record;

    Dialogs::PatchForm form;
    form.title = "Save Patch";
    form.message = "Save the patch of Part " + juce::String(opened->part + 1) + " to your user library.";
    form.name = str(record.name);
    for (const char* c : kCategories)
        form.categories.add(c);
    form.category = str(record.category);
    juce::StringArray tags;
    for (const std::string& t : record.tags)
        tags.add(str(t));
    form.tags = tags.joinIntoString(", ");

    auto answer = [token = std::weak_ptr<int>(alive), this, opened](int result, const Dialogs::PatchForm& filled) {
        if (!token.expired() && result == 1)
            savePatch(*this, filled, *opened);
    };
    dialogs.openPatchForm(form, std::move(answer));
}

} // namespace orrery::ui
