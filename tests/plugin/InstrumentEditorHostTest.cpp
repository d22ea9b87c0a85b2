// The built Tessella VST3's editor in JUCE's own VST3 hosting, on a real X display (the test runs
// under xvfb-run): the host opens the view at zoom 1.0, shows it in a window, resizes it within
// 770 x 473 .. 2800 x 1720 keeping the aspect ratio (the plug-in's size constraint answers), closes
// it, opens it again at the saved zoom, and the zoom travels in the plug-in's state.
#include "tests/support/MessageLoop.h"
#include "tests/support/WindowManagerAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>

namespace {

using orrery::test::dispatchUntil;
using orrery::test::onDisplayWithWindowManagerAtoms;

// Two copies of the framework share one Xlib in this process (the host's and the plug-in's), and
// each window is torn down by one copy while the other may still have requests about it in flight:
// X answers those with BadWindow or BadDrawable, asynchronously. A host keeps running through them
// (the framework's own handler ignores them); Xlib's default handler would end the process. Which
// handler is active depends on the order the two copies came up in, so the test sets a tolerant
// one itself once both are up.
int xErrorsSeen = 0;
int tolerateXError(Display*, XErrorEvent*)
{
    ++xErrorsSeen;
    return 0;
}

void tolerateXErrors()
{
    XSetErrorHandler(tolerateXError);
}

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// The host's window, the plug-in's view and its saved zoom follow each other through posted
// messages: the tests wait for them with dispatchUntil (tests/support/MessageLoop.h).

// The instrument's own state inside the host's VST3 state: its "UI" element.
std::unique_ptr<juce::XmlElement> instrumentUi(juce::AudioPluginInstance& p)
{
    juce::MemoryBlock hostState;
    p.getStateInformation(hostState);
    auto vst3 = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    if (vst3 == nullptr || vst3->getChildByName("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    if (!component.fromBase64Encoding(vst3->getChildByName("IComponent")->getAllSubText()))
        return nullptr;
    auto state = juce::AudioProcessor::getXmlFromBinary(component.getData(), static_cast<int>(component.getSize()));
    if (state == nullptr || state->getChildByName("UI") == nullptr)
        return nullptr;
    return std::make_unique<juce::XmlElement>(*state->getChildByName("UI"));
}

// The host's window around the view. The framework's VST3 wrapper and host round the view's size
// through their own scale conversions and may add a pixel to the height; the instrument's own
// size is checked through its saved zoom.
void expectSize(const juce::Component& view, int width, int height)
{
    EXPECT_EQ(view.getWidth(), width);
    EXPECT_NEAR(view.getHeight(), height, 1);
}

class InstrumentVst3Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run)";
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, ORRERY_INSTRUMENT_VST3);
        ASSERT_EQ(types.size(), 1) << ORRERY_INSTRUMENT_VST3;
        juce::String error;
        plugin = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        ASSERT_NE(plugin, nullptr) << error;
        tolerateXErrors();
    }
    void TearDown() override
    {
        plugin.reset();
        pump(50);
    }

    // Opens the view in a window of its own, as a host shows it.
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        std::unique_ptr<juce::AudioProcessorEditor> view(plugin->createEditorIfNeeded());
        tolerateXErrors();
        if (view == nullptr)
            return view;
        view->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
        view->setVisible(true);
        tolerateXErrors();
        pump(300);
        return view;
    }
    // Closes the view as a host does: its window goes first. The framework's X embedding on the
    // host side answers the embedded window's last events with calls it posts to the message
    // loop and that assume the view still exists, so the loop runs them before the view goes.
    void close(std::unique_ptr<juce::AudioProcessorEditor>& view)
    {
        pump(200);
        view->setVisible(false);
        view->removeFromDesktop();
        pump(300);
        view.reset();
        pump(100);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F(InstrumentVst3Editor, OpensResizesWithinItsLimitsClosesAndReopensAtTheSavedZoom)
{
    ASSERT_TRUE(plugin->hasEditor());
    auto view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getPeer(), nullptr);
    expectSize(*view, 1400, 860);
    // Opening did not change the zoom the instrument keeps.
    auto ui = instrumentUi(*plugin);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getDoubleAttribute("scale"), 1.0);

    struct Resize {
        int askW, askH;
        int minW, maxW;  // the width the constraint may answer
    };
    for (const Resize r : { Resize { 1000, 1000, 770, 1000 }, Resize { 5000, 3000, 2800, 2800 }, Resize { 100, 100, 770, 770 },
                            Resize { 1610, 989, 1610, 1610 } }) {
        view->setSize(r.askW, r.askH);
        dispatchUntil([&] {
            const int w = view->getWidth(), h = view->getHeight();
            return w >= r.minW && w <= r.maxW && std::abs(static_cast<double>(w) / h - 1400.0 / 860.0) < 0.005;
        });
        const int w = view->getWidth(), h = view->getHeight();
        EXPECT_GE(w, r.minW) << r.askW << " x " << r.askH;
        EXPECT_LE(w, r.maxW) << r.askW << " x " << r.askH;
        EXPECT_TRUE(w >= 770 && w <= 2800 && h >= 473 && h <= 1720) << w << " x " << h;
        EXPECT_NEAR(static_cast<double>(w) / h, 1400.0 / 860.0, 0.005) << w << " x " << h;
    }
    dispatchUntil([&] {
        auto saved = instrumentUi(*plugin);
        return saved != nullptr && std::abs(saved->getDoubleAttribute("scale") - 1.15) < 0.001;
    });
    close(view);

    // The saved zoom: the width the last resize left.
    ui = instrumentUi(*plugin);
    ASSERT_NE(ui, nullptr);
    EXPECT_NEAR(ui->getDoubleAttribute("scale"), 1.15, 0.001);

    view = open();
    ASSERT_NE(view, nullptr);
    dispatchUntil([&] { return view->getWidth() == 1610; });
    expectSize(*view, 1610, 989);

    // Audio keeps running with the view open, and after it closes.
    plugin->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(plugin->getTotalNumOutputChannels(), kBlock);
    for (int b = 0; b < 10; ++b) {
        juce::MidiBuffer midi;
        if (b == 1)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        plugin->processBlock(buffer, midi);
        pump(5);
    }
    close(view);
    juce::MidiBuffer none;
    plugin->processBlock(buffer, none);
    plugin->releaseResources();
}

TEST_F(InstrumentVst3Editor, AStateFromAnotherSessionOpensAtItsZoom)
{
    auto view = open();
    ASSERT_NE(view, nullptr);
    view->setSize(1820, 1118);
    dispatchUntil([&] {
        auto saved = instrumentUi(*plugin);
        return saved != nullptr && std::abs(saved->getDoubleAttribute("scale") - 1.3) < 0.001;
    });
    close(view);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, ORRERY_INSTRUMENT_VST3);
    juce::String error;
    plugin = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    view = open();
    ASSERT_NE(view, nullptr);
    dispatchUntil([&] { return view->getWidth() == 1820; });
    expectSize(*view, 1820, 1118);
    close(view);
}

} // namespace
