// Focus, activation, capture, the input state as the program reads it, cursors and the caret.

#include "platform/user/wm_state.h"

#include <algorithm>
#include <cstdint>

namespace platform::user {

// Keeps the shared input state: active window, focus, capture, keys, cursor and the single caret.
// Activation and focus drive each other: SetFocus first activates the top-level window of its
// target, and activate sends WM_ACTIVATE, whose default handling calls SetFocus again. The
// messages sent on the way run window procedures that may destroy windows or move the activation,
// so handles are looked up again after a send before the work goes on.
void activate(HWND hwnd, WORD how) {
    WmState& s = state();
    const HWND old = s.active;
    if (old == hwnd) return;
    if (hwnd != 0 && find_window(hwnd) == nullptr) return;
    if (find_window(old) != nullptr) {
        send_internal(old, WM_NCACTIVATE, FALSE, 0);
        // The old window may have been destroyed while it handled WM_NCACTIVATE.
        if (find_window(old) != nullptr)
            send_internal(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    // If the new window went away while the old one was being told, the result is that no window
    // is active.
    if (hwnd != 0 && find_window(hwnd) == nullptr) hwnd = 0;
    // Set before the new window hears of it, so that a SetFocus made from its WM_ACTIVATE finds
    // the window already active and does not start a second activation.
    s.active = hwnd;
    if (hwnd == 0) {
        if (s.focus != 0) SetFocus(0);
        return;
    }
    raise_top_level(hwnd);
    send_internal(hwnd, WM_NCACTIVATE, TRUE, 0);
    // A handler may have destroyed this window or activated another; WM_ACTIVATE would then be out
    // of date.
    if (find_window(hwnd) == nullptr || s.active != hwnd) return;
    send_internal(hwnd, WM_ACTIVATE, how, MAKELPARAM(old, 0));
    // Keys must not go on to a window of another top-level window.
    if (s.active == hwnd && s.focus != 0 && !is_descendant(hwnd, s.focus)) SetFocus(0);
}

// Takes focus, capture, caret and activation away from a window and what lies in it. The focus of
// a child moves to its top-level window if that is not being destroyed; otherwise it is dropped.
void forget_window_input(HWND hwnd) {
    WmState& s = state();
    if (s.focus != 0 && is_descendant(hwnd, s.focus)) {
        Window* w = find_window(hwnd);
        const HWND top = top_level_of(hwnd);
        Window* tw = find_window(top);
        if (w != nullptr && !is_top_level(*w) && tw != nullptr && !tw->destroying) {
            SetFocus(top);
        } else {
            const HWND old = s.focus;
            // Cleared before the message, so that a GetFocus call in the handler already gives 0.
            s.focus = 0;
            if (find_window(old) != nullptr) send_internal(old, WM_KILLFOCUS, 0, 0);
        }
    }
    if (s.capture != 0 && is_descendant(hwnd, s.capture)) s.capture = 0;
    if (s.has_caret && is_descendant(hwnd, s.caret.owner)) DestroyCaret();
    if (s.active == hwnd && find_window(hwnd) == nullptr) s.active = 0;
}

// Picks the successor of a window: its owner if that is visible, enabled and not being destroyed,
// else the first such window in top_levels. With none, activate(0) leaves no window active and
// clears the focus.
void activate_next_after(HWND gone) {
    WmState& s = state();
    auto usable = [gone](HWND h) {
        Window* w = find_window(h);
        return h != gone && w != nullptr && !w->destroying && (w->style & WS_VISIBLE) &&
               (w->style & WS_DISABLED) == 0;
    };
    HWND next = 0;
    if (Window* g = find_window(gone); g != nullptr && usable(g->owner)) next = g->owner;
    if (next == 0) {
        for (HWND t : s.top_levels) {
            if (usable(t)) {
                next = t;
                break;
            }
        }
    }
    activate(next, WA_ACTIVE);
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

// Returns the previous focus, or 0 when the target is unknown, is being destroyed or vanishes
// during activation.
HWND SetFocus(HWND hwnd) {
    WmState& s = state();
    if (hwnd != 0) {
        Window* w = find_window(hwnd);
        if (w == nullptr || w->destroying) return 0;
        const HWND top = top_level_of(hwnd);
        if (s.active != top) activate(top, WA_ACTIVE);
        if (find_window(hwnd) == nullptr) return 0;
    }
    // Read after the activation, which may itself have moved the focus through WM_ACTIVATE.
    const HWND old = s.focus;
    if (old == hwnd) return old;
    if (find_window(old) != nullptr) send_internal(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd != 0 && find_window(hwnd) == nullptr) return old;
    s.focus = hwnd;
    if (hwnd != 0) {
        const HWND top = top_level_of(hwnd);
        // Recorded for controls but not for the top-level window itself, so focus on the bare
        // window does not wipe out the control to return to at the next activation.
        if (top != hwnd) find_window(top)->last_focus = hwnd;
        send_internal(hwnd, WM_SETFOCUS, old, 0);
    }
    return old;
}

HWND GetFocus() { return state().focus; }

HWND SetActiveWindow(HWND hwnd) {
    WmState& s = state();
    const HWND old = s.active;
    Window* w = find_window(hwnd);
    if (w == nullptr) return old;
    activate(top_level_of(hwnd), WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return state().active; }

HWND SetCapture(HWND hwnd) {
    WmState& s = state();
    const HWND old = s.capture;
    if (find_window(hwnd) != nullptr) s.capture = hwnd;
    return old;
}

void ReleaseCapture() { state().capture = 0; }

HWND GetCapture() { return state().capture; }

namespace {

// Down with the low bit set is 0x8001, returned as -32767; up with the low bit set is 1.
int key_bits(bool down, bool low) {
    // Bit 15 is the sign of the 16-bit answer, so both `< 0` and `& 0x8000` see a key down.
    return int(std::int16_t((down ? 0x8000 : 0) | (low ? 1 : 0)));
}

}  // namespace

int GetAsyncKeyState(int virtual_key) {
    host::notify_idle_call();
    if (virtual_key < 0 || virtual_key > 255) return 0;
    WmState& s = state();
    const auto k = std::size_t(virtual_key);
    const bool pressed = s.async_pressed[k];
    // Reading uses up the pressed mark: a second call reports it as 0 unless the key was pressed
    // again in between.
    s.async_pressed[k] = false;
    return key_bits(s.async_down[k], pressed);
}

int GetKeyState(int virtual_key) {
    if (virtual_key < 0 || virtual_key > 255) return 0;
    const WmState& s = state();
    const auto k = std::size_t(virtual_key);
    return key_bits(s.sync_down[k], s.sync_toggled[k]);
}

void GetCursorPos(POINT* point) {
    host::notify_idle_call();
    if (point != nullptr) *point = state().cursor;
}

HCURSOR LoadCursor(HINSTANCE instance, WORD id) {
    // The accepted ids serve as the cursor handles themselves, so nothing is allocated.
    if (instance != 0) return 0;  // the program has no cursors of its own
    return (id == IDC_ARROW || id == IDC_IBEAM || id == IDC_WAIT) ? HCURSOR(id) : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
    WmState& s = state();
    const HCURSOR old = s.cursor_shape;
    s.cursor_shape = cursor;
    return old;
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (find_window(hwnd) == nullptr) return FALSE;
    WmState& s = state();
    // There is one caret for the whole state, so a new one replaces a caret owned by another
    // window as well.
    if (s.has_caret) DestroyCaret();
    s.caret = Caret{};
    s.caret.owner = hwnd;
    s.caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    s.caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    s.caret.hide_level = 1;  // a new caret is hidden until shown
    s.has_caret = true;
    host::notify_drawn();
    return TRUE;
}

BOOL DestroyCaret() {
    WmState& s = state();
    if (!s.has_caret) return FALSE;
    s.has_caret = false;
    s.caret = Caret{};
    host::notify_drawn();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    WmState& s = state();
    if (!s.has_caret) return FALSE;
    s.caret.x = x;
    s.caret.y = y;
    host::notify_drawn();
    return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
    const WmState& s = state();
    if (!s.has_caret || pt == nullptr) return FALSE;
    *pt = POINT{s.caret.x, s.caret.y};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    WmState& s = state();
    if (!s.has_caret || (hwnd != 0 && hwnd != s.caret.owner)) return FALSE;
    // Hides are counted. A new caret is at 1; one HideCaret makes it 2, and two ShowCaret calls
    // are then needed to reach 0. Further shows leave it at 0. A zero hwnd stands for whichever
    // window owns the caret.
    if (s.caret.hide_level > 0) s.caret.hide_level--;
    host::notify_drawn();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    WmState& s = state();
    if (!s.has_caret || (hwnd != 0 && hwnd != s.caret.owner)) return FALSE;
    s.caret.hide_level++;
    host::notify_drawn();
    return TRUE;
}

void SetCaretBlinkTime(UINT ms) {
    // A period of 0 is raised to 1, so the stored period is never zero.
    state().blink_ms = ms == 0 ? 1 : ms;
    host::notify_drawn();  // the blink's phase follows the period
}

UINT GetCaretBlinkTime() { return state().blink_ms; }

}  // namespace platform
