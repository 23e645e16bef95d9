// Device contexts: window DCs made by the window manager, memory DCs, the screen DC; their
// attributes, clipping and saved states.

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/surface.h"
#include "platform/host.h"
#include "platform/state.h"

#include <algorithm>

namespace platform::gdi {

namespace {

DcAttributes default_attributes() {
    DcAttributes a;
    a.pen = stock_handle(BLACK_PEN);
    a.brush = stock_handle(WHITE_BRUSH);
    a.font = stock_handle(SYSTEM_FONT);
    a.palette = stock_handle(DEFAULT_PALETTE);
    return a;
}

// Stock objects are made first because the default attributes hold their handles.
HDC add_dc(DcKind kind, const Target& target) {
    ensure_stock();
    HANDLE h = new_handle();
    DeviceContext dc;
    dc.kind = kind;
    dc.target = target;
    dc.attr = default_attributes();
    state().dcs[h] = std::move(dc);
    return h;
}

// Rectangles that do not meet give an empty one, never a negative size: 0..10 and 20..30 give left
// 20 and right 10, which is then raised to 20.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

}  // namespace

// Nothing of the old picture is kept, even at the same size. The remembered texts go too, as their
// rectangles and hashes describe the old pixels.
void Surface::resize(int w, int h, std::uint32_t fill) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(std::size_t(width) * std::size_t(height), fill);
    texts.clear();
}

Surface& screen_surface() { return platform_state().part<Surface>(SCREEN_WIDTH, SCREEN_HEIGHT, 0); }

// The target's clip is in surface coordinates and the DC's own clip is relative to the origin, so
// the latter is shifted before the two meet. With the origin at (100, 50), a DC clip of
// 10,10..50,40 becomes 110,60..150,90, cut to the target's clip and the surface.
RECT effective_clip(const DeviceContext& dc) {
    const Target& t = dc.target;
    if (!t.surface) return RECT{};
    RECT r = intersect(t.clip, RECT{0, 0, t.surface->width, t.surface->height});
    if (dc.attr.has_clip) {
        const RECT& c = dc.attr.clip;
        r = intersect(r, RECT{c.left + t.origin.x, c.top + t.origin.y, c.right + t.origin.x,
                              c.bottom + t.origin.y});
    }
    return r;
}

void after_drawing(const DeviceContext& dc) {
    if (dc.kind != DcKind::Memory) host::notify_drawn();
}

HDC create_dc(const Target& target) { return add_dc(DcKind::Window, target); }

void set_target(HDC dc, const Target& target) {
    if (DeviceContext* d = find_dc(dc)) d->target = target;
}

Target get_target(HDC dc) {
    DeviceContext* d = find_dc(dc);
    return d ? d->target : Target{};
}

// Clipping goes with the other attributes, and levels that SaveDC returned earlier can no longer
// be restored.
void reset_dc(HDC dc) {
    DeviceContext* d = find_dc(dc);
    if (!d) return;
    HBITMAP bitmap = d->attr.bitmap;
    d->attr = default_attributes();
    d->attr.bitmap = bitmap;  // a memory DC keeps drawing into its bitmap
    d->saved.clear();
}

void destroy_dc(HDC dc) {
    DeviceContext* d = find_dc(dc);
    if (!d) return;
    // Read before the erase, which leaves d dangling.
    HBITMAP own = d->default_bitmap;
    state().dcs.erase(dc);
    // Erased straight from the table: the bitmap is marked as stock, and DeleteObject leaves stock
    // objects alone.
    if (own) state().objects.erase(own);
    if (state().screen_dc == dc) state().screen_dc = 0;
}

bool is_dc(HDC dc) { return find_dc(dc) != nullptr; }

}  // namespace platform::gdi

namespace platform {

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC dc) {
    if (dc != 0 && !find_dc(dc)) return 0;
    // A memory DC starts with a 1 x 1 monochrome bitmap of its own, as on the platform; the
    // program selects a real bitmap in to draw anything of size.
    HBITMAP own = CreateBitmap(1, 1, 1, 1, nullptr);
    GdiObject* bm = find_object(own, ObjKind::Bitmap);
    // SelectObject hands this bitmap to the program as the previous one; the stock mark keeps a
    // DeleteObject from removing it while the DC still needs it.
    bm->stock = true;
    // The target points at the surface inside the object table. An unordered_map does not move its
    // elements when it grows, so the pointer holds until the bitmap is erased.
    HDC h = add_dc(DcKind::Memory, Target{&bm->bitmap.surface, {0, 0}, {0, 0, 1, 1}});
    DeviceContext* d = find_dc(h);
    d->default_bitmap = own;
    d->attr.bitmap = own;
    return h;
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = find_dc(dc);
    if (!d || d->kind != DcKind::Memory) return FALSE;
    destroy_dc(dc);
    return TRUE;
}

