#include "platform/screen/x_connection.h"

#include "platform/host.h"

#include <SDL_syswm.h>

#include <dlfcn.h>

namespace platform::screen {

namespace {

bool g_lost = false;

// Called by Xlib inside the call that found the connection gone. The handlers only note it:
// the device stops drawing and the platform shuts the program down at its next message.
extern "C" int on_io_error(Display*) {
    g_lost = true;
    host::request_shutdown(host::ShutdownReason::DisplayLost);
    return 0;
}

// Returning from here, instead of Xlib's own exit(1), lets the program go on to its
// shut-down; Xlib marks the display dead, and its calls return at once from then on.
extern "C" void on_io_error_exit(Display*, void*) { g_lost = true; }

using SetIOErrorHandler = int (*(*)(int (*)(Display*)))(Display*);
using SetIOErrorExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);

}  // namespace

void watch_x_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Xlib that SDL loaded for its display, if it is loaded at all.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    auto set_exit =
        reinterpret_cast<SetIOErrorExitHandler>(::dlsym(xlib, "XSetIOErrorExitHandler"));
    auto set_handler = reinterpret_cast<SetIOErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    // An Xlib before 1.7 has no way to live on after the error: its own ending stands there.
    if (set_exit != nullptr && set_handler != nullptr) {
        set_handler(&on_io_error);
        set_exit(info.info.x11.display, &on_io_error_exit, nullptr);
    }
    ::dlclose(xlib);
}

bool x_connection_lost() { return g_lost; }

int x_connection_fd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace platform::screen
