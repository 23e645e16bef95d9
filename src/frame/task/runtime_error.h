#pragma once
// Run-time errors and the termination sequence. Every failure that a service detects is a
// run-time error: its box is shown at the point of failure, the termination sequence closes
// everything, and only then does ProcessExit unwind to main.

#include "frame/task/task.h"

#include <cstdint>
#include <string>

namespace zepra {

// The error text, e.g. "ZEPRA Runtime Error -024" or "ZEPRA Runtime Error  062".
std::string error_text(int number);

// Shows the error box and terminates with the number's low 8 bits as exit code.
[[noreturn]] void raise_error(Task& task, int number);

// The termination sequence: windows and dialogs closed, the memory DC deleted, channels 99
// down to 0 closed with their buffers written, floating point released; then ProcessExit.
// An error raised while it runs shows its own box and starts it again (raise_error calls
// terminate), so the innermost run decides the exit code.
[[noreturn]] void terminate(Task& task, int exit_code);

// Integer division as the processor does it, with its divide trap: a zero divisor or a
// quotient that does not fit is run-time error 1.
std::int32_t divide(Task& task, std::int32_t dividend, std::int32_t divisor);

}  // namespace zepra
