#pragma once
// A fresh folder name under the system's temporary folder that no other test process picks.
// CTest runs test processes in parallel, and a "first name that does not exist yet" choice
// races: two processes can take the same folder and one deletes it under the other.
#include <juce_core/juce_core.h>

#include <random>
#include <unistd.h>

namespace orrery::test {

inline juce::File uniqueTempFolder(const juce::String& prefix)
{
    std::random_device entropy;
    const auto tag = (static_cast<juce::uint64>(entropy()) << 32) ^ entropy();
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getChildFile(prefix + "-" + juce::String(static_cast<int>(::getpid())) + "-"
                      + juce::String::toHexString(static_cast<juce::int64>(tag)));
}

} // namespace orrery::test
