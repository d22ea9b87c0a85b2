#pragma once
// The process-wide list of every sample source a layer can play, addressed by source index:
// the factory sources first, in registry order, then the user sources in import order, at most
// kMaxSoundSources in all. Shared by every instrument instance through
// juce::SharedResourcePointer<SoundSourceLibrary>; created with the first, destroyed with the last.
//
// Threads:
//   - any thread: getSource, numSources, getInfo, findIndexById, isAvailable, request;
//   - any thread but the audio thread and the loader: waitForRequests;
//   - any thread but the audio thread: addUserSource (the audio import: the editor's, and a
//     host thread's load of a state or program naming user samples);
//   - the loader thread renders requested factory sources, one at a time in request order,
//     and publishes each finished source through its atomic slot;
//   - the audio thread only reads published sources (getSource is two atomic loads) and never
//     blocks on, or frees anything of, the library.
// A published source never changes and lives until the library is destroyed.
#include "dsp/sample/SoundSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrery::dsp {

namespace detail {
struct FactoryDef;
}

constexpr int kMaxSoundSources = 4096;

// The listing of a source: what the browser and the patch files need without rendering it.
struct SourceInfo {
    std::string id;
    std::string name;
    std::string category;
    std::string description;
    bool user = false;
};

class SoundSourceLibrary {
public:
    // The library over the factory registry (what juce::SharedResourcePointer creates).
    SoundSourceLibrary();
    // The library over a given definition list (at most kMaxSoundSources are taken). `stopping`,
    // when given, runs on the destroying thread once the loader is told to stop and before the
    // destructor waits for it: tests end a render there that the destruction must wait for.
    explicit SoundSourceLibrary(std::vector<detail::FactoryDef> defs, std::function<void()> stopping = {});
    // Stops the loader (a render in progress runs to its end; queued requests are dropped) and
    // frees every source.
    ~SoundSourceLibrary();

    SoundSourceLibrary(const SoundSourceLibrary&) = delete;
    SoundSourceLibrary& operator=(const SoundSourceLibrary&) = delete;

    // The published source, or null for a bad index or a factory source not rendered yet.
    const SoundSource* getSource(int index) const noexcept;
    int numSources() const noexcept;

    // Queues a factory source for rendering if it was never requested; other indices are
    // ignored (user sources are published when added).
    void request(int index);

    // Blocks until every factory source requested so far is published, or the library is being
    // destroyed; returns at once when nothing is queued or rendering. A render allocates and frees
    // on the loader's threads: a caller that measures what the process holds (a leak check after
    // each fuzz input) waits here so that no render is half done when it looks.
    void waitForRequests() const;

    // The listing of a source; an empty record for a bad index.
    SourceInfo getInfo(int index) const;

    // The index of a source id, or -1. The one retired factory id resolves to its successor.
    int findIndexById(const std::string& id) const;

    // Takes an imported source, publishes it and returns its index; -1 when it is null or every
    // slot is used, and then the source stays with the caller. A user source of the same id added
    // before (by another thread importing the same file meanwhile) is kept: its index is
    // returned and the new source stays with the caller.
    int addUserSource(std::unique_ptr<SoundSource>&& source);

    // Whether the source can sound: a user source, or a factory source whose generator is
    // built. A factory source without one is published without zones when requested.
    bool isAvailable(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace orrery::dsp
