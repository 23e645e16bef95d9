// The program in the page: on the canvas device, or with `--replay SCRIPT` (the page's
// ?replay= address) on the headless screen, driven by a replay script as zepra-replay is.
#include "platform/screen/screen.h"
#include "platform/screen/web_device.h"
#include "program/icon.h"
#include "program/program.h"

#include <functional>
#include <string>

int main(int argc, char** argv) {
    const std::function<int()> program = [] {
        zepra::Program state;
        return zepra::run_program(state);
    };
    int code = 0;
    if (argc == 3 && std::string(argv[1]) == "--replay") {
        code = platform::screen::run_replay(argv[2], program);
    } else {
        platform::screen::set_page_icon(zepra::resources::program_icon().data());
        code = platform::screen::run_web(program);
    }
    platform::screen::tell_page_ended(code);
    return code;
}
