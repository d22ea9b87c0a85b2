// The patch lock and the variations: the mutator's rules, the variations menu with its file,
// library entry and history, and the lock through a variation and a program change.
#include "tests/ui/shell/EditorTestKit.h"

#include "dsp/XorShift32.h"
#include "dsp/filter/FilterTypes.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/PatchIO.h"
#include "engine/voice/LayerOffsets.h"
#include "fx/FxRegistry.h"
#include "tests/support/TsvFile.h"
#include "ui/shell/panel/Mutator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace orrery::test {
namespace {

// A patch with a value drawn for nearly every parameter: every layer on, one simple effect in
// each part rack (its raw values drawn too), the rest of the effect slots empty.
PatchData richPatch(std::uint32_t seed)
{
    const ParamLayout& layout = ParamLayout::get();
    dsp::XorShift32 rng(seed);
    const int utility = fx::findFxTypeIndex("utility");
    PatchData p;
    p.name = "Rich";
    for (int i = 0; i < kPatchParamEnd; ++i) {
        const ParamDef& def = layout.def(i);
        if (def.kind == ParamKind::FxType)
            p.set(i, (i - kFxRackBase) % kFxParamsPerRack == 0 ? static_cast<float>(utility) : 0.0f);
        else if (def.kind == ParamKind::FxValue)
            p.set(i, rng.nextUnit());
        else
            p.set(i, def.fromNormalised(rng.nextUnit()));
    }
    for (int l = 0; l < kNumLayers; ++l)
        p.set(l * kParamsPerLayer, 1.0f);
    return p;
}

std::vector<float> values(const PatchData& p)
{
    std::vector<float> v(kPatchParamEnd);
    for (int i = 0; i < kPatchParamEnd; ++i)
        v[static_cast<std::size_t>(i)] = p.get(i);
    return v;
}

class Variations : public EditorFixture {
protected:
    std::vector<float> partValues(int part = 0)
    {
        std::vector<float> v(kPatchParamEnd);
        for (int i = 0; i < kPatchParamEnd; ++i)
            v[static_cast<std::size_t>(i)] = value(part * kParamsPerPart + i);
        return v;
    }
    ui::PatchPanel& panel() { return *editor->patchPanel; }
    PatchData mutate(const PatchData& base, float amount, unsigned seed, const SoundLock& lock = {})
    {
        return Mutator::mutate(base, amount, seed, MultiView(proc->multi), lock);
    }
};

TEST_F(Variations, TheSameSeedGivesTheSamePatch)
{
    const PatchData base = richPatch(7);
    const PatchData a = mutate(base, 0.6f, 1234);
    const PatchData b = mutate(base, 0.6f, 1234);
    const PatchData c = mutate(base, 0.6f, 1235);
    EXPECT_EQ(values(a), values(b));
    EXPECT_NE(values(a), values(c));
    EXPECT_EQ(a.name, base.name);
    int moved = 0;
    for (int i = 0; i < kPatchParamEnd; ++i)
        moved += a.get(i) != base.get(i) ? 1 : 0;
    EXPECT_GT(moved, 100);
}

TEST_F(Variations, MutatorKeepsWhatMustStay)
{
    PatchData base = richPatch(11);
    base.set(kParamsPerLayer, 0.0f);                                     // layer B off
    base.set(layerparam::level, -50.0f);                                  // layer A level below -30 dB
    base.set(2 * kParamsPerLayer + layerparam::filterBase[0], 0.0f);       // layer C filter 1 off
    const auto family = [](float t) { return std::string(dsp::detail::kTypeDefs[static_cast<int>(t)].family); };
    const dsp::WavetableBank& bank = *proc->multi.waveBank;

    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const Mutator::Strength& s : Mutator::kStrengths) {
            const PatchData m = mutate(base, s.amount, seed);
            for (int i = 0; i < kPatchParamEnd; ++i) {
                const float before = base.get(i), after = m.get(i);
                const bool layer = i < kPatchParamBase;
                const int o = i % kParamsPerLayer;
                const ParamDef& def = ParamLayout::get().def(i);
                if (layer && (i / kParamsPerLayer == 1 || o <= 3 || (o >= 88 && o <= 98))) {
                    ASSERT_EQ(after, before) << "layer switches, pitch and an off layer stay: " << i;
                }
                if (!layer && (i < kModMatrixBase || i >= kVortexBase)) {
                    ASSERT_EQ(after, before) << "patch level and Vortex stay: " << i;
                }
                if (i >= kArpBase && i < kVortexBase && s.amount < 0.5f) {
                    ASSERT_EQ(after, before) << s.label << " leaves the arpeggiator: " << i;
                }
                if (i >= kArpBase && i < kVortexBase && def.kind == ParamKind::Choice && s.amount <= 0.6f) {
                    ASSERT_EQ(after, before) << s.label << " leaves the arpeggiator's choices: " << i;
                }
                if (layer && o == layerparam::level && after != before) {
                    ASSERT_TRUE(after >= -30.0f && after <= 6.0f) << after;
                }
                if (def.kind == ParamKind::FilterType && before == 0.0f) {
                    ASSERT_EQ(after, 0.0f) << "a filter that is off stays off";
                }
                if (def.kind == ParamKind::FilterType) {
                    ASSERT_EQ(family(after), family(before)) << i;
                }
                if (def.kind == ParamKind::Wave) {
                    ASSERT_EQ(bank.getInfo(static_cast<int>(after)).category, bank.getInfo(static_cast<int>(before)).category);
                }
                if (def.kind == ParamKind::Toggle || def.kind == ParamKind::Int || def.kind == ParamKind::FxType) {
                    ASSERT_EQ(after, before) << "switches, numbers and effect types stay: " << i;
                }
            }
        }
    }
    // Only Extreme changes the arpeggiator's choices, now and then.
    bool arpChoiceMoved = false;
    for (unsigned seed = 1; seed <= 40 && !arpChoiceMoved; ++seed) {
        const PatchData m = mutate(base, 0.95f, seed);
        for (int i = kArpBase; i < kVortexBase; ++i)
            arpChoiceMoved = arpChoiceMoved || (ParamLayout::get().def(i).kind == ParamKind::Choice && m.get(i) != base.get(i));
    }
    EXPECT_TRUE(arpChoiceMoved);
}

