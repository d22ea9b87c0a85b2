#pragma once
// The reference guide's topics, in the order the HELP page lists them.
namespace orrery::ui {

struct HelpTopic {
    const char* category;
    const char* title;
    const char* body;  // plain text with line breaks
};

inline constexpr int kNumHelpTopics = 26;
extern const HelpTopic kTopics[kNumHelpTopics];

} // namespace orrery::ui
