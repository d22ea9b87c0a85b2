// The browser's two searches over the patch library: the filtered, sorted query and the
// similarity search over cached feature vectors. Both read the library and change nothing.
#include "engine/library/PatchLibrary.h"

#include "params/ParamIndex.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace orrery {

namespace {

// A name's position in this table is its slot in the feature vector. A patch whose category is not
// listed leaves all the category slots at zero and is compared by its tags and sound alone.
constexpr const char* kFeatureCategories[] = {
    "Pads", "Keys", "Bass", "Leads", "Plucks", "Bells", "Textures", "Atmospheres", "Arps", "Strings", "Brass",
    "Organs", "Pianos", "Percussive", "FX", "Pulsing", "Choirs", "EDM", "Live Stage", "Synth Classics", "Ambient",
    "Cinematic",
};
constexpr const char* kFeatureTags[] = {
    "Bright", "Dark", "Warm", "Cold", "Aggressive", "Soft", "Evolving", "Static", "Wide", "Intimate",
    "Dreamy", "Eerie", "Happy", "Sad", "Epic", "Gritty", "Clean", "Lush", "Airy", "Metallic",
    "Organic", "Digital", "Analog", "Vintage", "Modern", "Rhythmic", "Granular", "Hybrid",
};
constexpr int kNumCategories = static_cast<int>(std::size(kFeatureCategories));
constexpr int kNumTags = static_cast<int>(std::size(kFeatureTags));
// The vector holds 22 category slots from 0, 28 tag slots from 22 and nine sound values from 50,
// 59 in all. Adding a name to either table moves what follows, and the assertion below stops the
// build until kNumFeatures agrees.
constexpr int kTagBase = kNumCategories;
constexpr int kLayerBase = kTagBase + kNumTags;
static_assert(kLayerBase + 9 == PatchLibrary::kNumFeatures);

constexpr float kCategoryWeight = 3.0f;
constexpr float kTagWeight = 1.5f;

// Layer offsets and the part offset the vector reads.
constexpr int kLayerOn = 0, kLayerMode = 3, kLayerFm = 13, kLayerUnison = 31, kLayerGranular = 71;
constexpr int kCutoff = 104, kAmpAttack = 123, kAmpRelease = 127;
// An index into the whole patch, unlike the offsets above, which need a layer's base added.
constexpr int kArpOn = kArpBase;

// The cast to unsigned char matters: tolower is undefined for negative values other than EOF, and
// bytes above 127 are negative where char is signed.
std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits at spaces and drops empty pieces, so " warm  pad" gives "warm" and "pad", and an empty
// search gives no words, which query treats as no text filter.
std::vector<std::string> searchWords(const std::string& search)
{
    std::vector<std::string> words;
    const std::string s = lowered(search);
    std::size_t from = 0;
    for (;;) {
        const std::size_t space = s.find(' ', from);
        std::string word = s.substr(from, space == std::string::npos ? std::string::npos : space - from);
        if (!word.empty())
            words.push_back(std::move(word));
        if (space == std::string::npos)
            return words;
        from = space + 1;
    }
}

// The fields are joined with spaces and a search word never contains one, so a match cannot run
// from the end of one field into the next.
std::string searchText(const PatchData& p)
{
    std::string text = p.name + " " + p.category + " " + p.subCategory + " " + p.description + " " + p.library;
    for (const std::string& tag : p.tags)
        text += " " + tag;
    return lowered(std::move(text));
}

// A patch value as the engine would hold it: the default when it is not a number, otherwise
// clamped to the parameter's range. User files can hold anything, and the logarithms below
// must only ever see values of the range.
double engineValue(const PatchData& patch, int index)
{
    const ParamDef& d = ParamLayout::get().def(index);
    const float v = patch.get(index);
    return static_cast<double>(std::isfinite(v) ? std::clamp(v, d.min, d.max) : d.defaultValue);
}

bool hasTag(const PatchData& p, const std::string& tag)
{
    return std::find(p.tags.begin(), p.tags.end(), tag) != p.tags.end();
}

} // namespace

// Returns indices into patches, which hold only until the list changes. Each filter left empty
// lets everything through, and the text search comes last because it builds a joined string for
// each patch that gets that far.
std::vector<int> PatchLibrary::query(const Query& q) const
{
    const std::vector<std::string> words = searchWords(q.search);
    std::vector<int> found;
    // Indexed by patch rather than by place in found, so the sort can look ratings up while it
    // moves the indices around.
    std::vector<int> stars(patches.size(), 0);
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const PatchData& p = patches[i];
        const int index = static_cast<int>(i);
        if ((!q.library.empty() && p.library != q.library) || (!q.category.empty() && p.category != q.category)
            || (!q.subCategory.empty() && p.subCategory != q.subCategory))
            continue;
        if (!q.showHidden && isHidden(index))
            continue;
        const int r = getRating(index);
        // Favourites are patches with four or five stars; with both filters set, the stricter one
        // decides.
        if (r < q.minRating || (q.favouritesOnly && r < 4))
            continue;
        if (!std::all_of(q.tags.begin(), q.tags.end(), [&](const std::string& tag) { return hasTag(p, tag); }))
            continue;
        if (!words.empty()) {
            const std::string text = searchText(p);
            // Every word must occur, in any field and also inside a longer word: "war pad" finds a
            // patch tagged "Warm" in the category "Pads".
            if (!std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; }))
                continue;
        }
        stars[i] = r;
        found.push_back(index);
    }

    // Names compare without regard to ASCII case; the lower-case forms are made once.
    std::vector<std::string> lowerNames(patches.size());
    // Names that were filtered out stay empty here; the comparators only ever see indices from
    // found.
    for (int i : found)
        lowerNames[static_cast<std::size_t>(i)] = lowered(patches[static_cast<std::size_t>(i)].name);
    auto byName = [&](int a, int b) { return lowerNames[static_cast<std::size_t>(a)] < lowerNames[static_cast<std::size_t>(b)]; };
    auto entry = [&](int i) -> const PatchData& { return patches[static_cast<std::size_t>(i)]; };
    switch (q.sort) {
    case 1:
        std::sort(found.begin(), found.end(), [&](int a, int b) {
            return entry(a).category != entry(b).category ? entry(a).category < entry(b).category : byName(a, b);
        });
        break;
    case 2:
        std::sort(found.begin(), found.end(), [&](int a, int b) {
            // The higher rating comes first, and equal ratings fall back to the name.
            const int ra = stars[static_cast<std::size_t>(a)], rb = stars[static_cast<std::size_t>(b)];
            return ra != rb ? ra > rb : byName(a, b);
        });
        break;
    case 3:
        std::sort(found.begin(), found.end(), [&](int a, int b) {
            return entry(a).library != entry(b).library ? entry(a).library < entry(b).library : byName(a, b);
        });
        break;
    // Any other sort value orders by name alone.
    default:
        std::sort(found.begin(), found.end(), byName);
        break;
    }
    return found;
}

