#pragma once
// Helpers shared by the LAYER page tests: a user's mouse on a whole page (the event goes to the
// component the framework would find under the pointer), generated audio files, the wavetable
// bank and the engine.
#include "tests/support/RepaintRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/UiTestKit.h"
#include "tests/ui/render/Ink.h"
#include "ui/look/Colours.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace orrery::test {

// Mouse events at page coordinates, delivered to the deepest visible component under the point,
// in that component's coordinates. Fails the test when nothing of `expected` is hit.
class PageMouse {
public:
    explicit PageMouse(juce::Component& root)
        : page(root)
    {
    }

    juce::Component* hit(juce::Point<int> at) const { return page.getComponentAt(at); }

    // The component under the centre of `target` must be `target` itself (reachable, not covered).
    juce::Point<float> centreOf(juce::Component& target) const
    {
        const auto centre = page.getLocalPoint(&target, target.getLocalBounds().getCentre());
        EXPECT_EQ(hit(centre), &target) << "covered or hidden: " << target.getName();
        return target.getLocalBounds().getCentre().toFloat();
    }

    void click(juce::Component& target, juce::ModifierKeys mods = kLeft)
    {
        const auto at = centreOf(target);
        Mouse(target).click(at.x, at.y, mods);
    }
    void clickAt(juce::Component& target, float x, float y, juce::ModifierKeys mods = kLeft)
    {
        const auto onPage = page.getLocalPoint(&target, juce::Point<float>(x, y)).roundToInt();
        EXPECT_EQ(hit(onPage), &target);
        Mouse(target).click(x, y, mods);
    }
    // An upward drag on a knob (raises its value); a negative distance drags down.
    void dragUp(juce::Component& target, float pixels = 40.0f)
    {
        const auto at = centreOf(target);
        Mouse(target).dragBy(at.x, at.y, 0.0f, -pixels);
    }

private:
    juce::Component& page;
};

// Every component below `root` of type T whose `label` member equals `label`.
template <class T>
T* findByLabel(juce::Component& root, const juce::String& label)
{
    for (juce::Component* child : root.getChildren()) {
        if (auto* typed = dynamic_cast<T*>(child); typed != nullptr && typed->label == label)
            return typed;
        if (T* found = findByLabel<T>(*child, label))
            return found;
    }
    return nullptr;
}

// Waits (up to `seconds`) until the predicate holds; the background builders need no message loop.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 120.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A fresh folder for generated audio, removed afterwards. Its name is new in every test, so the
// process-wide source library never takes an earlier test's file for one of this test's.
struct TempAudioFolder {
    TempAudioFolder() { folder.createDirectory(); }
    ~TempAudioFolder() { folder.deleteRecursively(); }
    juce::File folder = uniqueTempFolder("orrery-layer-audio");
};

// A mono 16-bit WAV of the given samples.
inline void writeWav(const juce::File& file, const std::vector<float>& samples, double rate = 48000.0)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    ASSERT_NE(stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();  // the writer owns it now
    const float* channels[] = { samples.data() };
    ASSERT_TRUE(writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size())));
}

inline std::vector<float> sine(double hz, int length, double rate = 48000.0, float level = 0.5f)
{
    std::vector<float> out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<std::size_t>(i)] =
            level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return out;
}

// The sound of one held note on part 0's MIDI channel: `blocks` blocks of 512 samples, left channel.
inline std::vector<float> renderNote(OrreryProcessor& proc, int note, int blocks = 40)
{
    proc.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        buffer.clear();
        proc.processBlock(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
    }
    return out;
}

// Frequency by counting upward zero crossings over the second half of a render.
inline double zeroCrossingHz(const std::vector<float>& x, double rate = 48000.0)
{
    const std::size_t from = x.size() / 2;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / static_cast<double>(last - first);
}

inline juce::Image snapshot(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, std::max(c.getWidth(), 1), std::max(c.getHeight(), 1), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image;
}

// What a window shows of a component: one render when made, after which only the areas the
// component (or a child of it) asked to repaint are painted again, as the window paints them.
class WindowPicture {
public:
    explicit WindowPicture(juce::Component& c)
        : component(c)
        , recorder(c)
        , image(snapshot(c))
    {
    }

    // Paints what was asked for since the last look; the picture the window shows now.
    const juce::Image& look()
    {
        const juce::Image now = snapshot(component);
        juce::Graphics g(image);
        for (const juce::Rectangle<int>& area : recorder.take()) {
            image.clear(area);
            g.saveState();
            g.reduceClipRegion(area);
            g.drawImageAt(now, 0, 0);
            g.restoreState();
        }
        return image;
    }

    // The pixels of `part` (the component or one inside it, in its own coordinates) where the
    // window shows something other than what the component draws now: an earlier picture left.
    Ink staleIn(juce::Component& part)
    {
        const juce::Rectangle<int> area = component.getLocalArea(&part, part.getLocalBounds());
        return inkDifference(look().getClippedImage(area), snapshot(component).getClippedImage(area), 8);
    }

    // The window's picture of `part`.
    juce::Image of(juce::Component& part)
    {
        return look().getClippedImage(component.getLocalArea(&part, part.getLocalBounds()));
    }

private:
    juce::Component& component;
    RepaintRecorder recorder;
    juce::Image image;
};

} // namespace orrery::test
