// QUIT: the way out of the program with exit code 0.

#include "frame/events/quit.h"

#include "frame/task/runtime_error.h"

namespace zepra {

void QUIT(Task& task) { terminate(task, 0); }

}  // namespace zepra
