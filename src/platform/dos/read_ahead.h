#pragma once
// Reads that a thread of the handle's own makes ahead of the caller, for the file services'
// read-ahead handles (regular files). The thread makes the reads that the caller would make
// next, of the size of the caller's last read, each into a slot with its result; the caller's
// read of that size takes the next slot as the read itself would have come back: the same
// bytes, the same short count at the end, the same failure at the same read. The thread stops
// at the end of the file and after a failure.

#include "platform/dos/dos.h"
#include "platform/dos/helper_thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace platform::dos::detail {

// The read itself, with the test seam's faults: what read_file does for any other handle.
Result read_now(int handle, void* buffer, std::size_t count);

class ReadAhead {
public:
    explicit ReadAhead(int handle) : m_handle(handle) {}
    ~ReadAhead() { stop(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    int handle() const { return m_handle; }

    // The caller's read. False when it cannot be taken from the slots (another size than
    // the reads ahead, a read too large to be worth it, or nothing more comes after the
    // end): the thread is then stopped, the file position is where the caller's reads left
    // it, and the caller reads for itself.
    bool read(void* buffer, std::size_t count, Result* result);

    // Stops the thread and puts the file position back where the caller's reads left it;
    // the next read starts the thread again.
    void stop() { halt(true); }
    // Stops the thread and leaves the file position alone: for a handle that was closed, whose
    // number may name another file by now.
    void abandon() { halt(false); }

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        Result result;
    };
    // About this much is read ahead, in at least 4 slots; a reader waiting for room is woken
    // when half the slots are free, so that small reads do not cost a wake each.
    static constexpr std::size_t AHEAD_BYTES = 512 * 1024;
    // Larger reads are made as they come: what they cost is mostly the copy, which reading
    // ahead does not save (on 64 KiB reads the run took as long, with a third more work).
    static constexpr std::size_t LARGEST_READ = 16 * 1024;
    static constexpr std::size_t MOST_SLOTS = 256;

    void run();
    void halt(bool put_back);

    const int m_handle;
    std::size_t m_size = 0;      // of every read ahead; 0 while no thread runs
    std::size_t m_capacity = 0;  // of every slot
    std::vector<Slot> m_slots;
    std::uint64_t m_count = 0;  // slots in use
    std::atomic<std::uint64_t> m_filled{0};  // slots read, ever
    std::atomic<std::uint64_t> m_taken{0};   // slots the caller took, ever
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};  // the thread met the end of the file or a failure
    Bell m_reader_bell;  // the thread sleeps on it while every slot is full
    Bell m_caller_bell;  // the caller sleeps on it while no slot is read
    std::thread m_thread;
};

}  // namespace platform::dos::detail
