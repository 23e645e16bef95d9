#pragma once
// The system's start-up and the frame's part of the termination sequence. run_task starts a
// task up, refuses an 80286, and runs the main program it is handed until the termination
// sequence ends it.

#include "frame/task/task.h"

#include <cstdint>

namespace zepra {

// The screen device (live or replay) must be set before. Errors are shown with the
// platform's MessageBox unless task.error_box is already set. `main_program` never returns:
// it ends through the termination sequence. Returns the exit code.
int run_task(Task& task, Handler main_program);

// Start-up steps 1 to 11. Returns false when the processor is an 80286 (the caller then shows
// "Need 386 or better" and ends with 255).
bool start_up(Task& task);
// The error box of the program: the platform's MessageBox with the stop icon.
ErrorBox& message_box_error_box();
// The frame's part of the termination sequence (installed as task.close_windows): windows 0
// to 31 closed, dialogs destroyed, fill brushes and the memory DC deleted.
void close_frame(Task& task);

}  // namespace zepra