TEST_F(Variations, WithEveryGroupLockedOnlyTheLayerOutputsMove)
{
    PatchData base = richPatch(5);
    base.set(3 * kParamsPerLayer, 0.0f);  // layer D off
    SoundLock lock;
    lock.src = lock.filt = lock.env = lock.lfo = lock.fx = lock.arp = lock.mod = true;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const PatchData m = mutate(base, 0.95f, seed, lock);
        for (int i = 0; i < kPatchParamEnd; ++i) {
            const int o = i % kParamsPerLayer;
            const bool output = i < kPatchParamBase && o >= 99 && o <= 102 && i / kParamsPerLayer != 3;
            if (!output) {
                ASSERT_EQ(m.get(i), base.get(i)) << i;
            }
        }
    }
}

// Variations worked out apart from this code (scripts/gen_mutator_golden.py writes
// tests/data/mutator_golden.tsv): the seeded generator, which groups draw and which skip, the
// order of the draws, the step sizes, the chances of a switch of an LFO wave, a wave or a filter
// type and the candidates it picks from. Each case opens a few groups. The seeds are chosen so
// that every chance and step, moved a tenth or a quarter either way, and the last filter type
// dropped from the candidates, change the result of some case (the script's --check confirms
// it). Every value of the result is compared: a listed index with its worked-out value, every
// other with the base.
TEST_F(Variations, VariationsMatchTheWorkedOutDraws)
{
    const auto layer = [](int l, int offset) { return l * kParamsPerLayer + offset; };
    const auto fxField = [](int rack, int slot, int field) {
        return kFxRackBase + rack * kFxParamsPerRack + slot * kFxSlotParams + field;
    };
    const auto openOnly = [](std::initializer_list<bool SoundLock::*> open) {
        SoundLock lock;
        lock.src = lock.filt = lock.env = lock.lfo = lock.fx = lock.arp = lock.mod = true;
        for (bool SoundLock::*flag : open)
            lock.*flag = false;
        return lock;
    };
    struct Case {
        const char* name;
        float amount;
        unsigned seed;
        SoundLock lock;
        std::vector<std::pair<int, float>> base;
    };
    const Case cases[] = {
        // Mild, only the layer outputs free, layers C and D off; layer A's level below -30 dB.
        { "outputs", 0.35f, 4, openOnly({}),
          { { layer(2, 0), 0.0f }, { layer(3, 0), 0.0f }, { layer(0, 99), -40.0f }, { layer(1, 100), 0.5f } } },
        // Subtle, envelopes and LFOs free, only layer A on.
        { "envelopes and lfos", 0.15f, 38, openOnly({ &SoundLock::env, &SoundLock::lfo }),
          { { layer(1, 0), 0.0f }, { layer(2, 0), 0.0f }, { layer(3, 0), 0.0f }, { layer(0, 314), 2.0f } } },
        // Extreme, the modulation matrix (two slots with a depth) and the arpeggiator free, every
        // layer off.
        { "mod and arp", 0.95f, 1, openOnly({ &SoundLock::mod, &SoundLock::arp }),
          { { layer(0, 0), 0.0f }, { layer(1, 0), 0.0f }, { layer(2, 0), 0.0f }, { layer(3, 0), 0.0f },
            { kModMatrixBase + 4, 0.5f }, { kModMatrixBase + 7 * 8 + 4, -0.8f } } },
        // Extreme, the sources free, every layer on: a Vocal wave, a derived Bell wave (each may
        // move within its family only), a wave index beyond the list (no candidates) and the
        // default Analog wave.
        { "sources", 0.95f, 857, openOnly({ &SoundLock::src }),
          { { layer(0, 4), 70.0f }, { layer(1, 4), 161.0f + 3.0f * 95.0f + 1.0f }, { layer(2, 4), 700.0f } } },
        // Bold, the filters free, layer D off: filters of several families, one of a single-type
        // family (Formant) and one that is off and stays off.
        { "filters", 0.6f, 1754, openOnly({ &SoundLock::filt }),
          { { layer(0, 103), 10.0f }, { layer(0, 111), 0.0f }, { layer(1, 103), 65.0f }, { layer(1, 111), 17.0f },
            { layer(2, 103), 58.0f }, { layer(2, 111), 68.0f }, { layer(3, 0), 0.0f }, { layer(3, 103), 30.0f } } },
        // Bold, the part racks free, every layer off: Grand Verb (skewed parameters, a Decay of 0
        // below its range), Multi-Tap Delay (choice parameters stay), Brickwall Limiter (three
        // parameters: the fields past them stay) and an empty slot whose field stays.
        { "effects", 0.6f, 21, openOnly({ &SoundLock::fx }),
          { { layer(0, 0), 0.0f }, { layer(1, 0), 0.0f }, { layer(2, 0), 0.0f }, { layer(3, 0), 0.0f },
            { fxField(0, 0, 0), 1.0f }, { fxField(0, 0, 2), 65.0f }, { fxField(0, 0, 5), 7000.0f },
            { fxField(0, 0, 8), 80.0f }, { fxField(0, 1, 0), 19.0f }, { fxField(0, 1, 2), 750.0f },
            { fxField(0, 1, 3), 3.0f }, { fxField(0, 1, 4), 2.0f }, { fxField(2, 3, 0), 44.0f },
            { fxField(2, 3, 4), 80.0f }, { fxField(2, 3, 7), 7.0f }, { fxField(5, 0, 2), 50.0f } } },
        // Extreme, the LFOs and the arpeggiator free, every layer on: LFO waves switch and the
        // arpeggiator's choices are drawn again.
        { "lfos and arp", 0.95f, 56, openOnly({ &SoundLock::lfo, &SoundLock::arp }), {} },
        // Extreme, the sources free, every layer on: a Vocal wave, a derived Digital wave, the
        // default Analog wave and a Bell wave, each switching within its family only.
        { "waves", 0.95f, 516, openOnly({ &SoundLock::src }),
          { { layer(0, 4), 70.0f }, { layer(1, 4), 161.0f + 3.0f * 40.0f }, { layer(3, 4), 100.0f } } },
        // Extreme, the filters free, every layer on: Lo-Fi, the last filter type and the only one
        // of its family, in four places, beside filters of other families.
        { "filter types", 0.95f, 84, openOnly({ &SoundLock::filt }),
          { { layer(0, 103), 68.0f }, { layer(0, 111), 12.0f }, { layer(1, 103), 68.0f }, { layer(2, 103), 3.0f },
            { layer(2, 111), 68.0f }, { layer(3, 103), 68.0f }, { layer(3, 111), 40.0f } } },
    };
    std::map<std::string, std::map<int, float>> golden;
    for (const TsvRow& r : readTsv("mutator_golden.tsv", { "case", "index", "value" }))
        golden[r[0]][tsvInt(r[1])] = static_cast<float>(tsvDouble(r[2]));

    const ParamLayout& layout = ParamLayout::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, float>& changed = golden[c.name];
        ASSERT_FALSE(changed.empty());
        PatchData base;
        for (const auto& [i, v] : c.base)
            base.set(i, v);
        const PatchData varied = mutate(base, c.amount, c.seed, c.lock);
        int wrong = 0;
        for (int i = 0; i < kPatchParamEnd; ++i) {
            const auto it = changed.find(i);
            const float expected = it != changed.end() ? it->second : base.get(i);
            const ParamDef& def = layout.def(i);
            // On the normalised scale, where a step is taken: a tiny envelope time is still a step.
            // An effect value's scale is its effect parameter's, not the raw field's +-1e6.
            const bool close = def.kind == ParamKind::FxValue
                ? std::abs(varied.get(i) - expected) <= 1e-5f * std::max(1.0f, std::abs(expected))
                : std::abs(def.toNormalised(varied.get(i)) - def.toNormalised(expected)) <= 2e-5f;
            if (!close && ++wrong <= 3)
                ADD_FAILURE() << "index " << i << ": " << varied.get(i) << " instead of " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Variations, AVariationIsFiledListedAndRemembered)
{
    const int before = proc->library->size();
    panel().mutateMenu();
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.topLevel(), juce::StringArray("Subtle Variation", "Mild Variation", "Bold Variation", "Extreme Variation"));
    menus.chooseText("Subtle Variation");

    EXPECT_EQ(proc->partRecords[0].name, "Init Patch (Subtle Variation)");
    ASSERT_EQ(proc->variations.size(), 1u);
    ASSERT_EQ(proc->library->size(), before + 1);
    const PatchData& entry = (*proc->library)[before];
    EXPECT_EQ(entry.library, "Variations");
    const juce::File file(entry.filePath);
    EXPECT_EQ(file, PatchIO::userPatchFolder().getChildFile("Variations/Init Patch (Subtle Variation).orrpatch"));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(partValues(), values(proc->variations[0]));

    // A second Subtle variation of a part that plays "Init Patch": a second file, named apart.
    proc->partRecords[0].name = "Init Patch";
    ASSERT_TRUE(panel().makeVariation(0, 99));
    EXPECT_EQ((*proc->library)[before + 1].name, "Init Patch (Subtle Variation)(2)");
    EXPECT_EQ(proc->variations[1].name, "Init Patch (Subtle Variation)");
    // Variations of variations carry both labels.
    ASSERT_TRUE(panel().makeVariation(2, 100));
    EXPECT_EQ(proc->partRecords[0].name, "Init Patch (Subtle Variation) (Bold Variation)");

    // The History sub-menu lists them, oldest first.
    panel().mutateMenu();
    EXPECT_EQ(menus.idOf("Init Patch (Subtle Variation) (Bold Variation)", "History"), 102);
    menus.dismiss();
}

