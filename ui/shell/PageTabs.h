#pragma once
// The page keys the tab rows of the brand band, the header bar and the side panel use.
//
// Two tab rows: nine part-level tabs and four multi-level tabs; tab i shows the page whose key is
// entry i of its row's page list. "BROWSER", "SYSTEM" and "HELP" have no tab. A page is
// multi-level when its key is one of kMultiPages: the header bar then lights MULTI, the brand
// band shows the multi row and the side panel lists multis. A part page is one of kPartPages:
// leaving BROWSER returns to the one it was entered from.
#include <juce_core/juce_core.h>

#include <array>

namespace orrery::ui {

inline constexpr std::array<const char*, 9> kPartTabs = { "VORTEX", "MAIN", "A", "B", "C", "D", "FX", "ARP", "MOD" };
inline constexpr std::array<const char*, 9> kPartPages = { "VORTEX",  "MAIN",    "LAYER A", "LAYER B", "LAYER C",
                                                           "LAYER D", "FX",      "ARP",     "MOD" };
inline constexpr std::array<const char*, 4> kMultiTabs = { "MIXER", "FX", "FOCUS", "SPLIT" };
inline constexpr std::array<const char*, 4> kMultiPages = { "MIXER", "MULTI FX", "LIVE", "STACK" };

// Exact, case-sensitive comparisons.
inline bool isMultiPage(const juce::String& key)
{
    for (const char* k : kMultiPages)
        if (key == k)
            return true;
    return false;
}

inline bool isPartPage(const juce::String& key)
{
    for (const char* k : kPartPages)
        if (key == k)
            return true;
    return false;
}

} // namespace orrery::ui
