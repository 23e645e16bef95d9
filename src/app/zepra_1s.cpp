// The program in a desktop window.
#include "control/program.h"
#include "platform/screen/screen.h"
#include "resources/icon.h"

int main() {
    const platform::user::IconImage icon = zepra::resources::program_icon();
    platform::screen::set_window_icon(icon.data());
    return platform::screen::run_live([] {
        zepra::Task task;
        return zepra::run_program(task);
    });
}
