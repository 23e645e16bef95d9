#pragma once
// Reads that a thread of the handle's own makes ahead of the caller, for the file services'
// read-ahead handles (regular files read in small reads). The thread reads the file in large
// chunks; the caller's reads take their bytes from them in order, and come back as they
// would have come back from the file when the thread read it: the same bytes, and, where the
// thread met the end of the file or a failure, the rest read from the file as it is then.
// A file changed where it was already read ahead keeps the bytes read before the change.

#include "platform/dos/dos.h"
#include "platform/dos/helper_thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <thread>

namespace platform::dos::detail {

// One read from the file, as ::read, but for the test seam's bad place.
ssize_t read_some(int handle, void* buffer, std::size_t count);

// The read itself: what read_file does for any other handle (after the test seam).
Result read_now(int handle, void* buffer, std::size_t count);

class ReadAhead {
public:
    explicit ReadAhead(int handle) : m_handle(handle) {}
    ~ReadAhead() { stop(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    int handle() const { return m_handle; }

    // The caller's read, true when it was taken from the chunks. False for a read too large
    // to be worth it, and after the end of the file or a failure (the thread is then stopped
    // and the file position is where the caller's reads left it): the caller reads for
    // itself.
    bool read(void* buffer, std::size_t count, Result* result);

    // Stops the thread and puts the file position back where the caller's reads left it;
    // the next read starts the thread again.
    void stop() {
        halt(true);
        m_exhausted = false;
    }
    // Stops the thread and leaves the file position alone: for a handle that was closed, whose
    // number may name another file by now.
    void abandon() { halt(false); }

    // Reads up to this size are taken from the chunks. Larger reads cost mostly their copy,
    // which reading ahead does not save (on 64 KiB reads a run took as long, with a third
    // more work), and are made as they come.
    static constexpr std::size_t LARGEST_READ = 16 * 1024;

private:
    struct Chunk {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t length = 0;  // bytes read
        int error = 0;           // the read failed after `length` bytes
    };
    static constexpr std::size_t CHUNK = 64 * 1024;
    static constexpr std::uint64_t CHUNKS = 8;
    static constexpr std::uint64_t BATCH = 4;  // free chunks that wake a reader waiting for room

    void run();
    void halt(bool put_back);

    const int m_handle;
    bool m_running = false;
    bool m_exhausted = false;  // the caller's reads reached the end or the failure
    bool m_unable = false;     // no thread could be started
    std::size_t m_offset = 0;  // in the caller's chunk
    Chunk m_chunks[CHUNKS];
    std::atomic<std::uint64_t> m_filled{0};  // chunks read, ever
    std::atomic<std::uint64_t> m_taken{0};   // chunks the caller finished, ever
    std::atomic<bool> m_stop{false};
    Bell m_reader_bell;  // the thread sleeps on it while every chunk is full
    Bell m_caller_bell;  // the caller sleeps on it while its chunk is not read yet
    std::thread m_thread;
};

}  // namespace platform::dos::detail
