#pragma once
// Carries out a replay script one line at a time, each time the program is idle. Input steps
// become raw input events (each moving the virtual clock on 10 ms and carrying the new time);
// snapshots and dumps go to an output that the headless device provides.

#include "platform/host.h"
#include "platform/screen/script.h"

#include <string>

namespace platform::screen {

// Where the replay's effects go; the headless device sends them to the platform, tests record.
class ReplayOutput {
public:
    virtual ~ReplayOutput() = default;
    virtual void input(const host::InputEvent& event) = 0;
    // Return false and a reason when the file could not be written.
    virtual bool snapshot(const std::string& file, std::string* reason) = 0;
    virtual bool dump(const std::string& file, std::string* reason) = 0;
};

// Milliseconds of virtual time that one input event takes.
constexpr unsigned MS_PER_EVENT = 10;

class Replay {
public:
    Replay(Script script, ReplayOutput& out) : m_script(std::move(script)), m_out(out) {}

    // Carries out the next line; false when there was none left.
    bool run_next_line();
    bool finished() const { return m_next >= m_script.lines.size(); }
    const ScriptLine* peek() const { return finished() ? nullptr : &m_script.lines[m_next]; }
    // Files that could not be written, one "PATH:LINE: reason" each (empty when all went well).
    const std::vector<std::string>& failures() const { return m_failures; }
    const Script& script() const { return m_script; }

private:
    void run_step(const ScriptLine& line, const Step& step);
    void send(host::InputEvent event);
    void mouse(host::InputKind kind, int x, int y);

    Script m_script;
    ReplayOutput& m_out;
    std::size_t m_next = 0;
    std::vector<std::string> m_failures;
};

}  // namespace platform::screen
