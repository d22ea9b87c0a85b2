#pragma once
// Product identity shown by the editor's About box and SYSTEM page and written into files.

namespace orrery {

inline constexpr char kProductName[] = "Tessella";
inline constexpr char kRackProductName[] = "Tessella FX Rack";
inline constexpr char kCompanyName[] = "Tessella";

// "1.0.3": the project version, set by the build (only Version.cpp is compiled with it).
const char* versionString() noexcept;

} // namespace orrery
