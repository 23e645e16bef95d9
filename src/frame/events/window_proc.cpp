// The one window procedure of every system window: it records events for the program's
// handler, fills the key buffer, paints fills and answers colour and close requests.

#include "frame/events/window_proc.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/task/runtime_error.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace zepra {

using namespace platform;

namespace {

// Each window of the frame's classes keeps the task it belongs to in its extra bytes (the
// classes give every window 30 of them): the frame hands the task to CreateWindow as the
// creation parameter, and the procedure stores it at WM_NCCREATE, the first message a window
// gets. A pointer takes two of the platform's 32-bit longs.
constexpr int TASK_EXTRA = 22;  // bytes 22 to 29

void keep_task(HWND hwnd, Task* task) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(task));
    SetWindowLong(hwnd, TASK_EXTRA, static_cast<LONG>(bits & 0xFFFFFFFFu));
    SetWindowLong(hwnd, TASK_EXTRA + 4, static_cast<LONG>(bits >> 32));
}

Task* task_of(HWND hwnd) {
    const auto low = static_cast<std::uint32_t>(GetWindowLong(hwnd, TASK_EXTRA));
    const auto high = static_cast<std::uint32_t>(GetWindowLong(hwnd, TASK_EXTRA + 4));
    return reinterpret_cast<Task*>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
}

constexpr const char* GRAPHICS_TAG = "gw";
constexpr const char* ALERT_TAG = "ab";

// Instance 0x2F with tag "gw" gives "002fgw". The width of 4 is only a minimum; the buffer has
// room for seven digits and the terminator.
std::string class_name(HINSTANCE instance, const char* tag) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(instance));
    return std::string(buf) + tag;
}

