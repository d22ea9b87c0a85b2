#include "rack/FxRackParameters.h"

#include "engine/patch/NumberText.h"
#include "engine/patch/XmlFile.h"
#include "fx/FxRegistry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>

namespace orrery {

namespace {

constexpr const char* kParamType = "PARAM";
constexpr float kDefaultSlotValue = 0.5f;

// The room the rack's own tree takes in a saved state, with a wide margin: the declaration, the
// root with its six type ids and 60 "PARAM" children of some 55 bytes each come to under 4 KB.
constexpr juce::int64 kOwnStateRoom = 1 << 16;
// The bytes the attributes a restore keeps may take in a saved chunk, as written.
constexpr juce::int64 kKeptAttributeBytes = FxRackParameters::kMaxStateBytes - kOwnStateRoom;
// Attribute names the rack's own state uses: "id", "value" and the six type ids. A kept attribute
// is counted as a name of its own, whatever its name.
constexpr int kOwnAttributeNames = 8;
constexpr int kMaxKeptAttributes = kMaxXmlNames - kOwnAttributeNames;

std::atomic<FxRackParameters::BeforeTellingHook> beforeTelling { nullptr };

// A telling of one parameter under way on this thread (see FxRackParameters::tellHost): the count
// of the parameter's sets, whether the rack's listener has had the telling's notice yet (the host
// has it next), and the sets this thread made of the parameter since. Tellings nest when the host
// restores from its own callback.
class Telling {
public:
    explicit Telling(const std::atomic<std::uint64_t>& setCount) noexcept : sets(&setCount), outer(innermost)
    {
        innermost = this;
    }
    ~Telling() { innermost = outer; }
    Telling(const Telling&) = delete;
    Telling& operator=(const Telling&) = delete;

    // The sets this thread made since the rack's listener had the notice: of the parameter, and of
    // any parameter.
    std::uint32_t ownSetsSinceHeard() const noexcept { return ownSets; }
    std::uint64_t ownSetsOfAnySinceHeard() const noexcept { return ownSetsOfAny; }

    // The rack's listener has a notice of the parameter, the `place`-th: the innermost telling of
    // it on this thread not yet heard is, and true is returned; false for a notice no telling gave
    // (the editor's, the host's own set passed on to the listeners). (A listener called before
    // the rack's that sets the value notifies first, from within: its notice is not the telling's.)
    static bool noticeOf(const std::atomic<std::uint64_t>& setCount, std::uint32_t place) noexcept
    {
        for (Telling* t = innermost; t != nullptr; t = t->outer)
            if (t->sets == &setCount && !t->heard) {
                t->heard = true;
                t->notice = place;
                return true;
            }
        return false;
    }
    // The place of this telling's notice among the notices of the parameter the host had (the
    // listeners have them one at a time), 0 when the rack's listener had none.
    std::uint32_t noticePlace() const noexcept { return notice; }
    // A set of the parameter made on this thread: counted for the tellings of it the host has
    // heard. True when the host made it from its callback, hearing of any parameter.
    static bool setOf(const std::atomic<std::uint64_t>& setCount) noexcept
    {
        bool fromCallback = false;
        for (Telling* t = innermost; t != nullptr; t = t->outer) {
            if (!t->heard)
                continue;
            if (t->sets == &setCount)
                ++t->ownSets;
            ++t->ownSetsOfAny;
            fromCallback = true;
        }
        return fromCallback;
    }

private:
    static thread_local Telling* innermost;

