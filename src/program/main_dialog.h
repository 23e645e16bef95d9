#pragma once
// The main dialog #0: building it, reading its fields and the line-end radio buttons.

#include "frame/task.h"

namespace zepra {

void P_CREATEDIALOG(Task& task);
void P_GETTEXT(Task& task);
void P_RADIOBUTTON(Task& task);

}  // namespace zepra
