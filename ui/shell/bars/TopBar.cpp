/*
 * Lays out and paints the header strip and turns presses on it into calls on the editor and its
 * port. The child buttons run lambdas set in the constructor, while the multi's name and arrows
 * are painted by the bar itself and hit-tested in mouseDown. resized computes the rectangles that
 * paint and mouseDown share, so it has to run before either is of use. tick builds the same texts
 * as paint and compares them with the copies in `shown`, which decides how much is repainted.
 * Stepping through multis also keeps the last refused file, so that one bad file does not block
 * the way.
 */
#include "ui/shell/bars/TopBar.h"

#include "engine/library/UserFolders.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamDef.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTabs.h"
#include "ui/shell/bars/CaptureExport.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// Indices into the multi's parameter store; modeText counts a value of 0.5 or more as on.
constexpr int kFocusMode = kGlobalBase + 5;
constexpr int kSplitMode = kGlobalBase + 7;
constexpr int kMpe = kGlobalBase + 9;
// Width of the strip at the right end of multiBox that mouseDown takes for the arrows; nameArea
// leaves the same width free on both sides.
constexpr int kArrowColumn = 26;

// The pages a part button leaves for MAIN: they show no part's sound.
bool leavesForMain(const juce::String& page)
{
    // BROWSER is left out on purpose of selectPart, which stays there when another part is chosen.
    return isMultiPage(page) || page == "SYSTEM" || page == "HELP";
}

} // namespace

TopBar::TopBar(UiContext& ctx, OrreryEditor& owner)
    : context(ctx)
    , editor(owner)
    , menuButton(IconButton::Icon::Menu, [this] { editor.showUtilityMenu(); }, "Menu")
    , zoomButton(IconButton::Icon::Zoom, [this] { zoomMenu(); }, "Interface size")
    , keyboardButton(IconButton::Icon::Keyboard,
                     [this] { editor.toggleKeyboard(); },
                     "Show / hide the on-screen keyboard")
    , captureButton(IconButton::Icon::Capture, [this] { exportCapture(); },
                    "Capture: save the last 60 seconds of audio + MIDI")
    , masterSlider(ctx, multiParam(0), {}, false, ParamSlider::Style::Fader, Colours::accent)
{
    hardwareButton.setButtonText("HW");
    hardwareButton.setTooltip("Hardware controllers, MIDI learn and host automation");
    hardwareButton.onClick = [this] { editor.showPage("SYSTEM"); };
    for (int i = 0; i < 8; ++i) {
        auto b = std::make_unique<TabButton>();
        b->caption = juce::String(i + 1);
        b->colour = Colours::accent;
        // The index is captured by value, since the loop variable is gone by the time of a click.
        b->onClick = [this, i] { selectPart(i); };
        partButtons[static_cast<std::size_t>(i)] = std::move(b);
    }
    multiButton.caption = "MULTI";
    multiButton.colour = Colours::accent;
    multiButton.onClick = [this] { editor.showPage("MIXER"); };
    systemButton.caption = "SYSTEM";
    systemButton.colour = Colours::accent;
    systemButton.onClick = [this] { editor.showPage("SYSTEM"); };
    masterSlider.setTooltip("Master volume");

    // The list's type is spelled out because pointers to different classes give the compiler no
    // common type to deduce.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &menuButton, &zoomButton, &keyboardButton,
                                                                        &captureButton, &hardwareButton })
        addAndMakeVisible(c);
    for (auto& b : partButtons)
        addAndMakeVisible(*b);
    addAndMakeVisible(multiButton);
    addAndMakeVisible(systemButton);
    addAndMakeVisible(masterSlider);
}

void TopBar::resized()
{
    const int w = getWidth();
    const int half = w / 2;
    menuButton.setBounds(14, 12, 40, 30);
    zoomButton.setBounds(58, 12, 40, 30);
    keyboardButton.setBounds(102, 12, 36, 30);
    captureButton.setBounds(142, 12, 36, 30);
    hardwareButton.setBounds(half - 340, 6, 46, 20);
    multiBox = { half - 280, 4, 560, 23 };
    // Taken off both sides, not just the arrows' side: 560 - 2 * 26 = 508 units, still centred on
    // the bar.
    nameArea = multiBox.reduced(kArrowColumn, 0);
    // A pitch of 48 with buttons 46 wide leaves gaps of 2; the eight take 384 units, and MULTI and
    // SYSTEM follow from there, ending within the box's 560.
    for (int i = 0; i < 8; ++i)
        partButtons[static_cast<std::size_t>(i)]->setBounds(half - 280 + 48 * i, 29, 46, 22);
    const int x8 = half - 280 + 8 * 48;
    multiButton.setBounds(x8 + 2, 29, 82, 22);
    systemButton.setBounds(x8 + 86, 29, 86, 22);
    // Placed before modeArea, which is derived from these bounds: with the top at 12, the modes
    // get a strip 11 high from y = 1.
    masterSlider.setBounds(w - 250, 12, 230, 30);
    // Above the master slider, as the readout is under it: both say what the instrument is doing.
    modeArea = { masterSlider.getX(), 1, masterSlider.getWidth(), std::max(masterSlider.getY() - 1, 0) };
}

