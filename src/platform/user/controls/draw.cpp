// Drawing and text helpers shared by the standard controls and the message box.

#include "platform/user/controls/draw.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/user/wm_state.h"

#include <cctype>

namespace platform::user {

// Gives the controls one way to ask for colours, measure and draw text, and exchange messages with
// their parent. A paint selects its font first, because text_width, line_height and layout_lines
// measure with whatever font the DC holds. Raw text goes through parse_label before draw_label
// draws it. The message helpers copy strings through LPARAM pointers, and the repaint helpers
// differ in how soon WM_PAINT comes. Nothing is kept here between calls: the state is in the DC,
// the windows and the arguments.
HBRUSH default_control_colours(HDC dc, WORD type) {
    (void)type;  // every kind gets the window colours, as on the period's plain dialogs
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return GetSysColorBrush(COLOR_WINDOW);
}

// Sets colours on the DC as a side effect, so a caller that wants its own text colour, such as
// grey for a disabled control, must set it after this call. The brush stays the property of the
// parent or the system; the caller must not delete it.
HBRUSH query_control_colours(HWND control, HDC dc, WORD type) {
    HWND parent = GetParent(control);
    HBRUSH brush = 0;
    if (parent != 0)
        brush =
            static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(control, type)));
    if (brush == 0) brush = default_control_colours(dc, type);
    return brush;
}

void select_control_font(HDC dc, HFONT font) {
    SelectObject(dc, font != 0 ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

int text_width(HDC dc, std::string_view text) {
    if (text.empty()) return 0;
    // GetTextExtent packs the width in the low word and the height in the high word.
    return LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.size())));
}

int line_height(HDC dc) {
    TEXTMETRIC tm;
    if (!GetTextMetrics(dc, &tm)) return 16;
    return tm.tmHeight + tm.tmExternalLeading;
}

void fill_solid(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    // An empty or inverted rectangle draws nothing and creates no brush.
    if (right <= left || bottom <= top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void draw_dotted_frame(HDC dc, const RECT& rect, COLORREF colour) {
    // Below two pixels either way, opposite sides would fall on the same pixels.
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2) return;
    // One dot every other pixel along the whole outline, counted round it so that the
    // corners keep the rhythm.
    int step = 0;
    auto dot = [&](int x, int y) {
        if ((step++ & 1) == 0) SetPixel(dc, x, y, colour);
    };
    // Each side stops one pixel short of its far corner, which the next side draws, so no corner
    // is counted twice. A 5 by 4 frame takes 4 + 3 + 4 + 3 = 14 steps and sets 7 dots; the total
    // is even for any size, so the rhythm also holds where the outline closes.
    for (int x = rect.left; x < rect.right - 1; ++x) dot(x, rect.top);
    for (int y = rect.top; y < rect.bottom - 1; ++y) dot(rect.right - 1, y);
    for (int x = rect.right - 1; x > rect.left; --x) dot(x, rect.bottom - 1);
    for (int y = rect.bottom - 1; y > rect.top; --y) dot(rect.left, y);
}

// Only the first marked letter is underlined; later marks are dropped and their letters kept.
// "&Cut && Pas&te" gives the text "Cut & Paste" with underline 0.
Label parse_label(std::string_view raw) {
    Label label;
    label.text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            label.text += raw[i];
            continue;
        }
        if (i + 1 >= raw.size()) break;  // a mark with nothing after it
        if (raw[i + 1] == '&') {
            label.text += '&';
        } else if (label.underline < 0) {
            // The index is taken before the letter is added, so it counts in the shown text,
            // without the marks.
            label.underline = static_cast<int>(label.text.size());
            label.text += raw[i + 1];
        } else {
            label.text += raw[i + 1];
        }
        // Skips the character after the mark, which is already dealt with; otherwise the second
        // "&" of "&&" would start a new mark.
        ++i;
    }
    return label;
}

char mnemonic_of(std::string_view raw) {
    Label label = parse_label(raw);
    if (label.underline < 0) return 0;
    // tolower needs a value in the unsigned char range; a plain char above 127 could be negative.
    return static_cast<char>(
        std::tolower(static_cast<unsigned char>(label.text[std::size_t(label.underline)])));
}

