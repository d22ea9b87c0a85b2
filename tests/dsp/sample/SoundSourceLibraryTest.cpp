#include "dsp/sample/SoundSourceLibrary.h"

#include "dsp/XorShift32.h"
#include "dsp/factory/FactoryDef.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orrery::dsp {
namespace {

using namespace std::chrono_literals;
using detail::FactoryDef;
using detail::makeDef;

const SoundSource* waitForSource(const SoundSourceLibrary& lib, int index)
{
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        if (const SoundSource* s = lib.getSource(index))
            return s;
        std::this_thread::sleep_for(1ms);
    }
    return nullptr;
}

void appendZone(SoundSource& s, float value)
{
    SampleZone z;
    z.left.assign(256, value);
    s.zones.push_back(std::move(z));
}

// A build that holds the loader until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock<std::mutex> l(lock);
        entered = true;
        changed.notify_all();
        changed.wait(l, [this] { return open; });
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> l(lock);
        open = true;
        changed.notify_all();
    }
};

struct TestDefs {
    std::atomic<int> quickBuilds { 0 };
    std::atomic<int> throwingBuilds { 0 };
    std::atomic<int> afterBuilds { 0 };
    std::atomic<bool> gatedEnded { false };
    Gate gate;

    enum { quick, throwing, gated, after, unbuilt, count };

    std::vector<FactoryDef> make()
    {
        std::vector<FactoryDef> defs;
        defs.push_back(makeDef("test/quick", "Quick", "Test", "Renders one zone.", true, [this](SoundSource& s) {
            ++quickBuilds;
            appendZone(s, 0.5f);
        }));
        defs.push_back(makeDef("test/throwing", "Throwing", "Test", "Fails half way.", false, [this](SoundSource& s) {
            ++throwingBuilds;
            appendZone(s, 0.5f);
            throw std::runtime_error("render failed");
        }));
        defs.push_back(makeDef("test/gated", "Gated", "Test", "Waits for the test.", true, [this](SoundSource& s) {
            gate.pass();
            appendZone(s, 0.25f);
            gatedEnded = true;
        }));
        defs.push_back(makeDef("test/after", "After", "Test", "Queued behind the gate.", true, [this](SoundSource& s) {
            ++afterBuilds;
            appendZone(s, 0.125f);
        }));
        defs.push_back(makeDef("test/unbuilt", "Unbuilt", "Test", "No renderer yet.", true, {}));
        return defs;
    }
};

std::unique_ptr<SoundSource> userSource(const std::string& id, const std::string& category = {})
{
    auto s = std::make_unique<SoundSource>();
    s->id = id;
    s->name = id.substr(id.find_last_of('/') + 1);
    s->category = category;
    appendZone(*s, 0.7f);
    return s;
}

TEST(SoundSourceLibrary, FactoryListingBeforeAnythingRenders)
{
    const auto defs = detail::makeFactoryDefs();
    SoundSourceLibrary lib;
    EXPECT_EQ(lib.numSources(), 156);
    EXPECT_EQ(lib.getSource(0), nullptr);

    const SourceInfo first = lib.getInfo(0);
    EXPECT_EQ(first.id, defs[0].id);
    EXPECT_EQ(first.name, defs[0].name);
    EXPECT_EQ(first.category, defs[0].category);
    EXPECT_EQ(first.description, defs[0].description);
    EXPECT_FALSE(first.user);
    for (int bad : { -1, 156, 5000 }) {
        const SourceInfo none = lib.getInfo(bad);
        EXPECT_TRUE(none.id.empty() && none.name.empty() && none.category.empty() && none.description.empty());
        EXPECT_FALSE(none.user);
        EXPECT_FALSE(lib.isAvailable(bad));
        lib.request(bad);   // not a factory index: ignored
        EXPECT_EQ(lib.getSource(bad), nullptr);
    }
    EXPECT_EQ(lib.numSources(), 156);
    for (int i = 0; i < 156; ++i)
        EXPECT_EQ(lib.isAvailable(i), static_cast<bool>(defs[static_cast<std::size_t>(i)].build)) << defs[static_cast<std::size_t>(i)].id;
}

