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

void P_EVALMESSAGE(Program& program) {
    const std::int32_t id = program.events.event[EV_CONTROL];
    if (id < 0 || id > 65535) return;
    switch (id) {
    case 105:
        conversion::P_MAIN(program);
        break;
    case 106:
        CLOSEDIALOG(program, 0);
        QUIT(program);
    case 112:
    case 113:
        P_RADIOBUTTON(program);
        break;
    default:
        break;
    }
}

void P_BYE(Program& program) {
    CLOSE(program, 1);
    CLOSE(program, 2);
    CLOSEDIALOG(program, 0);
    CLOSEW(program, 1);
    QUIT(program);
}

}  // namespace zepra::dialog
