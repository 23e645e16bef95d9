#pragma once
// The platform's state: everything its services keep from one call to the next (the window
// manager's windows and queues, the drawing objects, the controls' states, the clock, the
// memory blocks, the attached device ...) in one object. Each service keeps its part there,
// looked up by the part's type in a slot of its own (so each part is a type that only its
// service keeps there) and made on first use; the parts go, the last made first, with the
// object.

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

class State {
public:
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    // The part of type T, made from `args` when it is first asked for.
    template <class T, class... Args>
    T& part(Args&&... args) {
        static const std::size_t slot = next_slot();
        if (slot >= m_parts.size()) m_parts.resize(slot + 1);
        Part& p = m_parts[slot];
        if (p.object == nullptr) {
            p.object = new T(std::forward<Args>(args)...);
            p.destroy = [](void* object) { delete static_cast<T*>(object); };
            m_made.push_back(slot);
        }
        return *static_cast<T*>(p.object);
    }

private:
    struct Part {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t next_slot();

    std::vector<Part> m_parts;
    std::vector<std::size_t> m_made;  // the slots in the order their parts were made
};

// The one state of the platform in this process.
State& platform_state();

}  // namespace platform
