/*
 * Finds out what a conversion does to its input, in two ways. The two watches look at pieces of
 * the input in passing and carry only flags and a column from one call to the next, so the pieces
 * must come in input order. The check runs the conversion driver with a filter that writes
 * nothing: the bytes go through the options' stage, if one is on, and then through apply_rules,
 * where each rule that fires is counted. The report is worded from those counts alone.
 */
#include "strip/line_ends.h"

#include "frame/conversion/driver.h"
#include "program/byte_loop.h"
#include "program/filter.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zepra::strip {

using conversion::INPUT_CHANNEL;

namespace {

const char* kind(int byte) { return byte == 13 ? "CR" : "LF"; }

}  // namespace

// Once the kept byte has come, joined() can only be false, so the rest needs no search. The test
// for an empty piece also keeps a null data pointer away from memchr.
void LineEndWatch::look(std::span<const std::uint8_t> p) {
    if (m_kept_seen || p.empty()) return;
    const unsigned char other = m_kept == 13 ? 10 : 13;
    m_kept_seen = std::memchr(p.data(), m_kept, p.size()) != nullptr;
    if (!m_other) m_other = std::memchr(p.data(), other, p.size()) != nullptr;
}

std::string joined_reason(int kept) {
    const int other = kept == 13 ? 10 : 13;
    return std::string("holds only ") + kind(other) + " line ends, which --" +
           (kept == 13 ? "cr" : "lf") + " drops: its lines are joined into one";
}

// Works in two passes: first whether any byte would be dropped, then, line by line, whether a
// break would be put in. The verdict is final once m_changed is set, and later pieces are skipped.
void SameWatch::look(std::span<const std::uint8_t> p) {
    if (m_changed) return;
    // Every byte one that the copy rule keeps, or the line-end byte.
    bool dropped = false;
    // Shared by both loops: the vector loop takes whole blocks of 16 and the plain loop the rest.
    // Of 35 bytes, 32 go through the first and 3 through the second; without SSE2 the plain loop
    // takes all.
    std::size_t i = 0;
#if (!defined(ZEPRA_SIMD) || ZEPRA_SIMD) && defined(__SSE2__)
    {
        // Below the space or above 127 is below the space as a signed byte.
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i kept = _mm_set1_epi8(static_cast<char>(m_kept));
        // Gathers the bad bytes of all blocks and is tested once after the loop. The andnot
        // excuses the kept line end, which is itself below the space.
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
    // The characters already on the line from earlier pieces, so that a line split between two
    // calls is measured whole.
    std::int64_t col = m_column;
    while (q < end) {
        const auto* line_end = static_cast<const std::uint8_t*>(
            std::memchr(q, m_kept, static_cast<std::size_t>(end - q)));
        const std::uint8_t* const stop = line_end != nullptr ? line_end : end;
        const std::int64_t length = stop - q;
        // Exactly 80 characters pass. With 70 carried over, a stretch of 10 is fine and one of 11
        // would get a forced line end.
        if (col + length > 80) {
            m_changed = true;
            return;
        }
        // The first byte that may not be a space: the one that arrives past the margin.
        const std::int64_t from =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(m_margin) + 1 - col);
        // With margin 60 at column 0, from is 61: a space that arrives when 60 characters stand is
        // kept, one that arrives after 61 is not. With 50 carried over, from is 11; once the
        // column is past the margin it is 0. The margin is widened before 1 is added, so the
        // largest 32-bit value cannot overflow.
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

// The rules counting what fires for the stage's bytes (or the input's, without options).
class CountingRules final : public RulesInput {
public:
    CountingRules(const conversion::FilterSettings& s, const conversion::FilterState& st,
                  CheckCounts& k)
        : m_settings(s), m_state(st), m_counts(k) {}

    void take(const std::uint8_t* p, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) count(p[i]);
    }
    conversion::FilterSettings settings() const override { return m_settings; }
    conversion::FilterState state() const override { return m_state; }

private:
    void count(std::uint8_t byte) {
        // One byte can fire several rules, so the callback only notes a drop or an ended line, and
        // whether the byte was lost is settled after the call.
        bool ended = false;  // by the byte's own line end or a soft break
        bool dropped = false;
        // Scratch room for what the rules write; it is never read.
        std::uint8_t out[conversion::MOST_PER_BYTE];
        conversion::apply_rules(m_settings, m_state, byte, out, [&](conversion::Rule r) {
            switch (r) {
            case conversion::Rule::line_end:
                ended = true;
                break;
            case conversion::Rule::soft_break:
                ended = true;
                ++m_counts.margin_breaks;
                break;
            case conversion::Rule::hard_break:
                ++m_counts.hard_breaks;
                break;
            case conversion::Rule::drop:
                dropped = true;
                break;
            case conversion::Rule::copy:
                break;
            }
        });
        // A line end, or a space that became one, is no byte lost.
        m_counts.dropped += dropped && !ended;
    }

    conversion::FilterSettings m_settings;
    // A copy that moves on with each byte; the program's own variables stay as they were during
    // the run.
    conversion::FilterState m_state;
    CheckCounts& m_counts;
};

// The check as the conversion driver's filter: the input's line ends of each kind, and the
// stage and the rules counting; nothing is made.
class CheckFilter final : public ByteFilter {
public:
    CheckFilter(const conversion::ConversionVars& c, const StageSettings& options)
        : m_rules(conversion::filter_settings(c), conversion::filter_state(c), m_counts) {
        if (options.any()) m_stage.emplace(options);
    }

    // An empty piece means the end of the input: the stage is finished then, with the rules still
    // there to take what it passes on. Otherwise the whole piece is reported as taken and no
    // output as made.
    Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t>) override {
        if (in.empty()) {
            if (m_stage) m_stage->finish(m_rules);
            return {};
        }
        // Counted before the stage, which may rewrite line ends, so the figures describe the input
        // as it is: a CR LF adds one to each.
        for (const std::uint8_t byte : in) {
            m_counts.lf += byte == 10;
            m_counts.cr += byte == 13;
        }
        if (m_stage)
            m_stage->feed(in, m_rules);
        else
            m_rules.take(in.data(), in.size());
        return {in.size(), 0};
    }
    std::size_t growth() const override { return 1; }

    // The stage keeps its own counts, which are joined to the rules' only here, in a copy.
    CheckCounts counts() const {
        CheckCounts k = m_counts;
        if (m_stage) k.stage = m_stage->counts();
        return k;
    }
    std::int32_t column() const { return m_rules.state().count; }

private:
    // The rules hold a reference to this member, so the filter must not be copied: the copy's
    // rules would go on counting here.
    CheckCounts m_counts;
    CountingRules m_rules;
    std::optional<OptionsStage> m_stage;
};

