/*
 * Draws a layer's sound, either one cycle of a wavetable or the peaks of a sample, and imports
 * audio dropped on it. paint() first records what it is about to show, and followSource() compares
 * against that record to repaint when the table or source changes. Peaks are computed only when
 * the source pointer differs from the cached one. emptyStateText() must run before the peaks are
 * drawn, since it refreshes them and decides whether there is a picture at all. A drop writes
 * parameters and the source table, then repaints from them.
 */
#include "ui/pages/layer/WaveView.h"

#include "engine/audio/SampleImport.h"
#include "engine/patch/OutsideFile.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/layer/LayerSources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orrery::ui {

namespace {

constexpr int kOnOffset = 0;
constexpr int kModeOffset = 3;
constexpr int kWaveOffset = 4;
constexpr int kPositionOffset = 5;
constexpr int kSymmetryOffset = 6;
constexpr int kStartOffset = 47;
constexpr int kGrainOnOffset = 71;
constexpr int kGrainPositionOffset = 72;

// Extensions a drop accepts. Core Audio files (.caf) have no reader here, so they are not offered.
constexpr const char* kAudioExtensions[] = { "wav", "aif", "aiff", "flac", "mp3", "ogg" };

const juce::Colour kScreen { 0xff0b0c0e };
const juce::Colour kGrid { 0xff1a1d22 };

} // namespace

WaveView::WaveView(UiContext& context, int layerIndex)
    : ctx(context)
    , layer(layerIndex)
{
}

// Uses the port without a test, so callers must have ruled out a null port first. This holds for
// the helpers built on it as well.
float WaveView::layerValue(int offset) const
{
    const int part = ctx.port->editedPart();
    return loadParam(ctx.port->multi().params, part * kParamsPerPart + layer * kParamsPerLayer + offset);
}

bool WaveView::isSampleLayer() const
{
    return layerValue(kModeOffset) >= 0.5f;
}

const dsp::Wavetable* WaveView::builtTable() const
{
    const float v = layerValue(kWaveOffset);
    const dsp::WavetableBank& bank = *ctx.port->multi().waveBank;
    // Written as a negated range so that NaN also ends here, before the cast. In a bank of 4
    // waves, 3.9 selects table 3 and 4.0 gives null.
    if (!(v > -1.0f && v < static_cast<float>(bank.getNumWaves())))
        return nullptr;
    return bank.getTable(static_cast<int>(v));
}

WaveView::Showing WaveView::showing() const
{
    if (ctx.port == nullptr)
        return {};
    if (!isSampleLayer())
        return { builtTable(), -1 };
    const int part = ctx.port->editedPart();
    if (part < 0 || part >= kNumParts)
        return {};
    // Pointer and index are both compared because the pointer can be null while a source is
    // already chosen. The index then still marks the change from the drop hint to the loading
    // text. Acquire order keeps reads of the source's contents from moving ahead of the pointer
    // load.
    return { ctx.port->part(part).sources[layer][0].load(std::memory_order_acquire),
             layerSourceIndex(ctx, part, layer, 0) };
}

void WaveView::followSource()
{
    const Showing now = showing();
    if (now == shown)
        return;
    // paint() sets this too, so a repaint from another cause is not repeated here.
    shown = now;
    repaint();
}

// Returns no points without a port, for a sample layer or while the table is missing.
// emptyStateText() takes an empty result as the sign that the table is not built yet.
std::vector<juce::Point<float>> WaveView::cyclePoints() const
{
    if (ctx.port == nullptr || isSampleLayer())
        return {};
    const dsp::Wavetable* table = builtTable();
    if (table == nullptr)
        return {};

    std::array<float, kCyclePoints> out {};
    table->getPreview(layerValue(kPositionOffset), out.data(), kCyclePoints);

    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(getHeight() - 1, 0));
    const float cy = h / 2.0f + 0.5f;
    const float amplitude = 0.42f * h;
    // The first half of the cycle takes the fraction p of the width, the second half the rest.
    const float symmetry = layerValue(kSymmetryOffset);
    // The split stays between 0.05 and 0.95, so neither division below can meet zero. A non-finite
    // setting counts as 0 and splits the cycle in the middle.
    const float p = 0.5f + 0.45f * (std::isfinite(symmetry) ? std::clamp(symmetry, -1.0f, 1.0f) : 0.0f);
    std::vector<juce::Point<float>> points;
    points.reserve(kCyclePoints);
    for (int i = 0; i < kCyclePoints; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        // Maps the screen position t to the wave position u. With symmetry 1, p is 0.95, so t =
        // 0.475 reads the wave at 0.25 and t = 0.95 reads it at 0.5; with symmetry 0, u equals t.
        const float u = t < p ? 0.5f * t / p : 0.5f + 0.5f * (t - p) / (1.0f - p);
        const int k = std::clamp(static_cast<int>(u * 255.0f), 0, kCyclePoints - 1);
        const float sample = std::isfinite(out[static_cast<std::size_t>(k)]) ? out[static_cast<std::size_t>(k)] : 0.0f;
        points.emplace_back(4.5f + (w - 8.0f) * static_cast<float>(i) / 255.0f, cy - amplitude * sample);
    }
    return points;
}

