// The standalone program's window with the plug-in in it (built twice: with the instrument and
// with the rack, each through its own entry point), as a user meets its options menu: the
// Options button, the menu's item, and the file chooser answered in the user's place. A FIFO
// (with a writer holding another state behind it, or with none) and a file past the state cap
// are refused at once, unopened or unread past the cap; the plug-in keeps its state, and the
// refusal is said on stderr and in the instrument's status line (in an alert for the rack, whose
// editor has none). A state the program saved itself loads (for the instrument, the largest it
// writes: the eight largest factory patches on its parts), and the framework's other items still
// do what they did.
#include "plugin/standalone/StandaloneWindow.h"
#include "tests/plugin/LargestRequest.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagerAtoms.h"

#if ORRERY_STANDALONE_TEST_INSTRUMENT
#include "engine/processor/OrreryProcessor.h"
#include "ui/shell/OrreryEditor.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

// The tests' names say which program they run.
#if ORRERY_STANDALONE_TEST_INSTRUMENT
#define WINDOW_TEST TessellaStandaloneWindow
constexpr const char* kProgram = "Tessella";
constexpr int kHostParam = 0;  // a host parameter the state carries
constexpr float kValue = 0.25f;
#else
#define WINDOW_TEST TessellaFxRackStandaloneWindow
constexpr const char* kProgram = "Tessella FX Rack";
constexpr int kHostParam = 2;
constexpr float kValue = 0.125f;
#endif

// The window with the menu's pop-up and the file chooser answered here: the menu shown is kept
// for the test to choose from, and every chooser is answered with `chosenFile`.
class Window final : public standalone::StandaloneWindow {
public:
    using StandaloneWindow::StandaloneWindow;

    juce::File chosenFile;
    int choosersOpened = 0;
    juce::PopupMenu shownMenu;
    std::function<void(int)> chooseFromMenu;

protected:
    void showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen) override
    {
        shownMenu = std::move(menu);
        chooseFromMenu = std::move(chosen);
    }
    void chooseStateFile(std::function<void(const juce::File&)> answer) override
    {
        ++choosersOpened;
        answer(chosenFile);
    }
};

class WINDOW_TEST : public ::testing::Test, private WindowManagerAtomsFirst {
protected:
    WINDOW_TEST()
    {
        window = std::make_unique<Window>(kProgram, &settings);
    }
    ~WINDOW_TEST() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        settle();
        window = nullptr;
        (void) folder.deleteRecursively();
    }

    juce::AudioProcessor& processor() { return *window->getAudioProcessor(); }
    juce::AudioProcessorParameter& hostParam() { return *processor().getParameters()[kHostParam]; }
    juce::MemoryBlock state()
    {
        juce::MemoryBlock data;
        processor().getStateInformation(data);
        return data;
    }
    // The state as "Save current state..." writes it: the plug-in's state, the whole file.
    juce::File saveState(const char* name)
    {
        const juce::MemoryBlock data = state();
        const juce::File file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
        return file;
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    // Clicks the title bar's Options button and chooses the item with this text from the menu
    // that opens; the chooser that item opens (if any) is answered with `file`.
    void choose(const juce::String& item, const juce::File& file = {})
    {
        window->chosenFile = file;
        window->chooseFromMenu = nullptr;
        juce::Button* options = nullptr;
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == "Options")
                options = button;
        ASSERT_NE(options, nullptr);
        options->triggerClick();
        for (int i = 0; i < 100 && window->chooseFromMenu == nullptr; ++i)
            settle();
        ASSERT_NE(window->chooseFromMenu, nullptr) << "the Options button shows a menu";
        int id = 0;
        for (juce::PopupMenu::MenuItemIterator it(window->shownMenu); it.next();)
            if (it.getItem().text == item)
                id = it.getItem().itemID;
        ASSERT_NE(id, 0) << "the menu has \"" << item << "\"";
        window->chooseFromMenu(id);
    }

    // What the window told the user of a refusal: the instrument's status line, an alert's text.
    juce::String statusLine()
    {
#if ORRERY_STANDALONE_TEST_INSTRUMENT
        if (auto* editor = dynamic_cast<ui::OrreryEditor*>(processor().getActiveEditor()))
            return editor->statusLine.getText();
#endif
        return {};
    }
    // An alert's title and message, as it gives them to accessibility clients: "title. message".
    static juce::String alertText()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                return alert->getDescription();
        return {};
    }

    juce::File folder = uniqueTempFolder("tessella-standalone-window");
    ScopedHome home { folder.getChildFile("home") };
    juce::ScopedJuceInitialiser_GUI gui;
    juce::PropertySet settings;
    std::unique_ptr<Window> window;
};

