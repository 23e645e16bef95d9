// The "button" control: push and default push buttons, auto radio buttons and check boxes
// (with the label on either side) and group boxes.
//
// Mouse and Space behaviour of a push or radio button:
//   press on it          -> focus, capture, pushed look
//   move off / back on   -> pushed look follows the cursor
//   release on it        -> released look; a radio button is checked; BN_CLICKED
//   release off it       -> released look, nothing sent
//   double click (radio) -> BN_DOUBLECLICKED (the first click already sent BN_CLICKED)
//   Space down / up      -> pushed look / released look and the click

#include "platform/gdi/gdi.h"
#include "platform/state.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::user {
namespace {

constexpr int RADIO_SIZE = 12;
constexpr int RADIO_GAP = 4;  // between the circle and its label
constexpr int GROUP_INDENT = 8;
constexpr int FOCUS_GAP = 1;  // between a mark button's label and its focus mark

// The radio circle at 12 x 12: '#' its outline, 'o' its inside, 'x' the inside that the dot
// covers when the button is checked.
constexpr const char* RADIO_ART[RADIO_SIZE] = {
    "....####....", "..##oooo##..", ".#oooooooo#.", ".#ooxxxxoo#.", "#ooxxxxxxoo#", "#ooxxxxxxoo#",
    "#ooxxxxxxoo#", "#ooxxxxxxoo#", ".#ooxxxxoo#.", ".#oooooooo#.", "..##oooo##..", "....####....",
};

struct ButtonState {
    std::string text;
    HFONT font = 0;
    WORD check = 0;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;  // the left button went down on it and is not yet up
    bool space = false;     // Space went down on it and is not yet up
};

StateTable<ButtonState>& states() { return platform_state().part<StateTable<ButtonState>>(); }

ButtonState* find_state(HWND hwnd) { return states().find(hwnd); }

DWORD kind_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F; }

bool is_push_kind(DWORD kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW;
}

bool is_radio_kind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool is_check_kind(DWORD kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }
// The kinds that show a mark beside their label and keep a check state.
bool is_mark_kind(DWORD kind) { return is_radio_kind(kind) || is_check_kind(kind); }

// Whether another push button beside this one has the focus: the default button then gives
// up its thick outline, since Enter would go to the focused one.
bool sibling_push_focused(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent == 0) return false;
    for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == hwnd) continue;
        const ButtonState* other = find_state(c);
        if (other != nullptr && other->focused && is_push_kind(kind_of(c))) return true;
    }
    return false;
}

void repaint_default_siblings(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent == 0) return;
    for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT))
        if (c != hwnd && find_state(c) != nullptr && kind_of(c) == BS_DEFPUSHBUTTON)
            repaint_focus_mark(c);
}

RECT label_rect(HDC dc, const Label& label, int x, int y) {
    return RECT{x, y, x + text_width(dc, label.text), y + line_height(dc)};
}

