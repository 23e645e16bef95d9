#pragma once
// The system calls under the file services and under zepra-strip's output files, behind one
// interface: the seam where a test stands between them and the system.
//
// The product only ever runs the real calls: system_calls() returns them unless something has
// been put in their place with use_system_calls. A test puts its own implementation there
// (tests/support holds one that injects faults): it sees every call in order, so it can count
// them, and it can make any one of them fail with a chosen errno, or come up short, as a
// failing disk, a full one or a file system without unnamed files would, and hand the others
// on to real_system_calls(). A loop that fails call 1, then call 2, then call 3 ... until a run
// completes takes every path that a failure can take.
//
// Each call has its system call's arguments and result: -1 with errno set on failure (a read
// or write may also come up short). Nothing here retries: EINTR and short counts are the
// caller's, as they are with the system itself.

#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform::dos {

// The kinds of call, for a test that counts them or fails one kind.
enum class Call {
    open,      // open, openat (also O_TMPFILE, O_CREAT | O_EXCL)
    read,      // read
    write,     // write
    close,     // close
    seek,      // lseek
    truncate,  // ftruncate
    stat,      // stat, lstat, fstatat: by name
    fstat,     // fstat: by descriptor
    fsync,     // fsync
    rename,    // rename
    link,      // linkat
    unlink,    // unlinkat, unlink
    chmod,     // fchmod
    chown,     // fchown
    times,     // futimens
    lock,      // flock
    dup,       // dup
};
constexpr int CALL_KINDS = 17;
const char* call_name(Call call);

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int openat(int dir, const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t count) = 0;
    virtual ssize_t write(int fd, const void* buffer, std::size_t count) = 0;
    // The descriptor is released even when the result is a failure, as Linux's close does.
    virtual int close(int fd) = 0;
    virtual off_t lseek(int fd, off_t offset, int whence) = 0;
    virtual int ftruncate(int fd, off_t length) = 0;
    // stat with AT_FDCWD and 0, lstat with AT_SYMLINK_NOFOLLOW.
    virtual int fstatat(int dir, const char* path, struct stat* st, int flags) = 0;
    virtual int fstat(int fd, struct stat* st) = 0;
    virtual int fsync(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) = 0;
    virtual int unlinkat(int dir, const char* path, int flags) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int futimens(int fd, const struct timespec times[2]) = 0;
    virtual int flock(int fd, int operation) = 0;
    virtual int dup(int fd) = 0;

    // The common spellings.
    int open(const char* path, int flags, mode_t mode = 0) {
        return openat(AT_FDCWD, path, flags, mode);
    }
    int stat(const char* path, struct stat* st) { return fstatat(AT_FDCWD, path, st, 0); }
    int lstat(const char* path, struct stat* st) {
        return fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
    }
    int unlink(const char* path) { return unlinkat(AT_FDCWD, path, 0); }
};

// The calls in use: the real ones, unless use_system_calls has put others in their place.
SystemCalls& system_calls();
// The system's own calls.
SystemCalls& real_system_calls();
// Puts `calls` in place of the real ones (nullptr: the real ones again).
void use_system_calls(SystemCalls* calls);

}  // namespace platform::dos
