#pragma once
// The character filter: decides for the byte in L_GRAB what goes to the output on channel #2
// and keeps the column count L_COUNT.

#include "program/program_state.h"

namespace zepra::conversion {

constexpr int OUTPUT_CHANNEL = 2;

void P_DO_CHECK(Program& task);

}  // namespace zepra::conversion
