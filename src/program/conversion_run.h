#pragma once
// One whole conversion, started by START.

#include "program/program_state.h"

namespace zepra::conversion {

void P_MAIN(Program& program);

}  // namespace zepra::conversion
