#pragma once
// Hears every repaint a component and its children ask for, without changing how anything
// paints: it sits in the component as the framework's cached image, which each invalidation passes
// through on its way to the window, and it paints the component exactly as it paints uncached.
// With or without a window on a display, the areas are those the window would be asked to paint.
//
//     RepaintRecorder recorder(editor);   // installs itself; removed again by the destructor
//     ... recorder.take()                  // the area asked for since the last take, then forgets it
//
// Areas are in the component's own coordinates, kept as a list of rectangles that do not overlap
// (so an area asked for twice counts once). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::test {

class RepaintRecorder {
public:
    explicit RepaintRecorder(juce::Component& component);
    ~RepaintRecorder();
    RepaintRecorder(const RepaintRecorder&) = delete;
    RepaintRecorder& operator=(const RepaintRecorder&) = delete;

    // The area asked for since the last take (clipped to the component), then an empty record.
    juce::RectangleList<int> take();

    // The number of pixels a list covers.
    static juce::int64 pixels(const juce::RectangleList<int>& area);

private:
    class Image;
    juce::Component& component;
    Image* image;  // owned by the component
};

} // namespace orrery::test
