#pragma once
// The main dialog #0: building it, reading its fields and the line-end radio buttons.

#include "program/program_state.h"

namespace zepra::dialog {

void P_CREATEDIALOG(Program& task);
void P_GETTEXT(Program& task);
void P_RADIOBUTTON(Program& task);

}  // namespace zepra::dialog
