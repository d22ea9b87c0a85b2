#include "engine/patch/FolderScan.h"

#include <cstdlib>

namespace orrery {

namespace {

bool matchesAny(const juce::StringArray& wildcards, const juce::String& name)
{
    for (const juce::String& w : wildcards)
        if (name.matchesWildcard(w, true))
            return true;
    return false;
}

} // namespace

void FolderScan::add(const juce::File& folder, const juce::String& patterns, bool recursive)
{
    if (!folder.isDirectory() || !enter(folder))
        return;
    juce::StringArray wildcards;
    wildcards.addTokens(patterns, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();
    walk(folder, wildcards, recursive, 0);
}

void FolderScan::walk(const juce::File& folder, const juce::StringArray& wildcards, bool recursive, int depth)
{
    // One level at a time, so that every folder entered passes through enter().
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories)) {
        const juce::File file = entry.getFile();
        if (!entry.isDirectory()) {
            if (matchesAny(wildcards, file.getFileName()))
                files.add(file);
        } else if (recursive) {
            if (depth >= kMaxScanDepth)
                skip(file, Skip::tooDeep);
            else if (!enter(file))
                skip(file, Skip::enteredAlready);
            else
                walk(file, wildcards, true, depth + 1);
        }
    }
}

bool FolderScan::enter(const juce::File& folder)
{
    // The resolved path names the folder however it was reached: through links, "..", or not.
    std::string key = folder.getFullPathName().toStdString();
    if (char* real = ::realpath(key.c_str(), nullptr)) {
        key = real;
        std::free(real);
    }
    return entered.insert(key).second;
}

void FolderScan::skip(const juce::File& folder, Skip why)
{
    if (skipped++ == 0) {
        firstSkipped = folder.getFileName();
        firstReason = why;
    }
}

juce::String FolderScan::skippedText() const
{
    if (skipped == 0)
        return {};
    const juce::String reason = firstReason == Skip::tooDeep
                                    ? "it lies more than " + juce::String(kMaxScanDepth) + " folders deep"
                                    : juce::String("it leads to a folder already listed");
    const juce::String name = "\"" + firstSkipped + "\"";
    if (skipped == 1)
        return "skipped the folder " + name + " (" + reason + ")";
    return "skipped " + juce::String(skipped) + " folders, the first " + name + " (" + reason + ")";
}

} // namespace orrery