juce::String TopBar::modeText() const
{
    const ParamStore& store = editor.port.multi().params;
    juce::StringArray modes;
    if (loadParam(store, kMpe) >= 0.5f)
        modes.add("MPE");
    if (loadParam(store, kFocusMode) >= 0.5f)
        modes.add("FOCUS MODE");
    if (loadParam(store, kSplitMode) >= 0.5f)
        modes.add("SPLIT MODE");
    // Empty when no mode is on, which paint takes as nothing to draw.
    return modes.joinIntoString("   ");
}

juce::Font TopBar::modeFont()
{
    return juce::Font(10.5f, juce::Font::bold | juce::Font::italic);
}

// Shows the louder channel, so peaks of 0.5 and 0.25 give 20 * log10(0.5), about -6.0 dB. The load
// is a fraction of 1: 0.125 is 12.5 percent and rounds to 12, while a load that is not finite
// shows as 0.
juce::String TopBar::readoutText(float peakLeft, float peakRight, float cpuLoad, int voices)
{
    const float peak = std::max(peakLeft, peakRight);
    // A peak of zero would give minus infinity, so it reads as the -60 dB floor, which also holds
    // for anything quieter than 0.001.
    const double db = peak > 0.0f ? std::max(20.0 * std::log10(static_cast<double>(peak)), -60.0) : -60.0;
    // Halves go to the even neighbour (the default rounding mode).
    const long cpu = std::isfinite(cpuLoad) ? std::lrint(static_cast<double>(cpuLoad) * 100.0) : 0;
    return "OUT " + juce::String(fmtDisplay("%.1f", db)) + " dB   CPU " + juce::String(cpu) + "%   VOICES "
           + juce::String(voices);
}

juce::String TopBar::readoutText() const
{
    const MultiView m = editor.port.multi();
    // Four separate atomic loads: the values may come from slightly different moments, which does
    // no harm in a readout.
    return readoutText(m.outputPeakLeft.load(std::memory_order_acquire), m.outputPeakRight.load(std::memory_order_acquire),
                       m.cpuLoad.load(std::memory_order_acquire), m.voiceCount.load(std::memory_order_acquire));
}

void TopBar::paint(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2f3238), 0.0f, 0.0f, Colours::header, 0.0f, h, false));
    g.fillAll();
    g.setColour(juce::Colours::black);
    g.fillRect(0, getHeight() - 1, getWidth(), 1);

    const juce::String modes = modeText();
    if (modes.isNotEmpty()) {
        g.setColour(Colours::accent);
        g.setFont(modeFont());
        g.drawText(modes, modeArea, juce::Justification::centredRight, true);
    }

    g.setColour(juce::Colour(0xff15171b));
    g.fillRoundedRectangle(multiBox.toFloat(), 3.0f);
    g.setColour(Colours::accent);
    g.setFont(font(13.5f, false));
    g.drawText(editor.port.multiName(), nameArea, juce::Justification::centred, true);

    g.setColour(Colours::text);
    // The triangles span 9 to 19 units from the box's right edge, inside the arrow strip, and lie
    // 2 units above and below its middle, matching the halves mouseDown tells apart.
    const float n = static_cast<float>(multiBox.getRight() - 14);
    const float o = static_cast<float>(multiBox.getY()) + static_cast<float>(multiBox.getHeight()) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(n - 5.0f, o - 2.0f, n + 5.0f, o - 2.0f, n, o - 8.0f);
    arrows.addTriangle(n - 5.0f, o + 2.0f, n + 5.0f, o + 2.0f, n, o + 8.0f);
    g.fillPath(arrows);

    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, false));
    g.drawText(readoutText(), readoutArea(), juce::Justification::centredRight, true);
}

// Shared by paint and tick, so the partial repaint covers exactly the rectangle the text is drawn
// in.
juce::Rectangle<int> TopBar::readoutArea() const
{
    return { getWidth() - 250, 40, 230, 12 };
}

void TopBar::mouseDown(const juce::MouseEvent& e)
{
    const juce::Point<int> at = e.getPosition();
    if (!multiBox.contains(at))
        return;
    // With the box at y = 4 and 23 high the split is at 4 + 11 = 15: a press above it steps back,
    // one at or below it steps forward.
    if (at.x > multiBox.getRight() - kArrowColumn)
        stepMulti(at.y < multiBox.getY() + multiBox.getHeight() / 2 ? -1 : 1);
    else
        editor.showPage("MIXER");
}