void draw_label(HDC dc, int x, int y, const Label& label) {
    if (label.text.empty()) return;
    TextOut(dc, x, y, label.text.data(), static_cast<int>(label.text.size()));
    if (label.underline < 0) return;
    std::string_view all(label.text);
    const int left = x + text_width(dc, all.substr(0, std::size_t(label.underline)));
    const int width = text_width(dc, all.substr(std::size_t(label.underline), 1));
    TEXTMETRIC tm;
    int ascent = GetTextMetrics(dc, &tm) ? tm.tmAscent : 13;
    // The underline is one pixel high and leaves one free row under the baseline: with y 0 and
    // ascent 13 it fills row 14.
    fill_solid(dc, left, y + ascent + 1, left + width, y + ascent + 2, GetTextColor(dc));
}

// Lines are offsets into `text`, so they hold only while the caller's text is unchanged. An empty
// text still gives one empty line.
std::vector<TextLine> layout_lines(HDC dc, std::string_view text, int width, bool wrap) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (true) {
        // One paragraph: up to CR LF, a lone LF, or the end.
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' &&
               !(text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'))
            ++end;
        std::size_t para_end = end;
        // An empty paragraph needs its own line here, as the wrapping loop below would add none:
        // "a", CR LF, CR LF, "b" gives {0,1}, {3,0}, {5,1}.
        if (!wrap || pos == para_end) {
            lines.push_back({pos, para_end - pos});
        } else {
            std::size_t start = pos;
            while (start < para_end) {
                // Take words while they fit; the spaces where the line breaks are not shown.
                std::size_t fit = start;
                std::size_t scan = start;
                while (scan < para_end) {
                    std::size_t word_end = scan;
                    while (word_end < para_end && text[word_end] != ' ') ++word_end;
                    // Measures from the line's start, inner spaces included. With room for 8
                    // equally wide characters, "one two three" gives {0,7} and then {8,5}.
                    if (text_width(dc, text.substr(start, word_end - start)) > width) break;
                    fit = word_end;
                    scan = word_end;
                    while (scan < para_end && text[scan] == ' ') ++scan;
                }
                if (fit == start) {
                    // The first word alone is too wide: break it after the last character that
                    // fits, and after one character at least, so that the layout moves on.
                    fit = start + 1;
                    while (fit < para_end && text[fit] != ' ' &&
                           text_width(dc, text.substr(start, fit + 1 - start)) <= width)
                        ++fit;
                    scan = fit;
                }
                lines.push_back({start, fit - start});
                while (scan < para_end && text[scan] == ' ') ++scan;
                start = scan;
            }
        }
        if (end >= text.size()) break;
        pos = end + (text[end] == '\r' ? 2 : 1);
        if (pos >= text.size()) break;  // a final line end opens no empty line
    }
    return lines;
}

// SendMessage returns only after the parent has handled the code, and the handler may destroy the
// control; callers must look up their state again before using it.
void notify_parent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent == 0) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, code));
}

std::string creation_text(LPARAM create_lparam) {
    const auto* cs = static_cast<const CREATESTRUCT*>(pointer_from_lparam(create_lparam));
    if (cs == nullptr || cs->lpszName == nullptr) return {};
    return cs->lpszName;
}

LRESULT copy_text_out(const std::string& text, WPARAM max_count, LPARAM buffer_lparam) {
    char* buffer = static_cast<char*>(pointer_from_lparam(buffer_lparam));
    // A zero count must stop here, since max_count - 1 would wrap to a huge value. With a count of
    // 4, "Hello" is copied as "Hel" and a NUL, and the answer is 3.
    if (buffer == nullptr || max_count == 0) return 0;
    std::size_t n = text.size();
    if (n > std::size_t(max_count) - 1) n = std::size_t(max_count) - 1;
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

std::string text_of_lparam(LPARAM lparam) {
    const char* text = static_cast<const char*>(pointer_from_lparam(lparam));
    return text != nullptr ? std::string(text) : std::string();
}

void invalidate_control(HWND hwnd) {
    if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

void repaint_now(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT directly, but only if there is an invalid area, hence the
    // invalidation first.
    UpdateWindow(hwnd);
}

void repaint_focus_mark(HWND hwnd) {
    // Walks from the control up to its top-level window; one window being destroyed on the way is
    // enough to skip the repaint.
    for (const Window* w = find_window(hwnd); w != nullptr; w = find_window(w->parent)) {
        if (w->destroying) return;
        if (is_top_level(*w)) break;
    }
    repaint_now(hwnd);
}

}  // namespace platform::user
