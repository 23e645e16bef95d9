// Text in the system font: TextOut, extents and metrics.

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <string>

namespace platform {

using namespace platform::gdi;

namespace {

// Sums the advances of the glyphs, so an empty run or a negative count gives 0. The cast to
// unsigned char matters where plain char is signed: byte 0xE9 would otherwise index the table at
// -23 instead of 233.
int text_width(const SystemFont& font, const char* text, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += font.glyphs[static_cast<unsigned char>(text[i])].advance;
    return width;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    DeviceContext* d = find_dc(dc);
    if (!d || (count > 0 && !text)) return FALSE;
    // Nothing to draw counts as success, unlike a bad DC or a null text with a positive count.
    if (count <= 0 || !d->target.surface) return TRUE;
    const SystemFont& font = system_font();
    Raster r(*d);
    int width = text_width(font, text, count);
    if (d->attr.bk_mode == OPAQUE) {
        std::uint32_t bk = resolve_colour(*d, d->attr.bk_colour);
        // The background fills the full line height and the summed advances, and goes down before
        // the ink, which it would otherwise cover.
        for (int j = y; j < y + font.line_height; ++j) r.span(j, x, x + width, bk);
    }
    std::uint32_t ink = resolve_colour(*d, d->attr.text_colour);
    int pen_x = x;
    // y is the top of the line, not the baseline: with y 10, ascent 12 and a glyph top of 9, the
    // baseline is 22 and the glyph's first row lands on 13.
    int baseline = y + font.ascent;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = font.glyphs[static_cast<unsigned char>(text[i])];
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.on[std::size_t(gy * g.width + gx)])
                    r.put(pen_x + g.left + gx, baseline - g.top + gy, ink);
        pen_x += g.advance;
    }
    // The text is kept while the part between its first and last visible character stays:
    // spaces at its ends may be drawn over by the next text without hiding it.
    int first = 0, last = count;
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    // For " ab " at x 10 with advances 4, 8, 8, 4 this gives left 14 and right 30. A text of
    // spaces alone gives left equal to right, an empty rectangle.
    const int left = x + text_width(font, text, first);
    const int right = left + text_width(font, text + first, last - first);
    const RECT clip = effective_clip(*d);
    const POINT o = d->target.origin;
    // Must follow the glyph loop, since the record hashes the pixels as they stand after drawing.
    // Adding the origin turns logical coordinates into the surface coordinates that the clip uses.
    note_drawn_text(*d->target.surface,
                    RECT{std::max(left + o.x, clip.left), std::max(y + o.y, clip.top),
                         std::min(right + o.x, clip.right),
                         std::min(y + font.line_height + o.y, clip.bottom)},
                    std::string(text, std::size_t(count)));
    after_drawing(*d);
    return TRUE;
}

// Packs the width into the low word and the height into the high word: 20 by 16 gives 0x00100014.
// A width above 65535 keeps just its low 16 bits.
DWORD GetTextExtent(HDC dc, const char* text, int count) {
    if (!find_dc(dc)) return 0;
    const SystemFont& font = system_font();
    int width = count > 0 && text ? text_width(font, text, count) : 0;
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(width), static_cast<WORD>(font.line_height)));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (!find_dc(dc) || !metrics) return FALSE;
    const SystemFont& font = system_font();
    TEXTMETRIC tm;
    tm.tmHeight = font.line_height;
    tm.tmAscent = font.ascent;
    tm.tmDescent = font.descent;
    tm.tmInternalLeading = font.line_height - SYSTEM_FONT_PIXELS.down;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = font.ave_width;
    tm.tmMaxCharWidth = font.max_width;
    tm.tmWeight = 700;
    *metrics = tm;
    return TRUE;
}

}  // namespace platform
