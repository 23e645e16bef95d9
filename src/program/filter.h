#pragma once
// The character filter: decides for the byte in L_GRAB what goes to the output on channel #2
// and keeps the column count L_COUNT.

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

// The four rules for one byte, in their order, each seeing what the earlier ones did: the
// input's own line end, the soft break at a space past the margin, the hard break past the
// limit (tested also for bytes that are then dropped), and copy-or-drop. The bytes to write
// go to `out` (room for three: a line end from each of the first three rules, or two line
// ends and the byte); returns how many. The settings are compared as variables, never as
// literal numbers.
inline int apply_rules(const FilterSettings& s, FilterState& st, std::int32_t byte,
                       std::uint8_t* out) {
    int n = 0;
    st.grab = byte;
    if (st.grab == s.car) {
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
    }
    if (s.margin < st.count && st.grab == s.sp) {
        st.grab = 255;  // so that the copy rule drops it
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
    }
    if (s.last < st.count) {
        out[n++] = static_cast<std::uint8_t>(s.car);
        st.count = 0;
    }
    if (st.grab < s.sp || st.grab > s.big) {
        st.flag = 1;
    } else {
        out[n++] = static_cast<std::uint8_t>(st.grab);
        st.count += 1;
        st.flag = 0;
    }
    return n;
}

FilterSettings filter_settings(const ConversionVars& c);

void P_DO_CHECK(Program& task);

}  // namespace zepra::conversion
