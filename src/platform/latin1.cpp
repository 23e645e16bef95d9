/*
 * Converts single characters and whole strings between Latin-1 and UTF-8 without a table, since
 * Latin-1 codes equal the first 256 Unicode code points. The whole-text decoder measures each
 * sequence itself but leaves the value to the single-character decoder, whose 0 it takes as
 * failure.
 */
#include "platform/latin1.h"

namespace platform {

int latin1_from_utf8(const char* text) {
    auto c0 = static_cast<unsigned char>(text[0]);
    if (c0 == 0) return 0;
    if (c0 < 0x80) return c0;
    auto c1 = static_cast<unsigned char>(text[1]);
    if ((c0 & 0xE0) == 0xC0 && (c1 & 0xC0) == 0x80) {
        // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
        int cp = ((c0 & 0x1F) << 6) | (c1 & 0x3F);
        return cp <= 0xFF ? cp : 0;
    }
    return 0;
}

std::string utf8_from_latin1(const std::string& text) {
    std::string utf8;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            // Two bytes are enough for codes up to 0xFF.
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

std::optional<std::string> latin1_from_utf8_text(const char* text) {
    std::string latin1;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        if (*p < 0x80) {
            latin1.push_back(static_cast<char>(*p++));
            continue;
        }
        // The lead byte tells the sequence's length; its continuation bytes are skipped.
        int length = (*p & 0xE0) == 0xC0   ? 2
                     : (*p & 0xF0) == 0xE0 ? 3
                     : (*p & 0xF8) == 0xF0 ? 4
                                           : 1;
        int cp = latin1_from_utf8(reinterpret_cast<const char*>(p));
        int taken = 1;
        while (taken < length && (p[taken] & 0xC0) == 0x80) ++taken;
        // A stray continuation byte gives cp 0, and a sequence cut short by the terminator has
        // taken below length.
        if (cp == 0 || taken != length) return std::nullopt;
        latin1.push_back(static_cast<char>(cp));
        p += taken;
    }
    return latin1;
}

}  // namespace platform
