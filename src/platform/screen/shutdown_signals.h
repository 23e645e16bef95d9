#pragma once
// SIGTERM, SIGINT and SIGHUP become a platform shut-down: the handler only raises a flag,
// which the devices turn into host::request_shutdown when the program next comes to them.

#include "platform/host.h"

#include <functional>

namespace platform::screen {

void install_shutdown_signals();
void restore_shutdown_signals();
// Requests the shut-down if a signal has come in since; true when one has.
bool poll_shutdown_signal();
// A descriptor that becomes readable when a shut-down signal comes in (-1 when there is none),
// for a device that sleeps until input arrives.
int shutdown_signal_fd();

// Runs the program with `device` as the platform's device, the shut-down signals caught and
// SIGXFSZ ignored; all are undone when the program returns or unwinds.
int run_on_device(host::Device& device, const std::function<int()>& program);

}  // namespace platform::screen
