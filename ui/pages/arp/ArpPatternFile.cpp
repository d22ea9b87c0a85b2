// Arpeggiator pattern files: the settings, the 32 steps and the groove tables of the edited part
// as an OrreryArpPattern document, and the reader that takes such a file back.
#include "ui/pages/arp/ArpIO.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/KeptText.h"
#include "engine/patch/NumberText.h"
#include "engine/patch/XmlFile.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr int kNumSteps = 32;
constexpr int kFirstStep = 18, kStepFields = 5;
constexpr int kGrooveTimingFirst = 178, kGrooveVelocityFirst = 210;

// The settings a pattern file holds, in the order they are written; the on/off, latch and
// retrigger switches belong to the performance, not to the pattern.
struct Setting {
    int arp;
    const char* attribute;
};
constexpr Setting kSettings[] = {
    { 1, "mode" },       { 2, "rate" },     { 3, "octaves" }, { 4, "gate" },    { 5, "swing" },
    { 7, "length" },     { 8, "humanity" }, { 9, "life" },    { 10, "strum" },  { 11, "chord" },
    { 12, "inversion" }, { 13, "velMode" }, { 14, "groove" }, { 15, "grooveAmt" }, { 17, "speed" },
};

int firstArpIndex(const UiContext& ctx, int part)
{
    return (part >= 0 && part < kNumParts ? part : ctx.port->editedPart()) * kParamsPerPart + kArpBase;
}

float readArp(const UiContext& ctx, int part, int a)
{
    const int index = firstArpIndex(ctx, part) + a;
    return index >= 0 && index < kNumParams ? loadParam(ctx.port->multi().params, index) : 0.0f;
}

// A number that no parameter holds arrives as NaN, which the store turns into the default.
void writeArp(UiContext& ctx, int part, int a, double value)
{
    const int index = firstArpIndex(ctx, part) + a;
    if (index >= 0)
        ctx.port->uiSetParam(index, toFloatOrNaN(value));
}

// The integer a text begins with (0 when it begins with none). Texts of absurd length cannot
// overflow: only the first digits are read, and the store clamps the result anyway.
int intOf(const juce::String& text)
{
    const juce::String t = text.trimStart();
    const auto v = t.substring(0, 12).getLargeIntValue();
    return static_cast<int>(std::clamp<juce::int64>(v, -1000000, 1000000));
}

int intAttribute(const juce::XmlElement& e, const char* name, int fallback)
{
    return e.hasAttribute(name) ? intOf(e.getStringAttribute(name)) : fallback;
}

juce::String joinFourDecimals(const UiContext& ctx, int part, int first)
{
    juce::StringArray values;
    for (int j = 0; j < kNumSteps; ++j)
        values.add(juce::String(readArp(ctx, part, first + j), 4));
    return values.joinIntoString(",");
}

} // namespace

juce::File ArpIO::patternFolder()
{
    const juce::File folder = PatchIO::userDataFolder().getChildFile("ArpPatterns");
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder;
}

std::unique_ptr<juce::XmlElement> ArpIO::toXml(UiContext& ctx, const juce::String& name, int part)
{
    auto root = std::make_unique<juce::XmlElement>("OrreryArpPattern");
    root->setAttribute("version", 1);
    root->setAttribute("name", name);
    if (ctx.port == nullptr)
        return root;
    for (const Setting& s : kSettings)
        root->setAttribute(s.attribute, static_cast<double>(readArp(ctx, part, s.arp)));

    for (int s = 0; s < kNumSteps; ++s) {
        const int a = kFirstStep + kStepFields * s;
        auto* step = root->createNewChildElement("Step");
        step->setAttribute("index", s);
        step->setAttribute("type", static_cast<int>(readArp(ctx, part, a)));
        step->setAttribute("vel", static_cast<double>(readArp(ctx, part, a + 1)));
        step->setAttribute("ratchet", static_cast<int>(readArp(ctx, part, a + 2)));
        step->setAttribute("slide", readArp(ctx, part, a + 3) >= 0.5f ? 1 : 0);
        step->setAttribute("transpose", static_cast<int>(readArp(ctx, part, a + 4)));
    }
    auto* groove = root->createNewChildElement("GrooveLock");
    groove->setAttribute("timing", joinFourDecimals(ctx, part, kGrooveTimingFirst));
    groove->setAttribute("velocity", joinFourDecimals(ctx, part, kGrooveVelocityFirst));
    return root;
}

bool ArpIO::readPattern(UiContext& ctx, const juce::File& file, juce::String& name, int part)
{
    if (ctx.port == nullptr)
        return false;
    const std::unique_ptr<juce::XmlElement> root = readPatternFile(file);
    if (root == nullptr)
        return false;
    writePattern(ctx, *root, file, name, part);
    return true;
}

std::unique_ptr<juce::XmlElement> ArpIO::readPatternFile(const juce::File& file)
{
    juce::String error;
    std::unique_ptr<juce::XmlElement> root = parseXmlFile(file, kMaxPatternFileBytes, error);
    if (root == nullptr || !hasTag(*root, "OrreryArpPattern"))
        return nullptr;
    return root;
}

void ArpIO::writePattern(UiContext& ctx, const juce::XmlElement& pattern, const juce::File& file, juce::String& name,
                         int part)
{
    const juce::XmlElement* const root = &pattern;
    for (const Setting& s : kSettings)
        if (root->hasAttribute(s.attribute))
            writeArp(ctx, part, s.arp, doubleAttribute(*root, s.attribute));

    for (const juce::XmlElement* step : childrenWithTag(*root, "Step")) {
        if (!step->hasAttribute("index"))
            continue;
        const int i = intOf(step->getStringAttribute("index"));
        if (i < 0 || i >= kNumSteps)
            continue;
        const int a = kFirstStep + kStepFields * i;
        writeArp(ctx, part, a, intAttribute(*step, "type", 0));
        writeArp(ctx, part, a + 1, doubleAttribute(*step, "vel", 0.75));
        writeArp(ctx, part, a + 2, intAttribute(*step, "ratchet", 1));
        writeArp(ctx, part, a + 3, intAttribute(*step, "slide", 0));
        writeArp(ctx, part, a + 4, intAttribute(*step, "transpose", 0));
    }

    if (const juce::XmlElement* groove = firstChild(*root, "GrooveLock")) {
        const auto timing = juce::StringArray::fromTokens(groove->getStringAttribute("timing"), ",", "");
        const auto velocity = juce::StringArray::fromTokens(groove->getStringAttribute("velocity"), ",", "");
        for (int j = 0; j < kNumSteps; ++j) {
            if (j < timing.size())
                writeArp(ctx, part, kGrooveTimingFirst + j, readDouble(timing[j]));
            if (j < velocity.size())
                writeArp(ctx, part, kGrooveVelocityFirst + j, readDouble(velocity[j]));
        }
    }

    // A name is bounded as the other names kept from outside are: its longest beginning that a
    // user gives a name.
    name = keptText(root->hasAttribute("name") ? root->getStringAttribute("name") : file.getFileNameWithoutExtension(),
                    kMaxNameBytes);
}

} // namespace orrery::ui
