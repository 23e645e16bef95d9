#pragma once
// The system font as a table of monochrome glyph bitmaps, written as C++ source at build time
// from the face that FreeType rasterises (tools/glyphs), so that no screen needs FreeType or
// fontconfig at run time and the desktop, the headless screen and the page draw the same
// pixels.

#include "platform/gdi/font.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::gdi {

struct GlyphTableEntry {
    std::int16_t advance;
    std::int16_t left;
    std::int16_t top;
    std::int16_t width;
    std::int16_t height;
    std::uint32_t first_bit;  // where the glyph's rows start in the table's bits
};

// The bitmaps of all glyphs are one run of bits, row after row, the leftmost pixel of a byte
// in its highest bit.
struct GlyphTable {
    const char* file;
    const char* family;
    int line_height;
    int ascent;
    int descent;
    int ave_width;
    int max_width;
    const GlyphTableEntry* glyphs;  // 256, by byte value
    const std::uint8_t* bits;
    std::size_t bit_bytes;
};

// The C++ source that defines `font` as the GlyphTable SYSTEM_FONT_TABLE.
std::string glyph_table_source(const SystemFont& font);
// The font the table holds.
SystemFont font_from_table(const GlyphTable& table);

// Defined by the generated source.
extern const GlyphTable SYSTEM_FONT_TABLE;

}  // namespace platform::gdi