// A file of this many bytes that takes no room on disk (a hole).
bool makeSparse(const juce::File& file, std::int64_t bytes)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, bytes) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

TEST_F(WINDOW_TEST, AFifoOrAFileOverTheCapIsRefusedAtOnceAndTheStateStays)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // Another state, which the FIFO's writer hands to whoever opens it.
    hostParam().setValueNotifyingHost(kValue);
    const juce::MemoryBlock otherState = state();
    hostParam().setValueNotifyingHost(0.0f);
    const juce::MemoryBlock before = state();
    ASSERT_FALSE(before == otherState);

    FeedingFifo feeding(folder.getChildFile("feeding.state"),
                        std::string(static_cast<const char*>(otherState.getData()), otherState.getSize()));
    WriterlessFifo writerless(folder.getChildFile("writerless.state"));
    // Far past the cap: the framework's reader would ask for all of it.
    const juce::File huge = folder.getChildFile("huge.state");
    constexpr std::int64_t kHugeBytes = 256 << 20;
    ASSERT_TRUE(feeding.exists() && writerless.exists() && makeSparse(huge, kHugeBytes));

    const struct {
        juce::File file;
        const char* told;
    } cases[] = {
        { feeding.file, "\"feeding.state\" cannot be read - the state was not loaded" },
        { writerless.file, "\"writerless.state\" cannot be read - the state was not loaded" },
        { huge, "\"huge.state\" is too large to be a Tessella file - the state was not loaded" },
    };
    int choosers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.getFileName());
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        const std::size_t largest = largestRequestOf([&] { choose("Load a saved state...", c.file); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(window->choosersOpened, ++choosers) << "the item opens a chooser";
        EXPECT_TRUE(state() == before) << "the plug-in keeps its state";
        EXPECT_LT(largest, static_cast<std::size_t>(standalone::kMaxStateFileBytes) + (1u << 20));
        EXPECT_NE(err.find(std::string(kProgram) + ": " + c.told + " (" + c.file.getFullPathName().toStdString() + ")"),
                  std::string::npos)
            << err;
#if ORRERY_STANDALONE_TEST_INSTRUMENT
        EXPECT_EQ(statusLine(), juce::String(c.told));
        EXPECT_EQ(alertText(), "") << "the status line says it";
#else
        EXPECT_EQ(alertText(), juce::String("Error whilst loading. ") + c.told);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        settle();
#endif
        // The next chooser starts where the user was.
        EXPECT_EQ(settings.getValue("lastStateFile"), c.file.getFullPathName());
    }
    EXPECT_FALSE(feeding.wasOpened()) << "a FIFO is not opened";
    EXPECT_FALSE(writerless.readerWaited()) << "nothing waited for a writer";
}

TEST_F(WINDOW_TEST, AStateTheProgramSavedLoads)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
#if ORRERY_STANDALONE_TEST_INSTRUMENT
    // The largest state the instrument writes: the eight largest factory patches on its parts.
    auto& proc = dynamic_cast<OrreryProcessor&>(processor());
    std::vector<std::pair<std::size_t, int>> sizes;
    for (int i = 0; i < proc.library->size(); ++i) {
        proc.loadPatch(0, i);
        sizes.emplace_back(state().getSize(), i);
    }
    std::sort(sizes.rbegin(), sizes.rend());
    for (int part = 0; part < 8; ++part)
        proc.loadPatch(part, sizes[static_cast<std::size_t>(part)].second);
#endif
    hostParam().setValueNotifyingHost(kValue);
    const juce::File saved = saveState("saved.state");
    std::cout << "      the saved state: " << saved.getSize() << " bytes" << std::endl;
    EXPECT_LT(saved.getSize(), standalone::kMaxStateFileBytes / 64) << "the cap stands far above it";
    const juce::MemoryBlock written = state();

    hostParam().setValueNotifyingHost(0.0f);
    ASSERT_FALSE(state() == written);
    choose("Load a saved state...", saved);
    EXPECT_NEAR(hostParam().getValue(), kValue, 1e-6f);
    EXPECT_TRUE(state() == written);
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");

    // A cancelled chooser changes nothing.
    hostParam().setValueNotifyingHost(0.0f);
    choose("Load a saved state...", juce::File());
    EXPECT_EQ(hostParam().getValue(), 0.0f);
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");
}

TEST_F(WINDOW_TEST, TheFrameworksOtherItemsStillRun)
{
    hostParam().setValueNotifyingHost(kValue);
    settings.setValue("filterState", "kept");
    choose("Reset to default state");
    EXPECT_NE(hostParam().getValue(), kValue) << "a new plug-in in its default state";
    EXPECT_FALSE(settings.containsKey("filterState"));
    EXPECT_EQ(window->choosersOpened, 0);
}

} // namespace
} // namespace orrery::test
