// Drawing objects behind their handles: stock objects, pens, brushes, bitmaps and palettes,
// selecting them into DCs and deleting them.

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/host.h"
#include "platform/state.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {

// Stock objects live at fixed handles so that a fresh platform gives the same numbers.
constexpr HANDLE STOCK_BASE = 0x0F00;
// Handles given out by new_handle start above the stock range, so the two cannot collide.
constexpr HANDLE FIRST_HANDLE = 0x1000;

// The position is what a PALETTEINDEX selects while the default palette is in the DC.
// GetSystemPaletteEntries splits the list in the middle, so the order and the count of 20 matter
// to it as well.
constexpr std::array<PALETTEENTRY, 20> DEFAULT_PALETTE_ENTRIES = {{
    {0, 0, 0, 0},
    {128, 0, 0, 0},
    {0, 128, 0, 0},
    {128, 128, 0, 0},
    {0, 0, 128, 0},
    {128, 0, 128, 0},
    {0, 128, 128, 0},
    {192, 192, 192, 0},
    // Four extra static colours of our own choosing between the dark and the bright halves.
    {200, 216, 200, 0},
    {168, 200, 232, 0},
    {248, 244, 232, 0},
    {160, 160, 160, 0},
    {128, 128, 128, 0},
    {255, 0, 0, 0},
    {0, 255, 0, 0},
    {255, 255, 0, 0},
    {0, 0, 255, 0},
    {255, 0, 255, 0},
    {0, 255, 255, 0},
    {255, 255, 255, 0},
}};

GdiObject make_pen(int style, int width, COLORREF colour) {
    GdiObject o;
    o.kind = ObjKind::Pen;
    o.pen.style = style;
    // A width of 0 or less becomes one pixel, so drawing code can count on at least 1.
    o.pen.width = width < 1 ? 1 : width;
    o.pen.colour = colour;
    return o;
}

GdiObject make_solid_brush(COLORREF colour) {
    GdiObject o;
    o.kind = ObjKind::Brush;
    o.brush.kind = BrushKind::Solid;
    o.brush.colour = colour;
    return o;
}

// Goes through the current selections of the DCs, so that DeleteObject can refuse an object still
// in use.
bool selected_anywhere(HGDIOBJ handle) {
    for (const auto& [h, dc] : state().dcs) {
        const DcAttributes& a = dc.attr;
        if (a.pen == handle || a.brush == handle || a.font == handle || a.palette == handle ||
            a.bitmap == handle)
            return true;
    }
    return false;
}

}  // namespace

GdiState& state() { return platform_state().part<GdiState>(); }

// Plain arithmetic with no check that such an object exists: index 5 gives 0x0F05. GetStockObject
// does the lookup.
HGDIOBJ stock_handle(int object) { return static_cast<HGDIOBJ>(STOCK_BASE + object); }

// Fills the table once, until reset_all clears stock_made. It also sets next_handle, which is 0
// before this, so new_handle has to call it first.
void ensure_stock() {
    GdiState& s = state();
    if (s.stock_made) return;
    s.stock_made = true;
    s.next_handle = FIRST_HANDLE;
    auto put = [&](int index, GdiObject o) {
        o.stock = true;
        s.objects[stock_handle(index)] = std::move(o);
    };
    put(WHITE_BRUSH, make_solid_brush(RGB(255, 255, 255)));
    put(LTGRAY_BRUSH, make_solid_brush(RGB(192, 192, 192)));
    put(GRAY_BRUSH, make_solid_brush(RGB(128, 128, 128)));
    put(DKGRAY_BRUSH, make_solid_brush(RGB(64, 64, 64)));
    put(BLACK_BRUSH, make_solid_brush(RGB(0, 0, 0)));
    GdiObject null_brush;
    null_brush.kind = ObjKind::Brush;
    null_brush.brush.kind = BrushKind::Null;
    put(NULL_BRUSH, null_brush);
    put(WHITE_PEN, make_pen(PS_SOLID, 1, RGB(255, 255, 255)));
    put(BLACK_PEN, make_pen(PS_SOLID, 1, RGB(0, 0, 0)));
    put(NULL_PEN, make_pen(PS_NULL, 1, 0));
    // The font object carries nothing but its kind; the glyphs come from system_font().
    GdiObject font;
    font.kind = ObjKind::Font;
    put(SYSTEM_FONT, font);
    GdiObject palette;
    palette.kind = ObjKind::Palette;
    palette.palette.entries.assign(DEFAULT_PALETTE_ENTRIES.begin(), DEFAULT_PALETTE_ENTRIES.end());
    put(DEFAULT_PALETTE, palette);
}

