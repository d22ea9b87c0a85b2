#pragma once
// A VST3 host's stream of a component state, as hosts hand one to the plug-in's setState: its bytes
// (the state, then zeros up to a length of any size, made as they are read, so a stream of
// gigabytes costs nothing to hold), handed over at most a piece at a time, with a size the host
// claims (through ISizeableStream) or without one. It counts the bytes it hands over.
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orrery::test {

class HostStream : public Steinberg::IBStream, public Steinberg::ISizeableStream {
public:
    // `claimedSize`: what getStreamSize answers; none: the stream has no size to ask for.
    HostStream(const juce::MemoryBlock& state, std::int64_t length, std::optional<std::int64_t> claimedSize, int piece)
        : bytes(state), total(length), claimed(claimedSize), pieceBytes(piece)
    {
    }

    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;

    // The bytes the plug-in took from it.
    std::int64_t handedOver() const { return handed; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual(iid, Steinberg::FUnknown_iid) || iidEqual(iid, Steinberg::IBStream_iid)) {
            *obj = static_cast<Steinberg::IBStream*>(this);
        } else if (claimed.has_value() && iidEqual(iid, Steinberg::ISizeableStream_iid)) {
            *obj = static_cast<Steinberg::ISizeableStream*>(this);
        } else {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        addRef();
        return Steinberg::kResultOk;
    }

    // The stream lives on the test's stack: references are counted, never deleting it.
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++references); }
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--references); }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>({ numBytes, pieceBytes, total - position }));
        const auto size = static_cast<std::int64_t>(bytes.getSize());
        const std::int64_t fromState = std::clamp<std::int64_t>(size - position, 0, n);
        if (fromState > 0)
            std::memcpy(buffer, static_cast<const char*>(bytes.getData()) + position, static_cast<std::size_t>(fromState));
        std::memset(static_cast<char*>(buffer) + fromState, 0, static_cast<std::size_t>(n - fromState));
        position += n;
        handed += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<Steinberg::int32>(n);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const std::int64_t from = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : total;
        if (from + pos < 0 || from + pos > total)
            return Steinberg::kResultFalse;
        position = from + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override
    {
        size = claimed.value_or(0);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64) override { return Steinberg::kNotImplemented; }

private:
    const juce::MemoryBlock& bytes;
    const std::int64_t total;
    const std::optional<std::int64_t> claimed;
    const int pieceBytes;
    std::int64_t position = 0;
    std::int64_t handed = 0;
    int references = 1;
};

} // namespace orrery::test
