#pragma once
// The entry the mains call: the frame's start-up, then the main program (window #1, the
// conversion defaults, P_CREATEDIALOG, the focus into the input field, ON MESSAGE :=
// P_EVALMESSAGE, ONMENU for ever). Returns the exit code once the termination sequence has run.

#include "program/program_state.h"

namespace zepra {

int run_program(Program& program);

// The same with other procedures in place of P_CREATEDIALOG and P_EVALMESSAGE, so that tests
// can run the frame with a small stand-in program.
int run_program_with(Program& program, ProgramProc create_dialog, ProgramProc eval_message);

}  // namespace zepra
