#pragma once
// The system font as FreeType renders it: DejaVu Sans Bold, found through fontconfig, at the
// size of SYSTEM_FONT_PIXELS, monochrome, for the 256 byte values (read as Latin-1). Only the
// glyph table generator and its tests use it: the program draws from the table it writes.

#include "platform/gdi/font.h"

#include <string>

namespace zepra_glyphs {

// The font fontconfig finds for DejaVu Sans Bold. False and a reason when none renders; true
// with a non-empty reason when another face stands in for it (its family says which).
bool rasterise_system_font(platform::gdi::SystemFont* font, std::string* reason);
// The same from this font file, without asking fontconfig.
bool rasterise_font_file(const std::string& file, platform::gdi::SystemFont* font,
                         std::string* reason);

}  // namespace zepra_glyphs
