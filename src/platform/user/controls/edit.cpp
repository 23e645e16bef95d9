// The "edit" control: one line of text with a caret. Without ES_AUTOHSCROLL the field takes
// only what fits its width; with it, the text scrolls to keep the caret in view. The selection
// is cut, copied and pasted through the clipboard: Ctrl+X, Ctrl+C and Ctrl+V, or Shift+Delete,
// Ctrl+Insert and Shift+Insert. Words are the runs between spaces: Ctrl+Left and Ctrl+Right
// move by them, a double click selects one.

#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/state.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/user.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform::user {
namespace {

constexpr int MARGIN = 2;    // pixels between the client edge and the text
constexpr int TEXT_TOP = 2;  // the line's top under the border: the text stands at the top
constexpr int CARET_WIDTH = 1;
constexpr std::size_t DEFAULT_LIMIT = 30000;

struct EditState {
    std::string text;
    std::size_t anchor = 0;  // the fixed end of the selection
    std::size_t caret = 0;   // the moving end; the caret stands here
    std::size_t scroll = 0;  // first character shown (ES_AUTOHSCROLL only)
    std::size_t limit = DEFAULT_LIMIT;
    HFONT font = 0;
    bool focused = false;
    bool tracking = false;  // the mouse button is down in the field
};

StateTable<EditState>& states() { return platform_state().part<StateTable<EditState>>(); }

EditState* find_state(HWND hwnd) { return states().find(hwnd); }

bool auto_scroll(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & ES_AUTOHSCROLL) != 0; }

std::size_t sel_begin(const EditState& s) { return std::min(s.anchor, s.caret); }
std::size_t sel_end(const EditState& s) { return std::max(s.anchor, s.caret); }

// A DC with the field's font selected, for measuring.
class MeasureDC {
public:
    MeasureDC(HWND hwnd, HFONT font) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {
        m_old = SelectObject(m_dc, font != 0 ? font : GetStockObject(SYSTEM_FONT));
    }
    ~MeasureDC() {
        SelectObject(m_dc, m_old);
        ReleaseDC(m_hwnd, m_dc);
    }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
    HGDIOBJ m_old;
};

int inner_width(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.right - rc.left - 2 * MARGIN;
}

// Keeps the caret inside the shown part of an auto-scrolling field.
void scroll_to_caret(HWND hwnd, EditState& s, HDC dc) {
    if (!auto_scroll(hwnd)) {
        s.scroll = 0;
        return;
    }
    if (s.caret < s.scroll) s.scroll = s.caret;
    const int width = inner_width(hwnd) - CARET_WIDTH;
    std::string_view all(s.text);
    while (s.scroll < s.caret && text_width(dc, all.substr(s.scroll, s.caret - s.scroll)) > width)
        ++s.scroll;
}

void place_caret(HWND hwnd, EditState& s) {
    if (!s.focused) return;
    MeasureDC dc(hwnd, s.font);
    scroll_to_caret(hwnd, s, dc.get());
    std::string_view all(s.text);
    int x = MARGIN + text_width(dc.get(), all.substr(s.scroll, s.caret - s.scroll));
    SetCaretPos(x, TEXT_TOP);
}

// The character boundary nearest to client x.
std::size_t index_at(HWND hwnd, const EditState& s, int x) {
    MeasureDC dc(hwnd, s.font);
    std::string_view all(s.text);
    int left = MARGIN;
    for (std::size_t i = s.scroll; i < all.size(); ++i) {
        int w = text_width(dc.get(), all.substr(i, 1));
        if (x < left + w / 2) return i;
        left += w;
    }
    return all.size();
}

void paint(HWND hwnd, HDC dc, EditState& s) {
    select_control_font(dc, s.font);
    HBRUSH brush = query_control_colours(hwnd, dc, CTLCOLOR_EDIT);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, brush);
    scroll_to_caret(hwnd, s, dc);
    IntersectClipRect(dc, MARGIN, 0, rc.right - MARGIN + (s.focused ? CARET_WIDTH : 0), rc.bottom);
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int top = TEXT_TOP;
    std::string_view all(s.text);
    std::string_view shown = all.substr(s.scroll);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, MARGIN, top, shown.data(), static_cast<int>(shown.size()));
    // The selection shows only while the field has the focus.
    const std::size_t b = std::max(sel_begin(s), s.scroll);
    const std::size_t e = sel_end(s);
    if (s.focused && e > b) {
        int x = MARGIN + text_width(dc, all.substr(s.scroll, b - s.scroll));
        std::string_view part = all.substr(b, e - b);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(dc, x, top, part.data(), static_cast<int>(part.size()));
    }
}

