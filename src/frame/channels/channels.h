#pragma once
// Numbered file channels: the channel table of 100, the 32 channel blocks, the buffered byte
// input and output over the file services, the end-of-file rule, the existence test and the
// length query. Every failure is a run-time error and does not return.
//
// `EOF` cannot be a C++ name (the C library defines it as a macro); the end-of-file test is
// spelled `EOF_`.

#include "frame/task/task.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zepra {

constexpr std::size_t PATH_LIMIT = 240;  // paths handed to the file services are cut here
constexpr std::uint8_t CTRL_Z = 26;

void OPEN(Task& task, std::string_view mode, int channel, std::string_view path, int record_length);
void CLOSE(Task& task, int channel);
void CLOSEALL(Task& task);
std::int32_t EOF_(Task& task, int channel);  // -1 at the end, 0 otherwise
std::string INPSTR(Task& task, int count, int channel);
std::int32_t ASC(std::string_view text);
void SETFH(Task& task, int channel);
void PRCHR(Task& task, int value);
std::int32_t EXIST(std::string_view path);  // -1 found, 0 not
std::int64_t LOF(Task& task, int channel);  // the file's length, 64-bit

// Opens a channel over a handle of the file services that is already open (standard input or
// output, a temporary file made beside the output); mode 'i' or 'o'. Nothing is truncated.
void open_on_handle(Task& task, char mode, int channel, int handle);

// CLOSE, and then what the file services said of closing the handle: 0, or the operating
// system's error code (a file system may report a failed write only there). For a caller that
// owns the file and must know that it is whole, such as a batch run about to put it in place.
int close_reporting(Task& task, int channel);

// Run-time error `number` of a failure that concerns a channel, keeping the channel and the
// operating system's error code (0 when it gave none) for a report that names the file.
[[noreturn]] void channel_error(Task& task, int channel, int number, int os_error);

// The zero-terminated form of a path that the file services are given.
std::string cut_path(std::string_view path);

// Whether two paths, cut as OPEN cuts them, name one file, also through links or different
// spellings; false when either cannot be looked up.
bool same_file(std::string_view a, std::string_view b);

// The block of an open channel, or nullptr.
ChannelBlock* open_block(ChannelState& channels, int channel);

// ---- in bulk, for the conversion driver (frame/conversion/) ----------------------------------

// The unread bytes of an input channel that are data by the end-of-file rule, reading the next
// buffer (or looking past a Ctrl-Z that ends the buffer) when none are left: empty exactly
// when EOF would say "the end", with the disk reads EOF would make. A channel not open for
// input is run-time error 24. The bytes stay unread until take_input.
std::span<const std::uint8_t> input_data(Task& task, int channel);

// Marks the first `n` bytes of the input data as read.
void take_input(Task& task, int channel, std::size_t n);

// The bytes of an input channel's buffer not taken yet: at the end of the input, the Ctrl-Z
// that the end-of-file rule left unread, if any.
std::size_t unread_bytes(Task& task, int channel);

// Puts the bytes into an output channel as SETFH of the channel and a PRCHR per byte would:
// the buffer is written out the moment its last byte goes in, and the errors are theirs.
void put_bytes(Task& task, int channel, const std::uint8_t* bytes, std::size_t n);

// The free room of an output channel's buffer, for a caller that makes its bytes in place
// rather than copy them in. Selects the channel as SETFH does, with its errors.
std::span<std::uint8_t> output_room(Task& task, int channel);

// Puts the first `n` bytes made in the room that output_room gave (no more than its size), as
// put_bytes would put them: a buffer they fill is written out.
void put_made(Task& task, int channel, std::size_t n);

}  // namespace zepra