// A push button says so when asked what it wants of the dialog keys, as the dialog manager
// asks it: DLGC_DEFPUSHBUTTON for the default one, DLGC_UNDEFPUSHBUTTON for the others.
UINT push_button_code(HWND hwnd) {
    return static_cast<UINT>(SendMessage(hwnd, WM_GETDLGCODE, 0, 0)) &
           (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

bool is_push_button(HWND hwnd) { return push_button_code(hwnd) != 0; }

// Keys stored at WM_KEYDOWN. Other keys wait for their WM_CHAR, which keeps a typed letter from
// being stored twice. Break is in both groups: its key-down is stored here and it also types
// character 3.
bool is_special_key(int vk) {
    return vk == VK_CANCEL || (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT ||
           vk == VK_DELETE || (vk >= VK_F1 && vk <= VK_F16);
}

int scan_code(LPARAM lparam) { return (static_cast<DWORD>(lparam) >> 16) & 0xFF; }

bool is_mouse_message(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// The dialog (0 to 32) that owns a command: the command's window itself or its parent.
int command_dialog(const Task& task, HWND hwnd) {
    const int d = dialog_number(task, hwnd);
    if (d >= 0) return d;
    return dialog_number(task, GetParent(hwnd));
}

LRESULT on_mouse(Task& task, HWND hwnd, UINT message, WPARAM wparam) {
    EventState& events = task.events;
    switch (message) {
    case WM_LBUTTONDBLCLK:
        events.mouse_keys |= 0x08;
        break;
    case WM_RBUTTONDBLCLK:
        events.mouse_keys |= 0x10;
        break;
    case WM_MBUTTONDBLCLK:
        events.mouse_keys |= 0x20;
        break;
    default:
        events.mouse_keys = ((wparam & MK_LBUTTON) ? 1 : 0) | ((wparam & MK_RBUTTON) ? 2 : 0) |
                            ((wparam & MK_MBUTTON) ? 4 : 0);
    }
    const int n = window_number(task, hwnd);
    events.event[EV_KIND] = KIND_MOUSE;
    events.event[EV_P7] = n > 0 ? n : 0;
    const bool button_down = (wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    if (button_down && n != NO_WINDOW && n == task.windows.current)
        events.event[EV_KIND] = KIND_MOUSE_DRAG;
    return 0;
}

void on_paint(Task& task, HWND hwnd) {
    EventState& events = task.events;
    PAINTSTRUCT ps{};
    BeginPaint(hwnd, &ps);
    const RECT& r = ps.rcPaint;
    events.event[EV_P7] = r.left;
    events.event[EV_P8] = r.top;
    events.event[EV_P9] = r.right;
    events.event[EV_P10] = r.bottom;
    const int n = window_number(task, hwnd);
    if (n != NO_WINDOW) {
        events.event[EV_KIND] = KIND_REDRAW;
        events.event[EV_WINDOW_NUMBER] = n;
        repaint(task, n, ps.hdc, r);
    } else {
        const int d = dialog_number(task, hwnd);
        if (d >= 0 && d < DIALOG_COUNT) {
            const HBRUSH fill = task.dialog.dialogs[std::size_t(d)].fill;
            if (fill != 0) {
                const HGDIOBJ old = SelectObject(ps.hdc, fill);
                PatBlt(ps.hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
                SelectObject(ps.hdc, old);
            }
        }
    }
    EndPaint(hwnd, &ps);
}

// A caret of width 2 as high as the window's font line, left hidden.
void make_caret(HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    TEXTMETRIC tm{};
    if (dc != 0) {
        GetTextMetrics(dc, &tm);
        ReleaseDC(hwnd, dc);
    }
    CreateCaret(hwnd, 0, 2, tm.tmHeight + tm.tmExternalLeading);
    SetCaretBlinkTime(300);
}

}  // namespace

std::string graphics_class_name(HINSTANCE instance) { return class_name(instance, GRAPHICS_TAG); }
std::string alert_class_name(HINSTANCE instance) { return class_name(instance, ALERT_TAG); }

bool register_classes(Task& task) {
    EventState& events = task.events;
    events.graphics_class = graphics_class_name(events.instance);
    events.alert_class = alert_class_name(events.instance);
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = &window_proc;
    wc.cbClsExtra = 30;
    wc.cbWndExtra = 30;
    wc.hInstance = events.instance;
    wc.hIcon = LoadIcon(events.instance, 1);
    wc.hCursor = 0;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = events.graphics_class.c_str();
    const bool graphics = RegisterClass(&wc) != 0;
    wc.style |= CS_SAVEBITS;
    wc.lpszClassName = events.alert_class.c_str();
    const bool alert = RegisterClass(&wc) != 0;
    events.classes_registered = graphics && alert;
    return events.classes_registered;
}

int resolve_command(HWND dialog) {
    const HWND focus = GetFocus();
    if (focus == 0 || dialog == 0 || GetParent(focus) != dialog) return 0;
    if (is_push_button(focus)) return GetDlgCtrlID(focus);
    HWND first_push = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != 0;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!is_push_button(child)) continue;
        if (push_button_code(child) == DLGC_DEFPUSHBUTTON) return GetDlgCtrlID(child);
        if (first_push == 0) first_push = child;
    }
    return first_push != 0 ? GetDlgCtrlID(first_push) : 0;
}

void push_key(Task& task, std::int16_t code, std::uint16_t word) {
    EventState& events = task.events;
    if (events.key_count >= KEY_BUFFER_SIZE) return;  // a full buffer drops the key
    events.keys[std::size_t(events.key_count++)] = KeyEntry{code, word};
}

namespace {

// A message as the procedure got it. What is not the system's own goes on to the default
// procedure, the dialog manager's while the frame is in dialog mode (as it was when the
// message came), for a window that still exists.
struct Message {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool dialog_mode;

    LRESULT by_default() const {
        if (!IsWindow(hwnd)) return 0;
        return dialog_mode ? DefDlgProc(hwnd, message, wparam, lparam)
                           : DefWindowProc(hwnd, message, wparam, lparam);
    }
};

// A command: the event record says which, and whether it came from a control, a menu (or an
// accelerator) or a dialog; Enter in a dialog (id 0, no control) is resolved to a button.
LRESULT on_command(Task& task, const Message& m) {
    EventState& events = task.events;
    auto& ev = events.event;
    int id = m.wparam;
    ev[EV_COMMAND_ID] = m.wparam;
    ev[EV_MESSAGE] = m.message;
    ev[EV_WPARAM] = m.wparam;
    ev[EV_LPARAM] = m.lparam;
    ev[EV_HWND] = m.hwnd;
    ev[EV_DIALOG] = 0;
    ev[EV_CONTROL] = 0;
    ev[EV_KIND] = KIND_CONTROL;
    const WORD notification = HIWORD(static_cast<DWORD>(m.lparam));
    const WORD control = LOWORD(static_cast<DWORD>(m.lparam));
    if (m.dialog_mode && m.wparam == 0 && m.lparam == 0) {
        id = resolve_command(m.hwnd);
        ev[EV_COMMAND_ID] = id;
    } else if (notification == 1 || control == 0) {
        ev[EV_KIND] = KIND_MENU;
    }
    if (m.dialog_mode && IsWindow(m.hwnd)) {
        const int d = command_dialog(task, m.hwnd);
        if (d >= 0) {
            ev[EV_DIALOG] = d;
            ev[EV_CONTROL] = id;
            if (d == ALERT_DIALOG && notification == 0) events.alert_result = id;
        }
    }
    return m.by_default();
}

LRESULT on_end_session(Task& task, const Message& m) {
    EventState& events = task.events;
    if (!m.wparam) return m.by_default();
    // At a key wait the end of the session is the answer the wait waits for: the run goes on
    // as after a key and converts the rest, and the program ends at the WM_QUIT that follows,
    // when it next takes a message.
    if (events.key_waiting) {
        events.shutdown_answered = true;
        return 0;
    }
    // Elsewhere the program ends here, through the termination sequence, so that every
    // channel's buffered output reaches its file before the process goes.
    terminate(task, events.shutdown_exit_code);
}

LRESULT on_key_down(Task& task, const Message& m) {
    if (m.dialog_mode) return m.by_default();
    task.events.event[EV_KIND] = KIND_KEY;
    if (is_special_key(m.wparam)) {
        push_key(task, static_cast<std::int16_t>(-static_cast<int>(m.wparam)),
                 static_cast<std::uint16_t>(scan_code(m.lparam) * 256 + (m.wparam & 0xFF)));
    }
    return m.by_default();
}

LRESULT on_char(Task& task, const Message& m) {
    auto& ev = task.events.event;
    const int ch = m.wparam & 0xFF;
    const int word = scan_code(m.lparam) * 256 + ch;
    ev[EV_KIND] = KIND_KEY;
    ev[EV_DIALOG] = word;
    ev[EV_CONTROL] = 0;
    if (!m.dialog_mode)
        push_key(task, static_cast<std::int16_t>(ch), static_cast<std::uint16_t>(word));
    return m.by_default();
}

// A new size: the event, and the output size of the current window.
LRESULT on_size(Task& task, const Message& m) {
    auto& ev = task.events.event;
    ev[EV_KIND] = m.wparam == SIZE_MINIMIZED   ? KIND_MINIMIZED
                  : m.wparam == SIZE_MAXIMIZED ? KIND_MAXIMIZED
                                               : KIND_SIZED;
    ev[EV_P9] = m.wparam;
    ev[EV_P7] = LOWORD(static_cast<DWORD>(m.lparam));
    ev[EV_P8] = HIWORD(static_cast<DWORD>(m.lparam));
    if (m.hwnd != 0 && m.hwnd == task.windows.current_window) {
        task.windows.output_width = ev[EV_P7];
        task.windows.output_height = ev[EV_P8];
    }
    return m.by_default();
}

// The alert box is light grey under its text and buttons.
LRESULT on_erase_background(Task& task, const Message& m) {
    if (m.hwnd != task.dialog.dialogs[ALERT_DIALOG].window) return m.by_default();
    RECT r{};
    GetClientRect(m.hwnd, &r);
    FillRect(static_cast<HDC>(m.wparam), &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    return 0;
}

// The colours of a dialog's buttons and texts: the alert's grey, or the dialog's fill brush.
LRESULT on_control_colour(Task& task, const Message& m) {
    const WORD type = HIWORD(static_cast<DWORD>(m.lparam));
    if (type != CTLCOLOR_BTN && type != CTLCOLOR_DLG && type != CTLCOLOR_STATIC)
        return m.by_default();
    const HDC dc = static_cast<HDC>(m.wparam);
    const int d = dialog_number(task, m.hwnd);
    if (d == ALERT_DIALOG) {
        SetBkMode(dc, TRANSPARENT);
        return GetStockObject(LTGRAY_BRUSH);
    }
    if (d >= 0) {
        const HBRUSH fill = task.dialog.dialogs[std::size_t(d)].fill;
        if (fill != 0) {
            UnrealizeObject(fill);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            return fill;
        }
    }
    return m.by_default();
}

}  // namespace

LRESULT window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* cs = static_cast<const CREATESTRUCT*>(pointer_from_lparam(lparam));
        if (cs != nullptr) keep_task(hwnd, static_cast<Task*>(cs->lpCreateParams));
    }
    Task* bound = task_of(hwnd);
    if (bound == nullptr) return IsWindow(hwnd) ? DefWindowProc(hwnd, message, wparam, lparam) : 0;
    Task& task = *bound;
    const Message m{hwnd, message, wparam, lparam, task.events.dialog_mode};

    switch (message) {
    case WM_COMMAND:
        return on_command(task, m);
    case WM_CLOSE:
        if (m.dialog_mode) return m.by_default();
        task.events.event[EV_KIND] = KIND_CLOSE;
        return 0;  // a close request never destroys a system window
    case WM_QUERYENDSESSION:
        if (InSendMessage()) PostMessage(hwnd, message, wparam, lparam);
        return 1;
    case WM_ENDSESSION:
        return on_end_session(task, m);
    case WM_KEYDOWN:
        return on_key_down(task, m);
    case WM_CHAR:
        return on_char(task, m);
    case WM_SIZE:
        return on_size(task, m);
    case WM_PAINT:
        on_paint(task, hwnd);
        return 0;
    case WM_ERASEBKGND:
        return on_erase_background(task, m);
    case WM_CTLCOLOR:
        return on_control_colour(task, m);
    case WM_SETFOCUS:
        make_caret(hwnd);
        return m.by_default();
    case WM_NCHITTEST: {
        const LRESULT hit = m.by_default();
        if (hit == HTCLIENT) SetCursor(LoadCursor(0, IDC_ARROW));
        return hit;
    }
    case WM_INITDIALOG:
        return 1;
    default:
        if (is_mouse_message(message)) on_mouse(task, hwnd, message, wparam);
        return m.by_default();
    }
}

}  // namespace zepra
