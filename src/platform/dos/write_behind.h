#pragma once
// Writes that go out from a thread of their own, for the file services' write-behind handles.
// The caller's write is copied into a queue of slots and returns at once; a thread of the
// handle's own writes the slots in order, one write per call as the caller made them. When a
// write fails, the slots queued behind it are dropped (the caller, told at once, would not
// have made those writes), and the caller hears of the failure once: from its next write or
// from a flush. The writes after that go out again.

#include "platform/dos/dos.h"
#include "platform/dos/helper_thread.h"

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
    // False when no thread could be started: nothing may be queued then.
    bool started() const { return m_started; }

    // Queues the bytes; after a failure not yet reported, reports it instead: a short count
    // of 0 for a disk that is full, else the failure.
    Result write(const void* buffer, std::size_t count);

    // Waits until everything queued is written, and reports a failure not yet reported as
    // write does; a success when there is none.
    Result flush();

    // Waits until everything queued is written; the error of a failure not yet reported, or
    // 0. The failure stays to be reported.
    int drain();

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t capacity = 0;
        std::size_t length = 0;
    };
    // Room for the writer to fall behind for a moment.
    static constexpr std::uint64_t SLOTS = 32;
    // A sleeping side is woken when this many slots wait for it (or free up for it), so that
    // the two threads do not wake each other for every write. A writer woken by the first
    // slot of an empty queue waits this long (in nanoseconds) for the rest of a batch before
    // it writes.
    static constexpr std::uint64_t BATCH = 8;
    static constexpr long GATHER_NS = 500'000;

    void run();
    Result take_failure();

    const int m_handle;
    Slot m_slots[SLOTS];
    std::atomic<std::uint64_t> m_queued{0};   // slots filled, ever
    std::atomic<std::uint64_t> m_written{0};  // slots written (or dropped), ever
    Bell m_writer_bell;  // the thread sleeps on it while nothing is queued
    Bell m_caller_bell;  // the caller sleeps on it while the queue is full, or for a drain
    std::atomic<bool> m_urgent{false};  // the caller waits for the queue to be written
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    Result m_failure;  // set by the thread before m_failed
    bool m_started = false;
    std::thread m_thread;
};

}  // namespace platform::dos::detail