// Reduces the recording to one peak per column. The number of columns is fixed, so a resize needs
// no new peaks, only a new source does.
void WaveView::updatePeaks()
{
    const int part = ctx.port->editedPart();
    if (part < 0 || part >= kNumParts)
        return;
    const dsp::SoundSource* source =
        ctx.port->part(part).sources[layer][0].load(std::memory_order_acquire);
    if (source == cachedSource)
        return;
    // Stored before the early return, so a missing source also counts as handled and leaves the
    // peaks empty.
    cachedSource = source;
    peaks.clear();
    if (source == nullptr || source->zones.empty())
        return;

    const dsp::SampleZone* zone = source->findZone(60, 100, 0);
    // The test above ensures that there is a first zone to fall back on. Only the left channel is
    // drawn.
    if (zone == nullptr)
        zone = &source->zones.front();
    const std::vector<float>& samples = zone->left;
    // 64-bit bounds: a long recording times a column number overflows 32 bits.
    const std::int64_t n = static_cast<std::int64_t>(samples.size());
    // A zone with no samples still gets a full row of zeros, so it draws as a flat line and not as
    // a source that is loading.
    peaks.resize(kNumPeaks, 0.0f);
    for (int c = 0; c < kNumPeaks; ++c) {
        const std::int64_t a = n * c / kNumPeaks;
        // A recording shorter than the number of columns would give empty spans; the + 1 makes
        // such a column read one sample, shared with its neighbours.
        const std::int64_t b = std::max(n * (c + 1) / kNumPeaks, a + 1);
        // Limits the work for long recordings: a span of 6400 samples is read at every 100th, 64
        // in all, while a span of 100 is read in full. A spike between two steps is not seen.
        const std::int64_t step = std::max<std::int64_t>(1, (b - a) / 64);
        float peak = 0.0f;
        for (std::int64_t j = a; j < std::min(b, n); j += step) {
            const float s = std::abs(samples[static_cast<std::size_t>(j)]);
            if (s > peak)  // a non-finite sample is passed over
                peak = s;
        }
        peaks[static_cast<std::size_t>(c)] = peak;
    }
}

const std::vector<float>& WaveView::samplePeaks()
{
    if (ctx.port == nullptr || !isSampleLayer()) {
        // Static because the method returns a reference, which must outlive the call.
        static const std::vector<float> none;
        return none;
    }
    updatePeaks();
    return peaks;
}

juce::String WaveView::emptyStateText()
{
    if (ctx.port == nullptr)
        return {};
    if (!isSampleLayer())
        return cyclePoints().empty() ? juce::String("building wavetables...") : juce::String();
    // This call also brings `peaks` up to date, which paint() relies on when it reads the member
    // directly.
    if (!samplePeaks().empty())
        return {};
    const int part = ctx.port->editedPart();
    if (layerSourceIndex(ctx, part, layer, 0) < 0)
        return "Drop audio files or a folder here,\nor pick a source";
    return "loading source...";
}

float WaveView::startMarkerX() const
{
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    // The same mapping as the peak columns in paint(), so the marker stands on the column for its
    // fraction of the recording. In a view 305 wide, 0.5 gives floor(150 + 2.5) = 152.
    return std::floor(layerValue(kStartOffset) * (w - 4.0f) + 2.5f);
}

float WaveView::grainMarkerX() const
{
    // A negative result means no marker, and paint() tests for it.
    if (layerValue(kGrainOnOffset) < 0.5f)
        return -1.0f;
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    return std::floor(layerValue(kGrainPositionOffset) * (w - 4.0f) + 2.5f);
}

