#pragma once
// The program's own variables, and the running program: the frame's task with those variables
// beside it. Every numeric variable starts at 0 and every string empty; set_startup_defaults
// gives the values that the main program fixes before the main dialog is built.

#include "frame/data/data.h"
#include "frame/task/task.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zepra {

namespace conversion {

// The conversion's variables (32-bit signed) and the texts of the dialog's fields.
struct ConversionVars {
    std::int32_t L_GRAB = 0;
    std::int32_t L_CAR = 0;
    std::int32_t L_C1 = 0;
    std::int32_t L_LAST = 0;
    std::int32_t L_SP = 0;
    std::int32_t L_BIG = 0;
    std::int32_t L_COUNT = 0;
    std::int32_t L_FLAG = 0;
    std::int32_t L_LF = 0;
    // The input's length and the meter's counts are 64-bit, so that the steps follow the real
    // length of an input over 2 GiB.
    std::int64_t L_BYTES_TOT = 0;
    std::int64_t L_METER_DIV = 0;
    std::int64_t L_METER_COUNT = 0;
    std::int32_t L_A = 0;
    std::int32_t L_D = 0;

    std::string X_INFILE;
    std::string X_OUTFILE;
    std::string X_C;
    std::string X_A;
};

// The defaults that the main program gives the conversion variables.
void set_startup_defaults(ConversionVars& conv);

}  // namespace conversion

namespace meter {

// The program's DATA block: the meter's three rectangles, each line the four corners as x,y
// pairs, clockwise from the top-left corner.
inline constexpr std::string_view PROGRAM_DATA = "0,0,347,0,347,172,0,172\n"
                                                 "20,20,328,20,328,99,20,99\n"
                                                 "20,120,328,120,328,152,20,152\n";

// The progress meter's variables.
struct MeterVars {
    std::int16_t W_PERCENT = 0;
    std::int16_t W_BARCOL = 0;
    std::int16_t W_BACKCOL = 0;
    std::int16_t W_BOXCOL = 0;
    std::int16_t W_METERBAKCOL = 0;
    std::int16_t W_OFFSET = 0;
    std::int16_t W_I = 0;
    IntArray W_X;  // W@X: corner x values of the rectangle being drawn
    IntArray W_Y;  // W@Y: corner y values
};

}  // namespace meter

namespace dialog {

// The window handles of the two line-end radio buttons, recorded at every build of the main
// dialog, and the check state last read from "CR".
struct MainDialogVars {
    platform::HWND W_RADIO1_ID = 0;  // "CR"
    platform::HWND W_RADIO2_ID = 0;  // "LF"
    platform::WORD W_CHECK_TEST = 0;
};

}  // namespace dialog

struct Program;
using ProgramProc = void (*)(Program&);

// The running program. The frame knows only its Task part; the handlers that the program puts
// into the frame's slots are handed that part back and reach the rest through program_of.
struct Program : Task {
    Program() { data.block = meter::PROGRAM_DATA; }

    conversion::ConversionVars conv;
    meter::MeterVars meter_vars;
    dialog::MainDialogVars main_dialog;

    // The procedures the main program builds the dialog with and hands every event to.
    ProgramProc create_dialog = nullptr;
    ProgramProc eval_message = nullptr;
};

// The program a handler was installed by. Only the program installs handlers that call this,
// and it installs them into its own task.
inline Program& program_of(Task& task) { return static_cast<Program&>(task); }

}  // namespace zepra
