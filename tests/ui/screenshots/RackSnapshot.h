#pragma once
// The FX Rack's editor painted into an image (a translation unit of its own: the rack's and the
// instrument's processors are never named in one file).
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace orrery::test {

juce::Image rackEditorSnapshot();
// The question before the FX Rack's program replaces a state file, in the rack's look, drawn over
// its editor by `withOpenAlert` while the rack's look is there.
juce::Image rackReplaceQuestionSnapshot(const std::function<juce::Image(const juce::Image&)>& withOpenAlert);

} // namespace orrery::test