void paint_push(HWND hwnd, HDC dc, const ButtonState& s, HBRUSH brush, const RECT& rc) {
    const int w = rc.right;
    const int h = rc.bottom;
    FillRect(dc, &rc, brush);  // shows in the rounded-off corners
    if (w < 4 || h < 4) return;
    const COLORREF outline = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF lit = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const bool thick =
        s.focused || (kind_of(hwnd) == BS_DEFPUSHBUTTON && !sibling_push_focused(hwnd));
    fill_solid(dc, 1, 0, w - 1, 1, outline);
    fill_solid(dc, 1, h - 1, w - 1, h, outline);
    fill_solid(dc, 0, 1, 1, h - 1, outline);
    fill_solid(dc, w - 1, 1, w, h - 1, outline);
    int b = 1;
    if (thick) {
        fill_solid(dc, 1, 1, w - 1, 2, outline);
        fill_solid(dc, 1, h - 2, w - 1, h - 1, outline);
        fill_solid(dc, 1, 1, 2, h - 1, outline);
        fill_solid(dc, w - 2, 1, w - 1, h - 1, outline);
        b = 2;
    }
    fill_solid(dc, b, b, w - b, h - b, GetSysColor(COLOR_BTNFACE));
    if (s.pushed) {
        fill_solid(dc, b, b, w - b, b + 1, shadow);
        fill_solid(dc, b, b, b + 1, h - b, shadow);
    } else {
        fill_solid(dc, b, b, w - b - 1, b + 1, lit);
        fill_solid(dc, b, b, b + 1, h - b - 1, lit);
        fill_solid(dc, b, h - b - 1, w - b, h - b, shadow);
        fill_solid(dc, b + 1, h - b - 2, w - b, h - b - 1, shadow);
        fill_solid(dc, w - b - 1, b, w - b, h - b, shadow);
        fill_solid(dc, w - b - 2, b + 1, w - b - 1, h - b, shadow);
    }
    const Label label = parse_label(s.text);
    const int shift = s.pushed ? 1 : 0;
    const int x = (w - text_width(dc, label.text)) / 2 + shift;
    const int y = (h - line_height(dc)) / 2 + shift;
    IntersectClipRect(dc, b + 1, b + 1, w - b - 1, h - b - 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    draw_label(dc, x, y, label);
    if (s.focused && !label.text.empty()) {
        RECT f = label_rect(dc, label, x, y);
        f.left -= 2;
        f.right += 2;
        draw_dotted_frame(dc, f, GetSysColor(COLOR_BTNTEXT));
    }
}

// What a check box shows at (x, y) of its 12 x 12 square, in the radio art's letters: an
// outline, and a cross when checked.
char check_box_art(int x, int y) {
    if (x == 0 || y == 0 || x == RADIO_SIZE - 1 || y == RADIO_SIZE - 1) return '#';
    if (x >= 2 && x <= RADIO_SIZE - 3 && (x == y || x + y == RADIO_SIZE - 1)) return 'x';
    return 'o';
}

// A radio button or a check box: the mark at the left (or, with BS_LEFTTEXT, the right)
// edge, the label beside it. The focus mark goes round the label, inside the client area, so
// that a label at the left edge keeps its left side too.
void paint_mark(HWND hwnd, HDC dc, const ButtonState& s, HBRUSH brush, const RECT& rc) {
    FillRect(dc, &rc, brush);
    const bool box = is_check_kind(kind_of(hwnd));
    const bool left_text = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    const int cx = left_text ? rc.right - RADIO_SIZE : 0;
    const int cy = (rc.bottom - RADIO_SIZE) / 2;
    const COLORREF outline = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF inside = GetSysColor(s.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    for (int y = 0; y < RADIO_SIZE; ++y)
        for (int x = 0; x < RADIO_SIZE; ++x) {
            const char c = box ? check_box_art(x, y) : RADIO_ART[y][x];
            if (c == '#')
                SetPixel(dc, cx + x, cy + y, outline);
            else if (c == 'o')
                SetPixel(dc, cx + x, cy + y, inside);
            else if (c == 'x')
                SetPixel(dc, cx + x, cy + y, s.check ? outline : inside);
        }
    const Label label = parse_label(s.text);
    const int tx = left_text ? FOCUS_GAP : RADIO_SIZE + RADIO_GAP;
    const int ty = (rc.bottom - line_height(dc)) / 2;
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    draw_label(dc, tx, ty, label);
    if (s.focused && !label.text.empty()) {
        RECT f = label_rect(dc, label, tx, ty);
        f.left -= FOCUS_GAP;
        f.right += FOCUS_GAP;
        f = RECT{std::max(f.left, rc.left), std::max(f.top, rc.top), std::min(f.right, rc.right),
                 std::min(f.bottom, rc.bottom)};
        draw_dotted_frame(dc, f, GetTextColor(dc));
    }
}

// A frame with the label set into its top line. Nothing inside the frame is painted: the
// controls it holds show through.
void paint_group(HWND hwnd, HDC dc, const ButtonState& s, HBRUSH brush, const RECT& rc) {
    const Label label = parse_label(s.text);
    const int lh = line_height(dc);
    const int line_y = lh / 2;
    const int tw = text_width(dc, label.text);
    const int w = rc.right;
    const int h = rc.bottom;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    fill_solid(dc, 0, line_y, 1, h, frame);
    fill_solid(dc, w - 1, line_y, w, h, frame);
    fill_solid(dc, 0, h - 1, w, h, frame);
    if (label.text.empty()) {
        fill_solid(dc, 0, line_y, w, line_y + 1, frame);
        return;
    }
    const int gap_left = GROUP_INDENT - 2;
    const int gap_right = std::min(GROUP_INDENT + tw + 2, w);
    fill_solid(dc, 0, line_y, gap_left, line_y + 1, frame);
    fill_solid(dc, gap_right, line_y, w, line_y + 1, frame);
    RECT behind{gap_left, 0, gap_right, std::min(lh, h)};
    FillRect(dc, &behind, brush);
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    draw_label(dc, GROUP_INDENT, 0, label);
}

void paint(HWND hwnd, HDC dc, const ButtonState& s) {
    select_control_font(dc, s.font);
    HBRUSH brush = query_control_colours(hwnd, dc, CTLCOLOR_BTN);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const DWORD kind = kind_of(hwnd);
    if (kind == BS_GROUPBOX)
        paint_group(hwnd, dc, s, brush, rc);
    else if (is_mark_kind(kind))
        paint_mark(hwnd, dc, s, brush, rc);
    else
        paint_push(hwnd, dc, s, brush, rc);
}

void set_pushed(HWND hwnd, ButtonState& s, bool pushed, bool now = false) {
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    if (now)
        repaint_now(hwnd);
    else
        invalidate_control(hwnd);
}

void set_check(HWND hwnd, ButtonState& s, WORD check) {
    if (s.check == check) return;
    s.check = check;
    invalidate_control(hwnd);
}

// A completed click: an auto radio button takes the check from the rest of its group, an
// auto check box turns its check over, and the parent hears BN_CLICKED.
void click(HWND hwnd) {
    if (kind_of(hwnd) == BS_AUTOCHECKBOX) {
        if (ButtonState* s = find_state(hwnd)) set_check(hwnd, *s, s->check ? 0 : 1);
    }
    if (is_auto_radio(hwnd)) {
        for (HWND other : group_members(hwnd)) {
            if (other == hwnd || !is_auto_radio(other)) continue;
            if (ButtonState* o = find_state(other)) set_check(other, *o, 0);
        }
        if (ButtonState* s = find_state(hwnd)) set_check(hwnd, *s, 1);
    }
    notify_parent(hwnd, BN_CLICKED);
}

bool inside_client(HWND hwnd, LPARAM lParam) {
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    RECT rc;
    GetClientRect(hwnd, &rc);
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void end_tracking(HWND hwnd, ButtonState& s) {
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace

void reset_button_states() { states().clear(); }

bool is_button_class(HWND hwnd) {
    char name[16] = {};
    GetClassName(hwnd, name, sizeof name);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::strcmp(name, "button") == 0;
}

bool is_push_button(HWND hwnd) { return is_button_class(hwnd) && is_push_kind(kind_of(hwnd)); }
bool is_auto_radio(HWND hwnd) {
    return is_button_class(hwnd) && kind_of(hwnd) == BS_AUTORADIOBUTTON;
}

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = states().track(hwnd, message, lParam);
    if (s == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    if (auto answer = common_answer(hwnd, message, wParam, lParam, *s)) return *answer;
    if (auto answer = plain_set_answer(hwnd, message, wParam, lParam, *s)) return *answer;
    const DWORD kind = kind_of(hwnd);
    const bool clickable = kind != BS_GROUPBOX;

    switch (message) {
    case WM_NCHITTEST:
        if (kind == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        return paint_control(hwnd, *s, paint);
    case WM_ERASEBKGND:
        // A group box leaves its inside to what lies beneath; the others paint it all.
        return 1;
    case WM_GETDLGCODE:
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        if (is_radio_kind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (is_check_kind(kind)) return DLGC_BUTTON;
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BM_GETCHECK:
        return is_mark_kind(kind) ? s->check : 0;
    case BM_SETCHECK:
        if (is_mark_kind(kind)) set_check(hwnd, *s, wParam != 0 ? 1 : 0);
        return 0;
    case BM_GETSTATE:
        return static_cast<LRESULT>((s->check & BST_CHECKED) | (s->pushed ? BST_PUSHED : 0) |
                                    (s->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        set_pushed(hwnd, *s, wParam != 0, true);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        style = (style & ~DWORD{0xFF}) | (wParam & 0xFF);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (LOWORD(static_cast<DWORD>(lParam)) != 0) invalidate_control(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (clickable && IsWindowEnabled(hwnd)) click(hwnd);
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        repaint_focus_mark(hwnd);
        if (is_push_kind(kind)) repaint_default_siblings(hwnd);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        if (s->tracking) end_tracking(hwnd, *s);
        s->space = false;
        s->pushed = false;
        repaint_focus_mark(hwnd);
        if (is_push_kind(kind)) repaint_default_siblings(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (is_radio_kind(kind)) {
            notify_parent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];  // a push button takes the second press as a press
    case WM_LBUTTONDOWN:
        if (!clickable) return 0;
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            if ((s = find_state(hwnd)) == nullptr) return 0;
        }
        s->tracking = true;
        SetCapture(hwnd);
        set_pushed(hwnd, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) set_pushed(hwnd, *s, inside_client(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        end_tracking(hwnd, *s);
        const bool on_it = inside_client(hwnd, lParam);
        set_pushed(hwnd, *s, false);
        if (on_it) click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && clickable) {
            if (!s->space && !s->tracking) {
                s->space = true;
                set_pushed(hwnd, *s, true);
            }
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->space) {
            s->space = false;
            set_pushed(hwnd, *s, false);
            click(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
