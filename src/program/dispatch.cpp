// P_EVALMESSAGE, the program's only handler, which looks at nothing but the control id; and
// P_BYE, the way out after a missing input.

#include "program/dispatch.h"

#include "frame/channels/channels.h"
#include "frame/dialogs/dialog_service.h"
#include "frame/events/quit.h"
#include "frame/windows/graphics_window.h"
#include "program/conversion_run.h"
#include "program/main_dialog.h"

namespace zepra::dialog {

void P_EVALMESSAGE(Program& task) {
    const std::int32_t id = task.events.event[EV_CONTROL];
    if (id < 0 || id > 65535) return;
    switch (id) {
    case 105:
        conversion::P_MAIN(task);
        break;
    case 106:
        CLOSEDIALOG(task, 0);
        QUIT(task);
    case 112:
    case 113:
        P_RADIOBUTTON(task);
        break;
    default:
        break;
    }
}

void P_BYE(Program& task) {
    CLOSE(task, 1);
    CLOSE(task, 2);
    CLOSEDIALOG(task, 0);
    CLOSEW(task, 1);
    QUIT(task);
}

}  // namespace zepra::dialog
