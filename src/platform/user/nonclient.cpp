// The non-client area: how much of a window its caption, border, dialog frame and scroll bars
// take, how they look, where a point falls on them, and the metrics and colours that go with
// them.

#include "platform/gdi/gdi.h"
#include "platform/user/wm_state.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::user {
namespace {

// Derives window geometry from style bits and a few constants, and paints the frame from the same
// numbers. frame_width gives the border thickness, frame_insets adds caption and scroll bars to
// it, and the client rectangle, the hit test and draw_frame build on those two, so a change in one
// measure moves layout, drawing and hit testing together. Screen positions are worked out by
// recursion up the parent chain to the top-level window. Drawing goes through a Canvas onto the
// top-level window's surface, with colours looked up by sys_pixel. GetSystemMetrics reports the
// same constants to programs.
constexpr int BORDER = 1;
constexpr int DLG_FRAME = 4;
constexpr int THICK_FRAME = 4;
constexpr int CAPTION_BAR = 18;  // the bar itself; one more line separates it from the client
constexpr int SCROLL_SIZE = 17;

// The system colours of the period's default scheme, as GetSysColor gives them (0x00RRGGBB),
// named by their indices. Every colour the platform picks for itself comes from here.
struct SysColour {
    int index;
    std::uint32_t pixel;
};
constexpr SysColour SYS_COLOURS[] = {
    {COLOR_SCROLLBAR, 0xC0C0C0},     {COLOR_DESKTOP, 0xC0C0C0},
    {COLOR_ACTIVECAPTION, 0x000080}, {COLOR_INACTIVECAPTION, 0xFFFFFF},
    {COLOR_MENU, 0xFFFFFF},          {COLOR_WINDOW, 0xFFFFFF},
    {COLOR_WINDOWFRAME, 0x000000},   {COLOR_MENUTEXT, 0x000000},
    {COLOR_WINDOWTEXT, 0x000000},    {COLOR_CAPTIONTEXT, 0xFFFFFF},
    {COLOR_ACTIVEBORDER, 0xC0C0C0},  {COLOR_INACTIVEBORDER, 0xC0C0C0},
    {COLOR_APPWORKSPACE, 0xFFFFFF},  {COLOR_HIGHLIGHT, 0x000080},
    {COLOR_HIGHLIGHTTEXT, 0xFFFFFF}, {COLOR_BTNFACE, 0xC0C0C0},
    {COLOR_BTNSHADOW, 0x808080},     {COLOR_GRAYTEXT, 0x808080},
    {COLOR_BTNTEXT, 0x000000},       {COLOR_INACTIVECAPTIONTEXT, 0x000000},
    {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
};
constexpr int SYS_COLOUR_COUNT = int(std::size(SYS_COLOURS));

// Runs at compile time for the assertion below. sys_pixel uses the index as a table position, so
// an entry added out of order would silently shift colours if this check were gone.
constexpr bool every_index_in_its_place() {
    for (int i = 0; i < SYS_COLOUR_COUNT; ++i)
        if (SYS_COLOURS[i].index != i) return false;
    return true;
}
static_assert(every_index_in_its_place(), "the table is looked up by index");

// Draws straight into the top-level window's pixels, in screen coordinates, within a clip.
struct Canvas {
    // Borrowed from the top-level window, which owns it; with null, fill does nothing.
    gdi::Surface* surface = nullptr;
    POINT origin{};  // screen position of the surface's (0, 0)
    RECT clip{};     // screen coordinates

    void fill(const RECT& r, std::uint32_t px) const {
        if (surface == nullptr) return;
        // Rectangles are half-open, so right and bottom are not painted. The clip is applied in
        // screen coordinates first; the test per pixel then guards the surface's own bounds, which
        // the clip need not respect.
        const RECT c = rect_intersect(r, clip);
        for (int y = c.top; y < c.bottom; ++y) {
            for (int x = c.left; x < c.right; ++x) {
                const int sx = x - origin.x;
                const int sy = y - origin.y;
                if (sx >= 0 && sy >= 0 && sx < surface->width && sy < surface->height)
                    surface->at(sx, sy) = px;
            }
        }
    }
    // Paints the ring inside r, never outside it. The four strips overlap at the corners, which is
    // harmless because fill overwrites with one opaque colour.
    void frame(const RECT& r, int thickness, std::uint32_t px) const {
        fill(RECT{r.left, r.top, r.right, r.top + thickness}, px);
        fill(RECT{r.left, r.bottom - thickness, r.right, r.bottom}, px);
        fill(RECT{r.left, r.top, r.left + thickness, r.bottom}, px);
        fill(RECT{r.right - thickness, r.top, r.right, r.bottom}, px);
    }
    void point(int x, int y, std::uint32_t px) const { fill(RECT{x, y, x + 1, y + 1}, px); }
};

// What surrounds the caption and the client area. The modal dialog frame keeps a border line
// inside it where a caption follows, so that the caption bar stands apart from the frame.
int frame_width(const Window& w) {
    const DWORD style = w.style;
    const bool modal = (w.ex_style & WS_EX_DLGMODALFRAME) != 0;
    // The order of the tests decides which style wins: a thick frame beats the modal dialog frame,
    // and a caption beats a plain dialog frame or border.
    if (style & WS_THICKFRAME) return THICK_FRAME;
    if (has_caption(style)) return modal ? DLG_FRAME + BORDER : BORDER;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so this comparison matches the dialog bit
    // alone; both bits would already have returned as a caption above.
    if (modal || (style & WS_CAPTION) == WS_DLGFRAME) return DLG_FRAME;
    if (style & WS_BORDER) return BORDER;
    return 0;
}

// A small triangle pointing up, down, left or right, centred in a box.
void arrow(const Canvas& cv, const RECT& box, int dir, std::uint32_t px) {
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    // Four one-pixel slices, 1, 3, 5 and 7 pixels long. Up and left grow from the tip, down and
    // right shrink towards it. For up, i = 0 paints one pixel in row cy - 2 and i = 3 paints seven
    // in row cy + 1.
    for (int i = 0; i < 4; ++i) {
        switch (dir) {
        case 0:
            cv.fill(RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, px);
            break;
        case 1:
            cv.fill(RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, px);
            break;
        case 2:
            cv.fill(RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, px);
            break;
        default:
            cv.fill(RECT{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}, px);
            break;
        }
    }
}

// Draws a raised button, with dir as in arrow. The light edges stop one pixel short of the right
// and bottom, so the shadow edges own the two corners where light and dark meet.
void scroll_button(const Canvas& cv, const RECT& box, int dir) {
    cv.fill(box, sys_pixel(COLOR_BTNFACE));
    cv.frame(box, 1, sys_pixel(COLOR_WINDOWFRAME));
    cv.fill(RECT{box.left + 1, box.top + 1, box.right - 2, box.top + 2},
            sys_pixel(COLOR_BTNHIGHLIGHT));
    cv.fill(RECT{box.left + 1, box.top + 1, box.left + 2, box.bottom - 2},
            sys_pixel(COLOR_BTNHIGHLIGHT));
    cv.fill(RECT{box.left + 1, box.bottom - 2, box.right - 1, box.bottom - 1},
            sys_pixel(COLOR_BTNSHADOW));
    cv.fill(RECT{box.right - 2, box.top + 1, box.right - 1, box.bottom - 1},
            sys_pixel(COLOR_BTNSHADOW));
    arrow(cv, box, dir, sys_pixel(COLOR_BTNTEXT));
}

void draw_caption_text(HWND hwnd, const Canvas& cv, const RECT& bar, bool active) {
    Window* w = find_window(hwnd);
    if (w == nullptr || w->text.empty() || cv.surface == nullptr) return;
    const RECT clip_screen = rect_intersect(bar, cv.clip);
    if (rect_empty(clip_screen)) return;
    gdi::Target t;
    t.surface = cv.surface;
    // The DC's origin is the bar's corner in surface coordinates, so the text position below is
    // relative to the bar. The clip has to be moved from screen to surface coordinates as well.
    t.origin = POINT{bar.left - cv.origin.x, bar.top - cv.origin.y};
    t.clip = rect_offset(clip_screen, -cv.origin.x, -cv.origin.y);
    const HDC dc = gdi::create_dc(t);
    if (dc == 0) return;
    const int n = int(w->text.size());
    const DWORD extent = GetTextExtent(dc, w->text.c_str(), n);
    const int tw = LOWORD(extent);
    const int th = HIWORD(extent);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(
        dc, gdi::from_pixel(sys_pixel(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT)));
    // Centres the title, but pins one that is too wide to the left edge so that its beginning
    // shows. In a bar 200 wide, a text of 80 starts at 60 and a text of 260 starts at 0, cut off
    // by the clip.
    const int x = std::max(0, (rect_width(bar) - tw) / 2);
    const int y = (rect_height(bar) - th) / 2;
    TextOut(dc, x, y, w->text.c_str(), n);
    gdi::destroy_dc(dc);
}

}  // namespace

bool has_caption(DWORD style) {
    // Both bits must be set; WS_BORDER or WS_DLGFRAME alone is only a kind of frame.
    if ((style & WS_CAPTION) == WS_CAPTION) return true;
    // An overlapped window always has a caption and a thin border.
    return (style & (WS_CHILD | WS_POPUP)) == 0;
}

Insets frame_insets(const Window& w) {
    const DWORD style = w.style;
    const int f = frame_width(w);
    Insets in{f, f, f, f};
    // The extra 1 is the line under the bar. With a thin border the top inset is 1 + 18 + 1 = 20,
    // with a thick frame 23, and with a captioned modal frame 24.
    if (has_caption(style)) in.top = f + CAPTION_BAR + 1;
    if (style & WS_VSCROLL) in.right += SCROLL_SIZE;
    if (style & WS_HSCROLL) in.bottom += SCROLL_SIZE;
    return in;
}

std::uint32_t sys_pixel(int colour_index) {
    // An index outside the table gives 0, which is black.
    if (colour_index < 0 || colour_index >= SYS_COLOUR_COUNT) return 0;
    return SYS_COLOURS[colour_index].pixel;
}

RECT screen_rect(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return RECT{};
    if (is_top_level(*w)) return w->rect;
    // A child's rect is relative to its parent's client area. This call comes back to screen_rect
    // for the parent, so the two functions climb together until a top-level window, whose rect is
    // already in screen coordinates, ends the recursion.
    const RECT pc = client_screen_rect(w->parent);
    return rect_offset(w->rect, pc.left, pc.top);
}

RECT client_screen_rect(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return RECT{};
    const RECT outer = screen_rect(hwnd);
    const RECT c = client_rect_of(*w);
    const Insets in = frame_insets(*w);
    // The insets are limited to the window's size, so a window smaller than its own frame still
    // has its client origin within or on its edge. At a height of 10 with a top inset of 20, the
    // client area starts 10 down and has no height.
    const int left = outer.left + std::min(in.left, rect_width(outer));
    const int top = outer.top + std::min(in.top, rect_height(outer));
    return RECT{left, top, left + c.right, top + c.bottom};
}

// The size never goes below zero. A thin-bordered overlapped window of 200 by 100 with a vertical
// scroll bar has insets of 1 left, 20 top, 18 right and 1 bottom, which leaves 181 by 79.
RECT client_rect_of(const Window& w) {
    const Insets in = frame_insets(w);
    const int cw = std::max(0, rect_width(w.rect) - in.left - in.right);
    const int ch = std::max(0, rect_height(w.rect) - in.top - in.bottom);
    return RECT{0, 0, cw, ch};
}

void draw_frame(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !visible_chain(hwnd)) return;
    // A window that is not visible has returned above and keeps its flag set.
    w->frame_pending = false;
    const HWND top = top_level_of(hwnd);
    Window* tw = find_window(top);
    if (tw == nullptr || !tw->surface) return;
    Canvas cv;
    cv.surface = tw->surface.get();
    cv.origin = POINT{tw->rect.left, tw->rect.top};
    const RECT outer = screen_rect(hwnd);
    cv.clip = outer;
    // Each ancestor's client area narrows the clip, so a child that sticks out of its parent
    // cannot paint over the parent's frame or beyond it.
    for (Window* a = w; a != nullptr && !is_top_level(*a); a = find_window(a->parent))
        cv.clip = rect_intersect(cv.clip, client_screen_rect(a->parent));

