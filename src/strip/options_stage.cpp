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
    // A compare that is not needed repeats one that is, or looks for a high byte.
    int k = 0;
    for (std::uint8_t b : {TAB, CR, LF})
        if (m_special[b]) m_looked[k++] = b;
    const std::uint8_t fill = settings.ascii || k == 0 ? 0x80 : m_looked[0];
    for (; k < 3; ++k) m_looked[k] = fill;
}

// How many bytes from p on the stage passes as they are. Where the build has SSE2, 64 bytes
// at a time: the high bits of the bytes, and the compares with the tab, the CR and the LF that
// are looked at. With --tabs it also says where the line stands at the run's end (`line`).
std::size_t OptionsStage::clean_run(const std::uint8_t* p, std::size_t n, RunLine* line) const {
    std::size_t i = 0;
    std::ptrdiff_t last_end = -1;
    bool dropped = false;
#if defined(ZEPRA_STAGE_VECTOR)
    if (n >= 64) {
        const __m128i c0 = _mm_set1_epi8(static_cast<char>(m_looked[0]));
        const __m128i c1 = _mm_set1_epi8(static_cast<char>(m_looked[1]));
        const __m128i c2 = _mm_set1_epi8(static_cast<char>(m_looked[2]));
        const __m128i high = _mm_set1_epi8(static_cast<char>(m_settings.ascii ? 0x80 : 0));
        const __m128i car = _mm_set1_epi8(static_cast<char>(m_car));
        const __m128i space = _mm_set1_epi8(' ');
        auto bits = [](__m128i m) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
        };
        for (; i + 64 <= n; i += 64) {
            __m128i v[4], special[4], mark = _mm_setzero_si128();
            for (int k = 0; k < 4; ++k) {
                v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
                special[k] =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[k], c0), _mm_cmpeq_epi8(v[k], c1)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v[k], c2), _mm_and_si128(v[k], high)));
                mark = _mm_or_si128(mark, special[k]);
                // For the line: the line-end byte, and bytes below the space or above 127
                // (negative as a signed byte).
                if (line != nullptr) mark = _mm_or_si128(mark, _mm_cmplt_epi8(v[k], space));
            }
            // Most blocks hold nothing to look at.
            if (_mm_movemask_epi8(mark) == 0) continue;
            std::uint64_t m = 0, ends = 0, low = 0;
            for (int k = 0; k < 4; ++k) {
                m |= bits(special[k]) << (16 * k);
                if (line != nullptr) {
                    ends |= bits(_mm_cmpeq_epi8(v[k], car)) << (16 * k);
                    low |= bits(_mm_cmplt_epi8(v[k], space)) << (16 * k);
                }
            }
            const std::uint64_t in_run = m == 0 ? ~std::uint64_t{0} : (m & (0 - m)) - 1;
            ends &= in_run;
            low &= in_run & ~ends;
            if (ends != 0) {
                const int top = 63 - __builtin_clzll(ends);
                last_end = static_cast<std::ptrdiff_t>(i) + top;
                dropped = false;
                low &= ~((std::uint64_t{2} << top) - 1);
            }
            dropped = dropped || low != 0;
            if (m != 0) {
                i += static_cast<std::size_t>(__builtin_ctzll(m));
                if (line != nullptr) *line = {last_end, dropped};
                return i;
            }
        }
    }
#endif
    for (; i < n && !m_special[p[i]]; ++i) {
        if (line == nullptr) continue;
        if (p[i] == m_car) {
            last_end = static_cast<std::ptrdiff_t>(i);
            dropped = false;
        } else if (p[i] < 32 || p[i] > 127) {
            dropped = true;
        }
    }
    if (line != nullptr) *line = {last_end, dropped};
    return i;
}

// How many of the 16 bytes from p on the stage passes as they are.
std::size_t OptionsStage::short_run(const std::uint8_t* p) const {
#if defined(ZEPRA_STAGE_VECTOR)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(m_looked[0]))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(m_looked[1])))),
        _mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(m_looked[2]))),
            _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(m_settings.ascii ? 0x80 : 0)))));
    const auto m = static_cast<std::uint32_t>(_mm_movemask_epi8(special)) | 0x10000u;
    return static_cast<std::size_t>(__builtin_ctz(m));
#else
    std::size_t k = 0;
    while (k < 16 && !m_special[p[k]]) ++k;
    return k;
#endif
}

void OptionsStage::flush(RulesInput& rules) {
    if (m_used == 0) return;
    rules.take(m_out, m_used);
    m_used = 0;
    m_scanned = m_line = 0;
    m_line_at_0 = m_unsure = false;
}

// Long runs go to the rules where they stand; short ones join the stage's output, and with
// `line` what it says of the line in the making.
void OptionsStage::put(const std::uint8_t* p, std::size_t n, RulesInput& rules,
                       const RunLine* line) {
    if (m_used + n > ROOM) flush(rules);
    if (m_used == 0 && n >= 256) {
        rules.take(p, n);
        return;
    }
    if (line != nullptr) {
        look_at_held();
        if (line->last_end >= 0) {
            m_line = m_used + static_cast<std::size_t>(line->last_end) + 1;
            m_line_at_0 = true;
            m_unsure = false;
        }
        m_unsure = m_unsure || line->dropped;
    }
    std::memcpy(m_out + m_used, p, n);
    m_used += n;
    if (line != nullptr) m_scanned = m_used;
}

