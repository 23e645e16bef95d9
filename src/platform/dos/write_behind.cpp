#include "platform/dos/write_behind.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>

namespace platform::dos::detail {

WriteBehind::WriteBehind(int handle) : m_handle(handle) {
    // Signals stay with the caller's thread, whose handlers clean up after it.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    m_thread = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WriteBehind::~WriteBehind() {
    drain();
    // The stop goes as one more slot, so that a thread about to wait sees the count change.
    m_stop.store(true, std::memory_order_relaxed);
    m_queued.fetch_add(1, std::memory_order_release);
    m_queued.notify_one();
    m_thread.join();
}

Result WriteBehind::pending_failure() const {
    // A full disk is a short count, as the write itself would have reported it.
    if (m_failure.ok) return Result{true, 0, m_failure.error};
    return m_failure;
}

Result WriteBehind::write(const void* buffer, std::size_t count) {
    if (m_failed.load(std::memory_order_acquire)) return pending_failure();
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    // Wait for a free slot.
    for (std::uint64_t written = m_written.load(std::memory_order_acquire);
         queued - written >= SLOTS; written = m_written.load(std::memory_order_acquire)) {
        m_written.wait(written, std::memory_order_acquire);
    }
    if (m_failed.load(std::memory_order_acquire)) return pending_failure();
    Slot& slot = m_slots[queued % SLOTS];
    if (slot.capacity < count) {
        slot.data = std::make_unique<std::uint8_t[]>(count);
        slot.capacity = count;
    }
    std::memcpy(slot.data.get(), buffer, count);
    slot.length = count;
    m_queued.store(queued + 1, std::memory_order_release);
    m_queued.notify_one();
    return Result{true, count, 0};
}

int WriteBehind::drain() {
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    for (std::uint64_t written = m_written.load(std::memory_order_acquire); written != queued;
         written = m_written.load(std::memory_order_acquire)) {
        m_written.wait(written, std::memory_order_acquire);
    }
    return m_failed.load(std::memory_order_acquire) ? m_failure.error : 0;
}

void WriteBehind::run() {
    std::uint64_t written = 0;
    for (;;) {
        const std::uint64_t queued = m_queued.load(std::memory_order_acquire);
        if (queued == written) {
            m_queued.wait(queued, std::memory_order_acquire);
            continue;
        }
        // Everything was written before the stop came.
        if (m_stop.load(std::memory_order_relaxed)) return;
        for (; written != queued; ++written) {
            Slot& slot = m_slots[written % SLOTS];
            if (!m_failed.load(std::memory_order_relaxed)) {
                Result r = write_now(m_handle, slot.data.get(), slot.length);
                if (!r.ok || r.value < slot.length) {
                    m_failure = r.ok ? Result{true, r.value, r.error ? r.error : ENOSPC} : r;
                    m_failed.store(true, std::memory_order_release);
                }
            }
            m_written.store(written + 1, std::memory_order_release);
            m_written.notify_one();
        }
    }
}

}  // namespace platform::dos::detail
