/*
 * Resolves the user's folders in two ways that must stay apart. Code that lists or saves files
 * goes through userDataFolder, which may move a former folder and create the current one on disk.
 * Code that only names a path or shows a file builds on applicationSupportFolder and changes
 * nothing on disk. Both ways read the same base folders, so setBaseFolders redirects them
 * together. Folder lists keep the current product folder at index 0, which the shadowing in
 * scanUserFiles relies on, and scanUserMultis sorts its files into the order that steppedIndex
 * counts in.
 */
#include "engine/library/UserFolders.h"

#include "engine/patch/MultiFile.h"
#include "engine/patch/OutsideFile.h"

#include <algorithm>
#include <utility>

namespace orrery::PatchIO {

namespace {

constexpr const char* kPatchesFolder = "Patches";
constexpr const char* kMultisFolder = "Multis";

// An empty File means that no override is set. The reference lets setBaseFolders write the same
// static that applicationSupportFolder reads.
juce::File& applicationSupportOverride()
{
    static juce::File folder;
    return folder;
}

juce::File& musicOverride()
{
    static juce::File folder;
    return folder;
}

// The user patch folder, named without looking on disk or creating anything: the former folders
// were moved into place when the library first asked for its folders.
juce::File patchFolderPath()
{
    return applicationSupportFolder().getChildFile(kProductFolder).getChildFile(kPatchesFolder);
}

// The user multi folder, named without looking on disk or creating anything.
juce::File multiFolderPath()
{
    return applicationSupportFolder().getChildFile(kProductFolder).getChildFile(kMultisFolder);
}

// userFolders without moving or creating anything: `sub` in the product folder, whether it exists
// or not, then in each former folder where that is a folder.
juce::Array<juce::File> userFoldersAsTheyAre(const juce::String& sub)
{
    const juce::File base = applicationSupportFolder();
    juce::Array<juce::File> folders;
    for (const char* name : { kProductFolder, kFormerProductFolder, kFormerCodeNameFolder }) {
        const juce::File folder = sub.isEmpty() ? base.getChildFile(name) : base.getChildFile(name).getChildFile(sub);
        // The list is empty only in the first round, so the current folder is added unchecked and
        // the former ones only when they are folders.
        if (folders.isEmpty() || folder.isDirectory())
            folders.add(folder);
    }
    return folders;
}

// A failed creation is ignored, so the returned folder may not exist and a caller finds out when
// it writes there.
juce::File childFolderCreated(const juce::String& name)
{
    juce::File folder = userDataFolder().getChildFile(name);
    if (!folder.isDirectory())
        (void) folder.createDirectory();
    return folder;
}

} // namespace

juce::File applicationSupportFolder()
{
    if (applicationSupportOverride() != juce::File())
        return applicationSupportOverride();
    const juce::File data = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    // On macOS the framework's application-data directory is the user's "Library" folder, one
    // level above the one wanted.
    return data.getChildFile("Application Support");
#else
    return data;
#endif
}

juce::File musicFolder()
{
    if (musicOverride() != juce::File())
        return musicOverride();
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory);
}

// No lock guards the two statics, so call this while no other thread asks for a folder.
void setBaseFolders(const juce::File& applicationSupport, const juce::File& music)
{
    applicationSupportOverride() = applicationSupport;
    musicOverride() = music;
}

juce::File renamedFolder(const juce::File& parent)
{
    const juce::File target = parent.getChildFile(kProductFolder);
    // Anything of that name counts, even a plain file: then nothing is moved or created, and the
    // path is returned as it is.
    if (!target.exists()) {
        bool moved = false;
        if (const juce::File old = parent.getChildFile(kFormerProductFolder); old.isDirectory())
            moved = old.moveFileTo(target);
        // The second former folder gets its turn when the first is missing or could not be moved.
        // Once one has moved, the other stays where it is and userFolders still lists it.
        if (!moved)
            if (const juce::File old = parent.getChildFile(kFormerCodeNameFolder); old.isDirectory())
                (void) old.moveFileTo(target);
    }
    if (!target.exists())
        (void) target.createDirectory();
    return target;
}