// The rules' column after the bytes the stage holds, where it follows from them alone: the
// bytes since the last line end among them (or since the rules' own column) are all ones the
// copy rule keeps, and too few for a break. What was looked at for an earlier tab is not
// looked at again.
void OptionsStage::look_at_held() {
    std::size_t q = m_scanned;
#if defined(ZEPRA_STAGE_VECTOR)
    const __m128i car = _mm_set1_epi8(static_cast<char>(m_car));
    const __m128i low = _mm_set1_epi8(' ');
    for (; q < m_used; q += 16) {
        // The room behind the held bytes may be read; what lies there does not count.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_out + q));
        const std::uint32_t valid = m_used - q >= 16 ? 0xFFFF : (1u << (m_used - q)) - 1;
        const std::uint32_t ends =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, car))) & valid;
        // Below the space, or above 127 (negative as a signed byte).
        std::uint32_t bad =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, low))) & valid & ~ends;
        if (ends != 0) {
            const int top = 31 - __builtin_clz(ends);
            m_line = q + static_cast<std::size_t>(top) + 1;
            m_line_at_0 = true;
            m_unsure = false;
            bad &= ~((2u << top) - 1);
        }
        m_unsure = m_unsure || bad != 0;
    }
#else
    for (; q < m_used; ++q) {
        const std::uint8_t b = m_out[q];
        if (b == m_car) {
            m_line = q + 1;
            m_line_at_0 = true;
            m_unsure = false;
        } else if (b < 32 || b > 127) {
            m_unsure = true;
        }
    }
#endif
    m_scanned = m_used;
}

bool OptionsStage::pending_column(RulesInput& rules, std::int32_t* column) {
    look_at_held();
    if (m_unsure || m_rules.sp != 32 || m_rules.big != 127) return false;
    const std::int64_t start = m_line_at_0 ? 0 : rules.state().count;
    const std::int64_t at = start + static_cast<std::int64_t>(m_used - m_line);
    if (at > std::min(m_rules.margin, m_rules.last) + 1) return false;
    *column = static_cast<std::int32_t>(at);
    return true;
}

// The spaces of a tab: up to the next multiple of N where no break can come among them, else
// counted by the rules themselves, on a copy of their state: one space more until the column
// they leave is a multiple of N. They then take that many.
void OptionsStage::tab(RulesInput& rules) {
    if (!m_have_rules) {
        m_rules = rules.settings();
        m_have_rules = true;
    }
    const conversion::FilterSettings& s = m_rules;
    const std::int32_t n = m_settings.tabs;
    conversion::FilterState st{0, 0, 0};
    std::size_t spaces = 0;
    if (pending_column(rules, &st.count)) {
        const std::int32_t to_stop = n - st.count % n;
        if (st.count + to_stop <= std::min(s.margin, s.last) + 1) {
            spaces = static_cast<std::size_t>(to_stop);
        }
    } else {
        flush(rules);
        st = rules.state();
    }
    if (spaces == 0) {
        std::uint8_t scratch[3];
        do {
            conversion::apply_rules(s, st, s.sp, scratch);
            ++spaces;
            // At most 2 N: to the next multiple of N, or past a hard break at 80 and on to N.
        } while (st.count % n != 0 && spaces < 2 * static_cast<std::size_t>(n));
    }
    std::memset(m_out + m_used, ' ', spaces);
    m_used += spaces;
    ++m_counts.tabs;
}

// A form is copied as a block of MAX_FORM bytes (the table and the stage's output have room
// behind it), of which its length counts.
void OptionsStage::character(std::uint32_t code, const std::uint8_t* p, std::size_t n) {
    const char* form = nullptr;
    std::size_t length = 0;
    if (code < 0x800) {
        const std::uint32_t f = ascii::SMALL_FORMS[code];
        if (f != ascii::NO_SMALL_FORM) {
            form = ascii::FORMS + (f >> 8);
            length = f & 0xFF;
        }
    } else if (std::string_view v; ascii::form_of(code, &v)) {
        form = v.data();
        length = v.size();
    }
    if (form != nullptr) {
        std::memcpy(m_out + m_used, form, ascii::MAX_FORM);
        m_used += length;
        ++m_counts.characters;
    } else {
        for (std::size_t k = 0; k < n; ++k) m_out[m_used + k] = p[k];
        m_used += n;
    }
}

// UTF-8 as the standard has it: no overlong forms, no surrogates, nothing past U+10FFFF.
// Anything else takes its first byte as a Latin-1 character.
std::size_t OptionsStage::decode(const std::uint8_t* p, std::size_t avail, bool at_end) {
    const std::uint8_t b0 = p[0];
    // Most characters of Latin, Greek and Cyrillic text take two bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF && avail >= 2 && (p[1] & 0xC0) == 0x80) {
        character(static_cast<std::uint32_t>(b0 & 0x1F) << 6 | (p[1] & 0x3F), p, 2);
        return 2;
    }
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
            if (m_used + 4 * ascii::MAX_FORM > ROOM) flush(rules);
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
        if (m_used + 4 * ascii::MAX_FORM > ROOM) flush(rules);
        const std::uint8_t b = p[i];
        if (!m_special[b]) {
            // Bytes the stage passes: a few (a word between two accented letters) copied as a
            // block of 16, a longer run by the vector scan.
            if (n - i >= 16) {
                const std::size_t k = short_run(p + i);
                std::memcpy(m_out + m_used, p + i, 16);
                m_used += k;
                i += k;
                if (k < 16) continue;
            }
            RunLine line;
            const bool tracked = m_settings.tabs > 0;
            const std::size_t run = clean_run(p + i, n - i, tracked ? &line : nullptr);
            put(p + i, run, rules, tracked ? &line : nullptr);
            i += run;
            continue;
        }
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
    if (m_used + 4 * ascii::MAX_FORM > ROOM) flush(rules);
    while (pos < m_carried) pos += decode(m_carry + pos, m_carried - pos, true);
    m_carried = 0;
    m_after_cr = false;
    flush(rules);
}

}  // namespace zepra::strip
