// Carrying out the steps of a replay script.

#include "platform/screen/replay.h"

#include "platform/kernel/kernel.h"

#include <cstdio>

namespace platform::screen {

bool Replay::run_next_line() {
    if (finished()) return false;
    // m_next moves on before the steps run, so finished() and peek() already speak of the
    // following line while this one is carried out.
    const ScriptLine& line = m_script.lines[m_next++];
    for (const Step& step : line.steps) run_step(line, step);
    return true;
}

void Replay::send(host::InputEvent event) {
    // The clock moves before the event is stamped: from 0, the three events of a click carry 10,
    // 20 and 30.
    kernel::advance_clock(MS_PER_EVENT);
    event.time = GetCurrentTime();
    m_out.input(event);
}

void Replay::mouse(host::InputKind kind, int x, int y) {
    host::InputEvent e;
    e.kind = kind;
    e.pt = POINT{x, y};
    send(e);
}

void Replay::run_step(const ScriptLine& line, const Step& step) {
    using host::InputKind;
    std::string reason;
    switch (step.kind) {
    case StepKind::Type:
        // The cast keeps characters above 0x7F positive where char is signed; 0xE9 would otherwise
        // arrive as -23.
        for (char c : step.text)
            for (const host::InputEvent& e :
                 press_events(key_for_char(static_cast<unsigned char>(c))))
                send(e);
        break;
    case StepKind::Key:
        for (const KeyStroke& k : step.keys)
            for (const host::InputEvent& e : press_events(k)) send(e);
        break;
    case StepKind::KeyDown:
        // at(0) relies on the parser, which refuses keydown and keyup without exactly one key; an
        // empty list would throw here.
        for (const host::InputEvent& e : down_events(step.keys.at(0))) send(e);
        break;
    case StepKind::KeyUp:
        for (const host::InputEvent& e : up_events(step.keys.at(0))) send(e);
        break;
    case StepKind::Move:
        mouse(InputKind::MouseMove, step.x, step.y);
        break;
    case StepKind::Click:
        mouse(InputKind::MouseMove, step.x, step.y);
        mouse(InputKind::ButtonDown, step.x, step.y);
        mouse(InputKind::ButtonUp, step.x, step.y);
        break;
    case StepKind::DblClick:
        mouse(InputKind::MouseMove, step.x, step.y);
        // One move serves both clicks, so they fall on the same point and the second press comes
        // 20 ms after the first.
        for (int i = 0; i < 2; ++i) {
            mouse(InputKind::ButtonDown, step.x, step.y);
            mouse(InputKind::ButtonUp, step.x, step.y);
        }
        break;
    case StepKind::Press:
        mouse(InputKind::MouseMove, step.x, step.y);
        mouse(InputKind::ButtonDown, step.x, step.y);
        break;
    case StepKind::Release:
        mouse(InputKind::MouseMove, step.x, step.y);
        mouse(InputKind::ButtonUp, step.x, step.y);
        break;
    case StepKind::Wait:
        // A wait sends no event, so the clock moves by exactly its own milliseconds, without the
        // 10 of an event.
        kernel::advance_clock(step.ms);
        break;
    case StepKind::Snapshot:
    case StepKind::Dump: {
        bool ok = step.kind == StepKind::Snapshot ? m_out.snapshot(step.text, &reason)
                                                  : m_out.dump(step.text, &reason);
        // A failed write does not stop the replay: the message goes to standard error and into
        // m_failures, and the steps after it still run.
        if (!ok) {
            std::string msg = m_script.path + ":" + std::to_string(line.number) +
                              ": cannot write " + step.text + ": " + reason;
            std::fprintf(stderr, "%s\n", msg.c_str());
            m_failures.push_back(msg);
        }
        break;
    }
    case StepKind::Cpu286:
        break;  // taken before the program starts
    }
}

}  // namespace platform::screen
