#pragma once
// The catalogue of every patch the instrument knows.
//
// In:   the factory patches (FactoryPatches::build), the user's patch files found in the user
//       folders, and the metadata file "Browser.xml" (star ratings and hidden patches).
// Out:  the entries, addressed by library index: the factory entries first, in their library
//       order, then the user entries in the order found; ratings and hidden flags keyed by the
//       patch key (library/category/name); browser queries and the similarity search.
// Threads: the message thread (processor construction, the editor) reads and changes it. A
//       host's program calls may read it on another thread: they hold holdEntries(), which the
//       message thread also holds while it changes the list of entries. The audio thread never
//       touches the library.
//
// A rating or hidden flag belongs to a key, not to an entry: entries with equal keys share it,
// and the metadata file keeps keys that no entry has. Every change rewrites the whole file.
// Nothing is listed that is not a factory patch or a patch file on disk: a user patch enters
// the library only once its file was written.
#include "engine/patch/LegacyNames.h"
#include "engine/patch/PatchData.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orrery {

class Multi;

class PatchLibrary {
public:
    // A browser query: directory filters (empty = any), tags that must all be present, free
    // search words, rating and hidden filters, and the sort order.
    struct Query {
        std::string library;
        std::string category;
        std::string subCategory;
        std::set<std::string> tags;
        std::string search;
        int minRating = 0;
        bool showHidden = false;
        bool favouritesOnly = false;  // rated 4 or 5
        int sort = 0;                 // 0 name, 1 category, 2 rating, 3 library; others by name
    };

    static constexpr int kNumFeatures = 59;
    static constexpr int kMaxStars = 5;

    // An empty library that reads the metadata file of the user folders. `former` holds the
    // tables that recognise keys and folder names of a former version.
    explicit PatchLibrary(Multi& multi, legacy::FormerNames former = {});

    // The factory patches become the first entries: factory flag set, an empty or "User"
    // library named "Factory". Any entries held before are replaced. Then call rescanUser.
    void setFactoryPatches(std::vector<PatchData> list);
    // Replaces the user entries by the patch files now in the user folders (the current
    // "Patches" folder is created when missing) and rebuilds the feature cache. The files are read
    // before the entries are held. Returns what was left out (FolderScan::skippedText: folders
    // passed by, patch files that cannot be read), empty when nothing.
    juce::String rescanUser();
    // What was set aside while the library was first read (a metadata file that does not parse,
    // and what the first rescanUser left out), as one status line: "At start: ..."; empty when
    // nothing was, and once taken.
    juce::String takeStartNotice();

    // Held by a reader on another thread than the message thread, and by the message thread
    // while it changes the entries (setFactoryPatches, rescanUser, a saved patch listed).
    [[nodiscard]] std::unique_lock<std::mutex> holdEntries() const { return std::unique_lock<std::mutex>(entriesMutex); }

    int size() const noexcept { return static_cast<int>(patches.size()); }
    bool empty() const noexcept { return patches.empty(); }
    // Index arguments lie within 0..size() - 1; callers take them from the library itself.
    const PatchData& operator[](int index) const { return patches[static_cast<std::size_t>(index)]; }
    const std::vector<PatchData>& entries() const noexcept { return patches; }

    // Stars of the entry's key, 0 when it has none (a file value is taken as written). The
    // rating and hidden calls ignore an index outside the library (0, false, nothing stored).
    int getRating(int index) const;
    // Stores stars clamped to 0..5 under the entry's key and rewrites the metadata file; false
    // when the file could not be written (the rating is held in memory all the same), with `why`,
    // when given, saying why in a user's words.
    bool setRating(int index, int stars, juce::String* why = nullptr);
    bool isHidden(int index) const;
    bool setHidden(int index, bool hide, juce::String* why = nullptr);
    // Writes "Browser.xml" to the product folder; false when the write failed (`why` as above).
    bool saveMeta(juce::String* why = nullptr) const;