void TopBar::stepMulti(int step)
{
    // Scanned anew at each press, so files added or removed since the last step are taken into
    // account.
    const FolderScan scan = PatchIO::scanUserMultis();
    const juce::Array<juce::File>& files = scan.files;
    if (files.isEmpty()) {
        editor.notify("No saved multis yet - use Menu > Save Multi");
        return;
    }
    const EditorPort& proc = editor.port;
    // Taken before the load is tried, so a refusal is remembered together with the multi that was
    // loaded at that time.
    const Loaded loaded { proc.multiName(), proc.multiFile() };
    // Steps go from file to file: two folders may hold multis of one name. The loaded multi's own
    // file is known when the editor loaded or saved it, and steps go on from where it stood when it
    // is gone since; otherwise the last file of its name.
    const bool afterRefusal = refused.file != juce::File() && refused.loaded == loaded;
    const juce::File from = afterRefusal ? refused.file : PatchIO::loadedMultiPlace(files, loaded.name, loaded.file);
    const int to = PatchIO::steppedIndex(files, from, step);
    // A negative index falls back to the first file; the list is known not to be empty here.
    const juce::File target = files[to < 0 ? 0 : to];
    if (!editor.openMultiFile(target)) {
        // With A loaded and B unreadable among A, B, C, the first press forward fails on B; the
        // next starts from B, as A is still loaded, and reaches C.
        refused = { target, loaded };
        return;
    }
    refused = {};
    if (scan.skipped() > 0)
        editor.notify("Multis listed - " + scan.skippedText());
}

// Each part of the bar is compared on its own and its copy in `shown` updated before the repaint,
// so an unchanged bar costs only the comparisons.
void TopBar::tick()
{
    const bool keyboard = editor.port.keyboardVisible();
    // The button's own flag is compared too, so it is put right even when something else has
    // written it.
    if (keyboard != shown.keyboard || keyboard != keyboardButton.on) {
        shown.keyboard = keyboardButton.on = keyboard;
        keyboardButton.repaint();
    }
    const int masterIndex = masterSlider.currentIndex();
    // A negative index means there is no parameter to read; the level then counts as 0.
    const float master = masterIndex >= 0 ? loadParam(editor.port.multi().params, masterIndex) : 0.0f;
    if (master != shown.master) {
        shown.master = master;
        masterSlider.repaint();
    }
    // The bar's gradient is costly to fill: a changing meter repaints its readout alone.
    juce::String modes = modeText();
    if (modes != shown.modes || editor.port.multiName() != shown.multiName) {
        shown.modes = std::move(modes);
        shown.multiName = editor.port.multiName();
        repaint();
    }
    juce::String readout = readoutText();
    if (readout != shown.readout) {
        shown.readout = std::move(readout);
        repaint(readoutArea());
    }
}

// The multi pages are told from editor.currentPage, but SYSTEM from the argument, so the editor's
// current page must be up to date before this is called. On HELP and BROWSER the edited part's
// button stays lit.
void TopBar::setModeHighlight(const juce::String& page)
{
    const bool multiPage = isMultiPage(editor.currentPage);
    const int edited = editor.port.editedPart();
    for (int i = 0; i < 8; ++i) {
        TabButton& b = *partButtons[static_cast<std::size_t>(i)];
        b.on = !multiPage && page != "SYSTEM" && edited == i;
        b.repaint();
    }
    multiButton.on = multiPage;
    multiButton.repaint();
    systemButton.on = page == "SYSTEM";
    systemButton.repaint();
}

void TopBar::selectPart(int part)
{
    // On BROWSER the edited part's button is lit: it leads back to the part's pages. Another part
    // button chooses that part and stays, so several parts can be filled from the browser.
    if (editor.currentPage == "BROWSER" && part == editor.port.editedPart()) {
        editor.leaveBrowser();
        return;
    }
    // Set before showPage, so the page is shown with the new part already the edited one.
    editor.port.setEditedPart(part);
    editor.showPage(leavesForMain(editor.currentPage) ? juce::String("MAIN") : editor.currentPage);
    if (context.refreshAll)
        context.refreshAll();
}

void TopBar::zoomMenu()
{
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < kZooms.size(); ++i) {
        const int percent = juce::roundToInt(kZooms[i] * 100.0f);
        // Ids start at 1 because a menu closed without a choice answers 0. The 0.02 tolerance
        // absorbs float rounding, and as neighbouring zooms are at least 0.1 apart, no two entries
        // are ticked together.
        menu.addItem(static_cast<int>(i) + 1, juce::String(percent) + " %", true,
                     std::abs(editor.port.zoom() - kZooms[i]) < 0.02f);
    }
    // A zoom is the user's own edit of the view, whatever a restore set meanwhile.
    context.showMenu(menu, &zoomButton, 0, context.editAnswer<int>(UiContext::nameNothing(), "zoomed", [this](int r) {
        // Id 3 leads back to kZooms[2], 1.0; a dismissed menu's 0 fails the range test and changes
        // nothing.
        if (r >= 1 && r <= static_cast<int>(kZooms.size()) && context.setZoom)
            context.setZoom(kZooms[static_cast<std::size_t>(r - 1)]);
    }));
}

void TopBar::exportCapture()
{
    const CaptureExport::Outcome outcome
        = CaptureExport::save(editor.port.capture(), FlowCapture::userFolder(), juce::Time::getCurrentTime());
    // The folder is revealed only for a complete capture; the message is shown in every case,
    // including a partial save and an empty history.
    if (outcome.folderMade && outcome.wavWritten && outcome.midiWritten)
        editor.reveal(outcome.folder);
    editor.notify(outcome.message());
}

} // namespace orrery::ui
