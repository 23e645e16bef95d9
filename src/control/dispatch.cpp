// P_EVALMESSAGE: the program's only handler looks at nothing but the control id.

#include "control/dispatch.h"

#include "control/quit.h"
#include "conversion/conversion_run.h"
#include "dialog/dialog_service.h"
#include "dialog/main_dialog.h"

namespace zepra {

void P_EVALMESSAGE(Task& task) {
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
