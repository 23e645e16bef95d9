#pragma once
// The system font: DejaVu Sans Bold rendered monochrome at a size whose line is 16 pixels, one
// glyph for each of the 256 byte values (read as Latin-1). FreeType renders it at build time
// into the glyph table (glyph_table.h) that every screen draws from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

// The size the face is rendered at, in pixels per em across and down. Across it is the widest
// at which DejaVu Sans Bold still fits every text of the program into its control as laid out
// (the main dialog's labels have the least room to spare). Down it is larger, which gives the
// tall capitals of the period's system font while every ASCII glyph stays inside the line,
// with the baseline at SYSTEM_FONT_ASCENT. The glyph advances are those of the square size.
struct FontPixels {
    int across;
    int down;
};
constexpr FontPixels SYSTEM_FONT_PIXELS{11, 14};
constexpr int SYSTEM_FONT_LINE = 16;
constexpr int SYSTEM_FONT_ASCENT = 13;

struct Glyph {
    int advance = 0;  // pixels to the next glyph's origin
    int left = 0;     // bitmap's left edge from the origin
    int top = 0;      // bitmap's top edge above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> on;  // width * height, 1 where the glyph sets the pixel
};

struct SystemFont {
    bool loaded = false;
    std::string file;
    std::string family;
    int line_height = SYSTEM_FONT_LINE;
    int ascent = SYSTEM_FONT_ASCENT;
    int descent = SYSTEM_FONT_LINE - SYSTEM_FONT_ASCENT;
    int ave_width = 8;
    int max_width = 8;
    std::array<Glyph, 256> glyphs{};
};

// The font, read from the glyph table on first use.
const SystemFont& system_font();
void forget_system_font();

}  // namespace platform::gdi
