// The SYSTEM page's MIDI-learn side: the learned-controller rows, hardware profiles and the
// warning about mapped controllers that no longer reach the parts.
#include "ui/pages/system/CcStopWarning.h"
#include "ui/pages/system/SystemPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr int kMpeOnIndex = kGlobalBase + 9;
constexpr int kMpeBendIndex = kGlobalBase + 10;

bool sameList(const std::vector<LearnEntry>& a, const std::vector<LearnEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i]))
            return false;
    return true;
}

} // namespace

// ---- the learned controllers ------------------------------------------------------------------

void SystemPage::syncMappings(bool force)
{
    if (ctx.port == nullptr)
        return;
    const LearnLayout table = ctx.port->learnTable();
    std::vector<LearnEntry> list;
    for (const LearnEntry& e : table)
        if (e.active())
            list.push_back(e);
    if (!force && sameList(list, mappings))
        return;

    mappings = std::move(list);
    syncedTable = table;
    while (!mappingRows.empty())
        mappingRows.pop_back();
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        auto row = std::make_unique<MappingRow>(
            ctx, mappings, static_cast<int>(i), [this] { commitMappings(); }, [this](int r) { removeMapping(r); });
        mappingList.addAndMakeVisible(*row);
        mappingRows.push_back(std::move(row));
    }
    layoutMappingRows();
    updateProfileWarning();
    repaint(midiPanel);
}

bool SystemPage::rowDragged() const
{
    return std::any_of(mappingRows.begin(), mappingRows.end(),
                       [](const std::unique_ptr<MappingRow>& row) { return row->dragging(); });
}

void SystemPage::commitMappings()
{
    if (ctx.port == nullptr)
        return;
    // Each row that changed is one edit: its mapping as it was, replaced by the row's. The rows
    // stand in the order of the table's active entries when they were listed.
    const std::vector<LearnEntry> listed = activeEntries(syncedTable);
    for (std::size_t i = 0; i < mappings.size() && i < listed.size(); ++i)
        if (!listed[i].sameAs(mappings[i]))
            ctx.port->editMidiMapping(listed[i], mappings[i]);
    syncedTable = placeMappings(mappings);
}

void SystemPage::removeMapping(int i)
{
    if (ctx.port == nullptr || i < 0 || i >= static_cast<int>(mappings.size()))
        return;
    ctx.port->editMidiMapping(mappings[static_cast<std::size_t>(i)], std::nullopt);
    std::vector<LearnEntry> rest = mappings;
    rest.erase(rest.begin() + i);
    syncedTable = placeMappings(rest);
    // The rows (with the button that was clicked) are rebuilt once the click has returned.
    juce::MessageManager::callAsync([this, pageAlive = std::weak_ptr<int>(alive)] {
        if (!pageAlive.expired())
            syncMappings(true);
    });
}

void SystemPage::clearMappings()
{
    if (ctx.port == nullptr)
        return;
    ctx.port->clearMidiLearn();
    syncMappings(true);
    profileResult.clear();
    profileResult.setVisible(false);
    resized();
    if (ctx.notify)
        ctx.notify("All MIDI learn mappings removed");
}

void SystemPage::cancelLearn()
{
    if (ctx.port != nullptr)
        ctx.port->armMidiLearn(-1);
}

// ---- hardware profiles ------------------------------------------------------------------------

const Profile* SystemPage::selectedProfile() const
{
    const int id = profileBox.getSelectedId();
    const std::vector<Profile>& list = profiles();
    return id >= 1 && id <= static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(id - 1)] : nullptr;
}

void SystemPage::onProfileChanged()
{
    profileResult.clear();
    profileResult.setVisible(false);
    resized();
    updateProfileWarning();
    repaint(midiPanel);
}

void SystemPage::updateProfileWarning()
{
    juce::String text;
    if (const Profile* profile = selectedProfile(); profile != nullptr && ctx.port != nullptr) {
        const std::vector<LearnEntry> replaced = mappingsReplacedBy(
            ctx.port->learnMappings(), profile->ccs, profileParams(*profile, editedPart()));
        if (!replaced.empty())
            text = juce::String("APPLY PROFILE replaces your mapping") + (replaced.size() > 1 ? "s " : " ")
                   + describeMappings(replaced, 3);
    }
    profileWarning.setText(text, juce::dontSendNotification);
    profileWarning.setVisible(text.isNotEmpty());
    updateCcStopWarning();
}

