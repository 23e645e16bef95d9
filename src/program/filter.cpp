/*
 * Moves the rules' settings and state between the program's variables and apply_rules, which does
 * the deciding.
 */
#include "program/filter.h"

#include "frame/channels/channels.h"

namespace zepra::conversion {

FilterSettings filter_settings(const ConversionVars& c) {
    // Filled by position, all of one type: a swapped pair would still compile.
    return FilterSettings{c.L_CAR, c.L_C1, c.L_LAST, c.L_SP, c.L_BIG};
}

FilterState filter_state(const ConversionVars& c) {
    return FilterState{c.L_COUNT, c.L_GRAB, c.L_FLAG};
}

void keep_filter_state(ConversionVars& c, const FilterState& st) {
    c.L_COUNT = st.count;
    c.L_GRAB = st.grab;
    c.L_FLAG = st.flag;
}

// Every write selects channel #2 and prints one character, as the rules write it.
void P_DO_CHECK(Program& program) {
    ConversionVars& c = program.conv;
    FilterState st = filter_state(c);
    std::uint8_t out[MOST_PER_BYTE];
    const int n = apply_rules(filter_settings(c), st, c.L_GRAB, out);
    // L_GRAB can change here: a space taken as a soft break comes back as 255.
    keep_filter_state(c, st);
    for (int i = 0; i < n; ++i) {
        SETFH(program, OUTPUT_CHANNEL);
        PRCHR(program, out[i]);
    }
}

}  // namespace zepra::conversion