    // Index of the first entry with exactly this name (or the current name of a former one);
    // -1 when none.
    int findByName(const std::string& name) const;
    // What Revert reloads for a part's record, or why nothing. A record with a file path stands
    // for that file alone, read again from disk as a rescan would list it (relative paths lie in
    // the user patch folder); nothing there is fileGone, anything there but a readable patch file
    // (a folder, a FIFO, a device, a file that is no patch) fileUnreadable, and what is no regular
    // file is not opened. A record without a path (factory patches, parts of files written before
    // paths were kept) stands for the only entry of its name, library and category, former names
    // taken as their current ones.
    struct Saved {
        enum class Outcome { found, fileGone, fileUnreadable, noMatch, ambiguous };
        Outcome outcome = Outcome::noMatch;
        PatchData patch;  // the saved patch, when found
        int matches = 0;  // entries of the record's name, library and category (no file path)
    };
    Saved findSaved(const PatchData& record) const;
    // Library index of the entry a part's record is, by the same rule: the entry read from the
    // record's file when it has one, else the only entry of its name, library and category; -1
    // when there is none, or several.
    int indexOf(const PatchData& record) const;
    // The current form of a key written by a former version.
    std::string migrateKey(const std::string& key) const;

    // Saves a user patch as Patches/<category>/<name>.orrpatch (library "User"; category and
    // name made legal file names, the patch keeps its name as typed) and lists it: it replaces
    // the user entry read from the same file, or is appended. A file of that name whose
    // extension is in other letter case ("Lead.ORRPATCH") is that file. A file of that name holding
    // another patch (two names can share a legal file name: "Pad 1/2" and "Pad 12") is never
    // replaced: the patch goes to the first of "<name>(2)", "<name>(3)", ... that is free or
    // holds this patch's name. Saved again, a patch replaces the file it was read from: an
    // entry whose filePath names a file of the current user patch folder that still holds a user
    // patch of the entry's name and category is written there, whatever that file is called
    // (earlier versions kept trailing dots: "Keys/A..orrpatch" for "A."). Returns its index, or
    // -1 when nothing legal is left of the category or the name or the file could not be
    // written; the library is unchanged then. `why`, when given, says why a file could not be
    // written, in a user's words.
    int saveUserPatch(PatchData entry, juce::String* why = nullptr);
    // Saves a variation into Patches/Variations under a file name not yet taken (the
    // framework's numbering: "Name(2)", "Name(3)", ...); the entry takes the file's name and
    // library "Variations" and is appended. Returns its index, or -1 when the file could not be
    // written (`why` as above).
    int saveVariation(PatchData entry, juce::String* why = nullptr);

    // Library indices passing every filter of the query, in its sort order.
    std::vector<int> query(const Query& q) const;
    // The 59-value vector the similarity search compares: category, tags and a few values.
    std::vector<float> features(const PatchData& patch) const;
    // Library indices by similarity to `reference`, most similar first; the reference itself
    // (same name and library) and hidden entries are left out. `count` <= 0 means all.
    std::vector<int> soundMatch(const PatchData& reference, int count) const;

private:
    void readMeta();
    // A written patch file enters the library: replacing the user entry of the same path or
    // appended. Returns its index.
    int listWrittenPatch(PatchData entry, bool replaceSamePath);
    // The file a patch saved again goes to: the file of the entry's filePath when it lies in the
    // current user patch folder and holds a user patch of the entry's name and category; else
    // an empty File.
    juce::File fileSavedAgain(const PatchData& entry) const;
    // Reads a user patch file as the library lists it: library "User" when the file names none or
    // "Factory", "Variations" when it lies in a variations folder of `patchFolders` (the current
    // and former "Patches" folders); factory flag clear. False when the file holds no patch;
    // `why`, when given, then says why.
    bool readUserPatch(const juce::File& file, const juce::Array<juce::File>& patchFolders, PatchData& entry,
                       juce::String* why = nullptr) const;
    // The first entry of the record's name, library and category (former names taken as their
    // current ones) and how many entries there are of them.
    std::pair<int, int> entriesLike(const PatchData& record) const;

    Multi* multi;
    std::vector<PatchData> patches;
    std::vector<std::vector<float>> featureCache;
    std::map<std::string, int> ratings;
    std::set<std::string> hidden;
    legacy::FormerNames former;
    juce::StringArray startNotice;  // under entriesMutex
    bool userFilesRead = false;
    mutable std::mutex entriesMutex;
};

} // namespace orrery
