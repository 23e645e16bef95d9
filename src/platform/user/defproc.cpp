// DefWindowProc: what a window gets when its procedure leaves a message to the platform.

#include "platform/gdi/gdi.h"
#include "platform/user/wm_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

using namespace platform::user;

namespace {

// Gives the standard answer to messages a window procedure passes on, such as closing, text,
// painting and activation. DefWindowProc returns 0 for an unknown handle, then switches on the
// message. Closing goes in stages, each a message of its own: Alt+F4 sends WM_SYSCOMMAND, that
// sends WM_CLOSE, and that destroys the window, so a window procedure can step in at either
// message.
constexpr int VK_F4 = VK_F1 + 3;

// An activated window gives the focus back to the control that had it last, if that control
// can still take it; otherwise the window takes the focus itself.
void restore_focus(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !is_top_level(*w)) return;
    const HWND last = w->last_focus;
    Window* lw = find_window(last);
    if (lw != nullptr && last != hwnd && is_descendant(hwnd, last) && visible_chain(last) &&
        !lw->destroying && (lw->style & WS_DISABLED) == 0) {
        SetFocus(last);
        return;
    }
    SetFocus(hwnd);
}

LRESULT erase_background(HWND hwnd, HDC dc) {
    Window* w = find_window(hwnd);
    if (w == nullptr || w->cls->background == 0) return 0;
    const RECT client = client_rect_of(*w);
    FillRect(dc, &client, w->cls->background);
    return 1;
}

LRESULT control_colour(HDC dc, WORD type) {
    // Controls stand on the window colour, as the dialogs of that era did; scroll bars have
    // their own.
    const int brush = type == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_WINDOW;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(brush));
    return GetSysColorBrush(brush);
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt was held. The command goes to the top-level window, so
        // the key works while a child control has the focus.
        if (wParam == VK_F4 && (DWORD(lParam) & (1u << 29)) != 0) {
            SendMessage(top_level_of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of its id and are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCHITTEST: {
        // The halves are signed: 0xFFFF means -1, a point left of or above the screen, not 65535.
        const POINT pt{std::int16_t(LOWORD(DWORD(lParam))), std::int16_t(HIWORD(DWORD(lParam)))};
        return default_hit_test(hwnd, pt);
    }
    case WM_SETTEXT: {
        const char* text = static_cast<const char*>(pointer_from_lparam(lParam));
        w->text = text != nullptr ? text : "";
        if (is_top_level(*w) && has_caption(w->style)) draw_frame(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = static_cast<char*>(pointer_from_lparam(lParam));
        if (buffer == nullptr || wParam == 0) return 0;
        // wParam counts the terminator too. Ten characters with wParam 5 give n = 4, a zero in
        // buffer[4] and the result 4. A wParam of 0 has to be turned away first, or the
        // subtraction would wrap round.
        const std::size_t n = std::min<std::size_t>(w->text.size(), std::size_t(wParam) - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_ERASEBKGND:
        return erase_background(hwnd, HDC(wParam));
    case WM_CTLCOLOR:
        return control_colour(HDC(wParam), HIWORD(DWORD(lParam)));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
        draw_frame(hwnd);
        return 0;
    case WM_NCACTIVATE:
        // Stored before drawing, because draw_frame reads it to choose the caption colours.
        w->nc_active = wParam != FALSE;
        draw_frame(hwnd);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) restore_focus(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        return 1;
    default:
        return 0;
    }
}

}  // namespace platform
