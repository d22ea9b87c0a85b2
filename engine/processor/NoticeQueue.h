#pragma once
// The words waiting for the editor's status line: what the processor tells the user of changes
// taken back or refused. They wait here, in the processor, until the status line has shown each
// its time, so an editor closed before it showed them all shows the rest when it opens again.
//
// In:   the processor's words (tell); the editor's look at the oldest (next) and its word that the
//       status line gave that one its time (shown); the last editor's close (release).
// Out:  the oldest notice, how many times its words were told while it waited, how many notices
//       before it went unshown, how many wait after it.
// Threads: none of its own; the processor holds the session's lock around every call.
//
// Bounded: words told again while they wait add to the count of the notice that holds them, and
// past kMaxNotices different words the oldest goes (the one after it while the status line shows
// it), counted by the notice that follows so the line says how many went unshown. While no editor
// holds them, a notice is kept only kLifeMs from when it was told or the last editor closed: an
// editor opened later does not show what the user missed long ago.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace orrery {

class NoticeQueue {
public:
    static constexpr std::size_t kMaxNotices = 32;
    static_assert(kMaxNotices >= 2, "a notice follows the one dropped past the bound");
    static constexpr juce::uint32 kLifeMs = 6000;

    struct Notice {
        std::uint64_t id = 0;  // the same while the notice waits, whatever is told meanwhile
        juce::String words;
        int times = 1;          // how many times its words were told while it waited
        int unshown = 0;        // notices told before it that the bound dropped unshown
        std::size_t after = 0;  // how many notices wait after it
    };

    // `held`: an editor is open and takes the notices at its ticks, so this one never expires.
    void tell(const juce::String& words, juce::uint32 nowMs, bool held);
    // The oldest notice, those past their life dropped first; an open editor holds every notice
    // left from now on, and shows this one.
    std::optional<Notice> next(juce::uint32 nowMs);
    // The status line gave notice `id` its time: it leaves (no other does).
    void shown(std::uint64_t id);
    // The last editor closed: every notice left waits kLifeMs from now for the next one.
    void release(juce::uint32 nowMs);
    // Every notice still in its life, its words once for each time they were told, oldest
    // first; the queue is left empty.
    std::vector<juce::String> takeAll(juce::uint32 nowMs);
    std::size_t size() const noexcept { return entries.size(); }

private:
    struct Entry {
        std::uint64_t id = 0;
        juce::uint32 madeMs = 0;  // told, told again, or released (the processor's noticeClock)
        juce::String words;
        int times = 1;
        int unshown = 0;
        bool held = false;
    };
    void dropExpired(juce::uint32 nowMs);

    std::deque<Entry> entries;  // oldest first
    std::uint64_t lastId = 0;
    std::uint64_t offered = 0;  // the notice next() last handed out: the one the status line shows
};

} // namespace orrery
