/*
 * Fixes the conversion's starting values, in which the number L_C1 and the margin text X_C agree
 * on 60.
 */
#include "program/program_state.h"

namespace zepra::conversion {

void set_startup_defaults(ConversionVars& conv) {
    conv.L_LF = 10;
    conv.L_CAR = 10;
    conv.L_SP = 32;
    conv.L_BIG = 127;
    conv.L_LAST = 79;
    conv.L_C1 = 60;
    conv.L_COUNT = 0;
    conv.L_METER_COUNT = 0;
    conv.L_BYTES_TOT = 0;
    conv.L_METER_DIV = 0;
    conv.X_C = "60";
}

}  // namespace zepra::conversion
