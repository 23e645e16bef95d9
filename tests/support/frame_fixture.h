#pragma once
// A fresh platform and a fresh task for each test, driven through the real platform stand-in:
// raw input goes into the platform's input queue as the hardware would put it, and a step
// device runs the test's next step each time the program is idle or waits, as a replay does.
// With no steps left the device ends the session, so that a program under test always ends.

#include "frame/events/startup.h"
#include "frame/events/window_proc.h"
#include "frame/task/task.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "program/program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zepra::testing {

class StepDevice final : public platform::host::Device {
public:
    std::deque<std::function<void()>> steps;
    int runs = 0;  // steps run
    // With no step left: end the session at once (a whole program under test), or let the
    // program go on idling, and end the session only when it is plainly stuck.
    bool end_when_done = false;
    static constexpr int STUCK_IDLES = 2000;

    void idle() override { run_next(); }
    void wait() override {
        if (steps.empty() && !end_when_done) idle_without_steps = STUCK_IDLES;  // would block
        run_next();
    }

private:
    int idle_without_steps = 0;

    void run_next() {
        if (steps.empty()) {
            if (end_when_done || ++idle_without_steps >= STUCK_IDLES)
                platform::host::request_shutdown(platform::host::ShutdownReason::ScriptEnded);
            return;
        }
        ++runs;
        idle_without_steps = 0;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }
};

// ---- raw input ------------------------------------------------------------------------------
inline void post(platform::host::InputKind kind, int vk = 0, int ch = 0, platform::POINT pt = {}) {
    platform::host::InputEvent e;
    e.kind = kind;
    e.vk = vk;
    e.scan = platform::host::scan_code_for(vk);
    e.ch = ch;
    e.pt = pt;
    e.time = platform::GetCurrentTime();
    platform::host::post_input(e);
}

inline void key_down(int vk, int ch = 0) { post(platform::host::InputKind::KeyDown, vk, ch); }
inline void key_up(int vk) { post(platform::host::InputKind::KeyUp, vk); }
inline void key(int vk, int ch = 0) {
    key_down(vk, ch);
    key_up(vk);
}
// A printable character with the virtual key a keyboard gives it.
inline void type_char(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    int vk = std::toupper(u);
    if (c == ' ') vk = platform::VK_SPACE;
    const bool shift = std::isupper(u) != 0;
    if (shift) key_down(platform::VK_SHIFT);
    key(vk, u);
    if (shift) key_up(platform::VK_SHIFT);
}
inline void type(const std::string& text) {
    for (const char c : text) type_char(c);
}
inline void move_to(int x, int y) {
    post(platform::host::InputKind::MouseMove, 0, 0, platform::POINT{x, y});
}
// The left button (button 0 of the event) goes down, or up, at (x, y).
inline void press(int x, int y) {
    move_to(x, y);
    post(platform::host::InputKind::ButtonDown, 0, 0, platform::POINT{x, y});
}
inline void release(int x, int y) {
    move_to(x, y);
    post(platform::host::InputKind::ButtonUp, 0, 0, platform::POINT{x, y});
}
inline void click(int x, int y) {
    press(x, y);
    release(x, y);
}

// ---- what is on the screen ----------------------------------------------------------------
inline std::vector<platform::host::WindowInfo> top_windows() {
    return platform::host::window_tree();
}
inline const platform::host::WindowInfo*
find_window(const std::vector<platform::host::WindowInfo>& list, platform::HWND hwnd) {
    for (const auto& w : list) {
        if (w.handle == hwnd) return &w;
        if (const auto* c = find_window(w.children, hwnd)) return c;
    }
    return nullptr;
}
inline bool has_text(const std::vector<platform::host::WindowInfo>& list, const std::string& text) {
    for (const auto& w : list)
        if (w.text.find(text) != std::string::npos || has_text(w.children, text)) return true;
    return false;
}
inline std::string describe(const std::vector<platform::host::WindowInfo>& list, int depth = 0) {
    std::string out;
    for (const auto& w : list) {
        out += std::string(std::size_t(depth) * 2, ' ') + std::to_string(w.handle) + " " +
               w.class_name + " \"" + w.text + "\" id " + std::to_string(w.id) + " rect " +
               std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + " " +
               std::to_string(w.rect.right - w.rect.left) + "x" +
               std::to_string(w.rect.bottom - w.rect.top) + "\n";
        out += describe(w.children, depth + 1);
    }
    return out;
}

// Records run-time error texts instead of showing them, for tests about other things.
class RecordingErrorBox final : public ErrorBox {
public:
    std::vector<std::string> texts;
    void show(const std::string& text) override { texts.push_back(text); }
};

// A started task on a fresh platform: start-up has run (classes, memory DC, state reset).
class FrameTest : public ::testing::Test {
protected:
    Program task;
    StepDevice device;
    RecordingErrorBox errors;

    void SetUp() override {
        platform::host::reset_platform();
        platform::kernel::use_virtual_clock(0);
        platform::host::set_device(&device);
        task.error_box = &errors;
        ASSERT_TRUE(start_up(task));
    }
    void TearDown() override {
        platform::host::set_device(nullptr);
        platform::host::reset_platform();
    }

    // Runs `body`, which must end the program, and returns the exit code.
    template <typename F>
    int exit_code_of(F&& body) {
        try {
            body();
        } catch (const ProcessExit& e) {
            return e.code;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

}  // namespace zepra::testing
