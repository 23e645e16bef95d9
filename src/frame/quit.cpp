// QUIT and P_BYE: the program's two ordinary ways out.

#include "frame/quit.h"

#include "frame/runtime_error.h"
#include "frame/channels/channels.h"
#include "frame/dialogs/dialog_service.h"
#include "frame/windows/graphics_window.h"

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
