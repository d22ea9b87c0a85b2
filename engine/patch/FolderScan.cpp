#include "engine/patch/FolderScan.h"

#include "engine/patch/KeptText.h"
#include "engine/patch/OutsideFile.h"
#include "engine/patch/TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace orrery {

namespace {

const juce::String kEnteredAlready = "it leads to a folder already listed";
const juce::String kTooDeep = "it lies more than " + juce::String(kMaxScanDepth) + " folders deep";
const juce::String kOutside = "it leads out of the user folders";
// Followed by the folder left and the one reached: it leads out of "Patches" to "Tessella/Multis".
const juce::String kOutOf = "it leads out of ";
const juce::String kUnreadable = "it cannot be read";
const juce::String kBadName = "its name is not valid UTF-8";

constexpr juce::juce_wchar kReplacement = 0xfffd;

// Whether a relative path could name a file a scan lists: at most kMaxPathBytes long, the longest
// path the system takes, and no deeper than the walk goes. Told from its bytes alone, at most one
// past kMaxPathBytes of them, so a path of millions of parts costs nothing more than a short one.
bool withinScanReach(const juce::String& relative)
{
    const char* bytes = relative.toRawUTF8();
    const std::size_t length = ::strnlen(bytes, kMaxPathBytes + 1);
    return length <= kMaxPathBytes && std::count(bytes, bytes + length, '/') <= kMaxScanDepth;
}

bool matchesAny(const juce::StringArray& wildcards, const juce::String& name)
{
    for (const juce::String& w : wildcards)
        if (name.matchesWildcard(w, true))
            return true;
    return false;
}

// The bytes of a name as text: each sequence that is valid UTF-8 as it is, every other byte U+FFFD.
juce::String lossyText(const char* bytes, std::size_t length)
{
    std::string out;
    for (std::size_t i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (i + n <= length && isValidUtf8(bytes + i, n)) {
            out.append(bytes + i, n);
            i += n;
        } else {
            appendUtf8(out, kReplacement);
            ++i;
        }
    }
    return juce::String::fromUTF8(out.data(), static_cast<int>(out.size()));
}

// The resolved path: the same for a folder however it is reached (through links, "..", or not).
std::string realPathOf(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// Whether the resolved `path` is the resolved `folder` or lies inside it.
bool within(const std::string& folder, const std::string& path)
{
    if (path == folder || folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

void FolderScan::Skipped::add(const juce::String& name, const juce::String& reason)
{
    if (count++ == 0) {
        first = name;
        why = reason;
    }
}

juce::String FolderScan::Skipped::text(const juce::String& noun) const
{
    if (count == 0)
        return {};
    const juce::String named = "\"" + first + "\" (" + why + ")";
    if (count == 1)
        return "skipped the " + noun + " " + named;
    return "skipped " + juce::String(count) + " " + noun + "s, the first " + named;
}

juce::String FolderScan::shownName(const juce::String& name)
{
    juce::String shown;
    shown.preallocateBytes(name.getNumBytesAsUTF8());
    for (const juce::juce_wchar c : name)
        shown += c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) ? kReplacement : c;
    return shown;
}

void FolderScan::add(const juce::File& root, const juce::String& patterns, bool walkSubfolders)
{
    add(juce::Array<juce::File> { root }, patterns, walkSubfolders);
}

void FolderScan::add(const juce::Array<juce::File>& roots, const juce::String& patterns, bool walkSubfolders)
{
    wildcards.clear();
    wildcards.addTokens(patterns, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();
    recursive = walkSubfolders;

    // Every real folder first, so that a link can only ever lead to one already listed.
    std::vector<Link> links;
    for (const juce::File& root : roots) {
        const std::string path = root.getFullPathName().toStdString();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const std::string real = realPathOf(path);
        rootFolders.add(root);
        realRoots.push_back(real.empty() ? path : real);
        if (entered.insert({ st.st_dev, st.st_ino }).second)
            walk(root, 0, links);
    }
    for (std::size_t i = 0; i < links.size(); ++i)
        follow(links[i], links);  // may add links of its own
}

void FolderScan::walk(const juce::File& folder, int depth, std::vector<Link>& links)
{
    DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr) {
        skipFolder(folder.getFileName(), kUnreadable);
        return;
    }
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0)
                skipFolder(folder.getFileName(), kUnreadable);
            break;
        }
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        const std::size_t length = std::strlen(raw);
        const bool validName = isValidUtf8(raw, length);
        const juce::String name = validName ? juce::String::fromUTF8(raw, static_cast<int>(length)) : lossyText(raw, length);

        // What the entry is: a regular file needs no further look; what cannot be looked at (gone
        // since, a link to nothing) counts as a file.
        bool isFolder = false;
        bool isLink = false;
        struct stat st {};
        if (entry->d_type != DT_REG && ::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            isLink = S_ISLNK(st.st_mode);
            isFolder = S_ISDIR(st.st_mode);
            struct stat target {};
            if (isLink)
                isFolder = ::fstatat(fd, raw, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }

        if (!isFolder) {
            if (!matchesAny(wildcards, name))
                continue;
            if (validName) {
                files.add(childAt(folder, name));
            } else {
                names.add(shownName(name), kBadName);
            }
        } else if (recursive) {
            if (!validName)
                skipFolder(name, kBadName);
            else if (isLink)
                links.push_back({ childAt(folder, name), depth + 1 });
            else if (depth >= kMaxScanDepth)
                skipFolder(name, kTooDeep);
            else if (!entered.insert({ st.st_dev, st.st_ino }).second)
                skipFolder(name, kEnteredAlready);  // a folder mounted twice
            else
                walk(childAt(folder, name), depth + 1, links);
        }
    }
    ::closedir(dir);
}

void FolderScan::follow(const Link& link, std::vector<Link>& links)
{
    const std::string path = link.file.getFullPathName().toStdString();
    const std::string real = realPathOf(path);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0)
        skipFolder(link.file.getFileName(), kUnreadable);
    else if (!inside(real))
        skipFolder(link.file.getFileName(), whyOutside(link, real));
    else if (link.depth > kMaxScanDepth)
        skipFolder(link.file.getFileName(), kTooDeep);
    else if (!entered.insert({ st.st_dev, st.st_ino }).second)
        skipFolder(link.file.getFileName(), kEnteredAlready);
    else
        walk(link.file, link.depth, links);
}

