// The context's shared operations: the effect-type change of a slot and the modulation
// destination of a parameter.
#include "tests/ui/UiTestKit.h"

namespace orrery::test {
namespace {

using Context = UiFixture;

// The holder pointer is loaded once, so the null check and the type read concern the same object.
// A slot without a unit reports 0, the same number as type 0, so callers cannot tell the two
// apart.
int runningType(OrreryProcessor& proc, int part, int rack, int slot)
{
    const FxUnitHolder* h = proc.multi.parts[static_cast<std::size_t>(part)]->racks[rack].slots[slot].holder.load();
    return h != nullptr ? h->typeIndex : 0;
}

TEST_F(Context, SetFxTypeWritesTheTypeItsDefaultsAndStartsTheUnit)
{
    // A type with one to seven parameters makes the check loop below take both branches: the first
    // fields must hold the type's defaults, those past numParams must be zero.
    const int type = firstTypeWhere([](const fx::FxTypeInfo& t) { return t.numParams > 0 && t.numParams < 8; });
    ASSERT_GT(type, 0);
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
    // Field 0 of a slot is its type, field 1 the bypass and fields 2 to 9 the eight values, hence
    // the offsets +1 and +2 + j.
    const int typeParam = partFxParamIndex(1, 2, 3, 0);
    set(typeParam + 1, 1.0f);  // bypassed
    for (int j = 0; j < 8; ++j)
        set(typeParam + 2 + j, 123.0f);

    ctx.setFxType(typeParam, type);
    EXPECT_EQ(value(typeParam), static_cast<float>(type));
    EXPECT_EQ(value(typeParam + 1), 1.0f);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(value(typeParam + 2 + j), j < info.numParams ? info.params[j].def : 0.0f) << j;
    EXPECT_EQ(runningType(*proc, 1, 2, 3), type);

    // Type 0 empties the slot: all eight values drop to zero and no type is running, while the
    // bypass set at the start survives both changes.
    ctx.setFxType(typeParam, 0);
    EXPECT_EQ(value(typeParam), 0.0f);
    EXPECT_EQ(value(typeParam + 1), 1.0f);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(value(typeParam + 2 + j), 0.0f) << j;
    EXPECT_EQ(runningType(*proc, 1, 2, 3), 0);

    // Multi racks work the same way.
    const int master = multiFxParamIndex(4, 0, 0);
    ctx.setFxType(master, type);
    EXPECT_EQ(value(master + 2), info.params[0].def);
}

TEST_F(Context, SetFxTypeOnAnythingButATypeFieldChangesNothing)
{
    const int before = changes();
    ctx.setFxType(-1, 5);                                  // would land in part 1's first layer
    ctx.setFxType(layerParamIndex(0, 0, 104), 5);          // a cutoff
    ctx.setFxType(partFxParamIndex(0, 0, 0, 1), 5);        // a bypass
    // One past the last valid index, the upper counterpart of the -1 above.
    ctx.setFxType(kNumParams, 5);
    EXPECT_EQ(changes(), before);
}

TEST_F(Context, ModTargetForFindsEachParametersOwnDestination)
{
    const auto& targets = ParamLayout::get().modTargets;
    // Parameters that are no destination.
    const int none[] = {
        -1, globalParamIndex(0), globalParamIndex(12), multiFxParamIndex(0, 0, 3), multiFxParamIndex(4, 3, 9),
        modSlotParamIndex(3, 10, 4), arpParamIndex(2, 5), vortexParamIndex(1, 7), mixParamIndex(5, 0),
        partFxParamIndex(0, 0, 0, 0), partFxParamIndex(2, 5, 3, 1), layerParamIndex(0, 0, 0),
    };
    // modTargetFor returns an index into modTargets, where 0 means no destination.
    for (int i : none)
        EXPECT_EQ(ctx.modTargetFor(i), 0) << i;

    // Layer parameters map to their own layer's entry, in every part.
    for (int part : { 0, 5 })
        for (int layer = 0; layer < 4; ++layer) {
            const int t = ctx.modTargetFor(layerParamIndex(part, layer, 104));
            ASSERT_GT(t, 0);
            EXPECT_EQ(targets[static_cast<std::size_t>(t)].kind, ModTargetKind::Layer);
            EXPECT_EQ(targets[static_cast<std::size_t>(t)].layer, layer);
            EXPECT_EQ(targets[static_cast<std::size_t>(t)].param, 104);
        }
    // Octave and Coarse share the pitch destination, Fine has the fine-pitch one.
    const int octave = ctx.modTargetFor(layerParamIndex(0, 2, 88));
    // Without this check the next one would also pass if both lookups returned 0.
    EXPECT_GT(octave, 0);
    EXPECT_EQ(ctx.modTargetFor(layerParamIndex(0, 2, 89)), octave);
    EXPECT_EQ(targets[static_cast<std::size_t>(octave)].param, kLayerTargetPitch);
    const int fine = ctx.modTargetFor(layerParamIndex(0, 2, 90));
    EXPECT_EQ(targets[static_cast<std::size_t>(fine)].param, kLayerTargetFinePitch);
    EXPECT_EQ(targets[static_cast<std::size_t>(fine)].layer, 2);

    // Patch level and rack slot parameters.
    const int tone = ctx.modTargetFor(patchParamIndex(3, 6));
    EXPECT_EQ(targets[static_cast<std::size_t>(tone)].kind, ModTargetKind::Patch);
    EXPECT_EQ(targets[static_cast<std::size_t>(tone)].param, 6);
    const int slotParam = ctx.modTargetFor(partFxParamIndex(4, 2, 1, 5));
    EXPECT_EQ(targets[static_cast<std::size_t>(slotParam)].kind, ModTargetKind::Fx);
    // An Fx target numbers the values of all racks in one row, with four slots to a rack and eight
    // values to a slot. Rack 2, slot 1 is slot 9, and field 5 is value 3 once type and bypass are
    // skipped: 9 * 8 + 3 = 75. The part does not enter.
    EXPECT_EQ(targets[static_cast<std::size_t>(slotParam)].param, (2 * 4 + 1) * 8 + 3);
}

} // namespace
} // namespace orrery::test
