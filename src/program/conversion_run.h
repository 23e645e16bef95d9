#pragma once
// One whole conversion, started by START.

#include "frame/task.h"

namespace zepra {

void P_MAIN(Task& task);

}  // namespace zepra
