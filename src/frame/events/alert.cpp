// The alert box: laid out from the system font's base units, centred on the screen, run by its
// own message loop until a button (or another command) gives the result.

#include "frame/events/alert.h"

#include "frame/events/event_loop.h"
#include "frame/task/dialog_state.h"
#include "frame/task/runtime_error.h"
#include "platform/platform.h"

#include <algorithm>

namespace zepra {

using namespace platform;

namespace {

constexpr std::size_t TEXT_AREA = 1000;
constexpr std::size_t BUTTONS_AREA = 240;
constexpr int MAX_LABELS = 8;

// Halves (and other quotients) "rounded down": toward minus infinity, also for a box wider
// than the screen.
int floor_div(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool has_icon(int type) { return type >= 1 && type <= 5; }

HICON load_alert_icon(const Task& task, int type) {
    switch (type) {
    case 1:
        return LoadIcon(0, IDI_EXCLAMATION);
    case 2:
        return LoadIcon(0, IDI_QUESTION);
    case 3:
        return LoadIcon(0, IDI_HAND);
    case 4:
        return LoadIcon(0, IDI_ASTERISK);
    case 5:
        return LoadIcon(task.events.instance, 1);
    default:
        return 0;
    }
}

// The text's lines with escapes resolved. A backslash at the very end has nothing to escape
// and stands for itself.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '|') {
            lines.emplace_back();
        } else if (ch == '\\' && i + 1 < text.size()) {
            lines.back() += text[++i];
        } else {
            lines.back() += ch;
        }
    }
    return lines;
}

// Labels end at '|'; parsing stops once the eighth label has been ended by a separator.
std::vector<std::string> split_labels(const std::string& buttons) {
    std::vector<std::string> labels(1);
    for (const char ch : buttons) {
        if (ch == '|') {
            if (static_cast<int>(labels.size()) == MAX_LABELS) break;
            labels.emplace_back();
        } else {
            labels.back() += (ch == '_') ? '&' : ch;
        }
    }
    return labels;
}

void discard_messages(UINT first, UINT last) {
    MSG msg{};
    while (PeekMessage(&msg, 0, first, last, PM_REMOVE)) {}
}

bool point_in(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A press on a button of the box: the button shows pressed while the cursor is on it and the
// mouse button is held; releasing on it chooses it.
void track_press(Task& task, HWND box, const MSG& msg) {
    const HWND under = WindowFromPoint(msg.pt);
    if (under == 0 || GetParent(under) != box || GetDlgCtrlID(under) <= 0) return;
    bool pressed = true;
    for (;;) {
        SendMessage(under, BM_SETSTATE, pressed ? 1 : 0, 0);
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
        // A shut-down of the platform (the live window closed, a signal, the end of a replay)
        // reaches the task only through the queue; looking for WM_QUIT lets it through while
        // the button is held, instead of tracking for ever. Nothing is taken from the queue.
        MSG quit{};
        if (PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
            pressed = false;  // the button was never released on: nothing is chosen
            break;
        }
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT r{};
        GetWindowRect(under, &r);
        pressed = point_in(r, cursor);
    }
    if (pressed) task.events.alert_result = GetDlgCtrlID(under);
}

}  // namespace

AlertLayout layout_alert(int type, const std::string& text, const std::string& buttons,
                         const AlertMetrics& metrics) {
    const int bx = metrics.base_x;
    const int by = metrics.base_y;
    AlertLayout a;
    const std::vector<std::string> lines = split_lines(text.substr(0, TEXT_AREA));
    a.labels = split_labels(buttons.substr(0, BUTTONS_AREA));
    a.lines = static_cast<int>(lines.size());
    for (const std::string& line : lines)
        a.longest_line = std::max(a.longest_line, static_cast<int>(line.size()));
    a.button_count = static_cast<int>(a.labels.size());
    int longest_label = 0;
    for (const std::string& label : a.labels)
        longest_label = std::max(longest_label, static_cast<int>(label.size()));
    a.button_chars = longest_label + 2;
    a.built = a.button_chars > 2;
    if (!a.built) return a;

    const int B = a.button_chars;
    const int n = a.button_count;
    const int L = a.lines;
    if (has_icon(type)) {
        a.icon_w = metrics.icon_w + 16;
        a.icon_h = metrics.icon_h + 12;
    }
    int R = ((B + 1) * n + 2) * bx;
    int H = (L + 4) * by;
    int tx = bx / 2;
    if (has_icon(type)) {
        H = std::max(H, 3 * by + a.icon_h);
        R += a.icon_w;
        tx += a.icon_w;
    }
    const int Tw = std::max(a.longest_line, R / bx);
    const int W = std::max(Tw * bx + a.icon_w, R) + 20;
    int x0 = (W - (B + 1) * bx * n) / 2;
    if (x0 < a.icon_w) x0 = a.icon_w + 4;
    const int y8 = (L + 1) * 8 + (L == 1 ? 4 : 0);

    for (const std::string& line : lines) a.joined_text += line.substr(0, std::size_t(Tw)) + "\r\n";

    a.w = W;
    a.h = H;
    a.x = floor_div(metrics.screen_w - W, 2);
    a.y = floor_div(metrics.screen_h - H, 2);
    a.text_x = tx;
    a.text_y = by / 2;
    a.text_w = static_cast<int>(a.joined_text.size()) * bx;
    a.text_h = L * by;
    a.button_x0 = x0;
    a.button_step = (B + 1) * bx;
    a.button_y = (y8 * by) / 8;
    a.button_w = B * bx;
    a.button_h = by + 8;
    a.icon_x = bx / 2 + 8;
    a.icon_y = by / 2 + 6;
    return a;
}

