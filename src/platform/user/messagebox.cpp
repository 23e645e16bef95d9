// MessageBox: the platform's own modal box, in the modal dialog frame. A caption, an icon,
// the text as a "static" child and the choices as "button" children, answered by the keyboard
// (through the dialog keyboard handling) or the mouse. Its loop takes messages with
// GetMessage, so a replay script answers it as it answers any window.

#include "platform/gdi/gdi.h"
#include "platform/state.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace platform::user {
namespace {

constexpr const char* CLASS_NAME = "MessageBox";
constexpr const char* DEFAULT_CAPTION = "Error";
constexpr int DLGWINDOWEXTRA = 30;
constexpr WORD TEXT_ID = 0xFFFF;
constexpr int MARGIN = 16;
constexpr int ICON_SIZE = 32;
constexpr int BUTTON_GAP = 16;
constexpr int BUTTON_MIN_WIDTH = 64;
constexpr int BUTTON_HEIGHT = 24;
constexpr int MAX_TEXT_WIDTH = 400;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_MODEMASK = 0x3000;

struct Choice {
    int id;
    const char* label;
};

struct BoxState {
    int result = 0;
    bool has_cancel = false;  // Escape and closing answer IDCANCEL
    bool ok_only = false;     // Escape and closing answer IDOK
    WORD icon = 0;
    std::vector<int> ids;
};

std::map<HWND, BoxState>& boxes() { return platform_state().part<std::map<HWND, BoxState>>(); }

std::vector<Choice> choices_for(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case 2:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case 3:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case 5:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

WORD icon_for(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return 0;
    }
}

LRESULT box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = boxes().find(hwnd);
    if (it == boxes().end()) return DefDlgProc(hwnd, message, wParam, lParam);
    BoxState& box = it->second;
    switch (message) {
    case WM_COMMAND: {
        int id = wParam;
        if (id == IDCANCEL && !box.has_cancel) {
            if (!box.ok_only) return 0;  // Yes/No has no way out but an answer
            id = IDOK;
        }
        if (std::find(box.ids.begin(), box.ids.end(), id) != box.ids.end()) box.result = id;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc != 0 && box.icon != 0) DrawIcon(dc, MARGIN, MARGIN, LoadIcon(0, box.icon));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        boxes().erase(it);
        return DefDlgProc(hwnd, message, wParam, lParam);
    default:
        return DefDlgProc(hwnd, message, wParam, lParam);
    }
}

