/*
 * Keeps sound sources in a fixed array of atomic slots that readers can use without a lock.
 * Factory sources take the first indices and are rendered on demand: request queues an index, the
 * loader thread builds it and publishes the pointer in its slot. User sources arrive complete
 * through addUserSource and follow the factory ones. A published slot is not replaced or freed
 * until the library is destroyed, so pointers from getSource stay valid until then.
 */
#include "dsp/sample/SoundSourceLibrary.h"

#include "dsp/Fnv1a.h"
#include "dsp/factory/FactoryDef.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace orrery::dsp {

namespace {

// Life of one factory source. States only move forward, so a source is rendered at most once
// per library.
enum class SourceState : std::uint8_t { idle = 0, requested = 1, building = 2, ready = 3 };

// The one retired factory id ("factory:perc/kick_808"), looked up by its hash: a patch that names
// it plays "factory:perc/kick_boom".
constexpr std::uint64_t kRetiredKickHash = 0x9cda41a607b6fba7ull;
constexpr const char* kRetiredKickSuccessor = "factory:perc/kick_boom";
// Checked at compile time, so the constant and the hash function cannot drift apart.
static_assert(fnv1a64("factory:perc/kick_808") == kRetiredKickHash);

} // namespace

struct SoundSourceLibrary::Impl {
    std::vector<detail::FactoryDef> sourceDefs;
    // The slots own their sources; the destructor deletes them. A factory slot stays null until
    // its source is rendered.
    std::array<std::atomic<SoundSource*>, kMaxSoundSources> slots {};
    // Equals the factory count plus userInfos.size() whenever userLock is free. It covers factory
    // entries from the start, rendered or not.
    std::atomic<int> count { 0 };

    // Queue lock: the queue, the states, the count of unfinished requests and stop. Never held
    // while a source renders.
    mutable std::mutex queueLock;
    std::condition_variable workSignal;
    mutable std::condition_variable settledSignal;   // unfinished reached 0, or stop
    std::deque<int> queue;
    std::vector<SourceState> states;
    int unfinished = 0;   // requested or building
    bool stop = false;

    // User lock: the user listings and the adding of user sources (two imports never share a slot).
    mutable std::mutex userLock;
    std::vector<SourceInfo> userInfos;

    std::thread loader;
    std::function<void()> stopping;

    Impl(std::vector<detail::FactoryDef> defs, std::function<void()> onStopping)
        : sourceDefs(std::move(defs))
        , stopping(std::move(onStopping))
    {
        // Definitions beyond the slot capacity are dropped, so a factory index always fits the
        // array.
        if (sourceDefs.size() > static_cast<std::size_t>(kMaxSoundSources))
            sourceDefs.resize(static_cast<std::size_t>(kMaxSoundSources));
        states.assign(sourceDefs.size(), SourceState::idle);
        count.store(factoryCount(), std::memory_order_release);
        // Started last, because the loader uses the members set up above as soon as it runs.
        loader = std::thread([this] { runLoader(); });
    }

    // The order matters: stop is set first, then waiters are released, then the stopping callback
    // runs without a lock, and the join waits for a render in progress. Only then are the slots
    // freed, including one the loader has just filled.
    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            stop = true;
        }
        workSignal.notify_all();
        settledSignal.notify_all();
        if (stopping)
            stopping();
        if (loader.joinable())
            loader.join();
        for (std::atomic<SoundSource*>& slot : slots)
            delete slot.exchange(nullptr);
    }

    int factoryCount() const noexcept { return static_cast<int>(sourceDefs.size()); }

    std::unique_ptr<SoundSource> render(const detail::FactoryDef& def)
    {
        auto source = std::make_unique<SoundSource>();
        source->id = def.id;
        source->name = def.name;
        source->category = def.category;
        source->user = false;
        source->pitched = def.pitched;
        if (def.build) {
            try {
                def.build(*source);
            } catch (...) {
                // Published anyway, without zones: layers using it stay silent; never retried.
                source->zones.clear();
            }
        }
        return source;
    }

    // Holds queueLock except while rendering, so request never waits for a build. Requests still
    // queued when stop is set are dropped.
    void runLoader()
    {
        std::unique_lock<std::mutex> lock(queueLock);
        while (!stop) {
            if (queue.empty()) {
                // Going back to the loop test after waking covers spurious wake-ups and a stop
                // that arrives with an empty queue.
                workSignal.wait(lock);
                continue;
            }
            const int i = queue.front();
            queue.pop_front();
            if (states[static_cast<std::size_t>(i)] != SourceState::requested)
                continue;
            states[static_cast<std::size_t>(i)] = SourceState::building;
            lock.unlock();

            std::unique_ptr<SoundSource> source;
            try {
                source = render(sourceDefs[static_cast<std::size_t>(i)]);
            } catch (...) {
                // Out of memory before the source existed: it stays unpublished and is not retried.
            }
            if (source)
                slots[static_cast<std::size_t>(i)].store(source.release(), std::memory_order_seq_cst);

            lock.lock();
            // Marked ready even when nothing was published, so unfinished still drops and
            // waitForRequests cannot hang on a failed render.
            states[static_cast<std::size_t>(i)] = SourceState::ready;
            if (--unfinished == 0)
                settledSignal.notify_all();
        }
    }
};