// Describes a patch as a vector for soundMatch. The layer values are averages over the layers that
// are switched on, so a patch does not score higher just for using more layers.
std::vector<float> PatchLibrary::features(const PatchData& patch) const
{
    std::vector<float> f(kNumFeatures, 0.0f);
    for (int k = 0; k < kNumCategories; ++k)
        if (patch.category == kFeatureCategories[k])
            f[static_cast<std::size_t>(k)] = kCategoryWeight;
    for (int k = 0; k < kNumTags; ++k)
        if (hasTag(patch, kFeatureTags[k]))
            f[static_cast<std::size_t>(kTagBase + k)] = kTagWeight;

    int active = 0, sampleLayers = 0;
    double granular = 0.0, unison = 0.0, fm = 0.0, attack = 0.0, release = 0.0, cutoff = 0.0;
    for (int l = 0; l < kNumLayers; ++l) {
        auto get = [&](int offset) { return engineValue(patch, l * kParamsPerLayer + offset); };
        if (get(kLayerOn) < 0.5)
            continue;
        ++active;
        sampleLayers += get(kLayerMode) >= 0.5 ? 1 : 0;
        granular += get(kLayerGranular);
        unison += get(kLayerUnison);
        fm += get(kLayerFm);
        // The logarithm keeps long times from swamping short ones: an attack value of 0 adds 0,
        // 0.01 adds 1 and 0.31 adds 5.
        attack += std::log2(1.0 + 100.0 * get(kAmpAttack));
        release += std::log2(1.0 + 10.0 * get(kAmpRelease));
        // Counts octaves above 20: a cutoff of 640 adds 5 and one of 20480 adds 10.
        cutoff += std::log2(get(kCutoff) / 20.0);
    }
    // With no layer on, the sums are all zero and dividing by 1 keeps them so, where dividing by
    // zero would give NaN.
    const double n = std::max(active, 1);
    // The order here fixes slots 50 to 58. Two active layers, one of them a sample layer, give 0.5
    // and 0.5 in the first two; an average cutoff of 640 gives 2 * 5 / 10 = 1.
    const double layerValues[] = {
        sampleLayers / n, (active - sampleLayers) / n, granular / n, unison / n, fm / n,
        0.4 * attack / n, 0.5 * release / n, 2.0 * (cutoff / n) / 10.0, 2.0 * engineValue(patch, kArpOn),
    };
    for (std::size_t k = 0; k < std::size(layerValues); ++k)
        f[static_cast<std::size_t>(kLayerBase) + k] = static_cast<float>(layerValues[k]);
    return f;
}

// Ranks the visible patches by cosine similarity to the reference, closest first, and returns
// their indices. The reference itself is left out by name and library, and a count of zero or less
// returns the whole ranking.
std::vector<int> PatchLibrary::soundMatch(const PatchData& reference, int count) const
{
    const std::vector<float> f = features(reference);
    std::vector<std::pair<double, int>> ranked;
    ranked.reserve(patches.size());
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const PatchData& p = patches[i];
        if ((p.name == reference.name && p.library == reference.library) || isHidden(static_cast<int>(i)))
            continue;
        const std::vector<float>& c = featureCache[i];
        double dot = 0.0, cc = 0.0, ff = 0.0;
        const std::size_t n = std::min(c.size(), f.size());
        for (std::size_t k = 0; k < n; ++k) {
            dot += static_cast<double>(c[k]) * f[k];
            cc += static_cast<double>(c[k]) * c[k];
            ff += static_cast<double>(f[k]) * f[k];
        }
        // Dividing by both lengths compares direction, not size, so identical vectors score close
        // to 1. The small constant keeps an all-zero vector from giving 0 / 0.
        const double similarity = c.empty() ? 0.0 : dot / (std::sqrt(cc * ff) + 1e-6);
        // A score that is not a number would break the sort's ordering; it ranks as unrelated.
        ranked.emplace_back(std::isfinite(similarity) ? similarity : 0.0, static_cast<int>(i));
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t keep = count <= 0 ? ranked.size() : std::min(ranked.size(), static_cast<std::size_t>(count));
    std::vector<int> out;
    out.reserve(keep);
    for (std::size_t k = 0; k < keep; ++k)
        out.push_back(ranked[k].second);
    return out;
}

} // namespace orrery
