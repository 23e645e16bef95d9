#pragma once
// The disk operating system's file services (open, create, read, write, move file pointer,
// close, find first), over POSIX. Handles are small non-negative numbers; every call reports
// success or failure with the operating system's error code, never by throwing.
//
// What the callers rely on:
// - a write that the disk cannot take (ENOSPC, EDQUOT) is a short count, not a failure;
// - a write of 0 bytes truncates the file at the file position;
// - a read returns fewer bytes than asked only at the end of the file (short reads from pipes
//   and terminals are retried);
// - opening or creating a path that holds '?' or '*' fails;
// - find first takes '?' and '*', finds files but not directories and skips hidden names
//   (those that begin with a dot).
// The services make their system calls through system_calls.h, where a test can stand between
// them and the system.

#include "platform/types.h"

#include <cerrno>
#include <cstddef>
#include <string>

namespace platform::dos {

// Access codes of open.
constexpr int ACCESS_READ = 0;
constexpr int ACCESS_WRITE = 1;
constexpr int ACCESS_READ_WRITE = 2;

// Attributes.
constexpr int ATTR_NORMAL = 0;
constexpr int ATTR_READ_ONLY = 1;

// Seek methods.
constexpr int SEEK_FROM_START = 0;
constexpr int SEEK_FROM_CURRENT = 1;
constexpr int SEEK_FROM_END = 2;

struct Result {
    bool ok = false;
    std::size_t value = 0;  // handle, byte count or file position
    int error = 0;          // errno of the failure; ENOSPC/EDQUOT after a short write
};

Result open_file(const char* path, int access);
Result create_file(const char* path, int attributes);
Result read_file(int handle, void* buffer, std::size_t count);
Result write_file(int handle, const void* buffer, std::size_t count);
Result seek_file(int handle, long long offset, int method);
Result close_file(int handle);  // the handle is released even when the result is a failure

// Takes over a descriptor that is already open (standard input or output, a temporary file)
// as a handle of these services.
Result adopt_descriptor(int fd);

// File names. The platform's text is 8-bit (Latin-1) while Linux names its files in UTF-8.
// With Latin-1 names on (the program's windows), every path the services hand to Linux is
// converted to UTF-8, and every name that comes back (find first) to Latin-1; a name on the
// disk that Latin-1 cannot spell is not found. Off (the default, zepra-strip's), a path is
// taken as the bytes a shell hands over.
void use_latin1_names(bool on);
// The path as the services hand it to Linux.
std::string host_path(const char* path);

// Find first: the name of the first entry that the pattern matches, if any.
struct Found {
    bool ok = false;
    std::string name;
};
Found find_first(const char* pattern, int attributes);

// Whether the two paths name one file, also through links or different spellings; false when
// either cannot be looked up.
bool same_file(const char* a, const char* b);

}  // namespace platform::dos
