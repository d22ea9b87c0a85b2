/*
 * Shows what one zone of a layer plays and changes it by arrow or menu. A choice takes one of two
 * paths: a wave is written as a parameter, a sample source goes through the source table, and both
 * end in chose(), which repaints and tells the owner. Menus and the file chooser answer later,
 * when the selector may be gone or the user may be on another part, so their callbacks hold a
 * SafePointer and carry the target fixed at opening. For sources that target is a Named, and actOn
 * decides whether the change may still be made.
 */
#include "ui/pages/layer/SourceSelector.h"

#include "engine/audio/SampleImport.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/shell/Dialogs.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/layer/LayerSources.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orrery::ui {

namespace {

// Offsets within a layer's block of parameters. The full index is part * kParamsPerPart + layer *
// kParamsPerLayer + offset.
constexpr int kModeOffset = 3;
constexpr int kWaveOffset = 4;

// Source-menu ids beside the sources (which take index + 1).
constexpr int kImportFileItem = -2;
// These ids are negative so that they meet neither a source's id, which starts at 1, nor 0, which
// JUCE returns for a dismissed menu.
constexpr int kImportFolderItem = -3;
constexpr int kClearItem = -4;

// The readers here take no Core Audio files, so the chooser does not offer them.
constexpr const char* kImportPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3";

// Falls back to part 0 without a port, so painting code can ask for a part at any time.
int editedPart(const UiContext& ctx)
{
    return ctx.port != nullptr ? ctx.port->editedPart() : 0;
}

} // namespace

SourceSelector::SourceSelector(UiContext& context, int layerIndex, int zoneIndex)
    : ctx(context)
    , layer(layerIndex)
    , zone(zoneIndex)
{
}

bool SourceSelector::choosesSources() const
{
    if (zone >= 1)
        return true;
    if (ctx.port == nullptr)
        return false;
    // The mode is a stored float read as a switch: 0.5 and above means a sample layer. It is read
    // on each call, so caption, arrows and menu follow a mode change at once.
    const int index = editedPart(ctx) * kParamsPerPart + layer * kParamsPerLayer + kModeOffset;
    return loadParam(ctx.port->multi().params, index) >= 0.5f;
}

juce::String SourceSelector::caption() const
{
    if (zone >= 1)
        return "ZONE " + juce::String(zone + 1);
    return choosesSources() ? "SOURCE" : "WAVEFORM";
}

juce::String SourceSelector::nameText() const
{
    if (zone == 0)
        return layerSourceName(ctx, editedPart(ctx), layer);
    const int source = layerSourceIndex(ctx, editedPart(ctx), layer, zone);
    return source < 0 ? juce::String("<empty>") : sourceName(ctx, source);
}

void SourceSelector::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, w, h);
    g.setColour(juce::Colour(0xff0b0c0e));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(Colours::layerColours[layer].withAlpha(static_cast<juce::uint8>(0x99)));
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    g.setColour(Colours::textDim);
    g.setFont(font(9.0f, true));
    g.drawText(caption(), juce::Rectangle<float>(8.5f, 2.5f, std::max(w - 16.0f, 0.0f), std::min(std::max(h - 4.0f, 0.0f), 11.0f)),
               juce::Justification::topLeft, true);

    g.setColour(juce::Colours::white);
    g.setFont(font(12.5f, true));
    // The text may be squeezed to 70 percent of its width before it is shortened. Its box ends
    // about where the arrows begin.
    g.drawFittedText(nameText(), 8, 12, std::max(getWidth() - 23, 0), std::max(getHeight() - 12, 0),
                     juce::Justification::centredLeft, 1, 0.7f);

    const float cx = static_cast<float>(getWidth()) - 11.5f;
    const float cy = static_cast<float>(getHeight()) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy - 7.0f);
    arrows.addTriangle(cx - 4.0f, cy + 2.0f, cx + 4.0f, cy + 2.0f, cx, cy + 7.0f);
    g.setColour(Colours::accent);
    g.fillPath(arrows);
}

