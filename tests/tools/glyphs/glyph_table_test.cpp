// The glyph table that every build links, made at build time, holds the glyphs and metrics
// that FreeType renders from the system font now: the screens draw DejaVu Sans Bold exactly.

#include "platform/gdi/glyph_table.h"

#include "platform/gdi/font.h"
#include "rasterise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::gdi::Glyph;
using platform::gdi::SystemFont;

// The glyph's bitmap as rows of '#' and '.', for a failure message that shows the difference.
std::string picture(const Glyph& g) {
    std::string out;
    for (int y = 0; y < g.height; ++y) {
        out += '\n';
        for (int x = 0; x < g.width; ++x) out += g.on[std::size_t(y * g.width + x)] ? '#' : '.';
    }
    return out;
}

TEST(GlyphTable, HoldsWhatTheRasteriserRenders) {
    std::string reason;
    SystemFont live;
    ASSERT_TRUE(zepra_glyphs::rasterise_system_font(&live, &reason)) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_EQ(live.family, "DejaVu Sans");
    const SystemFont table = platform::gdi::font_from_table(platform::gdi::SYSTEM_FONT_TABLE);
    // What the screens draw with is the table's font.
    EXPECT_EQ(platform::gdi::system_font().file, table.file);

    EXPECT_EQ(table.file, live.file);
    EXPECT_EQ(table.line_height, live.line_height);
    EXPECT_EQ(table.ascent, live.ascent);
    EXPECT_EQ(table.descent, live.descent);
    EXPECT_EQ(table.ave_width, live.ave_width);
    EXPECT_EQ(table.max_width, live.max_width);
    int drawn = 0;
    for (std::size_t code = 0; code < live.glyphs.size(); ++code) {
        const Glyph& want = live.glyphs[code];
        const Glyph& got = table.glyphs[code];
        EXPECT_EQ(got.advance, want.advance) << "character " << code;
        EXPECT_EQ(got.left, want.left) << "character " << code;
        EXPECT_EQ(got.top, want.top) << "character " << code;
        EXPECT_EQ(picture(got), picture(want)) << "character " << code;
        for (std::uint8_t on : want.on) drawn += on;
    }
    // A table of empty glyphs would match a font that failed to render.
    EXPECT_GT(drawn, 5000);
}

// The source the generator writes reads back as the font it was made from, also where a
// bitmap does not end on a byte and where names need escapes.
TEST(GlyphTable, SourceSpellsEveryBitAndName) {
    SystemFont font;
    font.file = "/fonts/\"odd\"\\name\x01.ttf";
    font.glyphs['A'] = Glyph{7, 1, 9, 3, 3, {1, 0, 1, 0, 1, 0, 1, 1, 1}};
    font.glyphs['B'] = Glyph{5, 0, 2, 1, 2, {1, 1}};
    const std::string source = platform::gdi::glyph_table_source(font);
    EXPECT_NE(source.find("\"/fonts/\\\"odd\\\"\\\\name\\001.ttf\""), std::string::npos) << source;
    // A: 101 010 111, B: 11, one run of bits: 1010 1011 | 1110 0000.
    EXPECT_NE(source.find("0xab, 0xe0,"), std::string::npos) << source;
    EXPECT_NE(source.find("{7, 1, 9, 3, 3, 0},  // 65"), std::string::npos) << source;
    EXPECT_NE(source.find("{5, 0, 2, 1, 2, 9},  // 66"), std::string::npos) << source;
}

TEST(GlyphTable, AMissingFontFileIsReportedWithItsName) {
    std::string reason;
    SystemFont font;
    EXPECT_FALSE(zepra_glyphs::rasterise_font_file("/nonexistent/zepra-font.ttf", &font, &reason));
    EXPECT_NE(reason.find("/nonexistent/zepra-font.ttf"), std::string::npos) << reason;
    EXPECT_FALSE(font.loaded);
}

}  // namespace
