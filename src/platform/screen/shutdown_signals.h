#pragma once
// SIGTERM, SIGINT and SIGHUP become a platform shut-down: the handler only raises a flag,
// which the devices turn into host::request_shutdown when the program next comes to them.

namespace platform::screen {

void install_shutdown_signals();
void restore_shutdown_signals();
// Requests the shut-down if a signal has come in since; true when one has.
bool poll_shutdown_signal();

}  // namespace platform::screen
