#include "tests/support/ChooserDriver.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orrery::test {

namespace {

template <class Wanted>
Wanted* findChild(juce::Component& parent, const std::function<bool(Wanted&)>& accept = nullptr)
{
    for (juce::Component* child : parent.getChildren()) {
        if (auto* found = dynamic_cast<Wanted*>(child); found != nullptr && (!accept || accept(*found)))
            return found;
        if (auto* deeper = findChild<Wanted>(*child, accept))
            return deeper;
    }
    return nullptr;
}

juce::int64 eventTime = 0;

// Times of events a user makes: a double click's two clicks fall within the double-click time,
// and separate clicks do not.
juce::int64 nextEventTime(int stepMs)
{
    eventTime = std::max(eventTime + stepMs, juce::Time::currentTimeMillis());
    return eventTime;
}

} // namespace

juce::FileChooserDialogBox* ChooserDriver::openChooser()
{
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    return dynamic_cast<juce::FileChooserDialogBox*>(modal);
}

ChooserDriver::ChooserDriver(juce::FileChooserDialogBox& chooser)
    : box(chooser)
{
    browserComponent = findChild<juce::FileBrowserComponent>(box);
    // The browser's own box, not the one inside its folder list's combo box.
    if (browserComponent != nullptr)
        for (juce::Component* child : browserComponent->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                nameBox = editor;
    EXPECT_NE(browserComponent, nullptr);
    EXPECT_NE(nameBox, nullptr);
}

juce::TextButton* ChooserDriver::button(const juce::String& text) const
{
    return findChild<juce::TextButton>(box, [&](juce::TextButton& b) { return b.getButtonText() == text; });
}

bool ChooserDriver::waitForRow(const juce::File& file) const
{
    for (int i = 0; i < 500; ++i) {
        if (row(file) != nullptr)
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return false;
}

juce::Component* ChooserDriver::row(const juce::File& file) const
{
    auto* list = dynamic_cast<juce::FileListComponent*>(browserComponent->getDisplayComponent());
    if (list == nullptr)
        return nullptr;
    const juce::DirectoryContentsList& contents = list->directoryContentsList;
    for (int r = 0; r < contents.getNumFiles(); ++r)
        if (contents.getFile(r) == file) {
            list->scrollToEnsureRowIsOnscreen(r);
            juce::Component* item = list->getComponentForRowNumber(r);
            if (item == nullptr)
                return nullptr;
            // Shown where a click finds it: the list has taken in the rows its folder gave.
            const juce::Point<int> centre = list->getLocalPoint(item, item->getLocalBounds().getCentre());
            juce::Component* hit = list->getComponentAt(centre);
            return hit == item || item->isParentOf(hit) ? item : nullptr;
        }
    return nullptr;
}

void ChooserDriver::click(juce::Component& target, int clicks)
{
    juce::ComponentPeer* peer = target.getPeer();
    ASSERT_NE(peer, nullptr) << "the component is on no window";
    const juce::Point<float> at = peer->globalToLocal(target.getScreenBounds().getCentre().toFloat());
    // The mouse comes to the place first, as a user's does.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           nextEventTime(2000));
    for (int c = 0; c < clicks; ++c) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, nextEventTime(20));
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               nextEventTime(20));
    }
}

void ChooserDriver::pressKey(const juce::KeyPress& key) const
{
    juce::ComponentPeer* peer = box.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(key);
}

void ChooserDriver::pickRow(const juce::File& file) const
{
    auto* list = dynamic_cast<juce::Component*>(browserComponent->getDisplayComponent());
    ASSERT_NE(list, nullptr);
    for (int attempt = 0; attempt < 10 && !list->hasKeyboardFocus(true); ++attempt) {
        juce::Component* item = row(file);
        ASSERT_NE(item, nullptr) << "the list shows no row of " << file.getFullPathName();
        click(*item);
        EXPECT_TRUE(dispatchPosted());
    }
    ASSERT_TRUE(list->hasKeyboardFocus(true)) << "a click on a row gives the list the keyboard";
    EXPECT_EQ(browserComponent->getHighlightedFile(), file);
}

void ChooserDriver::typeName(const juce::String& text) const
{
    // The display tells the new window that it has the keyboard by an event of its own, which
    // may come after the first click and hand the keyboard to the window itself: the user clicks
    // into the box again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        click(*nameBox);
        if (nameBox->hasKeyboardFocus(false))
            break;
        EXPECT_TRUE(dispatchPosted());
    }
    ASSERT_TRUE(nameBox->hasKeyboardFocus(false)) << "a click into the file box gives it the keyboard";
    pressKey(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
    for (const juce::juce_wchar c : text)
        pressKey(juce::KeyPress(static_cast<int>(c), {}, c));
    EXPECT_EQ(nameBox->getText(), text);
    // The box tells the dialog of the change by a message of its own, posted by now.
    EXPECT_TRUE(dispatchPosted());
}

} // namespace orrery::test
