// Drawing calls: pixels, lines, polygons, rectangles, ellipses and pattern blits, plus the
// window manager's helpers draw_argb and invert_rect.

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::gdi {

namespace {

// A pen resolved for one call; width 0 means nothing is drawn.
struct Ink {
    // This flag alone decides whether the pen draws; pen_dot treats a width of 0 like 1, as a
    // single pixel.
    bool on = false;
    int width = 1;
    std::uint32_t px = 0;
};

Ink pen_ink(const DeviceContext& dc) {
    Ink ink;
    const GdiObject* pen = find_object(dc.attr.pen, ObjKind::Pen);
    // A missing pen counts as a null pen: the flag stays false, which pen_line and the shape calls
    // test.
    if (!pen || pen->pen.style == PS_NULL) return ink;
    // Dashed and dotted pens draw solid: nothing here draws with them.
    ink.on = true;
    ink.width = pen->pen.width;
    ink.px = resolve_colour(dc, pen->pen.colour);
    return ink;
}

void pen_dot(Raster& r, const Ink& ink, int x, int y) {
    if (ink.width <= 1) {
        r.put(x, y, ink.px);
        return;
    }
    // The dot is a square of width by width pixels. The division drops the fraction, so an even
    // width reaches one pixel further right and down: width 3 covers -1 to 1, width 4 covers -1 to
    // 2.
    int lo = -(ink.width - 1) / 2;
    for (int dy = lo; dy < lo + ink.width; ++dy)
        for (int dx = lo; dx < lo + ink.width; ++dx) r.put(x + dx, y + dy, ink.px);
}

// The line from (x0, y0) towards (x1, y1), the end point left out.
void pen_line(Raster& r, const Ink& ink, int x0, int y0, int x1, int y1) {
    if (!ink.on) return;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Integer error stepping, with dy held negative. From (0, 0) to (2, 1), dx is 2, dy is -1 and
    // err starts at 1: the first pass dots (0, 0) and steps both axes, the second dots (1, 1) and
    // steps x only, which reaches the end. Equal end points draw nothing.
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        pen_dot(r, ink, x, y);
        // Taken once before either step, so that both tests below judge the same error; a step in
        // x must not affect the choice for y.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The brush's colour at logical (x, y), or false for a hollow brush.
class BrushInk {
public:
    // Resolves the colours once for the whole call. The object keeps a pointer to the brush, so it
    // must not outlive the drawing call or the brush. A missing brush behaves as a hollow one.
    explicit BrushInk(const DeviceContext& dc) {
        const GdiObject* b = find_object(dc.attr.brush, ObjKind::Brush);
        if (!b || b->brush.kind == BrushKind::Null) return;
        m_on = true;
        m_brush = &b->brush;
        if (b->brush.kind == BrushKind::Solid) m_solid = resolve_colour(dc, b->brush.colour);
        m_text = resolve_colour(dc, dc.attr.text_colour);
        m_bk = resolve_colour(dc, dc.attr.bk_colour);
    }
    bool on() const { return m_on; }
    // Call this only when on() is true: for a hollow brush m_brush is null.
    std::uint32_t at(int x, int y) const {
        if (m_brush->kind == BrushKind::Solid) return m_solid;
        // The 8 by 8 pattern repeats from logical (0, 0). Masking also works for negative
        // coordinates, where -1 gives 7, so the pattern has no seam there. The point (10, 9) reads
        // row 1, column 2, which is entry 10.
        std::size_t i = std::size_t((y & 7) * 8 + (x & 7));
        // In a monochrome pattern set bits take the background colour and clear bits the text
        // colour.
        if (m_brush->mono) return m_brush->bits[i] ? m_bk : m_text;
        return m_brush->pixels[i];
    }
    // Fills x0 up to but not including x1. Unlike at, it checks for a hollow brush itself, so
    // callers need not.
    void span(Raster& r, int y, int x0, int x1) const {
        if (!m_on) return;
        if (m_brush->kind == BrushKind::Solid) {
            r.span(y, x0, x1, m_solid);
            return;
        }
        for (int x = x0; x < x1; ++x) r.put(x, y, at(x, y));
    }

private:
    bool m_on = false;
    const BrushObj* m_brush = nullptr;
    std::uint32_t m_solid = 0, m_text = 0, m_bk = 0;
};

RECT normalised(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
}

// The part of `r` that the clip lets through: loops run over this, not over whatever size a
// caller passed.
RECT visible_part(const Raster& raster, const RECT& r) {
    // The raster's clip is asked for in logical coordinates because `r` is logical too.
    RECT c = raster.logical_clip();
    RECT v{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
           std::min(r.bottom, c.bottom)};
    // Without any overlap the result is made empty, so loops over it do not run.
    if (v.right < v.left) v.right = v.left;
    if (v.bottom < v.top) v.bottom = v.top;
    return v;
}

// Coordinates are 16-bit on this platform; larger values are held at its limits, so that no
// drawing call can run for longer than its 16-bit extent allows.
int coord(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

void draw_argb(HDC dc, int x, int y, int width, int height, const std::uint32_t* argb) {
    DeviceContext* d = find_dc(dc);
    if (!d || !argb || !d->target.surface) return;
    Raster r(*d);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // The source is packed row by row with no padding, so its stride is the width.
            std::uint32_t src = argb[std::size_t(j) * std::size_t(width) + std::size_t(i)];
            std::uint32_t a = src >> 24;
            // The test for inside comes before the pixel is read or written below.
            if (a == 0 || !r.inside(x + i, y + j)) continue;
            if (a == 255) {
                r.put(x + i, y + j, src & 0xFFFFFF);
                continue;
            }
            std::uint32_t dst = r.get(x + i, y + j), out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // The colour is not premultiplied, so it is weighted by alpha here, and 127 is
                // added to round to the nearest value. For source 200, alpha 128 and destination
                // 100: 25600 + 12700 + 127 = 38427, and dividing by 255 gives 150.
                std::uint32_t s = (src >> shift) & 0xFF, t = (dst >> shift) & 0xFF;
                out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
            }
            r.put(x + i, y + j, out);
        }
    after_drawing(*d);
}

void invert_rect(HDC dc, const RECT& rect) {
    DeviceContext* d = find_dc(dc);
    if (!d || !d->target.surface) return;
    Raster r(*d);
    // The corners may come in either order; they are sorted before clipping.
    RECT n = visible_part(r, normalised(rect.left, rect.top, rect.right, rect.bottom));
    for (int y = n.top; y < n.bottom; ++y)
        for (int x = n.left; x < n.right; ++x) r.invert(x, y);
    after_drawing(*d);
}

}  // namespace platform::gdi

namespace platform {

using namespace platform::gdi;

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DeviceContext* d = find_dc(dc);
    if (!d || !d->target.surface) return 0xFFFFFFFF;
    Raster r(*d);
    // A pixel outside the clip answers with the same value as a failed call.
    if (!r.inside(x, y)) return 0xFFFFFFFF;
    std::uint32_t px = resolve_colour(*d, colour);
    r.put(x, y, px);
    after_drawing(*d);
    // Answers with the colour that was really stored, which can differ from the one asked for once
    // resolve_colour has run.
    return from_pixel(px);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = find_dc(dc);
    if (!d || !d->target.surface) return 0xFFFFFFFF;
    Raster r(*d);
    return r.inside(x, y) ? from_pixel(r.get(x, y)) : 0xFFFFFFFF;
}

DWORD MoveTo(HDC dc, int x, int y) {
    DeviceContext* d = find_dc(dc);
    if (!d) return 0;
    POINT old = d->attr.position;
    d->attr.position = POINT{x, y};
    // Each coordinate is cut to 16 bits, x in the low word and y in the high word, so -1 comes
    // back as 0xFFFF. The DC itself keeps the full values.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = find_dc(dc);
    if (!d) return FALSE;
    POINT from = d->attr.position;
    // The position moves before the surface is checked, so a DC without a surface still follows
    // the path. The end pixel is left for the next line to draw.
    d->attr.position = POINT{x, y};
    if (!d->target.surface) return TRUE;
    Raster r(*d);
    pen_line(r, pen_ink(*d), coord(from.x), coord(from.y), coord(x), coord(y));
    after_drawing(*d);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    DeviceContext* d = find_dc(dc);
    if (!d || !points || count < 2) return FALSE;
    if (!d->target.surface) return TRUE;
    Raster r(*d);
    BrushInk brush(*d);
    if (brush.on()) {
        // Alternate (even-odd) fill, sampled at pixel centres: a pixel is inside when its
        // centre is. The pen outline below then adds the right and bottom edges.
        int top = points[0].y, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        RECT lc = r.logical_clip();
        top = std::max(top, lc.top);
        bottom = std::min(bottom, lc.bottom);
        std::vector<double> xs;
        for (int y = top; y < bottom; ++y) {
            // Vertices have whole coordinates, so a row sampled at its half never passes exactly
            // through one, and crossings come in pairs.
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                // A horizontal edge cannot cross the row, and its zero height would be a divisor
                // below.
                if (a.y == b.y) continue;
                double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                if (yc < lo || yc >= hi) continue;
                // For the triangle (0, 0), (4, 0), (0, 4) at row 1, yc is 1.5: the slanted edge
                // gives 4 + 1.5 * -4 / 4 = 2.5 and the left edge gives 0. The span below becomes 0
                // to 2, so pixels 0 and 1 are filled.
                xs.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings alternate between entering and leaving, so each pair bounds one
            // filled stretch.
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                int x0 = static_cast<int>(std::ceil(xs[k] - 0.5));
                int x1 = static_cast<int>(std::ceil(xs[k + 1] - 0.5));
                // Holding the span to one pixel beyond the clip keeps a pattern brush, which goes
                // pixel by pixel, from walking far outside it.
                brush.span(r, y, std::max(x0, lc.left - 1), std::min(x1, lc.right + 1));
            }
        }
    }
    Ink ink = pen_ink(*d);
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        // The remainder closes the shape from the last point to the first. Each line omits its
        // end, which the next one starts with.
        const POINT& b = points[(i + 1) % count];
        pen_line(r, ink, coord(a.x), coord(a.y), coord(b.x), coord(b.y));
    }
    after_drawing(*d);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = find_dc(dc);
    if (!d) return FALSE;
    if (!d->target.surface) return TRUE;
    RECT n = normalised(coord(left), coord(top), coord(right), coord(bottom));
    Raster r(*d);
    BrushInk brush(*d);
    Ink ink = pen_ink(*d);
    // The outline runs along the rectangle's inside edge; without a pen the fill stops one
    // pixel short on the right and at the bottom, as the platform does.
    RECT fill = ink.on ? RECT{n.left + 1, n.top + 1, n.right - 1, n.bottom - 1}
                       : RECT{n.left, n.top, n.right - 1, n.bottom - 1};
    // For (0, 0, 10, 10) the pen runs along pixels 0 and 9 and the fill covers 1 to 8; without a
    // pen the fill covers 0 to 8.
    RECT vf = visible_part(r, fill);
    for (int y = vf.top; y < vf.bottom; ++y) brush.span(r, y, vf.left, vf.right);
    if (ink.on && n.right > n.left && n.bottom > n.top) {
        int x1 = n.right - 1, y1 = n.bottom - 1;
        pen_line(r, ink, n.left, n.top, x1, n.top);
        pen_line(r, ink, x1, n.top, x1, y1);
        pen_line(r, ink, x1, y1, n.left, y1);
        pen_line(r, ink, n.left, y1, n.left, n.top);
    }
    after_drawing(*d);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = find_dc(dc);
    if (!d) return FALSE;
    if (!d->target.surface) return TRUE;
    RECT n = normalised(coord(left), coord(top), coord(right), coord(bottom));
    // An empty extent has to leave here, because the radii below are divisors.
    if (n.right <= n.left || n.bottom <= n.top) return TRUE;
    Raster r(*d);
    BrushInk brush(*d);
    Ink ink = pen_ink(*d);
    double cx = (n.left + n.right) / 2.0, cy = (n.top + n.bottom) / 2.0;
    double rx = (n.right - n.left) / 2.0, ry = (n.bottom - n.top) / 2.0;
    // Tests a pixel's centre against the ellipse. In a 4 by 4 box the centre and radii are 2:
    // pixel (0, 0) gives 0.5625 + 0.5625 = 1.125 and is outside, while (1, 0) gives 0.0625 +
    // 0.5625 = 0.625 and is inside.
    auto inside = [&](int x, int y) {
        if (x < n.left || x >= n.right || y < n.top || y >= n.bottom) return false;
        double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    RECT v = visible_part(r, n);
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x) {
            if (!inside(x, y)) continue;
            // An inside pixel with an outside neighbour is outline. The neighbours are tested
            // against the shape and not the clip, so a clipped ellipse gets no false outline along
            // the cut.
            bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            // Without a pen the edge pixels are filled like the rest.
            if (edge && ink.on)
                pen_dot(r, ink, x, y);
            else if (brush.on())
                r.put(x, y, brush.at(x, y));
        }
    after_drawing(*d);
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* d = find_dc(dc);
    if (!d) return FALSE;
    // Other raster operations are refused before anything is drawn, even on a DC without a
    // surface.
    if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS &&
        rop != WHITENESS)
        return FALSE;
    if (!d->target.surface) return TRUE;
    Raster r(*d);
    // A negative width or height extends left or up: x 10 with width -4 covers 6 to 10.
    RECT n = visible_part(r, normalised(x, y, x + width, y + height));
    BrushInk brush(*d);
    if (rop == PATCOPY) {
        // Row spans: a solid brush (the usual case, a window's background) fills each row.
        for (int j = n.top; j < n.bottom; ++j) brush.span(r, j, n.left, n.right);
        after_drawing(*d);
        return TRUE;
    }
    for (int j = n.top; j < n.bottom; ++j)
        for (int i = n.left; i < n.right; ++i) {
            if (!r.inside(i, j)) continue;
            switch (rop) {
            case BLACKNESS:
                r.put(i, j, 0);
                break;
            case WHITENESS:
                r.put(i, j, 0xFFFFFF);
                break;
            case DSTINVERT:
                r.invert(i, j);
                break;
            case PATCOPY:
                if (brush.on()) r.put(i, j, brush.at(i, j));
                break;
            case PATINVERT:
                // Combining the same brush a second time brings the earlier pixels back. A hollow
                // brush leaves them alone.
                if (brush.on()) r.put(i, j, r.get(i, j) ^ brush.at(i, j));
                break;
            default:
                break;
            }
        }
    after_drawing(*d);
    return TRUE;
}

}  // namespace platform
