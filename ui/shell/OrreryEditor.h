#pragma once
// The instrument's editor window.
//
// In:   the processor: parameter values and the change counter of its store, the edited part,
//       the view state it keeps for the editor (page, zoom, keyboard, multi name), the part
//       records, the library, the patch lock and the variations, meters, load, voice counts and
//       MIDI-learn results.
// Out:  parameter writes (always EditorPort::uiSetParam), whole-patch and multi operations,
//       MIDI from the on-screen keyboard and the audition chord, the view state.
// Threads: message thread only; the host creates the editor when it shows the view and deletes
//       it when it closes it, any number of times in an instance's life.
//
// Everything visible lives in one content component of 1400 x 860 base units; the editor scales
// that component to the window's size (zoom 0.55 to 2.0, fixed aspect ratio), so no child ever
// deals with the zoom. The frame: the side panel (0, 0, 300, 860), the header bar (300, 0, 1100,
// 54), the brand band with the page tabs (300, 54, 1100, 128), then the page area from y 182 with
// the layer mixer (300, 806, 1100, 54) under the pages that want it, and the on-screen keyboard
// and status line over the bottom of the page area.
//
// The page host: all 16 pages (PageTable.h) are built when the editor opens and kept in a map by
// key; showPage shows one, refreshAll refreshes them all, the 30 Hz tick ticks the one shown.
//
// The tick comes from the processor's 30 Hz timer (a tick listener from construction to
// destruction): the open editor has no timer of its own, so it never wakes the message thread
// at moments of its own.
#include "engine/patch/PatchData.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/TickListener.h"
#include "ui/context/UiContext.h"
#include "ui/look/OrreryLookAndFeel.h"
#include "ui/shell/Audition.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/HoverTooltips.h"
#include "ui/shell/Page.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orrery::ui {

class TopBar;
class BrandBand;
class PatchPanel;
class LayerMixer;

class OrreryEditor : public EditorPort::EditorBase, private TickListener {
public:
    static constexpr int kBaseWidth = 1400;
    static constexpr int kBaseHeight = 860;
    static constexpr float kMinZoom = 0.55f;
    static constexpr float kMaxZoom = 2.0f;
    static constexpr juce::uint32 kStatusTimeoutMs = 6000;
    // How long the status line shows one of the processor's notices before the next waiting one.
    static constexpr juce::uint32 kNoticeReadMs = 3000;

    explicit OrreryEditor(EditorPort owner);
    ~OrreryEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // ---- page host ----------------------------------------------------------------------------
    // Shows the page of that key (exact, case-sensitive) and makes it the session's page; a key
    // that names no page changes nothing. Entering BROWSER from another page remembers that page
    // in the processor.
    void showPage(const juce::String& key);
    // Leaves BROWSER for the part page it was entered from, or MAIN when it was entered from
    // elsewhere (a multi page, SYSTEM, HELP) or opened with a restored state.
    void leaveBrowser();
    // Every page (hidden ones too), the brand band, the header bar and the side panel re-read the
    // processor.
    void refreshAll();
    // Places the pages, the layer mixer, the keyboard and the status line for the page shown.
    void layoutPages();
    // Shows or hides the on-screen keyboard, an edit of the view the state keeps.
    void toggleKeyboard();
    // The page of a key, or null.
    Page* page(const juce::String& key) const;

    // ---- tick and status line -----------------------------------------------------------------
    // The 30 Hz tick: status timeout, a state the host restored (its page, keyboard, parts, names
    // and lock shown as when the editor opens on it), the drags whose press named what a change
    // replaced ended (UiContext::endReplacedDrags), edited part and its patch (a refresh of
    // everything when either changed behind the editor's back), repaint on parameter changes, the
    // shown page's tick, the ticks of the header bar (15 Hz), layer mixer (10 Hz), brand band
    // (5 Hz) and side panel, modulation repaints, audition release, keyboard channel, MIDI-learn
    // messages, and the tooltip window's end once the mouse has left.
    void tick();
    // Shows a message in the status line until the next one or for 6 s; a notice of the
    // processor's waits kNoticeReadMs behind it. Empty text clears the line: a notice it showed
    // counts as read.
    void notify(const juce::String& text);
    // The user's words `was`, while the status line still shows them, become `now` in the time
    // they have left (UiContext::correct).
    void correct(const juce::String& was, const juce::String& now);
    // Words that follow `was` (UiContext::followOn): told as a new message where the line shows
    // `was` or nothing; a notice or other words showing keep the line.
    void followOn(const juce::String& was, const juce::String& now);