void SystemPage::applyProfile()
{
    const Profile* profile = selectedProfile();
    if (profile == nullptr || ctx.port == nullptr)
        return;
    EditorPort& proc = *ctx.port;
    const int part = editedPart();
    const std::vector<int> params = profileParams(*profile, part);
    const int k = proc.applyControllerProfile(profile->ccs, params);
    const int n = static_cast<int>(profile->ccs.size());
    const std::uint64_t id = proc.latestProfile();

    if (profile->mpeBendRange > 0) {
        proc.uiSetParam(kMpeOnIndex, 1.0f);
        proc.uiSetParam(kMpeBendIndex, static_cast<float>(profile->mpeBendRange));
    }
    syncMappings(true);
    repaint(globalPanel);

    // The words of what it did where it applied: the count, and the mappings it replaced there.
    shownProfile = { id, k, n, juce::String(profile->name), "Part " + juce::String(part + 1),
                     profile->mpeBendRange > 0, proc.profileReplaced(id) };
    const juce::String message = profileMessage();
    profileResult.setText(message, false);
    profileResult.setVisible(message.isNotEmpty());
    resized();
    if (ctx.notify)
        ctx.notify(message);
}

juce::String SystemPage::profileMessage() const
{
    const ShownProfile& p = shownProfile;
    juce::String result;
    if (p.controls == 0 || p.mapped == 0)
        result = "no controls mapped";
    else if (p.mapped == p.controls)
        result = juce::String(p.controls) + " controls mapped to " + p.part;
    else
        result = juce::String(p.mapped) + " of " + juce::String(p.controls) + " controls mapped to " + p.part;
    if (p.mapped < p.controls)
        result << " because all " << kNumMidiMappings << " MIDI learn slots are in use";

    juce::String message = "Applied " + p.name + ": " + result;
    if (p.mpe)
        message << ", MPE on";
    if (!p.replaced.empty())
        message << ". Replaced " << describeMappings(p.replaced, 0);
    return message;
}

void SystemPage::followProfileOutcome()
{
    // Every clause where the profile applied: a change that arrived before it and applied late had
    // it apply again on what it left, which decides the count and what it replaced. The result
    // text, and the status line while it still shows the words, say that. Both are read in one
    // edit of the session, so that a change a host thread applied is seen whole.
    if (shownProfile.id == 0 || ctx.port == nullptr)
        return;
    int mapped = -1;
    std::vector<LearnEntry> replaced;
    {
        const auto edit = ctx.port->editSession();
        mapped = ctx.port->profileMapped(shownProfile.id);
        replaced = ctx.port->profileReplaced(shownProfile.id);
    }
    if (mapped < 0 || (mapped == shownProfile.mapped && sameList(replaced, shownProfile.replaced)))
        return;
    const juce::String was = profileMessage();
    shownProfile.mapped = mapped;
    shownProfile.replaced = std::move(replaced);
    const juce::String now = profileMessage();
    if (profileResult.isVisible()) {
        profileResult.setText(now, false);
        resized();
    }
    if (ctx.correct)
        ctx.correct(was, now);
}

// ---- the CC warning ---------------------------------------------------------------------------

void SystemPage::updateCcStopWarning()
{
    if (ctx.port == nullptr)
        return;
    const ParamStore& store = ctx.port->multi().params;
    const bool mpe = loadParam(store, kMpeOnIndex) >= 0.5f;

    std::vector<std::pair<int, int>> sources;
    for (const LearnEntry& e : ctx.port->learnMappings())
        sources.emplace_back(e.cc, e.channel);

    const juce::String text = ccStopWarningText(sources, selectedProfile(), store, mpe);
    if (text == ccStopWarning.getText())
        return;
    ccStopWarning.setText(text, false);
    ccStopWarning.setVisible(text.isNotEmpty());
    resized();
}

} // namespace orrery::ui
