/*
 * Keeps the patch list in memory together with the ratings and hidden marks, and saves user
 * patches and variations to disk. The patches and their feature vectors sit in two parallel lists
 * that are changed together while the entries are held, so one index means the same patch in both.
 * Ratings and hidden marks go by a patch's key instead, which lets them survive a rescan that
 * moves entries. Construction reads only those marks; the factory list is set and the user files
 * are scanned by separate calls, in that order, because setting the factory list replaces
 * everything. A saved patch is listed only after its file has been written.
 */
#include "engine/library/PatchLibrary.h"

#include "dsp/Fnv1a.h"
#include "engine/patch/FolderScan.h"
#include "engine/patch/PatchFile.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/XmlFile.h"
#include "engine/terminal/StderrLine.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace orrery {

namespace {

constexpr const char* kMetaFileName = "Browser.xml";
constexpr const char* kVariationsFolder = "Variations";
constexpr const char* kPatchExtension = ".orrpatch";
// Thousands of ratings fit in well under a megabyte; anything far larger is not our file.
constexpr std::int64_t kMaxMetaBytes = 16 * 1024 * 1024;

// Keeps empty pieces, so joining the result with slashes gives the key back: "a//b" splits into
// "a", "" and "b", and an empty key into one empty piece.
std::vector<std::string> splitKey(const std::string& key)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = key.find('/', from);
        pieces.push_back(key.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos)
            return pieces;
        from = slash + 1;
    }
}

// The file in `folder` a user patch of this name is saved to: "<legalName>.orrpatch", or the
// first of "<legalName>(2).orrpatch", ... that does not exist or already holds a patch of exactly
// this name (saving it again replaces it). A file of the name with its extension in other letter
// case ("Lead.ORRPATCH") is that file; of two spellings on disk, the one holding the patch. A file
// holding anything else is never chosen.
juce::File userPatchFile(Multi& multi, const juce::File& folder, const juce::String& legalName, const std::string& name)
{
    for (int n = 1;; ++n) {
        const juce::String suffix = n == 1 ? juce::String() : "(" + juce::String(n) + ")";
        const juce::File file = folder.getChildFile(legalName + suffix + kPatchExtension);
        const juce::Array<juce::File> there = PatchIO::spellingsOnDisk(file);
        if (there.isEmpty())
            return file;
        for (const juce::File& spelling : there) {
            PatchData held;
            // A folder or an unreadable file under this name counts as taken, so the search moves
            // on to the next number instead of overwriting it.
            if (spelling.existsAsFile() && PatchIO::loadFromFile(spelling, multi, held) && held.name == name)
                return spelling;
        }
    }
}

} // namespace

// The engine is kept as a pointer and used by later reads and saves, so it must outlive the
// library. The former names have to be in place before the marks are read, because each key is
// translated through them.
PatchLibrary::PatchLibrary(Multi& engine, legacy::FormerNames formerNames)
    : multi(&engine), former(formerNames)
{
    readMeta();
}

void PatchLibrary::readMeta()
{
    for (const juce::File& folder : PatchIO::userFolders({})) {
        const juce::File file = folder.getChildFile(kMetaFileName);
        if (!file.existsAsFile())
            continue;
        juce::String error;
        const std::unique_ptr<juce::XmlElement> root = parseXmlFile(file, kMaxMetaBytes, error);
        if (root == nullptr) {
            // The first file found decides, even when it does not parse.
            tellOnStderr("Tessella: ratings and hidden patches not read, " + error);
            startNotice.add("ratings and hidden patches not read (" + FolderScan::shownName(error) + ")");
            return;
        }
        for (const juce::XmlElement* e : root->getChildIterator()) {
            const std::string key = e->getStringAttribute("key").toStdString();
            // Keys are brought to their current names as they are read, so lookups need no
            // translation; the file keeps the old ones until the next saveMeta. If an old and a
            // current key become the same, the later element's stars stand.
            if (hasTag(*e, "Rating"))
                ratings[migrateKey(key)] = e->getIntAttribute("stars", 0);
            else if (hasTag(*e, "Hidden"))
                hidden.insert(migrateKey(key));
        }
        return;
    }
}

