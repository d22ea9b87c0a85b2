/*
 * Drives a widget as a user, a pop-up window and a host would, and records what comes back.
 * Synthetic mouse events go straight into a component's handlers, with the press position, time,
 * buttons and click count kept between calls so that later drags and releases agree with their
 * press. A widget that asks the context for a menu or a text reaches the lambdas installed by
 * UiFixture's constructor, which keep the request and its callback until the test answers.
 * Callbacks are moved out of their member before they run, so one that opens another menu or
 * prompt doesn't have its new state overwritten.
 */
#include "tests/ui/UiTestKit.h"

namespace orrery::test {

// ---- Mouse ------------------------------------------------------------------------------------

Mouse::Mouse(juce::Component& target)
    : component(target)
{
}

// Takes the press position and time from the members, so handlers that measure distance or time
// since the press get real values. The five zeros are pressure, orientation, rotation and the two
// tilts.
juce::MouseEvent Mouse::event(juce::Point<float> at, juce::ModifierKeys mods, int clicks, bool dragged) const
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &component, &component, juce::Time::getCurrentTime(), downAt, downTime, clicks,
                            dragged);
}

void Mouse::enter()
{
    component.mouseEnter(event(component.getLocalBounds().getCentre().toFloat(), {}, 1, false));
}

void Mouse::exit()
{
    // A point outside the local bounds, so a handler that tests the position finds the pointer
    // gone.
    component.mouseExit(event({ -1.0f, -1.0f }, {}, 1, false));
}

void Mouse::press(float x, float y, juce::ModifierKeys mods, int clicks)
{
    // Set before the event is built, because event() reads downAt and downTime.
    downAt = { x, y };
    downTime = juce::Time::getCurrentTime();
    held = mods;
    clickCount = clicks;
    component.mouseDown(event(downAt, held, clickCount, false));
}

void Mouse::drag(float x, float y)
{
    component.mouseDrag(event({ x, y }, held, clickCount, true));
}

// The dragged flag compares the release point with the press point only: pressed at (5, 5),
// dragged to (9, 5) and released at (5, 5), it is false.
void Mouse::release(float x, float y)
{
    // The framework reports a release with the buttons as they were before it.
    component.mouseUp(event({ x, y }, held, clickCount, juce::Point<float>(x, y) != downAt));
    // Shift or Ctrl stay in the held state, the buttons don't; the next press replaces it all.
    held = held.withoutMouseButtons();
}

void Mouse::dragBy(float x, float y, float dx, float dy, juce::ModifierKeys mods)
{
    press(x, y, mods);
    constexpr int kSteps = 8;
    // Counts from 1 so that the last step lands on the release point: with dx = 40 the drags are
    // at x + 5, x + 10 and so on to x + 40.
    for (int s = 1; s <= kSteps; ++s)
        drag(x + dx * static_cast<float>(s) / kSteps, y + dy * static_cast<float>(s) / kSteps);
    release(x + dx, y + dy);
}

void Mouse::click(float x, float y, juce::ModifierKeys mods)
{
    press(x, y, mods);
    release(x, y);
}

void Mouse::doubleClick(float x, float y, const std::function<void()>& between)
{
    click(x, y);
    // The component is held by reference, so whatever runs here must leave it alive for the second
    // click.
    if (between)
        between();
    secondClick(x, y);
}

void Mouse::secondClick(float x, float y)
{
    press(x, y, kLeft, 2);
    release(x, y);
    component.mouseDoubleClick(event({ x, y }, {}, 2, false));
}

void Mouse::wheel(float deltaY, juce::ModifierKeys mods, float deltaX)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    component.mouseWheelMove(event(component.getLocalBounds().getCentre().toFloat(), mods, 1, false), details);
}

// ---- MenuPicker -------------------------------------------------------------------------------

void MenuPicker::install(ui::UiContext& ctx)
{
    // The lambda captures this picker, so it must outlive the context's use of it. A menu
    // presented while another is open replaces it, and the earlier handler is dropped uncalled.
    ctx.presentMenu = [this](const juce::PopupMenu& m, const juce::PopupMenu::Options& options,
                             std::function<void(int)> handler) {
        menu = m;
        menuOptions = options;
        onResult = std::move(handler);
        open = true;
    };
}

namespace {

void collect(const juce::PopupMenu& menu, const juce::String& path, std::vector<MenuEntry>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        if (item.subMenu != nullptr) {
            // A sub-menu adds no entry of its own, only a step in the path: "B" inside "A" gives
            // its items the path "A / B".
            collect(*item.subMenu, path.isEmpty() ? item.text : path + " / " + item.text, out);
            continue;
        }
        out.push_back({ path, item.text, item.itemID, item.isTicked, item.isSectionHeader });
    }
}

} // namespace

std::vector<MenuEntry> MenuPicker::entries() const
{
    std::vector<MenuEntry> out;
    collect(menu, {}, out);
    return out;
}

