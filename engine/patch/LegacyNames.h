#pragma once
// Former names that patch files may hold, recognised by the 64-bit FNV-1a hash of the former text
// (the former texts themselves are not kept), each paired with the text that replaced it: library
// names, patch and subcategory names of the factory patches, modulation choice names and one
// author name. Patch files written with a former name read as the current one.
//
// The product's tables are empty, so it renames nothing; the lookup, the rename steps and their
// order work with any table, and the tests pass tables of their own.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orrery::legacy {

struct Rename {
    std::uint64_t hash;   // FNV-1a 64 of the former text
    const char* current;  // the text that replaced it
};

// Library names ("Tessella Core", "Variations").
inline constexpr std::span<const Rename> kLibraryNames {};
// Factory patch, category and subcategory names.
inline constexpr std::span<const Rename> kPatchNames {};
// Modulation source and target choice names ("Vortex X", "Zone Mix Fader", ...).
inline constexpr std::span<const Rename> kModNames {};
// The former name of the factory's author, which becomes kFactoryAuthor.
inline constexpr std::span<const std::uint64_t> kFormerAuthors {};
inline constexpr const char* kFactoryAuthor = "Kestrel Audio";

// The current text of the entry whose hash is the text's hash, or null. An empty text never
// matches.
const char* lookup(std::span<const Rename> table, std::string_view text) noexcept;

// The hash a table pairs with a current text (a folder still carrying the former name of the
// variations folder is recognised by it); nothing when the table has no such entry.
std::optional<std::uint64_t> formerHashOf(std::span<const Rename> table, std::string_view current) noexcept;

// The tables one reader uses; tests pass their own.
struct FormerNames {
    std::span<const Rename> libraries = kLibraryNames;
    std::span<const Rename> patches = kPatchNames;
    std::span<const Rename> modChoices = kModNames;
    std::span<const std::uint64_t> authors = kFormerAuthors;
};

} // namespace orrery::legacy