TEST_F(Variations, HistoryKeepsTheLastFiftyAndAppliesThemWhole)
{
    for (int i = 0; i < 51; ++i) {
        proc->partRecords[0].name = (juce::String("V") + juce::String(i)).toStdString();
        ASSERT_TRUE(panel().makeVariation(1, static_cast<unsigned>(i + 1)));
    }
    ASSERT_EQ(proc->variations.size(), 50u);
    EXPECT_EQ(proc->variations.front().name, "V1 (Mild Variation)");
    EXPECT_EQ(proc->variations.back().name, "V50 (Mild Variation)");

    // An entry goes back in whole, whatever the lock says.
    proc->soundLock.src = proc->soundLock.filt = proc->soundLock.env = proc->soundLock.lfo = true;
    panel().mutateMenu();
    menus.chooseText("V1 (Mild Variation)", "History");
    EXPECT_EQ(partValues(), values(proc->variations.front()));
    EXPECT_EQ(proc->partRecords[0].name, "V1 (Mild Variation)");
}

TEST_F(Variations, RevertReloadsTheVariationThePartPlaysAlsoFromTheHistory)
{
    auto revertAfterATweak = [this] {
        proc->uiSetParam(layerparam::shape, 0.95f);
        Mouse(panel().revertButton).click(5, 5);
    };
    PatchIO::apply(proc->multi, 0, richPatch(31), SoundLock {});
    ASSERT_TRUE(panel().makeVariation(1, 11));
    const std::vector<float> first = partValues();
    // A second variation of the same name: its file is numbered, and Revert finds that one.
    proc->partRecords[0].name = "Init Patch";
    ASSERT_TRUE(panel().makeVariation(1, 12));
    const std::vector<float> second = partValues();
    ASSERT_NE(first, second);
    revertAfterATweak();
    EXPECT_EQ(partValues(), second);

    panel().mutateMenu();
    ASSERT_EQ(menus.idOf("Init Patch (Mild Variation)", "History"), 100);  // the older of the two
    menus.chooseText("Init Patch (Mild Variation)", "History");
    EXPECT_EQ(partValues(), first);
    revertAfterATweak();
    EXPECT_EQ(partValues(), first);
}

