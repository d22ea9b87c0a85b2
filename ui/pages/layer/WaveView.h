#pragma once
// What one layer of the edited part plays, drawn: a cycle of its wavetable at the current
// position (the first half of the cycle squeezed or stretched by the layer's symmetry), or an
// overview of its sample with the start and the granular position marked. It is also where the
// user drops audio: an audio file, or a folder of note-named files, dropped on it becomes the
// layer's sample source, and the layer is switched on and set to play samples.
//
// Empty states say why nothing is drawn: the wavetable is not built yet (or the wave index names
// no wave), no source is chosen, or the chosen source is still being built.
//
// Shared by the LAYER pages and the MAIN page. Construct with the context and the layer (0..3);
// the part is always the edited part. No timer of its own: the page that holds it asks it to
// follow its source on the editor's tick (followSource), so a source chosen, published once it is
// built, or a wavetable finished shows without the user doing anything; a parameter change
// repaints the whole page anyway.
#include "dsp/sample/SoundSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orrery::dsp {
class Wavetable;
}

namespace orrery::ui {

struct UiContext;

class WaveView : public juce::Component, public juce::FileDragAndDropTarget {
public:
    static constexpr int kNumPeaks = 300;
    static constexpr int kCyclePoints = 256;

    WaveView(UiContext& ctx, int layer);

    void paint(juce::Graphics&) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Repaints when the picture would differ from the one last drawn (or asked for): another
    // source chosen or published for the layer's zone 0, or the layer's wavetable built. Cheap
    // enough for every tick: a few loads, nothing drawn.
    void followSource();

    // Whether a path is something a drop can import: an existing folder, or a file with one of
    // the audio extensions the import reads.
    static bool isImportable(const juce::String& path);

    // What the view shows now, worked out as paint does: the text of an empty state (empty when
    // something is drawn), and the polyline of the wavetable cycle (empty unless one is drawn).
    juce::String emptyStateText();
    std::vector<juce::Point<float>> cyclePoints() const;
    // The peak columns of the sample shown (empty while none is), brought up to date first.
    const std::vector<float>& samplePeaks();
    // The x of the start marker and of the granular marker (-1 when that marker is not drawn).
    float startMarkerX() const;
    float grainMarkerX() const;

    UiContext& ctx;
    const int layer;
    bool dragHover = false;

private:
    // What the picture depends on beside the parameters: the published source (sample layer) or
    // the built table (wavetable layer), and the source chosen, which tells the drop hint from
    // "loading source...".
    struct Showing {
        const void* built = nullptr;
        int chosen = -1;
        bool operator==(const Showing&) const = default;
    };
    Showing showing() const;
    // The table of the layer's wave when the bank has built it; null otherwise.
    const dsp::Wavetable* builtTable() const;

    // The peaks are worked out once per published source and kept.
    void updatePeaks();
    float layerValue(int offset) const;
    bool isSampleLayer() const;

    const dsp::SoundSource* cachedSource = nullptr;
    std::vector<float> peaks;
    Showing shown;  // as last painted or asked for
};

} // namespace orrery::ui
