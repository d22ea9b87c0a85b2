#include "engine/processor/PartChange.h"

namespace orrery {

namespace {

juce::String partName(int partIndex)
{
    return "Part " + juce::String(partIndex + 1);
}

juce::String withDuring(juce::String words, const juce::String& during)
{
    return during.isEmpty() ? words : words + " " + during;
}

} // namespace

juce::String PartChange::changedWords(int partIndex) const
{
    return withDuring(verb + ": " + partName(partIndex) + " changed", during);
}

juce::String PartChange::replacedWords(const juce::String& cause, int partIndex) const
{
    return withDuring(verb + ": " + cause + " replaced " + partName(partIndex), during);
}

juce::String PartChange::waitingWords(int partIndex, std::size_t waiting) const
{
    return verb + ": " + partName(partIndex) + " - " + juce::String(static_cast<juce::int64>(waiting))
           + " changes already wait for one that arrived before them and still reads its files";
}

} // namespace orrery
