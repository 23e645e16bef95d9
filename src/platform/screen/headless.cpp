// The headless device and run_replay.

#include "platform/screen/headless.h"

#include "platform/gdi/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/screen/dump.h"
#include "platform/screen/png.h"
#include "platform/screen/screen.h"
#include "platform/screen/shutdown_signals.h"
#include "platform/screen/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::screen {

namespace {

// A program that goes on polling this long after the script ended and the platform asked it
// to shut down will not end by itself; the replay gives up rather than hang.
constexpr auto GIVE_UP_AFTER = std::chrono::seconds(30);

bool write_text_file(const std::string& file, const std::string& text, std::string* reason) {
    return write_whole_file(
        file,
        [&](std::FILE* f, std::string*) {
            // Fewer bytes written than asked for counts as failure.
            return std::fwrite(text.data(), 1, text.size(), f) == text.size();
        },
        reason);
}

bool line_has_input(const ScriptLine& line) {
    for (const Step& s : line.steps)
        if (is_input_step(s.kind)) return true;
    return false;
}

}  // namespace

bool HeadlessDevice::step() {
    // Checked on every step, so that a signal becomes a shut-down reason that wait() can see.
    poll_shutdown_signal();
    for (;;) {
        const ScriptLine* next = m_replay.peek();
        if (!next) {
            after_end();
            return false;
        }
        // Snapshots and dumps take no time: the line after them follows at once.
        bool input = line_has_input(*next);
        // The input flag is worked out before this call, because running the line moves the replay
        // on from it.
        m_replay.run_next_line();
        if (input) return true;
    }
}

// The first call notes the time and requests the shut-down; later calls check how long ago that
// was. This uses the steady clock because the virtual one stands still once the replay has no more
// lines to run.
void HeadlessDevice::after_end() {
    if (!m_ended) {
        m_ended = true;
        m_end_time = std::chrono::steady_clock::now();
        host::request_shutdown(host::ShutdownReason::ScriptEnded);
        return;
    }
    if (std::chrono::steady_clock::now() - m_end_time > GIVE_UP_AFTER) {
        std::fprintf(stderr, "%s: the program did not end after the script ended; giving up\n",
                     m_replay.script().path.c_str());
        std::exit(125);
    }
}

// The result is not needed: after the script's end each idle call still reaches after_end through
// step, which keeps the time limit in force.
void HeadlessDevice::idle() { step(); }

void HeadlessDevice::wait() {
    // A shut-down reason ends the wait as queued input does, so that GetMessage can go on to end
    // the session.
    while (!host::input_pending() && host::shutdown_reason() == host::ShutdownReason::None) {
        if (!step()) return;
    }
    // Once a shut-down reason is set the loop no longer calls step, so a program that keeps
    // waiting has its time limit checked here.
    if (m_ended) after_end();
}

void HeadlessDevice::input(const host::InputEvent& event) { host::post_input(event); }

bool HeadlessDevice::snapshot(const std::string& file, std::string* reason) {
    gdi::Surface& screen = gdi::screen_surface();
    host::compose(screen);
    return write_png(file, screen, reason);
}

bool HeadlessDevice::dump(const std::string& file, std::string* reason) {
    return write_text_file(file, format_dump(current_dump_state()), reason);
}

void report_font_problems() {
    std::string reason;
    // A successful load may still give a reason, which is printed as a remark. The replay goes on
    // in either case, even without a font.
    bool ok = gdi::load_system_font(&reason);
    if (!ok)
        std::fprintf(stderr, "zepra: no system font: %s; text will not show\n", reason.c_str());
    else if (!reason.empty())
        std::fprintf(stderr, "zepra: %s\n", reason.c_str());
}

int run_replay(const std::string& script_path, const std::function<int()>& program) {
    Script script;
    std::string error;
    if (!load_script(script_path, &script, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    report_font_problems();
    // Set before the program starts, so its times count from 0 in every replay.
    kernel::use_virtual_clock(0);
    // Has to be read before the script is moved into the device.
    kernel::set_cpu286(script.cpu286);
    HeadlessDevice device(std::move(script));
    int code = run_on_device(device, program);
    // A replay failure outweighs the program's own exit code. The program's code is passed on if
    // it ended before the script ran out; otherwise the result is 125.
    if (!device.replay().failures().empty()) return 2;
    if (host::shutdown_reason() == host::ShutdownReason::ScriptEnded) return 125;
    return code;
}

}  // namespace platform::screen
