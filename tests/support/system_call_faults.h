#pragma once
// The fault-injecting system calls: put in place of the real ones for as long as a
// FaultySystemCalls lives, they count every call the file services and zepra-strip's output
// make, by kind, and fail or shorten the calls they are told to; every other call goes to the
// system. A test that fails call 1, then 2, then 3 ... of a run until the run completes
// (total() of a clean run says how far to go) takes every path a failure can take:
//
//     for (int n = 1;; ++n) {
//         FaultySystemCalls calls;
//         calls.fail_any(n, EIO);
//         const int status = run();
//         if (!calls.fired()) break;  // a run with no failure left: every call was tried
//         ... check what the run left for failure n ...
//     }

#include "platform/dos/system_calls.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <set>
#include <vector>

namespace zepra::testing {

using platform::dos::Call;

class FaultySystemCalls : public platform::dos::SystemCalls {
public:
    FaultySystemCalls();  // puts itself in place of the real calls
    ~FaultySystemCalls() override;
    FaultySystemCalls(const FaultySystemCalls&) = delete;
    FaultySystemCalls& operator=(const FaultySystemCalls&) = delete;

    // Calls `from` to `to` of `kind` (1 is the first call made from now; to -1: every one from
    // `from` on) fail with `error`. A close that fails has still released the descriptor.
    void fail(Call kind, int from, int error = EIO, int to = 0);
    // The n-th call of any kind fails with `error`.
    void fail_any(int nth, int error = EIO);
    // Calls `from` to `to` of `kind` (as with fail) come up short, reads or writes. A read gives at
    // most `bytes` bytes and the next read of that descriptor gives none: to the file services, the
    // file ends there. A write takes at most `bytes` bytes and the next write to that descriptor
    // fails with `error`: a disk that is full (or, with bytes 0, a write that fails at once).
    void come_up_short(Call kind, int from, std::size_t bytes, int error = ENOSPC, int to = 0);
    // An unnamed file (open with O_TMPFILE) fails with EOPNOTSUPP, as on a file system that has
    // none.
    void refuse_unnamed_files(bool refuse) { m_refuse_unnamed = refuse; }

    int count(Call kind) const { return m_counts[static_cast<std::size_t>(kind)]; }
    int total() const { return m_total; }
    bool fired() const { return m_fired; }  // whether a fault has been given
    void clear();                           // no faults, the counts back to 0

    int openat(int dir, const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buffer, std::size_t count) override;
    ssize_t write(int fd, const void* buffer, std::size_t count) override;
    int close(int fd) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int ftruncate(int fd, off_t length) override;
    int fstatat(int dir, const char* path, struct stat* st, int flags) override;
    int fstat(int fd, struct stat* st) override;
    int fsync(int fd) override;
    int rename(const char* from, const char* to) override;
    int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) override;
    int unlinkat(int dir, const char* path, int flags) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int futimens(int fd, const struct timespec times[2]) override;
    int flock(int fd, int operation) override;
    int dup(int fd) override;

private:
    enum class Action { fail, short_count };
    struct Rule {
        bool any = false;  // every kind, counted together
        Call kind = Call::open;
        int from = 0;
        int to = 0;  // -1: no end
        Action action = Action::fail;
        std::size_t bytes = 0;
        int error = 0;
    };
    // Counts the call; the rule it falls under, or nullptr.
    const Rule* take(Call kind);

    std::vector<Rule> m_rules;
    std::array<int, platform::dos::CALL_KINDS> m_counts{};
    int m_total = 0;
    bool m_fired = false;
    bool m_refuse_unnamed = false;
    std::set<int> m_read_ends;                       // descriptors whose next read gives 0 bytes
    std::vector<std::pair<int, int>> m_write_fails;  // descriptor, error of its next write
};

}  // namespace zepra::testing

// The fault tests' shorthand over one FaultySystemCalls that lives until clear().
namespace platform::dos::testing {

enum class Operation { read, write, close };
enum class Fault { fail, short_count };

// The next reads, writes or closes fail with an error (EIO unless given), or (reads and writes)
// come up short (a short write: the disk is full, ENOSPC unless given). `skip` calls of that
// kind pass untouched first; the fault then holds for `times` calls (-1: until cleared).
void inject(Operation op, Fault fault, int skip = 0, int times = 1, std::size_t short_to = 0,
            int error = 0);
// The faulty calls in place (made on first use), to count calls or refuse unnamed files.
zepra::testing::FaultySystemCalls& faulty_calls();
void clear();  // the real calls again

}  // namespace platform::dos::testing