    const std::atomic<std::uint64_t>* sets;
    Telling* outer;
    bool heard = false;
    std::uint32_t notice = 0;
    std::uint32_t ownSets = 0;
    std::uint64_t ownSetsOfAny = 0;
};

thread_local Telling* Telling::innermost = nullptr;

// Set while a restore puts its values in place, on the restoring thread: such a set is the rack's
// own, which the host has not heard of until a telling reads it.
thread_local bool restoringHere = false;

// What the rack knows the host holds of a parameter (FxRackParameters::Entry::heard), in one word
// so that it changes in one step: the bits of the normalised value in the low 32 bits; above them
// a bit set while what the host holds is not known; above that the place of the last notice that
// settled it, among the parameter's notices (31 bits, compared as a sequence that wraps).
constexpr std::uint64_t kNotKnown = std::uint64_t { 1 } << 32;
constexpr std::uint64_t kValueAndKnown = (std::uint64_t { 1 } << 33) - 1;
constexpr std::uint32_t kPlaceBits = 0x7fffffffu;

constexpr std::uint64_t heardOf(std::uint32_t place, float value) noexcept
{
    return (static_cast<std::uint64_t>(place & kPlaceBits) << 33) | std::bit_cast<std::uint32_t>(value);
}
constexpr std::uint64_t notKnownAt(std::uint32_t place) noexcept
{
    return (static_cast<std::uint64_t>(place & kPlaceBits) << 33) | kNotKnown;
}
constexpr std::uint32_t heardPlace(std::uint64_t heard) noexcept
{
    return static_cast<std::uint32_t>(heard >> 33);
}
constexpr std::uint64_t withPlace(std::uint64_t heard, std::uint32_t place) noexcept
{
    return (static_cast<std::uint64_t>(place & kPlaceBits) << 33) | (heard & kValueAndKnown);
}
// Whether the host is known to hold `value`: the same bits, so a value that is no number is held
// too, and one told once is not told again.
constexpr bool holds(std::uint64_t heard, float value) noexcept
{
    return (heard & kValueAndKnown) == std::bit_cast<std::uint32_t>(value);
}
// Whether a notice's place comes after the one `heard` was settled by.
constexpr bool isLater(std::uint32_t place, std::uint64_t heard) noexcept
{
    const std::uint32_t ahead = (place - heardPlace(heard)) & kPlaceBits;
    return ahead != 0 && ahead <= kPlaceBits / 2;
}
// The host holds `value` (its own set), the place kept.
void heardNow(std::atomic<std::uint64_t>& heard, float value) noexcept
{
    std::uint64_t current = heard.load();
    while (!heard.compare_exchange_weak(current, withPlace(heardOf(0, value), heardPlace(current)))) {
    }
}

// The notices of the rack's parameters the listeners are having on this thread, innermost last (a
// host may set or restore from its callback, so they nest): each from the rack's parameter
// listener, which has it just before the host's listeners, to the rack's processor listener, which
// has it just after them. Kept in fixed room, as a notice may come on the audio thread: one nested
// deeper than that is counted but not kept.
class NoticesHere {
public:
    struct Notice {
        const std::atomic<std::uint64_t>* sets = nullptr;  // the parameter's count of sets
        std::uint32_t place = 0;
        bool told = false;         // a telling of the rack's, which settles what it leaves itself
        std::uint32_t ownSets = 0;  // the parameter's sets made on this thread since
    };
    enum class Ended { none, notKept, kept };

