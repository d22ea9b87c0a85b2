#pragma once
// For programs that open real windows on a virtual X display (xvfb-run), where no window manager
// runs. The framework looks up some of a window manager's atoms only if they exist; without them
// it sends requests with atom 0, which X refuses, ending the program. This makes them, as a window
// manager would, on a connection held for the rest of the run so the display keeps them.

namespace orrery::test {

// True when there is an X display (and the atoms exist on it). Made once; later calls only answer.
bool onDisplayWithWindowManagerAtoms();

// The first base of a fixture whose editor opens windows: the framework reads the atoms once,
// when it first opens the display, so they must exist before the fixture's editor is built.
struct WindowManagerAtomsFirst {
    WindowManagerAtomsFirst() { onDisplayWithWindowManagerAtoms(); }
};

// Moves the top-level window `nativeHandle` (a ComponentPeer's) to `x`, `y` on the display, as a
// window manager does for a user who drags it: from a connection of its own, which has waited
// until the server has done it. False where there is no display.
bool moveWindowAsAWindowManagerDoes(void* nativeHandle, int x, int y);

} // namespace orrery::test
