#include "platform/dos/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace platform::dos::detail {

bool ReadAhead::read(void* buffer, std::size_t count, Result* result) {
    if (m_size != 0 && count != m_size) {
        stop();
        return false;
    }
    if (m_size == 0) {
        // The first read, or the first after a stop: the thread starts where the caller is.
        if (count == 0 || count > LARGEST_READ) return false;
        m_size = count;
        if (m_capacity != count) {
            m_count = std::clamp<std::uint64_t>(AHEAD_BYTES / count, 4, MOST_SLOTS);
            m_slots.clear();
            m_slots.resize(m_count);
            for (Slot& slot : m_slots) slot.data = std::make_unique<std::uint8_t[]>(count);
            m_capacity = count;
        }
        m_filled.store(0, std::memory_order_relaxed);
        m_taken.store(0, std::memory_order_relaxed);
        m_stop.store(false, std::memory_order_relaxed);
        m_ended.store(false, std::memory_order_relaxed);
        m_thread = start_helper([this] { run(); });
    }
    const std::uint64_t taken = m_taken.load(std::memory_order_relaxed);
    auto ready = [&] {
        return m_filled.load(std::memory_order_seq_cst) != taken ||
               m_ended.load(std::memory_order_seq_cst);
    };
    if (!ready()) m_caller_bell.sleep_until(ready);
    if (m_filled.load(std::memory_order_acquire) == taken) {
        // Past the end or the failure: nothing more is read ahead.
        stop();
        return false;
    }
    Slot& slot = m_slots[taken % m_count];
    *result = slot.result;
    if (slot.result.ok) std::memcpy(buffer, slot.data.get(), slot.result.value);
    m_taken.store(taken + 1, std::memory_order_seq_cst);
    m_reader_bell.wake_if([&] {
        return m_filled.load(std::memory_order_relaxed) - (taken + 1) <= m_count / 2;
    });
    return true;
}

void ReadAhead::halt(bool put_back) {
    if (m_size == 0) return;
    m_stop.store(true, std::memory_order_seq_cst);
    m_reader_bell.wake();
    m_thread.join();
    // The thread read past the caller by the slots not taken.
    long long ahead = 0;
    const std::uint64_t filled = m_filled.load(std::memory_order_acquire);
    for (std::uint64_t k = m_taken.load(std::memory_order_relaxed); k != filled; ++k) {
        const Result& r = m_slots[k % m_count].result;
        if (r.ok) ahead += static_cast<long long>(r.value);
    }
    if (put_back && ahead > 0) ::lseek(m_handle, static_cast<off_t>(-ahead), SEEK_CUR);
    m_size = 0;
}

void ReadAhead::run() {
    for (std::uint64_t filled = 0;; ++filled) {
        auto room = [&] {
            return filled - m_taken.load(std::memory_order_seq_cst) < m_count ||
                   m_stop.load(std::memory_order_seq_cst);
        };
        if (!room()) m_reader_bell.sleep_until(room);
        if (m_stop.load(std::memory_order_seq_cst)) return;
        Slot& slot = m_slots[filled % m_count];
        slot.result = read_now(m_handle, slot.data.get(), m_size);
        m_filled.store(filled + 1, std::memory_order_seq_cst);
        const bool last = !slot.result.ok || slot.result.value == 0;
        if (last) m_ended.store(true, std::memory_order_seq_cst);
        m_caller_bell.wake();
        if (last) return;
    }
}

}  // namespace platform::dos::detail