    const DWORD style = w->style;
    // Only a top-level window can look active; a child with a caption is drawn in the inactive
    // colours.
    const bool active = is_top_level(*w) && w->nc_active;
    const std::uint32_t black = sys_pixel(COLOR_WINDOWFRAME);
    const int f = frame_width(*w);
    RECT inner = outer;
    // Tested by style and not by width, because THICK_FRAME and DLG_FRAME are both 4 and f could
    // not tell them apart. The rings are 1 black, 2 coloured and 1 black.
    if (style & WS_THICKFRAME) {
        cv.frame(outer, 1, black);
        cv.frame(RECT{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1},
                 THICK_FRAME - 2, sys_pixel(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
        cv.frame(RECT{outer.left + THICK_FRAME - 1, outer.top + THICK_FRAME - 1,
                      outer.right - THICK_FRAME + 1, outer.bottom - THICK_FRAME + 1},
                 1, black);
    } else if (f == DLG_FRAME || f == DLG_FRAME + BORDER) {
        cv.frame(outer, 1, black);
        cv.frame(RECT{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1},
                 DLG_FRAME - 1, sys_pixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER));
        // Only a modal frame with a caption has width 5; its fifth pixel is the black line between
        // frame and bar.
        if (f > DLG_FRAME)
            cv.frame(RECT{outer.left + DLG_FRAME, outer.top + DLG_FRAME, outer.right - DLG_FRAME,
                          outer.bottom - DLG_FRAME},
                     BORDER, black);
    } else if (f == BORDER) {
        cv.frame(outer, 1, black);
    }
    inner = RECT{outer.left + f, outer.top + f, outer.right - f, outer.bottom - f};

    if (has_caption(style)) {
        RECT bar{inner.left, inner.top, inner.right, inner.top + CAPTION_BAR};
        cv.fill(bar, sys_pixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        cv.fill(RECT{inner.left, bar.bottom, inner.right, bar.bottom + 1}, black);
        RECT text_bar = bar;
        if (style & WS_SYSMENU) {
            RECT box{bar.left, bar.top, bar.left + CAPTION_BAR, bar.bottom};
            cv.fill(box, sys_pixel(COLOR_BTNFACE));
            cv.fill(RECT{box.right, box.top, box.right + 1, box.bottom}, black);
            cv.fill(RECT{box.left + 3, box.top + 7, box.right - 3, box.top + 10},
                    sys_pixel(COLOR_BTNHIGHLIGHT));
            // Drawn after the highlight and over its edges, leaving an 11 by 2 light slot inside a
            // black outline.
            cv.frame(RECT{box.left + 3, box.top + 7, box.right - 2, box.top + 11}, 1, black);
            text_bar.left = box.right + 1;
        }
        int right = bar.right;
        // Boxes are placed from the right edge inwards, maximize first, so a lone minimize box
        // takes the corner. With the bar ending at 300, both boxes cover 282 to 300 and 264 to
        // 282, and the title must end at 264.
        for (DWORD button : {WS_MAXIMIZEBOX, WS_MINIMIZEBOX}) {
            if ((style & button) == 0) continue;
            RECT box{right - CAPTION_BAR, bar.top, right, bar.bottom};
            scroll_button(cv, box, button == WS_MAXIMIZEBOX ? 0 : 1);
            right -= CAPTION_BAR;
            text_bar.right = right;
        }
        draw_caption_text(hwnd, cv, text_bar, active);
    }
    const Insets in = frame_insets(*w);
    const RECT client = client_screen_rect(hwnd);
    if (style & WS_VSCROLL) {
        // in.right is the frame plus the bar, so the strip ends where the frame begins. It follows
        // the client's height, which leaves the corner free when there is also a horizontal bar.
        RECT strip{outer.right - in.right, client.top, outer.right - in.right + SCROLL_SIZE,
                   client.bottom};
        cv.fill(strip, sys_pixel(COLOR_SCROLLBAR));
        cv.frame(strip, 1, black);
        scroll_button(cv, RECT{strip.left, strip.top, strip.right, strip.top + SCROLL_SIZE}, 0);
        scroll_button(cv, RECT{strip.left, strip.bottom - SCROLL_SIZE, strip.right, strip.bottom},
                      1);
    }
    if (style & WS_HSCROLL) {
        RECT strip{client.left, outer.bottom - in.bottom, client.right,
                   outer.bottom - in.bottom + SCROLL_SIZE};
        cv.fill(strip, sys_pixel(COLOR_SCROLLBAR));
        cv.frame(strip, 1, black);
        scroll_button(cv, RECT{strip.left, strip.top, strip.left + SCROLL_SIZE, strip.bottom}, 2);
        scroll_button(cv, RECT{strip.right - SCROLL_SIZE, strip.top, strip.right, strip.bottom}, 3);
    }
    // Neither strip reaches the square where the two bars meet, so it is filled separately.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        cv.fill(RECT{client.right, client.bottom, client.right + SCROLL_SIZE,
                     client.bottom + SCROLL_SIZE},
                sys_pixel(COLOR_BTNFACE));
    }
    host::notify_drawn();
}

