/*
 * Records what a question or a drag is about, and lets the later act through while that still
 * stands. A Named takes the load, the arrival mark and the restore count from the port;
 * replacement compares them with the port's state afterwards, and stillNamed and dragEndWords turn
 * the outcome into status words. actOn and loadOn hand the check to the port together with the
 * edit. Menus and prompts go on to QuestionWindows with the answer bound to the words for their
 * wait. Two further methods set a slot's effect type and look up modulation destinations.
 */
#include "ui/context/UiContext.h"

#include "engine/multi/LearnTable.h"
#include "engine/processor/EditorPort.h"
#include "ui/context/Gesture.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <utility>

namespace orrery::ui {

UiContext::UiContext() = default;
UiContext::~UiContext() = default;

void UiContext::setFxType(int typeParam, int fxType) const
{
    // Only a slot's type field may be given: the eight writes below land after it.
    if (port == nullptr || typeParam < 0 || typeParam >= kNumParams
        || ParamLayout::get().def(typeParam).kind != ParamKind::FxType)
        return;

    port->uiSetParam(typeParam, static_cast<float>(fxType));
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(fxType);
    // The slot holds its type, its bypass, then the unit parameters, hence the + 2. All eight are
    // written because values left by the previous type would be read in the new type's ranges.
    for (int j = 0; j < fx::kMaxFxParams; ++j)
        port->uiSetParam(typeParam + 2 + j, j < info.numParams ? info.params[j].def : 0.0f);
    port->syncResources();
}

int UiContext::modTargetFor(int paramIndex) const
{
    if (paramIndex < 0 || paramIndex >= kGlobalBase)
        return 0;

    const ParamLayout& layout = ParamLayout::get();
    const auto& targets = layout.modTargets;
    // The search starts at 1 because position 0 means no destination, which lets 0 double as the
    // result when nothing matches.
    const auto firstOf = [&](std::uint8_t kind, int layer, int param) {
        for (std::size_t t = 1; t < targets.size(); ++t)
            if (targets[t].kind == kind && targets[t].layer == layer && targets[t].param == param)
                return static_cast<int>(t);
        return 0;
    };

    const int o = paramIndex % kParamsPerPart;
    if (o < kPatchParamBase) {
        const int layer = o / kParamsPerLayer;
        const int i = o % kParamsPerLayer;
        int id = i;
        if (i == 88 || i == 89 || i == 90) {  // Octave and Coarse move the pitch, Fine the fine pitch
            id = i == 90 ? kLayerTargetFinePitch : kLayerTargetPitch;
            // The substituted pitch id is looked up in the target list itself, since
            // layerTargetIndex is read by the parameter's own offset.
            if (std::find(layout.layerTargets.begin(), layout.layerTargets.end(), id) == layout.layerTargets.end())
                return 0;
        } else if (i >= static_cast<int>(layout.layerTargetIndex.size())
                   || layout.layerTargetIndex[static_cast<std::size_t>(i)] < 0) {
            return 0;
        }
        return firstOf(ModTargetKind::Layer, layer, id);
    }
    if (o < kModMatrixBase)
        return firstOf(ModTargetKind::Patch, 0, o - kPatchParamBase);
    if (o >= kFxRackBase && o < kArpBase) {
        const int s = (o - kFxRackBase) / kFxSlotParams;  // rack * 4 + slot
        const int f = (o - kFxRackBase) % kFxSlotParams;
        if (f < 2)
            return 0;
        // Unit parameters are numbered through all the part's slots, eight to each: s = 5 (rack 1,
        // slot 1) with f = 4 gives 5 * 8 + 4 - 2 = 42.
        return firstOf(ModTargetKind::Fx, 0, s * fx::kMaxFxParams + f - 2);
    }
    return 0;
}

Named UiContext::named(Named::Kind kind, int part, const juce::String& subject)
{
    Named n;
    n.kind = kind;
    n.part = part;
    n.subject = subject;
    if (port == nullptr || kind == Named::Kind::nothing)
        return n;
    // One edit session covers the reads below, so load, mark and restore count describe the same
    // moment. A mapping takes the multi's load.
    const auto edit = port->editSession();
    n.load = kind == Named::Kind::part ? port->partLoad(part) : port->multiLoad();
    n.mark = port->arrivalMark();
    n.restores = port->restoredStates();
    return n;
}

Named UiContext::namePart(int part)
{
    // An index out of range names the nearest part. Parts count from 0 here and from 1 in the
    // words: 2 becomes "Part 3".
    part = std::clamp(part, 0, kNumParts - 1);
    return named(Named::Kind::part, part, "Part " + juce::String(part + 1));
}

Named UiContext::nameParam(int index)
{
    // An index below 0 or from kGlobalBase up gives -1, and so names the multi.
    const int part = index >= 0 && index < kGlobalBase ? index / kParamsPerPart : -1;
    if (part >= 0 && index % kParamsPerPart < kPatchParamEnd)
        return namePart(part);
    return nameMulti();
}

Named UiContext::nameMulti()
{
    return named(Named::Kind::multi, 0, "the multi");
}

Named UiContext::nameMapping(const LearnEntry& mapping)
{
    Named n = named(Named::Kind::mapping, 0, "the mapping of CC " + juce::String(mapping.cc));
    // The whole entry is kept, since replacement looks for it in the table with sameAs; the CC
    // number serves the words alone.
    n.mapping = mapping;
    return n;
}

Named UiContext::nameNothing()
{
    return {};
}

// No value means that what was named still stands. A Replacement with an empty cause means that it
// is gone but no load explains it, so callers must test the optional before the words.
std::optional<UiContext::Replacement> UiContext::replacement(const Named& n)
{
    if (port == nullptr || n.kind == Named::Kind::nothing)
        return std::nullopt;
    // A load is the ticket of the change that gave it: one given at or before the question's place
    // is what the question named, also when a change that arrived before it applied since.
    if (n.kind == Named::Kind::part) {
        // With a mark of 7, loads 5 and 7 still count as what was named, while load 8 has replaced
        // it.
        if (port->partLoad(n.part) <= n.mark)
            return std::nullopt;
        return Replacement { port->whatLoaded(n.part), true };
    }
    if (n.kind == Named::Kind::multi) {
        if (port->multiLoad() <= n.mark)
            return std::nullopt;
        return Replacement { port->whatLoadedMulti(), true };
    }
    const std::vector<LearnEntry> now = port->learnMappings();
    if (std::any_of(now.begin(), now.end(), [&](const LearnEntry& e) { return e.sameAs(n.mapping); }))
        return std::nullopt;
    // Of the whole changes only a restore replaces the table; a mapping gone otherwise went by
    // another edit of the table.
    if (port->restoredStates() == n.restores)
        return Replacement {};
    // The restore count tells that a restore happened, the multi's load tells when it arrived:
    // with a mark of 7, load 9 came after the question, load 6 before it.
    return Replacement { "a restore", port->multiLoad() > n.mark };
}

bool UiContext::stillNamed(const Named& n, const juce::String& action, const juce::String& during)
{
    if (port == nullptr || n.kind == Named::Kind::nothing)
        return true;
    juce::String why;
    // Asked first, because replacement sees just what has already applied; a change still running
    // would pass it and could then overwrite the edit.
    if (port->changeRunsSince(n.mark))
        why = "a change that arrived " + during + " may still replace " + n.subject;
    else if (replacement(n))
        why = n.subject + " changed " + during;
    if (why.isEmpty())
        return true;
    // The refusal stands even when no status line is connected. The words read, for example, "Not
    // pasted: Part 3 changed while the menu was open".
    if (notify)
        notify("Not " + action + ": " + why);
    return false;
}

juce::String UiContext::dragEndWords(const Named& n, bool moving)
{
    if (port == nullptr || n.kind == Named::Kind::nothing)
        return {};
    // A change that still runs ends a drag only when the caller passes `moving`. endReplacedDrags
    // passes false, so a drag held still goes on until something has really been replaced.
    if (moving && port->changeRunsSince(n.mark))
        return "Not changed: a change that arrived during the drag may still replace " + n.subject;
    const std::optional<Replacement> by = replacement(n);
    if (!by)
        return {};
    if (by->cause.isEmpty())
        return "Not changed: " + n.subject + " changed during the drag";
    if (!by->afterAsked)
        return "Not changed: " + by->cause + " that arrived before the drag replaced " + n.subject;
    return "Not changed: " + by->cause + " replaced " + n.subject + " during the drag";
}

void UiContext::endReplacedDrags()
{
    if (port == nullptr || drags.empty())
        return;
    // The ends are gathered first and carried out afterwards, since finishing a drag may alter
    // `drags` while it is being walked. For the same reason each pointer is looked up in `drags`
    // again before use.
    std::vector<std::pair<Gesture*, juce::String>> ending;
    {
        const auto edit = port->editSession();
        for (Gesture* drag : drags)
            if (juce::String why = dragEndWords(drag->named(), false); why.isNotEmpty())
                ending.emplace_back(drag, std::move(why));
    }
    // The host hears of each end with the session free.
    for (const auto& [drag, why] : ending)
        if (std::find(drags.begin(), drags.end(), drag) != drags.end())
            drag->finish(why);
}

bool UiContext::actOn(const Named& n, const juce::String& action, const juce::String& during,
                      const std::function<void()>& act)
{
    // Without a processor there is no load that could replace what was named, so the act runs
    // unchecked.
    if (port == nullptr) {
        act();
        return true;
    }
    // Check and act go to the port as a pair; calling stillNamed beforehand would leave a gap in
    // which a change could slip between them.
    return port->editIfStill([&] { return stillNamed(n, action, during); }, act);
}

bool UiContext::loadOn(const Named& n, const juce::String& action, const juce::String& during, const PatchData& patch,
                       std::optional<SoundLock> lock)
{
    // This refusal is silent: the status line gets words only from stillNamed, which is not
    // reached here.
    if (port == nullptr || n.kind != Named::Kind::part)
        return false;
    return port->loadPatchIfStill(n.part, patch, std::move(lock), [&] { return stillNamed(n, action, during); });
}

void UiContext::showMenu(const juce::PopupMenu& menu, juce::Component* target, int maxColumns, Answer<int> answer)
{
    // The bounds are passed along with `atArea` false; without a target they are an empty
    // rectangle.
    presentAt(menu, target, target != nullptr ? target->getLocalBounds() : juce::Rectangle<int>(), false, maxColumns,
              std::move(answer));
}

void UiContext::showMenuAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area,
                           Answer<int> answer)
{
    presentAt(menu, target, area, true, 0, std::move(answer));
}

void UiContext::presentAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area,
                          bool atArea, int maxColumns, Answer<int> answer)
{
    // The handler holds the answer and not this context, so a late result touches nothing here. A
    // dismissed menu's 0 is handed on too.
    QuestionWindows::showMenu(presentMenu, menu, target, area, atArea, maxColumns,
                              [answer = std::move(answer)](int result) { answer.give(result, "while the menu was open"); });
}

void UiContext::askForText(const juce::String& title, const juce::String& message, const juce::String& text,
                           Answer<juce::String> answer)
{
    // The handler runs on confirmation, so a cancelled prompt gives the answer nothing, unlike a
    // dismissed menu.
    QuestionWindows::askForText(promptText, title, message, text, [answer = std::move(answer)](const juce::String& entered) {
        answer.give(entered, "while the value was typed");
    });
}

} // namespace orrery::ui