// Objects and DCs draw from one number space, so a handle names one or the other. The number is
// not reserved here: the caller enters it in its map.
HANDLE new_handle() {
    ensure_stock();
    GdiState& s = state();
    for (;;) {
        HANDLE h = s.next_handle++;
        // The counter is 16 bits wide and wraps from 0xFFFF to 0. Restarting at FIRST_HANDLE keeps
        // 0, which means failure, and the stock handles from being given out. Numbers still in use
        // are then skipped below.
        if (s.next_handle == 0) s.next_handle = FIRST_HANDLE;
        if (h < FIRST_HANDLE) continue;
        if (!s.objects.count(h) && !s.dcs.count(h)) return h;
    }
}

// The pointer stays valid while other objects are added, because unordered_map does not move its
// elements. It ends when the object is erased or reset_all runs. SelectObject relies on this when
// it keeps a bitmap's surface address in a DC.
GdiObject* find_object(HGDIOBJ handle) {
    ensure_stock();
    auto it = state().objects.find(handle);
    return it == state().objects.end() ? nullptr : &it->second;
}

// A handle of another kind gives null just as an unknown one does, so callers need a single test.
GdiObject* find_object(HGDIOBJ handle, ObjKind kind) {
    GdiObject* o = find_object(handle);
    return o && o->kind == kind ? o : nullptr;
}

DeviceContext* find_dc(HDC dc) {
    auto it = state().dcs.find(dc);
    return it == state().dcs.end() ? nullptr : &it->second;
}

std::uint32_t resolve_colour(const DeviceContext& dc, COLORREF colour) {
    // A top byte of 1 marks a palette index; other values have their top byte dropped and are
    // taken as RGB. With the default palette, 0x01000009 picks {168, 200, 232}, and to_pixel swaps
    // red and blue into surface order, giving 0x00A8C8E8.
    if ((colour >> 24) == 0x01) {
        const GdiObject* pal = find_object(dc.attr.palette, ObjKind::Palette);
        WORD index = LOWORD(colour);
        // Without a usable palette an index resolves to black.
        if (!pal || pal->palette.entries.empty()) return 0;
        // An index past the palette's end takes entry 0, as a palette device would.
        const PALETTEENTRY& e = index < pal->palette.entries.size() ? pal->palette.entries[index]
                                                                    : pal->palette.entries[0];
        return to_pixel(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    return to_pixel(colour & 0x00FFFFFF);
}

// Handles and pointers from before this call are void. Clearing stock_made makes ensure_stock
// rebuild the stock objects and rewind next_handle, so the numbering starts over; the font is
// loaded again at its next use.
void reset_all() {
    GdiState& s = state();
    s.objects.clear();
    s.dcs.clear();
    s.screen_dc = 0;
    s.stock_made = false;
    forget_system_font();
    ensure_stock();
}

}  // namespace platform::gdi

namespace platform {

using namespace platform::gdi;

HGDIOBJ GetStockObject(int object) {
    ensure_stock();
    // An index with no stock object behind it gives 0.
    return find_object(stock_handle(object)) ? stock_handle(object) : 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    HANDLE h = new_handle();
    state().objects[h] = make_pen(style, width, colour);
    return h;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    HANDLE h = new_handle();
    state().objects[h] = make_solid_brush(colour);
    return h;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    // A width or height of 0 is accepted and gives a surface without pixels, which
    // CreatePatternBrush later turns down.
    if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) return 0;
    if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 24 && bits_per_pixel != 32))
        return 0;
    GdiObject o;
    o.kind = ObjKind::Bitmap;
    o.bitmap.mono = bits_per_pixel == 1;
    // Without initial bits the bitmap stays black from this fill.
    o.bitmap.surface = Surface(width, height, 0);
    if (bits) {
        const auto* b = static_cast<const std::uint8_t*>(bits);
        // Rows are padded to 16 bits, as the platform lays out bitmap bits.
        if (bits_per_pixel == 1) {
            // A row 17 pixels wide takes (17 + 15) / 16 * 2 = 4 bytes, one of 16 pixels takes 2.
            std::size_t stride = (std::size_t(width) + 15) / 16 * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 is read from byte 1, shifted
                    // down by 5.
                    bool one = (b[std::size_t(y) * stride + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
                    o.bitmap.surface.at(x, y) = one ? 0xFFFFFF : 0;
                }
        } else {
            std::size_t bpp = bits_per_pixel / 8;
            // Three 24-bit pixels make 9 bytes, rounded up to 10. Rows of 32-bit pixels are even
            // already.
            std::size_t stride = (std::size_t(width) * bpp + 1) / 2 * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Bytes lie in the order blue, green, red. The fourth byte of a 32-bit pixel
                    // is ignored, which keeps the surface's top byte 0.
                    const std::uint8_t* p = b + std::size_t(y) * stride + std::size_t(x) * bpp;
                    o.bitmap.surface.at(x, y) =
                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                }
        }
    }
    HANDLE h = new_handle();
    state().objects[h] = std::move(o);
    return h;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    const GdiObject* bm = find_object(bitmap, ObjKind::Bitmap);
    if (!bm || bm->bitmap.surface.width < 1 || bm->bitmap.surface.height < 1) return 0;
    GdiObject o;
    o.kind = ObjKind::Brush;
    o.brush.kind = BrushKind::Pattern;
    o.brush.mono = bm->bitmap.mono;
    const Surface& src = bm->bitmap.surface;
    // The brush keeps its own copy of the top-left 8 x 8 pixels (repeated when the bitmap is
    // smaller), so the bitmap may be deleted at once.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The remainder repeats a small bitmap: with a width of 3, x = 5 reads column 2. The
            // size check above rules out a division by zero.
            std::uint32_t px = src.at(x % src.width, y % src.height);
            o.brush.pixels[std::size_t(y * 8 + x)] = px;
            // Filled for colour patterns too, where mono is false and the pixels are what counts.
            o.brush.bits[std::size_t(y * 8 + x)] = px != 0 ? 1 : 0;
        }
    HANDLE h = new_handle();
    state().objects[h] = std::move(o);
    return h;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > 256)
        return 0;
    GdiObject o;
    o.kind = ObjKind::Palette;
    // The caller's structure must really hold palNumEntries entries behind its header; they are
    // copied, so it may be freed afterwards.
    o.palette.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    HANDLE h = new_handle();
    state().objects[h] = std::move(o);
    return h;
}

