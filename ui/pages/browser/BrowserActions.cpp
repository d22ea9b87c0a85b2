// What the BROWSER page does with one patch: loading it into the edited part, finding which
// library patch is loaded, the Patch Info panel (rating, HIDE/UNHIDE), Find Similar, the row menu
// and the patch lock.
#include "ui/pages/browser/BrowserPage.h"

#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// Carries out what the user asks of one patch and brings the page's views back in step afterwards.
// Patches are addressed by library index, and the patch that counts as loaded is found by
// comparing the edited part's record with the library. Loads end in loaded(), which repaints the
// page and later refreshes the editor; hiding rebuilds the tree and reruns the query. The rest of
// the code lays out and paints the right column, whose contents are read from the library and the
// processor at paint time.
constexpr int kMatchCount = 12;

// Patch texts are UTF-8, while juce::String's plain char constructor expects ASCII, so names with
// accents have to pass through here.
juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// Ratings and hidden flags live in memory until a later change writes the file again.
juce::String metaNotSaved(const juce::String& why)
{
    return "Could not write \"Browser.xml\": " + why + " - ratings and hidden patches are kept only until Tessella closes";
}

// Row menu items.
enum RowItem { kLoadItem = 1, kHideItem = 2, kSimilarItem = 3, kRatingBase = 100 };

} // namespace

// An index outside the library is ignored, with no repaint or refresh.
void BrowserPage::load(int libraryIndex)
{
    if (libraryIndex < 0 || libraryIndex >= library().size())
        return;
    // The processor's own load: the patch under a copy of the lock as it is now, then the part's
    // record becomes the patch without its values.
    processor().loadPatchIntoEditedPart(libraryIndex);
    loaded();
}

// Loads into the part the menu named when it opened, which may no longer be the edited one. The
// page is refreshed only if the context reports that the load took place.
void BrowserPage::loadIntoNamedPart(int libraryIndex, const Named& named)
{
    if (libraryIndex < 0 || libraryIndex >= library().size())
        return;
    if (ctx.loadOn(named, "loaded", "while the menu was open", library()[libraryIndex]))
        loaded();
}

void BrowserPage::loaded()
{
    resultList.repaint();
    matchList.list.repaint();
    repaint(bannerPanel);
    repaint(infoPanel);

    // The wider refresh waits for a later message, so the click or menu handler that led here
    // finishes first. The page may be gone by then, hence the SafePointer.
    juce::MessageManager::callAsync([page = juce::Component::SafePointer<BrowserPage>(this)] {
        if (page != nullptr && page->ctx.refreshAll)
            page->ctx.refreshAll();
    });
}

// Compares identity, not sound: a patch whose values have been edited since loading still counts
// as loaded. Sub-category and tags play no part, so two entries sharing name, library and category
// both match, and infoIndex() takes the first.
bool BrowserPage::isLoaded(const PatchData& patch) const
{
    const PatchData& r = record();
    return patch.name == r.name && patch.library == r.library && patch.category == r.category;
}

// Returns the loaded patch's library index, or -1 if no entry matches the record. paintInfo()
// calls this at each paint, so the result is remembered with the part, library size and key it was
// found for, and the scan runs again when one of them differs. A miss is remembered as well.
int BrowserPage::infoIndex() const
{
    const PatchLibrary& lib = library();
    const int part = processor().editedPart();
    const std::string key = record().key();
    if (part == info.part && lib.size() == info.size && key == info.key) {
        // An entry can be replaced without the count changing (a user patch saved over its file):
        // the remembered index still has to name the loaded patch.
        if (info.index < 0 || (info.index < lib.size() && isLoaded(lib[info.index])))
            return info.index;
    }
    info.part = part;
    info.size = lib.size();
    info.key = key;
    info.index = -1;
    for (int i = 0; i < lib.size(); ++i)
        if (isLoaded(lib[i])) {
            info.index = i;
            break;
        }
    return info.index;
}

void BrowserPage::updateInfoButtons()
{
    const int k = infoIndex();
    hideButton.setEnabled(k >= 0);
    const juce::String label = k >= 0 && library().isHidden(k) ? "UNHIDE" : "HIDE";
    // The button is repainted just when its word changes, but the stars each time, since another
    // patch with the same label can have another rating.
    if (hideButton.label != label) {
        hideButton.label = label;
        hideButton.repaint();
    }
    stars.repaint();
}

