// The Vortex: a point on a disc that the player moves, 16 slots that send one of its axes to a
// modulation destination, and a recorded motion of up to 128 points (hidden data).
//
//     0..  6  settings     7.. 54  slots: 7 + 3 * (n - 1) + field     55..310  path points
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

namespace {
using K = ParamKind;
constexpr int kVortexSlots = 16, kPathPoints = 128;
} // namespace

void ParamLayout::buildVortexDefs()
{
    vortexDefs = {
        { .id = "On", .name = "Vortex", .kind = K::Toggle },
        { .id = "X", .name = "Vortex X", .min = -1, .bipolar = true },
        { .id = "Y", .name = "Vortex Y", .min = -1, .bipolar = true },
        { .id = "Inertia", .name = "Inertia", .defaultValue = 0.5f, .unit = "%" },
        { .id = "Depth", .name = "Vortex Depth", .defaultValue = 1, .unit = "%" },
        { .id = "Play", .name = "Play Motion", .kind = K::Toggle },
        // Number of recorded points; 0 means no motion.
        { .id = "PathLen", .name = "Path Length", .kind = K::Int, .max = 128 },
    };
    vortexDefs.reserve(kNumVortexParams);

    for (int n = 1; n <= kVortexSlots; ++n) {
        const std::string s = rows::concat("Slot", rows::num(n));
        vortexDefs.push_back({ .id = s + "Axis", .name = "Axis", .kind = K::Choice, .choices = &kVortexAxes });
        vortexDefs.push_back({ .id = s + "Target", .name = "Target", .kind = K::ModTarget, .choices = &modTargetNames });
        vortexDefs.push_back({ .id = s + "Depth", .name = "Depth", .min = -1, .bipolar = true });
    }
    for (int i = 0; i < kPathPoints; ++i) {
        const std::string p = rows::concat("Path", rows::num(i));
        vortexDefs.push_back(Data(p + "X", -1, 1, 0));
        vortexDefs.push_back(Data(p + "Y", -1, 1, 0));
    }
    rows::takeChoiceMaxima(vortexDefs);
}

} // namespace orrery
