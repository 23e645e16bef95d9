// The platform's dialog keyboard handling: IsDialogMessage, DefDlgProc, and the walks through
// a dialog's controls by tab stop and by group.
//
// IsDialogMessage takes every message for the dialog or one of its controls. Keys first ask
// the control under the focus what it wants (WM_GETDLGCODE); what it does not want is the
// dialog's:
//   Tab / Shift+Tab   next / previous visible, enabled WS_TABSTOP control, wrapping; an edit
//                     field that gets the focus so has all its text selected
//   arrows            next / previous control of the group; an auto radio button reached so
//                     is clicked, an edit field has all its text selected
//   Enter             WM_COMMAND with the default id (DM_GETDEFID; a focused push button goes
//                     first), or id 0 and no control when the dialog names none
//   Escape            WM_COMMAND id 2
//   Alt+letter        clicks the control whose "&" marks that letter; a plain letter does the
//                     same while the focus is on a button
// Everything else is translated and dispatched.

#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <cctype>
#include <vector>

namespace platform::user {
namespace {

constexpr WORD DC_HASDEFID = 0x534B;
// Where the dialog data lives in a dialog window's extra bytes.
constexpr int DEFID_OFFSET = 0;
constexpr int DEFID_MARK_OFFSET = 2;

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

std::vector<HWND> children_of(HWND parent) {
    std::vector<HWND> kids;
    for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT))
        kids.push_back(c);
    return kids;
}

// The dialog's own control that holds `hwnd` (itself, or the child it lies in); 0 when
// `hwnd` is not inside the dialog. An owned popup is not inside its owner.
HWND control_of(HWND dialog, HWND hwnd) {
    HWND w = hwnd;
    while (w != 0 && w != dialog) {
        if ((style_of(w) & WS_CHILD) == 0) return 0;
        HWND parent = GetParent(w);
        if (parent == dialog) return w;
        w = parent;
    }
    return 0;
}

bool inside_dialog(HWND dialog, HWND hwnd) {
    return hwnd != 0 && (hwnd == dialog || control_of(dialog, hwnd) != 0);
}

UINT dlg_code(HWND hwnd, const MSG* msg) {
    if (hwnd == 0) return 0;
    return static_cast<UINT>(SendMessage(hwnd, WM_GETDLGCODE, 0, lparam_from_pointer(msg)));
}

bool can_take_focus(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

int index_in(const std::vector<HWND>& list, HWND hwnd) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == hwnd) return static_cast<int>(i);
    return -1;
}

int wrap_index(int i, int n) { return ((i % n) + n) % n; }

