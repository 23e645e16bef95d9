#pragma once
// Run-time errors and the termination sequence. Every failure that a service detects is a
// run-time error: its box is shown at the point of failure, the termination sequence closes
// everything, and only then does ProcessExit unwind to main.

#include "frame/task/task.h"

#include <string>

namespace zepra {

// The error text, e.g. "ZEPRA Runtime Error -024" or "ZEPRA Runtime Error  062".
std::string error_text(int number);

// Shows the error box and terminates with the number's low 8 bits as exit code.
[[noreturn]] void raise_error(Task& task, int number);

// The termination sequence: windows and dialogs closed, the memory DC deleted, channels 99
// down to 0 closed with their buffers written, floating point released; then ProcessExit.
[[noreturn]] void terminate(Task& task, int exit_code);

}  // namespace zepra