// Writes the file anew from both containers, so marks for patches that are not listed at the
// moment are kept as well.
bool PatchLibrary::saveMeta(juce::String* why) const
{
    juce::XmlElement root("OrreryBrowser");
    for (const auto& [key, stars] : ratings) {
        juce::XmlElement* e = root.createNewChildElement("Rating");
        // Keys hold UTF-8 bytes, which JUCE's plain char pointer constructor does not decode,
        // hence the explicit conversion.
        e->setAttribute("key", juce::String::fromUTF8(key.c_str()));
        e->setAttribute("stars", stars);
    }
    for (const std::string& key : hidden)
        root.createNewChildElement("Hidden")->setAttribute("key", juce::String::fromUTF8(key.c_str()));
    return writeXmlFile(root, PatchIO::userDataFolder().getChildFile(kMetaFileName), why);
}

// Looks up the first piece of a key among the former library names and each later piece among the
// former patch names. If only the last piece of "A/B/C" was renamed, to "D", the result is
// "A/B/D". Keys with fewer than three pieces, or with nothing renamed, come back unchanged.
std::string PatchLibrary::migrateKey(const std::string& key) const
{
    std::vector<std::string> pieces = splitKey(key);
    if (pieces.size() < 3)
        return key;
    bool renamed = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (const char* current = legacy::lookup(i == 0 ? former.libraries : former.patches, pieces[i])) {
            pieces[i] = current;
            renamed = true;
        }
    }
    if (!renamed)
        return key;
    std::string out = pieces[0];
    for (std::size_t i = 1; i < pieces.size(); ++i)
        out += "/" + pieces[i];
    return out;
}

// Replaces the whole list, user entries included, so rescanUser has to run afterwards for user
// patches to be listed again.
void PatchLibrary::setFactoryPatches(std::vector<PatchData> list)
{
    const auto hold = holdEntries();
    patches = std::move(list);
    for (PatchData& p : patches) {
        p.factory = true;
        // A factory entry must not pass as a user patch, so an empty or "User" library becomes
        // "Factory"; any other library name is kept.
        if (p.library.empty() || p.library == "User")
            p.library = "Factory";
    }
    // The feature vectors are rebuilt in the order of the patches, since soundMatch and rescanUser
    // pair the two lists by index.
    featureCache.clear();
    for (const PatchData& p : patches)
        featureCache.push_back(features(p));
}

// Loads one file and settles which library it belongs to. A user file may name its own library but
// not "Factory", which becomes "User" as an empty name does; lying in the variations folder
// overrides both. The reason is filled in only when the read fails.
bool PatchLibrary::readUserPatch(const juce::File& file, const juce::Array<juce::File>& patchFolders, PatchData& entry,
                                 juce::String* why) const
{
    PatchIO::ReadReport report;
    if (!PatchIO::loadFromFile(file, *multi, entry, &report)) {
        if (why != nullptr)
            *why = report.error;
        return false;
    }
    if (entry.library.empty() || entry.library == "Factory")
        entry.library = "User";
    // The variations folder's former name is known only as a hash, so a folder name on disk is
    // hashed with FNV-1a to compare the two.
    const std::optional<std::uint64_t> formerVariations = legacy::formerHashOf(former.libraries, kVariationsFolder);
    for (const juce::File& folder : patchFolders) {
        if (!file.isAChildOf(folder))
            continue;
        // Only the first folder below the patch folder decides: a file in "Variations/Mine" is a
        // variation, one in "Mine/Variations" is not. Backslashes are replaced so that the split
        // also works on Windows paths.
        const juce::String relative = file.getParentDirectory().getRelativePathFrom(folder).replaceCharacter('\\', '/');
        const std::string first = relative.upToFirstOccurrenceOf("/", false, false).toStdString();
        if (first == kVariationsFolder || (formerVariations && !first.empty() && dsp::fnv1a64(first) == *formerVariations))
            entry.library = kVariationsFolder;
    }
    entry.factory = false;
    return true;
}

