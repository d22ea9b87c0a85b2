#pragma once
// For programs that measure real windows on a virtual X display (xvfb-run). Xvfb's only mode has
// no timings, so it reports no refresh rate, and no window manager publishes the work area, without
// which the framework does not read the display's modes at all: its windows then refresh at a
// fallback rate (100 Hz) that no real display runs at. This gives the display what a desktop has: a
// mode of the screen's size refreshing at `hz` on its output, in use, and the work area published,
// on a connection held for the rest of the run (the server drops a client's modes when it leaves).
// Call it before the framework opens the display, which reads the displays once.

namespace orrery::test {

// True when the display's output now runs a mode at `hz` and the work area is published. False
// (and nothing changed) without a display or where the server refuses the mode. Made once: later
// calls only answer whether the first one succeeded.
bool giveDisplayRefreshRate(int hz);

} // namespace orrery::test
