#pragma once
// The voice filter's type table: the one list of its 69 types. A layer's "Filter Type" parameter
// holds a row index, patch files store the row's id, menus group rows by family, the VARIANT knob
// takes its label from the row, and the voice filter picks and configures its engine from the
// row's kind and kind parameter. Constant data, readable from any thread.
#include <cstdint>
#include <iterator>
#include <span>

namespace orrery::dsp {

// The nine engines behind the 69 types (plus "off"). The kind does not follow the menu family:
// several families share the ladder or the four-pole engine.
enum class EngineKind : std::uint8_t {
    Off,           // leaves the signal untouched
    TwoPole,       // one state-variable section, optional one-pole stage
    FourPole,      // two cascaded state-variable sections with a mixing matrix
    Ladder,        // four one-pole stages, global feedback, tap mixing
    DiodeLadder,   // coupled four-stage diode ladder
    SallenKey,     // two-pole Sallen-Key loop, low-pass or high-pass
    AllpassChain,  // first-order allpass stages (allpass and phaser)
    DelayComb,     // per-channel delay line: comb or pipe
    ResonatorBank, // parallel band-pass resonators (resonator, formant, vowel)
    LoFi,          // sample-and-hold and bit reduction with a smoothing low-pass
};

inline constexpr int kNumEngineKinds = 10;

namespace detail {

// kindParam by kind: TwoPole 1 adds the 6 dB/oct stage ("Classic LP 18"); SallenKey 0 low-pass,
// 1 high-pass; AllpassChain the stage count (2, 4, 6, 8); DelayComb 0 combs, 3 pipes (dispersion
// stages); ResonatorBank the band count (6 resonators, 5 formant and vowel). Two rows with the
// same kind and kindParam share one state layout, so the filter switches between them without
// clearing its state.
struct TypeDef {
    const char* id;           // persistent, lower-case ASCII; what files store
    const char* name;         // display name
    const char* family;       // menu group
    const char* variantLabel; // label of the VARIANT knob; empty only for "off"
    std::uint8_t index;       // the row's own position
    EngineKind kind;
    std::uint8_t kindParam;
};

inline constexpr TypeDef kTypeDefs[] = {
    { .id = "off", .name = "Off", .family = "Off", .variantLabel = "", .index = 0, .kind = EngineKind::Off, .kindParam = 0 },
    { .id = "classic_lp6", .name = "Classic LP 6", .family = "Classic", .variantLabel = "Spread", .index = 1, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_lp12", .name = "Classic LP 12", .family = "Classic", .variantLabel = "Spread", .index = 2, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_lp18", .name = "Classic LP 18", .family = "Classic", .variantLabel = "Spread", .index = 3, .kind = EngineKind::TwoPole, .kindParam = 1 },
    { .id = "classic_lp24", .name = "Classic LP 24", .family = "Classic", .variantLabel = "Spread", .index = 4, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "classic_hp6", .name = "Classic HP 6", .family = "Classic", .variantLabel = "Spread", .index = 5, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_hp12", .name = "Classic HP 12", .family = "Classic", .variantLabel = "Spread", .index = 6, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_hp24", .name = "Classic HP 24", .family = "Classic", .variantLabel = "Spread", .index = 7, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "classic_bp6", .name = "Classic BP 6", .family = "Classic", .variantLabel = "Spread", .index = 8, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_bp12", .name = "Classic BP 12", .family = "Classic", .variantLabel = "Spread", .index = 9, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "classic_peak", .name = "Classic Peak", .family = "Classic", .variantLabel = "Spread", .index = 10, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "classic_notch", .name = "Classic Notch", .family = "Classic", .variantLabel = "Spread", .index = 11, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "svf_morph", .name = "SVF Morph", .family = "State Variable", .variantLabel = "Mode", .index = 12, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "svf_lp", .name = "SVF LP", .family = "State Variable", .variantLabel = "Slope", .index = 13, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "svf_bp", .name = "SVF BP", .family = "State Variable", .variantLabel = "Spread", .index = 14, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "svf_hp", .name = "SVF HP", .family = "State Variable", .variantLabel = "Slope", .index = 15, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "ladder_lp24", .name = "Ladder LP 24", .family = "Ladder", .variantLabel = "Bass", .index = 16, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ladder_lp12", .name = "Ladder LP 12", .family = "Ladder", .variantLabel = "Bass", .index = 17, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ladder_bp", .name = "Ladder BP", .family = "Ladder", .variantLabel = "Slope", .index = 18, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ladder_hp", .name = "Ladder HP", .family = "Ladder", .variantLabel = "Slope", .index = 19, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "diode_lp24", .name = "Diode LP 24", .family = "Diode", .variantLabel = "Tone", .index = 20, .kind = EngineKind::DiodeLadder, .kindParam = 0 },
    { .id = "diode_hp", .name = "Diode HP", .family = "Diode", .variantLabel = "Slope", .index = 21, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ota_lp24", .name = "OTA LP 24", .family = "OTA", .variantLabel = "Slope", .index = 22, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ota_lp12", .name = "OTA LP 12", .family = "OTA", .variantLabel = "Slope", .index = 23, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ota_bp", .name = "OTA BP", .family = "OTA", .variantLabel = "Slope", .index = 24, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "ota_hp", .name = "OTA HP", .family = "OTA", .variantLabel = "Slope", .index = 25, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "pole2_multi", .name = "2-Pole Multi", .family = "2-Pole", .variantLabel = "Mode", .index = 26, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "pole2_lp", .name = "2-Pole LP", .family = "2-Pole", .variantLabel = "Asym", .index = 27, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "pole2_bp", .name = "2-Pole BP", .family = "2-Pole", .variantLabel = "Asym", .index = 28, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "pole2_hp", .name = "2-Pole HP", .family = "2-Pole", .variantLabel = "Asym", .index = 29, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "sallen_lp", .name = "Sallen-Key LP", .family = "Sallen-Key", .variantLabel = "Edge", .index = 30, .kind = EngineKind::SallenKey, .kindParam = 0 },
    { .id = "sallen_hp", .name = "Sallen-Key HP", .family = "Sallen-Key", .variantLabel = "Edge", .index = 31, .kind = EngineKind::SallenKey, .kindParam = 1 },
    { .id = "subtle_lp", .name = "Subtle LP", .family = "Subtle", .variantLabel = "Slope", .index = 32, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "subtle_bp", .name = "Subtle BP", .family = "Subtle", .variantLabel = "Width", .index = 33, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "subtle_hp", .name = "Subtle HP", .family = "Subtle", .variantLabel = "Slope", .index = 34, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "fat_lp", .name = "Fat LP", .family = "Fat", .variantLabel = "Fat", .index = 35, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "fat_bp", .name = "Fat BP", .family = "Fat", .variantLabel = "Fat", .index = 36, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "fat_hp", .name = "Fat HP", .family = "Fat", .variantLabel = "Fat", .index = 37, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "power_lp", .name = "Power LP", .family = "Power", .variantLabel = "Grit", .index = 38, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "power_bp", .name = "Power BP", .family = "Power", .variantLabel = "Grit", .index = 39, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "power_hp", .name = "Power HP", .family = "Power", .variantLabel = "Grit", .index = 40, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "warm_lp", .name = "Warm LP", .family = "Warm", .variantLabel = "Asym", .index = 41, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "warm_bp", .name = "Warm BP", .family = "Warm", .variantLabel = "Asym", .index = 42, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "warm_hp", .name = "Warm HP", .family = "Warm", .variantLabel = "Asym", .index = 43, .kind = EngineKind::Ladder, .kindParam = 0 },
    { .id = "smooth_lp", .name = "Smooth LP", .family = "Smooth", .variantLabel = "Slope", .index = 44, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "smooth_bp", .name = "Smooth BP", .family = "Smooth", .variantLabel = "Width", .index = 45, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "smooth_hp", .name = "Smooth HP", .family = "Smooth", .variantLabel = "Slope", .index = 46, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "colorful_lp", .name = "Colorful LP", .family = "Colorful", .variantLabel = "Spread", .index = 47, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "colorful_bp", .name = "Colorful BP", .family = "Colorful", .variantLabel = "Spread", .index = 48, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "colorful_hp", .name = "Colorful HP", .family = "Colorful", .variantLabel = "Spread", .index = 49, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "edge_lp", .name = "Edge LP", .family = "Edge", .variantLabel = "Clip", .index = 50, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "edge_bp", .name = "Edge BP", .family = "Edge", .variantLabel = "Clip", .index = 51, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "edge_hp", .name = "Edge HP", .family = "Edge", .variantLabel = "Clip", .index = 52, .kind = EngineKind::TwoPole, .kindParam = 0 },
    { .id = "allpass_2", .name = "Allpass 2", .family = "Allpass", .variantLabel = "Spread", .index = 53, .kind = EngineKind::AllpassChain, .kindParam = 2 },
    { .id = "allpass_4", .name = "Allpass 4", .family = "Allpass", .variantLabel = "Spread", .index = 54, .kind = EngineKind::AllpassChain, .kindParam = 4 },
    { .id = "allpass_6", .name = "Allpass 6", .family = "Allpass", .variantLabel = "Spread", .index = 55, .kind = EngineKind::AllpassChain, .kindParam = 6 },
    { .id = "phaser_4", .name = "Phaser 4", .family = "Phaser", .variantLabel = "Spread", .index = 56, .kind = EngineKind::AllpassChain, .kindParam = 4 },
    { .id = "phaser_8", .name = "Phaser 8", .family = "Phaser", .variantLabel = "Spread", .index = 57, .kind = EngineKind::AllpassChain, .kindParam = 8 },
    { .id = "dual_notch", .name = "Dual Notch", .family = "Notch", .variantLabel = "Spread", .index = 58, .kind = EngineKind::FourPole, .kindParam = 0 },
    { .id = "comb_pos", .name = "Comb +", .family = "Comb", .variantLabel = "Damp", .index = 59, .kind = EngineKind::DelayComb, .kindParam = 0 },
    { .id = "comb_neg", .name = "Comb -", .family = "Comb", .variantLabel = "Damp", .index = 60, .kind = EngineKind::DelayComb, .kindParam = 0 },
    { .id = "metal_pipe", .name = "Metal Pipe", .family = "Metal Pipe", .variantLabel = "Material", .index = 61, .kind = EngineKind::DelayComb, .kindParam = 3 },
    { .id = "closed_pipe", .name = "Closed Pipe", .family = "Metal Pipe", .variantLabel = "Material", .index = 62, .kind = EngineKind::DelayComb, .kindParam = 3 },
    { .id = "resonator", .name = "Resonator", .family = "Resonator", .variantLabel = "Shape", .index = 63, .kind = EngineKind::ResonatorBank, .kindParam = 6 },
    { .id = "resonator_odd", .name = "Resonator Odd", .family = "Resonator", .variantLabel = "Shape", .index = 64, .kind = EngineKind::ResonatorBank, .kindParam = 6 },
    { .id = "formant", .name = "Formant", .family = "Formant", .variantLabel = "Formant", .index = 65, .kind = EngineKind::ResonatorBank, .kindParam = 5 },
    { .id = "vowel", .name = "Vowel", .family = "Vowel", .variantLabel = "Vowel", .index = 66, .kind = EngineKind::ResonatorBank, .kindParam = 5 },
    { .id = "vowel_soprano", .name = "Vowel Soprano", .family = "Vowel", .variantLabel = "Vowel", .index = 67, .kind = EngineKind::ResonatorBank, .kindParam = 5 },
    { .id = "lofi", .name = "Lo-Fi", .family = "Lo-Fi", .variantLabel = "Bits", .index = 68, .kind = EngineKind::LoFi, .kindParam = 0 },
};

inline constexpr int kNumFilterTypes = static_cast<int>(std::size(kTypeDefs));
static_assert(kNumFilterTypes == 69);

// Stored indices outside the table read as "off".
constexpr const TypeDef& filterTypeAt(int index) noexcept
{
    return kTypeDefs[index >= 0 && index < kNumFilterTypes ? index : 0];
}

} // namespace detail

// The row whose id equals the text exactly (case-sensitive), else an id that earlier versions
// wrote, recognised by its hash; -1 when neither matches or id is null or empty.
int findFilterTypeById(const char* id) noexcept;

} // namespace orrery::dsp

namespace orrery::legacy {

// A retired filter type id, known only by the 64-bit FNV-1a hash of its text.
struct FilterIdAlias {
    std::uint64_t hash;
    const char* currentId;
};

} // namespace orrery::legacy

namespace orrery::dsp::detail {

// findFilterTypeById over a given alias table (the public lookup passes legacy::kFilterIds).
int findFilterTypeById(const char* id, std::span<const legacy::FilterIdAlias> aliases) noexcept;

} // namespace orrery::dsp::detail

namespace orrery::legacy {

inline constexpr FilterIdAlias kFilterIds[] = {
    { .hash = 0x457a49ac6ad8d8f6ull, .currentId = "pole2_multi" },
    { .hash = 0x01a532f5f64a8d35ull, .currentId = "pole2_lp" },
    { .hash = 0x018336f5f62dad9bull, .currentId = "pole2_bp" },
    { .hash = 0x01973af5f63e5d71ull, .currentId = "pole2_hp" },
    { .hash = 0x943434c8affcd5f9ull, .currentId = "sallen_lp" },
    { .hash = 0x94424cc8b0093c1dull, .currentId = "sallen_hp" },
    { .hash = 0x8c477596cb247dd9ull, .currentId = "ladder_lp24" },
    { .hash = 0x8c4afd96cb279ac8ull, .currentId = "ladder_lp12" },
    { .hash = 0x4a0ebc727b152831ull, .currentId = "ladder_bp" },
    { .hash = 0x49fab8727b04785bull, .currentId = "ladder_hp" },
    { .hash = 0xea77fd33143411acull, .currentId = "diode_lp24" },
    { .hash = 0x1ce104ec80ac14c6ull, .currentId = "diode_hp" },
    { .hash = 0x91cb00bc82408010ull, .currentId = "fat_lp" },
    { .hash = 0x91fb14bc8269c5ceull, .currentId = "fat_bp" },
    { .hash = 0x91d918bc824ce634ull, .currentId = "fat_hp" },
    { .hash = 0x0609761ff0dbb9d9ull, .currentId = "ota_lp24" },
    { .hash = 0x060cfe1ff0ded6c8ull, .currentId = "ota_lp12" },
    { .hash = 0x56a91387a1960431ull, .currentId = "ota_bp" },
    { .hash = 0x56950f87a185545bull, .currentId = "ota_hp" },
};

} // namespace orrery::legacy
