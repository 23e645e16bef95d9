// Shut-down signals.

#include "platform/screen/shutdown_signals.h"

#include "platform/host.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform::screen {

namespace {

constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];
bool g_installed = false;
// A device asleep in a wait for input watches the read end: the handler's byte wakes it.
int g_wake[2] = {-1, -1};

extern "C" void on_shutdown_signal(int sig) {
    const int saved = errno;
    host::note_shutdown_signal(sig);
    if (g_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

void open_wake_pipe() {
    if (g_wake[0] >= 0) return;
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
}

}  // namespace

int shutdown_signal_fd() { return g_wake[0]; }

void install_shutdown_signals() {
    if (g_installed) return;
    host::forget_shutdown_signal();
    open_wake_pipe();
    struct sigaction sa {};
    sa.sa_handler = on_shutdown_signal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(SIGNALS[i], &sa, &g_previous[i]);
    g_installed = true;
}

void restore_shutdown_signals() {
    if (!g_installed) return;
    for (int i = 0; i < 3; ++i) sigaction(SIGNALS[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool poll_shutdown_signal() {
    if (!host::take_shutdown_signal()) return false;
    // Emptied, so that a wait during the shut-down sleeps again.
    char bytes[16];
    while (g_wake[0] >= 0 && ::read(g_wake[0], bytes, sizeof bytes) > 0) {}
    return true;
}

int run_on_device(host::Device& device, const std::function<int()>& program) {
    // A write past the file-size limit fails with EFBIG, which the file services report as
    // any failed write, rather than killing the program with its files unwritten.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction file_size_before {};
    sigaction(SIGXFSZ, &ignore, &file_size_before);
    struct Detach {
        struct sigaction file_size;
        ~Detach() {
            host::set_device(nullptr);
            restore_shutdown_signals();
            sigaction(SIGXFSZ, &file_size, nullptr);
        }
    } detach{file_size_before};
    install_shutdown_signals();
    host::set_device(&device);
    return program();
}

}  // namespace platform::screen
