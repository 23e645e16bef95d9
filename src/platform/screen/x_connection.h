#pragma once
// The X server going away ("X connection broken": the server ended, the window was killed) is a
// platform shut-down, as a closed window is: the program is asked, and ends through its
// termination sequence with everything it converted written. Xlib would otherwise end the
// process at once from inside whatever call found the connection gone.

#include <SDL.h>

namespace platform::screen {

// Installs Xlib's I/O-error path for the window's display, where the window is on X and the
// Xlib in use lets a program live on after the error. Does nothing elsewhere.
void watch_x_connection(SDL_Window* window);
// Whether the connection broke: nothing more may be asked of the display then.
bool x_connection_lost();
// The socket of the window's X connection, which becomes readable when events come in; -1
// where the window is not on X.
int x_connection_fd(SDL_Window* window);

}  // namespace platform::screen
