/*
 * Runs the strip conversion on the command line and turns exhausted memory into a message and exit
 * status.
 */
#include "strip/strip.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv) {
    try {
        return zepra::strip::run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zepra-strip: %s\n", zepra::strip::OUT_OF_MEMORY_TEXT);
        return zepra::strip::OUT_OF_MEMORY_STATUS;
    }
}