// Reads the user files again and returns a text about the skipped ones. Factory entries stay in
// front in their old order, so their indices do not change, but a user patch's index from before
// the scan may mean another patch afterwards.
juce::String PatchLibrary::rescanUser()
{
    // Everything is read from disk before the entries are held: a reader on another thread waits
    // only for the new user entries to take the old ones' place.
    (void) PatchIO::userPatchFolder();
    const juce::Array<juce::File> folders = PatchIO::userFolders("Patches");
    FolderScan scan = PatchIO::scanUserFiles("Patches", juce::String("*") + kPatchExtension, true);
    std::vector<PatchData> found;
    std::vector<std::vector<float>> foundFeatures;
    // Files that cannot be read are told on stderr in one line, the first by what it holds: a
    // folder of any number of them says as much as one.
    juce::String firstUnread;
    int unread = 0;
    for (const juce::File& file : scan.files) {
        PatchData entry;
        if (!readUserPatch(file, folders, entry, unread == 0 ? &firstUnread : nullptr)) {
            scan.skipFile(file, "it cannot be read as a patch");
            ++unread;
            continue;
        }
        // The features are taken before the entry is moved into the list; the other way round they
        // would describe an emptied patch.
        foundFeatures.push_back(features(entry));
        found.push_back(std::move(entry));
    }
    const juce::String skipped = scan.skippedText("patch file");
    if (unread > 0)
        tellOnStderr("Tessella: " + firstUnread
                     + (unread > 1 ? " (and " + juce::String(unread - 1) + " more user patch files cannot be read)" : juce::String()));

    const auto hold = holdEntries();
    std::vector<PatchData> kept;
    std::vector<std::vector<float>> keptFeatures;
    kept.reserve(patches.size() + found.size());
    keptFeatures.reserve(patches.size() + found.size());
    // Factory entries take their stored features along, so these are not computed again. Moving
    // out of the old lists is fine because both are replaced just below.
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (patches[i].factory) {
            kept.push_back(std::move(patches[i]));
            keptFeatures.push_back(std::move(featureCache[i]));
        }
    }
    std::move(found.begin(), found.end(), std::back_inserter(kept));
    std::move(foundFeatures.begin(), foundFeatures.end(), std::back_inserter(keptFeatures));
    patches = std::move(kept);
    featureCache = std::move(keptFeatures);
    // Only the first scan adds to the start notice; what later scans skip reaches the caller
    // through the return value alone.
    if (!userFilesRead) {
        userFilesRead = true;
        startNotice.add(skipped);
    }
    return skipped;
}

// Hands the notices over once: the exchange empties the list, so a second call returns an empty
// string. Notices "a" and "b" come out as "At start: a; b", and the blank text of a scan that
// skipped nothing is dropped first.
juce::String PatchLibrary::takeStartNotice()
{
    const auto hold = holdEntries();
    juce::StringArray told = std::exchange(startNotice, {});
    told.removeEmptyStrings();
    return told.isEmpty() ? juce::String() : "At start: " + told.joinIntoString("; ");
}

// Zero stands both for an unrated patch and for an index outside the list.
int PatchLibrary::getRating(int index) const
{
    if (index < 0 || index >= size())
        return 0;
    const auto found = ratings.find((*this)[index].key());
    return found != ratings.end() ? found->second : 0;
}

// The rating applies in memory at once, and the result tells whether it was also written to disk.
// It is stored by key, so entries with equal keys share it. An index outside the list returns
// false and leaves the reason untouched.
bool PatchLibrary::setRating(int index, int stars, juce::String* why)
{
    if (index < 0 || index >= size())
        return false;
    ratings[(*this)[index].key()] = std::clamp(stars, 0, kMaxStars);
    return saveMeta(why);
}

bool PatchLibrary::isHidden(int index) const
{
    if (index < 0 || index >= size())
        return false;
    return hidden.count((*this)[index].key()) != 0;
}

