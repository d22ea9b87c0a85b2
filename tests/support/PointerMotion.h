#pragma once
// For programs that move the mouse over real windows on a virtual X display (xvfb-run). Moving
// the pointer with the framework's Desktop::setMousePosition warps it, and Xvfb sends no motion or
// crossing events for a warp, so windows never learn the mouse came or went. This moves it as a
// user's mouse does, through the XTEST extension, and waits until the server has sent the events.

namespace orrery::test {

// Moves the pointer to (x, y) on the screen; false without a display or the XTEST extension.
bool movePointerTo(int x, int y);

} // namespace orrery::test