// Returns what was selected before, so that the caller can put it back, which frees this object
// for DeleteObject. A 0 means that nothing was changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = find_dc(dc);
    GdiObject* o = find_object(object);
    if (!d || !o) return 0;
    HGDIOBJ previous = 0;
    switch (o->kind) {
    case ObjKind::Pen:
        previous = d->attr.pen;
        d->attr.pen = object;
        break;
    case ObjKind::Brush:
        previous = d->attr.brush;
        d->attr.brush = object;
        break;
    case ObjKind::Font:
        previous = d->attr.font;
        d->attr.font = object;
        break;
    case ObjKind::Palette:
        return 0;  // palettes go through SelectPalette
    case ObjKind::Bitmap: {
        // Only a memory DC draws into a bitmap, and a bitmap sits in one DC at a time.
        if (d->kind != DcKind::Memory) return 0;
        // The test on h lets a bitmap be selected again into the DC that already holds it.
        for (const auto& [h, other] : state().dcs)
            if (h != dc && other.attr.bitmap == object) return 0;
        previous = d->attr.bitmap;
        d->attr.bitmap = object;
        Surface& surf = o->bitmap.surface;
        // The DC now draws straight into the object's own surface, over its full area. The pointer
        // stays good while the bitmap is selected, since DeleteObject refuses it until then.
        d->target = Target{&surf, {0, 0}, {0, 0, surf.width, surf.height}};
        break;
    }
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = find_object(object);
    if (!o || o->stock || selected_anywhere(object)) return FALSE;
    state().objects.erase(object);
    return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ object) {
    GdiObject* o = find_object(object);
    if (!o) return FALSE;
    // Nothing is changed: colours are resolved at each drawing, so there is no realized state to
    // drop, and the answer depends on the kind alone.
    return o->kind == ObjKind::Palette || o->kind == ObjKind::Brush ? TRUE : FALSE;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*force_background*/) {
    // The display is true colour: a palette only says what its indices stand for, so
    // foreground and background selection behave alike and the system palette never changes.
    DeviceContext* d = find_dc(dc);
    if (!d || !find_object(palette, ObjKind::Palette)) return 0;
    HPALETTE previous = d->attr.palette;
    // Later drawing resolves its indices through this palette. Pixels already drawn keep their
    // colour, because surfaces store RGB and not indices.
    d->attr.palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc) {
    // Nothing needs mapping into a system palette on a true-colour display.
    (void)dc;
    return 0;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!find_dc(dc) || !entries) return 0;
    // The system palette: the ten dark static colours first, the ten bright ones last.
    const auto& def = DEFAULT_PALETTE_ENTRIES;
    UINT copied = 0;
    // Stops at entry 255, so the result can be less than count: start 250 with count 10 copies 6.
    // The entries between the two static groups are reported as zeros.
    for (UINT i = start; i < 256 && copied < count; ++i, ++copied) {
        PALETTEENTRY e{};
        if (i < 10)
            e = def[i];
        else if (i >= 246)
            e = def[i - 236];
        entries[copied] = e;
    }
    return copied;
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
    DeviceContext* d = find_dc(dc);
    // No real result can equal this value, since from_pixel leaves the top byte 0.
    if (!d) return 0xFFFFFFFF;
    // Every RGB colour exists on a 24-bit display, so the nearest one is the colour itself.
    return from_pixel(resolve_colour(*d, colour));
}

}  // namespace platform
