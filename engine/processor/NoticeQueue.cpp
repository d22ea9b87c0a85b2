#include "engine/processor/NoticeQueue.h"

#include <algorithm>
#include <limits>

namespace orrery {

namespace {

int addCounts(int a, int b) noexcept
{
    return std::min(a, std::numeric_limits<int>::max() - b) + b;
}

} // namespace

void NoticeQueue::tell(const juce::String& words, juce::uint32 nowMs, bool held)
{
    const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.words == words; });
    if (same != entries.end()) {
        same->times = addCounts(same->times, 1);
        same->madeMs = nowMs;
        same->held = same->held || held;
        return;
    }
    if (entries.size() >= kMaxNotices) {
        // The line keeps what it shows; the notice after the one that goes counts it.
        auto gone = entries.begin() + (entries.front().id == offered ? 1 : 0);
        const int count = addCounts(gone->times, gone->unshown);
        const auto following = entries.erase(gone);
        following->unshown = addCounts(following->unshown, count);
    }
    entries.push_back({ ++lastId, nowMs, words, 1, 0, held });
}

void NoticeQueue::dropExpired(juce::uint32 nowMs)
{
    std::erase_if(entries, [nowMs](const Entry& e) {
        // Unsigned arithmetic keeps the age right across a wrap of the counter; an age past half
        // the counter's range is a notice told after `nowMs` was read, which is fresh.
        const auto age = static_cast<juce::uint32>(nowMs - e.madeMs);
        return !e.held && age > kLifeMs && age <= 0x80000000u;
    });
}

std::optional<NoticeQueue::Notice> NoticeQueue::next(juce::uint32 nowMs)
{
    dropExpired(nowMs);
    for (Entry& e : entries)
        e.held = true;
    if (entries.empty())
        return std::nullopt;
    const Entry& oldest = entries.front();
    offered = oldest.id;
    return Notice { oldest.id, oldest.words, oldest.times, oldest.unshown, entries.size() - 1 };
}

void NoticeQueue::shown(std::uint64_t id)
{
    if (!entries.empty() && entries.front().id == id)
        entries.pop_front();
}

void NoticeQueue::release(juce::uint32 nowMs)
{
    for (Entry& e : entries) {
        e.madeMs = nowMs;
        e.held = false;
    }
}

std::vector<juce::String> NoticeQueue::takeAll(juce::uint32 nowMs)
{
    dropExpired(nowMs);
    std::vector<juce::String> words;
    for (const Entry& e : entries)
        words.insert(words.end(), static_cast<std::size_t>(e.times), e.words);
    entries.clear();
    return words;
}

} // namespace orrery