void BrowserPage::toggleHidden()
{
    const int k = infoIndex();
    if (k < 0)
        return;
    // Read before hide() changes the flag. The message also goes out before the call, so a failed
    // save reported by hide() comes after it.
    const bool wasHidden = library().isHidden(k);
    if (ctx.notify)
        ctx.notify(text(library()[k].name) + (wasHidden ? " unhidden" : " hidden"));
    hide(k, !wasHidden);
}

void BrowserPage::rate(int libraryIndex, int count)
{
    juce::String why;
    // setRating stands first in the condition so that it runs even when there is no notify
    // callback. A failed write is reported, not rolled back.
    if (!library().setRating(libraryIndex, count, &why) && ctx.notify)
        ctx.notify(metaNotSaved(why));
}

void BrowserPage::hide(int libraryIndex, bool hidden)
{
    juce::String why;
    const bool saved = library().setHidden(libraryIndex, hidden, &why);
    // The tree comes before the query because a rebuild can change the filter: hiding the last
    // visible patch of the chosen category removes its item, and the selection falls back to All
    // Patches. The query then runs with the filter that the tree shows.
    rebuildDirectory(true);
    runQuery();
    updateInfoButtons();
    if (!saved && ctx.notify)
        ctx.notify(metaNotSaved(why));
}

void BrowserPage::findSimilar()
{
    EditorPort::PartCapture captured = processor().captureEditedPart();
    // Refers into captured, whose record is left alone when its sound is moved out on the next
    // line, so it stays valid to the end. The probe joins the sound as it is now with the name,
    // place and tags from the record.
    const PatchData& r = captured.record;
    PatchData probe = std::move(captured.sound);
    probe.name = r.name;
    probe.category = r.category;
    probe.subCategory = r.subCategory;
    probe.library = r.library;
    probe.tags = r.tags;
    matchList.setMatches(library().soundMatch(probe, kMatchCount));
    if (ctx.notify)
        ctx.notify("Find Similar: patches similar to \"" + text(r.name) + "\"");
}

void BrowserPage::showRowMenu(int row)
{
    const int index = indexAt(row);
    if (index < 0)
        return;
    const PatchLibrary& lib = library();
    const int rating = lib.getRating(index);
    juce::PopupMenu menu;
    menu.addSectionHeader(text(lib[index].name));
    // The part the menu names, and what it plays as the menu opens.
    Named named;
    {
        // The part number and what the part plays are taken under one edit, and the block ends
        // that edit before the menu is built and shown.
        const EditorPort::PartEdit edit = processor().editEditedPart();
        named = ctx.namePart(edit.part);
    }
    menu.addItem(kLoadItem, "Load into Part " + juce::String(named.part + 1));
    juce::PopupMenu ratings;
    // Rating ids are 100 plus the number of stars, clear of the ids 1 to 3 above; PopupMenu keeps
    // 0 for a dismissed menu. The last argument ticks the current rating.
    ratings.addItem(kRatingBase, "No Rating", true, rating == 0);
    const juce::String star = juce::String::fromUTF8("\xe2\x98\x85");
    for (int n = 1; n <= 5; ++n)
        ratings.addItem(kRatingBase + n, juce::String::repeatedString(star, n), true, rating == n);
    menu.addSubMenu("Rating", ratings);
    menu.addItem(kHideItem, lib.isHidden(index) ? "Unhide" : "Hide");
    menu.addItem(kSimilarItem, "Find patches similar to this one");

    // Its load names the part; its other items name the library, which no restore replaces.
    ctx.showMenu(menu, resultList.getComponentForRowNumber(row), 0,
                 ctx.workAnswer<int>(named, [page = juce::Component::SafePointer<BrowserPage>(this), index](
                                                int result, const Named& n, const juce::String&) {
                     // The answer arrives after this method has returned, so the page is checked
                     // first. The library index was captured rather than the row, because a new
                     // query can put another patch in that row.
                     if (page != nullptr)
                         page->rowMenuChosen(index, result, n);
                 }));
}

