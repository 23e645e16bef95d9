#include "strip/line_ends.h"

#include "frame/channels/channels.h"
#include "program/byte_loop.h"
#include "program/filter.h"

#include <algorithm>
#include <cstring>

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zepra::strip {

using conversion::INPUT_CHANNEL;

namespace {

const char* kind(int byte) { return byte == 13 ? "CR" : "LF"; }

}  // namespace

void LineEndWatch::look(Task& task) {
    if (m_kept_seen) return;
    const std::span<const std::uint8_t> p = input_span(task, INPUT_CHANNEL);
    if (p.empty()) return;
    const unsigned char other = m_kept == 13 ? 10 : 13;
    m_kept_seen = std::memchr(p.data(), m_kept, p.size()) != nullptr;
    if (!m_other) m_other = std::memchr(p.data(), other, p.size()) != nullptr;
}

std::string joined_reason(int kept) {
    const int other = kept == 13 ? 10 : 13;
    return std::string("holds only ") + kind(other) + " line ends, which --" +
           (kept == 13 ? "cr" : "lf") + " drops: its lines are joined into one";
}

void SameWatch::look(Task& task) {
    if (m_changed) return;
    const std::span<const std::uint8_t> p = input_span(task, INPUT_CHANNEL);
    // A Ctrl-Z last in the buffer is dropped, whether the end-of-file rule leaves it unread
    // or the rules take it.
    if (unread_bytes(task, INPUT_CHANNEL) > p.size()) {
        m_changed = true;
        return;
    }
    // Every byte one that the copy rule keeps, or the line-end byte.
    bool dropped = false;
    std::size_t i = 0;
#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
    {
        // Below the space or above 127 is below the space as a signed byte.
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i kept = _mm_set1_epi8(static_cast<char>(m_kept));
        __m128i bad = _mm_setzero_si128();
        for (; i + 16 <= p.size(); i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.data() + i));
            bad = _mm_or_si128(bad,
                               _mm_andnot_si128(_mm_cmpeq_epi8(v, kept), _mm_cmplt_epi8(v, space)));
        }
        dropped = _mm_movemask_epi8(bad) != 0;
    }
#endif
    for (; i < p.size(); ++i) dropped |= (p[i] < 32 || p[i] > 127) && p[i] != m_kept;
    if (dropped) {
        m_changed = true;
        return;
    }
    // Then each line: no more than 80 characters, and no space past the margin.
    const std::uint8_t* q = p.data();
    const std::uint8_t* const end = q + p.size();
    std::int64_t col = m_column;
    while (q < end) {
        const auto* line_end = static_cast<const std::uint8_t*>(
            std::memchr(q, m_kept, static_cast<std::size_t>(end - q)));
        const std::uint8_t* const stop = line_end != nullptr ? line_end : end;
        const std::int64_t length = stop - q;
        if (col + length > 80) {
            m_changed = true;
            return;
        }
        // The first byte that may not be a space: the one that arrives past the margin.
        const std::int64_t from =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(m_margin) + 1 - col);
        if (from < length &&
            std::memchr(q + from, ' ', static_cast<std::size_t>(length - from)) != nullptr) {
            m_changed = true;
            return;
        }
        col = line_end != nullptr ? 0 : col + length;
        q = line_end != nullptr ? line_end + 1 : end;
    }
    m_column = col;
}

namespace {

// What the filter's rules did with one byte, told from what they wrote: the byte's own line
// end (the line-end byte itself), a soft break (a space that the rule turned into a dropped
// 255), a hard break (the line end that is left), and whether the byte itself was copied.
void count_byte(const conversion::FilterSettings& s, conversion::FilterState& st, std::int32_t byte,
                CheckCounts& k) {
    std::uint8_t out[3];
    const int written = conversion::apply_rules(s, st, byte, out);
    const bool own_line_end = byte == s.car;
    const bool soft_break = byte == s.sp && st.grab == 255;
    const bool copied = st.flag == 0;
    k.margin_breaks += soft_break;
    k.hard_breaks += static_cast<std::uint64_t>(written - copied - own_line_end - soft_break);
    if (!copied && !own_line_end && !soft_break) ++k.dropped;
}

}  // namespace

namespace {

// The rules counting what they would do with the stage's bytes.
class CountingRules final : public RulesInput {
public:
    CountingRules(const conversion::FilterSettings& s, const conversion::FilterState& st,
                  CheckCounts& k)
        : m_settings(s), m_state(st), m_counts(k) {}
    void take(const std::uint8_t* p, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) count_byte(m_settings, m_state, p[i], m_counts);
    }
    conversion::FilterSettings settings() const override { return m_settings; }
    conversion::FilterState state() const override { return m_state; }

private:
    conversion::FilterSettings m_settings;
    conversion::FilterState m_state;
    CheckCounts& m_counts;
};

}  // namespace

CheckCounts check_input(Program& task, const StageSettings& options) {
    conversion::ConversionVars& c = task.conv;
    CheckCounts k;
    CountingRules rules(conversion::filter_settings(c), {c.L_COUNT, c.L_GRAB, c.L_FLAG}, k);
    OptionsStage stage(options);
    auto take = [&](std::span<const std::uint8_t> p) {
        // The line ends of each kind are the input's own.
        for (const std::uint8_t byte : p) {
            k.lf += byte == 10;
            k.cr += byte == 13;
        }
        if (options.any())
            stage.feed(p, rules);
        else
            rules.take(p.data(), p.size());
    };
    while (!EOF_(task, INPUT_CHANNEL)) {
        const std::span<const std::uint8_t> p = input_span(task, INPUT_CHANNEL);
        if (p.empty()) {
            // A Ctrl-Z last in the buffer, with more after it: a byte like any other.
            const auto byte = static_cast<std::uint8_t>(ASC(INPSTR(task, 1, INPUT_CHANNEL)));
            take({&byte, 1});
            continue;
        }
        take(p);
        take_input(task, INPUT_CHANNEL, p.size());
    }
    if (options.any()) stage.finish(rules);
    // A Ctrl-Z that ends the input is not converted.
    k.dropped += unread_bytes(task, INPUT_CHANNEL);
    k.stage = stage.counts();
    c.L_COUNT = rules.state().count;
    return k;
}

std::string check_report(const CheckCounts& k, const StageSettings& options) {
    auto n = [](std::uint64_t v, const char* one, const char* more) {
        return std::to_string(v) + (v == 1 ? one : more);
    };
    const int kept = options.line_end;
    std::string line = std::to_string(k.lf) + " LF, " + std::to_string(k.cr) + " CR; " +
                       n(k.dropped, " byte", " bytes") +
                       " dropped; lines broken: " + std::to_string(k.margin_breaks) +
                       " at the margin, " + std::to_string(k.hard_breaks) + " at 80; ";
    if (options.any_eol) {
        line += n(k.stage.line_ends, " line end", " line ends") + " made " + kind(kept) + "; ";
    }
    if (options.tabs > 0) line += n(k.stage.tabs, " tab", " tabs") + " made spaces; ";
    if (options.ascii) {
        line += n(k.stage.characters, " character", " characters") + " made ASCII; ";
    }
    const bool joined =
        !options.any_eol && (kept == 13 ? k.cr : k.lf) == 0 && (kept == 13 ? k.lf : k.cr) > 0;
    if (k.unchanged()) return line + "unchanged";
    if (!joined) return line + "would change";
    return line + "would change, joining its lines (--" + (kept == 13 ? "cr" : "lf") +
           " drops every " + kind(kept == 13 ? 10 : 13) + "; --any-eol keeps them)";
}

}  // namespace zepra::strip