// Whether the field can hold `text`: the length limit, and without ES_AUTOHSCROLL its width.
bool fits(HWND hwnd, const EditState& s, const std::string& text) {
    if (text.size() > s.limit) return false;
    if (auto_scroll(hwnd)) return true;
    MeasureDC dc(hwnd, s.font);
    return text_width(dc.get(), text) <= inner_width(hwnd) - CARET_WIDTH;
}

// Replaces the selection by `insert`, if the result fits: the field's width without
// ES_AUTOHSCROLL, and the length limit. Sends EN_MAXTEXT when it does not fit, and EN_UPDATE
// and EN_CHANGE around the change.
void replace_selection(HWND hwnd, const std::string& insert) {
    EditState* s = find_state(hwnd);
    if (s == nullptr) return;
    const std::size_t b = sel_begin(*s);
    const std::size_t e = sel_end(*s);
    if (insert.empty() && b == e) return;
    std::string next = s->text.substr(0, b) + insert + s->text.substr(e);
    if (!insert.empty() && !fits(hwnd, *s, next)) {
        notify_parent(hwnd, EN_MAXTEXT);
        return;
    }
    s->text = std::move(next);
    s->caret = s->anchor = b + insert.size();
    DefWindowProc(hwnd, WM_SETTEXT, 0, lparam_from_pointer(s->text.c_str()));
    notify_parent(hwnd, EN_UPDATE);
    if (!IsWindow(hwnd) || (s = find_state(hwnd)) == nullptr) return;
    place_caret(hwnd, *s);
    invalidate_control(hwnd);
    notify_parent(hwnd, EN_CHANGE);
}

void copy_selection(const EditState& s) {
    if (s.anchor == s.caret) return;  // an empty selection leaves the clipboard as it is
    host::set_clipboard_text(s.text.substr(sel_begin(s), sel_end(s) - sel_begin(s)));
}

void cut_selection(HWND hwnd, const EditState& s) {
    if (s.anchor == s.caret) return;
    copy_selection(s);
    replace_selection(hwnd, {});
}

// The clipboard's first line goes in place of the selection, without control characters, and
// as much of it as the field can hold.
void paste(HWND hwnd, const EditState& s) {
    std::string line;
    for (char c : host::clipboard_text()) {
        if (c == '\r' || c == '\n') break;
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code != 127) line.push_back(c);
    }
    if (line.empty()) return;
    const std::string before = s.text.substr(0, sel_begin(s));
    const std::string after = s.text.substr(sel_end(s));
    const std::size_t kept = before.size() + after.size();
    std::size_t take = kept >= s.limit ? 0 : std::min(line.size(), s.limit - kept);
    if (!auto_scroll(hwnd)) {
        // The longest part that fits the width: a longer part is never narrower.
        std::size_t lo = 0;
        while (lo < take) {
            const std::size_t mid = lo + (take - lo + 1) / 2;
            if (fits(hwnd, s, before + line.substr(0, mid) + after))
                lo = mid;
            else
                take = mid - 1;
        }
    }
    if (take < line.size()) notify_parent(hwnd, EN_MAXTEXT);
    if (take > 0) replace_selection(hwnd, line.substr(0, take));
}

// The start of the word before `i` (spaces before `i` skipped first), and the start of the word
// after it (the rest of its own word and the spaces skipped).
std::size_t word_start_before(const std::string& t, std::size_t i) {
    while (i > 0 && t[i - 1] == ' ') --i;
    while (i > 0 && t[i - 1] != ' ') --i;
    return i;
}

