#include "program/filter.h"

#include "frame/channels/channels.h"

namespace zepra::conversion {

namespace {

void put(Program& task, std::int32_t value) {
    SETFH(task, OUTPUT_CHANNEL);
    PRCHR(task, value);
}

}  // namespace

// Four rules in this order, each seeing what the earlier ones did: the input's own line end,
// the soft break at a space past the margin, the hard break past 80 characters (tested also
// for bytes that are then dropped), and copy-or-drop. The settings are compared as variables,
// never as literal numbers.
void P_DO_CHECK(Program& task) {
    ConversionVars& c = task.conv;
    if (c.L_GRAB == c.L_CAR) {
        put(task, c.L_CAR);
        c.L_COUNT = 0;
    }
    if (c.L_C1 < c.L_COUNT && c.L_GRAB == c.L_SP) {
        c.L_GRAB = 255;  // so that the copy rule drops it
        put(task, c.L_CAR);
        c.L_COUNT = 0;
    }
    if (c.L_LAST < c.L_COUNT) {
        put(task, c.L_CAR);
        c.L_COUNT = 0;
    }
    if (c.L_GRAB < c.L_SP || c.L_GRAB > c.L_BIG) {
        c.L_FLAG = 1;
    } else {
        put(task, c.L_GRAB);
        c.L_COUNT += 1;
        c.L_FLAG = 0;
    }
}

}  // namespace zepra::conversion
