#include "ui/pages/help/HelpPage.h"

#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/help/HelpTopics.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr juce::uint32 kListBackground = 0xff121417;
constexpr juce::uint32 kDimText = 0xff98a0ae;
constexpr juce::uint32 kText = 0xffdde2ea;
constexpr juce::uint32 kSelectedRow = 0xff1d6f99;
const char* const kNoMatch = "No topic matches your search.";

// A row of the topic list: the category at kRowMargin, the title at kTitleX, and the row's margin
// kept clear on the right as on the left.
constexpr int kRowMargin = 8;
constexpr int kTitleX = 100;
constexpr int kNarrowestList = 300;  // the list panel's width when every title fits in it
constexpr int kListInset = 16;       // the list panel's width less the list's

juce::Font titleFont() { return font(12.5f, false); }

// The list panel's width at which the widest title, at its full width, ends the row's margin short
// of the list's right edge, its scroll bar beside it.
int listPanelWidthForTitles(int scrollBarWidth)
{
    float widest = 0.0f;
    for (const HelpTopic& topic : kTopics)
        widest = std::max(widest, titleFont().getStringWidthFloat(topic.title));
    const int needed = kTitleX + static_cast<int>(std::ceil(widest)) + kRowMargin + scrollBarWidth + kListInset;
    return std::max(kNarrowestList, needed);
}

} // namespace

HelpPage::HelpPage(UiContext& context)
    : Page(context)
{
    searchBox.setMultiLine(false);
    searchBox.setTextToShowWhenEmpty("Search the reference...", juce::Colour(kDimText));
    searchBox.onTextChange = [this] { filter(); };
    addAndMakeVisible(searchBox);

    bodyBox.setMultiLine(true, true);
    bodyBox.setReadOnly(true);
    bodyBox.setCaretVisible(false);
    bodyBox.setScrollbarsShown(true);
    bodyBox.setFont(font(14.0f, false));
    bodyBox.setColour(juce::TextEditor::backgroundColourId, juce::Colour(kListBackground));
    addAndMakeVisible(bodyBox);

    topicList.setModel(this);
    topicList.setRowHeight(24);
    topicList.setColour(juce::ListBox::backgroundColourId, juce::Colour(kListBackground));
    addAndMakeVisible(topicList);

    filter();
}

HelpPage::~HelpPage()
{
    topicList.setModel(nullptr);
}

void HelpPage::filter()
{
    juce::StringArray tokens;
    tokens.addTokens(searchBox.getText().toLowerCase(), " ", "");
    tokens.removeEmptyStrings();

    visible.clear();
    for (int t = 0; t < kNumHelpTopics; ++t) {
        const juce::String text =
            (juce::String(kTopics[t].category) + " " + kTopics[t].title + " " + kTopics[t].body).toLowerCase();
        if (std::all_of(tokens.begin(), tokens.end(), [&text](const juce::String& token) { return text.contains(token); }))
            visible.push_back(t);
    }
    topicList.updateContent();
    topicList.repaint();

    if (visible.empty()) {
        selected = -1;
        bodyBox.setText(kNoMatch, false);
    } else {
        selected = visible.front();
        bodyBox.setText(kTopics[selected].body, false);
    }
    repaint();
    topicList.selectRow(0);
}

int HelpPage::getNumRows()
{
    return static_cast<int>(visible.size());
}

void HelpPage::selectedRowsChanged(int row)
{
    if (row < 0 || row >= static_cast<int>(visible.size()))
        return;
    selected = visible[static_cast<std::size_t>(row)];
    bodyBox.setText(kTopics[selected].body, false);
    repaint();
}

void HelpPage::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= static_cast<int>(visible.size()))
        return;
    const HelpTopic& topic = kTopics[visible[static_cast<std::size_t>(row)]];
    if (rowIsSelected)
        g.fillAll(juce::Colour(kSelectedRow));
    g.setColour(juce::Colour(kDimText));
    g.setFont(font(9.5f, true));
    g.drawText(juce::String(topic.category).toUpperCase(), kRowMargin, 0, kTitleX - 2 - kRowMargin, height,
               juce::Justification::centredLeft, true);
    g.setColour(rowIsSelected ? juce::Colours::white : juce::Colour(kText));
    g.setFont(titleFont());
    g.drawFittedText(topic.title, kTitleX, 0, std::max(0, width - kTitleX - kRowMargin), height, juce::Justification::centredLeft,
                     1, 0.8f);
}

void HelpPage::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff393b41));
    drawPanel(g, listPanel, "Reference Guide", juce::Colour(kText));
    const juce::String title =
        selected >= 0 ? juce::String(kTopics[selected].category) + "  /  " + kTopics[selected].title : juce::String();
    drawPanel(g, bodyPanel, title, juce::Colour(kText));
}

void HelpPage::resized()
{
    const int A = std::max(0, getWidth() - 12);
    const int B = std::max(0, getHeight() - 12);
    // The list is as wide as its longest title needs (never narrower than kNarrowestList), so that
    // every title reads whole; the body takes the rest.
    const int listWidth = std::min(A, listPanelWidthForTitles(topicList.getViewport()->getScrollBarThickness()));
    listPanel = { 6, 6, listWidth, B };
    const int g = std::min(A - listWidth, 6);
    bodyPanel = { 6 + listWidth + g, 6, A - listWidth - g, B };
    const int r = std::max(0, getHeight() - 46);
    const int s = std::min(r, 26);
    searchBox.setBounds(14, 32, std::max(0, listWidth - 16), s);
    const int g2 = std::min(r - s, 6);
    topicList.setBounds(14, 32 + s + g2, std::max(0, listWidth - 16), r - s - g2);
    bodyBox.setBounds(bodyPanel.getX() + 10, 36, std::max(0, bodyPanel.getWidth() - 20), std::max(0, B - 40));
}

} // namespace orrery::ui