HDC GetScreenDC() {
    GdiState& s = state();
    // One screen DC is shared by all callers, and is made anew if its handle is no longer in the
    // table.
    if (!s.screen_dc || !find_dc(s.screen_dc)) {
        Surface& screen = screen_surface();
        s.screen_dc =
            add_dc(DcKind::Screen, Target{&screen, {0, 0}, {0, 0, screen.width, screen.height}});
    }
    return s.screen_dc;
}

int GetDeviceCaps(HDC dc, int index) {
    DeviceContext* d = find_dc(dc);
    if (!d) return 0;
    switch (index) {
    case HORZRES:
        return SCREEN_WIDTH;
    case VERTRES:
        return SCREEN_HEIGHT;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;  // more colours than a colour table holds
    case RASTERCAPS:
        return 0;  // no RC_PALETTE: a true-colour device
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    default:
        return 0;
    }
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* d = find_dc(dc);
    // Cannot be mistaken for a previous RGB colour, whose high byte is 0.
    if (!d) return 0x80000000;
    COLORREF previous = d->attr.bk_colour;
    d->attr.bk_colour = colour;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* d = find_dc(dc);
    if (!d) return 0x80000000;
    COLORREF previous = d->attr.text_colour;
    d->attr.text_colour = colour;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = find_dc(dc);
    if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = d->attr.bk_mode;
    d->attr.bk_mode = mode;
    return previous;
}

COLORREF GetBkColor(HDC dc) {
    DeviceContext* d = find_dc(dc);
    return d ? d->attr.bk_colour : 0;
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* d = find_dc(dc);
    return d ? d->attr.text_colour : 0;
}

int GetBkMode(HDC dc) {
    DeviceContext* d = find_dc(dc);
    return d ? d->attr.bk_mode : 0;
}

// Region kinds that the clipping calls answer with.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = find_dc(dc);
    if (!d) return 0;
    RECT r{left, top, right, bottom};
    // The clip can only shrink here; RestoreDC or reset_dc widens it again. A first clip is
    // intersected with itself to turn reversed edges into an empty rectangle: left 10 and right 5
    // become 10 and 10.
    d->attr.clip = d->attr.has_clip ? intersect(d->attr.clip, r) : intersect(r, r);
    d->attr.has_clip = true;
    // The answer is about what can really be drawn, so a clip with area that lies outside the
    // target still gives NULLREGION.
    RECT e = effective_clip(*d);
    return e.right > e.left && e.bottom > e.top ? SIMPLEREGION : NULLREGION;
}

int GetClipBox(HDC dc, RECT* rect) {
    DeviceContext* d = find_dc(dc);
    if (!d || !rect) return 0;
    RECT e = effective_clip(*d);
    // Back from surface to client coordinates: with the origin at x 100, a left edge of 110 is
    // reported as 10.
    const POINT& o = d->target.origin;
    *rect = RECT{e.left - o.x, e.top - o.y, e.right - o.x, e.bottom - o.y};
    return e.right > e.left && e.bottom > e.top ? SIMPLEREGION : NULLREGION;
}

int SaveDC(HDC dc) {
    DeviceContext* d = find_dc(dc);
    if (!d) return 0;
    d->saved.push_back(d->attr);
    // Levels count from 1, so 0 is left to mean failure.
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* d = find_dc(dc);
    if (!d || d->saved.empty()) return FALSE;
    int n = static_cast<int>(d->saved.size());
    // A negative number counts back from the latest save.
    int level = saved < 0 ? n + 1 + saved : saved;
    // With three saves, -1 is level 3 and -3 is level 1; 0, 4 and -4 are refused and change
    // nothing.
    if (level < 1 || level > n) return FALSE;
    // A copy, because the resize below destroys this entry. The restored level goes along with the
    // later ones: restoring level 2 of 3 leaves one save.
    DcAttributes attr = d->saved[std::size_t(level - 1)];
    d->saved.resize(std::size_t(level - 1));
    // A memory DC's target is the surface of its selected bitmap, so bringing back the handle
    // alone would leave drawing going to the other bitmap.
    if (d->kind == DcKind::Memory && attr.bitmap != d->attr.bitmap) {
        d->attr = attr;
        d->attr.bitmap = 0;
        SelectObject(dc, attr.bitmap);  // puts the target back on that bitmap
        d = find_dc(dc);
        d->attr.bitmap = attr.bitmap;
    } else {
        d->attr = attr;
    }
    return TRUE;
}

}  // namespace platform
