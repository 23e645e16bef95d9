// The program on the headless screen, driven by a replay script.
#include "program/program.h"
#include "platform/screen/screen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zepra-replay SCRIPT\n");
        return 2;
    }
    return platform::screen::run_replay(argv[1], [] {
        zepra::Program task;
        return zepra::run_program(task);
    });
}