HWND top_level_of(HWND hwnd) {
    while (hwnd != 0 && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

// While the box is open the windows it stands for are disabled; they come back as they were
// however the box ends, an exception through the loop included.
class DisabledWindows {
public:
    void disable(HWND hwnd) {
        if (hwnd == 0 || !IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return;
        EnableWindow(hwnd, FALSE);
        m_windows.push_back(hwnd);
    }
    void restore() {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if (IsWindow(*it)) EnableWindow(*it, TRUE);
        m_windows.clear();
    }
    ~DisabledWindows() { restore(); }

private:
    std::vector<HWND> m_windows;
};

class BoxWindow {
public:
    explicit BoxWindow(HWND hwnd) : m_hwnd(hwnd) {}
    ~BoxWindow() {
        if (m_hwnd != 0 && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;
    HWND get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

bool is_input(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Where everything of a box stands, measured in the system font: the text beside the icon, a
// row of buttons of one width under both, centred, and room for the caption.
struct BoxLayout {
    std::vector<TextLine> lines;
    int line_h = 0;
    int text_x = 0, text_y = 0, text_w = 0, text_h = 0;
    int button_w = 0, button_y = 0, row_w = 0;
    int client_w = 0, client_h = 0;
};

BoxLayout lay_out_box(const std::string& body, const std::string& title,
                      const std::vector<Choice>& choices, WORD icon) {
    BoxLayout b;
    HDC screen = GetDC(0);
    select_control_font(screen, 0);
    b.line_h = line_height(screen);
    b.lines = layout_lines(screen, body, MAX_TEXT_WIDTH, true);
    for (const TextLine& l : b.lines)
        b.text_w = std::max(b.text_w,
                            text_width(screen, std::string_view(body).substr(l.start, l.length)));
    b.button_w = BUTTON_MIN_WIDTH;
    for (const Choice& c : choices)
        b.button_w =
            std::max(b.button_w, text_width(screen, parse_label(c.label).text) + 2 * MARGIN);
    const int caption_w = text_width(screen, title) + 2 * MARGIN;
    ReleaseDC(0, screen);

    b.text_h = static_cast<int>(b.lines.size()) * b.line_h;
    b.text_x = icon != 0 ? MARGIN + ICON_SIZE + MARGIN : MARGIN;
    b.text_y = MARGIN;
    if (icon != 0 && b.text_h < ICON_SIZE) b.text_y += (ICON_SIZE - b.text_h) / 2;
    const int n = static_cast<int>(choices.size());
    b.row_w = n * b.button_w + (n - 1) * BUTTON_GAP;
    b.client_w = std::max({b.text_x + b.text_w + MARGIN, b.row_w + 2 * MARGIN, caption_w});
    const int content_bottom = std::max(b.text_y + b.text_h, icon != 0 ? MARGIN + ICON_SIZE : 0);
    b.button_y = content_bottom + MARGIN;
    b.client_h = b.button_y + BUTTON_HEIGHT + MARGIN * 3 / 4;
    return b;
}

// Disables the windows the box stands for: the owner's top-level window, or, task modal (or
// system modal, which we treat alike), every window of the task. So does a box with no owner:
// it stands for the whole task, whose input it keeps to itself, and a click must not bring
// another window in front of it.
void disable_for_box(UINT type, HWND owner_top, DisabledWindows& disabled) {
    if ((type & MB_MODEMASK) == MB_APPLMODAL && owner_top != 0) {
        disabled.disable(owner_top);
        return;
    }
    std::vector<HWND> tops;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT))
        tops.push_back(w);
    for (HWND w : tops) disabled.disable(w);
}

// Centres the box, its client area as laid out, and fills it: the text as a "static", the
// choices as "button"s. The button of each choice, in order.
std::vector<HWND> fill_box(HWND hwnd, const BoxLayout& b, const std::string& body,
                           const std::vector<Choice>& choices, std::size_t default_index) {
    RECT outer, inner;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &inner);
    const int w = b.client_w + (outer.right - outer.left) - inner.right;
    const int h = b.client_h + (outer.bottom - outer.top) - inner.bottom;
    MoveWindow(hwnd, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, FALSE);

    CreateWindow("static", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, b.text_x,
                 b.text_y, std::max(b.text_w, 1), std::max(b.text_h, b.line_h), hwnd, TEXT_ID, 0,
                 nullptr);
    int x = (b.client_w - b.row_w) / 2;
    std::vector<HWND> buttons;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (i == default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) style |= WS_GROUP;
        buttons.push_back(CreateWindow("button", choices[i].label, style, x, b.button_y, b.button_w,
                                       BUTTON_HEIGHT, hwnd, static_cast<HMENU>(choices[i].id), 0,
                                       nullptr));
        x += b.button_w + BUTTON_GAP;
    }
    SendMessage(hwnd, DM_SETDEFID, static_cast<WPARAM>(choices[default_index].id), 0);
    return buttons;
}

// The box's own message loop, until a choice is made (its id), the box is gone (0) or the
// session ends (0, the WM_QUIT left for the owner's loop). The rest of the task gets no input.
int run_box(HWND hwnd) {
    int result = 0;
    MSG msg;
    while (IsWindow(hwnd)) {
        auto it = boxes().find(hwnd);
        if (it == boxes().end() || it->second.result != 0) {
            if (it != boxes().end()) result = it->second.result;
            break;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(msg.wParam);
            break;
        }
        if (IsDialogMessage(hwnd, &msg)) continue;
        if (is_input(msg.message)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return result;
}

}  // namespace

void register_message_box_class() {
    boxes().clear();
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = box_proc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = CLASS_NAME;
    RegisterClass(&wc);
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : DEFAULT_CAPTION;
    const std::vector<Choice> choices = choices_for(type);
    const WORD icon = icon_for(type);
    std::size_t default_index = std::min<std::size_t>((type & MB_DEFMASK) >> 8, choices.size() - 1);
    const BoxLayout layout = lay_out_box(body, title, choices, icon);

    // A capture held elsewhere would keep the box's buttons from the mouse.
    if (GetCapture() != 0) ReleaseCapture();
    // The windows it stands for are disabled before it exists, so that it is not itself.
    DisabledWindows disabled;
    const HWND owner_top = top_level_of(owner);
    const HWND focus_before = GetFocus();
    disable_for_box(type, owner_top, disabled);

    BoxWindow box(CreateWindowEx(WS_EX_DLGMODALFRAME, CLASS_NAME, title.c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, layout.client_w,
                                 layout.client_h, owner_top, 0, 0, nullptr));
    if (box.get() == 0) return 0;
    const HWND hwnd = box.get();
    BoxState state;
    state.icon = icon;
    for (const Choice& c : choices) {
        state.ids.push_back(c.id);
        if (c.id == IDCANCEL) state.has_cancel = true;
    }
    state.ok_only = choices.size() == 1 && choices[0].id == IDOK;
    boxes()[hwnd] = state;
    const std::vector<HWND> buttons = fill_box(hwnd, layout, body, choices, default_index);

    ShowWindow(hwnd, SW_SHOW);
    SetActiveWindow(hwnd);
    if (buttons[default_index] != 0) SetFocus(buttons[default_index]);
    UpdateWindow(hwnd);
    // The box sounds as it opens: its icon's sound, the default beep for a box without one.
    MessageBeep(type & MB_ICONMASK);

    const int result = run_box(hwnd);

    // The owner comes back before the box goes, so that it is the window activated next.
    disabled.restore();
    if (owner_top != 0 && IsWindow(owner_top)) SetActiveWindow(owner_top);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (focus_before != 0 && IsWindow(focus_before) && IsWindowVisible(focus_before))
        SetFocus(focus_before);
    return result;
}

}  // namespace platform