    static void begin(const Notice& notice) noexcept
    {
        if (depth < kRoom)
            frames[static_cast<std::size_t>(depth)] = notice;
        ++depth;
    }
    // The notice that ends, the innermost, into `ended` when kept.
    static Ended end(Notice& ended) noexcept
    {
        if (depth == 0)
            return Ended::none;
        --depth;
        if (depth >= kRoom)
            return Ended::notKept;
        ended = frames[static_cast<std::size_t>(depth)];
        return Ended::kept;
    }
    // A set of a parameter made on this thread: counted by the notices of it under way here.
    static void setOf(const std::atomic<std::uint64_t>& setCount) noexcept
    {
        for (int i = 0; i < std::min(depth, kRoom); ++i)
            if (frames[static_cast<std::size_t>(i)].sets == &setCount)
                ++frames[static_cast<std::size_t>(i)].ownSets;
    }

private:
    static constexpr int kRoom = 16;
    static thread_local std::array<Notice, kRoom> frames;
    static thread_local int depth;
};

thread_local std::array<NoticesHere::Notice, NoticesHere::kRoom> NoticesHere::frames {};
thread_local int NoticesHere::depth = 0;

// What a set of one parameter counts in: its sets, its watch, the tellings of it under way and what
// the host holds of it (FxRackParameters::Entry's), and the sets of every parameter of the rack.
struct SetCounts {
    std::atomic<std::uint64_t>& sets;
    std::atomic<std::uint64_t>& watch;
    const std::atomic<std::uint32_t>& tellingsUnderWay;
    std::atomic<std::uint64_t>& heard;
    std::atomic<std::uint64_t>& allSets;
};

// A parameter of the framework's kind `Base` whose sets are counted: each once its value is
// stored, on the thread that made it, whoever made it (a restore, the editor, the host through the
// plug-in's wrapper or directly). Every set but a restore's makes its value the one the host is
// known to hold before the set returns: the host made it (through its wrapper, directly, or from
// its callback), or the editor did, whose notice to the host follows on this thread and settles
// what the host holds (FxRackParameters::noticeEnds). The value is read back just after it is
// stored: a set of another thread's between the two is what is read, and that set settles what
// the host holds in turn (the host's own here, a restore's by its telling, the editor's by its
// notice). A telling under way of the parameter settles it once the host has had it
// (FxRackParameters::tellHost). One the host makes from its callback while it hears of another
// parameter is its own: the host knows the value it set, so a watch of the parameter counts it as
// heard, unless a telling of the parameter is under way, which may still give the host an older
// value (a telling that begins later reads this one).
template <class Base, class Value>
class CountedParameter final : public Base {
public:
    template <class... Args>
    explicit CountedParameter(SetCounts setCounts, Args&&... args)
        : Base(std::forward<Args>(args)...), counts(setCounts)
    {
    }

private:
    void valueChanged(Value) override
    {
        const bool fromCallback = Telling::setOf(counts.sets);
        NoticesHere::setOf(counts.sets);
        if (!restoringHere)
            heardNow(counts.heard, static_cast<const juce::AudioProcessorParameter&>(*this).getValue());
        const std::uint64_t mark = counts.sets.fetch_add(1) + 2;  // 1 + the sets known, this one included
        counts.allSets.fetch_add(1);
        if (!fromCallback || counts.tellingsUnderWay.load() != 0)
            return;
        std::uint64_t current = counts.watch.load();
        while (current != 0 && current < mark && !counts.watch.compare_exchange_weak(current, mark)) {
        }
    }

