// The program on the headless screen, driven by a replay script.
#include "platform/screen/screen.h"
#include "program/program.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const USAGE =
    "Usage: zepra-replay SCRIPT\n"
    "       zepra-replay --help\n"
    "\n"
    "Runs the ZEPRA 1.00S program on a headless screen whose only input is SCRIPT, one step a\n"
    "line (type TEXT, key NAME..., click X Y, wait MS, snapshot FILE.png, dump FILE.json, ...).\n"
    "Relative paths start from the current folder. Exit status: the program's exit code; 125\n"
    "when the script ended while the program still ran; 2 for a script that cannot be read or\n"
    "has a bad line.\n";

}  // namespace

int main(int argc, char** argv) {
    // Tested before the script is used, so a script file with this very name has to be given with
    // a folder, as in ./--help.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // The Program is built when run_replay calls the function and destroyed as that call ends, so
    // its state belongs to one run. The status returned is run_replay's, which need not be the
    // program's own.
    return platform::screen::run_replay(argv[1], [] {
        zepra::Program task;
        return zepra::run_program(task);
    });
}
