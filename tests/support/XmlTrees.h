#pragma once
// The XML reader's trees against the framework's own parser: for well-formed documents (those
// our writers produce among them) both must build the same juce::XmlElement tree, attribute order
// and text elements included.
#include "engine/patch/XmlFile.h"

#include <gtest/gtest.h>

namespace orrery::test {

// The document as UTF-8 text (a host state's form) and as a file's bytes.
inline void expectFrameworkTree(const juce::String& text)
{
    const auto framework = juce::parseXML(text);
    ASSERT_NE(framework, nullptr) << text;
    juce::String error;
    const auto state = parseXmlUtf8(text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
    ASSERT_NE(state, nullptr) << error << "\n" << text;
    EXPECT_TRUE(state->isEquivalentTo(framework.get(), false)) << text << "\nread as\n" << state->toString();
    const auto file = parseXmlFileData(text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
    ASSERT_NE(file, nullptr) << error << "\n" << text;
    EXPECT_TRUE(file->isEquivalentTo(framework.get(), false)) << text << "\nread as\n" << file->toString();
}

// The element as the framework writes it to a file and, on one line, into a host state.
inline void expectFrameworkTree(const juce::XmlElement& element)
{
    expectFrameworkTree(element.toString());
    expectFrameworkTree(element.toString(juce::XmlElement::TextFormat().singleLine()));
}

} // namespace orrery::test