    SetCounts counts;
};

// A host's text for a slot value (a plain number from 0 to 1). The framework's own reading
// gathers an exponent in a plain int, which "1e3080001191" overflows, and passes "nan" on as
// the value; here a number past the range is the end it passes, and text that is no number
// the default.
float slotValueFromText(const juce::String& text)
{
    const double v = readDouble(text);
    return std::isnan(v) ? kDefaultSlotValue : static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// A host's text for a bypass: the framework's words ("on", "yes", "true" and their opposites,
// any letter case), else a number whose whole part is not 0 (read without the framework's int
// overflow on a long run of digits).
bool bypassFromText(const juce::String& text)
{
    static const juce::StringArray on { TRANS("on"), TRANS("yes"), TRANS("true") };
    static const juce::StringArray off { TRANS("off"), TRANS("no"), TRANS("false") };
    const juce::String lower = text.toLowerCase();
    if (on.contains(lower))
        return true;
    if (off.contains(lower))
        return false;
    return std::abs(readDouble(text)) >= 1.0;
}

// Whether the text begins with the digits of a number, after white space, a sign and a decimal
// point: the framework's reader gives 0 for any other text, an empty one included.
bool beginsWithNumber(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == '.')
        ++p;
    return p.isDigit();
}

// Counts what is written to it and keeps nothing.
class CountingStream final : public juce::OutputStream {
public:
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return written; }
    bool write(const void*, size_t numBytes) override
    {
        written += static_cast<juce::int64>(numBytes);
        return true;
    }

private:
    juce::int64 written = 0;
};

// The bytes the framework's writer gives an attribute in a saved state: a space, the name, "=" and
// the value between quotes, each character it escapes as its reference. Measured by letting it
// write one, rather than foretelling what it does.
juce::int64 writtenSize(const juce::Identifier& name, const juce::String& value)
{
    juce::XmlElement element("x");
    element.setAttribute(name, value);
    CountingStream out;
    element.writeTo(out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return out.getPosition() - static_cast<juce::int64>(std::strlen("<x/>"));
}

bool isTypeIdName(const juce::Identifier& name)
{
    for (int k = 0; k < FxRackParameters::kNumSlots; ++k)
        if (name.toString() == "typeId" + juce::String(k))
            return true;
    return false;
}

// What a restore keeps of a state's root attributes for the next save, in their order (see
// createStateXml): the type ids by name only, as a save writes their values afresh; the others
// while they fit.
std::vector<std::pair<juce::Identifier, juce::String>> keptAttributes(const juce::XmlElement& state)
{
    std::vector<std::pair<juce::Identifier, juce::String>> kept;
    juce::int64 bytes = 0;
    int others = 0;
    for (int a = 0; a < state.getNumAttributes(); ++a) {
        const juce::Identifier name(state.getAttributeName(a));
        if (isTypeIdName(name)) {
            kept.emplace_back(name, juce::String());
            continue;
        }
        if (others == kMaxKeptAttributes)
            continue;
        const juce::String value = state.getAttributeValue(a);
        const juce::int64 size = writtenSize(name, value);
        if (size > kKeptAttributeBytes - bytes)
            continue;
        bytes += size;
        ++others;
        kept.emplace_back(name, value);
    }
    return kept;
}

juce::String slotPrefix(int slot)
{
    return "slot" + juce::String(slot + 1);
}

juce::String idOf(int index)
{
    const int slot = index / FxRackParameters::kPerSlot;
    const int k = index % FxRackParameters::kPerSlot;
    if (k == 0)
        return FxRackParameters::typeId(slot);
    return k == 1 ? FxRackParameters::bypassId(slot) : FxRackParameters::valueId(slot, k - 2);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(int index, const juce::StringArray& typeNames, SetCounts sets)
{
    const int slot = index / FxRackParameters::kPerSlot;
    const int k = index % FxRackParameters::kPerSlot;
    const juce::ParameterID id(idOf(index), 1);
    const juce::String name = "Slot " + juce::String(slot + 1);
    if (k == 0)
        return std::make_unique<CountedParameter<juce::AudioParameterChoice, int>>(sets, id, name + " Type",
                                                                                  typeNames, 0);
    if (k == 1)
        return std::make_unique<CountedParameter<juce::AudioParameterBool, bool>>(
            sets, id, name + " Bypass", false,
            juce::AudioParameterBoolAttributes().withValueFromStringFunction(&bypassFromText));
    return std::make_unique<CountedParameter<juce::AudioParameterFloat, float>>(
        sets, id, name + " Param " + juce::String(k - 1), juce::NormalisableRange<float>(0.0f, 1.0f),
        kDefaultSlotValue, juce::AudioParameterFloatAttributes().withValueFromStringFunction(&slotValueFromText));
}

// The order of the saved "PARAM" children: by id, the order of the states hosts hold, so a state
// restored and saved again keeps its bytes.
const std::array<int, FxRackParameters::kCount>& savedOrder()
{
    static const std::array<int, FxRackParameters::kCount> order = [] {
        std::array<int, FxRackParameters::kCount> o {};
        std::iota(o.begin(), o.end(), 0);
        std::sort(o.begin(), o.end(), [](int a, int b) { return idOf(a).compare(idOf(b)) < 0; });
        return o;
    }();
    return order;
}

} // namespace

FxRackParameters::FxRackParameters(juce::AudioProcessor& owner) : processor(owner)
{
    juce::StringArray typeNames;
    for (int i = 0; i < fx::fxTypeCount(); ++i)
        typeNames.add(fx::getFxTypeInfo(i).name);

    for (int i = 0; i < kCount; ++i) {
        Entry& entry = entries[static_cast<std::size_t>(i)];
        auto parameter = makeParameter(
            i, typeNames, { entry.sets, entry.watch, entry.tellingsUnderWay, entry.heard, allSets });
        entry.parameter = parameter.get();
        entry.plain.store(plainOf(entry));
        entry.heard.store(heardOf(0, entry.parameter->getValue()));  // a host reads the values it starts with
        // Listening before the host can see it: no change goes unheard. As the first listener the
        // rack hears each notice last of the parameter's listeners, just before the host does.
        entry.parameter->addListener(this);
        owner.addParameter(parameter.release());
    }
    firstIndex = entries[0].parameter->getParameterIndex();
    // The processor's first listener: of its listeners the framework calls the first last, so
    // the rack has each notice again once the host's listeners have had it.
    owner.addListener(this);
}

FxRackParameters::~FxRackParameters()
{
    processor.removeListener(this);
    for (Entry& entry : entries)
        entry.parameter->removeListener(this);
}

juce::String FxRackParameters::typeId(int slot)
{
    return slotPrefix(slot) + "_type";
}

juce::String FxRackParameters::bypassId(int slot)
{
    return slotPrefix(slot) + "_bypass";
}

juce::String FxRackParameters::valueId(int slot, int value)
{
    return slotPrefix(slot) + "_p" + juce::String(value + 1);
}

// "slot" N "_type", "_bypass" or "_p" M, exactly, with N from 1 to 6 and M from 1 to 8: read
// rather than looked up, as a state may name thousands of ids.
int FxRackParameters::indexOf(juce::StringRef id) noexcept
{
    const std::string_view text(id.text.getAddress());
    if (text.size() < 6 || text.substr(0, 4) != "slot" || text[4] < '1' || text[4] > '0' + kNumSlots)
        return -1;
    const int slot = text[4] - '1';
    const std::string_view rest = text.substr(5);
    if (rest == "_type")
        return slot * kPerSlot;
    if (rest == "_bypass")
        return slot * kPerSlot + 1;
    if (rest.size() == 3 && rest.substr(0, 2) == "_p" && rest[2] >= '1' && rest[2] <= '0' + kValuesPerSlot)
        return slot * kPerSlot + 2 + (rest[2] - '1');
    return -1;
}

juce::RangedAudioParameter* FxRackParameters::getParameter(juce::StringRef id) const noexcept
{
    const int i = indexOf(id);
    return i >= 0 ? entries[static_cast<std::size_t>(i)].parameter : nullptr;
}

std::atomic<float>* FxRackParameters::getRawParameterValue(juce::StringRef id) noexcept
{
    const int i = indexOf(id);
    return i >= 0 ? &entries[static_cast<std::size_t>(i)].plain : nullptr;
}

void FxRackParameters::setBeforeTellingHook(BeforeTellingHook hook) noexcept
{
    beforeTelling.store(hook);
}

int FxRackParameters::typeIndexOf(float plainType) noexcept
{
    // Range-checked before the conversion, which would be undefined for NaN or huge values.
    if (!(plainType > -1.0f && plainType < static_cast<float>(fx::fxTypeCount())))
        return 0;
    return static_cast<int>(plainType);
}

float FxRackParameters::plainOf(const Entry& entry) const noexcept
{
    return entry.parameter->convertFrom0to1(entry.parameter->getValue());
}

void FxRackParameters::parameterValueChanged(int parameterIndex, float)
{
    const int i = parameterIndex - firstIndex;
    if (i < 0 || i >= kCount)
        return;
    Entry& entry = entries[static_cast<std::size_t>(i)];
    entry.plain.store(plainOf(entry));
    const std::uint32_t place = entry.notices.fetch_add(1) + 1;
    NoticesHere::begin({ &entry.sets, place, Telling::noticeOf(entry.sets, place), 0 });
}

// The host has had a notice of a parameter. One the rack's telling gave is settled by the telling
// (tellHost). Another (the editor's set, or the host's own passed on to the listeners) tells the
// host its value, and it leaves what the host is known to hold as it was (the value its set made
// known) only where that is still the value, the parameter's too, or the host has since set the
// parameter from its callback; else a set of another thread's, or a telling, met it, in an order
// the host saw that is not known here, and what the host holds is not known from this notice on.
// What a later notice settled stands.
void FxRackParameters::noticeEnds(int index, float told) noexcept
{
    Entry& entry = entries[static_cast<std::size_t>(index)];
    NoticesHere::Notice notice;
    const auto ended = NoticesHere::end(notice);
    if (ended == NoticesHere::Ended::none || (ended == NoticesHere::Ended::kept && notice.told))
        return;
    const bool kept = ended == NoticesHere::Ended::kept && notice.sets == &entry.sets;
    const bool stillTheValue = holds(heardOf(0, entry.parameter->getValue()), told);
    std::uint64_t current = entry.heard.load();
    for (;;) {
        if (kept && (!isLater(notice.place, current) || notice.ownSets != 0 || (stillTheValue && holds(current, told))))
            return;
        const std::uint64_t unknown = kept ? notKnownAt(notice.place) : (current | kNotKnown);
        if (entry.heard.compare_exchange_weak(current, unknown))
            return;
    }
}

void FxRackParameters::audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue)
{
    const int i = parameterIndex - firstIndex;
    if (i >= 0 && i < kCount)
        noticeEnds(i, newValue);
}

std::unique_ptr<juce::XmlElement> FxRackParameters::createStateXml() const
{
    const juce::ScopedLock hold(stateLock);
    auto xml = std::make_unique<juce::XmlElement>(FxRackParameters::kStateType);
    for (const auto& [name, value] : restoredAttributes)
        xml->setAttribute(name, value);
    for (const int i : savedOrder()) {
        auto* child = xml->createNewChildElement(kParamType);
        child->setAttribute("id", idOf(i));
        child->setAttribute("value", static_cast<double>(entries[static_cast<std::size_t>(i)].plain.load()));
    }
    for (int k = 0; k < kNumSlots; ++k) {
        const float type = entries[static_cast<std::size_t>(k * kPerSlot)].plain.load();
        xml->setAttribute("typeId" + juce::String(k), fx::getFxTypeInfo(typeIndexOf(type)).id);
    }
    return xml;
}

void FxRackParameters::restore(const juce::XmlElement& state)
{
    std::array<float, kCount> plain {};
    for (int i = 0; i < kCount; ++i) {
        const auto* parameter = entries[static_cast<std::size_t>(i)].parameter;
        plain[static_cast<std::size_t>(i)] = parameter->convertFrom0to1(parameter->getDefaultValue());
    }
    // Only what is read here reaches the parameters: the framework's own number reader is never
    // handed a state's text. A value that is no number a parameter holds (empty, text that begins
    // with no number, "nan", an infinity, past the largest float) gives the default.
    for (const juce::XmlElement* child : state.getChildIterator()) {
        // The tag compared exactly: the framework's own comparison ignores letter case.
        if (child->getTagName() != kParamType)
            continue;
        const int i = indexOf(child->getStringAttribute("id"));
        if (i < 0)
            continue;
        const juce::String text = child->getStringAttribute("value");
        const float value = beginsWithNumber(text) ? toFloatOrNaN(readDouble(text)) : std::nanf("");
        const auto* parameter = entries[static_cast<std::size_t>(i)].parameter;
        plain[static_cast<std::size_t>(i)]
            = std::isfinite(value) ? value : parameter->convertFrom0to1(parameter->getDefaultValue());
    }
    // The ids outrank the stored indices. An id this build does not know empties the slot rather
    // than letting its index name a different effect.
    for (int k = 0; k < kNumSlots; ++k) {
        const juce::String attribute = "typeId" + juce::String(k);
        if (state.hasAttribute(attribute))
            plain[static_cast<std::size_t>(k * kPerSlot)]
                = static_cast<float>(std::max(0, fx::findFxTypeIndex(state.getStringAttribute(attribute).toRawUTF8())));
    }

    // The values and the attributes change together, under the lock a save takes; the host hears
    // of the changes only once it is let go: a host may ask for the state from its notification,
    // on another thread, while the notifying thread waits for that thread.
    auto kept = keptAttributes(state);
    std::array<bool, kCount> changed {};
    {
        const juce::ScopedLock hold(stateLock);
        restoredAttributes.swap(kept);
        const struct Restoring {
            Restoring() noexcept { restoringHere = true; }
            ~Restoring() { restoringHere = false; }
        } restoring;
        for (int i = 0; i < kCount; ++i) {
            Entry& entry = entries[static_cast<std::size_t>(i)];
            const float normalised = entry.parameter->convertTo0to1(plain[static_cast<std::size_t>(i)]);
            if (normalised == entry.parameter->getValue())
                continue;
            entry.parameter->setValue(normalised);
            entry.plain.store(plainOf(entry));
            changed[static_cast<std::size_t>(i)] = true;
        }
    }
    for (int i = 0; i < kCount; ++i)
        if (changed[static_cast<std::size_t>(i)])
            watchFrom(entries[static_cast<std::size_t>(i)], tellHost(i).knownSets);
}

// The host hears the value the parameter holds when it is told: a change made meanwhile is not
// undone. Another thread can still set the value after the reading (a restore, the editor, the
// host itself), and when that set comes before the host takes the telling in, the host is left
// holding the older value. When it came is not known here, only that it came after the reading;
// so the telling reports the count of sets the host has heard of, and what is set past it is told
// again by a later pass (tellHostAgain), never here: a host that answers every telling by having
// another thread set a new value, and waits for it, would keep a loop here going for ever. What
// this thread sets after the rack's listener had the notice, that is from the host's own callback
// (a value written back, the same or another, a restore), comes after the host heard the telling
// and is the host's own doing: it counts as heard. No lock is held across the call: the host's
// callback may take its own lock, which a thread of the host saving or restoring state may hold.
FxRackParameters::Told FxRackParameters::tellHost(int index)
{
    Entry& entry = entries[static_cast<std::size_t>(index)];
    const std::uint64_t begun = entry.tellingsBegun.fetch_add(1);
    const bool othersUnderWay = entry.tellingsUnderWay.fetch_add(1) != 0;
    // The counts before the value: a set this reading missed is not in them yet.
    const std::uint64_t setsBefore = entry.sets.load();
    const std::uint64_t allBefore = allSets.load();
    const float told = entry.parameter->getValue();
    if (const BeforeTellingHook hook = beforeTelling.load())
        hook(index);
    std::uint32_t ownSets = 0;
    std::uint64_t ownSetsOfAny = 0;
    std::uint32_t place = 0;
    {
        const Telling telling(entry.sets);
        entry.parameter->sendValueChangedMessageToListeners(told);
        ownSets = telling.ownSetsSinceHeard();
        ownSetsOfAny = telling.ownSetsOfAnySinceHeard();
        place = telling.noticePlace();
    }
    const std::uint64_t allAfter = allSets.load();
    // Once the send returns the host has taken the notice in: it holds `told`, unless a later
    // notice reached it since, or it set the value itself from its callback after hearing (its
    // own, which the set left as what it holds). A set from another thread after the reading may
    // have come before the host took the notice in, or after: the host is taken to hold `told`,
    // which differs from the parameter's value wherever that set changed it, so a pass tells the
    // value again.
    if (place != 0) {
        std::uint64_t current = entry.heard.load();
        while (isLater(place, current)) {
            const std::uint64_t settled = ownSets != 0 ? withPlace(current, place) : heardOf(place, told);
            if (entry.heard.compare_exchange_weak(current, settled))
                break;
        }
    }
    // A telling that overlapped this one, begun before or after, may have reached the host last.
    const bool alone = !othersUnderWay && entry.tellingsBegun.load() == begun + 1;
    entry.tellingsUnderWay.fetch_sub(1);
    return { setsBefore + ownSets, alone, allAfter - allBefore > ownSetsOfAny };
}

// The lowest count wins: of tellings that overlap, any may be the one the host heard last.
void FxRackParameters::watchFrom(Entry& entry, std::uint64_t knownSets) noexcept
{
    const std::uint64_t mark = knownSets + 1;
    std::uint64_t current = entry.watch.load();
    while (current == 0 || current > mark) {
        if (entry.watch.compare_exchange_weak(current, mark)) {
            entry.toldAgain.store(0);  // what the host may have missed is new: it has its tellings again
            return;
        }
    }
}

// A parameter watched since a restore's telling is told again while sets past what the host heard
// keep coming; the mark moves up to this telling's count only when no other telling overlapped it
// (the host then heard this one last), and a restore's telling meanwhile can only lower it. The
// watch ends at the second look in a row that finds no set past the mark and no telling begun:
// a host that records a value and then sets the parameter has a whole pass between them. It ends
// too after kMaxTellingsAgain tellings in a row during each of which a set of the rack came from
// elsewhere: a host that answers each telling by having another thread set a parameter would keep
// it going for ever, telling the host sets it made itself. Once it ends, the parameter is told
// where its value differs from what the host is known to hold, as every other is.
//
// A parameter not watched is told its value at every pass that finds it differs from what the
// host is known to hold (Entry::heard) and no telling of it under way, whatever came before: once
// no other thread changes it, the first such telling leaves the host holding it. A host that
// answers each telling by having another thread set the same parameter is told again at each pass
// while it does so: its answer cannot be told from a set it recorded before the telling.
void FxRackParameters::tellHostAgain()
{
    if (tellingAgain.exchange(true))
        return;
    for (int i = 0; i < kCount; ++i) {
        Entry& entry = entries[static_cast<std::size_t>(i)];
        if (std::uint64_t mark = entry.watch.load(); mark != 0 && !watchEnds(i, entry, mark))
            continue;
        if (entry.watch.load() != 0 || entry.tellingsUnderWay.load() != 0
            || holds(entry.heard.load(), entry.parameter->getValue()))
            continue;
        tellHost(i);
    }
    tellingAgain.store(false);
}

bool FxRackParameters::watchEnds(int index, Entry& entry, std::uint64_t mark)
{
    const std::uint64_t tellings = entry.tellingsBegun.load();
    const bool quietNow = entry.sets.load() + 1 == mark && entry.tellingsUnderWay.load() == 0;
    if (quietNow && !(entry.quiet && entry.quietTellings == tellings)) {
        entry.quiet = true;
        entry.quietTellings = tellings;
        return false;
    }
    entry.quiet = false;
    if (quietNow || entry.toldAgain.load() >= kMaxTellingsAgain) {
        // Ended: what the host may still not hold is told once the parameter is quiet (see above).
        entry.watch.compare_exchange_strong(mark, 0);
        return true;
    }
    const Told told = tellHost(index);
    if (told.alone)
        entry.watch.compare_exchange_strong(mark, told.knownSets + 1);
    if (told.setMeanwhile)
        entry.toldAgain.fetch_add(1);
    else
        entry.toldAgain.store(0);
    return false;
}

} // namespace orrery