TEST(SoundSourceLibrary, IdLookupIncludingTheRetiredKick)
{
    SoundSourceLibrary lib;
    EXPECT_EQ(lib.findIndexById("factory:keys/tine_ep"), 0);
    EXPECT_EQ(lib.findIndexById("factory:fx/thunder"), 155);
    EXPECT_EQ(lib.findIndexById("factory:perc/kick_boom"), 86);
    EXPECT_EQ(lib.findIndexById("factory:perc/kick_808"), 86);
    EXPECT_EQ(lib.findIndexById(""), -1);
    EXPECT_EQ(lib.findIndexById("factory:perc/kick_909"), -1);
    const int u = lib.addUserSource(userSource("user:/samples/kick.wav"));
    EXPECT_GE(u, 156);
    EXPECT_EQ(lib.findIndexById("user:/samples/kick.wav"), u);
}

TEST(SoundSourceLibrary, AFactorySourceWithoutItsGeneratorIsPublishedWithoutZones)
{
    TestDefs t;
    SoundSourceLibrary lib(t.make());
    EXPECT_FALSE(lib.isAvailable(TestDefs::unbuilt));
    EXPECT_TRUE(lib.isAvailable(TestDefs::quick));
    lib.request(TestDefs::unbuilt);
    const SoundSource* s = waitForSource(lib, TestDefs::unbuilt);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, "factory:test/unbuilt");
    EXPECT_TRUE(s->zones.empty());
    EXPECT_EQ(s->findZone(60, 100, 0), nullptr);
}

TEST(SoundSourceLibrary, RequestsRenderEachSourceOnce)
{
    TestDefs t;
    SoundSourceLibrary lib(t.make());
    EXPECT_EQ(lib.getSource(TestDefs::quick), nullptr);
    lib.request(TestDefs::quick);
    lib.request(TestDefs::quick);
    const SoundSource* s = waitForSource(lib, TestDefs::quick);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Quick");
    EXPECT_EQ(s->category, "Test");
    EXPECT_FALSE(s->user);
    EXPECT_TRUE(s->pitched);
    ASSERT_EQ(s->zones.size(), 1u);
    lib.request(TestDefs::quick);

    // A build that throws leaves a published source without zones, never retried.
    lib.request(TestDefs::throwing);
    const SoundSource* failed = waitForSource(lib, TestDefs::throwing);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->zones.empty());
    EXPECT_FALSE(failed->pitched);
    lib.request(TestDefs::throwing);

    // Requests are served in order: once this one is out, the earlier ones have been handled.
    lib.request(TestDefs::after);
    ASSERT_NE(waitForSource(lib, TestDefs::after), nullptr);
    EXPECT_EQ(t.quickBuilds.load(), 1);
    EXPECT_EQ(t.throwingBuilds.load(), 1);
    EXPECT_EQ(lib.getSource(TestDefs::quick), s);
}

TEST(SoundSourceLibrary, UserSourcesArePublishedAtOnce)
{
    TestDefs t;
    SoundSourceLibrary lib(t.make());
    const int factory = TestDefs::count;
    EXPECT_EQ(lib.addUserSource(nullptr), -1);

    auto first = userSource("user:/a/pad.wav");
    const SoundSource* raw = first.get();
    EXPECT_EQ(lib.addUserSource(std::move(first)), factory);
    EXPECT_EQ(first, nullptr) << "the library took the source";
    EXPECT_EQ(lib.addUserSource(userSource("user:/a/drums.wav", "Drums")), factory + 1);
    EXPECT_EQ(lib.numSources(), factory + 2);

    EXPECT_EQ(lib.getSource(factory), raw);
    EXPECT_TRUE(raw->user);
    EXPECT_EQ(raw->category, "User");
    const SourceInfo info = lib.getInfo(factory);
    EXPECT_EQ(info.id, "user:/a/pad.wav");
    EXPECT_EQ(info.name, "pad.wav");
    EXPECT_EQ(info.category, "User");
    EXPECT_EQ(info.description, "User audio");
    EXPECT_TRUE(info.user);
    EXPECT_EQ(lib.getInfo(factory + 1).category, "Drums");
    EXPECT_TRUE(lib.isAvailable(factory + 1));
    lib.request(factory);   // user indices are not requested
    EXPECT_EQ(lib.findIndexById("user:/a/drums.wav"), factory + 1);

    // One file imported again (by another thread that read it meanwhile) is kept once: the first
    // source's index, and the second source stays with its owner.
    auto again = userSource("user:/a/pad.wav");
    EXPECT_EQ(lib.addUserSource(std::move(again)), factory);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(lib.numSources(), factory + 2);
    EXPECT_EQ(lib.getSource(factory), raw);
}

