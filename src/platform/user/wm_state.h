#pragma once
// The window manager's own bookkeeping: classes, windows, the queues, focus, activation,
// capture, the input state and the caret. Shared by the files of user/; nothing outside
// user/ includes this.
//
// Window procedures run re-entrantly inside almost every call here, and may destroy any
// window or throw (the program's termination unwinds through us). So nothing keeps a
// Window* or an iterator across a call into a window procedure: handles are looked up again.

#include "platform/gdi/surface.h"
#include "platform/host.h"
#include "platform/user/user.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::user {

struct WindowClass {
    std::string name;  // as registered; looked up without regard to case
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;  // a brush, or a system colour index + 1
    std::vector<BYTE> extra;
    int cb_wnd_extra = 0;
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = 0;  // children only
    HWND owner = 0;   // top-level windows created with a parent
    WORD id = 0;
    HINSTANCE instance = 0;
    std::string text;
    RECT rect{};  // outer rectangle: parent's client coordinates, screen for top-level windows
    std::vector<BYTE> extra;
    std::vector<HWND> children;  // creation order, which is also their z-order (first on top)

    // Painting. The update region is kept as its bounding rectangle, client coordinates.
    bool has_update = false;
    RECT update{};
    bool erase_pending = false;
    bool nc_active = false;      // the frame shows the window as active (WM_NCACTIVATE)
    bool frame_pending = false;  // the non-client frame must be drawn before the next paint
    bool in_paint = false;
    RECT paint_rect{};  // while in_paint: what BeginPaint lets the window draw on
    HDC own_dc = 0;     // CS_OWNDC windows
    std::unique_ptr<gdi::Surface> surface;  // top-level windows: what the screen shows of them

    HWND last_focus = 0;  // top-level windows: the control that had the focus last
    bool destroying = false;
    bool created = false;  // WM_CREATE has been answered
    int scroll_min[2] = {0, 0};
    int scroll_max[2] = {0, 0};
};

// An event of the input queue, with the modifier keys as they were when it happened.
struct QueuedInput {
    host::InputEvent event;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    WORD mouse_keys = 0;    // MK_ bits once the event has happened
    bool was_down = false;  // key events: the key was already down before this event
    // PeekMessage or GetMessage looked at it and found it was not for its filter: it does not
    // count as new input that a waiting device should wake the program for.
    bool passed_over = false;
};

// A key-down message made from the input queue, remembered so that TranslateMessage can
// find the character the device said it types.
struct KeyRecord {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    int ch = 0;
    bool shift = false;
    bool ctrl = false;
};

struct Caret {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int hide_level = 1;  // shown while 0
};

struct LastClick {
    HWND hwnd = 0;
    int button = -1;
    DWORD time = 0;
    POINT pt{};
};

struct WmState {
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM next_atom = 0xC000;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> top_levels;  // z-order, topmost first
    HWND next_handle = 0;

    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    std::deque<KeyRecord> recent_keys;

    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;

    // The input state as the hardware has it (async) and as of the last input message taken
    // (sync: what GetKeyState reports while that message is handled).
    std::array<bool, 256> async_down{};
    std::array<bool, 256> async_pressed{};  // pressed since the last GetAsyncKeyState
    std::array<bool, 256> sync_down{};
    std::array<bool, 256> sync_toggled{};
    POINT cursor{};
    HCURSOR cursor_shape = 0;

    Caret caret;
    UINT blink_ms = 500;
    bool has_caret = false;

    LastClick last_click;
    MSG last_msg{};

    // A top-level window moved by its caption: from a left press on the caption until the
    // button comes up, the mouse moves the window and reaches no window procedure.
    struct CaptionDrag {
        HWND hwnd = 0;
        POINT grab{};    // where the press was
        POINT origin{};  // the window's top-left corner then
    } drag;

    // InSendMessage: TRUE while the innermost call into a window procedure is a message
    // sent by the platform on behalf of another task.
    std::vector<bool> send_from_other_task;

    bool shutdown_done = false;
    bool controls_registered = false;

    std::map<HDC, HWND> common_dcs;  // DCs from GetDC or BeginPaint, not yet released
    std::map<int, HBRUSH> sys_brushes;
};

// The desktop: a window of its own handle that holds every top-level window.
constexpr HWND DESKTOP_HWND = 0x0020;
constexpr HWND FIRST_HWND = 0x0100;
constexpr HWND LAST_HWND = 0x0EFF;

WmState& state();
void ensure_ready();  // registers the system classes on first use

Window* find_window(HWND hwnd);
WindowClass* find_class(const char* name);
bool is_descendant(HWND ancestor, HWND hwnd);  // also true for hwnd == ancestor
HWND top_level_of(HWND hwnd);
bool is_top_level(const Window& w);
bool visible_chain(HWND hwnd);  // the window and all its ancestors are visible

// Geometry (nonclient.cpp).
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Insets frame_insets(const Window& w);
bool has_caption(DWORD style);
RECT screen_rect(HWND hwnd);  // outer rectangle, screen coordinates
RECT client_screen_rect(HWND hwnd);
RECT client_rect_of(const Window& w);  // (0, 0, width, height)
void draw_frame(HWND hwnd);            // the non-client area, in the platform's look
LRESULT default_hit_test(HWND hwnd, POINT screen_pt);
std::uint32_t sys_pixel(int colour_index);

// The window under a screen point, as the mouse finds it: hidden and disabled windows and
// those that answer WM_NCHITTEST with HTTRANSPARENT are passed over (window_data.cpp).
HWND window_at(POINT pt, LRESULT* hit);
void show_window_now(HWND hwnd, bool activate_it);  // windows.cpp

// Painting (paint.cpp).
void refresh_dc_targets(HWND top);  // after a move, resize or visibility change
void release_window_dcs(HWND hwnd);
void erase_now(HWND hwnd);       // WM_NCPAINT and WM_ERASEBKGND at once; update kept
void erase_tree_now(HWND hwnd);  // the window and its visible children, parents first
void invalidate_client(HWND hwnd, const RECT* rect, bool erase);
void expose_below(HWND hwnd, const RECT& screen_area);
// Puts a top-level window in front of the others, with the shown windows it owns (directly or
// through others) still in front of it. A window keeps no picture of what other windows
// covered of it: those parts are invalidated, and erased at its next BeginPaint.
void raise_top_level(HWND hwnd);
// The same order without exposing anything (a window that is being shown is erased whole).
void bring_to_front(HWND hwnd);
HWND find_paint_window(HWND filter);
void make_top_surface(Window& w);
// Where a DC of the window draws: its client area within its ancestors', narrowed to
// `client_clip` (client coordinates) when given. Empty while a child is hidden.
gdi::Target target_for(HWND hwnd, const RECT* client_clip);

// Focus and activation (focus.cpp).
void activate(HWND hwnd, WORD how);
void forget_window_input(HWND hwnd);  // the window is going: focus, capture, caret, active
void activate_next_after(HWND gone);

// Messages (queue.cpp).
LRESULT send_internal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void drop_messages_for(HWND hwnd);

int rect_width(const RECT& r);
int rect_height(const RECT& r);
bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);
RECT rect_offset(const RECT& r, int dx, int dy);
bool rect_contains(const RECT& r, POINT p);

}  // namespace platform::user
