#pragma once
// A still picture of one of a layer's two LFOs: three cycles of its wave with its start phase,
// delay, fade-in and polarity, so the user sees what those settings do. It draws what the
// engine's LFO puts out at one cycle per second over three seconds from a restart, with full
// depth and no smoothing (rate, sync, depth, trigger and smoothing do not change the picture);
// the random waves start from a fixed seed, so the picture never flickers. No moving phase.
//
// Construct with the context and the layer (0..3); the owner sets `lfo` (0 or 1) and repaints.
// The part is the edited part, read at every paint.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orrery::ui {

struct UiContext;

class LfoView : public juce::Component {
public:
    static constexpr int kNumPoints = 301;
    static constexpr int kCycles = 3;
    static constexpr unsigned kSeed = 1234;

    LfoView(UiContext& ctx, int layer);

    void paint(juce::Graphics&) override;

    // The LFO's output at each point (bipolar -1..1, unipolar 0..1), delay and fade applied, from
    // the LFO's ten parameter values as stored.
    static std::array<float, kNumPoints> shape(const float* lfoParams);
    // The polyline paint strokes, for the LFO as it is stored now.
    std::array<juce::Point<float>, kNumPoints> points() const;

    UiContext& ctx;
    const int layer;
    int lfo = 0;
};

} // namespace orrery::ui
