/*
 * Builds the sentences a user reads about a part change that did not apply in its turn, or did so
 * after all, from the change's action and the work named in during. Part indexes count from 0 and
 * are shown from 1, so index 2 reads as Part 3.
 */
#include "engine/processor/PartChange.h"

namespace orrery {

namespace {

juce::String partName(int partIndex)
{
    return "Part " + juce::String(partIndex + 1);
}

juce::String withDuring(juce::String words, const juce::String& during)
{
    // With no work under way the sentence ends without a trailing space.
    return during.isEmpty() ? words : words + " " + during;
}

} // namespace

juce::String PartChange::changedWords(int partIndex) const
{
    return withDuring("Not " + action + ": " + partName(partIndex) + " changed", during);
}

juce::String PartChange::replacedWords(const juce::String& cause, int partIndex) const
{
    return withDuring("Not " + action + ": " + cause + " replaced " + partName(partIndex), during);
}

juce::String PartChange::waitingWords(int partIndex, std::size_t waiting) const
{
    return "Not " + action + ": " + partName(partIndex) + " - " + juce::String(static_cast<juce::int64>(waiting))
           + " changes already wait for one that arrived before them and still reads its files";
}

juce::String PartChange::afterAllWords(const juce::String& cause, int partIndex) const
{
    return action.substring(0, 1).toUpperCase() + action.substring(1) + " after all: " + cause + " put back what "
           + partName(partIndex) + " played";
}

} // namespace orrery
