#include "engine/patch/PluginState.h"
#include "engine/library/UserFolders.h"

#include "engine/patch/KeptText.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/NumberText.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/patch/XmlFile.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orrery::PluginState {

namespace {

constexpr std::uint8_t kChunkMagic[4] = { 'V', 'C', '2', '!' };

// What a restore keeps of outside text, as the writer writes it back: eight patches, the page, the
// multi's name and its file. It leaves most of a state to the values and tables (the fullest
// state's take some 700 KB), so the state saved after any restore is one a restore takes.
static_assert(writtenBytes(kNumParts * PatchIO::kMaxPatchTextBytes + 2 * kMaxNameBytes + kMaxPathBytes)
              <= kMaxStateBytes / 2);

template <typename Fn>
void forEachHostParam(OrreryProcessor& processor, Fn&& fn)
{
    for (BridgeParam* p : processor.fixedParams)
        fn(*p);
    for (BridgeParam* p : processor.autoParams)
        fn(*p);
}

// Every bound parameter shows the engine's current value.
void bringHostParamsInStep(OrreryProcessor& processor)
{
    const ParamLayout& layout = ParamLayout::get();
    forEachHostParam(processor, [&](BridgeParam& p) {
        const int index = p.boundIndex.load(std::memory_order_acquire);
        if (index < 0 || index >= kNumParams)
            return;
        const float n = layout.def(index).toNormalised(loadParam(processor.multi.params, index));
        p.value.store(n, std::memory_order_release);
        p.lastSent.store(n, std::memory_order_relaxed);
    });
}

float finiteOr(double value, float fallback)
{
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

// The part a state's view edits.
int restoredPart(const juce::XmlElement& ui)
{
    return std::clamp(ui.getIntAttribute("part", 0), 0, kNumParts - 1);
}

void restoreView(Session& session, const juce::XmlElement& ui)
{
    session.editedPart = restoredPart(ui);
    // Texts bounded by keptText and keptWhole as they are read, so that the state saved after this
    // one restores.
    juce::String page = keptText(ui.getStringAttribute("page", "MAIN"), kMaxNameBytes);
    if (page == "PAD")
        page = "VORTEX";  // the page's former name
    session.pageName = page;
    session.pageBeforeBrowser.clear();  // belongs to the session that entered BROWSER
    // A zoom that is not a number would reach the editor's layout; the current one stays. So it
    // does for one past what a float holds, as infinity or as zero.
    const auto scale = static_cast<float>(doubleAttribute(ui, "scale", 1.0));
    if (std::isfinite(scale) && scale > 0.0f)
        session.zoom = scale;
    session.multiName = keptText(ui.getStringAttribute("multiName", "New Multi"), kMaxNameBytes);
    // The multi's file, taken only while it bears the multi's name: a state names no other file.
    session.multiFile = PatchIO::loadedMultiFile(session.multiName,
                                                 PatchIO::resolveMultiPath(ui.getStringAttribute("multiFile")));
    session.keyboardVisible = ui.getBoolAttribute("keyboard", false);
}

void restoreAutomation(OrreryProcessor& processor, const juce::XmlElement* automation)
{
    const ParamLayout& layout = ParamLayout::get();
    for (BridgeParam* p : processor.autoParams) {
        p->boundIndex.store(-1, std::memory_order_release);
        p->lastSent.store(-1.0f, std::memory_order_relaxed);
    }
    if (automation == nullptr)
        return;
    const int numSlots = static_cast<int>(processor.autoParams.size());
    for (const auto* slot : childrenWithTag(*automation, "Slot")) {
        const int index = slot->getIntAttribute("index", -1);
        const int param = slot->hasAttribute("param") ? layout.findByFullId(slot->getStringAttribute("param").toStdString()) : -1;
        if (index < 0 || index >= numSlots || param < 0)
            continue;
        BridgeParam& p = *processor.autoParams[static_cast<std::size_t>(index)];
        p.boundIndex.store(param, std::memory_order_release);
        p.value.store(layout.def(param).toNormalised(loadParam(processor.multi.params, param)), std::memory_order_release);
    }
}

// The restored table is laid out whole and then published in one exchange: the audio thread
// matches controllers against the table before or after it, never against one half rewritten.
void restoreMidiLearn(OrreryProcessor& processor, const juce::XmlElement* learn)
{
    const ParamLayout& layout = ParamLayout::get();
    std::vector<LearnEntry> maps;
    if (learn != nullptr)
        for (const auto* map : childrenWithTag(*learn, "Map")) {
            LearnEntry m;
            m.cc = map->getIntAttribute("cc", -1);
            m.channel = map->getIntAttribute("ch", 0);
            m.param = map->hasAttribute("param") ? layout.findByFullId(map->getStringAttribute("param").toStdString()) : -1;
            // The range is normalised; anything else would drive the parameter out of it.
            m.min = std::clamp(finiteOr(doubleAttribute(*map, "min", 0.0), 0.0f), 0.0f, 1.0f);
            m.max = std::clamp(finiteOr(doubleAttribute(*map, "max", 1.0), 1.0f), 0.0f, 1.0f);
            if (m.cc >= 0 && m.cc <= 127 && m.param >= 0 && m.channel >= 0 && m.channel <= 16)
                maps.push_back(m);
        }
    writeMappings(processor.multi, maps);
}

} // namespace

std::unique_ptr<juce::XmlElement> toXml(OrreryProcessor& processor)
{
    const ParamLayout& layout = ParamLayout::get();
    Multi& multi = processor.multi;
    // Held for the whole save: no load or restore on another thread changes the engine or the
    // session meanwhile.
    const auto hold = processor.holdSession();
    // A controller learned before the save is in it, in the table the save writes.
    processor.takeAudioEdits();
    const Session session = processor.sessionToSave();

    auto state = std::make_unique<juce::XmlElement>(kStateTag);
    state->setAttribute("version", 1);
    state->addChildElement(PatchIO::multiToXml(multi, session.partRecords).release());

    auto* ui = state->createNewChildElement("UI");
    ui->setAttribute("part", session.editedPart);
    // Within kMaxNameBytes, what a restore keeps, as the patches' texts are.
    ui->setAttribute("page", keptText(session.pageName, kMaxNameBytes));
    ui->setAttribute("scale", static_cast<double>(session.zoom));
    ui->setAttribute("multiName", keptText(session.multiName, kMaxNameBytes));
    // Where the multi came from, when that is a file of the user multi folder: a project restored
    // later steps through the multis from its own file, not from the last of its name.
    if (const juce::String kept = PatchIO::portableMultiPath(PatchIO::loadedMultiFile(session.multiName, session.multiFile));
        kept.isNotEmpty())
        ui->setAttribute("multiFile", kept);
    ui->setAttribute("keyboard", session.keyboardVisible ? 1 : 0);

    auto* lock = state->createNewChildElement("SoundLock");
    for (const SoundLockFlag& f : kSoundLockFlags)
        lock->setAttribute(f.name, session.soundLock.*f.flag ? 1 : 0);

    auto* automation = state->createNewChildElement("Automation");
    for (std::size_t s = 0; s < processor.autoParams.size(); ++s) {
        const int index = processor.autoParams[s]->boundIndex.load(std::memory_order_acquire);
        if (index < 0 || index >= kNumParams)
            continue;
        auto* slot = automation->createNewChildElement("Slot");
        slot->setAttribute("index", static_cast<int>(s));
        slot->setAttribute("param", juce::String(layout.fullId(index)));
    }

    auto* learn = state->createNewChildElement("MidiLearn");
    for (const LearnEntry& m : activeMappings(multi)) {
        if (m.param >= kNumParams)
            continue;
        auto* map = learn->createNewChildElement("Map");
        map->setAttribute("cc", m.cc);
        map->setAttribute("ch", m.channel);
        map->setAttribute("param", juce::String(layout.fullId(m.param)));
        map->setAttribute("min", static_cast<double>(m.min));
        map->setAttribute("max", static_cast<double>(m.max));
    }
    return state;
}

// Restores a parsed document whose root the caller has checked; `place` was taken when the
// restore arrived. Nothing changes when another restore that arrived later has applied already;
// what arrived later and applied already (a multi load, part loads, program changes, edits) is
// applied again after it, the program changes into the part the restored state edits.
static void restoreXml(OrreryProcessor& processor, const juce::XmlElement& state, const ArrivalOrder::Place& place)
{
    Multi& multi = processor.multi;
    const auto* multiElement = firstChild(state, PatchIO::kMultiTag);
    // The user samples the multi names are read before the session's lock is taken: a save or
    // an edit on another thread does not wait for them.
    if (multiElement != nullptr)
        processor.importUserSources(*multiElement);
    processor.fileWorkDone();
    // The engine is written at once; the part records, the view and the lock go into a copy of
    // the session that the message thread takes over (at once when this is it).
    auto restoreInto = [&](Session& session) {
        bringHostParamsInStep(processor);

        if (multiElement != nullptr) {
            for (const std::unique_ptr<Part>& part : multi.parts)
                part->requestSilence();
            PatchIO::multiFromXml(multi, *multiElement, session.partRecords);
            // A record keeps a patch's identity and sources; its values live in the store.
            for (PatchData& record : session.partRecords)
                record.values.clear();
            // The file loaded before is not this multi's: the state's view names its own, if any.
            session.multiFile = juce::File();
        }

        if (const auto* ui = firstChild(state, "UI"))
            restoreView(session, *ui);

        if (const auto* lock = firstChild(state, "SoundLock"))
            for (const SoundLockFlag& f : kSoundLockFlags)
                session.soundLock.*f.flag = lock->getBoolAttribute(f.name, false);

        restoreAutomation(processor, firstChild(state, "Automation"));
        restoreMidiLearn(processor, firstChild(state, "MidiLearn"));
        bringHostParamsInStep(processor);
    };
    {
        // A restore that arrived before another restore already applied (it read its samples
        // longer) is dropped; what arrived after it is applied again on top: what the host gave
        // last stays.
        const auto hold = processor.holdSession();
        const auto* ui = firstChild(state, "UI");
        const ArrivalOrder::WholeChange change { .what = "a restore",
                                                 .shownPart = ui != nullptr ? std::optional<int>(restoredPart(*ui)) : std::nullopt,
                                                 .apply = restoreInto };
        if (!processor.applyWholeInTurn(place, true, change).applied())
            return;
    }
    // Outside the session's lock: a host may call back into the processor from here.
    processor.tellHostOfParameterInfo();
}

bool restore(OrreryProcessor& processor, const void* data, int sizeInBytes, juce::String* error)
{
    // Its place among the restores, taken as it arrives: reading and parsing take their time.
    const ArrivalOrder::Place place = processor.arrive();
    juce::String why;
    auto fail = [&](const juce::String& reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    // What the user reads after the file's name (and the log after "the host's state").
    if (data == nullptr || sizeInBytes <= 0)
        return fail("is empty");
    if (sizeInBytes <= 8 || std::memcmp(data, kChunkMagic, 4) != 0)
        return fail("is not a Tessella state");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t length = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (length == 0)
        return fail("is empty");
    const std::int64_t textBytes = std::min<std::int64_t>(length, sizeInBytes - 8);
    if (textBytes > kMaxStateBytes)
        return fail("is too large to be a Tessella state");
    auto xml = parseXmlUtf8(bytes + 8, static_cast<std::size_t>(textBytes), why);
    if (xml == nullptr)
        return fail("is damaged: " + why);
    if (!hasTag(*xml, kStateTag))
        return fail(notTheDocument(*xml, kStateTag));
    restoreXml(processor, *xml, place);
    return true;
}

} // namespace orrery::PluginState
