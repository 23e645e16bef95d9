#pragma once
// GDI's own bookkeeping: the table of drawing objects and device contexts behind the 16-bit
// handles, shared by the files of gdi/. Nothing outside gdi/ includes this.

#include "platform/gdi/surface.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

enum class ObjKind { Pen, Brush, Bitmap, Palette, Font };

struct PenObj {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

enum class BrushKind { Solid, Pattern, Null };

struct BrushObj {
    BrushKind kind = BrushKind::Solid;
    COLORREF colour = 0;
    // Pattern brushes: 8 x 8 pixels. A monochrome pattern keeps bits (0 paints in the DC's
    // text colour, 1 in its background colour); a colour pattern keeps its pixels.
    bool mono = true;
    std::array<std::uint8_t, 64> bits{};
    std::array<std::uint32_t, 64> pixels{};
};

struct BitmapObj {
    Surface surface;  // mono bitmaps hold black (bit 0) and white (bit 1) pixels
    bool mono = false;
};

struct PaletteObj {
    std::vector<PALETTEENTRY> entries;
};

struct GdiObject {
    ObjKind kind = ObjKind::Pen;
    bool stock = false;
    PenObj pen;
    BrushObj brush;
    BitmapObj bitmap;
    PaletteObj palette;
};

enum class DcKind { Window, Memory, Screen };

// What SaveDC keeps and RestoreDC brings back.
struct DcAttributes {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    HBITMAP bitmap = 0;
    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF bk_colour = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    POINT position{};
    bool has_clip = false;
    RECT clip{};  // logical coordinates, when has_clip
};

struct DeviceContext {
    DcKind kind = DcKind::Window;
    Target target;
    DcAttributes attr;
    std::vector<DcAttributes> saved;
    HBITMAP default_bitmap = 0;  // memory DCs: the 1 x 1 bitmap they start with
};

struct GdiState {
    std::unordered_map<HANDLE, GdiObject> objects;
    std::unordered_map<HANDLE, DeviceContext> dcs;
    HANDLE next_handle = 0;
    HDC screen_dc = 0;
    bool stock_made = false;
};

GdiState& state();
void ensure_stock();
HANDLE new_handle();
HGDIOBJ stock_handle(int object);

GdiObject* find_object(HGDIOBJ handle);
GdiObject* find_object(HGDIOBJ handle, ObjKind kind);
DeviceContext* find_dc(HDC dc);

// Resolves a colour reference to 0x00RRGGBB through the DC's palette.
std::uint32_t resolve_colour(const DeviceContext& dc, COLORREF colour);

// The rectangle a DC may touch, in surface coordinates (empty when it has no surface).
RECT effective_clip(const DeviceContext& dc);

// Tells the device that something it shows has changed.
void after_drawing(const DeviceContext& dc);

}  // namespace platform::gdi
