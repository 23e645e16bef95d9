// The real system calls, and which implementation is in use.

#include "platform/dos/system_calls.h"

#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace platform::dos {

namespace {

// Inside the class a plain name such as read finds the member itself, so the leading :: is what
// reaches the system's function; without it a call would recurse without end. Results and errno
// pass through untouched, short counts included.
class RealSystemCalls final : public SystemCalls {
public:
    int openat(int dir, const char* path, int flags, mode_t mode) override {
        return ::openat(dir, path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, std::size_t count) override {
        return ::read(fd, buffer, count);
    }
    ssize_t write(int fd, const void* buffer, std::size_t count) override {
        return ::write(fd, buffer, count);
    }
    int close(int fd) override { return ::close(fd); }
    off_t lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
    int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
    int fstatat(int dir, const char* path, struct stat* st, int flags) override {
        return ::fstatat(dir, path, st, flags);
    }
    int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
    int fsync(int fd) override { return ::fsync(fd); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) override {
        return ::linkat(from_dir, from, to_dir, to, flags);
    }
    int unlinkat(int dir, const char* path, int flags) override {
        return ::unlinkat(dir, path, flags);
    }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
    int futimens(int fd, const struct timespec times[2]) override { return ::futimens(fd, times); }
    int flock(int fd, int operation) override { return ::flock(fd, operation); }
    int dup(int fd) override { return ::dup(fd); }
};

RealSystemCalls g_real;
// Not owned, and never null, since use_system_calls turns nullptr into &g_real. It is a plain
// pointer, not an atomic, so change it only while no other thread reads it.
SystemCalls* g_in_use = &g_real;

}  // namespace

// The names stand in the order of the enumerators: Call::seek is 4 and finds "seek". A new kind
// needs the same place in both lists and a larger CALL_KINDS.
const char* call_name(Call call) {
    static constexpr const char* NAMES[CALL_KINDS] = {
        "open",   "read", "write",  "close", "seek",  "truncate", "stat", "fstat", "fsync",
        "rename", "link", "unlink", "chmod", "chown", "times",    "lock", "dup"};
    return NAMES[static_cast<int>(call)];
}

SystemCalls& system_calls() { return *g_in_use; }

SystemCalls& real_system_calls() { return g_real; }

// The object must outlive its use here, so put the real calls back before it is destroyed. A
// reference taken earlier from system_calls() still names the old one.
void use_system_calls(SystemCalls* calls) { g_in_use = calls != nullptr ? calls : &g_real; }

}  // namespace platform::dos
