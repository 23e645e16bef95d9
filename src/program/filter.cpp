#include "program/filter.h"

#include "frame/channels/channels.h"

namespace zepra::conversion {

FilterSettings filter_settings(const ConversionVars& c) {
    return FilterSettings{c.L_CAR, c.L_C1, c.L_LAST, c.L_SP, c.L_BIG};
}

// Every write selects channel #2 and prints one character, as the rules write it.
void P_DO_CHECK(Program& task) {
    ConversionVars& c = task.conv;
    FilterState st{c.L_COUNT, c.L_GRAB, c.L_FLAG};
    std::uint8_t out[3];
    const int n = apply_rules(filter_settings(c), st, c.L_GRAB, out);
    c.L_COUNT = st.count;
    c.L_GRAB = st.grab;
    c.L_FLAG = st.flag;
    for (int i = 0; i < n; ++i) {
        SETFH(task, OUTPUT_CHANNEL);
        PRCHR(task, out[i]);
    }
}

}  // namespace zepra::conversion
