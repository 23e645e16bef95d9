#pragma once
// The program's only handler: turns the control id of a command into START, STOP or a
// line-end radio button.

#include "program/program_state.h"

namespace zepra {

void P_EVALMESSAGE(Program& task);

}  // namespace zepra