LRESULT default_hit_test(HWND hwnd, POINT pt) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return HTNOWHERE;
    const RECT outer = screen_rect(hwnd);
    if (!rect_contains(outer, pt)) return HTNOWHERE;
    // The frame, the line under the caption and the scroll bars are not client area, and what the
    // caption test below does not claim of them ends as HTBORDER.
    if (rect_contains(client_screen_rect(hwnd), pt)) return HTCLIENT;
    if (has_caption(w->style)) {
        const int f = frame_width(*w);
        // The bar spans the whole width between the frames, system box and buttons included.
        // HTCAPTION is the answer on which took_input can start a move.
        const RECT bar{outer.left + f, outer.top + f, outer.right - f, outer.top + f + CAPTION_BAR};
        if (rect_contains(bar, pt)) return HTCAPTION;
    }
    return HTBORDER;
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return gdi::SCREEN_WIDTH;
    case SM_CYSCREEN:
        return gdi::SCREEN_HEIGHT;
    case SM_CYFULLSCREEN:
        // The height left for the client area of a full-screen window under a thin border and
        // caption, the same 20 that SM_CYCAPTION returns.
        return gdi::SCREEN_HEIGHT - (BORDER + CAPTION_BAR + 1);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return SCROLL_SIZE;
    case SM_CYCAPTION:
        return BORDER + CAPTION_BAR + 1;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return BORDER;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return DLG_FRAME;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return THICK_FRAME;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return CAPTION_BAR;
    case SM_CXMIN:
        return 100;
    case SM_CYMIN:
        // Comes to 1 + 18 + 1 + 2 + 6 = 28.
        return BORDER + CAPTION_BAR + 1 + 2 * BORDER + 6;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        // The full width of the double-click area; makes_double_click halves it and accepts 2
        // pixels to either side of the first click.
        return 4;
    default:
        return 0;
    }
}

// Width is in the low word and height in the high word. A dialog unit is a quarter of the width
// and an eighth of the height, so here both come to 2 pixels.
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

// The table holds surface pixels; from_pixel turns one into the colour form that GDI calls such as
// SetTextColor take.
DWORD GetSysColor(int index) { return gdi::from_pixel(sys_pixel(index)); }

HBRUSH GetSysColorBrush(int index) {
    // Checked here too, since sys_pixel would turn a bad index into a black brush instead of a
    // failure.
    if (index < 0 || index >= SYS_COLOUR_COUNT) return 0;
    auto& brushes = state().sys_brushes;
    auto it = brushes.find(index);
    if (it != brushes.end()) return it->second;
    const HBRUSH b = CreateSolidBrush(GetSysColor(index));
    // One brush per index is made on first use and handed out again on later calls. Callers share
    // the handle, so code that deletes it would leave a dead one in the cache.
    brushes[index] = b;
    return b;
}

}  // namespace platform
