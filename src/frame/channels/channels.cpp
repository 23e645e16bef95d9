#include "frame/channels/channels.h"

#include "frame/task/runtime_error.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace zepra {

namespace dos = platform::dos;

void channel_error(Task& task, int channel, int number, int os_error) {
    task.channels.error_channel = channel;
    task.channels.error_os = os_error;
    raise_error(task, number);
}

namespace {

bool valid_number(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

// Gives the block a buffer of the block's capacity: the first free pooled one, else one of its
// own from global memory. False when there is no memory.
bool take_buffer(ChannelState& channels, ChannelBlock& block) {
    for (int i = 0; i < POOL_BUFFERS; ++i) {
        PoolBuffer& p = channels.pool[i];
        if (p.in_use) continue;
        if (!p.bytes || p.size < block.capacity) {
            p.bytes.reset(new (std::nothrow) std::uint8_t[block.capacity]());
            p.size = p.bytes ? block.capacity : 0;
            if (!p.bytes) return false;
        }
        p.in_use = true;
        block.pool_slot = i;
        block.own_block = 0;
        block.buffer = p.bytes.get();
        return true;
    }
    platform::HGLOBAL h = platform::GlobalAlloc(platform::GPTR, block.capacity);
    if (h == 0) return false;
    void* mem = platform::GlobalLock(h);
    if (!mem) {
        platform::GlobalFree(h);
        return false;
    }
    block.pool_slot = -1;
    block.own_block = h;
    block.buffer = static_cast<std::uint8_t*>(mem);
    return true;
}

void return_buffer(ChannelState& channels, ChannelBlock& block) {
    if (block.pool_slot >= 0) {
        channels.pool[block.pool_slot].in_use = false;
    } else if (block.buffer) {
        auto h = static_cast<platform::HGLOBAL>(platform::GlobalHandle(block.buffer) & 0xFFFF);
        platform::GlobalUnlock(h);
        platform::GlobalFree(h);
    }
    block.buffer = nullptr;
    block.pool_slot = -1;
    block.own_block = 0;
}

// Steps 2 and 3 of an open: the channel must be free, and a block must be.
ChannelBlock& claim_block(Task& task, int channel) {
    ChannelState& channels = task.channels;
    if (!valid_number(channel)) channel_error(task, channel, 21, 0);
    if (channels.channel_table[channel] != NO_CHANNEL) channel_error(task, channel, 22, 0);
    for (int i = 0; i < BLOCK_COUNT; ++i) {
        if (channels.blocks[i].mode == MODE_FREE) {
            channels.channel_table[channel] = i;
            return channels.blocks[i];
        }
    }
    channel_error(task, channel, -12, 0);
}

// Undoes a claim whose open failed, so that the channel is closed again.
void abandon(ChannelState& channels, int channel, ChannelBlock& block) {
    return_buffer(channels, block);
    block = ChannelBlock{};
    channels.channel_table[channel] = NO_CHANNEL;
}

void prepare(Task& task, int channel, ChannelBlock& block, std::uint16_t mode) {
    task.close_channels = &CLOSEALL;
    block = ChannelBlock{};
    block.mode = mode;
    block.capacity = task.channels.channel_capacity;
    if (!take_buffer(task.channels, block)) {
        abandon(task.channels, channel, block);
        channel_error(task, channel, -12, 0);
    }
}

}  // namespace

std::string cut_path(std::string_view path) {
    std::string s(path.substr(0, std::min(path.size(), PATH_LIMIT)));
    // A zero byte ends the text that the file services see.
    if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}

ChannelBlock* open_block(ChannelState& channels, int channel) {
    if (!valid_number(channel)) return nullptr;
    int b = channels.channel_table[channel];
    if (b == NO_CHANNEL || channels.blocks[b].mode == MODE_FREE) return nullptr;
    return &channels.blocks[b];
}

void OPEN(Task& task, std::string_view mode, int channel, std::string_view path,
          int /*record_length*/) {
    std::string name = cut_path(path);
    ChannelBlock& block = claim_block(task, channel);
    char letter = mode.empty()
                      ? '\0'
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(mode.front())));
    if (letter == 'i') {
        prepare(task, channel, block, MODE_INPUT);
        dos::Result r = dos::open_file(name.c_str(), dos::ACCESS_READ);
        if (!r.ok) {
            abandon(task.channels, channel, block);
            channel_error(task, channel, -24, r.error);
        }
        block.handle = static_cast<int>(r.value);
    } else if (letter == 'o') {
        prepare(task, channel, block, MODE_OUTPUT);
        dos::Result r = dos::open_file(name.c_str(), dos::ACCESS_WRITE);
        // Emptied in place, so that the file keeps its directory entry. A file that could not
        // be emptied so is created anew, which empties it too: what it held must not stay
        // behind the new bytes.
        if (r.ok && !dos::write_file(static_cast<int>(r.value), nullptr, 0).ok) {
            dos::close_file(static_cast<int>(r.value));
            r.ok = false;
        }
        if (!r.ok) r = dos::create_file(name.c_str(), dos::ATTR_NORMAL);
        if (!r.ok) {
            abandon(task.channels, channel, block);
            channel_error(task, channel, -24, r.error);
        }
        block.handle = static_cast<int>(r.value);
    } else {
        // Only input and output are built; any other mode cannot be opened.
        abandon(task.channels, channel, block);
        channel_error(task, channel, -24, 0);
    }
}

