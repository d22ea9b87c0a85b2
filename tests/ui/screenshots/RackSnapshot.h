#pragma once
// The FX Rack's editor painted into an image (a translation unit of its own: the rack's and the
// instrument's processors are never named in one file).
#include <juce_graphics/juce_graphics.h>

namespace orrery::test {

juce::Image rackEditorSnapshot();
// The question before the FX Rack's program replaces a state file, in the rack's look, over its
// editor; an invalid image when no alert opened (no X display).
juce::Image rackReplaceQuestionSnapshot();

} // namespace orrery::test