void WaveView::paint(juce::Graphics& g)
{
    shown = showing();
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, w, h);
    const juce::Colour colour = Colours::layerColours[layer];

    g.setColour(kScreen);
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(kGrid);
    if (h > 0.0f)
        for (int k = 1; k <= 7; ++k)
            g.fillRect(std::floor(w * static_cast<float>(k) / 8.0f + 0.5f), 0.5f, 1.0f, h);
    if (w > 0.0f)
        g.fillRect(0.5f, std::floor(h / 2.0f + 0.5f), w, 1.0f);

    if (ctx.port != nullptr) {
        const juce::String empty = emptyStateText();
        if (empty.isNotEmpty()) {
            g.setColour(Colours::textDim);
            g.setFont(font(11.0f, false));
            if (isSampleLayer())
                g.drawFittedText(empty, getLocalBounds(), juce::Justification::centred, 2);
            else
                g.drawText(empty, box, juce::Justification::centred, true);
        } else if (!isSampleLayer()) {
            const std::vector<juce::Point<float>> points = cyclePoints();
            juce::Path path;
            // There is a first point here, because an empty curve would have given a text above.
            path.startNewSubPath(points.front());
            for (std::size_t i = 1; i < points.size(); ++i)
                path.lineTo(points[i]);
            // The wide, faint stroke goes under the thin solid one and gives the curve a glow.
            g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
            g.strokePath(path, juce::PathStrokeType(5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour(colour);
            g.strokePath(path, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        } else {
            const float cy = h / 2.0f + 0.5f;
            g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x8c)));
            for (int c = 0; c < kNumPeaks; ++c) {
                const float peak = peaks[static_cast<std::size_t>(c)];
                const float x = std::floor((w - 4.0f) * static_cast<float>(c) / kNumPeaks + 2.5f);
                const float top = cy - 0.45f * h * peak;
                // The extra pixel keeps silence visible as a thin line. At h = 100 and a peak of
                // 0.5, the bar runs from 28 to 74 around the centre at 50.5.
                const float bottom = cy + 0.45f * h * peak + 1.0f;
                if (bottom > top)
                    g.fillRect(x, top, 1.0f, bottom - top);
            }
            if (h > 0.0f) {
                g.setColour(Colours::accent2);
                g.fillRect(startMarkerX(), 0.5f, 1.0f, h);
                if (const float x = grainMarkerX(); x >= 0.0f) {
                    g.setColour(Colours::good);
                    g.fillRect(x, 0.5f, 1.0f, h);
                }
            }
        }
    }

    if (dragHover) {
        g.setColour(Colours::accent2);
        g.drawRoundedRectangle(box, 4.0f, 2.0f);
    } else {
        g.setColour(Colours::panelEdge);
        g.drawRoundedRectangle(box, 4.0f, 1.0f);
    }
}

bool WaveView::isImportable(const juce::String& path)
{
    // Tested first because a juce::File is meant to be built from a full path.
    if (!isFullPath(path))
        return false;
    const juce::File file(path);
    // A folder is accepted without a look inside, so whether it holds usable audio shows only on
    // import.
    if (file.isDirectory())
        return true;
    const juce::String extension = file.getFileExtension().trimCharactersAtStart(".");
    for (const char* accepted : kAudioExtensions)
        if (extension.equalsIgnoreCase(accepted))
            return true;
    return false;
}

bool WaveView::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const juce::String& path : files)
        if (isImportable(path))
            return true;
    return false;
}

void WaveView::fileDragEnter(const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void WaveView::fileDragExit(const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void WaveView::filesDropped(const juce::StringArray& files, int, int)
{
    dragHover = false;
    if (ctx.port == nullptr)
        return;
    // Read once, so the parameters and the source below go to the same part.
    const int part = ctx.port->editedPart();

    // One item is imported: the first one the drop was accepted for. A folder is read as a
    // multisample set, a file as one recording.
    juce::String path;
    for (const juce::String& candidate : files)
        if (isImportable(candidate)) {
            path = candidate;
            break;
        }
    // With nothing acceptable in the drop, the first path is kept so that the failure notice can
    // name it.
    if (path.isEmpty())
        path = files.isEmpty() ? juce::String() : files[0];
    // A path that is not absolute becomes an empty File, and the notice below then shows the raw
    // path instead of a file name.
    const juce::File item = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();

    EditorPort& port = *ctx.port;
    ImportReport report;
    const int source = item.isDirectory() ? port.importMultisampleFolder(item, &report) : port.importAudioFile(item, &report);
    if (source < 0) {
        if (ctx.notify)
            ctx.notify("Could not import " + (item == juce::File() ? path : item.getFileName()));
        repaint();
        return;
    }

    const int base = part * kParamsPerPart + layer * kParamsPerLayer;
    // Reached only after a successful import, so a failed drop leaves the layer as it was. Both
    // switches are set because a wavetable layer, or one that is off, would not otherwise play the
    // new source.
    ctx.port->uiSetParam(base + kModeOffset, 1.0f);
    ctx.port->uiSetParam(base + kOnOffset, 1.0f);
    assignLayerSource(ctx, part, layer, 0, source);
    if (ctx.notify) {
        const juce::String cut = report.cutNote();
        ctx.notify("Imported " + item.getFileName() + " into layer " + juce::String(kLayerLetters[layer])
                   + (cut.isEmpty() ? juce::String() : ", " + cut));
    }
    repaint();
}

} // namespace orrery::ui
