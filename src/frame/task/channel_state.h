#pragma once
// The file channel component of a task: the channel table, the channel blocks and their
// pooled buffers.

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zepra {

constexpr int CHANNEL_COUNT = 100;                // channel numbers 0 to 99
constexpr int BLOCK_COUNT = 32;                   // at most 32 channels open at once
constexpr int POOL_BUFFERS = 4;                   // buffers that serve again and again
constexpr std::uint32_t PROGRAM_CAPACITY = 2048;  // the program's buffer size

// Block modes.
constexpr std::uint16_t MODE_FREE = 0;
constexpr std::uint16_t MODE_INPUT = 1;
constexpr std::uint16_t MODE_OUTPUT = 3;

constexpr int NO_HANDLE = -1;
constexpr int NO_CHANNEL = -1;

struct ChannelBlock {
    std::uint16_t mode = MODE_FREE;
    bool dirty = false;
    std::uint8_t* buffer = nullptr;
    std::uint32_t position = 0;     // next byte to read or write in the buffer
    int handle = NO_HANDLE;         // file services handle
    std::uint32_t valid = 0;        // input: bytes the last read put into the buffer
    std::uint64_t file_offset = 0;  // file offset of the buffer's first byte
    std::uint32_t capacity = PROGRAM_CAPACITY;
    int pool_slot = -1;               // which of the pooled buffers, or -1
    platform::HGLOBAL own_block = 0;  // a buffer of its own when the pool was exhausted
};

struct PoolBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;  // allocated on first use, kept for the task's life
    std::uint32_t size = 0;
    bool in_use = false;
};

struct ChannelState {
    ChannelState() = default;
    ChannelState(const ChannelState&) = delete;
    ChannelState& operator=(const ChannelState&) = delete;
    // Whatever a failed close left behind (its buffer, its file) goes when the task ends, as
    // the operating system closes a process's files when it ends.
    ~ChannelState();

    std::array<int, CHANNEL_COUNT> channel_table = filled_table();  // block index or NO_CHANNEL
    std::array<ChannelBlock, BLOCK_COUNT> blocks{};
    std::array<PoolBuffer, POOL_BUFFERS> pool{};
    int print_channel = NO_CHANNEL;  // NO_CHANNEL: character output goes to the console

    // Buffer size given to channels opened from now on. The program's is 2048; a batch run
    // may choose a larger one, since no result depends on it.
    std::uint32_t channel_capacity = PROGRAM_CAPACITY;

    // What the last channel failure concerned, for error reports that name the file: the
    // channel number and the operating system's error code (0 when it gave none).
    int error_channel = NO_CHANNEL;
    int error_os = 0;

private:
    static std::array<int, CHANNEL_COUNT> filled_table() {
        std::array<int, CHANNEL_COUNT> t{};
        t.fill(NO_CHANNEL);
        return t;
    }
};

}  // namespace zepra
