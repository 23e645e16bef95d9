#pragma once
// The file services' helper threads (a file written behind or read ahead): how one is
// started, and how it and its caller sleep and wake each other.
//
// A Bell is one thread's sleep, and the other thread's wake for it: the sleeper announces its sleep and then looks at what it waits
// for once more; the waker changes what it waits for and then looks at the announcement. One
// of the two always sees the other, so no wake is lost, and a waker that finds nobody asleep
// makes no system call.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace platform::dos::detail {

// Starts a thread that takes no signals: they stay with the caller's thread, whose handlers
// clean up. False when the system has no thread to give (a limit on threads or on memory):
// the caller then does the work itself.
bool start_helper(std::thread& thread, std::function<void()> body);

class Bell {
public:
    // Sleeps until ready() holds. With a timeout (in nanoseconds, below one second) it sleeps
    // once at most that long and returns whether ready() held or not.
    template <class Ready>
    void sleep_until(Ready ready, long timeout_ns = 0) {
        for (;;) {
            const std::uint32_t seen = m_word.load(std::memory_order_seq_cst);
            m_asleep.store(true, std::memory_order_seq_cst);
            if (ready()) break;
            wait(seen, timeout_ns);
            if (timeout_ns > 0) break;
        }
        m_asleep.store(false, std::memory_order_seq_cst);
    }

    // Wakes the sleeper, if there is one and worth() says that it is time.
    template <class Worth>
    void wake_if(Worth worth) {
        if (m_asleep.load(std::memory_order_seq_cst) && worth()) ring();
    }
    void wake() {
        wake_if([] { return true; });
    }

private:
    void wait(std::uint32_t seen, long timeout_ns);
    void ring();

    std::atomic<std::uint32_t> m_word{0};
    std::atomic<bool> m_asleep{false};
};

}  // namespace platform::dos::detail
