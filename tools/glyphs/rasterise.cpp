// Finding and rasterising the system font, for the glyph table generator.

#include "rasterise.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace zepra_glyphs {

using platform::gdi::FontPixels;
using platform::gdi::Glyph;
using platform::gdi::SYSTEM_FONT_ASCENT;
using platform::gdi::SYSTEM_FONT_LINE;
using platform::gdi::SYSTEM_FONT_PIXELS;
using platform::gdi::SystemFont;

namespace {

// Asks for the family "DejaVu Sans" in bold and reports what fontconfig picked. False means no
// file, with the cause in reason; a match without a family name still succeeds and leaves family
// untouched.
bool find_with_fontconfig(std::string* file, std::string* family, std::string* reason) {
    // A private configuration, destroyed before returning: the font is looked up once and
    // fontconfig keeps nothing alive afterwards.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        *reason = "fontconfig could not be initialised";
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
    // Both substitutions must run before the match: they apply the configuration's rules and fill
    // in the properties the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the one asked for, so the family is read back
    // from it below.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool ok = false;
    if (!match) {
        *reason = "fontconfig finds no font at all (install fonts-dejavu-core)";
    } else {
        FcChar8* path = nullptr;
        FcChar8* fam = nullptr;
        ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
        // The string belongs to the match pattern, so it is copied before FcPatternDestroy frees
        // it.
        if (ok) *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            *family = reinterpret_cast<const char*>(fam);
        FcPatternDestroy(match);
        if (!ok) *reason = "fontconfig's match for DejaVu Sans Bold names no file";
    }
    FcConfigDestroy(config);
    FcFini();
    return ok;
}

// Each failing return comes before font is first written to. The family is not set here, as only
// the fontconfig lookup supplies it.
bool rasterise(const std::string& file, SystemFont* font, std::string* reason) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) {
        *reason = "FreeType could not be initialised";
        return false;
    }
    // Declared before the face's guard and so destroyed after it: a face must be released while
    // its library still exists.
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> lib_guard(lib, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        *reason = "FreeType cannot read the font file " + file;
        return false;
    }
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_guard(face, FT_Done_Face);
    const FontPixels size = SYSTEM_FONT_PIXELS;
    if (FT_Set_Pixel_Sizes(face, FT_UInt(size.across), FT_UInt(size.down))) {
        *reason = "the font " + file + " cannot be set to " + std::to_string(size.across) + " x " +
                  std::to_string(size.down) + " pixels";
        return false;
    }
    font->file = file;
    font->line_height = SYSTEM_FONT_LINE;
    font->ascent = SYSTEM_FONT_ASCENT;
    // Taken by subtraction, so that ascent and descent always add up to line_height.
    font->descent = SYSTEM_FONT_LINE - SYSTEM_FONT_ASCENT;
    int max_width = 0;
    for (int code = 0; code < 256; ++code) {
        Glyph& g = font->glyphs[std::size_t(code)];
        // A character that fails to load keeps this empty glyph, with no advance and no bitmap,
        // and the loop goes on.
        g = Glyph{};
        if (FT_Load_Char(face, FT_ULong(code),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        FT_GlyphSlot slot = face->glyph;
        // The advance is in 64ths of a pixel; adding 32 rounds to the nearest: 610 (about 9.5)
        // gives 642 >> 6 = 10.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.on.assign(std::size_t(g.width) * std::size_t(g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            // Rows are pitch bytes apart, which can be more than the width needs. The leftmost
            // pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < g.width; ++x)
                g.on[std::size_t(y * g.width + x)] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
        // Control codes below 32 do not count towards the widest character.
        if (code >= 32) max_width = std::max(max_width, g.advance);
    }
    // The dialog base unit is 8 pixels wide: the system font reports that as its average
    // character width, whatever the face's own average is.
    font->ave_width = 8;
    font->max_width = max_width;
    font->loaded = true;
    return true;
}

}  // namespace

bool rasterise_font_file(const std::string& file, SystemFont* font, std::string* reason) {
    *font = SystemFont{};
    std::string why;
    const bool ok = rasterise(file, font, &why);
    // A failed call leaves a default font, never one from an earlier call.
    if (!ok) *font = SystemFont{};
    if (reason) *reason = why;
    return ok;
}

bool rasterise_system_font(SystemFont* font, std::string* reason) {
    std::string file, family, why;
    if (!find_with_fontconfig(&file, &family, &why) || !rasterise_font_file(file, font, &why)) {
        if (reason) *reason = why;
        return false;
    }
    // Set only now, because rasterise_font_file resets the whole font first.
    font->family = family;
    if (reason) {
        reason->clear();
        if (family != "DejaVu Sans")
            *reason = "DejaVu Sans Bold was not found; using " + family + " from " + file;
    }
    return true;
}

}  // namespace zepra_glyphs
