// P_EVALMESSAGE: the program's only handler looks at nothing but the control id.

#include "program/dispatch.h"

#include "frame/quit.h"
#include "program/conversion_run.h"
#include "frame/dialogs/dialog_service.h"
#include "program/main_dialog.h"

namespace zepra {

void P_EVALMESSAGE(Program& task) {
    const std::int32_t id = task.control.event[control::EV_CONTROL];
    if (id < 0 || id > 65535) return;
    switch (id) {
    case 105: P_MAIN(task); break;
    case 106:
        CLOSEDIALOG(task, 0);
        QUIT(task);
    case 112:
    case 113: P_RADIOBUTTON(task); break;
    default: break;
    }
}

}  // namespace zepra
