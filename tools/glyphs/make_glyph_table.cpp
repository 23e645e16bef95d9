// zepra-glyph-table FILE: writes the system font, as FreeType renders it here, as a glyph
// table in C++ source to FILE, which every build links and draws from. FILE is left as it was
// when it already holds the same table.

#include "platform/gdi/glyph_table.h"
#include "rasterise.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zepra-glyph-table FILE\n");
        return 2;
    }
    const std::string file = argv[1];
    std::string reason;
    platform::gdi::SystemFont font;
    if (!zepra_glyphs::rasterise_system_font(&font, &reason)) {
        std::fprintf(stderr, "zepra-glyph-table: no system font: %s\n", reason.c_str());
        return 1;
    }
    // Every screen must draw the pixels of DejaVu Sans Bold: a fallback face (a font cache that
    // has lost DejaVu, say) would build a table that draws another font, so the build stops.
    if (font.family != "DejaVu Sans") {
        std::fprintf(stderr,
                     "zepra-glyph-table: the system font is %s (%s), not DejaVu Sans Bold; "
                     "install fonts-dejavu-core, or rebuild the font cache with fc-cache -r\n",
                     font.family.c_str(), font.file.c_str());
        return 1;
    }
    const std::string source = platform::gdi::glyph_table_source(font);

    std::ifstream old(file, std::ios::binary);
    std::ostringstream held;
    held << old.rdbuf();
    if (old && held.str() == source) return 0;

    // A whole file or none: the build must not compile half a table after a failed write.
    const std::string part = file + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(source.data(), 1, source.size(), f) == source.size();
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(part.c_str(), file.c_str()) != 0) {
        std::perror(("zepra-glyph-table: " + file).c_str());
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
