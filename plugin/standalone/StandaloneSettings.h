#pragma once
// The settings of the standalone programs (Tessella and Tessella FX Rack): the framework's
// standalone window keeps its audio device setup ("audioSetup"), window position ("windowX",
// "windowY"), the plug-in's state ("filterState"), input muting ("shouldMuteInput") and the last
// state file chosen ("lastStateFile") in a juce::PropertySet. This one is that set, kept in
// "~/.config/<program>.settings" in the framework's own file format (a PROPERTIES element with
// one VALUE per key), so files written by earlier builds still read.
//
// The file is outside bytes: it is read by the project, never the framework's parser, and written
// by the project. Its markup is read once from the front as the project's XML reader (XmlFile.h)
// reads it, without building a tree of it: the time a read takes follows the file's bytes whatever
// its keys are, and what it holds is the file's text and the values kept. The keys the window
// reads are kept, and the first 64 others with names of up to 1 KB; the rest are dropped unread,
// however many there are. Two of the framework's readers still see the values kept: the window
// parses "audioSetup" with the framework's XML parser, and the plug-in's state goes through the
// framework's base64 decoder, which allocates the byte count the text claims before reading it.
// So every value kept must pass the rule of its key (kSettingKeys in the .cpp) and any value that
// begins with "<" must be an element the project's XML reader accepts, kept as the framework's
// writer writes that element again: only text the project made from a tree it accepted reaches
// the framework's parser. An element holding text followed by an element is refused: the
// framework's writer crashes on it in the single-line form the set keeps elements in. A file that
// cannot be read as settings (damaged markup, another document, a value kept that breaks its rule)
// is not read at all: it is set aside (renamed beside itself, never deleted), and the program
// starts with default settings and says why in a user's words.
//
// Threads: the message thread (the standalone window uses it there only).
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace orrery {

// Far above any settings file of ours: the largest part is the plug-in's state in base64, and a
// state is at most 16 MB (4/3 of that in base64).
inline constexpr std::int64_t kMaxSettingsBytes = 32 << 20;

class StandaloneSettings final : public juce::PropertySet {
public:
    explicit StandaloneSettings(juce::File settingsFile);

    // The file the framework's standalone program uses for the named program:
    // "~/.config/<name>.settings" on Linux.
    static juce::File defaultFile(const juce::String& programName);

    struct LoadResult {
        bool setAside = false;      // the file could not be read and was moved out of the way
        juce::File setAsideAs;      // where it went (empty when it could not be moved)
        juce::String reason;        // why it could not be read, naming the file (not its folder)
    };

    // Replaces every value with the file's: each key the window reads, and the first 64 others
    // with names of up to 1 KB. A missing file leaves the set empty. A file that cannot be read
    // leaves it empty too, and is renamed "<name>.unreadable" (or a free name beside that); when
    // even that fails, save() will not write over it.
    LoadResult load();

    // Writes every value to the file (the folder is created when missing) when something changed
    // since the last load or save. True when the file on disk holds the values.
    bool save();

    const juce::File& file() const noexcept { return settingsFile; }

    // What a user reads about a load that set the file aside (empty otherwise): where it went as
    // a whole path (for the terminal) or by its name only (for the status line).
    static juce::String describe(const LoadResult& result, bool withPath);

private:
    void propertyChanged() override;

    juce::File settingsFile;
    bool changed = false;
    bool mayWrite = true;
    bool loading = false;
};

} // namespace orrery
