#include "platform/dos/write_behind.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::dos::detail {

namespace {

// The slots are read next on the writer's processor: stores that go around this processor's
// cache do not first fetch each line back from there.
void copy_streaming(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
#if defined(__SSE2__)
    std::size_t i = 0;
    if ((reinterpret_cast<std::uintptr_t>(to) & 15) == 0) {
        for (; i + 64 <= count; i += 64) {
            const auto* s = reinterpret_cast<const __m128i*>(from + i);
            auto* d = reinterpret_cast<__m128i*>(to + i);
            const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
            const __m128i c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
            _mm_stream_si128(d, a);
            _mm_stream_si128(d + 1, b);
            _mm_stream_si128(d + 2, c);
            _mm_stream_si128(d + 3, e);
        }
        _mm_sfence();
    }
    std::memcpy(to + i, from + i, count - i);
#else
    std::memcpy(to, from, count);
#endif
}

}  // namespace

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
    // The stop goes as one more slot, so that the thread's count changes under it.
    m_stop.store(true, std::memory_order_relaxed);
    m_queued.fetch_add(1, std::memory_order_seq_cst);
    ring();
    m_thread.join();
}

void WriteBehind::ring() {
    m_bell.fetch_add(1, std::memory_order_seq_cst);
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_bell), FUTEX_WAKE_PRIVATE, 1, nullptr,
              nullptr, 0);
}

// Sleeps while the bell is still at `seen`, at most timeout_ns (0: without a limit).
void WriteBehind::wait_for_bell(std::uint32_t seen, long timeout_ns) {
    timespec limit{0, timeout_ns};
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_bell), FUTEX_WAIT_PRIVATE, seen,
              timeout_ns > 0 ? &limit : nullptr, nullptr, 0);
}

// Both sides sleep the same way: announce it, look once more (the other side looks at the
// announcement after its own change, so one of the two sees the other), then sleep.
void WriteBehind::wake_writer(bool now) {
    if (!m_writer_asleep.load(std::memory_order_seq_cst)) return;
    const std::uint64_t waiting = m_queued.load(std::memory_order_relaxed) -
                                  m_written.load(std::memory_order_relaxed);
    if (now || waiting == 1 || waiting >= BATCH) ring();
}

Result WriteBehind::take_failure() {
    drain();  // the slots behind the failure are dropped before writing goes on
    Result r = m_failure.ok ? Result{true, 0, m_failure.error} : m_failure;
    m_failed.store(false, std::memory_order_relaxed);
    return r;
}

Result WriteBehind::write(const void* buffer, std::size_t count) {
    if (m_failed.load(std::memory_order_acquire)) return take_failure();
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    std::uint64_t written = m_written.load(std::memory_order_acquire);
    if (queued - written >= SLOTS) {
        wake_writer(true);
        m_caller_asleep.store(true, std::memory_order_seq_cst);
        while (queued - (written = m_written.load(std::memory_order_seq_cst)) >= SLOTS) {
            m_written.wait(written, std::memory_order_acquire);
        }
        m_caller_asleep.store(false, std::memory_order_relaxed);
    }
    if (m_failed.load(std::memory_order_acquire)) return take_failure();
    Slot& slot = m_slots[queued % SLOTS];
    if (slot.capacity < count) {
        slot.data = std::make_unique<std::uint8_t[]>(count);
        slot.capacity = count;
    }
    copy_streaming(slot.data.get(), static_cast<const std::uint8_t*>(buffer), count);
    slot.length = count;
    m_queued.store(queued + 1, std::memory_order_seq_cst);
    wake_writer(false);
    return Result{true, count, 0};
}

Result WriteBehind::flush() {
    drain();
    if (m_failed.load(std::memory_order_acquire)) return take_failure();
    return Result{true, 0, 0};
}

int WriteBehind::drain() {
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    std::uint64_t written = m_written.load(std::memory_order_acquire);
    if (written != queued) {
        wake_writer(true);
        m_caller_asleep.store(true, std::memory_order_seq_cst);
        while ((written = m_written.load(std::memory_order_seq_cst)) != queued) {
            m_written.wait(written, std::memory_order_acquire);
        }
        m_caller_asleep.store(false, std::memory_order_relaxed);
    }
    return m_failed.load(std::memory_order_acquire) ? m_failure.error : 0;
}

void WriteBehind::run() {
    std::uint64_t written = 0;
    for (;;) {
        // An empty queue: sleep until the first slot comes.
        std::uint64_t queued;
        for (;;) {
            const std::uint32_t bell = m_bell.load(std::memory_order_seq_cst);
            m_writer_asleep.store(true, std::memory_order_seq_cst);
            queued = m_queued.load(std::memory_order_seq_cst);
            if (queued != written) break;
            wait_for_bell(bell, 0);
        }
        // Everything was written before the stop came.
        if (m_stop.load(std::memory_order_relaxed)) return;
        // Less than a batch: give the rest of it a moment to come, unless the caller waits.
        if (queued - written < BATCH) {
            const std::uint32_t bell = m_bell.load(std::memory_order_seq_cst);
            queued = m_queued.load(std::memory_order_seq_cst);
            if (queued - written < BATCH) wait_for_bell(bell, GATHER_NS);
        }
        m_writer_asleep.store(false, std::memory_order_seq_cst);
        queued = m_queued.load(std::memory_order_acquire);
        for (; written != queued; ++written) {
            Slot& slot = m_slots[written % SLOTS];
            if (!m_failed.load(std::memory_order_relaxed)) {
                Result r = write_now(m_handle, slot.data.get(), slot.length);
                if (!r.ok || r.value < slot.length) {
                    m_failure = r.ok ? Result{true, r.value, r.error ? r.error : ENOSPC} : r;
                    m_failed.store(true, std::memory_order_release);
                }
            }
            m_written.store(written + 1, std::memory_order_seq_cst);
            if (m_caller_asleep.load(std::memory_order_seq_cst)) {
                const std::uint64_t waiting = m_queued.load(std::memory_order_relaxed) - (written + 1);
                if (waiting == 0 || SLOTS - waiting >= BATCH) m_written.notify_one();
            }
        }
    }
}

}  // namespace platform::dos::detail
