#pragma once
// The seam between the window manager (user/) and the screen devices (screen/): raw input in,
// idle and wait notifications out, composing the screen, the window list for dumps, and the
// platform shut-down. The system's code never includes this header; the mains and tests do.

#include "platform/types.h"

#include <string>
#include <vector>

namespace platform::gdi {
struct Surface;
}

namespace platform::host {

// ---- raw input, as the hardware gives it ---------------------------------------------------
enum class InputKind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp };

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    int vk = 0;      // virtual key (keys)
    int scan = 0;    // PC scan code, set 1 (keys)
    int ch = 0;      // the character a KeyDown types (0: none); TranslateMessage makes WM_CHAR
    int button = 0;  // 0 left, 1 right, 2 middle (buttons)
    POINT pt{};      // screen position of the cursor (mouse events)
    DWORD time = 0;  // time stamp, milliseconds
};

// Puts an event into the input queue. The input state (keys down, the cursor, the buttons)
// changes at once, as hardware would; the message is made when the program takes it.
// Implemented by user/.
void post_input(const InputEvent& event);
bool input_pending();

// PC scan code for a virtual key (0 when there is none).
int scan_code_for(int vk);

// ---- the device that shows the screen and feeds input ----------------------------------------
class Device {
public:
    virtual ~Device() = default;
    // The program is idle: 8 calls in a row took no message (PeekMessage finding nothing,
    // GetAsyncKeyState, GetCursorPos). Runs the next script step or polls the live window.
    virtual void idle() = 0;
    // The program waits in GetMessage and nothing is queued: block until input arrives or a
    // shut-down is requested.
    virtual void wait() = 0;
    // Something was drawn on a window; the live device shows it within a frame.
    virtual void drawn() {}
    // MessageBeep was called.
    virtual void beep() {}
    // The desktop's clipboard, for a device that shares one with other programs: false when
    // this device has none (the platform then keeps the text for this session itself).
    virtual bool read_clipboard(std::string* /*text*/) { return false; }
    virtual bool write_clipboard(const std::string& /*text*/) { return false; }
};

void set_device(Device* device);  // nullptr: no device (tests that drive the queue directly)
Device* device();

// Called by user/ and gdi/ at the points above; they forward to the device, if any.
void notify_idle_call();      // one call that took no message; the 8th in a row calls idle()
void notify_message_taken();  // resets the idle count
void notify_drawn();
int beep_count();
void count_beep();  // counts a MessageBeep and lets the device sound it

// The clipboard's text: the device's, where it shares one with other programs, else a text
// kept for the session (empty at first, and again after reset_host).
std::string clipboard_text();
void set_clipboard_text(const std::string& text);

// ---- shut-down ---------------------------------------------------------------------------------
enum class ShutdownReason { None, WindowClosed, DisplayLost, Signal, ScriptEnded };
// The device asks the platform to end the session. At the next PeekMessage or GetMessage the
// platform sends WM_QUERYENDSESSION and then WM_ENDSESSION (wParam TRUE) to every top-level
// window and then posts WM_QUIT. `signal_number`: the signal that asked, for Signal.
void request_shutdown(ShutdownReason reason, int signal_number = 0);
ShutdownReason shutdown_reason();
// A shut-down signal has come in: only keeps its number (the first one's), as a signal handler
// may do no more.
void note_shutdown_signal(int signal_number);
void forget_shutdown_signal();
int shutdown_signal();  // the signal behind a Signal shut-down, else 0
// Requests the shut-down if a shut-down signal has come in since (the devices do it when they
// are polled; the platform, for a program that takes no messages for a long time); true when
// one has.
bool take_shutdown_signal();
// Forgets the idle count, the beeps and the shut-down request (reset_platform calls it; the
// device stays attached).
void reset_host();

// ---- what the devices read -------------------------------------------------------------------
// Draws the desktop, every visible top-level window in z-order and the caret into the screen.
void compose(gdi::Surface& screen);
// Milliseconds from now until the caret blinks next (shows or hides by itself), or -1 when
// there is no caret that could show: until then the composed screen only changes by drawing.
int ms_until_caret_blink();
// Where compose put the caret (clipped to what shows of its window; empty: nowhere), and
// whether it drew it, as of now.
RECT caret_on_screen(const gdi::Surface& screen, bool* shown);
// On a screen composed with the caret at `drawn_at`, `drawn` or not, and nothing drawn since:
// shows or hides the caret as the clock now wants it, setting `changed` to what that changed
// (empty: nothing). False, with the screen untouched, when the caret stands elsewhere now.
bool blink_caret(gdi::Surface& screen, const RECT& drawn_at, bool drawn, RECT* changed);

// A text drawn on a window's client area (not by a child), still shown as drawn.
struct DrawnTextInfo {
    RECT rect{};  // screen coordinates
    std::string text;
};

struct WindowInfo {
    HWND handle = 0;
    std::string class_name;
    std::string text;
    int id = 0;
    DWORD style = 0;
    RECT rect{};    // outer rectangle, screen coordinates
    RECT client{};  // client area, screen coordinates
    bool visible = false;
    bool enabled = false;
    int check = -1;                    // buttons: BM_GETCHECK; -1 for other classes
    std::vector<WindowInfo> children;  // creation order
    // Top-level windows: what has been drawn on the client area outside every visible child
    // with TextOut and is still shown, top to bottom and left to right (a graphics window's
    // texts, which no window text holds). The window dump leaves it out.
    std::vector<DrawnTextInfo> drawn;
};
std::vector<WindowInfo> window_tree();  // top-level windows, topmost first

// Forgets every window, class, message, object and setting: a fresh platform, for tests.
void reset_platform();

}  // namespace platform::host
