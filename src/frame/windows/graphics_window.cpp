// Numbered graphics windows and the drawing operations on the current output window.

#include "frame/windows/graphics_window.h"

#include "frame/task/runtime_error.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zepra {

using namespace platform;

namespace {

// How OPENW's flag bits turn into window style bits. 0x0010 decides between a caption and a
// thin-bordered pop-up; bits not listed (0x0100, 0x0400 up) do nothing.
struct FlagStyle {
    // Each entry is a mask, and one matching bit is enough: 0x0001, 0x0002 or both give the
    // vertical scroll bar.
    int flags;
    DWORD style;
};
constexpr std::array<FlagStyle, 6> FLAG_STYLES{{
    {0x0003, WS_VSCROLL},
    {0x000C, WS_HSCROLL},
    {0x0020, WS_SYSMENU},
    {0x0040, WS_MINIMIZEBOX},
    {0x0080, WS_MAXIMIZEBOX},
    {0x0200, WS_THICKFRAME},
}};

bool in_window_range(int n) { return n >= 0 && n < WINDOW_COUNT; }

// Copies the slot's handle and DC, so the slot must be filled before its number is made current.
// With NO_WINDOW, drawing goes to the memory DC.
void make_current(Task& task, int n) {
    auto& m = task.windows;
    if (n == NO_WINDOW) {
        m.current = NO_WINDOW;
        m.current_window = 0;
        m.current_dc = m.memory_dc;
        return;
    }
    m.current = n;
    m.current_window = m.windows[std::size_t(n)].window;
    m.current_dc = m.windows[std::size_t(n)].dc;
}

// The palette of a new window, from the display's colour count.
HPALETTE build_palette(Task& task, HDC dc) {
    const int planes = GetDeviceCaps(dc, PLANES);
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    // One plane of 8 bits gives 1 + 8 - 1 = 8, so 256 colours; one plane of 1 bit gives 2.
    const int exponent = planes + bits - 1;
    // 2^exponent, held in 64 bits: a 32-bit display gives 2^32, which must not wrap to 0.
    const long long colours = (exponent >= 0 && exponent < 62) ? (1LL << exponent) : 0;

    const HGLOBAL block = GlobalAlloc(GPTR, sizeof(LOGPALETTE));
    if (block == 0) raise_error(task, -12);
    auto* pal = static_cast<LOGPALETTE*>(GlobalLock(block));
    // raise_error does not return, so the block has to be freed before it is called.
    if (pal == nullptr) {
        GlobalFree(block);
        raise_error(task, -12);
    }
    std::memset(static_cast<void*>(pal), 0, sizeof(LOGPALETTE));
    pal->palVersion = 0x300;
    pal->palNumEntries = 256;
    palette_entries(dc, colours, pal->palPalEntry);
    const HPALETTE palette = CreatePalette(pal);
    GlobalUnlock(block);
    GlobalFree(block);
    if (palette == 0) raise_error(task, -12);
    return palette;
}

// A solid one-pixel pen in `colour` replaces the DC's pen; the old one is deleted (the platform
// ignores the deletion of a stock pen).
void set_pen(HDC dc, COLORREF colour) {
    // The new pen goes in first because GDI does not delete an object that is still selected. The
    // DC then holds the only reference to the new pen, until the next set_pen or CLOSEW deletes
    // it.
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ old = SelectObject(dc, pen);
    if (old != 0) DeleteObject(old);
}

}  // namespace

// Flags 0x0011 give a captioned window with a vertical scroll bar; flags 0 give a bordered pop-up
// without one.
DWORD style_from_flags(int flags) {
    DWORD style = WS_VISIBLE | WS_CLIPCHILDREN;
    for (const FlagStyle& fs : FLAG_STYLES)
        if (flags & fs.flags) style |= fs.style;
    style |= (flags & 0x0010) ? WS_CAPTION : (WS_POPUP | WS_BORDER);
    return style;
}