void BrowserPage::rowMenuChosen(int index, int result, const Named& named)
{
    // The index is checked again because the library may have changed while the menu was open.
    if (result == 0 || index < 0 || index >= library().size())
        return;
    if (result == kLoadItem) {
        loadIntoNamedPart(index, named);
    } else if (result == kHideItem) {
        // The flag is read at the time of the choice, so the item flips the current state even if
        // that changed after the menu was labelled.
        hide(index, !library().isHidden(index));
    } else if (result == kSimilarItem) {
        // Searches from the library entry as stored, unlike findSimilar(), which starts from the
        // part's current sound.
        matchList.setMatches(library().soundMatch(library()[index], kMatchCount));
    } else if (result >= kRatingBase && result <= kRatingBase + 5) {
        // For example, id 103 becomes three stars, and 100 becomes 0 for no rating.
        rate(index, result - kRatingBase);
        runQuery();
    }
}

void BrowserPage::unlockAll()
{
    processor().setSoundLock(SoundLock {});
    for (FlagToggle* toggle : lockToggles)
        toggle->repaint();
    repaint(lockPanel);
}

void BrowserPage::tick()
{
    bool changed = false;
    // showValue() stands on the left of the || so that it is called for each toggle; the other way
    // round, the first change would skip the remaining ones.
    for (FlagToggle* toggle : lockToggles)
        changed = toggle->showValue() || changed;
    if (changed)
        repaint(lockText);  // its words tell whether anything is locked
}

// ---- the right column --------------------------------------------------------------------------

void BrowserPage::layoutRightColumn(int x, int r, int b)
{
    // A gap is 6 px, or whatever is left, but never negative.
    const auto gap = [](int remaining) { return std::max(0, std::min(remaining, 6)); };
    infoPanel = { x, 6, r, std::min(b, 212) };
    int rest = b - infoPanel.getHeight();
    rest -= gap(rest);
    const int lockH = std::max(0, std::min(rest, 190));
    lockPanel = { x, 6 + b - lockH, r, lockH };
    const int between = lockPanel.getY() - infoPanel.getBottom();
    const int g1 = gap(between);
    const int g2 = gap(between - g1);
    // The middle panel takes what the other two leave, so it shrinks first. With b = 600 the info
    // panel has 212 px, the lock panel 190 and this one 198 - 12 = 186. With b = 300 the lock
    // panel gets 82 and this one 0.
    similarPanel = { x, infoPanel.getBottom() + g1, r, std::max(0, between - g1 - g2) };

    const int textW = std::max(0, r - 20);
    const int inner = std::max(0, infoPanel.getHeight() - 20);
    const int rowH = std::min(inner, 22);
    // In a 212 px panel this gives 192 - 22 - 22 = 148 px, ending 4 px above the button row.
    infoText = { x + 10, infoPanel.getY() + 28, textW, std::max(0, inner - rowH - 22) };
    const int hideW = std::min(textW, 70);
    hideButton.setBounds(x + 10 + textW - hideW, infoPanel.getBottom() - 10 - rowH, hideW, rowH);
    stars.setBounds(x + 10, hideButton.getY() + 2, std::min(textW - hideW, 100), std::max(0, rowH - 4));

    findButton.setBounds(similarPanel.getRight() - 62, similarPanel.getY() + 5, 54, 18);
    matchList.setBounds(similarPanel.getX() + 8, similarPanel.getY() + 28, std::max(0, similarPanel.getWidth() - 16),
                        std::max(0, similarPanel.getHeight() - 36));

    unlockButton.setBounds(lockPanel.getRight() - 90, lockPanel.getY() + 5, 82, 18);
    const int cw = (textW - 6) / 2;
    for (int i = 0; i < lockToggles.size(); ++i)
        lockToggles[i]->setBounds(x + 10 + (i % 2 == 1 ? cw + 6 : 0), lockPanel.getY() + 28 + 27 * (i / 2), std::max(cw, 0), 22);
    // Starts below four rows of toggles, the fourth of which ends at 28 + 81 + 22 = 131. A 190 px
    // panel leaves 42 px for the text, and one of 148 px or less leaves none.
    lockText = { x + 10, lockPanel.getY() + 138, textW, std::max(lockPanel.getHeight() - 20, 128) - 128 };
}

