#pragma once
// The instrument processor's one way out to its host, and the lock of the session it keeps.
//
// In:   the processor's host-facing calls: a gesture's begin or end on a host parameter, a host
//       parameter's value told, the request to read the parameters' names again.
// Out:  the framework's calls that reach the host's callbacks (beginChangeGesture,
//       endChangeGesture, sendValueChangedMessageToListeners, updateHostDisplay), made here alone;
//       and what reaches the host through the framework on the editor's side (its window resized).
// Threads: any but the audio thread.
//
// A host may hold a lock of its own around its state and program calls and take that lock in
// these callbacks. A call made while the calling thread holds the session (SessionMutex), or keeps
// the arrival order closed, would then wait for the host while the host waits for the session: so
// such a call is kept, in the order it was made, and made once that thread lets its last hold of
// the session go. A call made at any other time goes out at once, unless the thread is still making
// the calls it kept: it takes its turn behind them.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orrery {

// The session's lock: recursive, and it knows the thread that holds it. When the holding thread
// lets its last hold go, `released` runs on that thread with the lock free.
class SessionMutex {
public:
    void lock();
    bool try_lock();
    void unlock();
    bool heldHere() const noexcept { return owner.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    std::function<void()> released;  // set once, before any thread takes the lock

private:
    std::mutex mutex;
    std::atomic<std::thread::id> owner {};
    int depth = 0;  // the owner's holds
};

using SessionHold = std::unique_lock<SessionMutex>;

class HostCalls {
public:
    // `held`: whether the calling thread holds what a host's state or program call needs.
    HostCalls(juce::AudioProcessor& processor, std::function<bool()> held);

    void beginGesture(juce::AudioProcessorParameter& parameter);
    void endGesture(juce::AudioProcessorParameter& parameter);
    // The parameter's value as it stands when the call goes out.
    void valueChanged(juce::AudioProcessorParameter& parameter);
    void parameterInfoChanged();
    // A call that reaches the host through the framework (the editor's window resized, which the
    // plug-in window follows), made by the same rules.
    void reach(std::function<void()> call);

    // The calls this thread kept, made in order (it let its last hold go). Kept again when it
    // still holds; nothing when it is making them already (a host callback that re-entered).
    void sendKept();

private:
    enum class Kind { begin, end, value, info, other };
    struct Call {
        std::thread::id thread;
        Kind kind;
        juce::AudioProcessorParameter* parameter;
        std::function<void()> other;
    };
    void call(Call c);
    void make(const Call& c);

    juce::AudioProcessor& processor;
    const std::function<bool()> held;
    std::mutex keptMutex;             // the two lists below
    std::vector<Call> kept;           // in the order made, each thread's own
    std::vector<std::thread::id> sending;  // the threads making their kept calls now
};

} // namespace orrery
