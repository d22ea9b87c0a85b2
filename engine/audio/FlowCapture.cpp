#include "engine/audio/FlowCapture.h"

#include "dsp/Fnv1a.h"
#include "engine/library/UserFolders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orrery {

void FlowCapture::prepare(double rate)
{
    // A rate the host should never give (not finite, not positive) leaves the rings empty, so
    // nothing reaches the history; an extreme one keeps a shorter history.
    std::size_t ring = 0;
    if (std::isfinite(rate) && rate > 0.0)
        ring = static_cast<std::size_t>(std::min(rate, kMaxCaptureRate) * kCaptureSeconds);
    // The new storage is made before the lock is taken (the rings are tens of megabytes), and the
    // old storage is freed after it is let go: a drain waits only for the swap. Fresh vectors
    // rather than assign(): memory of a higher former rate is given back.
    std::vector<float> fifoLeft(kCaptureFifoSamples, 0.0f), fifoRight(kCaptureFifoSamples, 0.0f);
    std::vector<CapturedMidi> fifoEntries(kCaptureFifoEvents);
    std::vector<float> ringLeft(ring, 0.0f), ringRight(ring, 0.0f);
    std::deque<CapturedMidi> emptyMidi;

    const std::lock_guard<std::mutex> hold(historyMutex);
    sampleRate = rate;
    audioFifo.left.swap(fifoLeft);
    audioFifo.right.swap(fifoRight);
    midiFifo.entries.swap(fifoEntries);
    historyLeft.swap(ringLeft);
    historyRight.swap(ringRight);
    historyWritten = 0;
    midiHistory.swap(emptyMidi);

    samplesCaptured.store(0, std::memory_order_release);
    audioFifo.read.store(0, std::memory_order_release);
    audioFifo.write.store(0, std::memory_order_release);
    midiFifo.read.store(0, std::memory_order_release);
    midiFifo.write.store(0, std::memory_order_release);
}

void FlowCapture::pushAudio(const float* left, const float* right, int numSamples) noexcept
{
    if (audioFifo.left.empty() || numSamples <= 0 || left == nullptr || right == nullptr)
        return;
    const int capacity = kCaptureFifoSamples;
    const int read = audioFifo.read.load(std::memory_order_acquire);
    const int write = audioFifo.write.load(std::memory_order_relaxed);
    const int free = read > write ? read - write - 1 : capacity - (write - read) - 1;
    const int count = std::min(free, numSamples);

    const int first = std::min(count, capacity - write);
    const auto bytesFirst = static_cast<std::size_t>(first) * sizeof(float);
    std::memcpy(audioFifo.left.data() + write, left, bytesFirst);
    std::memcpy(audioFifo.right.data() + write, right, bytesFirst);
    const auto bytesSecond = static_cast<std::size_t>(count - first) * sizeof(float);
    std::memcpy(audioFifo.left.data(), left + first, bytesSecond);
    std::memcpy(audioFifo.right.data(), right + first, bytesSecond);

    audioFifo.write.store((write + count) % capacity, std::memory_order_release);
    // Counted whether or not everything fitted, so MIDI time stamps keep real time.
    samplesCaptured.fetch_add(numSamples, std::memory_order_acq_rel);
}

void FlowCapture::pushMidi(const juce::MidiMessage& message, int offset) noexcept
{
    pushMidi(message.getRawData(), message.getRawDataSize(), offset);
}

void FlowCapture::pushMidi(const std::uint8_t* data, int numBytes, int offset) noexcept
{
    if (midiFifo.entries.empty() || data == nullptr || numBytes < 1 || numBytes > 3 || data[0] == 0xF0)
        return;
    const int capacity = kCaptureFifoEvents;
    const int read = midiFifo.read.load(std::memory_order_acquire);
    const int write = midiFifo.write.load(std::memory_order_relaxed);
    const int space = read - write + (write >= read ? capacity : 0);
    if (space <= 1)
        return;  // one entry always stays empty

    CapturedMidi& entry = midiFifo.entries[static_cast<std::size_t>(write)];
    entry.time = samplesCaptured.load(std::memory_order_relaxed) + offset;
    std::memset(entry.bytes, 0, sizeof(entry.bytes));
    std::memcpy(entry.bytes, data, static_cast<std::size_t>(numBytes));
    entry.size = numBytes;
    midiFifo.write.store((write + 1) % capacity, std::memory_order_release);
}

void FlowCapture::drain()
{
    const std::lock_guard<std::mutex> hold(historyMutex);
    drainHeld();
}

void FlowCapture::drainHeld()
{
    const std::int64_t ring = ringLength();
    if (ring <= 0)
        return;

    // Audio: every ready run of the FIFO goes into the rings, themselves filled in runs.
    {
        const int capacity = kCaptureFifoSamples;
        const int write = audioFifo.write.load(std::memory_order_acquire);
        int read = audioFifo.read.load(std::memory_order_relaxed);
        const int ready = write - read + (write < read ? capacity : 0);
        int left = ready;
        while (left > 0) {
            const int run = std::min(left, capacity - read);
            int done = 0;
            while (done < run) {
                const std::int64_t pos = historyWritten % ring;
                const int n = static_cast<int>(std::min<std::int64_t>(run - done, ring - pos));
                const auto bytes = static_cast<std::size_t>(n) * sizeof(float);
                std::memcpy(historyLeft.data() + pos, audioFifo.left.data() + read + done, bytes);
                std::memcpy(historyRight.data() + pos, audioFifo.right.data() + read + done, bytes);
                historyWritten += n;
                done += n;
            }
            read = (read + run) % capacity;
            left -= run;
        }
        audioFifo.read.store(read, std::memory_order_release);
    }

    // MIDI: appended in order.
    {
        const int capacity = kCaptureFifoEvents;
        const int write = midiFifo.write.load(std::memory_order_acquire);
        int read = midiFifo.read.load(std::memory_order_relaxed);
        while (read != write) {
            midiHistory.push_back(midiFifo.entries[static_cast<std::size_t>(read)]);
            read = (read + 1) % capacity;
        }
        midiFifo.read.store(read, std::memory_order_release);
    }

    // Window: MIDI older than the oldest sample the rings still hold goes.
    while (!midiHistory.empty() && midiHistory.front().time < historyWritten - ring)
        midiHistory.pop_front();
}

juce::File FlowCapture::userFolder()
{
    return capturesFolderIn(PatchIO::renamedFolder(PatchIO::musicFolder()), kFormerCapturesHash);
}

juce::File FlowCapture::capturesFolderIn(const juce::File& product, std::optional<std::uint64_t> formerHash)
{
    const juce::File captures = product.getChildFile(kCapturesFolder);
    if (captures.exists() || !formerHash.has_value())
        return captures;
    for (const juce::File& folder : product.findChildFiles(juce::File::findDirectories, false, "*")) {
        const juce::String name = folder.getFileName();
        if (dsp::fnv1a64(std::string_view(name.toRawUTF8(), name.getNumBytesAsUTF8())) == *formerHash) {
            folder.moveFileTo(captures);
            break;
        }
    }
    return captures;
}

} // namespace orrery
