// What the page has in place of the desktop's shut-down signals and PNG files. A page gets no
// signals: the program ends by its own STOP, and closing the tab ends it with the page. A
// snapshot step of a replay script reports that the page writes no PNG files.

#include "platform/screen/png.h"
#include "platform/screen/shutdown_signals.h"

namespace platform::screen {

void install_shutdown_signals() {}
void restore_shutdown_signals() {}
bool poll_shutdown_signal() { return false; }

int run_on_device(host::Device& device, const std::function<int()>& program) {
    struct Detach {
        ~Detach() { host::set_device(nullptr); }
    } detach;
    host::set_device(&device);
    return program();
}

bool write_png(const std::string&, const gdi::Surface&, std::string* reason) {
    *reason = "the page writes no PNG snapshots (a screenshot of the page shows the screen)";
    return false;
}

bool read_png(const std::string&, gdi::Surface*, std::string* reason) {
    *reason = "the page reads no PNG files";
    return false;
}

}  // namespace platform::screen