juce::File userDataFolder()
{
    return renamedFolder(applicationSupportFolder());
}

juce::Array<juce::File> userFolders(const juce::String& sub)
{
    (void) userDataFolder();
    // Comes after userDataFolder, so a former folder just moved into place is not listed a second
    // time under its old name.
    return userFoldersAsTheyAre(sub);
}

FolderScan scanUserFiles(const juce::String& sub, const juce::String& wildcard, bool recursive)
{
    const juce::Array<juce::File> folders = userFolders(sub);
    FolderScan scan;
    if (sub.isNotEmpty())
        scan.surroundings = userFolders({});
    scan.add(folders, wildcard, recursive);
    // A file of a former folder is shadowed by anything at its place in the current one.
    for (int i = scan.files.size(); --i >= 0;) {
        // Starts at 1 because files of the current folder are never shadowed. Files are visited
        // from the end, so a removal does not shift those still to be checked.
        for (int j = 1; j < folders.size(); ++j) {
            if (scan.files[i].isAChildOf(folders[j])) {
                if (childAt(folders[0], scan.files[i].getRelativePathFrom(folders[j])).exists())
                    scan.files.remove(i);
                // Needed after a removal too: index i then no longer means the file that was
                // tested.
                break;
            }
        }
    }
    return scan;
}

juce::Array<juce::File> findUserFiles(const juce::String& sub, const juce::String& wildcard, bool recursive)
{
    return scanUserFiles(sub, wildcard, recursive).files;
}

FolderScan scanUserMultis()
{
    FolderScan scan = scanUserFiles(kMultisFolder, juce::String("*") + kMultiExtension, true);
    // Uses the order of File's own "<", the same comparison steppedIndex makes for a file that is
    // not listed.
    scan.files.sort();
    return scan;
}

juce::File loadedMultiFile(const juce::String& name, const juce::File& file)
{
    return file != juce::File() && file.getFileNameWithoutExtension() == name ? file : juce::File();
}

juce::File loadedMultiPlace(const juce::Array<juce::File>& files, const juce::String& name, const juce::File& file)
{
    if (const juce::File own = loadedMultiFile(name, file); own != juce::File())
        return own;
    // Searched from the end: in a list in path order "Tessella" sorts after "Brocatel" and
    // "Orrery", so a multi in the current folder wins over one of its name in a former folder.
    for (int i = files.size() - 1; i >= 0; --i)
        if (files[i].getFileNameWithoutExtension() == name)
            return files[i];
    return {};
}

int loadedMultiIndex(const juce::Array<juce::File>& files, const juce::String& name, const juce::File& file)
{
    // When the multi's own file is not listed the answer is -1, even if another listed file has
    // the same name.
    return files.indexOf(loadedMultiPlace(files, name, file));
}

int steppedIndex(const juce::Array<juce::File>& files, const juce::File& from, int step)
{
    const int count = files.size();
    if (count == 0 || from == juce::File())
        return -1;
    // Adding count before the second remainder keeps the index from going negative: with 3 files,
    // a step of -1 from 0 gives -1, then 2, the last file.
    if (const int at = files.indexOf(from); at >= 0)
        return ((at + step) % count + count) % count;
    // Where it stood: after every file that sorts before it. A step down goes to the file that
    // followed it, a step up to the one before it.
    const int before = static_cast<int>(std::count_if(files.begin(), files.end(), [&](const juce::File& f) { return f < from; }));
    // With files A, C, E and `from` D, two sort before it: a step of +1 gives 2 (E), a step of -1
    // gives 1 (C). Past the end, +1 gives 3, which wraps to 0.
    return ((before + (step > 0 ? step - 1 : step)) % count + count) % count;
}

