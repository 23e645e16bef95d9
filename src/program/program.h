#pragma once
// The entry the mains call: the system's start-up, the processor check, and the main program
// (window #1, the conversion defaults, P_CREATEDIALOG, the focus into the input field,
// ON MESSAGE := P_EVALMESSAGE, ONMENU for ever). Returns the exit code once the termination
// sequence has run.

#include "frame/task.h"

#include <cstdint>

namespace zepra {

// The screen device (live or replay) must be set before. Errors are shown with the
// platform's MessageBox unless task.error_box is already set.
int run_program(Task& task);

// The same with other procedures in place of P_CREATEDIALOG and P_EVALMESSAGE, so that tests
// can run the frame with a small stand-in program.
int run_program_with(Task& task, control::Handler create_dialog, control::Handler eval_message);

namespace control {

// Start-up steps 1 to 11. Returns false when the processor is an 80286 (the caller then shows
// "Need 386 or better" and ends with 255).
bool start_up(Task& task);
// The error box of the program: the platform's MessageBox with the stop icon.
ErrorBox& message_box_error_box();
// The frame's part of the termination sequence (installed as task.close_windows): windows 0
// to 31 closed, dialogs destroyed, fill brushes and the memory DC deleted.
void close_frame(Task& task);
// Integer division as the processor does it, with its divide trap: a zero divisor or a
// quotient that does not fit is run-time error 1.
std::int32_t divide(Task& task, std::int32_t dividend, std::int32_t divisor);

}  // namespace control
}  // namespace zepra
