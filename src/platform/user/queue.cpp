// The message queue: sent and posted messages, the input queue that becomes messages only
// when the program takes them, WM_PAINT, translation of keys into characters, and the
// platform shut-down.
//
// What PeekMessage finds, in this order:
//   1. posted messages (PostMessage, characters made by TranslateMessage, WM_QUIT);
//   2. raw input, resolved at that moment: keys to the focus (no focus: the active window,
//      as WM_SYSKEY*), mouse to the capture window or to the window under the cursor;
//   3. WM_PAINT for the first window with an update region, parents before children;
// each filtered by the window (and its descendants) and the message range.

#include "platform/kernel/kernel.h"
#include "platform/user/wm_state.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

namespace platform::user {
namespace {

// Marks, for InSendMessage, whether the window procedure now running was called on behalf of
// another task. Popped also when the procedure throws.
class SendScope {
public:
    explicit SendScope(bool other_task) { state().send_from_other_task.push_back(other_task); }
    ~SendScope() {
        auto& v = state().send_from_other_task;
        if (!v.empty()) v.pop_back();
    }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;
};

LRESULT call_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool other_task) {
    Window* w = find_window(hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    const WNDPROC proc = w->proc;
    SendScope scope(other_task);
    return proc(hwnd, message, wParam, lParam);
}

bool in_range(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool for_window(HWND target, HWND filter) {
    return filter == 0 || target == 0 || is_descendant(filter, target);
}

enum class Route { Deliver, NonClient, Drag, Drop };

struct Resolved {
    Route route = Route::Drop;
    MSG msg{};
    HWND top = 0;  // the top-level window a press lands on
    LRESULT hit = HTCLIENT;
    bool dblclk = false;
};

constexpr UINT BUTTON_DOWN[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr int BUTTON_VK[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
constexpr DWORD DOUBLE_CLICK_MS = 500;

bool is_key(host::InputKind k) {
    return k == host::InputKind::KeyDown || k == host::InputKind::KeyUp;
}

int button_index(int b) { return b < 0 || b > 2 ? 0 : b; }

Resolved resolve_key(const QueuedInput& q) {
    WmState& s = state();
    Resolved r;
    const host::InputEvent& e = q.event;
    // The system keys: Alt itself, F10 (which opens the menu bar), and any key with Alt held
    // but not Ctrl (Ctrl+Alt types characters on many layouts).
    bool sys = (q.alt && !q.ctrl) || e.vk == VK_MENU || e.vk == VK_F10;
    HWND target = find_window(s.focus) != nullptr ? s.focus : 0;
    if (target == 0) {
        target = find_window(s.active) != nullptr ? s.active : 0;
        sys = true;
    }
    if (target == 0) return r;
    const bool down = e.kind == host::InputKind::KeyDown;
    const int scan = e.scan != 0 ? e.scan : host::scan_code_for(e.vk);
    DWORD lp = 1u | (DWORD(scan & 0xFF) << 16);
    if (q.alt) lp |= 1u << 29;
    if (down) {
        if (q.was_down) lp |= 1u << 30;
    } else {
        lp |= (1u << 30) | (1u << 31);
    }
    r.route = Route::Deliver;
    r.msg.hwnd = target;
    r.msg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    r.msg.wParam = WPARAM(e.vk);
    r.msg.lParam = LPARAM(lp);
    r.msg.time = e.time;
    r.msg.pt = s.cursor;
    return r;
}

bool makes_double_click(const QueuedInput& q, HWND target) {
    const WmState& s = state();
    Window* w = find_window(target);
    if (w == nullptr || (w->cls->style & CS_DBLCLKS) == 0) return false;
    const LastClick& c = s.last_click;
    const int half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return c.hwnd == target && c.button == button_index(q.event.button) &&
           q.event.time - c.time <= DOUBLE_CLICK_MS && std::abs(q.event.pt.x - c.pt.x) <= half_x &&
           std::abs(q.event.pt.y - c.pt.y) <= half_y;
}

Resolved resolve_mouse(const QueuedInput& q) {
    WmState& s = state();
    Resolved r;
    const host::InputEvent& e = q.event;
    if (s.drag.hwnd != 0) {
        if (IsWindowVisible(s.drag.hwnd) && IsWindowEnabled(s.drag.hwnd)) {
            r.route = Route::Drag;
            return r;
        }
        s.drag = {};  // the window went away, or was disabled, in the middle of the move
    }
    HWND target = 0;
    LRESULT hit = HTCLIENT;
    if (find_window(s.capture) != nullptr) {
        target = s.capture;
    } else {
        target = window_at(e.pt, &hit);
    }
    if (target == 0) return r;
    r.top = top_level_of(target);
    Window* tw = find_window(r.top);
    if (tw == nullptr || (tw->style & WS_DISABLED)) {
        r.top = 0;
        return r;  // a disabled window takes no mouse input
    }
    r.msg.hwnd = target;
    r.msg.time = e.time;
    r.msg.pt = e.pt;
    if (hit != HTCLIENT) {
        r.route = Route::NonClient;
        r.hit = hit;
        return r;
    }
    const RECT c = client_screen_rect(target);
    const int x = e.pt.x - c.left;
    const int y = e.pt.y - c.top;
    r.msg.lParam = MAKELPARAM(WORD(std::int16_t(x)), WORD(std::int16_t(y)));
    r.msg.wParam = q.mouse_keys;
    const int b = button_index(e.button);
    switch (e.kind) {
    case host::InputKind::MouseMove:
        r.msg.message = WM_MOUSEMOVE;
        break;
    case host::InputKind::ButtonDown:
        r.dblclk = makes_double_click(q, target);
        r.msg.message = BUTTON_DOWN[b] + (r.dblclk ? 2 : 0);
        break;
    default:
        r.msg.message = BUTTON_DOWN[b] + 1;
        break;
    }
    r.route = Route::Deliver;
    return r;
}

Resolved resolve(const QueuedInput& q) {
    return is_key(q.event.kind) ? resolve_key(q) : resolve_mouse(q);
}

// The event leaves the input queue: what GetKeyState reports follows it.
void apply_sync_state(const QueuedInput& q) {
    WmState& s = state();
    const host::InputEvent& e = q.event;
    int vk = -1;
    bool down = false;
    switch (e.kind) {
    case host::InputKind::KeyDown:
        vk = e.vk;
        down = true;
        break;
    case host::InputKind::KeyUp:
        vk = e.vk;
        break;
    case host::InputKind::ButtonDown:
        vk = BUTTON_VK[button_index(e.button)];
        down = true;
        break;
    case host::InputKind::ButtonUp:
        vk = BUTTON_VK[button_index(e.button)];
        break;
    default:
        break;
    }
    if (vk < 0 || vk > 255) return;
    const auto k = std::size_t(vk);
    if (down && !s.sync_down[k]) s.sync_toggled[k] = !s.sync_toggled[k];
    s.sync_down[k] = down;
}

void remember_key(const QueuedInput& q, const MSG& m) {
    WmState& s = state();
    KeyRecord k;
    k.hwnd = m.hwnd;
    k.message = m.message;
    k.wParam = m.wParam;
    k.lParam = m.lParam;
    k.time = m.time;
    k.ch = q.event.ch;
    k.shift = q.shift;
    k.ctrl = q.ctrl;
    s.recent_keys.push_back(k);
    while (s.recent_keys.size() > 64) s.recent_keys.pop_front();
}

// The window under a caption drag follows the mouse. Some of its caption stays on the screen,
// so that it can always be taken back.
void follow_drag(POINT pt) {
    WmState& s = state();
    RECT rc;
    GetWindowRect(s.drag.hwnd, &rc);
    constexpr int KEEP = 24;  // pixels of the caption kept on the screen
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    int x = s.drag.origin.x + pt.x - s.drag.grab.x;
    int y = s.drag.origin.y + pt.y - s.drag.grab.y;
    x = std::clamp(x, KEEP - w, GetSystemMetrics(SM_CXSCREEN) - KEEP);
    y = std::clamp(y, 0, GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION));
    if (x != rc.left || y != rc.top) MoveWindow(s.drag.hwnd, x, y, w, h, TRUE);
}

// Side effects of taking an input message: a press activates the window it lands on, even
// if the program then throws the message away; a press on a caption starts a move.
void took_input(const QueuedInput& q, const Resolved& r) {
    WmState& s = state();
    apply_sync_state(q);
    if (r.route == Route::Drag) {
        if (q.event.kind == host::InputKind::MouseMove) follow_drag(q.event.pt);
        if (q.event.kind == host::InputKind::ButtonUp && q.event.button == 0) {
            follow_drag(q.event.pt);
            s.drag = {};
        }
        return;
    }
    if (q.event.kind == host::InputKind::ButtonDown) {
        if (r.route == Route::Deliver && !r.dblclk) {
            s.last_click =
                LastClick{r.msg.hwnd, button_index(q.event.button), q.event.time, q.event.pt};
        } else {
            s.last_click = LastClick{};
        }
        if (r.top != 0 && s.active != r.top && find_window(r.top) != nullptr)
            activate(r.top, WA_CLICKACTIVE);
        if (r.route == Route::NonClient && r.hit == HTCAPTION && q.event.button == 0 &&
            r.msg.hwnd == r.top && s.active == r.top && s.capture == 0) {
            RECT rc;
            GetWindowRect(r.top, &rc);
            s.drag = {r.top, q.event.pt, POINT{rc.left, rc.top}};
        }
    }
    if (r.route == Route::Deliver && q.event.kind == host::InputKind::KeyDown)
        remember_key(q, r.msg);
}

bool take_posted(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    auto& posted = state().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!in_range(it->message, first, last) || !for_window(it->hwnd, filter)) continue;
        out = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

bool take_input(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    WmState& s = state();
    std::size_t i = 0;
    while (i < s.input.size()) {
        const QueuedInput q = s.input[i];
        const Resolved r = resolve(q);  // may call window procedures (WM_NCHITTEST)
        if (i >= s.input.size()) break;
        if (r.route != Route::Deliver) {
            // Nobody takes it (or it fell on a frame): it goes when the program removes input.
            if (!remove) {
                ++i;
                continue;
            }
            s.input.erase(s.input.begin() + std::ptrdiff_t(i));
            took_input(q, r);
            continue;
        }
        if (!in_range(r.msg.message, first, last) || !for_window(r.msg.hwnd, filter)) {
            ++i;
            continue;
        }
        out = r.msg;
        if (remove) {
            s.input.erase(s.input.begin() + std::ptrdiff_t(i));
            took_input(q, r);
        }
        return true;
    }
    return false;
}

bool take_paint(MSG& out, HWND filter, UINT first, UINT last) {
    if (!in_range(WM_PAINT, first, last)) return false;
    const HWND h = find_paint_window(filter);
    if (h == 0) return false;
    out = MSG{};
    out.hwnd = h;
    out.message = WM_PAINT;
    out.time = GetCurrentTime();
    out.pt = state().cursor;
    return true;
}

bool take(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    return take_posted(out, filter, first, last, remove) ||
           take_input(out, filter, first, last, remove) || take_paint(out, filter, first, last);
}

// The device has asked to end the session: every top-level window is asked, told, and the
// program gets WM_QUIT. The program's own handling of WM_ENDSESSION may end the task by
// throwing; the shut-down is marked done first, so that nothing here runs twice.
void run_shutdown_if_requested() {
    WmState& s = state();
    if (s.shutdown_done || host::shutdown_reason() == host::ShutdownReason::None) return;
    s.shutdown_done = true;
    const std::vector<HWND> tops = s.top_levels;
    for (HWND t : tops) call_proc(t, WM_QUERYENDSESSION, 0, 0, true);
    for (HWND t : tops) call_proc(t, WM_ENDSESSION, TRUE, 0, true);
    PostQuitMessage(0);
}

bool is_letter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

int character_for(const MSG& m, int ch, bool shift, bool ctrl, bool alt) {
    const int vk = m.wParam;
    if (ch == 0) {
        switch (vk) {
        case VK_RETURN:
            ch = ctrl ? 10 : 13;
            break;
        case VK_BACK:
            ch = ctrl ? 127 : 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        case VK_SPACE:
            ch = ' ';
            break;
        case VK_CANCEL:
            ch = ctrl ? 3 : 0;
            break;
        default:
            if (vk >= 'A' && vk <= 'Z')
                ch = shift ? vk : vk + ('a' - 'A');
            else if (vk >= '0' && vk <= '9' && !shift)
                ch = vk;
            break;
        }
    }
    if (ctrl && !alt && ch >= 32) {
        if (!is_letter(ch)) return 0;  // Ctrl with anything but a letter types nothing
        ch &= 0x1F;
    }
    return ch > 255 ? 0 : ch;
}

}  // namespace

LRESULT send_internal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return call_proc(hwnd, message, wParam, lParam, false);
}

void drop_messages_for(HWND hwnd) {
    WmState& s = state();
    std::erase_if(s.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.recent_keys, [hwnd](const KeyRecord& k) { return k.hwnd == hwnd; });
}

}  // namespace platform::user

namespace platform::host {

using namespace platform::user;

void post_input(const InputEvent& event) {
    WmState& s = state();
    QueuedInput q;
    q.event = event;
    switch (event.kind) {
    case InputKind::KeyDown:
        if (event.vk > 0 && event.vk < 256) {
            q.was_down = s.async_down[std::size_t(event.vk)];
            s.async_down[std::size_t(event.vk)] = true;
            s.async_pressed[std::size_t(event.vk)] = true;
        }
        break;
    case InputKind::KeyUp:
        if (event.vk > 0 && event.vk < 256) s.async_down[std::size_t(event.vk)] = false;
        break;
    case InputKind::ButtonDown:
        s.cursor = event.pt;
        s.async_down[std::size_t(BUTTON_VK[button_index(event.button)])] = true;
        s.async_pressed[std::size_t(BUTTON_VK[button_index(event.button)])] = true;
        break;
    case InputKind::ButtonUp:
        s.cursor = event.pt;
        s.async_down[std::size_t(BUTTON_VK[button_index(event.button)])] = false;
        break;
    case InputKind::MouseMove:
        s.cursor = event.pt;
        break;
    }
    q.shift = s.async_down[VK_SHIFT];
    q.ctrl = s.async_down[VK_CONTROL];
    q.alt = s.async_down[VK_MENU];
    WORD mk = 0;
    if (s.async_down[VK_LBUTTON]) mk |= MK_LBUTTON;
    if (s.async_down[VK_RBUTTON]) mk |= MK_RBUTTON;
    if (s.async_down[VK_MBUTTON]) mk |= MK_MBUTTON;
    if (q.shift) mk |= MK_SHIFT;
    if (q.ctrl) mk |= MK_CONTROL;
    q.mouse_keys = mk;
    s.input.push_back(q);
}

// Input the program has not yet passed over: what a device waiting for GetMessage waits for.
bool input_pending() {
    for (const QueuedInput& q : state().input)
        if (!q.passed_over) return true;
    return false;
}

}  // namespace platform::host

namespace platform {

using namespace platform::user;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        const std::vector<HWND> tops = state().top_levels;
        for (HWND t : tops) send_internal(t, message, wParam, lParam);
        return 0;
    }
    return send_internal(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WmState& s = state();
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetCurrentTime();
    m.pt = s.cursor;
    if (hwnd == 0xFFFF) {
        for (HWND t : s.top_levels) {
            m.hwnd = t;
            s.posted.push_back(m);
        }
        return TRUE;
    }
    if (hwnd != 0 && find_window(hwnd) == nullptr) return FALSE;
    m.hwnd = hwnd;
    s.posted.push_back(m);
    return TRUE;
}

void deliver_pending_shutdown() {
    host::take_shutdown_signal();
    run_shutdown_if_requested();
}

bool shutdown_pending() {
    host::take_shutdown_signal();
    return !state().shutdown_done && host::shutdown_reason() != host::ShutdownReason::None;
}

ShutdownCause shutdown_cause() {
    host::take_shutdown_signal();
    switch (host::shutdown_reason()) {
    case host::ShutdownReason::Signal: {
        const int sig = host::shutdown_signal();
        const char* name = sig == SIGTERM  ? "SIGTERM"
                           : sig == SIGINT ? "SIGINT"
                           : sig == SIGHUP ? "SIGHUP"
                                           : nullptr;
        return {sig, name != nullptr ? name : "signal " + std::to_string(sig)};
    }
    case host::ShutdownReason::WindowClosed:
        return {0, "the window was closed"};
    case host::ShutdownReason::DisplayLost:
        return {0, "the display was lost"};
    case host::ShutdownReason::ScriptEnded:
        return {0, "the replay script ended"};
    case host::ShutdownReason::None:
        break;
    }
    return {};
}

void PostQuitMessage(int exit_code) { PostMessage(0, WM_QUIT, WPARAM(exit_code), 0); }

BOOL InSendMessage() {
    const auto& v = state().send_from_other_task;
    return !v.empty() && v.back() ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    ensure_ready();
    run_shutdown_if_requested();
    MSG m;
    if (take(m, hwnd, first, last, (remove & PM_REMOVE) != 0)) {
        if (msg != nullptr) *msg = m;
        state().last_msg = m;
        host::notify_message_taken();
        return TRUE;
    }
    // What is left was looked at and not taken: a device need not wake the program for it.
    for (QueuedInput& q : state().input) q.passed_over = true;
    host::notify_idle_call();
    return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    ensure_ready();
    for (;;) {
        run_shutdown_if_requested();
        MSG m;
        if (take(m, hwnd, first, last, true)) {
            if (msg != nullptr) *msg = m;
            state().last_msg = m;
            host::notify_message_taken();
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        WmState& s = state();
        for (QueuedInput& q : s.input) q.passed_over = true;
        host::Device* d = host::device();
        if (d == nullptr || s.shutdown_done) {
            // Nothing can ever arrive (no device, or the session is over and its WM_QUIT was
            // taken): waiting would hang the program, so it is told to quit.
            if (msg != nullptr) {
                *msg = MSG{};
                msg->message = WM_QUIT;
            }
            return FALSE;
        }
        d->wait();
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    WmState& s = state();
    int ch = 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    for (auto it = s.recent_keys.rbegin(); it != s.recent_keys.rend(); ++it) {
        if (it->hwnd == msg->hwnd && it->message == msg->message && it->wParam == msg->wParam &&
            it->lParam == msg->lParam && it->time == msg->time) {
            ch = it->ch;
            shift = it->shift;
            ctrl = it->ctrl;
            break;
        }
    }
    const bool alt = (DWORD(msg->lParam) & (1u << 29)) != 0;
    ch = character_for(*msg, ch, shift, ctrl, alt);
    if (ch == 0) return FALSE;
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = WPARAM(ch);
    s.posted.push_back(c);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (msg == nullptr || find_window(msg->hwnd) == nullptr) return 0;
    return call_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam, false);
}

DWORD GetMessageTime() { return state().last_msg.time; }

}  // namespace platform
