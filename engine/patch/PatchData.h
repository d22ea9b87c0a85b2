#pragma once
// One sound for one part, outside the engine: four layers with their sample sources, the
// patch-level controls, the modulation matrix, six racks, the arpeggiator and the Vortex.
//
// Used by the patch library, the processor's record of each part, patch and multi files, the
// factory patch builders and the editor. A plain value type: copy, move and destruction are
// memberwise. The value list is sparse: an index not in it stands for its parameter's default.
#include "engine/voice/Voice.h"  // kLayerZones
#include "params/ParamIndex.h"

#include <string>
#include <utility>
#include <vector>

namespace orrery {

struct PatchData {
    std::string name = "Init";
    std::string category = "Uncategorized";
    std::string subCategory;
    std::string library = "User";
    std::string author;
    std::string description;
    std::vector<std::string> tags;
    // (index within a part's block, plain value); indices 0 .. kPatchParamEnd - 1 are meaningful.
    std::vector<std::pair<int, float>> values;
    // Sound-source id of each zone of each layer; empty when the zone has none.
    std::string sources[kNumLayers][kLayerZones];
    bool factory = false;
    std::string filePath;

    // The first pair's value with this index, else the parameter's default.
    float get(int index) const;
    // Replaces the first pair with this index or appends one; no clamping or rounding.
    void set(int index, float value);
    // library + "/" + category + "/" + name: the key of ratings and hidden flags.
    std::string key() const;
    // Takes which patch `from` is, without its sound: name, category, subcategory, library,
    // author, description, tags and file path (values, sources and the factory flag stay).
    void takeMetadata(const PatchData& from);
    // Whether both name the same patch: equal name, library, category and file path.
    bool isSamePatch(const PatchData& other) const;
};

} // namespace orrery
