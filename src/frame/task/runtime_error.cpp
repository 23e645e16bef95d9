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

// Once a run-time error has been raised, the program ends with its code, however it then ends:
// a shut-down that comes while the error's box is shown, or that was pending when the error
// came, ends through here with exit code 0 asked, and must not report success.
void terminate(Task& task, int exit_code) {
    if (task.last_error != 0) exit_code = task.last_error;
    // Each hook empties a slot before it closes what the slot held, so that a sequence started
    // again after an error in it goes on with what is still open (a channel whose close failed
    // has already left the channel table and is not closed a second time).
    if (task.close_windows) task.close_windows(task);
    if (task.close_channels != nullptr) task.close_channels(task);
    fpu_release(task);
    throw ProcessExit{exit_code & 0xFF};
}

std::int32_t divide(Task& task, std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0 || (divisor == -1 && dividend == INT32_MIN)) raise_error(task, 1);
    return dividend / divisor;
}

}  // namespace zepra
