#pragma once
// A host that keeps its project under one lock of its own: it holds the lock around its state and
// program calls (setStateInformation, setCurrentProgram, made on a thread of its own) and takes it
// in every callback the plug-in makes (a gesture's begin or end, a value, the processor changed,
// and, where it watches the plug-in's editor, the editor's window resized, which its own follows).
// Hosts built so hang when the plug-in calls them while it holds what their state or program call
// waits for: the host's thread holds its lock and waits for the plug-in's session, the plug-in's
// thread holds the session and waits for the host's lock.
//
// Decided by events, not by time: a callback made while the calling thread holds the session
// (OrreryProcessor::holdsSessionHere) is written down; when the host's thread holds the lock then,
// the callback does not wait for it (it would wait for ever) and the hang it would have been is
// counted instead, so the test ends and says so. Any other callback waits for the lock as the host
// would.
#include "engine/processor/OrreryProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orrery::test {

class LockingHost final : public juce::AudioProcessorListener, private juce::ComponentListener {
public:
    explicit LockingHost(OrreryProcessor& p) : proc(p) { proc.addListener(this); }
    ~LockingHost() override
    {
        join();
        proc.removeListener(this);
        if (watched != nullptr)
            watched->removeComponentListener(this);
    }
    LockingHost(const LockingHost&) = delete;
    LockingHost& operator=(const LockingHost&) = delete;

    // `call` (a state or program call) on a thread of the host's, inside its lock. Returns once that
    // thread holds the lock and is about to call.
    void onItsThread(std::function<void()> call)
    {
        join();
        std::unique_lock<std::mutex> wait(signal);
        holding = false;
        thread = std::thread([this, call = std::move(call)] {
            take();
            {
                const std::lock_guard<std::mutex> told(signal);
                holding = true;
            }
            locked.notify_all();
            call();
            release();
        });
        locked.wait(wait, [this] { return holding; });
    }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    // The plug-in's editor, whose window the host's follows.
    void watch(juce::Component& editor)
    {
        watched = &editor;
        editor.addComponentListener(this);
    }

    // Every callback made, and those made while the calling thread held the session (each named
    // by what it was), and how many of these the host's thread would have hung with.
    int callbacks() const
    {
        const std::lock_guard<std::mutex> l(record);
        return made;
    }
    std::vector<std::string> underTheSession() const
    {
        const std::lock_guard<std::mutex> l(record);
        return underHold;
    }
    int hangs() const
    {
        const std::lock_guard<std::mutex> l(record);
        return wouldHang;
    }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { callback("value", index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { callback("changed", -1); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { callback("begin", index); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { callback("end", index); }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            callback("resized", -1);
    }
    void callback(const char* what, int index)
    {
        const bool session = proc.holdsSessionHere();
        const std::thread::id self = std::this_thread::get_id();
        const std::thread::id holder = owner.load();
        const bool hang = session && holder != std::thread::id() && holder != self;
        {
            const std::lock_guard<std::mutex> l(record);
            ++made;
            if (session)
                underHold.push_back(std::string(what) + " " + std::to_string(index));
            wouldHang += hang ? 1 : 0;
        }
        if (hang)
            return;
        take();
        release();
    }

    // The host's lock: recursive (its own thread's state call gets callbacks too), its owner known.
    void take()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (owner.load() == self) {
            ++depth;
            return;
        }
        lock.lock();
        owner.store(self);
        depth = 1;
    }
    void release()
    {
        if (--depth > 0)
            return;
        owner.store(std::thread::id());
        lock.unlock();
    }

    OrreryProcessor& proc;
    juce::Component::SafePointer<juce::Component> watched;
    std::mutex lock;
    std::atomic<std::thread::id> owner {};
    int depth = 0;
    std::thread thread;
    std::mutex signal;
    std::condition_variable locked;
    bool holding = false;
    mutable std::mutex record;
    int made = 0;
    std::vector<std::string> underHold;
    int wouldHang = 0;
};

} // namespace orrery::test
