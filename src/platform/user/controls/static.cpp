// The "static" control: a label, left-aligned (centred or right-aligned on request), with or
// without word wrap; lines end at CR LF.

#include "platform/gdi/gdi.h"
#include "platform/state.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <string>

namespace platform::user {
namespace {

// What the control remembers for each window between messages; a font of 0 selects the system
// font.
struct StaticState {
    std::string text;
    HFONT font = 0;
};

StateTable<StaticState>& states() { return platform_state().part<StateTable<StaticState>>(); }

void paint(HWND hwnd, HDC dc, const StaticState& s) {
    select_control_font(dc, s.font);
    HBRUSH brush = query_control_colours(hwnd, dc, CTLCOLOR_STATIC);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, brush);
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The low four bits hold one value, not separate flags, hence the comparisons with ==. SS_LEFT
    // is 0, so a style that names no alignment wraps at the left.
    const DWORD align = style & 0x0F;
    const bool wrap = align == SS_LEFT || align == SS_CENTER || align == SS_RIGHT;
    const bool prefix = (style & SS_NOPREFIX) == 0;
    // Must follow the colour query, so that grey wins over a text colour set there.
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int lh = line_height(dc);
    std::string_view all(s.text);
    int y = 0;
    for (const TextLine& line : layout_lines(dc, all, rc.right, wrap)) {
        if (y >= rc.bottom) break;
        std::string_view raw = all.substr(line.start, line.length);
        Label label = prefix ? parse_label(raw) : Label{std::string(raw), -1};
        int x = 0;
        // Measures the parsed text, not the raw line. In a width of 100, a text of 40 starts at 30
        // centred, at 60 right-aligned.
        if (align == SS_CENTER)
            x = (rc.right - text_width(dc, label.text)) / 2;
        else if (align == SS_RIGHT)
            x = rc.right - text_width(dc, label.text);
        draw_label(dc, x, y, label);
        y += lh;
    }
}

}  // namespace

void reset_static_states() { states().clear(); }

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticState* s = states().track(hwnd, message, lParam);
    if (s == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    // The shared answers come first; the switch sees only what neither helper answered.
    if (auto answer = common_answer(hwnd, message, wParam, lParam, *s)) return *answer;
    if (auto answer = plain_set_answer(hwnd, message, wParam, lParam, *s)) return *answer;

    switch (message) {
    case WM_PAINT:
        return paint_control(hwnd, *s, paint);
    case WM_ERASEBKGND:
        // Claims the erasing as done, because paint fills the whole client area itself.
        return 1;
    case WM_GETDLGCODE:
        // Lets arrow keys pass over the label, and its mnemonic move the focus to a later control.
        return DLGC_STATIC;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