TEST_F(Variations, AVariationThatCannotBeWrittenIsNotMade)
{
    ASSERT_TRUE(PatchIO::userPatchFolder().getChildFile("Variations").replaceWithText("in the way"));
    const int before = proc->library->size();
    const std::vector<float> sound = partValues();
    EXPECT_FALSE(panel().makeVariation(3, 5));
    EXPECT_EQ(proc->library->size(), before);
    EXPECT_TRUE(proc->variations.empty());
    EXPECT_EQ(partValues(), sound);
    EXPECT_EQ(proc->partRecords[0].name, "Init Patch");
    EXPECT_TRUE(editor->statusLine.getText().startsWith("Could not write the variation")) << editor->statusLine.getText();
    EXPECT_TRUE(editor->statusLine.getText().endsWith("into the Variations folder: a file stands where its folder should be"))
        << editor->statusLine.getText();
}

TEST_F(Variations, TheLockKeepsExactlyItsGroupsThroughAVariationAndAProgramChange)
{
    PatchIO::apply(proc->multi, 0, richPatch(21), SoundLock {});
    PatchData next = richPatch(22);
    next.name = "Next";
    next.category = "Pads";
    const int nextIndex = proc->library->saveUserPatch(next);
    ASSERT_GE(nextIndex, 0);

    // The lock menu sets the flags.
    panel().lockMenu();
    EXPECT_EQ(menus.entries().front().text, "Patch Lock - keep while browsing");
    EXPECT_FALSE(panel().lockButton.on);
    for (const char* item : { "Filters", "Envelopes", "Mod Matrix", "Vortex" }) {
        panel().lockMenu();
        menus.chooseText(item);
    }
    EXPECT_TRUE(panel().lockButton.on);
    const SoundLock lock = proc->soundLock;
    EXPECT_TRUE(lock.filt && lock.env && lock.mod && lock.vortex && !lock.src && !lock.lfo && !lock.fx && !lock.arp);

    const std::vector<float> before = partValues();
    ASSERT_TRUE(panel().makeVariation(3, 4242));
    const std::vector<float> varied = partValues();
    int changedUnlocked = 0;
    for (int i = 0; i < kPatchParamEnd; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (lock.protects(i)) {
            ASSERT_EQ(varied[k], before[k]) << "locked " << i;
        }
        else
            changedUnlocked += varied[k] != before[k] ? 1 : 0;
    }
    EXPECT_GT(changedUnlocked, 50);

    // A host program change loads under the same lock.
    proc->setCurrentProgram(nextIndex);
    const std::vector<float> loaded = partValues();
    for (int i = 0; i < kPatchParamEnd; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (lock.protects(i)) {
            ASSERT_EQ(loaded[k], varied[k]) << "locked " << i;
        }
        else
            ASSERT_EQ(loaded[k], next.get(i)) << "unlocked " << i;
    }

    panel().lockMenu();
    menus.chooseText("Unlock All");
    EXPECT_FALSE(panel().lockButton.on);
    for (const SoundLockFlag& f : kSoundLockFlags)
        EXPECT_FALSE(proc->soundLock.*(f.flag)) << f.name;
}

} // namespace
} // namespace orrery::test
