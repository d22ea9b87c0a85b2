#pragma once
// The files of the folders the user fills: user patches, multis, arpeggiator patterns, the samples
// of a multisample folder. A file is listed when its name matches one of the patterns with
// letter case ignored, so "Lead.ORRPATCH" is a patch like "Lead.orrpatch" on every file system.
//
// A scan starts from its roots (the user folders: the current one and the former ones). It first
// walks the real folders below them, so each file is listed under its real path whatever order the
// file system gives the names in. Only then are the links to folders it met looked at: a link is
// followed only where it leads to a folder inside a root that the walk has not entered; a link out
// of the roots or to a folder already listed (a sibling, or "Keys/up" -> "..") is passed by. A
// link out of the roots is named by where it leads when that lies in the user folders around them
// (from "Patches" to "Tessella/Multis"), and as leading out of the user folders otherwise
// ("bigusr" -> /usr). The walk goes no deeper than kMaxScanDepth folders below a root. What is
// left out is counted, and the first of it named by its own name (the link's, not the folder's it
// leads to): folders passed by, folders that cannot be read, and names that are not valid UTF-8
// (the framework's paths cannot name them, so they could not be opened).
//
// Threads: any; one FolderScan belongs to one thread.
#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orrery {

inline constexpr int kMaxScanDepth = 16;

class FolderScan {
public:
    // Adds the files in `roots` (hidden ones too) whose names match one of `patterns` ("*.wav;*.aif",
    // separated by ';' or ','), and with `recursive` those of their subfolders, in the order the
    // file system gives them, a subfolder's files where the subfolder comes and the files reached
    // through a followed link last. A root this scan has entered already (two roots that are one)
    // adds nothing and counts as nothing skipped. Nothing happens for what is no folder.
    void add(const juce::Array<juce::File>& roots, const juce::String& patterns, bool recursive);
    void add(const juce::File& root, const juce::String& patterns, bool recursive);

    // The user folders the roots lie in (the product folder and the former ones, around their
    // "Patches"), which the scan does not list: a link into them is passed by and named by where
    // it leads. Set before add; without them a link out of the roots leads out of the user folders.
    juce::Array<juce::File> surroundings;

    // What was left out of one kind: how many, and the first by its name and why.
    struct Skipped {
        int count = 0;
        juce::String first;  // as the status line shows it (shownName)
        juce::String why;    // "it leads to a folder already listed"

        void add(const juce::String& name, const juce::String& reason);
        // "skipped the <noun> "up" (why)", or for several "skipped 3 <noun>s, the first "up"
        // (why)"; empty when nothing was.
        juce::String text(const juce::String& noun) const;
    };

    juce::Array<juce::File> files;
    Skipped folders;  // subfolders left out
    Skipped names;    // files of a matching name left out
    int skipped() const { return folders.count + names.count; }  // both together

    // A file the caller could not use joins the files left out ("it cannot be read as a patch").
    void skipFile(const juce::File& file, const juce::String& reason);

    // What was left out, to follow a lead-in in the status line: the folders, then the files
    // (called `fileNoun`s), joined by "; ". Empty when nothing was.
    juce::String skippedText(const juce::String& fileNoun = "file") const;

    // A name as one line of the status line: every character that would break or hide it (a line
    // break, any other control character) shown as U+FFFD.
    static juce::String shownName(const juce::String& name);

    // Where a scan of `roots` lists the file `relative` names (a path below the first root, folders
    // joined by '/'), whether the file exists yet or not: an empty File when no scan would list a
    // file there. The walk lists every real folder inside the roots before it looks at any link, so
    // a link to a folder inside them leads to a folder already listed, and one out of them is
    // passed by: a file is listed under its real folders alone. So the path is resolved (links,
    // folders and all) as far as it exists and must end inside a root, and is named from that root
    // as the scan would name it. No file: an empty or full path, one with an empty, "." or ".."
    // part, one whose folders lead out of the roots or lie deeper than kMaxScanDepth, one through a
    // file, and a folder. A path kept from outside bytes is checked this way, never as text alone;
    // one of more than kMaxScanDepth folders as it is written, or as long as a path the system
    // refuses (4096 bytes), is no file before anything is made of its parts.
    static juce::File listedPlace(const juce::Array<juce::File>& roots, const juce::String& relative);

private:
    struct Link {
        juce::File file;
        int depth;
    };
    using FolderId = std::pair<unsigned long long, unsigned long long>;  // device, inode

    // The first of `realRoots` that holds the resolved `realPath`, or -1.
    static int rootHolding(const std::vector<std::string>& realRoots, const std::string& realPath);

    void walk(const juce::File& folder, int depth, std::vector<Link>& links);
    void follow(const Link& link, std::vector<Link>& links);
    bool inside(const std::string& realPath) const;
    // Why a link to `realPath`, outside the roots, is passed by.
    juce::String whyOutside(const Link& link, const std::string& realPath) const;
    void skipFolder(const juce::String& name, const juce::String& reason);

    juce::StringArray wildcards;
    bool recursive = false;
    juce::Array<juce::File> rootFolders;  // the roots as given
    std::vector<std::string> realRoots;   // the roots' resolved paths
    std::set<FolderId> entered;
};

} // namespace orrery