struct NoProgress final : ConversionObserver {
    void converted(std::uint64_t) override {}
};

}  // namespace

CheckCounts check_input(Program& program, const StageSettings& options) {
    CheckFilter filter(program.conv, options);
    NoProgress progress;
    const ConversionOutcome r =
        run_conversion(program, INPUT_CHANNEL, NO_CHANNEL, filter, progress);
    // Taken only after the run, since finishing the stage can still add to the counts.
    CheckCounts k = filter.counts();
    // A Ctrl-Z that ends the input is not converted.
    k.dropped += r.unread;
    // The rules worked on a copy of the state, so the column they reached has to be put back by
    // hand.
    program.conv.L_COUNT = filter.column();
    return k;
}

std::string check_report(const CheckCounts& k, const StageSettings& options) {
    // The singular is for exactly 1; 0 takes the plural, as in "0 bytes".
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
    // Told from the raw counts: keeping LF, an input with 0 LF and 3 CR is joined, while one with
    // neither has no line ends to lose. With --any-eol the other kind is converted instead of
    // dropped.
    const bool joined =
        !options.any_eol && (kept == 13 ? k.cr : k.lf) == 0 && (kept == 13 ? k.lf : k.cr) > 0;
    if (k.unchanged()) return line + "unchanged";
    if (!joined) return line + "would change";
    return line + "would change, joining its lines (--" + (kept == 13 ? "cr" : "lf") +
           " drops every " + kind(kept == 13 ? 10 : 13) + "; --any-eol keeps them)";
}

}  // namespace zepra::strip