int FolderScan::rootHolding(const std::vector<std::string>& roots, const std::string& realPath)
{
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (within(roots[i], realPath))
            return static_cast<int>(i);
    return -1;
}

bool FolderScan::inside(const std::string& realPath) const
{
    return rootHolding(realRoots, realPath) >= 0;
}

juce::File FolderScan::listedPlace(const juce::Array<juce::File>& roots, const juce::String& relative)
{
    if (roots.isEmpty() || relative.isEmpty() || isFullPath(relative) || !withinScanReach(relative))
        return {};
    juce::StringArray parts;
    parts.addTokens(relative, "/", {});
    for (const juce::String& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return {};

    // The roots as the scan takes them: those that are folders, each with its resolved path.
    juce::Array<juce::File> folders;
    std::vector<std::string> real;
    for (const juce::File& root : roots) {
        const std::string path = root.getFullPathName().toStdString();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (const std::string resolved = realPathOf(path); !resolved.empty()) {
            folders.add(root);
            real.push_back(resolved);
        }
    }

    // The folders of the path as far as they exist. Below the first one missing nothing can lead
    // anywhere else, and a first root that does not exist yet holds the path as it reads.
    const std::string first = roots[0].getFullPathName().toStdString();
    struct stat st {};
    if (::lstat(first.c_str(), &st) != 0)
        return parts.size() - 1 <= kMaxScanDepth ? childAt(roots[0], relative) : juce::File();
    std::string existing = first;
    int folderParts = 0;  // of the path's folders, those that exist
    while (folderParts < parts.size() - 1) {
        const std::string next = existing + "/" + parts[folderParts].toStdString();
        if (::lstat(next.c_str(), &st) != 0)
            break;
        if (::stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};  // a file, or a link to nothing, where a folder should be
        existing = next;
        ++folderParts;
    }
    const std::string resolved = realPathOf(existing);
    const int root = rootHolding(real, resolved);
    if (root < 0)
        return {};
    // Named from that root by its real folders, as the walk names them.
    const std::string& realRoot = real[static_cast<std::size_t>(root)];
    const std::size_t from = std::min(resolved.size(), realRoot.size() + (realRoot == "/" ? 0 : 1));
    const std::string below = resolved.substr(from);
    if (!isValidUtf8(below.data(), below.size()))
        return {};

    juce::StringArray placed;
    placed.addTokens(juce::String::fromUTF8(below.data(), static_cast<int>(below.size())), "/", {});
    placed.removeEmptyStrings();
    for (int i = folderParts; i < parts.size(); ++i)
        placed.add(parts[i]);
    if (placed.size() - 1 > kMaxScanDepth)
        return {};
    const juce::File place = childAt(folders[root], placed.joinIntoString("/"));
    return place.isDirectory() ? juce::File() : place;
}

juce::String FolderScan::whyOutside(const Link& link, const std::string& realPath) const
{
    for (const juce::File& around : surroundings) {
        const std::string real = realPathOf(around.getFullPathName().toStdString());
        if (real.empty() || !within(real, realPath))
            continue;
        juce::String where = around.getFileName();
        if (realPath != real) {
            const std::size_t from = real.size() + (real == "/" ? 0 : 1);
            where << "/" << lossyText(realPath.data() + from, realPath.size() - from);
        }
        juce::String left;
        for (const juce::File& root : rootFolders)
            if (link.file.isAChildOf(root)) {
                left = root.getFileName();
                break;
            }
        return kOutOf + "\"" + shownName(left) + "\" to \"" + shownName(where) + "\"";
    }
    return kOutside;
}

void FolderScan::skipFolder(const juce::String& name, const juce::String& reason)
{
    folders.add(shownName(name), reason);
}

void FolderScan::skipFile(const juce::File& file, const juce::String& reason)
{
    names.add(shownName(file.getFileName()), reason);
}

juce::String FolderScan::skippedText(const juce::String& fileNoun) const
{
    juce::StringArray clauses { folders.text("folder"), names.text(fileNoun) };
    clauses.removeEmptyStrings();
    return clauses.joinIntoString("; ");
}

} // namespace orrery
