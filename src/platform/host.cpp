// The platform's side of the device seam: which device is attached, the idle count, beeps
// and the shut-down request. Below the window manager and the drawing services, which call it,
// and the devices, which attach to it.

#include "platform/host.h"

#include "platform/state.h"

#include <csignal>

namespace platform::host {

namespace {

// Raised by a signal handler, which may do nothing more.
volatile std::sig_atomic_t g_shutdown_signalled = 0;

// A program is idle after this many calls in a row that took no message.
constexpr int IDLE_CALLS = 8;

struct HostState {
    Device* device = nullptr;
    int idle_calls = 0;
    int beeps = 0;
    std::string clipboard;  // with no device clipboard
    ShutdownReason shutdown = ShutdownReason::None;
    int shutdown_signal = 0;
};

HostState& host_state() { return platform_state().part<HostState>(); }

}  // namespace

void set_device(Device* d) {
    host_state().device = d;
    host_state().idle_calls = 0;
}

Device* device() { return host_state().device; }

void notify_idle_call() {
    HostState& s = host_state();
    if (++s.idle_calls < IDLE_CALLS) return;
    s.idle_calls = 0;
    if (s.device) s.device->idle();
}

void notify_message_taken() { host_state().idle_calls = 0; }

void notify_drawn() {
    if (Device* d = host_state().device) d->drawn();
}

int beep_count() { return host_state().beeps; }

void count_beep() {
    ++host_state().beeps;
    if (Device* d = host_state().device) d->beep();
}

std::string clipboard_text() {
    HostState& s = host_state();
    std::string text;
    if (s.device && s.device->read_clipboard(&text)) return text;
    return s.clipboard;
}

void set_clipboard_text(const std::string& text) {
    HostState& s = host_state();
    if (s.device && s.device->write_clipboard(text)) return;
    s.clipboard = text;
}

void request_shutdown(ShutdownReason reason, int signal_number) {
    // The first reason stands: a signal during a script's shut-down does not rename it.
    HostState& s = host_state();
    if (s.shutdown != ShutdownReason::None) return;
    s.shutdown = reason;
    s.shutdown_signal = reason == ShutdownReason::Signal ? signal_number : 0;
}

ShutdownReason shutdown_reason() { return host_state().shutdown; }

void note_shutdown_signal(int signal_number) {
    if (g_shutdown_signalled == 0) g_shutdown_signalled = signal_number;
}

void forget_shutdown_signal() { g_shutdown_signalled = 0; }

bool take_shutdown_signal() {
    if (!g_shutdown_signalled) return false;
    request_shutdown(ShutdownReason::Signal, g_shutdown_signalled);
    return true;
}

int shutdown_signal() { return host_state().shutdown_signal; }

void reset_host() {
    HostState& s = host_state();
    s.idle_calls = 0;
    s.beeps = 0;
    s.clipboard.clear();
    s.shutdown = ShutdownReason::None;
    s.shutdown_signal = 0;
}

}  // namespace platform::host