// 2 colours alternate white and black, 256 copy the system palette, anything else maps the
// sixteen standard colours (entries 0-7 and 12-19 of the default palette) to the nearest
// colours of the display; the other entries stay black.
void palette_entries(HDC dc, long long colours, PALETTEENTRY* entries) {
    if (colours == 2) {
        for (int i = 0; i < 256; ++i) {
            const BYTE v = (i % 2 == 0) ? 255 : 0;
            entries[i] = PALETTEENTRY{v, v, v, 0};
        }
    } else if (colours == 256) {
        GetSystemPaletteEntries(dc, 0, 256, entries);
    } else {
        for (int i = 0; i < 16; ++i) {
            // Skips the gap between the two halves of the standard colours: i = 7 reads entry 7, i
            // = 8 reads entry 12 and i = 15 reads entry 19.
            const WORD from = static_cast<WORD>(i < 8 ? i : i + 4);
            const COLORREF c = GetNearestColor(dc, PALETTEINDEX(from));
            entries[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
        }
    }
}

int window_number(const Task& task, HWND hwnd) {
    // Free slots hold 0, so a null handle would otherwise match the first free one.
    if (hwnd == 0) return NO_WINDOW;
    for (int n = 0; n < WINDOW_COUNT; ++n)
        if (task.windows.windows[std::size_t(n)].window == hwnd) return n;
    return NO_WINDOW;
}

// Leaves the slots' handles alone. The memory DC must already be in the state, since it is copied
// as the current DC.
void reset_windows(Task& task) {
    for (GraphicsSlot& slot : task.windows.windows) {
        slot.title = DEFAULT_TITLE;
        slot.repaint_mark = false;
        slot.repaint_fill = NO_FILL;
    }
    make_current(task, NO_WINDOW);
}

void repaint(Task& task, int n, HDC dc, const RECT& area) {
    GraphicsSlot& slot = task.windows.windows[std::size_t(n)];
    // The mark is set even when the slot has no fill and the area stays untouched.
    slot.repaint_mark = true;
    if (slot.repaint_fill == NO_FILL) return;
    const HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(slot.repaint_fill)));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

void OPENW(Task& task, int n, int x, int y, int w, int h, int flags) {
    if (!in_window_range(n)) raise_error(task, 48);
    task.events.reference_time = GetCurrentTime();

    GraphicsSlot& slot = task.windows.windows[std::size_t(n)];
    // A number that is already open is only made current and raised; the position, size and flags
    // passed in are ignored.
    if (slot.window != 0) {
        make_current(task, n);
        BringWindowToTop(slot.window);
        return;
    }
    // CLOSEW keeps the fill, so a reopened number would otherwise repaint in its earlier window's
    // colour.
    slot.repaint_fill = NO_FILL;

    const DWORD style = style_from_flags(flags);
    // The slot is still empty while the creation messages arrive, so window_number gives NO_WINDOW
    // for them; the procedure reaches the task through the last argument.
    const HWND hwnd = CreateWindow(task.events.graphics_class.c_str(), slot.title.c_str(), style, x,
                                   y, w, h, 0, 0, task.events.instance, &task);
    if (hwnd == 0) raise_error(task, -12);
    const HDC dc = GetDC(hwnd);
    if (dc == 0) {
        DestroyWindow(hwnd);
        raise_error(task, -12);
    }
    // Recorded before build_palette, which can raise an error: the termination sequence finds open
    // windows through their slots.
    slot.window = hwnd;
    slot.dc = dc;
    make_current(task, n);

    slot.palette = build_palette(task, dc);
    SelectPalette(dc, slot.palette, TRUE);
    RealizePalette(dc);

    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    set_pen(dc, RGB(0, 0, 0));

    // An all-0 monochrome pattern paints in the text colour: polygons fill solid in the
    // foreground colour whatever it becomes later.
    const std::array<BYTE, 16> zero_bits{};
    const HBITMAP bits = CreateBitmap(8, 8, 1, 1, zero_bits.data());
    const HBRUSH brush = CreatePatternBrush(bits);
    const HGDIOBJ old_brush = SelectObject(dc, brush);
    if (old_brush != 0) DeleteObject(old_brush);
    // A pattern brush keeps its own copy of the bitmap, so the bitmap can go now. The brush stays
    // selected until CLOSEW deletes it.
    DeleteObject(bits);

    RECT client{};
    GetClientRect(hwnd, &client);
    PatBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
           WHITENESS);

    if (style & WS_VSCROLL) SetScrollRange(hwnd, SB_VERT, 0, 1000, TRUE);
    if (style & WS_HSCROLL) SetScrollRange(hwnd, SB_HORZ, 0, 1000, TRUE);
}

