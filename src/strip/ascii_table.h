#pragma once
// The --ascii table: the ASCII form of each character outside ASCII that has one. The build
// makes its data (tools/ascii/make_ascii_table.py) from Unicode's decomposition data and our
// own list, tools/ascii/forms.txt.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zepra::strip::ascii {

inline constexpr std::uint32_t LAST_CODE = 0x2FFFF;  // no character past it has a form
inline constexpr std::size_t MAX_FORM = 16;          // the longest form, in bytes

extern const char* const UNICODE_VERSION;
extern const std::size_t LONGEST_FORM;  // the longest form there is, in bytes
extern const char FORMS[];              // MAX_FORM bytes may be read from any form's start
// The characters U+0080 to U+07FF (two bytes of UTF-8), by their code: the form's start in
// FORMS times 256 plus its length, or NO_SMALL_FORM.
extern const std::uint32_t SMALL_FORMS[0x800];
inline constexpr std::uint32_t NO_SMALL_FORM = 0xFFFFFFFF;
extern const std::uint32_t FORM_STARTS[];
extern const std::uint16_t PAGE_SLOTS[];  // per 256 code points: its row of PAGES, or 0xFFFF
extern const std::uint16_t PAGES[][256];  // per code point: its form's number, 0 for none

// Whether the character has a form, and which: `form` may be empty (a combining mark, the
// Cyrillic soft sign).
inline bool form_of(std::uint32_t code, std::string_view* form) {
    if (code > LAST_CODE) return false;
    const std::uint16_t slot = PAGE_SLOTS[code >> 8];
    if (slot == 0xFFFF) return false;
    const std::uint16_t n = PAGES[slot][code & 0xFF];
    if (n == 0) return false;
    *form = std::string_view(FORMS + FORM_STARTS[n], FORM_STARTS[n + 1] - FORM_STARTS[n]);
    return true;
}

}  // namespace zepra::strip::ascii
