// The program's own entry: the frame run with the program's procedures and icon.

#include "program/program.h"

#include "program/dispatch.h"
#include "program/main_dialog.h"
#include "program/icon.h"

namespace zepra {

int run_program(Task& task) {
    task.control.register_resources = &resources::register_program_icon;
    return run_program_with(task, &P_CREATEDIALOG, &P_EVALMESSAGE);
}

}  // namespace zepra
