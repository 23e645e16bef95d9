// The program in a desktop window.
#include "program/program.h"
#include "platform/screen/screen.h"
#include "program/icon.h"

#include <cstdio>
#include <string>

int main() {
    std::string reason;
    if (!platform::screen::live_display_available(&reason)) {
        std::fprintf(stderr,
                     "zepra_1s: no window can be opened here: %s\n"
                     "Without a display, run the program under a replay script with\n"
                     "  zepra-replay SCRIPT\n"
                     "or convert from the shell with\n"
                     "  zepra-strip INPUT OUTPUT\n",
                     reason.c_str());
        return 1;
    }
    const platform::user::IconImage icon = zepra::resources::program_icon();
    platform::screen::set_window_icon(icon.data());
    return platform::screen::run_live([] {
        zepra::Program task;
        return zepra::run_program(task);
    });
}
