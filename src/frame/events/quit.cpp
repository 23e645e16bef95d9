// The ways out of the program: QUIT, with exit code 0, and the end of a conversion that a
// shut-down cut short.

#include "frame/events/quit.h"

#include "frame/task/runtime_error.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

namespace zepra {

void QUIT(Task& task) { terminate(task, 0); }

void end_cut_short_run(Task& task, std::uint64_t converted, std::string_view input,
                       std::string_view output) {
    const platform::ShutdownCause cause = platform::shutdown_cause();
    if (cause.words.empty()) return;
    // The names as the file services hand them to the system, so that they read as they do
    // in a shell.
    const std::string in = platform::dos::host_path(std::string(input).c_str());
    const std::string out = platform::dos::host_path(std::string(output).c_str());
    std::fprintf(stderr, "zepra: %s: the run was cut short (%s): %llu bytes of %s converted\n",
                 out.c_str(), cause.words.c_str(), static_cast<unsigned long long>(converted),
                 in.c_str());
    std::fflush(stderr);
    task.events.shutdown_exit_code = cause.signal != 0 ? 128 + cause.signal : 1;
    platform::deliver_pending_shutdown();
}

}  // namespace zepra