// Hiding a hidden patch or showing a visible one changes nothing in the set, though the file is
// still written. The return value works as in setRating.
bool PatchLibrary::setHidden(int index, bool hide, juce::String* why)
{
    if (index < 0 || index >= size())
        return false;
    if (hide)
        hidden.insert((*this)[index].key());
    else
        hidden.erase((*this)[index].key());
    return saveMeta(why);
}

// The name as given is tried first, so a patch that really bears it wins over a rename. With
// several of the same name the first in the list is returned, which puts factory patches before
// user ones.
int PatchLibrary::findByName(const std::string& name) const
{
    auto scan = [this](std::string_view wanted) {
        for (std::size_t i = 0; i < patches.size(); ++i)
            if (patches[i].name == wanted)
                return static_cast<int>(i);
        return -1;
    };
    if (const int found = scan(name); found >= 0)
        return found;
    // A former name is followed once: a rename table can never send the search in circles.
    const char* current = legacy::lookup(former.patches, name);
    return current != nullptr ? scan(current) : -1;
}

// Enters a patch whose file is already on disk and returns its index. A replaced entry keeps its
// index; factory entries are never replaced. The features are computed first because the entry is
// moved away afterwards.
int PatchLibrary::listWrittenPatch(PatchData entry, bool replaceSamePath)
{
    const auto hold = holdEntries();
    std::vector<float> f = features(entry);
    if (replaceSamePath) {
        for (std::size_t i = 0; i < patches.size(); ++i) {
            if (!patches[i].factory && patches[i].filePath == entry.filePath) {
                patches[i] = std::move(entry);
                featureCache[i] = std::move(f);
                return static_cast<int>(i);
            }
        }
    }
    patches.push_back(std::move(entry));
    featureCache.push_back(std::move(f));
    return static_cast<int>(patches.size()) - 1;
}

// Returns the first matching index and the number of matches, so that callers can tell none (-1
// and 0) from one and from several. Name and library may match in their current or former form,
// while the category must be equal as stored.
std::pair<int, int> PatchLibrary::entriesLike(const PatchData& record) const
{
    const char* currentName = legacy::lookup(former.patches, record.name);
    const char* currentLibrary = legacy::lookup(former.libraries, record.library);
    auto is = [](const std::string& have, const std::string& wanted, const char* current) {
        return have == wanted || (current != nullptr && have == current);
    };
    int first = -1;
    int count = 0;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const PatchData& p = patches[i];
        if (p.category != record.category || !is(p.name, record.name, currentName)
            || !is(p.library, record.library, currentLibrary))
            continue;
        if (count++ == 0)
            first = static_cast<int>(i);
    }
    return { first, count };
}

// A record without a path must match exactly one entry, since guessing between two could pick the
// wrong patch. A record with a path is found by that path alone, whatever its name says.
int PatchLibrary::indexOf(const PatchData& record) const
{
    if (record.filePath.empty()) {
        const auto [first, count] = entriesLike(record);
        return count == 1 ? first : -1;
    }
    const juce::File file(juce::String::fromUTF8(PatchIO::resolvePatchPath(record.filePath).c_str()));
    // Compared as files and not as text, so the platform's own rule on letter case in file names
    // applies.
    for (std::size_t i = 0; i < patches.size(); ++i)
        if (!patches[i].filePath.empty() && juce::File(juce::String::fromUTF8(patches[i].filePath.c_str())) == file)
            return static_cast<int>(i);
    return -1;
}

// Fetches the patch a record refers to. With a path the file is read afresh, so it need not be
// listed and its present content is returned; without one a copy of the single matching entry is.
// The patch may be used only when the outcome is found.
PatchLibrary::Saved PatchLibrary::findSaved(const PatchData& record) const
{
    Saved saved;
    if (record.filePath.empty()) {
        const auto [first, count] = entriesLike(record);
        saved.matches = count;
        // Two or more matches are ambiguous and leave the patch unset; the number of matches goes
        // back with the outcome.
        saved.outcome = count == 0 ? Saved::Outcome::noMatch : count > 1 ? Saved::Outcome::ambiguous : Saved::Outcome::found;
        if (count == 1)
            saved.patch = patches[static_cast<std::size_t>(first)];
        return saved;
    }
    // That file or nothing: another patch of the same name is never a stand-in. Something there
    // that is not a regular file (a folder, a FIFO, a device) cannot be read, and is not opened.
    const juce::File file(juce::String::fromUTF8(PatchIO::resolvePatchPath(record.filePath).c_str()));
    if (!file.exists())
        saved.outcome = Saved::Outcome::fileGone;
    else if (!readUserPatch(file, PatchIO::userFolders("Patches"), saved.patch))
        saved.outcome = Saved::Outcome::fileUnreadable;
    else
        saved.outcome = Saved::Outcome::found;
    return saved;
}

