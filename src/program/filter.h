#pragma once
// The character filter: decides for the byte in L_GRAB what goes to the output on channel #2
// and keeps the column count L_COUNT. The rules themselves are apply_rules; P_DO_CHECK applies
// them to one byte as the program's variables hold it, and the conversion's block filter
// (byte_loop.h) to whole stretches of input.

#include "program/program_state.h"

#include <cstdint>

namespace zepra::conversion {

constexpr int OUTPUT_CHANNEL = 2;

// The filter's settings, as the variables hold them when a conversion starts.
struct FilterSettings {
    std::int32_t car;     // L_CAR
    std::int32_t margin;  // L_C1
    std::int32_t last;    // L_LAST
    std::int32_t sp;      // L_SP
    std::int32_t big;     // L_BIG
};

// What the filter carries from one byte to the next.
struct FilterState {
    std::int32_t count;  // L_COUNT
    std::int32_t grab;   // L_GRAB
    std::int32_t flag;   // L_FLAG
};

// Which of the rules fired for a byte: its own line end (rule 1), a soft break (rule 2), a
// hard break (rule 3), and then the copy rule, which copies the byte or drops it (rule 4).
enum class Rule { line_end, soft_break, hard_break, copy, drop };

// Told of nothing: the conversion's own filter.
struct NoRuleSink {
    [[gnu::always_inline]] void operator()(Rule) const {}
};

// The most bytes the rules write for one byte: a line end from each of the first three rules
// (rule 1 and rule 3 both fire under a hard limit below 0), or two line ends and the byte.
constexpr int MOST_PER_BYTE = 3;

// The four rules for one byte, in their order, each seeing what the earlier ones did: the
// input's own line end, the soft break at a space past the margin, the hard break past the
// limit (tested also for bytes that are then dropped), and copy-or-drop. The bytes to write
// go to `out` (room for MOST_PER_BYTE); returns how many. `sink` is told of each rule that
// fires, in order. The settings are compared as variables, never as literal numbers.
// Always inlined, as NoRuleSink's call is: the block filter's paths call it from code compiled
// for instructions that other processors lack, where an out-of-line copy could be the one the
// linker keeps for every caller.
template <class Sink = NoRuleSink>
[[gnu::always_inline]] inline int apply_rules(const FilterSettings& s, FilterState& st,
                                              std::int32_t byte, std::uint8_t* out,
                                              Sink&& sink = {}) {
    int n = 0;
    st.grab = byte;
    if (st.grab == s.car) {
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
        sink(Rule::line_end);
    }
    if (s.margin < st.count && st.grab == s.sp) {
        st.grab = 255;  // so that the copy rule drops it
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
        sink(Rule::soft_break);
    }
    if (s.last < st.count) {
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
        sink(Rule::hard_break);
    }
    if (st.grab < s.sp || st.grab > s.big) {
        st.flag = 1;
        sink(Rule::drop);
    } else {
        out[n++] = static_cast<std::uint8_t>(st.grab);
        st.count += 1;
        st.flag = 0;
        sink(Rule::copy);
    }
    return n;
}

FilterSettings filter_settings(const ConversionVars& c);
FilterState filter_state(const ConversionVars& c);
void keep_filter_state(ConversionVars& c, const FilterState& st);

void P_DO_CHECK(Program& program);

}  // namespace zepra::conversion