// Threads importing one file at the same moment (the editor's import and host threads restoring
// states that name it) add it once: every thread is given the one index, one source is taken and
// every other stays with its importer. Each round releases all threads together (they spin at the
// start line, so none has to be woken), so each import's look-up meets the others' adds: an import
// that looked the file up and added it under two separate holds of the lock adds some files twice
// within a few rounds.
TEST(SoundSourceLibrary, OneFileImportedOnSeveralThreadsAtOnceIsAddedOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 1000;
    TestDefs t;
    SoundSourceLibrary lib(t.make());
    std::atomic<int> arrived { 0 };
    const auto startLine = [&](int round) {
        arrived.fetch_add(1);
        for (int spins = 0; arrived.load() < kThreads * (round + 1); ++spins)
            if (spins > 1000)
                std::this_thread::yield();  // a machine with fewer cores than threads
    };
    std::vector<std::array<int, kRounds>> indices(kThreads);
    std::vector<std::array<bool, kRounds>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int th = 0; th < kThreads; ++th) {
        threads.emplace_back([&, th] {
            auto& myIndices = indices[static_cast<std::size_t>(th)];
            auto& myTaken = taken[static_cast<std::size_t>(th)];
            for (int r = 0; r < kRounds; ++r) {
                auto source = userSource("user:/shared/" + std::to_string(r) + ".wav");
                startLine(r);
                myIndices[static_cast<std::size_t>(r)] = lib.addUserSource(std::move(source));
                myTaken[static_cast<std::size_t>(r)] = source == nullptr;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    EXPECT_EQ(lib.numSources(), TestDefs::count + kRounds);
    // Rounds where a file was taken more than once, or where the threads were given other indices
    // than the one the file is found under.
    int takenTwice = 0;
    int otherIndex = 0;
    for (int r = 0; r < kRounds; ++r) {
        const std::size_t ri = static_cast<std::size_t>(r);
        const int index = lib.findIndexById("user:/shared/" + std::to_string(r) + ".wav");
        int takers = 0;
        bool allGivenIt = true;
        for (int th = 0; th < kThreads; ++th) {
            takers += taken[static_cast<std::size_t>(th)][ri] ? 1 : 0;
            allGivenIt = allGivenIt && indices[static_cast<std::size_t>(th)][ri] == index;
        }
        takenTwice += takers > 1 ? 1 : 0;
        otherIndex += allGivenIt && index >= TestDefs::count ? 0 : 1;
    }
    EXPECT_EQ(takenTwice, 0);
    EXPECT_EQ(otherIndex, 0);
}

TEST(SoundSourceLibrary, TheFullLibraryRefusesFurtherSources)
{
    SoundSourceLibrary lib;
    for (int i = lib.numSources(); i < kMaxSoundSources; ++i)
        ASSERT_EQ(lib.addUserSource(userSource("user:/many/" + std::to_string(i))), i);
    EXPECT_EQ(lib.numSources(), kMaxSoundSources);
    auto extra = userSource("user:/many/extra");
    EXPECT_EQ(lib.addUserSource(std::move(extra)), -1);
    ASSERT_NE(extra, nullptr) << "a refused source stays with its owner";
    EXPECT_EQ(lib.numSources(), kMaxSoundSources);
    EXPECT_EQ(lib.getInfo(kMaxSoundSources - 1).id, "user:/many/4095");
    EXPECT_NE(lib.getSource(kMaxSoundSources - 1), nullptr);
}

// The library is destroyed while the loader renders one source and another waits in the queue.
// The render ends only once the destruction has told the loader to stop (the gate opens from the
// library's `stopping` hook), so the destruction must wait for it, and the loader must then leave
// the queued request unbuilt.
TEST(SoundSourceLibrary, DestructionWaitsForTheRenderInProgressAndDropsTheQueue)
{
    TestDefs t;
    auto lib = std::make_unique<SoundSourceLibrary>(t.make(), [&] { t.gate.release(); });
    lib->request(TestDefs::gated);
    lib->request(TestDefs::after);
    t.gate.waitEntered();

    lib.reset();
    EXPECT_TRUE(t.gatedEnded.load()) << "destruction must wait for the render in progress";
    EXPECT_EQ(t.afterBuilds.load(), 0) << "a queued request is never built";
}

// The wait returns only when every request made before it is published: the loader is held inside
// one render with another request queued behind it.
TEST(SoundSourceLibrary, WaitForRequestsReturnsOnceEveryRequestIsPublished)
{
    TestDefs t;
    SoundSourceLibrary lib(t.make());
    lib.waitForRequests();   // nothing requested: returns at once

    lib.request(TestDefs::gated);
    lib.request(TestDefs::after);
    t.gate.waitEntered();
    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        lib.waitForRequests();
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load()) << "returned while a render was in progress";

    t.gate.release();
    waiter.join();
    EXPECT_NE(lib.getSource(TestDefs::gated), nullptr);
    EXPECT_NE(lib.getSource(TestDefs::after), nullptr);

    lib.request(TestDefs::gated);   // already published: nothing to wait for
    lib.waitForRequests();
    lib.request(TestDefs::unbuilt);
    lib.waitForRequests();
    EXPECT_NE(lib.getSource(TestDefs::unbuilt), nullptr);
}

TEST(SoundSourceLibrary, SharedByEveryHolderAndBuiltAnewAfterTheLast)
{
    {
        juce::SharedResourcePointer<SoundSourceLibrary> a;
        juce::SharedResourcePointer<SoundSourceLibrary> b;
        EXPECT_EQ(&*a, &*b);
        EXPECT_EQ(a->addUserSource(userSource("user:/shared.wav")), 156);
        EXPECT_EQ(b->numSources(), 157);
    }
    juce::SharedResourcePointer<SoundSourceLibrary> fresh;
    EXPECT_EQ(fresh->numSources(), 156);
}

// Run under ThreadSanitizer: concurrent requests, reads of published sources, listings, lookups
// and imports, then destruction while the loader still has work queued.
TEST(SoundSourceLibrary, ConcurrentUseIsRaceFree)
{
    std::vector<FactoryDef> defs;
    for (int i = 0; i < 48; ++i) {
        defs.push_back(makeDef(("test/s" + std::to_string(i)).c_str(), "S", "Test", "d", true, [i](SoundSource& s) {
            SampleZone z;
            z.left.assign(static_cast<std::size_t>(2000 + 100 * i), static_cast<float>(i));
            s.zones.push_back(std::move(z));
        }));
    }
    auto lib = std::make_unique<SoundSourceLibrary>(std::move(defs));
    // Each thread imports its 20 sources, and all go on until they have read factory sources the
    // loader rendered meanwhile kReads times (each read checks what the render wrote), however late
    // the loader gets to them. The limit only turns a loader that never renders into a failure.
    constexpr long kReads = 1000;
    const auto limit = std::chrono::steady_clock::now() + 2min;
    std::atomic<long> checked { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            XorShift32 rng(static_cast<std::uint32_t>(t + 1));
            int added = 0;
            while (added < 20 || (checked.load() < kReads && std::chrono::steady_clock::now() < limit)) {
                const int i = static_cast<int>(rng.next() % 60u) - 4;
                lib->request(i);
                if (const SoundSource* s = lib->getSource(i); s != nullptr && i < 48) {
                    if (!s->zones.empty() && !s->zones[0].left.empty())
                        checked += s->zones[0].left.back() == static_cast<float>(i) ? 1 : 0;
                }
                (void)lib->getInfo(lib->numSources() - 1);
                (void)lib->findIndexById("user:/t" + std::to_string(t) + "/0");
                (void)lib->isAvailable(i);
                if (added < 20)
                    lib->addUserSource(userSource("user:/t" + std::to_string(t) + "/" + std::to_string(added++)));
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_GE(checked.load(), kReads);
    EXPECT_EQ(lib->numSources(), 48 + 80);
    lib.reset();

    // Holders made and dropped on several threads: creation and destruction under the shared lock.
    std::vector<std::thread> holders;
    for (int t = 0; t < 4; ++t) {
        holders.emplace_back([] {
            for (int k = 0; k < 5; ++k) {
                juce::SharedResourcePointer<SoundSourceLibrary> holder;
                holder->request(k);
                (void)holder->getSource(k);
                (void)holder->getInfo(k);
            }
        });
    }
    for (std::thread& th : holders)
        th.join();
}

} // namespace
} // namespace orrery::dsp