void open_on_handle(Task& task, char mode, int channel, int handle) {
    ChannelBlock& block = claim_block(task, channel);
    prepare(task, channel, block, mode == 'o' ? MODE_OUTPUT : MODE_INPUT);
    block.handle = handle;
}

// Write-out of an output buffer. A failed write is run-time error -13, a short one -28.
static void write_out(Task& task, int channel, ChannelBlock& block) {
    if (block.position == 0) return;
    std::uint32_t count = block.position;
    bool was_dirty = block.dirty;
    // Marked empty before the write, so that a buffer whose write failed is not written again.
    block.position = 0;
    block.valid = 0;
    block.dirty = false;
    if (!was_dirty) return;
    dos::Result r = dos::write_file(block.handle, block.buffer, count);
    if (!r.ok) channel_error(task, channel, -13, r.error);
    if (r.value < count) channel_error(task, channel, -28, r.error);
    block.file_offset += count;
}

// Reads the next buffer; false at the end of the file. A failed read is run-time error -13.
static bool refill(Task& task, int channel, ChannelBlock& block) {
    block.file_offset += block.valid;
    dos::Result r = dos::read_file(block.handle, block.buffer, block.capacity);
    if (!r.ok) {
        block.position = 0;
        block.valid = 0;
        channel_error(task, channel, -13, r.error);
    }
    block.position = 0;
    block.valid = static_cast<std::uint32_t>(r.value);
    return r.value > 0;
}

int close_reporting(Task& task, int channel) {
    ChannelState& channels = task.channels;
    if (!valid_number(channel)) return 0;
    int b = channels.channel_table[channel];
    channels.channel_table[channel] = NO_CHANNEL;
    if (b == NO_CHANNEL) return 0;
    ChannelBlock& block = channels.blocks[b];
    if (block.mode == MODE_FREE) return 0;
    if (block.mode == MODE_OUTPUT) {
        write_out(task, channel, block);
    }
    int handle = block.handle;
    return_buffer(channels, block);
    block = ChannelBlock{};
    return dos::close_file(handle).error;
}

void CLOSE(Task& task, int channel) {
    close_reporting(task, channel);  // the program goes on whatever closing the handle says
}

void CLOSEALL(Task& task) {
    for (int channel = CHANNEL_COUNT - 1; channel >= 0; --channel) CLOSE(task, channel);
}

// The end-of-file rule. A Ctrl-Z with nothing behind it is the end of the file; anywhere else
// it is data. So the last byte of the buffer, when it is a Ctrl-Z, is held back until a look
// past it (the buffer moved to start at the Ctrl-Z, filled up behind it) tells which it is.
std::span<const std::uint8_t> input_data(Task& task, int channel) {
    ChannelBlock* block = open_block(task.channels, channel);
    if (!block || block->mode != MODE_INPUT) channel_error(task, channel, 24, 0);
    std::uint32_t left = block->valid - block->position;
    if (left == 1 && block->buffer[block->position] == CTRL_Z) {
        block->file_offset += block->position;
        block->buffer[0] = CTRL_Z;
        block->position = 0;
        block->valid = 1;
        dos::Result r = dos::read_file(block->handle, block->buffer + 1, block->capacity - 1);
        if (!r.ok || r.value == 0) return {};
        block->valid = 1 + static_cast<std::uint32_t>(r.value);
        left = block->valid;
    } else if (left == 0) {
        if (!refill(task, channel, *block)) return {};
        left = block->valid;
        // A read that gives one byte met the end of the file behind it.
        if (left == 1 && block->buffer[0] == CTRL_Z) return {};
    }
    const std::uint8_t* const unread = block->buffer + block->position;
    return {unread, left > 1 && unread[left - 1] == CTRL_Z ? left - 1 : left};
}

