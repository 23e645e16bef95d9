// The program's own channel loop over a whole file: channels #1 and #2 with the program's
// 2048-byte buffers, the conversion defaults, the conversion driver to the end.

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/task/runtime_error.h"
#include "program/byte_loop.h"

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zepra_loop2048 INPUT OUTPUT\n");
        return 2;
    }
    zepra::Program task;
    zepra::conversion::set_startup_defaults(task.conv);
    try {
        zepra::OPEN(task, "i", 1, argv[1], 128);
        zepra::OPEN(task, "o", 2, argv[2], 128);
        struct Quiet final : zepra::ConversionObserver {
            void converted(std::uint64_t) override {}
        } quiet;
        zepra::conversion::RulesFilter filter(task.conv);
        zepra::run_conversion(task, 1, 2, filter, quiet);
        zepra::terminate(task, 0);
    } catch (const zepra::ProcessExit& e) {
        return e.code;
    }
}
