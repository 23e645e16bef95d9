// The program on the headless screen, driven by a replay script.
#include "platform/screen/screen.h"
#include "program/program.h"

#include <cstdio>
#include <cstring>

namespace {

// Takes exactly one argument, the script's path, and hands it to run_replay together with a
// callback that runs the program; what run_replay returns becomes the exit status.
const char* const USAGE =
    "Usage: zepra-replay SCRIPT\n"
    "       zepra-replay --help\n"
    "\n"
    "Runs the ZEPRA 1.00S program on a headless screen whose only input is SCRIPT, one step a\n"
    "line (type TEXT, key NAME..., click X Y, wait MS, snapshot FILE.png, dump FILE.json, ...).\n"
    "Relative paths start from the current folder.\n"
    "\n"
    "Exit status: the program's exit code: 0 when it ended by STOP; 128 + the signal's number\n"
    "when SIGTERM, SIGINT or SIGHUP cut a conversion short (a line on standard error says how\n"
    "far it got; outside a conversion, or at its key wait, such a signal ends it with 0); a\n"
    "run-time error's number's low 8 bits (232 for -024, 228 for -028, 243 for -013, 244 for\n"
    "-012, 3, 128 for -128). 125 when the script ended while the program still ran; 2 for a\n"
    "script that cannot be read or has a bad line.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // A lone --help was answered above, so this catches no argument as well as two or more: the
    // usage goes to standard error, and the status is 2, as for an unreadable script.
    if (argc != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    return platform::screen::run_replay(argv[1], [] {
        // Built inside the callback, so the state lives exactly as long as one run.
        zepra::Program task;
        return zepra::run_program(task);
    });
}
