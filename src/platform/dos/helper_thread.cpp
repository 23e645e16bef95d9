/*
 * Starts helper threads with signals blocked and puts a Bell's sleeper to sleep and wakes it
 * through a Linux futex on the bell's counter.
 */
#include "platform/dos/helper_thread.h"

#include <csignal>
#include <pthread.h>

#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <system_error>
#include <utility>

namespace platform::dos::detail {

bool start_helper(std::thread& thread, std::function<void()> body) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so blocking must come first; the caller's own mask
    // returns afterwards, started or not.
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        started = false;  // no thread to be had (a limit on threads or on memory)
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// The kernel sleeps only while the counter still equals seen, so a ring just before returns at
// once.
void Bell::wait(std::uint32_t seen, long timeout_ns) {
    timespec limit{0, timeout_ns};
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_word), FUTEX_WAIT_PRIVATE, seen,
              timeout_ns > 0 ? &limit : nullptr, nullptr, 0);
}

void Bell::ring() {
    m_word.fetch_add(1, std::memory_order_seq_cst);
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_word), FUTEX_WAKE_PRIVATE, 1, nullptr,
              nullptr, 0);
}

}  // namespace platform::dos::detail
