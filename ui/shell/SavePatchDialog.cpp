// "Save Patch As...": a small form asks for name, category and tags; the edited part's sound as it
// was when the form opened is then written under the names the form holds to
// Patches/<category>/<name>.orrpatch in the user folder (both made legal file names; the patch
// keeps the name as typed) and entered into the library at once (replacing the entry of the same
// file), and the part's record becomes that patch while the part still plays what was captured.
// The part's patch saved again under its name and category replaces the file it was read from,
// whatever that file is called. Nothing is listed that is not on disk: a name or category with
// nothing legal in it, or a write that fails, changes nothing and says so in the status line.
#include "ui/shell/OrreryEditor.h"

#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/OrreryProcessor.h"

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

// The framework's alert window with the form's fields; its answer runs before it deletes itself.
void showForm(const Dialogs::PatchForm& form, Dialogs::FormAnswer answer)
{
    auto* window = new juce::AlertWindow(form.title, form.message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("name", form.name, "Name");
    window->addComboBox("cat", form.categories, "Category");
    window->getComboBoxComponent("cat")->setText(form.category, juce::dontSendNotification);
    window->addTextEditor("tags", form.tags, "Tags (comma separated)");
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    window->enterModalState(true, juce::ModalCallbackFunction::create([safe, form, answer](int result) {
                                Dialogs::PatchForm filled = form;
                                if (safe != nullptr) {
                                    filled.name = safe->getTextEditorContents("name");
                                    filled.category = safe->getComboBoxComponent("cat")->getText();
                                    filled.tags = safe->getTextEditorContents("tags");
                                }
                                answer(result, filled);
                            }),
                            true);
}

} // namespace

void OrreryEditor::savePatchDialog()
{
    // The part, its sound, its names and the load it plays are read together when the form opens:
    // Save writes that sound under the names the form showed, whatever a host restores or loads
    // while the form is open.
    OrreryProcessor::PartCapture captured = processor.captureEditedPart();
    const PatchData& record = captured.record;

    Dialogs::PatchForm form;
    form.title = "Save Patch";
    form.message = "Save the patch of Part " + juce::String(captured.part + 1) + " to your user library.";
    form.name = str(record.name);
    for (const char* c : kCategories)
        form.categories.add(c);
    form.category = str(record.category);
    juce::StringArray tags;
    for (const std::string& t : record.tags)
        tags.add(str(t));
    form.tags = tags.joinIntoString(", ");

    // Saved again under its name and category, the patch replaces the file it was read from.
    auto sound = std::make_shared<PatchData>(std::move(captured.sound));
    sound->filePath = record.filePath;
    auto answer = [token = std::weak_ptr<int>(alive), this, part = captured.part, sound,
                   load = captured.load](int result, const Dialogs::PatchForm& filled) {
        if (!token.expired() && result == 1)
            savePatch(filled, part, *sound, load);
    };
    if (dialogs.patchForm)
        dialogs.patchForm(form, std::move(answer));
    else
        showForm(form, std::move(answer));
}

void OrreryEditor::savePatch(const Dialogs::PatchForm& form, int part, const PatchData& sound, std::uint64_t partLoad)
{
    const juce::String name = form.name.trim();
    if (name.isEmpty())
        return;
    std::vector<std::string> tags;
    for (const juce::String& t : juce::StringArray::fromTokens(form.tags, ",", {}))
        if (t.trim().isNotEmpty())
            tags.push_back(t.trim().toStdString());

    PatchData data = sound;
    data.name = name.toStdString();
    data.category = form.category.toStdString();
    data.author = juce::SystemStats::getFullUserName().toStdString();
    data.tags = tags;

    // Any name saves under a legal file name and keeps its typed form; only one with nothing
    // legal in it has no file to go to.
    for (const juce::String& typed : { name, form.category })
        if (PatchIO::legalFileName(typed).isEmpty()) {
            notify("Could not save \"" + name + "\": \"" + typed + "\" cannot be made a file name");
            return;
        }
    const int entry = processor.library->saveUserPatch(data);
    if (entry < 0) {
        notify("Could not save \"" + name + "\" in \"" + form.category + "\": the file could not be written");
        return;
    }
    processor.fileWorkDone();
    {
        // The part is named after the file only while it plays the sound saved: a state a host
        // restored, a program or a patch loaded into it since the form opened keeps its own names.
        const auto edit = processor.editSession();
        const auto i = static_cast<std::size_t>(part);
        if (processor.partLoads[i] == partLoad) {
            PatchData& record = processor.partRecords[i];
            record = std::move(data);
            record.values.clear();
            record.library = "User";
            // The record knows its file, so Revert finds this patch and not another of its name.
            record.filePath = (*processor.library)[entry].filePath;
        }
    }
    refreshAll();
}

} // namespace orrery::ui