// Gives a control the focus as the dialog does: an edit field gets all its text selected.
void focus_control(HWND control) {
    if (control == 0) return;
    SetFocus(control);
    if (IsWindow(control) && (dlg_code(control, nullptr) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

void move_in_group(HWND dialog, bool previous) {
    HWND start = control_of(dialog, GetFocus());
    if (start == 0) return;
    HWND next = start;
    for (std::size_t guard = children_of(dialog).size(); guard > 0; --guard) {
        next = GetNextDlgGroupItem(dialog, next, previous ? TRUE : FALSE);
        if (next == 0 || next == start) return;
        if (dlg_code(next, nullptr) & DLGC_STATIC) continue;  // labels and frames
        focus_control(next);
        if (is_auto_radio(next)) SendMessage(next, BM_CLICK, 0, 0);
        return;
    }
}

void send_enter(HWND dialog) {
    const DWORD def = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
    if (HIWORD(def) != DC_HASDEFID) {
        // No default named: the owner of the dialog decides (id 0, no control).
        SendMessage(dialog, WM_COMMAND, 0, 0);
        return;
    }
    WORD id = LOWORD(def);
    HWND target = GetDlgItem(dialog, id);
    HWND focus = control_of(dialog, GetFocus());
    if (focus != 0 && is_push_button(focus)) {
        target = focus;
        id = static_cast<WORD>(GetDlgCtrlID(focus));
    }
    if (target != 0 && !IsWindowEnabled(target)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(target, BN_CLICKED));
}

void send_escape(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel != 0 && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
}

std::string text_of(HWND hwnd) {
    char buffer[256];
    int n = GetWindowText(hwnd, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? std::size_t(n) : 0);
}

// Acts on the control whose label marks `ch`, searching from the one after the focus and
// wrapping round. A button is clicked (a radio button also takes the focus); a label or a
// group box hands the focus to the next control that can take it.
bool click_mnemonic(HWND dialog, int ch) {
    const unsigned code = unsigned(ch) & 0xFF;
    if (code <= ' ' || code == 127) return false;
    const char wanted = static_cast<char>(std::tolower(static_cast<int>(code)));
    std::vector<HWND> kids = children_of(dialog);
    const int n = static_cast<int>(kids.size());
    if (n == 0) return false;
    const int from = index_in(kids, control_of(dialog, GetFocus()));
    for (int step = 1; step <= n; ++step) {
        const int i = wrap_index(from + step, n);
        HWND c = kids[std::size_t(i)];
        if (!can_take_focus(c)) continue;
        const UINT code_of = dlg_code(c, nullptr);
        if (code_of & (DLGC_HASSETSEL | DLGC_WANTCHARS))
            continue;  // an edit field's text is content
        if (mnemonic_of(text_of(c)) != wanted) continue;
        if (code_of & DLGC_STATIC) {
            for (int k = 1; k < n; ++k) {
                HWND next = kids[std::size_t(wrap_index(i + k, n))];
                if (can_take_focus(next) && !(dlg_code(next, nullptr) & DLGC_STATIC)) {
                    focus_control(next);
                    break;
                }
            }
            return true;
        }
        if (code_of & DLGC_RADIOBUTTON) SetFocus(c);
        if (IsWindow(c)) SendMessage(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

}  // namespace

std::vector<HWND> group_members(HWND control) {
    HWND parent = GetParent(control);
    if (parent == 0 || (style_of(control) & WS_CHILD) == 0) return {control};
    std::vector<HWND> kids = children_of(parent);
    const int i = index_in(kids, control);
    if (i < 0) return {control};
    int first = i;
    while (first > 0 && (style_of(kids[std::size_t(first)]) & WS_GROUP) == 0) --first;
    int last = i + 1;
    while (last < static_cast<int>(kids.size()) &&
           (style_of(kids[std::size_t(last)]) & WS_GROUP) == 0)
        ++last;
    return std::vector<HWND>(kids.begin() + first, kids.begin() + last);
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = children_of(dialog);
    const int n = static_cast<int>(kids.size());
    if (n == 0) return 0;
    int from = index_in(kids, control_of(dialog, control));
    if (from < 0) from = previous ? n : -1;
    for (int step = 1; step <= n; ++step) {
        HWND c = kids[std::size_t(wrap_index(previous ? from - step : from + step, n))];
        if ((style_of(c) & WS_TABSTOP) && can_take_focus(c)) return c;
    }
    return 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    HWND own = control_of(dialog, control);
    if (own == 0) return 0;
    std::vector<HWND> group = group_members(own);
    const int n = static_cast<int>(group.size());
    const int from = index_in(group, own);
    for (int step = 1; step <= n; ++step) {
        HWND c = group[std::size_t(wrap_index(previous ? from - step : from + step, n))];
        if (can_take_focus(c)) return c;
    }
    return own;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (msg == nullptr || dialog == 0 || !IsWindow(dialog)) return FALSE;
    if (!inside_dialog(dialog, msg->hwnd)) return FALSE;

    switch (msg->message) {
    case WM_KEYDOWN: {
        const UINT code = dlg_code(msg->hwnd, msg);
        if (code & DLGC_WANTALLKEYS) break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            focus_control(GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            move_in_group(dialog, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            return TRUE;
        case VK_RETURN:
            send_enter(dialog);
            return TRUE;
        case VK_ESCAPE:
            send_escape(dialog);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const UINT code = dlg_code(msg->hwnd, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        // Tab, Enter and Escape were acted on as keys; their characters are not passed on.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
        if ((code & DLGC_BUTTON) && click_mnemonic(dialog, msg->wParam)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (click_mnemonic(dialog, msg->wParam)) return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        // Closing a dialog is asking to cancel it; the dialog's owner decides what that means.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case DM_GETDEFID:
        if (GetWindowWord(hwnd, DEFID_MARK_OFFSET) != DC_HASDEFID) return 0;
        return MAKELONG(GetWindowWord(hwnd, DEFID_OFFSET), DC_HASDEFID);
    case DM_SETDEFID: {
        // The push button that was the default goes back to the plain look.
        if (GetWindowWord(hwnd, DEFID_MARK_OFFSET) == DC_HASDEFID) {
            HWND old = GetDlgItem(hwnd, GetWindowWord(hwnd, DEFID_OFFSET));
            if (old != 0 && is_push_button(old))
                SendMessage(old, BM_SETSTYLE, static_cast<WPARAM>(BS_PUSHBUTTON), TRUE);
        }
        SetWindowWord(hwnd, DEFID_OFFSET, wParam);
        SetWindowWord(hwnd, DEFID_MARK_OFFSET, DC_HASDEFID);
        HWND now = GetDlgItem(hwnd, wParam);
        if (now != 0 && is_push_button(now))
            SendMessage(now, BM_SETSTYLE, static_cast<WPARAM>(BS_DEFPUSHBUTTON), TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(static_cast<DWORD>(lParam)) != 0
                          ? static_cast<HWND>(wParam)
                          : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        focus_control(target);
        return 0;
    }
    case WM_CTLCOLOR:
        return default_control_colours(wParam, HIWORD(static_cast<DWORD>(lParam)));
    case WM_GETDLGCODE:
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
