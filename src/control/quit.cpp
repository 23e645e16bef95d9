// QUIT and P_BYE: the program's two ordinary ways out.

#include "control/quit.h"

#include "control/runtime_error.h"
#include "conversion/channels.h"
#include "dialog/dialog_service.h"
#include "meter/graphics_window.h"

namespace zepra {

void QUIT(Task& task) { terminate(task, 0); }

void P_BYE(Task& task) {
    conversion::CLOSE(task, 1);
    conversion::CLOSE(task, 2);
    CLOSEDIALOG(task, 0);
    CLOSEW(task, 1);
    QUIT(task);
}

}  // namespace zepra
