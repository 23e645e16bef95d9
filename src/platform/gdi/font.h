#pragma once
// The system font: one face found through fontconfig, rendered monochrome by FreeType at a
// size whose line is 16 pixels, glyphs cached for the 256 byte values (read as Latin-1).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

struct Glyph {
    int advance = 0;     // pixels to the next glyph's origin
    int left = 0;        // bitmap's left edge from the origin
    int top = 0;         // bitmap's top edge above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> on;  // width * height, 1 where the glyph sets the pixel
};

struct SystemFont {
    bool loaded = false;
    std::string file;
    std::string family;
    int line_height = 16;
    int ascent = 13;
    int descent = 3;
    int ave_width = 8;
    int max_width = 8;
    std::array<Glyph, 256> glyphs{};
};

// The font, loaded on first use; when no font loads, text has no glyphs and the reason is
// written to standard error once.
const SystemFont& system_font();
void forget_system_font();

}  // namespace platform::gdi
