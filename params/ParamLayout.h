#pragma once
// The parameter model.
//
// In:   nothing at run time. Built once per process, on the first ParamLayout::get() from any
//       thread (the processor's constructor, in the instrument), from the filter type table and
//       the effect-type registry's names.
// Out:  the immutable table of all 20797 parameters: a ParamDef per flat index (def), the stable
//       text id of each index and back (fullId, findByFullId), display names (displayName),
//       the modulation sources and targets, and the name lists that choice parameters show.
// Threads: after construction nothing writes it; every thread reads it without locking. def()
//       is the audio thread's lookup: constant time, no allocation.
//
// Map of the folder:
//   ParamIndex.h    the flat index layout: constants, address decoding
//   ParamDef.h      one definition, value mapping and formatting (fmt, Data)
//   ChoiceLists.h   the static choice lists, tuning scales, tempo divisions
//   ModTargetDef.h  one modulation destination
//   ParamStore.h    the current plain value of every index
//   ParamLayout.cpp construction, def; ParamIds.cpp text ids; DisplayNames.cpp display names;
//   LayerParams.cpp the 333 layer rows and the layer target list; ModTargets.cpp sources and
//   destinations; PatchParams.cpp / ArpParams.cpp / VortexParams.cpp / MixParams.cpp the rest.
#include "params/ChoiceLists.h"
#include "params/ModTargetDef.h"
#include "params/ParamDef.h"
#include "params/ParamIndex.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orrery {

class ParamLayout {
public:
    // The single instance, constructed on the first call (thread-safe; a construction that
    // throws is retried by the next call).
    static const ParamLayout& get();

    // The definition of a flat index. The caller guarantees 0 <= index < kNumParams.
    const ParamDef& def(int index) const noexcept;

    // The persistent text id of a flat index, such as "p1.LA.On" or "MFXMaster.4.P7"; an empty
    // string for an index outside 0..20796.
    std::string fullId(int index) const;

    // The flat index of a text id (exact, case-sensitive), or -1.
    int findByFullId(std::string_view id) const;

    // The name shown outside the parameter's own panel, such as "Part 1 Layer A Filter 1
    // Cutoff"; not unique, never used for lookup. Empty for an index outside 0..20796.
    std::string displayName(int index) const;

    // Text id -> flat index.
    struct Lookup {
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view> {}(s); }
        };
        std::unordered_map<std::string, int, Hash, std::equal_to<>> map;
    };

    // The tables, read directly by the engine, the editor and the factory patches.
    std::vector<ParamDef> layerDefs;   // 333
    std::vector<ParamDef> patchDefs;   // 47
    std::vector<ParamDef> modDefs;     // 8
    std::vector<ParamDef> fxDefs;      // 10
    std::vector<ParamDef> arpDefs;     // 242
    std::vector<ParamDef> vortexDefs;  // 311
    std::vector<ParamDef> mixDefs;     // 17
    std::vector<ParamDef> globalDefs;  // 13
    std::vector<std::string> modSourceNames;   // 46
    std::vector<std::string> modTargetNames;   // 498
    std::vector<std::string> filterTypeNames;  // 69
    std::vector<std::string> fxTypeNames;      // 93
    std::vector<ModTargetDef> modTargets;      // 498
    std::vector<int> layerTargets;             // 57 layer offsets or -1 / -2 / -3
    std::vector<int> layerTargetIndex;         // 333 positions in layerTargets, -1 for none
    std::vector<std::string> fullIds;          // 20797
    std::shared_ptr<Lookup> lookup;

    ParamLayout(const ParamLayout&) = delete;
    ParamLayout& operator=(const ParamLayout&) = delete;
    ParamLayout(ParamLayout&&) = delete;
    ParamLayout& operator=(ParamLayout&&) = delete;
    ~ParamLayout();

private:
    ParamLayout();

    void buildLayer();
    void buildLayerTargets();
    void buildMod();
    void buildOthers();
    void buildPatchDefs();
    void buildModSlotDefs();
    void buildFxSlotDefs();
    void buildArpDefs();
    void buildVortexDefs();
    void buildMixDefs();
    void buildGlobalDefs();
    void buildIds();
    std::string composeId(int index) const;
};

// The section-qualified name of a layer row ("Filter 1 Cutoff", "Amp Env Delay", "LFO 2 Rate")
// or of a pseudo-target (-1 "Pitch", -2 "Fine Pitch", -3 "Amplitude"); shared by display names
// and modulation target names. Empty for any other number.
std::string layerTargetName(const ParamLayout& layout, int layerParam);

} // namespace orrery
