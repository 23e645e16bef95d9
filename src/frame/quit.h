#pragma once
// The way out of the program.

#include "frame/task.h"

namespace zepra {

// The termination sequence with exit code 0.
[[noreturn]] void QUIT(Task& task);
// Closes channels #1 and #2, dialog #0 and window #1, then QUIT.
[[noreturn]] void P_BYE(Task& task);

}  // namespace zepra
