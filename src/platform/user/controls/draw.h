#pragma once
// Drawing and text helpers shared by the standard controls and the message box: colour queries,
// fonts, "&" mnemonics, line layout and the small pieces of the period look.

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::user {

// Asks the control's parent for its colours (WM_CTLCOLOR with `type`) and answers the brush to
// paint with; the parent sets the DC's text colour and background mode itself. A parent that
// answers no brush gets the platform's default colours.
HBRUSH query_control_colours(HWND control, HDC dc, WORD type);
// The platform's own answer to WM_CTLCOLOR: window colours, opaque text.
HBRUSH default_control_colours(HDC dc, WORD type);

// Selects `font` (0: the system font) into the DC.
void select_control_font(HDC dc, HFONT font);
int text_width(HDC dc, std::string_view text);
int line_height(HDC dc);

void fill_solid(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
// A frame of dots, every other pixel, as the period drew a focus mark.
void draw_dotted_frame(HDC dc, const RECT& rect, COLORREF colour);

// A label with "&" marks: the text to show and the index of the underlined character in it
// (-1: none). "&&" shows one "&"; a lone "&" at the end marks nothing.
struct Label {
    std::string text;
    int underline = -1;
};
Label parse_label(std::string_view raw);
// The marked letter of a label, lower case (0: none).
char mnemonic_of(std::string_view raw);
// Draws a parsed label with its top-left corner at (x, y), underlining the marked letter in
// the DC's text colour.
void draw_label(HDC dc, int x, int y, const Label& label);

// One line of a laid-out text: a part of the source text.
struct TextLine {
    std::size_t start = 0;
    std::size_t length = 0;
};
// Splits a text into lines at CR LF (and a lone LF), and, when `wrap` is set, between words so
// that each line fits `width` pixels; a word longer than the width is broken where it must be.
std::vector<TextLine> layout_lines(HDC dc, std::string_view text, int width, bool wrap);

// Sends `code` to the control's parent as WM_COMMAND (id, MAKELPARAM(control, code)).
void notify_parent(HWND control, WORD code);

// The text a window was created with, from the WM_NCCREATE message's CREATESTRUCT.
std::string creation_text(LPARAM create_lparam);
// Copies `text` for WM_GETTEXT: at most max_count - 1 characters and a NUL; answers the count.
LRESULT copy_text_out(const std::string& text, WPARAM max_count, LPARAM buffer_lparam);
// The text of a WM_SETTEXT message ("" for a null pointer).
std::string text_of_lparam(LPARAM lparam);

// Marks a control for repainting at the next WM_PAINT, after its parent's own painting.
void invalidate_control(HWND hwnd);
// Repaints a control at once, for a change that must show while nobody takes messages (a
// pushed look set with BM_SETSTATE by a loop that tracks the mouse itself).
void repaint_now(HWND hwnd);
// Repaints a control whose focus mark changed, at once: a modal loop that takes only its own
// box's messages must not leave the mark on a control that lost the focus. A control that is
// being destroyed is left alone.
void repaint_focus_mark(HWND hwnd);

// Forgets the state of every control (a fresh platform).
void reset_edit_states();
void reset_button_states();
void reset_static_states();

}  // namespace platform::user