void SourceSelector::mouseDown(const juce::MouseEvent& e)
{
    // The arrows own the rightmost strip over the full height: in a selector 200 wide, x from 179
    // up steps, and the upper half goes back. Anywhere else opens the menu.
    if (e.x > getWidth() - 22) {
        step(e.y < getHeight() / 2 ? -1 : 1);
        return;
    }
    openMenu();
}

void SourceSelector::step(int direction)
{
    if (ctx.port == nullptr)
        return;
    const int part = editedPart(ctx);
    if (choosesSources()) {
        const int n = ctx.port->multi().sourceLibrary->numSources();
        if (n == 0)
            return;
        const int current = layerSourceIndex(ctx, part, layer, zone);
        // Adding n before the remainder keeps a step back from 0 positive: with 5 sources, (5 + 0
        // - 1) % 5 = 4. An empty zone goes to source 0 in either direction.
        const int next = current < 0 ? 0 : (n + current + direction) % n;
        assignLayerSource(ctx, part, layer, zone, next);
    } else {
        const int m = ctx.port->multi().waveBank->getNumWaves();
        const int index = part * kParamsPerPart + layer * kParamsPerLayer + kWaveOffset;
        const int current = static_cast<int>(loadParam(ctx.port->multi().params, index));
        // The stored wave number may lie outside the bank, so the remainder is brought back above
        // zero a second time. With 4 waves and a stored -9, a step back gives -6 % 4 = -2, then -2
        // + 4 = 2.
        ctx.port->uiSetParam(index, static_cast<float>(((m + current + direction) % m + m) % m));
    }
    chose();
}

// Call this after the new value is stored, since both the repaint and the listener read it back.
void SourceSelector::chose()
{
    repaint();
    if (onChoice)
        onChoice();
}

void SourceSelector::openMenu()
{
    if (ctx.port == nullptr)
        return;
    const int part = editedPart(ctx);
    juce::Component::SafePointer<SourceSelector> safe(this);

    if (!choosesSources()) {
        // The wave menu: its parameter is fixed when it opens.
        const int index = part * kParamsPerPart + layer * kParamsPerLayer + kWaveOffset;
        const float v = loadParam(ctx.port->multi().params, index);
        const int m = ctx.port->multi().waveBank->getNumWaves();
        // The range is tested before the cast because converting a float that does not fit an int
        // is undefined. NaN fails the test too, and the menu then marks wave 0.
        const int current = v > -1.0f && v < static_cast<float>(m) ? static_cast<int>(v) : 0;
        juce::PopupMenu menu;
        ctx.fillChoiceMenu(menu, index, current);
        // The answer is one above the wave number, and anything below 1 changes nothing. The
        // captured index already holds the part, so switching parts while the menu is open does
        // not redirect the write.
        ctx.showMenu(menu, this, 3, ctx.editAnswer<int>(ctx.nameParam(index), "changed", [safe, index](int n) {
            if (safe == nullptr || n < 1)
                return;
            safe->ctx.port->uiSetParam(index, static_cast<float>(n - 1));
            safe->chose();
        }));
        return;
    }

    // The source menu: one sub-menu per category, in the order the categories first appear.
    const int current = layerSourceIndex(ctx, part, layer, zone);
    const dsp::SoundSourceLibrary& library = *ctx.port->multi().sourceLibrary;
    std::vector<std::pair<juce::String, juce::PopupMenu>> categories;
    const int n = library.numSources();
    for (int i = 0; i < n; ++i) {
        const dsp::SourceInfo info = library.getInfo(i);
        const juce::String category = juce::String::fromUTF8(info.category.c_str());
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const auto& entry) { return entry.first == category; });
        if (it == categories.end()) {
            categories.emplace_back(category, juce::PopupMenu());
            // The iterator is taken again because growing the vector may have moved its elements.
            it = categories.end() - 1;
        }
        // A zone without a source has a negative `current`, so no item is ticked.
        it->second.addItem(i + 1, juce::String::fromUTF8(info.name.c_str()), true, i == current);
    }
    juce::PopupMenu menu;
    for (auto& [name, sub] : categories)
        menu.addSubMenu(name, sub);
    menu.addSeparator();
    menu.addItem(kImportFileItem, "Import Audio File...");
    menu.addItem(kImportFolderItem, "Import Multisample Folder...");
    menu.addItem(kClearItem, "Clear Source");
    // A source of the part shown as it opens, while that part plays what it played then; an import
    // reads its files first (nothing held) and then places the source on the same condition.
    ctx.showMenu(menu, this, 3, ctx.workAnswer<int>(ctx.namePart(part), [safe](int result, const Named& named, const juce::String& during) {
        if (safe != nullptr)
            safe->applySourceMenuResult(result, named, during);
    }));
}

