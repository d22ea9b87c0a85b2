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
// So every value kept must pass the rule of its key (kSettingKeys in the .cpp), and a value given
// as an element must be one the project's XML reader accepts, kept as the framework's writer
// writes that element again: only text the project made from a tree it accepted reaches the
// framework's parser. An element holding text followed by an element is not kept: the framework's
// writer crashes on it in the single-line form the set keeps elements in.
//
// What the program writes it reads back whole. Every value is written as text ("val"), which the
// reader takes back as it was whatever it holds, and the values kept from a file are bounded by
// what they take as written: the framework's writer makes six bytes of a '"' and up to ten of
// other characters, so a value kept as read could make a file past the cap. Each of the window's
// own settings has room of its own as written (the plug-in's state the largest a plug-in reads),
// weighed apart from the values kept for other programs, which take at most kMaxKeptSettingsBytes:
// however many of those a file holds, and wherever they stand, they never cost the window one of
// its own, at this start or any later one.
//
// One value that cannot be kept (its rule broken, its content no value, too large to keep) is
// left out, and the user is told which; the file's other settings are read. So is what stands
// among the settings and is none (text, a CDATA section, an element of another name): it costs
// only itself. A file that cannot be read as settings at all (damaged markup, another document)
// is not read: it is set aside (renamed beside itself, never deleted), and the program starts
// with default settings and says why in a user's words. So does a settings folder the program cannot write: the settings would
// be lost as it quits.
//
// Threads: the message thread (the standalone window uses it there only).
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace orrery {

// Far above any settings file of ours: the largest part is the plug-in's state in base64, and a
// state is at most 16 MB (4/3 of that in base64).
inline constexpr std::int64_t kMaxSettingsBytes = 32 << 20;

// The most the values kept from a file for other programs take as the program writes them: far
// more than any build keeps, and with room left under the cap for what the window writes of its
// own as it closes (the plug-in's state at its largest, its place, the input muting, a device
// setup and a state file of its choosing), which has room of its own.
inline constexpr std::int64_t kMaxKeptSettingsBytes = 10 << 20;

class StandaloneSettings final : public juce::PropertySet {
public:
    explicit StandaloneSettings(juce::File settingsFile);

    // The file the framework's standalone program uses for the named program:
    // "~/.config/<name>.settings" on Linux.
    static juce::File defaultFile(const juce::String& programName);

    struct LoadResult {
        juce::File file;            // the settings file
        bool setAside = false;      // the file could not be read as settings and was moved out of the way
        juce::File setAsideAs;      // where it went (empty when it could not be moved)
        juce::String reason;        // why it could not be read, naming the file (not its folder)
        juce::String notMoved;      // why it could not be moved, when it could not
        juce::StringArray leftOut;  // why each value left out was, the first few of them
        int numLeftOut = 0;         // how many values were left out in all
        int numStrayLeftOut = 0;    // of them, how many were no setting (text or another element among them)
        juce::String notSaved;      // why the settings cannot be saved, when they cannot
    };

    // Replaces every value with the file's: each key the window reads, and the first 64 others
    // with names of up to 1 KB, each value that can be kept. A missing file leaves the set empty.
    // A file that cannot be read leaves it empty too, and is renamed "<name>.unreadable" (or a
    // free name beside that); when even that fails, save() will not write over it.
    LoadResult load();

    // Writes every value to the file (the folder is created when missing) when something changed
    // since the last load or save, or the last load left some of the file's settings out. True
    // when the file on disk holds the values.
    bool save();

    const juce::File& file() const noexcept { return settingsFile; }
    // The file save() writes: the file a settings file kept as a link leads to, which is replaced
    // in its own folder, or file().
    juce::File writtenFile() const;

    // What a user reads about a load (empty when there is nothing to tell): a file set aside, one
    // that could not be, values left out, settings that cannot be saved. Files are named by a
    // whole path (for the terminal) or by their names only (for the window).
    static juce::String describe(const LoadResult& result, bool withPath);
    // The title of the alert that tells it.
    static juce::String title(const LoadResult& result);
    // Whether save() can write the settings after that load: false when the folder cannot be
    // written, or an unreadable file could not be set aside (it is kept as it is).
    static bool willSave(const LoadResult& result);

private:
    void propertyChanged() override;

    juce::File settingsFile;
    bool changed = false;
    bool mayWrite = true;
    bool loading = false;
};

} // namespace orrery
