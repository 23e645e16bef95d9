#include "platform/dos/read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace platform::dos::detail {

namespace {

// Reads up to `count` bytes: how many came before the end of the file, a short read or a
// failure, and the failure's error (0 otherwise).
std::size_t read_chunk(int handle, std::uint8_t* out, std::size_t count, int* error) {
    std::size_t done = 0;
    *error = 0;
    while (done < count) {
        const ssize_t n = read_some(handle, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            break;
        }
        // A short read ends the chunk: at the end of a file, or on a file that gives what
        // it has (the caller's reads then go to the file itself from there).
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        if (done < count) break;
    }
    return done;
}

}  // namespace

bool ReadAhead::read(void* buffer, std::size_t count, Result* result) {
    if (count == 0 || count > LARGEST_READ || m_exhausted || m_unable) {
        halt(true);
        return false;
    }
    if (!m_running) {
        // The first read, or the first after a stop: the thread starts where the caller is.
        for (Chunk& chunk : m_chunks) {
            if (!chunk.data) chunk.data = std::make_unique<std::uint8_t[]>(CHUNK);
        }
        m_filled.store(0, std::memory_order_relaxed);
        m_taken.store(0, std::memory_order_relaxed);
        m_stop.store(false, std::memory_order_relaxed);
        m_offset = 0;
        if (!start_helper(m_thread, [this] { run(); })) {
            m_unable = true;  // no thread to be had: the caller reads for itself
            return false;
        }
        m_running = true;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    for (;;) {
        const std::uint64_t taken = m_taken.load(std::memory_order_relaxed);
        auto ready = [&] { return m_filled.load(std::memory_order_seq_cst) != taken; };
        if (!ready()) m_caller_bell.sleep_until(ready);
        const Chunk& chunk = m_chunks[taken % CHUNKS];
        const std::size_t take = std::min(count - done, chunk.length - m_offset);
        std::memcpy(out + done, chunk.data.get() + m_offset, take);
        done += take;
        m_offset += take;
        if (done == count) break;
        // The chunk is used up and the read wants more.
        if (chunk.error != 0 || chunk.length < CHUNK) {
            // The thread stopped here, at what was the end of the file or a failure then:
            // the rest of this read, and the reads after it, go to the file as it is now
            // (it may have grown, or read again).
            halt(true);
            m_exhausted = true;
            const Result rest = read_now(m_handle, out + done, count - done);
            *result = rest.ok ? Result{true, done + rest.value, 0} : rest;
            return true;
        }
        m_offset = 0;
        m_taken.store(taken + 1, std::memory_order_seq_cst);
        m_reader_bell.wake_if([&] {
            return m_filled.load(std::memory_order_relaxed) - (taken + 1) <= CHUNKS - BATCH;
        });
    }
    *result = Result{true, count, 0};
    return true;
}

void ReadAhead::halt(bool put_back) {
    if (!m_running) return;
    m_stop.store(true, std::memory_order_seq_cst);
    m_reader_bell.wake();
    m_thread.join();
    m_running = false;
    // The thread read past the caller by what the caller has not taken.
    long long ahead = -static_cast<long long>(m_offset);
    const std::uint64_t filled = m_filled.load(std::memory_order_acquire);
    for (std::uint64_t k = m_taken.load(std::memory_order_relaxed); k != filled; ++k) {
        ahead += static_cast<long long>(m_chunks[k % CHUNKS].length);
    }
    if (put_back && ahead > 0) ::lseek(m_handle, static_cast<off_t>(-ahead), SEEK_CUR);
    m_offset = 0;
}

void ReadAhead::run() {
    for (std::uint64_t filled = 0;; ++filled) {
        auto room = [&] {
            return filled - m_taken.load(std::memory_order_seq_cst) < CHUNKS ||
                   m_stop.load(std::memory_order_seq_cst);
        };
        if (!room()) m_reader_bell.sleep_until(room);
        if (m_stop.load(std::memory_order_seq_cst)) return;
        Chunk& chunk = m_chunks[filled % CHUNKS];
        chunk.length = read_chunk(m_handle, chunk.data.get(), CHUNK, &chunk.error);
        m_filled.store(filled + 1, std::memory_order_seq_cst);
        m_caller_bell.wake();
        if (chunk.error != 0 || chunk.length < CHUNK) return;  // the end, or a failure
    }
}

}  // namespace platform::dos::detail