juce::StringArray MenuPicker::topLevel() const
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        out.add(it.getItem().isSeparator ? juce::String("---") : it.getItem().text);
    return out;
}

// Section headers are passed over, so a title with the same text as an item can't be picked. 0 is
// free to mean "none" because JUCE keeps it for a dismissed menu.
int MenuPicker::idOf(const juce::String& text, const juce::String& path) const
{
    for (const MenuEntry& e : entries())
        if (e.text == text && !e.header && (path.isEmpty() || e.path == path))
            return e.id;
    return 0;
}

void MenuPicker::choose(int id)
{
    auto handler = takeHandler();
    if (handler)
        handler(id);
}

void MenuPicker::chooseText(const juce::String& text, const juce::String& path)
{
    const int id = idOf(text, path);
    // Returns from this function on failure, so an unknown text isn't sent on as 0, which the
    // widget would read as a dismissal.
    ASSERT_NE(id, 0) << "no menu item " << text;
    choose(id);
}

std::function<void(int)> MenuPicker::takeHandler()
{
    open = false;
    // Leaves the member empty, so a second take, or a choose() with no menu open, does nothing.
    return std::exchange(onResult, nullptr);
}

// ---- TypedPrompt ------------------------------------------------------------------------------

void TypedPrompt::install(ui::UiContext& ctx)
{
    ctx.promptText = [this](const juce::String& t, const juce::String& m, const juce::String& text,
                            std::function<void(const juce::String&)> confirmed) {
        title = t;
        message = m;
        initialText = text;
        field = std::make_unique<juce::TextEditor>("v");
        field->setEscapeAndReturnKeysConsumed(false);  // as in an alert window: Return reaches its buttons
        field->setText(text, false);
        // With everything selected, the first key typed replaces the proposed text and the
        // following ones append to it.
        field->selectAll();
        onOk = std::move(confirmed);
        open = true;
    };
}

void TypedPrompt::type(const juce::String& keys)
{
    ASSERT_TRUE(open);
    for (const juce::juce_wchar c : keys)
        field->keyPressed(juce::KeyPress(static_cast<int>(c), {}, c));
}

void TypedPrompt::pressReturn()
{
    ASSERT_TRUE(open);
    // The field passes Return on to the window, whose OK button answers it.
    EXPECT_FALSE(field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    open = false;
    auto confirmed = std::exchange(onOk, nullptr);
    confirmed(field->getText());
}

// Drops the callback without calling it, unlike MenuPicker::dismiss(), which does call the
// handler, with 0.
void TypedPrompt::pressEscape()
{
    open = false;
    onOk = nullptr;
}

// ---- HostRecorder -----------------------------------------------------------------------------

void HostRecorder::audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // All three kinds go into one list in order of arrival, so a test can check that values fall
    // between a gesture's begin and end.
    events.push_back({ HostEvent::value, parameterIndex, newValue });
}

void HostRecorder::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.parameterInfoChanged)
        ++parameterInfoRequests;
}

void HostRecorder::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int parameterIndex)
{
    events.push_back({ HostEvent::begin, parameterIndex, 0.0f });
}

void HostRecorder::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int parameterIndex)
{
    events.push_back({ HostEvent::end, parameterIndex, 0.0f });
}

int HostRecorder::count(HostEvent::Kind kind) const
{
    int n = 0;
    for (const HostEvent& e : events)
        n += e.kind == kind ? 1 : 0;
    return n;
}

// ---- UiFixture --------------------------------------------------------------------------------

UiFixture::UiFixture()
    : proc(std::make_unique<OrreryProcessor>())
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    ctx.port = &port.emplace(*proc);
    ctx.notify = [this](const juce::String& message) { notices.add(message); };
    ctx.showPage = [this](const juce::String& page) { pagesShown.add(page); };
    menus.install(ctx);
    prompt.install(ctx);
    proc->addListener(&host);
}

UiFixture::~UiFixture()
{
    // The recorder is declared after the processor and so is destroyed before it; it must stop
    // listening first.
    proc->removeListener(&host);
    // JUCE keeps only a pointer to the default look-and-feel, so it is reset before the member
    // goes.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// The slot isn't range-checked. The returned index is the one HostRecorder stores as hostParam, so
// the two can be compared directly.
int UiFixture::bindAutomation(int slot, int index)
{
    BridgeParam& p = *proc->autoParams[static_cast<std::size_t>(slot)];
    p.boundIndex.store(index);
    return p.getParameterIndex();
}

// Starts at 1 because type 0 is the empty "None" entry; -1 means that no type matches.
int firstTypeWhere(const std::function<bool(const fx::FxTypeInfo&)>& pred)
{
    for (int i = 1; i < fx::fxTypeCount(); ++i)
        if (pred(fx::getFxTypeInfo(i)))
            return i;
    return -1;
}

} // namespace orrery::test