    // ---- utility menu, file actions and dialogs -------------------------------------------------
    void showUtilityMenu();
    // The part a menu names as it opens: the part shown, and the load it plays then
    // (partLoads). A patch action chosen from the menu acts on that part, and only while the part
    // still plays that load: once a restore, a program or a load replaced it while the menu was
    // open, the action does nothing and the status line says so.
    using NamedPart = Named;
    NamedPart namePartShown();
    // Inside an edit of the session: true while `named` is still what the menu named
    // (UiContext::stillNamed); else the status line says the action (`action`: "pasted", "reset",
    // ...) was not made, and false.
    bool stillNamed(const NamedPart& named, const juce::String& action);
    // In an edit of the session of its own: the named part's sound, names and load while it still
    // plays the load the menu named; else none, the status line saying why (stillNamed).
    std::optional<EditorPort::PartCapture> captureNamed(const NamedPart& named, const juce::String& action);
    // Runs one utility menu id; 0 and unknown ids do nothing. The patch actions act on `named`,
    // else on the part shown now; "Init Multi" on the multi as it plays now (from the menu, on the
    // multi playing as the menu opened).
    void utilityAction(int id);
    void utilityAction(int id, const NamedPart& named);
    // "Save Patch As...": the form for the named part (else the part shown), whose sound is taken
    // as it opens; saving happens on its answer.
    void savePatchDialog();
    void savePatchDialog(const NamedPart& named);
    // Opens a file chooser (or the stand-in in dialogs.chooseFile); the answer runs only while this
    // editor still exists.
    void chooseFile(const Dialogs::FileRequest& request, Answer<juce::File> answer);
    // A save chooser (request.save) whose answer goes through Dialogs::saveAs: `write` gets the
    // name chosen with `extension` added unless it ends with it, after the user agreed to replace
    // a file of that name; a kept file is reported in the status line. Nothing runs once the
    // editor is gone.
    void chooseFileToSave(const Dialogs::FileRequest& request, const juce::String& extension,
                          std::function<void(const juce::File&)> write);
    // Reveals a folder in the system's file browser (or the stand-in in dialogs.reveal); says so
    // in the status line when no file browser could be started.
    void reveal(const juce::File& folder);
    // A call-out box owning `content`, pointing at `target`, drawn inside the editor (a child of
    // its content, so it needs no window transparency); or the stand-in in dialogs.showCallOut.
    void showCallOut(std::unique_ptr<juce::Component> content, juce::Component& target);
    // Loads a multi file into the engine and the part records and names the multi after the file;
    // a file that is not a multi changes nothing and says so in the status line.
    bool openMultiFile(const juce::File& file);

    EditorPort port;
    OrreryLookAndFeel lookAndFeel;
    UiContext context;
    Dialogs dialogs;
    HoverTooltips tooltips;
    juce::Component content;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<BrandBand> brandBand;
    std::unique_ptr<PatchPanel> patchPanel;
    std::unique_ptr<LayerMixer> layerMixer;
    // The on-screen keyboard exists only while it shows: the framework's keyboard looks at its
    // state 20 times a second, shown or not. What it plays lives in the processor's keyboard state.
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::map<juce::String, std::unique_ptr<Page>> pages;
    juce::String currentPage;
    juce::String statusText;
    juce::uint32 statusTime = 0;
    // The millisecond counter the status line times its messages and the processor's notices by
    // (EditorPort::nextNotice): the framework's, unless a test sets a clock of its own.
    std::function<juce::uint32()> statusClock = [] { return juce::Time::getMillisecondCounter(); };
    juce::Label statusLine;
    // The processor's notices for the status line wait in the processor (EditorPort::nextNotice),
    // so none is lost when the editor closes: each shows on its own, with how often it was told, how
    // many before it went unshown and how many follow, for kNoticeReadMs in all, then the next.
    // Words of the user's own (notify) have their kNoticeReadMs before a waiting notice follows
    // them; one they interrupted shows again for the rest of its time.
    bool showingNotice = false;      // the status line shows the notice `noticeId`
    std::uint64_t noticeId = 0;      // the notice last shown
    juce::uint32 noticeReadMs = 0;   // how long notice `noticeId` showed before it was interrupted
    int lastChangeCount = 0;
    int lastEditedPart = -1;
    int shownRestores = 0;  // the processor's restored states the editor has shown
    // The edited part's record at the last refreshAll: the tick refreshes again when the part's
    // patch is another one.
    PatchData shownRecord;
    int tickCount = 0;
    Audition audition;
    bool ready = false;
    std::unique_ptr<PatchData> patchClipboard;
    std::unique_ptr<FileChooserWindow> fileChooser;

private:
    void processorTicked() override { tick(); }
    // The next waiting notice into the status line once the words it shows had their time.
    void showWaitingNotice();
    // `text` into the status line, shown from `since`.
    void putStatus(const juce::String& text, juce::uint32 since);
    // Inside an edit of the session: the page it names, MAIN when that is no page (which the
    // session then names too).
    juce::String takeSessionPage();
    // Shows the page of that key and brings the bars, the side panel and the layout in step,
    // leaving the session as it is: for a page read from the session. A key that names no page
    // changes nothing. An editor that opens on BROWSER keeps the page the processor knows
    // BROWSER was entered from.
    void presentPage(const juce::String& key);
    // Makes the keyboard (on the edited part's channel) or releases its held keys and removes it.
    void showKeyboard(bool shown);
    // The edited part's MIDI channel, 1..16 (omni plays on the first).
    int keyboardChannel() const;
    // The patch actions on the part the editor edits.
    void initPatch(const NamedPart& named);
    void importPatch(const NamedPart& named);
    void exportPatch(const NamedPart& named);
    void copyPatch(const NamedPart& named);
    void pastePatch(const NamedPart& named);
    // Resets the multi `multi` names, while it still plays (UiContext::stillNamed), else says why.
    void initMulti(const Named& multi);
    void saveMulti();
    void loadMulti();
    // "Rescan User Patches": the library reads the user folders again; what the scan left out is
    // said in the status line.
    void rescanUserPatches();
    void showAbout();

    // Expires with the editor: late dialog answers check it first.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrreryEditor)
};

} // namespace orrery::ui
