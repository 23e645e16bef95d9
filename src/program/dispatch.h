#pragma once
// The program's only handler: turns the control id of a command into START, STOP or a
// line-end radio button.

#include "program/program_state.h"

namespace zepra::dialog {

void P_EVALMESSAGE(Program& program);

// The program's way out after a missing input: closes channels #1 and #2, dialog #0 and
// window #1, then QUIT.
[[noreturn]] void P_BYE(Program& program);

}  // namespace zepra::dialog
