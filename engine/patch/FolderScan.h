#pragma once
// The files of a folder the user fills: user patches, multis, arpeggiator patterns, the samples
// of a multisample folder. A file is listed when its name matches one of the patterns with
// letter case ignored, so "Lead.ORRPATCH" is a patch like "Lead.orrpatch" on every file system.
//
// Links to folders are followed, but the scan enters each real folder (known by its resolved
// path) once and goes no deeper than kMaxScanDepth folders below where it starts: a link back
// up ("Keys/up" -> "..") neither lists a file twice nor keeps the scan going. The folders left
// out are counted and the first of them named (by its name, not its path), so the status line
// can say what was skipped.
//
// Threads: any; one FolderScan belongs to one thread.
#include <juce_core/juce_core.h>

#include <set>
#include <string>

namespace orrery {

inline constexpr int kMaxScanDepth = 16;

class FolderScan {
public:
    // Adds the files in `folder` (hidden ones too) whose names match one of `patterns`
    // ("*.wav;*.aif", separated by ';' or ','), and with `recursive` those of its subfolders, in
    // the order the file system gives them, a subfolder's files where the subfolder comes. A
    // folder this scan has entered already (two starting folders that are one) adds nothing and
    // counts as nothing skipped. Nothing happens for what is no folder.
    void add(const juce::File& folder, const juce::String& patterns, bool recursive);

    // Why a folder was left out.
    enum class Skip { none, enteredAlready, tooDeep };

    juce::Array<juce::File> files;
    int skipped = 0;                   // subfolders left out
    juce::String firstSkipped;         // the first one's name
    Skip firstReason = Skip::none;

    // What was left out, to follow a lead-in in the status line: "skipped the folder "up" (it
    // leads to a folder already listed)", or for several "skipped 3 folders, the first "up"
    // (...)". Empty when nothing was.
    juce::String skippedText() const;

private:
    void walk(const juce::File& folder, const juce::StringArray& wildcards, bool recursive, int depth);
    // True the first time a real folder is met.
    bool enter(const juce::File& folder);
    void skip(const juce::File& folder, Skip why);

    std::set<std::string> entered;
};

} // namespace orrery
