#pragma once
// What the window system has sent the program so far (the window moved, resized, closed), taken in
// at once. The framework takes such events in when its event loop sees the display's connection
// readable; an event the display library had already read off the connection, while answering
// some other request (a paint's completion check, the mouse's position), waits in the library's
// queue until something more arrives there. A quit asked for by a signal comes by another way
// (QuitSignals' pipe), so a window moved just before it could still be at its old place as the
// window's settings are written. A close by the window's button comes through the display after
// the move, so it never meets this.
//
// Threads: the message thread.

namespace orrery::standalone {

// Asks the window system for everything it has done so far, then hands every event it sent to
// the windows, as the event loop would. Does nothing where there is no display.
void takeInWindowSystemEvents();

} // namespace orrery::standalone