// Returns the file this entry came from if saving may overwrite it, otherwise an empty File. It
// must lie in the user patch folder and still hold a "User" patch of the same name and category.
// Saving under a new name or category therefore makes another file, and a variation is not
// overwritten by a normal save.
juce::File PatchLibrary::fileSavedAgain(const PatchData& entry) const
{
    if (entry.filePath.empty())
        return {};
    const juce::File file(juce::String::fromUTF8(PatchIO::resolvePatchPath(entry.filePath).c_str()));
    PatchData held;
    if (!file.isAChildOf(PatchIO::userPatchFolder()) || !readUserPatch(file, PatchIO::userFolders("Patches"), held))
        return {};
    return held.library == "User" && held.name == entry.name && held.category == entry.category ? file : juce::File();
}

// Saves a patch under its category's folder and returns its index in the list, or -1 if a name has
// no legal form or the file cannot be written.
int PatchLibrary::saveUserPatch(PatchData entry, juce::String* why)
{
    // Typed names become one folder and one file name each: never a path that leaves them.
    const juce::String category = PatchIO::legalFileName(juce::String::fromUTF8(entry.category.c_str()));
    const juce::String name = PatchIO::legalFileName(juce::String::fromUTF8(entry.name.c_str()));
    if (category.isEmpty() || name.isEmpty())
        return -1;
    // The entry's own file is tried first, and this has to happen before the path and library are
    // overwritten below, because the check reads the old path.
    juce::File file = fileSavedAgain(entry);
    if (file == juce::File()) {
        const juce::File folder = PatchIO::userPatchFolder().getChildFile(category);
        file = userPatchFile(*multi, folder, name, entry.name);
        if (file.getParentDirectory() != folder || folder.getParentDirectory() != PatchIO::userPatchFolder())
            return -1;
    }
    entry.library = "User";
    entry.factory = false;
    entry.filePath = file.getFullPathName().toStdString();
    // The entry is listed only if the save reports success and the file is really there, so the
    // list does not gain a patch that cannot be loaded again.
    if (!PatchIO::saveToFile(entry, *multi, file, why) || !file.existsAsFile())
        return -1;
    return listWrittenPatch(std::move(entry), true);
}

// Saves under a file name that is still free, so an earlier variation is never replaced. A name
// with no legal characters left becomes "Variation".
int PatchLibrary::saveVariation(PatchData entry, juce::String* why)
{
    const juce::File folder = PatchIO::userPatchFolder().getChildFile(kVariationsFolder);
    juce::String prefix = PatchIO::legalFileName(juce::String::fromUTF8(entry.name.c_str()));
    if (prefix.isEmpty())
        prefix = "Variation";
    const juce::File file = folder.getNonexistentChildFile(prefix, kPatchExtension, true);
    if (file.getParentDirectory() != folder)
        return -1;
    // The patch takes the name its file got, including any number added to make it unique, so
    // variations saved from one patch can be told apart in the list.
    entry.name = file.getFileNameWithoutExtension().toStdString();
    entry.library = kVariationsFolder;
    entry.factory = false;
    entry.filePath = file.getFullPathName().toStdString();
    if (!PatchIO::saveToFile(entry, *multi, file, why) || !file.existsAsFile())
        return -1;
    // The path was free a moment ago, so there is no entry to replace and the variation is
    // appended.
    return listWrittenPatch(std::move(entry), false);
}

} // namespace orrery
