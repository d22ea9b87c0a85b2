#pragma once
// The factory library assembly: the instrument ships no patch files; its factory patches are
// written as code, one function per category, and assembled by every instance's constructor.
//
// build runs the category functions it is handed in their order, which is the order of the
// factory entries in the patch library (the factory content lists its 24 categories Pads first,
// so the first Pads patch is library patch 0 and the patch part 1 plays after start-up), then
// evens out the loudness of listed patches with a table of level trims on "Patch Level". Runs on
// the thread that constructs the processor.
#include "engine/patch/PatchData.h"

#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace orrery {

class Multi;

struct FactoryPatches {
    using Category = void (*)(std::vector<PatchData>&, Multi&);

    // The factory patches of the given categories, in their order, trims applied.
    static std::vector<PatchData> build(Multi& multi, std::span<const Category> categoryList);

    // Patch name (exact bytes) -> level trim in dB; built once per process.
    static const std::map<std::string, float>& trims();
    // For each listed patch: "Patch Level" = its stored level (or the default 0 dB) plus the
    // trim, held within -40..+6 dB; replaced in place when stored, appended otherwise.
    static void applyTrims(std::vector<PatchData>& list);
};

} // namespace orrery
