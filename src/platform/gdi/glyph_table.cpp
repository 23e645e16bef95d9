// Writing the system font as a glyph table, and reading it back.

#include "platform/gdi/glyph_table.h"

#include <cstdio>

namespace platform::gdi {

namespace {

// A string literal for any text: printable ASCII as it is, everything else escaped by octal
// codes, which cannot run on into the next character as hex escapes do.
std::string literal(const std::string& text) {
    // Walking the text as unsigned char keeps bytes above 127 positive, so the octal escape has
    // three digits: 0xE9 becomes \351.
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + "\"";
}

}  // namespace

// Packs the pixels of the 256 glyphs into one run of bits, with no padding between rows or glyphs,
// and prints it as an array that font_from_table can unpack. A 7 x 9 first glyph fills bits 0 to
// 62, so the next one starts at bit 63, the lowest bit of byte 7.
std::string glyph_table_source(const SystemFont& font) {
    std::vector<std::uint8_t> bits;
    std::size_t bit_count = 0;
    std::string entries;
    for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
        const Glyph& g = font.glyphs[code];
        char line[128];
        // bit_count is printed before this glyph's pixels are added, so it is the glyph's first
        // bit.
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %zu},  // %zu\n", g.advance,
                      g.left, g.top, g.width, g.height, bit_count, code);
        entries += line;
        for (std::uint8_t on : g.on) {
            // A fresh zero byte is added at each multiple of eight, so bits.back() is the byte
            // that holds bit_count. Bit 10 lands in byte 1 under mask 0x80 >> 2, which is 0x20.
            if (bit_count % 8 == 0) bits.push_back(0);
            if (on)
                bits.back() = static_cast<std::uint8_t>(bits.back() | (0x80 >> (bit_count % 8)));
            ++bit_count;
        }
    }
    if (bits.empty()) bits.push_back(0);  // an array of no elements is no C++

    std::string bytes;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", bits[i]);
        bytes += (i % 16 == 0 ? "\n    " : " ");
        bytes += hex;
    }

    char metrics[160];
    std::snprintf(metrics, sizeof metrics, "    %d, %d, %d, %d, %d,\n", font.line_height,
                  font.ascent, font.descent, font.ave_width, font.max_width);
    // The generated source includes glyph_table.h for its extern declaration; without that, the
    // const table would have internal linkage and font_table.cpp could not link to it.
    return "// Made by zepra-glyph-table from the system font as FreeType renders it; not edited.\n"
           "#include \"platform/gdi/glyph_table.h\"\n\n"
           "namespace platform::gdi {\n\nnamespace {\n\n"
           "constexpr GlyphTableEntry GLYPHS[256] = {\n" +
           entries +
           "};\n\n"
           "constexpr std::uint8_t BITS[] = {" +
           bytes +
           "\n};\n\n}  // namespace\n\n"
           "const GlyphTable SYSTEM_FONT_TABLE = {\n    " +
           literal(font.file) + ",\n    " + literal(font.family) + ",\n" + metrics +
           "    GLYPHS, BITS, sizeof BITS,\n};\n\n"
           "}  // namespace platform::gdi\n";
}

SystemFont font_from_table(const GlyphTable& table) {
    SystemFont font;
    font.file = table.file;
    font.family = table.family;
    font.line_height = table.line_height;
    font.ascent = table.ascent;
    font.descent = table.descent;
    font.ave_width = table.ave_width;
    font.max_width = table.max_width;
    for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
        const GlyphTableEntry& e = table.glyphs[code];
        Glyph& g = font.glyphs[code];
        g.advance = e.advance;
        g.left = e.left;
        g.top = e.top;
        g.width = e.width;
        g.height = e.height;
        // Pixels start as 0, so those whose bits lie past the end of the table stay unset.
        g.on.assign(std::size_t(e.width) * std::size_t(e.height), 0);
        for (std::size_t i = 0; i < g.on.size(); ++i) {
            const std::size_t bit = e.first_bit + i;
            // Undoes the packing: bit 10 is read from byte 1, shifted down by 5.
            if (bit / 8 < table.bit_bytes) g.on[i] = (table.bits[bit / 8] >> (7 - bit % 8)) & 1;
        }
    }
    // The table has no field for this flag, so a font read from one counts as loaded.
    font.loaded = true;
    return font;
}

}  // namespace platform::gdi