int ALERT(Task& task, int type, const std::string& text, int default_button,
          const std::string& buttons) {
    EventState& events = task.events;
    while (peek_event(task)) {}

    const LONG units = GetDialogBaseUnits();
    const AlertMetrics metrics{LOWORD(static_cast<DWORD>(units)), HIWORD(static_cast<DWORD>(units)),
                               GetSystemMetrics(SM_CXICON),       GetSystemMetrics(SM_CYICON),
                               GetSystemMetrics(SM_CXSCREEN),     GetSystemMetrics(SM_CYSCREEN)};
    const AlertLayout a = layout_alert(type, text, buttons, metrics);
    if (!a.built) return -1;

    const HWND box = CreateWindow(events.alert_class.c_str(), "", 0x90400002u, a.x, a.y, a.w, a.h,
                                  0, 0, events.instance, &task);
    if (box == 0) raise_error(task, -12);
    task.dialog.dialogs[ALERT_DIALOG].window = box;
    events.alert_result = -1;
    events.alert_buttons = a.button_count;

    const HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    const HWND text_control =
        CreateWindow("Static", a.joined_text.c_str(), 0x50000000u, a.text_x, a.text_y, a.text_w,
                     a.text_h, box, 0, events.instance, nullptr);
    if (text_control != 0) SendMessage(text_control, WM_SETFONT, font, 0);
    HWND default_control = 0;
    for (int i = 0; i < a.button_count; ++i) {
        const bool is_default = (i + 1 == default_button);
        const DWORD style = 0x50010000u | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        const HWND button =
            CreateWindow("Button", a.labels[std::size_t(i)].c_str(), style,
                         a.button_x0 + i * a.button_step, a.button_y, a.button_w, a.button_h, box,
                         static_cast<HMENU>(i + 1), events.instance, nullptr);
        if (button != 0) SendMessage(button, WM_SETFONT, font, 0);
        if (is_default) default_control = button;
    }

    discard_messages(WM_KEYFIRST, WM_KEYLAST);
    SetCapture(box);
    // A default number beyond the buttons names none of them: the box itself takes the keys.
    if (default_button != 0) SetFocus(default_control != 0 ? default_control : box);
    // The box was erased while it was being created, before it was known as the alert box;
    // erase it again at its first paint so that it stands on its light grey. Its controls
    // are invalidated with it and paint over the erase.
    InvalidateRect(box, nullptr, TRUE);

    const HICON icon = has_icon(type) ? load_alert_icon(task, type) : 0;
    for (;;) {
        MSG msg{};
        if (!GetMessage(&msg, box, 0, 0)) terminate(task, 0);  // the session is ending
        events.dialog_mode = true;
        const bool taken = IsDialogMessage(box, &msg) != 0;
        if (!taken) DispatchMessage(&msg);
        events.dialog_mode = false;
        if (events.alert_result > 0) break;
        if (msg.message == WM_PAINT && msg.hwnd == box && icon != 0) {
            const HDC dc = GetDC(box);
            DrawIcon(dc, a.icon_x, a.icon_y, icon);
            ReleaseDC(box, dc);
        }
        if (msg.message == WM_LBUTTONDOWN) track_press(task, box, msg);
        if (events.alert_result >= 0) break;
    }

    const int result = events.alert_result;
    DestroyWindow(box);
    ReleaseCapture();
    events.alert_buttons = 0;
    task.dialog.dialogs[ALERT_DIALOG].window = 0;
    return result;
}

}  // namespace zepra