std::size_t word_start_after(const std::string& t, std::size_t i) {
    while (i < t.size() && t[i] != ' ') ++i;
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

// The run of the character at `i` (the one before it at the end): a word, or spaces.
std::pair<std::size_t, std::size_t> run_at(const std::string& t, std::size_t i) {
    if (t.empty()) return {0, 0};
    if (i >= t.size()) i = t.size() - 1;
    const bool space = t[i] == ' ';
    std::size_t b = i, e = i + 1;
    while (b > 0 && (t[b - 1] == ' ') == space) --b;
    while (e < t.size() && (t[e] == ' ') == space) ++e;
    return {b, e};
}

void move_caret(HWND hwnd, EditState& s, std::size_t to, bool extend) {
    to = std::min(to, s.text.size());
    const bool had_selection = s.anchor != s.caret;
    s.caret = to;
    if (!extend) s.anchor = to;
    place_caret(hwnd, s);
    if (extend || had_selection)
        invalidate_control(hwnd);
    else if (auto_scroll(hwnd))
        invalidate_control(hwnd);
}

// Answers whether the key was one of the field's own.
bool on_keydown(HWND hwnd, EditState& s, WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool selection = s.anchor != s.caret;
    // Ctrl with C, X or V, taken as keys: Ctrl+Break types the same character as Ctrl+C, and
    // must not copy. With Alt too (AltGr) the key types a character instead.
    if (ctrl && GetKeyState(VK_MENU) >= 0 && (vk == 'C' || vk == 'X' || vk == 'V')) {
        if (vk == 'C')
            copy_selection(s);
        else if (vk == 'X')
            cut_selection(hwnd, s);
        else
            paste(hwnd, s);
        return true;
    }
    if (ctrl && (vk == VK_LEFT || vk == VK_RIGHT)) {
        move_caret(hwnd, s,
                   vk == VK_LEFT ? word_start_before(s.text, s.caret)
                                 : word_start_after(s.text, s.caret),
                   shift);
        return true;
    }
    switch (vk) {
    case VK_LEFT:
        if (selection && !shift)
            move_caret(hwnd, s, sel_begin(s), false);
        else
            move_caret(hwnd, s, s.caret > 0 ? s.caret - 1 : 0, shift);
        return true;
    case VK_RIGHT:
        if (selection && !shift)
            move_caret(hwnd, s, sel_end(s), false);
        else
            move_caret(hwnd, s, s.caret + 1, shift);
        return true;
    case VK_HOME:
        move_caret(hwnd, s, 0, shift);
        return true;
    case VK_END:
        move_caret(hwnd, s, s.text.size(), shift);
        return true;
    case VK_INSERT:
        if (ctrl)
            copy_selection(s);
        else if (shift)
            paste(hwnd, s);
        return true;
    case VK_DELETE:
        if (shift && selection) {
            cut_selection(hwnd, s);
            return true;
        }
        if (!selection) {
            if (s.caret >= s.text.size()) return true;
            s.anchor = s.caret + 1;
        }
        replace_selection(hwnd, {});
        return true;
    default:
        return false;
    }
}

void on_char(HWND hwnd, EditState& s, WPARAM ch) {
    if (ch == VK_BACK) {
        if (s.anchor == s.caret) {
            if (s.caret == 0) return;
            s.anchor = s.caret - 1;
        }
        replace_selection(hwnd, {});
        return;
    }
    const unsigned code = ch & 0xFF;
    // Tab, Enter, Escape and control characters (those of Ctrl+C, X and V acted as keys).
    if (code < 32 || code == 127) return;
    replace_selection(hwnd, std::string(1, static_cast<char>(code)));
}

}  // namespace

void reset_edit_states() { states().clear(); }

namespace {

// A text set by the program is kept whole, even where it is wider than the field.
LRESULT on_set_text(HWND hwnd, EditState* s, LPARAM lParam) {
    s->text = text_of_lparam(lParam);
    s->anchor = s->caret = 0;
    s->scroll = 0;
    DefWindowProc(hwnd, WM_SETTEXT, 0, lparam_from_pointer(s->text.c_str()));
    notify_parent(hwnd, EN_UPDATE);
    if ((s = find_state(hwnd)) == nullptr) return TRUE;
    place_caret(hwnd, *s);
    invalidate_control(hwnd);
    notify_parent(hwnd, EN_CHANGE);
    return TRUE;
}

// lParam: start in the low word, end in the high word; an end past the text (32767 is the
// usual "all") stops at the text's end.
LRESULT on_set_selection(HWND hwnd, EditState& s, LPARAM lParam) {
    std::size_t b = LOWORD(static_cast<DWORD>(lParam));
    std::size_t e = HIWORD(static_cast<DWORD>(lParam));
    if (b > e) std::swap(b, e);
    s.anchor = std::min(b, s.text.size());
    s.caret = std::min(e, s.text.size());
    place_caret(hwnd, s);
    invalidate_control(hwnd);
    return TRUE;
}

void on_set_focus(HWND hwnd, EditState& s) {
    s.focused = true;
    MeasureDC dc(hwnd, s.font);
    CreateCaret(hwnd, 0, CARET_WIDTH, line_height(dc.get()));
    place_caret(hwnd, s);
    ShowCaret(hwnd);
    invalidate_control(hwnd);
    notify_parent(hwnd, EN_SETFOCUS);
}

void end_tracking(HWND hwnd, EditState& s) {
    if (!s.tracking) return;
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
}

void on_kill_focus(HWND hwnd, EditState& s) {
    s.focused = false;
    end_tracking(hwnd, s);
    DestroyCaret();
    // The selection shows only with the focus: it goes at once, as a focus mark does.
    if (s.anchor != s.caret)
        repaint_focus_mark(hwnd);
    else
        invalidate_control(hwnd);
    notify_parent(hwnd, EN_KILLFOCUS);
}

int mouse_x(LPARAM lParam) { return static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))); }

