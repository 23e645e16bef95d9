#pragma once
// Writes that go out from a thread of their own, for the file services' write-behind handles.
// The caller's write is copied into a queue of slots and returns at once; a thread of the
// handle's own writes the slots in order, one write per call as the caller made them. The
// first failure is kept: the writes after it are dropped, and the caller hears of it from
// its next write, or from the close.

#include "platform/dos/dos.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace platform::dos::detail {

// The write itself, with the test seam's faults: what write_file does for any other handle.
Result write_now(int handle, const void* buffer, std::size_t count);

class WriteBehind {
public:
    explicit WriteBehind(int handle);
    ~WriteBehind();  // waits for the queue to be written
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    int handle() const { return m_handle; }

    // Queues the bytes; after an earlier failure, reports it instead (a short count of 0 for
    // a disk that is full, else the failure).
    Result write(const void* buffer, std::size_t count);

    // Waits until everything queued is written; 0, or the error of the first failure.
    int drain();

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t capacity = 0;
        std::size_t length = 0;
    };
    // Enough slots for a writer that falls behind for a moment: 16 of the callers' writes.
    static constexpr std::uint64_t SLOTS = 32;

    void run();
    Result pending_failure() const;

    const int m_handle;
    Slot m_slots[SLOTS];
    std::atomic<std::uint64_t> m_queued{0};   // slots filled, ever
    std::atomic<std::uint64_t> m_written{0};  // slots written (or dropped), ever
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    Result m_failure;  // set by the thread before m_failed
    std::thread m_thread;
};

}  // namespace platform::dos::detail