SoundSourceLibrary::SoundSourceLibrary() : SoundSourceLibrary(detail::makeFactoryDefs()) {}

SoundSourceLibrary::SoundSourceLibrary(std::vector<detail::FactoryDef> defs, std::function<void()> stopping)
    : impl(std::make_unique<Impl>(std::move(defs), std::move(stopping)))
{
}

SoundSourceLibrary::~SoundSourceLibrary() = default;

// Null means an index out of range or a factory source without a published result. The acquire
// loads pair with the stores that publish, so a non-null pointer leads to a fully built source.
const SoundSource* SoundSourceLibrary::getSource(int index) const noexcept
{
    if (index < 0 || index >= impl->count.load(std::memory_order_acquire))
        return nullptr;
    return impl->slots[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
}

int SoundSourceLibrary::numSources() const noexcept
{
    return impl->count.load(std::memory_order_acquire);
}

void SoundSourceLibrary::request(int index)
{
    if (index < 0 || index >= impl->factoryCount())
        return;
    {
        std::lock_guard<std::mutex> lock(impl->queueLock);
        SourceState& state = impl->states[static_cast<std::size_t>(index)];
        if (state != SourceState::idle)
            return;
        // Queued before the state changes: if push_back throws, the source is still idle and can
        // be requested again.
        impl->queue.push_back(index);
        state = SourceState::requested;
        ++impl->unfinished;
    }
    impl->workSignal.notify_one();
}

// Also returns when the library is stopping, with requests possibly unfinished.
void SoundSourceLibrary::waitForRequests() const
{
    std::unique_lock<std::mutex> lock(impl->queueLock);
    impl->settledSignal.wait(lock, [this] { return impl->unfinished == 0 || impl->stop; });
}

SourceInfo SoundSourceLibrary::getInfo(int index) const
{
    const int factory = impl->factoryCount();
    if (index >= 0 && index < factory) {
        const detail::FactoryDef& def = impl->sourceDefs[static_cast<std::size_t>(index)];
        return { def.id, def.name, def.category, def.description, false };
    }
    // User listings are stored in slot order: with 40 factory sources, index 42 is userInfos[2].
    if (index >= factory) {
        std::lock_guard<std::mutex> lock(impl->userLock);
        const std::size_t u = static_cast<std::size_t>(index - factory);
        if (u < impl->userInfos.size())
            return impl->userInfos[u];
    }
    return {};
}

int SoundSourceLibrary::findIndexById(const std::string& id) const
{
    const auto& defs = impl->sourceDefs;
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (defs[i].id == id)
            return static_cast<int>(i);

    {
        std::lock_guard<std::mutex> lock(impl->userLock);
        const auto& users = impl->userInfos;
        for (std::size_t u = 0; u < users.size(); ++u)
            if (users[u].id == id)
                return impl->factoryCount() + static_cast<int>(u);
    }

    // Tried last, so a source that really carries the id wins over the replacement.
    if (!id.empty() && fnv1a64(id) == kRetiredKickHash) {
        for (std::size_t i = 0; i < defs.size(); ++i)
            if (defs[i].id == kRetiredKickSuccessor)
                return static_cast<int>(i);
    }
    return -1;
}

// Takes ownership only when it publishes. For a duplicate id it returns the existing index, for a
// full library -1, and in both cases the caller's pointer is untouched.
int SoundSourceLibrary::addUserSource(std::unique_ptr<SoundSource>&& source)
{
    if (source == nullptr)
        return -1;

    std::lock_guard<std::mutex> lock(impl->userLock);
    // Looked up and added under one lock: two threads importing one file add it once.
    const auto& users = impl->userInfos;
    for (std::size_t u = 0; u < users.size(); ++u)
        if (users[u].id == source->id)
            return impl->factoryCount() + static_cast<int>(u);
    const int n = impl->count.load(std::memory_order_acquire);
    if (n >= kMaxSoundSources)
        return -1;

    // The listing first: if it cannot be stored, nothing is published and the caller keeps the source.
    SourceInfo info { source->id, source->name, source->category.empty() ? std::string("User") : source->category,
                      "User audio", true };
    impl->userInfos.push_back(std::move(info));

    source->user = true;
    if (source->category.empty())
        source->category = "User";
    // The slot is filled before count grows, so a reader that sees the new count also finds the
    // pointer.
    impl->slots[static_cast<std::size_t>(n)].store(source.release(), std::memory_order_seq_cst);
    impl->count.store(n + 1, std::memory_order_seq_cst);
    return n;
}

// For a factory entry this tells whether it has a build function, not whether it has been
// rendered.
bool SoundSourceLibrary::isAvailable(int index) const
{
    const int factory = impl->factoryCount();
    if (index >= 0 && index < factory)
        return static_cast<bool>(impl->sourceDefs[static_cast<std::size_t>(index)].build);
    return index >= factory && index < numSources();
}

} // namespace orrery::dsp
