/*
 * Formats a run-time error number, shows it in the task's error box, or on standard error without
 * one, then ends the task through terminate.
 */
#include "frame/task/runtime_error.h"

#include "frame/task/fpu.h"

#include <cstdio>
#include <cstdlib>

namespace zepra {

namespace {
constexpr const char* PRODUCT_LABEL = "ZEPRA";
}

std::string error_text(int number) {
    // The low byte is read as signed, so 244 and -12 both give "-012".
    int n = static_cast<std::int8_t>(number & 0xFF);
    char text[64];
    std::snprintf(text, sizeof text, "%s Runtime Error %c%03d", PRODUCT_LABEL, n < 0 ? '-' : ' ',
                  n < 0 ? -n : n);
    return text;
}

void raise_error(Task& task, int number) {
    fpu_reset();
    task.last_error = static_cast<std::int8_t>(number & 0xFF);
    std::string text = error_text(number);
    if (task.error_box) {
        task.error_box->show(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    terminate(task, number & 0xFF);
}

}  // namespace zepra