juce::String subfolderPath(const juce::File& file, const juce::Array<juce::File>& folders)
{
    const juce::File parent = file.getParentDirectory();
    for (const juce::File& folder : folders)
        if (file.isAChildOf(folder))
            return parent == folder ? juce::String()
                                    : parent.getRelativePathFrom(folder).replaceCharacter(juce::File::getSeparatorChar(), '/');
    return {};
}

namespace {

// The user folder `file` lies in ("Multis") and its path below it ("Live/Set.orrmulti"), or two
// empty texts.
std::pair<juce::String, juce::String> placeInUserFolder(const juce::File& file)
{
    for (const juce::File& product : userFoldersAsTheyAre({}))
        if (file.isAChildOf(product)) {
            // "Multis/Live/Set.orrmulti" becomes three names: the first is the folder, the rest
            // are joined again as "Live/Set.orrmulti". No quote characters are passed, so a
            // quotation mark in a file name cannot hide a separator.
            juce::StringArray names
                = juce::StringArray::fromTokens(file.getRelativePathFrom(product), juce::File::getSeparatorString(), {});
            // The first name is the user folder; a file beside the user folders lies in none.
            if (names.size() < 2)
                return {};
            const juce::String folder = names[0];
            names.remove(0);
            return { folder, names.joinIntoString("/") };
        }
    return {};
}

juce::String quoted(const juce::String& name)
{
    return "\"" + name + "\"";
}

} // namespace

juce::String pathInUserFolder(const juce::File& file)
{
    return placeInUserFolder(file).second;
}

juce::String shownFile(const juce::File& file)
{
    if (const juce::String path = pathInUserFolder(file); path.isNotEmpty())
        return quoted(path);
    const juce::File folder = file.getParentDirectory();
    // A root folder such as "/" has no file name, so its full path is shown instead.
    const juce::String folderName = folder.getFileName().isNotEmpty() ? folder.getFileName() : folder.getFullPathName();
    return quoted(file.getFileName()) + " in " + quoted(folderName);
}

juce::String shownFileInFolder(const juce::File& file)
{
    if (const auto [folder, path] = placeInUserFolder(file); path.isNotEmpty())
        return quoted(path) + " in " + quoted(folder);
    return shownFile(file);
}

juce::File userPatchFolder()
{
    return childFolderCreated(kPatchesFolder);
}

juce::File userMultiFolder()
{
    return childFolderCreated(kMultisFolder);
}

std::string resolvePatchPath(const std::string& kept)
{
    const juce::String text = juce::String::fromUTF8(kept.c_str());
    if (text.isEmpty() || isFullPath(text))
        return kept;
    // childAt rather than getChildFile, which would take a leading "~" for the home folder.
    return childAt(patchFolderPath(), text).getFullPathName().toStdString();
}

std::string portablePatchPath(const std::string& path)
{
    if (path.empty())
        return path;
    const juce::File folder = patchFolderPath();
    // Resolving first lets a path that is already relative pass through unchanged:
    // "Keys/Deep.orrpatch" becomes a full path here and is cut back to the same text below.
    const juce::File file(juce::String::fromUTF8(resolvePatchPath(path).c_str()));
    // Only the current patch folder counts; a patch in a former folder keeps its full path.
    if (!file.isAChildOf(folder))
        return file.getFullPathName().toStdString();
    return file.getRelativePathFrom(folder).replaceCharacter(juce::File::getSeparatorChar(), '/').toStdString();
}

juce::String portableMultiPath(const juce::File& file)
{
    const juce::File folder = multiFolderPath();
    if (file == juce::File() || !file.isAChildOf(folder))
        return {};
    return file.getRelativePathFrom(folder).replaceCharacter(juce::File::getSeparatorChar(), '/');
}

juce::File resolveMultiPath(const juce::String& kept)
{
    // Searches the former folders too, though portableMultiPath only names files in the current
    // one. The list is taken without moving or creating a folder.
    return FolderScan::listedPlace(userFoldersAsTheyAre(kMultisFolder), kept);
}

} // namespace orrery::PatchIO