// A number out of range or not open is ignored, so callers may close without checking first.
void CLOSEW(Task& task, int n) {
    if (!in_window_range(n)) return;
    GraphicsSlot& slot = task.windows.windows[std::size_t(n)];
    if (slot.window == 0) return;

    const HDC dc = slot.dc;
    // Stock objects take the place of the window's own pen and brush, which can only be deleted
    // once they are out of the DC.
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
    if (pen != 0) DeleteObject(pen);
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (brush != 0) DeleteObject(brush);
    // The palette is still 0 when building it failed after the slot was filled.
    if (slot.palette != 0) {
        UnrealizeObject(slot.palette);
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(slot.palette);
    }
    const HWND hwnd = slot.window;
    ReleaseDC(hwnd, dc);
    // The slot is emptied before the window is destroyed, so messages sent during destruction no
    // longer find a numbered window, and a second close does nothing.
    slot.window = 0;
    slot.dc = 0;
    slot.palette = 0;
    slot.repaint_mark = false;
    DestroyWindow(hwnd);

    // The highest open number becomes current, even if another window was current before: closing
    // 1 while 0 and 5 are open selects 5.
    int highest = NO_WINDOW;
    for (int i = WINDOW_COUNT - 1; i >= 0; --i) {
        if (task.windows.windows[std::size_t(i)].window != 0) {
            highest = i;
            break;
        }
    }
    make_current(task, highest);
}

// The pen colours lines and polygon outlines; the text colour serves TEXT, PLOT and the pattern
// brush that fills polygons.
void COLOR(Task& task, int colour) {
    const HDC dc = task.windows.current_dc;
    const COLORREF ref = PALETTEINDEX(static_cast<WORD>(colour));
    set_pen(dc, ref);
    SetTextColor(dc, ref);
}

void BCOLOR(Task& task, int colour) {
    SetBkColor(task.windows.current_dc, PALETTEINDEX(static_cast<WORD>(colour)));
}

void POLYFILL(Task& task, int k, std::span<const std::int16_t> x, std::span<const std::int16_t> y,
              int x_offset, int y_offset) {
    // The count is cut to the shorter array: k = 5 with 4 x values and 6 y values draws 4 corners.
    const int held = static_cast<int>(std::min(x.size(), y.size()));
    const int count = std::min(k, held);
    if (count <= 0) return;
    const HGLOBAL block = GlobalAlloc(GMEM_FIXED, DWORD(sizeof(POINT)) * DWORD(count));
    if (block == 0) raise_error(task, -12);
    auto* points = static_cast<POINT*>(GlobalLock(block));
    if (points == nullptr) {
        GlobalFree(block);
        raise_error(task, -12);
    }
    for (int i = 0; i < count; ++i) {
        // The corners are 16-bit values, and so are their sums with the offsets.
        points[i].x = static_cast<std::int16_t>(x[std::size_t(i)] + x_offset);
        // The cast wraps a sum that leaves the 16-bit range: 32767 with an offset of 1 becomes
        // -32768.
        points[i].y = static_cast<std::int16_t>(y[std::size_t(i)] + y_offset);
    }
    Polygon(task.windows.current_dc, points, count);
    GlobalUnlock(block);
    GlobalFree(block);
}

void PLOT(Task& task, int x, int y) {
    const HDC dc = task.windows.current_dc;
    // SetPixel does not move the current position, so MoveTo sets the point from which the next
    // DRAWTO starts.
    MoveTo(dc, x, y);
    SetPixel(dc, x, y, GetTextColor(dc));
}

// LineTo moves the current position to the end point, so successive calls draw a connected line;
// the end point itself is not painted.
void DRAWTO(Task& task, int x, int y) { LineTo(task.windows.current_dc, x, y); }

void TEXT(Task& task, int x, int y, const std::string& text) {
    if (text.empty()) return;
    TextOut(task.windows.current_dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace zepra
