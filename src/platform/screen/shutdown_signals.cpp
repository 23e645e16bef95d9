// Shut-down signals.

#include "platform/screen/shutdown_signals.h"

#include "platform/host.h"

#include <csignal>

namespace platform::screen {

namespace {

volatile std::sig_atomic_t g_signalled = 0;
constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];
bool g_installed = false;

extern "C" void on_shutdown_signal(int) { g_signalled = 1; }

}  // namespace

void install_shutdown_signals() {
    if (g_installed) return;
    g_signalled = 0;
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
    if (!g_signalled) return false;
    host::request_shutdown(host::ShutdownReason::Signal);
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