// A press places the caret (with Shift, extends the selection) and follows the mouse until
// the release. A press, or the second press of a double click, may land in a field that does
// not have the focus (any more): the field takes it first.
void on_button_down(HWND hwnd, EditState* s, WPARAM wParam, LPARAM lParam) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if ((s = find_state(hwnd)) == nullptr) return;
    }
    const std::size_t at = index_at(hwnd, *s, mouse_x(lParam));
    const bool extend = (wParam & MK_SHIFT) != 0;
    s->tracking = true;
    SetCapture(hwnd);
    move_caret(hwnd, *s, at, extend);
    invalidate_control(hwnd);
}

// A double click selects the run of characters under the mouse.
void on_double_click(HWND hwnd, EditState* s, LPARAM lParam) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if ((s = find_state(hwnd)) == nullptr) return;
    }
    const auto [b, e] = run_at(s->text, index_at(hwnd, *s, mouse_x(lParam)));
    s->anchor = b;
    move_caret(hwnd, *s, e, true);
}

void on_mouse_move(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
    if (!s.tracking || (wParam & MK_LBUTTON) == 0) return;
    const std::size_t at = index_at(hwnd, s, mouse_x(lParam));
    if (at != s.caret) move_caret(hwnd, s, at, true);
}

}  // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = states().track(hwnd, message, lParam);
    if (s == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    if (auto answer = common_answer(hwnd, message, wParam, lParam, *s)) return *answer;

    switch (message) {
    case WM_PAINT:
        return paint_control(hwnd, *s, paint);
    case WM_ERASEBKGND:
        return 1;  // the paint fills the whole field
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        place_caret(hwnd, *s);
        if (LOWORD(static_cast<DWORD>(lParam)) != 0) invalidate_control(hwnd);
        return 0;
    case WM_SETTEXT:
        return on_set_text(hwnd, s, lParam);
    case EM_GETSEL:
        return MAKELONG(static_cast<WORD>(sel_begin(*s)), static_cast<WORD>(sel_end(*s)));
    case EM_SETSEL:
        return on_set_selection(hwnd, *s, lParam);
    case WM_CUT:
        cut_selection(hwnd, *s);
        return 0;
    case WM_COPY:
        copy_selection(*s);
        return 0;
    case WM_PASTE:
        paste(hwnd, *s);
        return 0;
    case WM_CLEAR:
        replace_selection(hwnd, {});
        return 0;
    case EM_LIMITTEXT:
        s->limit = wParam != 0 ? std::size_t(wParam) : DEFAULT_LIMIT;
        return 0;
    case WM_SETFOCUS:
        on_set_focus(hwnd, *s);
        return 0;
    case WM_KILLFOCUS:
        on_kill_focus(hwnd, *s);
        return 0;
    case WM_KEYDOWN:
        if (on_keydown(hwnd, *s, wParam)) return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR:
        on_char(hwnd, *s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        on_button_down(hwnd, s, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        on_double_click(hwnd, s, lParam);
        return 0;
    case WM_MOUSEMOVE:
        on_mouse_move(hwnd, *s, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        end_tracking(hwnd, *s);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool edit_would_hold(HWND edit, const std::string& text) {
    const EditState* s = find_state(edit);
    return s != nullptr && fits(edit, *s, text);
}

}  // namespace platform::user
