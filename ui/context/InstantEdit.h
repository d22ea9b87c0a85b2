#pragma once
// The edit an input that spans time makes in one instant at its end (a double-click's reset or
// centring): made only on what the input's start named, as a drag's move is, inside the host's
// gesture on every host parameter it writes.
//
// Threads: message thread only. The host hears of the gestures' begin and end with the session
// free; the words that say why the edit was not made are the last the status line is told.
#include "ui/context/Named.h"

#include <functional>
#include <vector>

namespace orrery::ui {

struct UiContext;

// `act` in one edit of the session while `named` is still what it named (UiContext::actOn: else
// the status line says the `action` was not made and why, `during` naming the input), inside the
// host's gesture on the host parameter bound to each of `params` (flat indexes). True when it ran.
bool editInGesture(UiContext& ctx, const Named& named, const juce::String& action, const juce::String& during,
                   const std::vector<int>& params, const std::function<void()>& act);

} // namespace orrery::ui
