#pragma once
// The headless device: no window, input only from the replay script, the screen composed on
// demand for snapshots.

#include "platform/host.h"
#include "platform/screen/replay.h"

#include <chrono>

namespace platform::screen {

class HeadlessDevice : public host::Device, public ReplayOutput {
public:
    explicit HeadlessDevice(Script script) : m_replay(std::move(script), *this) {}

    // The program is idle: carry out the next line (and every line after it that holds only
    // snapshots and dumps, which take no time).
    void idle() override;
    // The program waits for input: carry out lines until input is queued or the script ends.
    void wait() override;

    void input(const host::InputEvent& event) override;
    bool snapshot(const std::string& file, std::string* reason) override;
    bool dump(const std::string& file, std::string* reason) override;

    const Replay& replay() const { return m_replay; }

private:
    // Carries out lines up to the next one with an input step; false once the script is over.
    bool step();
    void after_end();

    Replay m_replay;
    bool m_ended = false;
    std::chrono::steady_clock::time_point m_end_time{};
};

}  // namespace platform::screen
