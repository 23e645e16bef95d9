#include "platform/dos/write_behind.h"

#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    m_started = start_helper(m_thread, [this] { run(); });
}

WriteBehind::~WriteBehind() {
    if (!m_started) return;
    drain();
    // The stop goes as one more slot, so that the thread's count changes under it.
    m_stop.store(true, std::memory_order_relaxed);
    m_queued.fetch_add(1, std::memory_order_seq_cst);
    m_writer_bell.wake();
    m_thread.join();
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
    if (queued - m_written.load(std::memory_order_acquire) >= SLOTS) {
        m_writer_bell.wake();
        m_caller_bell.sleep_until(
            [&] { return queued - m_written.load(std::memory_order_seq_cst) < SLOTS; });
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
    // The first slot of an empty queue, and then a batch.
    m_writer_bell.wake_if([&] {
        const std::uint64_t waiting = queued + 1 - m_written.load(std::memory_order_relaxed);
        return waiting == 1 || waiting >= BATCH;
    });
    return Result{true, count, 0};
}

Result WriteBehind::flush() {
    drain();
    if (m_failed.load(std::memory_order_acquire)) return take_failure();
    return Result{true, 0, 0};
}

int WriteBehind::drain() {
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    if (m_written.load(std::memory_order_acquire) != queued) {
        m_urgent.store(true, std::memory_order_seq_cst);
        m_writer_bell.wake();
        m_caller_bell.sleep_until(
            [&] { return m_written.load(std::memory_order_seq_cst) == queued; });
        m_urgent.store(false, std::memory_order_relaxed);
    }
    return m_failed.load(std::memory_order_acquire) ? m_failure.error : 0;
}

void WriteBehind::run() {
    std::uint64_t written = 0;
    for (;;) {
        // An empty queue: sleep until the first slot comes.
        m_writer_bell.sleep_until([&] { return m_queued.load(std::memory_order_seq_cst) != written; });
        // Everything was written before the stop came.
        if (m_stop.load(std::memory_order_relaxed)) return;
        // Less than a batch: give the rest of it a moment to come.
        m_writer_bell.sleep_until([&] {
            return m_queued.load(std::memory_order_seq_cst) - written >= BATCH ||
                   m_urgent.load(std::memory_order_seq_cst);
        }, GATHER_NS);
        const std::uint64_t queued = m_queued.load(std::memory_order_acquire);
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
            // A caller that waits for room is woken once a batch is free, or all of it.
            m_caller_bell.wake_if([&] {
                const std::uint64_t waiting = m_queued.load(std::memory_order_relaxed) - (written + 1);
                return waiting == 0 || SLOTS - waiting >= BATCH;
            });
        }
    }
}

}  // namespace platform::dos::detail