std::int32_t EOF_(Task& task, int channel) {
    ChannelBlock* block = open_block(task.channels, channel);
    if (!block) channel_error(task, channel, 24, 0);
    if (block->mode != MODE_INPUT) return -1;  // nothing to read from an output channel
    return input_data(task, channel).empty() ? -1 : 0;
}

std::string INPSTR(Task& task, int count, int channel) {
    std::size_t want = static_cast<std::size_t>(count) & 0x7FFF;
    ChannelBlock* block = open_block(task.channels, channel);
    if (!block || block->mode != MODE_INPUT) channel_error(task, channel, 24, 0);
    std::string text(want, '\0');
    std::size_t done = 0;
    while (done < want) {
        if (block->position >= block->valid) {
            if (!refill(task, channel, *block)) channel_error(task, channel, 62, 0);
        }
        std::size_t take = std::min<std::size_t>(want - done, block->valid - block->position);
        std::memcpy(text.data() + done, block->buffer + block->position, take);
        block->position += static_cast<std::uint32_t>(take);
        done += take;
    }
    return text;
}

std::int32_t ASC(std::string_view text) {
    return text.empty() ? 0 : static_cast<std::uint8_t>(text.front());
}

void SETFH(Task& task, int channel) {
    auto number = static_cast<std::uint16_t>(channel);
    if (number >= CHANNEL_COUNT) channel_error(task, channel, 21, 0);
    if (!open_block(task.channels, number)) channel_error(task, channel, 24, 0);
    task.channels.print_channel = number;
}

// The print channel's block, which must be open for output: a channel closed since it was
// selected would be written into a freed block.
static ChannelBlock& print_block(Task& task) {
    const int channel = task.channels.print_channel;
    ChannelBlock* block = open_block(task.channels, channel);
    if (!block || block->mode != MODE_OUTPUT) channel_error(task, channel, 24, 0);
    return *block;
}

void PRCHR(Task& task, int value) {
    auto byte = static_cast<std::uint8_t>(value & 0xFF);
    if (task.channels.print_channel == NO_CHANNEL) {
        std::fputc(byte, stdout);  // the console text output
        return;
    }
    ChannelBlock& block = print_block(task);
    block.buffer[block.position++] = byte;
    block.dirty = true;
    if (block.position >= block.capacity) write_out(task, task.channels.print_channel, block);
}

void put_bytes(Task& task, int channel, const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return;
    SETFH(task, channel);
    ChannelBlock& block = print_block(task);
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, block.capacity - block.position);
        std::memcpy(block.buffer + block.position, bytes, take);
        block.position += static_cast<std::uint32_t>(take);
        block.dirty = true;
        bytes += take;
        n -= take;
        if (block.position >= block.capacity) write_out(task, channel, block);
    }
}

std::span<std::uint8_t> output_room(Task& task, int channel) {
    SETFH(task, channel);
    ChannelBlock& block = print_block(task);
    return {block.buffer + block.position, block.capacity - block.position};
}

void put_made(Task& task, int channel, std::size_t n) {
    if (n == 0) return;
    SETFH(task, channel);
    ChannelBlock& block = print_block(task);
    block.position += static_cast<std::uint32_t>(n);
    block.dirty = true;
    if (block.position >= block.capacity) write_out(task, channel, block);
}

std::size_t unread_bytes(Task& task, int channel) {
    const ChannelBlock* in = open_block(task.channels, channel);
    if (!in || in->mode != MODE_INPUT || in->valid <= in->position) return 0;
    return in->valid - in->position;
}

void take_input(Task& task, int channel, std::size_t n) {
    open_block(task.channels, channel)->position += static_cast<std::uint32_t>(n);
}

std::int32_t EXIST(std::string_view path) {
    std::string name = cut_path(path);
    return dos::find_first(name.c_str(), dos::ATTR_READ_ONLY).ok ? -1 : 0;
}

bool same_file(std::string_view a, std::string_view b) {
    return dos::same_file(cut_path(a).c_str(), cut_path(b).c_str());
}

std::int64_t LOF(Task& task, int channel) {
    ChannelBlock* block = open_block(task.channels, channel);
    if (!block) return 0;
    dos::Result end = dos::seek_file(block->handle, 0, dos::SEEK_FROM_END);
    if (!end.ok) return 0;  // a pipe has no length, and the file pointer has not moved
    const dos::Result back = dos::seek_file(
        block->handle, static_cast<long long>(block->file_offset), dos::SEEK_FROM_START);
    // Left at the end, the channel would read nothing of the file: a failed read.
    if (!back.ok) channel_error(task, channel, -13, back.error);
    return static_cast<std::int64_t>(end.value);
}

}  // namespace zepra
