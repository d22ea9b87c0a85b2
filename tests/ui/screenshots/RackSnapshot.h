#pragma once
// The FX Rack's editor painted into an image (a translation unit of its own: the rack's and the
// instrument's processors are never named in one file).
#include <juce_graphics/juce_graphics.h>

namespace orrery::test {

juce::Image rackEditorSnapshot();

} // namespace orrery::test