void BrowserPage::paintInfo(juce::Graphics& g) const
{
    const int k = infoIndex();
    // A part whose patch has no library entry still shows its own record; it then has no hidden
    // state.
    const PatchData& shown = k >= 0 ? library()[k] : record();
    const bool hidden = k >= 0 && library().isHidden(k);
    const int x = infoText.getX(), w = infoText.getWidth();
    int y = infoText.getY();
    int left = infoText.getHeight();
    // Hands out strips from the top down, so the order of the calls is the layout. Once the height
    // is used up the strips become empty rather than running over the buttons below.
    const auto take = [&](int most) {
        const int h = std::max(0, std::min(left, most));
        const juce::Rectangle<int> area(x, y, w, h);
        y += h;
        left -= h;
        return area;
    };

    g.setColour(juce::Colours::white);
    g.setFont(font(16.0f, true));
    g.drawFittedText(text(shown.name), take(20), juce::Justification::centredLeft, 1, 0.7f);

    juce::String where = text(shown.library) + "  |  " + text(shown.category);
    if (!shown.subCategory.empty())
        where << " / " << text(shown.subCategory);
    g.setColour(juce::Colour(0xff4cc3f5));
    g.setFont(font(11.0f, false));
    g.drawFittedText(where, take(16), juce::Justification::centredLeft, 1, 0.8f);

    juce::String about = "Part " + juce::String(processor().editedPart() + 1);
    if (!shown.author.empty())
        about << "   |   by " << text(shown.author);
    if (hidden)
        about << "   |   hidden";
    g.setColour(juce::Colour(0xff98a0ae));
    g.drawFittedText(about, take(15), juce::Justification::centredLeft, 1, 0.8f);

    take(4);
    const juce::Rectangle<int> description = take(40);
    g.setColour(juce::Colour(0xd9dde2ea));
    g.drawFittedText(shown.description.empty() ? juce::String("No description.") : text(shown.description), description,
                     juce::Justification::topLeft, 4, 0.9f);

    g.setFont(font(10.0f, false));
    if (shown.tags.empty()) {
        g.setColour(juce::Colour(0x8098a0ae));
        g.drawText("No tags", x, description.getBottom(), w, 14, juce::Justification::topLeft, false);
        return;
    }
    const float right = static_cast<float>(x + w);
    const float bottom = static_cast<float>(infoText.getBottom());
    float cx = static_cast<float>(x);
    float cy = static_cast<float>(description.getBottom() + 2);
    for (const std::string& tag : shown.tags) {
        const juce::String t = text(tag);
        const float tw = g.getCurrentFont().getStringWidthFloat(t);
        const float chipW = std::ceil(tw) + 12.0f;
        if (cx + chipW > right) {
            cx = static_cast<float>(x);
            cy += 18.0f;
        }
        // Tested after the wrap, so a chip that would cross the bottom ends the list and later
        // tags are not shown. In a 148 px area the chips start at 97, and rows at 97, 115 and 133
        // fit exactly.
        if (cy + 15.0f > bottom)
            break;
        const bool mood = isMoodTag(tag);
        g.setColour(juce::Colour(mood ? 0x26ffb347 : 0x264cc3f5));
        g.fillRoundedRectangle(cx, cy, chipW, 15.0f, 7.0f);
        g.setColour(juce::Colour(mood ? 0xe6ffb347 : 0xe64cc3f5));
        g.drawText(t, juce::Rectangle<float>(cx, cy, chipW, 15.0f), juce::Justification::centred, false);
        // The chip is about 12 px wider than its text, so advancing by 16 leaves 3 to 4 px between
        // neighbours.
        cx += tw + 16.0f;
    }
}

void BrowserPage::paintLockText(juce::Graphics& g) const
{
    const SoundLock& lock = processor().soundLock();
    // Goes through the flag table by member pointer, so a flag added to that table counts here
    // without further changes.
    const bool any = std::any_of(std::begin(kSoundLockFlags), std::end(kSoundLockFlags),
                                 [&](const SoundLockFlag& f) { return lock.*(f.flag); });
    g.setFont(font(10.0f, false));
    g.setColour(juce::Colour(any ? 0xe6ffb347 : 0xff98a0ae));
    g.drawFittedText(any ? "Locked aspects of the current sound are kept while you browse other patches."
                         : "Lock aspects of the current sound to keep them while browsing other patches.",
                     lockText, juce::Justification::centredLeft, 2, 0.9f);
}

} // namespace orrery::ui
