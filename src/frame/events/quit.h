#pragma once
// The way out of the program.

#include "frame/task/task.h"

namespace zepra {

// The termination sequence with exit code 0.
[[noreturn]] void QUIT(Task& task);

}  // namespace zepra
