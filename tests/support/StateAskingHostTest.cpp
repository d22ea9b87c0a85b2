// The host of tests/support/StateAskingHost.h against a plug-in that calls it while holding the
// lock its save needs, and one that lets the lock go first: the first is caught as stuck, and the
// test goes on in seconds rather than after the ten minutes of the hang guard; the second is answered.
#include "tests/support/StateAskingHost.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace orrery::test {
namespace {

// A plug-in of one value, which a save reads under its lock. An edit tells the host of the new
// value under that lock, or after letting it go.
class LockingPlugIn final : public juce::AudioProcessor {
public:
    void edit(bool tellUnderTheLock)
    {
        std::optional<std::lock_guard<std::mutex>> held;
        held.emplace(lock);
        ++value;
        if (!tellUnderTheLock)
            held.reset();
        updateHostDisplay();
    }

    void getStateInformation(juce::MemoryBlock& data) override
    {
        const std::lock_guard<std::mutex> held(lock);
        data.replaceAll(&value, sizeof value);
    }
    void setStateInformation(const void*, int) override {}

    const juce::String getName() const override { return "Locking"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

private:
    std::mutex lock;
    int value = 0;
};

TEST(StateAskingHost, CatchesACallUnderTheSaveLockAndAnswersOneAfterIt)
{
    struct Case {
        const char* what;
        bool underTheLock;
    };
    for (const Case& c : { Case { "a call under the lock", true }, Case { "a call after it", false } }) {
        SCOPED_TRACE(c.what);
        LockingPlugIn plugIn;
        StateAskingHost host(plugIn);
        plugIn.edit(c.underTheLock);
        host.join();
        EXPECT_TRUE(host.asked());
        EXPECT_EQ(host.answered(), !c.underTheLock);
        EXPECT_EQ(host.stuck(), c.underTheLock) << "the fault was caught by the hang guard alone";
    }
}

} // namespace
} // namespace orrery::test