// Turns a menu id into an action: id 5 assigns source 4, the negative ids clear or import, and 0
// matches no branch. chose() runs only when actOn reports that the change was made.
void SourceSelector::applySourceMenuResult(int result, const Named& named, const juce::String& during)
{
    const int part = named.part;
    if (result >= 1) {
        if (ctx.actOn(named, "changed", during, [&] { assignLayerSource(ctx, part, layer, zone, result - 1); }))
            chose();
    } else if (result == kClearItem) {
        if (ctx.actOn(named, "changed", during, [&] { clearLayerSource(ctx, part, layer, zone); }))
            chose();
    } else if (result == kImportFileItem || result == kImportFolderItem) {
        // The action is empty because nothing changes yet. Only the verdict is wanted, so that no
        // chooser opens for a target that is already refused.
        if (ctx.actOn(named, "imported", during, [] {}))
            openImportChooser(result == kImportFolderItem, named);
    }
}

void SourceSelector::openImportChooser(bool folder, const Named& named)
{
    ImportRequest request;
    request.title = folder ? "Choose a folder of samples" : "Import audio";
    request.initial = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    request.patterns = folder ? juce::String() : juce::String(kImportPatterns);
    request.folder = folder;

    juce::Component::SafePointer<SourceSelector> safe(this);
    // The target named when the menu opened is passed on, not read anew, so the file chosen still
    // belongs to the same part.
    auto answer = ctx.workAnswer<juce::File>(named, [safe, folder](const juce::File& chosen, const Named& n, const juce::String& during) {
        if (safe != nullptr)
            safe->importChosen(chosen, folder, n, during);
    });
    // A supplied chooser takes the place of the dialog but feeds the same answer object, so both
    // ways arrive in importChosen().
    if (chooseImport) {
        chooseImport(request, [answer](const juce::File& chosen) { answer.give(chosen, "while the file was chosen"); });
        return;
    }
    Dialogs::openChooser({ request.title, request.initial, request.patterns, false, folder }, std::move(answer));
}

void SourceSelector::importChosen(const juce::File& chosen, bool folder, const Named& named, const juce::String& during)
{
    const int part = named.part;
    if (chosen.getFullPathName().isEmpty() || ctx.port == nullptr)
        return;  // cancelled
    EditorPort& port = *ctx.port;
    ImportReport report;
    const int source = folder ? port.importMultisampleFolder(chosen, &report) : port.importAudioFile(chosen, &report);
    if (source < 0) {
        // A failed import returns before the assignment, so the zone keeps its source.
        if (ctx.notify)
            ctx.notify("Could not import " + chosen.getFileName());
        return;
    }
    // The samples stay in the library; the source goes into the part the menu named only while it
    // plays what it played then.
    if (!ctx.actOn(named, "assigned", during, [&] { assignLayerSource(ctx, part, layer, zone, source); }))
        return;
    // A notice appears only when files were cut; after a full import the changed name is the sign
    // of success.
    if (ctx.notify && report.filesCut > 0)
        ctx.notify("Imported " + chosen.getFileName() + ", " + report.cutNote());
    chose();
}

} // namespace orrery::ui
