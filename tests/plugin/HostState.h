#pragma once
// A plug-in's chunk inside the state JUCE's VST3 hosting saves for it, and that state with the
// chunk (or the whole component state) replaced, so a test can hand the hosted plug-in a state made
// by a processor of its own, or a forged one.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <memory>

namespace orrery {

// The plug-in's own chunk inside a host's VST3 state (the component state holds it, then the
// framework's private data).
struct HostState {
    std::unique_ptr<juce::XmlElement> outer;
    juce::MemoryBlock component;
    std::size_t chunkStart = 0;
    std::size_t chunkSize = 0;

    explicit HostState(const juce::MemoryBlock& blob)
    {
        outer = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
        if (outer == nullptr)
            return;
        if (auto* c = outer->getChildByName("IComponent"))
            component.fromBase64Encoding(c->getAllSubText());
        const char* data = static_cast<const char*>(component.getData());
        for (std::size_t i = 0; i + 8 <= component.getSize(); ++i)
            if (std::memcmp(data + i, "VC2!", 4) == 0) {
                chunkStart = i;
                chunkSize = 9 + juce::ByteOrder::littleEndianInt(data + i + 4);
                break;
            }
    }

    bool valid() const { return outer != nullptr && chunkSize > 9 && chunkStart + chunkSize <= component.getSize(); }

    juce::MemoryBlock chunk() const
    {
        return juce::MemoryBlock(static_cast<const char*>(component.getData()) + chunkStart, chunkSize);
    }

    // The host state with the plug-in's chunk replaced.
    juce::MemoryBlock with(const juce::MemoryBlock& chunk) const
    {
        juce::MemoryBlock c;
        c.append(component.getData(), chunkStart);
        c.append(chunk.getData(), chunk.getSize());
        c.append(static_cast<const char*>(component.getData()) + chunkStart + chunkSize,
                 component.getSize() - chunkStart - chunkSize);
        return withComponent(c);
    }

    // The host state with the whole component state replaced (the chunk and what the wrapper
    // writes after it).
    juce::MemoryBlock withComponent(const juce::MemoryBlock& c) const
    {
        juce::XmlElement x(*outer);
        x.getChildByName("IComponent")->deleteAllTextElements();
        x.getChildByName("IComponent")->addTextElement(c.toBase64Encoding());
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(x, blob);
        return blob;
    }
};

} // namespace orrery
