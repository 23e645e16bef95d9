#pragma once
// The main dialog #0: building it, reading its fields and the line-end radio buttons.

#include "program/program_state.h"

namespace zepra::dialog {

void P_CREATEDIALOG(Program& program);
void P_GETTEXT(Program& program);
void P_RADIOBUTTON(Program& program);

}  // namespace zepra::dialog
