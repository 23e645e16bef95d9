// The program's own entry: the frame run with the program's main program, procedures and icon.

#include "program/program.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/events/startup.h"
#include "frame/windows/graphics_window.h"
#include "platform/platform.h"
#include "program/dispatch.h"
#include "program/icon.h"
#include "program/main_dialog.h"

namespace zepra {

namespace {

// Adapts the frame's Task& slot to the program's ProgramProc. The pointer needs no test here,
// because main_program installs this handler only when eval_message is set.
void eval_message_handler(Task& task) {
    Program& p = program_of(task);
    p.eval_message(p);
}

void main_program(Task& task) {
    Program& p = program_of(task);
    OPENW(p, 1, 0, 0, 0, 0, 0);
    conversion::set_startup_defaults(p.conv);
    if (p.create_dialog != nullptr) p.create_dialog(p);
    // Control 100 exists only once the dialog is built, so the focus comes after create_dialog.
    platform::SetFocus(DLGITEM(p, 0, 100));
    p.events.on_message = p.eval_message != nullptr ? &eval_message_handler : nullptr;
    // The loop has no exit of its own: the program ends inside a handler, through QUIT.
    for (;;) ONMENU(p);
}

}  // namespace

int run_program_with(Program& program, ProgramProc create_dialog, ProgramProc eval_message) {
    program.create_dialog = create_dialog;
    program.eval_message = eval_message;
    return run_task(program, &main_program);
}

int run_program(Program& program) {
    // Set before run_task starts the frame; run_program_with leaves this hook as its caller set
    // it.
    program.events.register_resources = &resources::register_program_icon;
    return run_program_with(program, &dialog::P_CREATEDIALOG, &dialog::P_EVALMESSAGE);
}

}  // namespace zepra
