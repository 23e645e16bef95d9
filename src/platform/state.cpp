/*
 * Hands each part type one process-wide slot number, and deletes a state's parts through their
 * stored functions, newest first.
 */
#include "platform/state.h"

namespace platform {

State::~State() {
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        Part& p = m_parts[*it];
        p.destroy(p.object);
        p.object = nullptr;
    }
}

std::size_t State::next_slot() {
    static std::size_t slots = 0;
    return slots++;
}

State& platform_state() {
    static State state;
    return state;
}

}  // namespace platform
