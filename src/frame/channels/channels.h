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

// The zero-terminated form of a path that the file services are given.
std::string cut_path(std::string_view path);

// Whether two paths, cut as OPEN cuts them, name one file, also through links or different
// spellings; false when either cannot be looked up.
bool same_file(std::string_view a, std::string_view b);

// The block of an open channel, or nullptr.
ChannelBlock* open_block(ChannelState& conv, int channel);

// ---- in bulk, for the byte loop ------------------------------------------------------------

// The unread bytes of an input channel that EOF would call "not the end" without reading: all
// of them but a Ctrl-Z as the buffer's last byte, whose fate depends on what follows. Empty
// when the buffer is used up or the channel is not open for input.
std::span<const std::uint8_t> input_span(Task& task, int channel);

// The bytes of an input channel's buffer not read yet, a last Ctrl-Z among them: what is left
// when EOF has said "the end" is the Ctrl-Z that the end-of-file rule does not read.
std::size_t unread_bytes(Task& task, int channel);

// Marks the first `n` bytes of the input span as read.
void take_input(Task& task, int channel, std::size_t n);

// Puts the bytes into an output channel as SETFH of the channel and a PRCHR per byte would:
// the buffer is written out the moment its last byte goes in, and the errors are theirs.
void put_bytes(Task& task, int channel, const std::uint8_t* bytes, std::size_t n);

// Every channel buffer has this much spare room behind its end, so that a caller making its
// bytes in place may run past the end of the room that output_room gives.
constexpr std::size_t OUTPUT_SPARE = 512;

// The free room of an output channel's buffer, for a caller that makes its bytes in place
// rather than copy them in. They are put only when put_room says how many it made: up to the
// room and OUTPUT_SPARE bytes beyond it. Selects the channel as SETFH does, with its errors.
std::span<std::uint8_t> output_room(Task& task, int channel);

// Puts the first `n` bytes made in the room that output_room gave, as put_bytes would put
// them: a buffer they fill is written out, and the bytes beyond it go into the next.
void put_room(Task& task, int channel, std::size_t n);

}  // namespace zepra
