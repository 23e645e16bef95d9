#include "strip/options_stage.h"

#include "strip/ascii_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
#define ZEPRA_STAGE_VECTOR 1
#include <emmintrin.h>
#endif

namespace zepra::strip {

namespace {

constexpr std::uint8_t TAB = 9;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t CR = 13;

}  // namespace

OptionsStage::OptionsStage(const StageSettings& settings)
    : m_settings(settings), m_car(static_cast<std::uint8_t>(settings.line_end)) {
    if (settings.ascii) std::fill(m_special + 128, m_special + 256, true);
    if (settings.tabs > 0) m_special[TAB] = true;
    if (settings.any_eol) {
        m_special[CR] = true;
        m_special[LF] = m_car == CR;
    }
}

// How many bytes from p on the stage passes as they are. Where the build has SSE2, 64 bytes
// at a time: the high bits of the bytes, and the compares with the tab, the CR and the LF that
// are looked at (a compare that is not needed repeats one that is).
std::size_t OptionsStage::clean_run(const std::uint8_t* p, std::size_t n) const {
    std::size_t i = 0;
#if defined(ZEPRA_STAGE_VECTOR)
    std::uint8_t looked[3];
    int k = 0;
    for (std::uint8_t b : {TAB, CR, LF})
        if (m_special[b]) looked[k++] = b;
    const std::uint8_t fill = m_settings.ascii ? 0x80 : looked[0];
    for (int j = k; j < 3; ++j) looked[j] = fill;
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(looked[0]));
    const __m128i c1 = _mm_set1_epi8(static_cast<char>(looked[1]));
    const __m128i c2 = _mm_set1_epi8(static_cast<char>(looked[2]));
    const __m128i high = _mm_set1_epi8(static_cast<char>(m_settings.ascii ? 0x80 : 0));
    auto marks = [&](const std::uint8_t* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, c0), _mm_cmpeq_epi8(v, c1)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_and_si128(v, high)));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
    };
    for (; i + 64 <= n; i += 64) {
        const std::uint64_t m = marks(p + i) | marks(p + i + 16) << 16 | marks(p + i + 32) << 32 |
                                marks(p + i + 48) << 48;
        if (m != 0) return i + static_cast<std::size_t>(__builtin_ctzll(m));
    }
#endif
    while (i < n && !m_special[p[i]]) ++i;
    return i;
}

void OptionsStage::flush(RulesInput& rules) {
    if (m_used == 0) return;
    rules.take(m_out, m_used);
    m_used = 0;
}

// Long runs go to the rules where they stand; short ones join the stage's output.
void OptionsStage::put(const std::uint8_t* p, std::size_t n, RulesInput& rules) {
    if (m_used + n > ROOM) flush(rules);
    if (m_used == 0 && n >= 256) {
        rules.take(p, n);
        return;
    }
    std::memcpy(m_out + m_used, p, n);
    m_used += n;
}

// The spaces of a tab are counted by the rules themselves, on a copy of their state: one
// space more until the column they leave is a multiple of N. They then take that many.
void OptionsStage::tab(RulesInput& rules) {
    flush(rules);
    const conversion::FilterSettings s = rules.settings();
    conversion::FilterState st = rules.state();
    const std::int32_t n = m_settings.tabs;
    std::size_t spaces = 0;
    std::uint8_t scratch[3];
    do {
        conversion::apply_rules(s, st, s.sp, scratch);
        ++spaces;
        // A column that the breaks keep from a multiple of N (settings the program never
        // has) ends the tab after a line's worth.
    } while (st.count % n != 0 && spaces < 2 * 81);
    std::memset(m_out, ' ', spaces);
    m_used = spaces;
    ++m_counts.tabs;
}

void OptionsStage::character(std::uint32_t code, const std::uint8_t* p, std::size_t n) {
    std::string_view form;
    if (ascii::form_of(code, &form)) {
        std::memcpy(m_out + m_used, form.data(), form.size());
        m_used += form.size();
        ++m_counts.characters;
    } else {
        std::memcpy(m_out + m_used, p, n);
        m_used += n;
    }
}

// UTF-8 as the standard has it: no overlong forms, no surrogates, nothing past U+10FFFF.
// Anything else takes its first byte as a Latin-1 character.
std::size_t OptionsStage::decode(const std::uint8_t* p, std::size_t avail, bool at_end) {
    const std::uint8_t b0 = p[0];
    std::size_t need = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    }
    bool valid = need != 0;
    for (std::size_t j = 1; valid && j < need; ++j) {
        if (j >= avail) {
            if (!at_end) return 0;
            valid = false;
            break;
        }
        const std::uint8_t b = p[j];
        valid = j == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
    }
    if (!valid) {
        character(b0, p, 1);
        return 1;
    }
    std::uint32_t code = b0 & (0x7F >> need);
    for (std::size_t j = 1; j < need; ++j) code = code << 6 | (p[j] & 0x3F);
    character(code, p, need);
    return need;
}

void OptionsStage::feed(std::span<const std::uint8_t> in, RulesInput& rules) {
    const std::uint8_t* const p = in.data();
    const std::size_t n = in.size();
    std::size_t i = 0;
    if (m_carried > 0 && n > 0) {
        // The carried start of a character, and what may finish it.
        std::uint8_t joined[8];
        const std::size_t k = m_carried;
        const std::size_t extra = std::min<std::size_t>(n, 4);
        std::memcpy(joined, m_carry, k);
        std::memcpy(joined + k, p, extra);
        m_carried = 0;
        std::size_t pos = 0;
        while (pos < k) {
            if (m_used + ascii::MAX_FORM > ROOM) flush(rules);
            const std::size_t len = decode(joined + pos, k + extra - pos, false);
            if (len == 0) {
                // Still unfinished: all of `in` is in `joined`.
                m_carried = k + extra - pos;
                std::memcpy(m_carry, joined + pos, m_carried);
                flush(rules);
                return;
            }
            pos += len;
        }
        i = pos - k;
    }
    if (m_after_cr && i < n) {
        m_after_cr = false;
        if (p[i] == LF) {
            m_counts.line_ends += m_car == CR;
            ++i;
        }
    }
    while (i < n) {
        const std::size_t run = clean_run(p + i, n - i);
        if (run > 0) {
            put(p + i, run, rules);
            i += run;
            if (i == n) break;
        }
        if (m_used + ascii::MAX_FORM > ROOM) flush(rules);
        const std::uint8_t b = p[i];
        if (b >= 0x80) {
            const std::size_t len = decode(p + i, n - i, false);
            if (len == 0) {
                m_carried = n - i;
                std::memcpy(m_carry, p + i, m_carried);
                break;
            }
            i += len;
        } else if (b == TAB) {
            tab(rules);
            ++i;
        } else {
            // A CR, and the LF of a CR LF with it; or a lone LF where CR is the line end.
            m_out[m_used++] = m_car;
            ++i;
            if (b == CR) {
                m_counts.line_ends += m_car == LF;
                if (i == n) {
                    m_after_cr = true;
                } else if (p[i] == LF) {
                    m_counts.line_ends += m_car == CR;
                    ++i;
                }
            } else {
                ++m_counts.line_ends;
            }
        }
    }
    flush(rules);
}

void OptionsStage::finish(RulesInput& rules) {
    std::size_t pos = 0;
    while (pos < m_carried) pos += decode(m_carry + pos, m_carried - pos, true);
    m_carried = 0;
    m_after_cr = false;
    flush(rules);
}

}  // namespace zepra::strip
