/*
 * Stands between the program and the system calls, counting each call and failing or shortening
 * the ones a rule picks. Each override first asks take, which advances the counts and returns the
 * first matching rule; without one, the call normally goes on to the real implementation. A short
 * read or write leaves a mark on its descriptor, which a later read or write uses up and close or
 * clear removes. The functions at the end share one instance, put in place on first use and
 * destroyed by their own clear.
 */
#include "support/system_call_faults.h"

#include <algorithm>
#include <memory>

namespace zepra::testing {

namespace {

platform::dos::SystemCalls& real() { return platform::dos::real_system_calls(); }

}  // namespace

FaultySystemCalls::FaultySystemCalls() { platform::dos::use_system_calls(this); }

FaultySystemCalls::~FaultySystemCalls() {
    // An instance that has since been replaced by another must not take the newer one out.
    if (&platform::dos::system_calls() == this) platform::dos::use_system_calls(nullptr);
}

void FaultySystemCalls::fail(Call kind, int from, int error, int to) {
    // A to of 0 means the single call from, while -1 is stored as it is and leaves the range open.
    m_rules.push_back(Rule{false, kind, from, to == 0 ? from : to, Action::fail, 0, error});
}

void FaultySystemCalls::fail_any(int nth, int error) {
    // The kind is only a filler here, since take ignores it when any is set.
    m_rules.push_back(Rule{true, Call::open, nth, nth, Action::fail, 0, error});
}

void FaultySystemCalls::come_up_short(Call kind, int from, std::size_t bytes, int error, int to) {
    m_rules.push_back(
        Rule{false, kind, from, to == 0 ? from : to, Action::short_count, bytes, error});
}

// The instance stays in place; rules added afterwards count from call 1 again.
void FaultySystemCalls::clear() {
    m_rules.clear();
    m_counts = {};
    m_total = 0;
    m_fired = false;
    m_refuse_unnamed = false;
    m_read_ends.clear();
    m_write_fails.clear();
}

// Both counts advance before the rules are searched, so failed calls are counted too. Rules are
// tried in the order they were added. The pointer returned points into m_rules and holds only
// until the rules change.
const FaultySystemCalls::Rule* FaultySystemCalls::take(Call kind) {
    const int n = ++m_counts[static_cast<std::size_t>(kind)];
    const int total = ++m_total;
    for (const Rule& r : m_rules) {
        // If the third read is the fifth call overall, a read rule compares 3, an any rule
        // compares 5, and a rule for another kind gets 0, which never matches.
        const int at = r.any ? total : r.kind == kind ? n : 0;
        if (at >= r.from && (r.to < 0 || at <= r.to) && at > 0) {
            m_fired = true;
            return &r;
        }
    }
    return nullptr;
}

namespace {

int failed(int error) {
    errno = error;
    return -1;
}

}  // namespace

int FaultySystemCalls::openat(int dir, const char* path, int flags, mode_t mode) {
    if (const Rule* r = take(Call::open)) return failed(r->error);
#ifdef O_TMPFILE
    // O_TMPFILE contains the O_DIRECTORY bit on Linux, so all its bits are compared; testing for
    // any of them would also refuse plain directory opens.
    if (m_refuse_unnamed && (flags & O_TMPFILE) == O_TMPFILE) return failed(EOPNOTSUPP);
#endif
    return real().openat(dir, path, flags, mode);
}

ssize_t FaultySystemCalls::read(int fd, void* buffer, std::size_t count) {
    const Rule* r = take(Call::read);
    if (r != nullptr && r->action == Action::fail) return failed(r->error);
    // A pending end of file is used up before a new short count applies. With a rule of 10 bytes
    // for reads 1 to 3 of one descriptor, they give at most 10, then 0, then at most 10 bytes.
    if (m_read_ends.erase(fd) != 0) return 0;
    if (r != nullptr) {
        m_read_ends.insert(fd);
        count = std::min(count, r->bytes);
        if (count == 0) return 0;
    }
    return real().read(fd, buffer, count);
}

ssize_t FaultySystemCalls::write(int fd, const void* buffer, std::size_t count) {
    const Rule* r = take(Call::write);
    // A failing rule returns before the pending error is looked up, so that error stays for a
    // later write.
    if (r != nullptr && r->action == Action::fail) return failed(r->error);
    const auto pending = std::find_if(m_write_fails.begin(), m_write_fails.end(),
                                      [fd](const auto& p) { return p.first == fd; });
    if (pending != m_write_fails.end()) {
        const int error = pending->second;
        m_write_fails.erase(pending);
        return failed(error);
    }
    if (r != nullptr) {
        // With 0 bytes the write fails at once and leaves no mark. With 100 bytes, a write of 512
        // passes on 100 and the next write to that descriptor fails.
        if (r->bytes == 0 || count == 0) return failed(r->error);
        m_write_fails.emplace_back(fd, r->error);
        count = std::min(count, r->bytes);
    }
    return real().write(fd, buffer, count);
}

int FaultySystemCalls::close(int fd) {
    const Rule* r = take(Call::close);
    // The system may give the same number to the next file opened, so marks left here would hit an
    // unrelated file.
    m_read_ends.erase(fd);
    std::erase_if(m_write_fails, [fd](const auto& p) { return p.first == fd; });
    // The real close runs even when a failure is to be reported, so no descriptor leaks; failed
    // sets errno after it.
    const int result = real().close(fd);
    return r != nullptr ? failed(r->error) : result;
}

// Forms the whole body of an override, as it declares r and returns. The rule's action is not
// looked at, so any matching rule makes these calls fail.
#define ZEPRA_FORWARD(kind, call)                                                                  \
    if (const Rule* r = take(Call::kind)) return failed(r->error);                                 \
    return real().call

off_t FaultySystemCalls::lseek(int fd, off_t offset, int whence) {
    ZEPRA_FORWARD(seek, lseek(fd, offset, whence));
}
int FaultySystemCalls::ftruncate(int fd, off_t length) {
    ZEPRA_FORWARD(truncate, ftruncate(fd, length));
}
int FaultySystemCalls::fstatat(int dir, const char* path, struct stat* st, int flags) {
    ZEPRA_FORWARD(stat, fstatat(dir, path, st, flags));
}
int FaultySystemCalls::fstat(int fd, struct stat* st) { ZEPRA_FORWARD(fstat, fstat(fd, st)); }
int FaultySystemCalls::fsync(int fd) { ZEPRA_FORWARD(fsync, fsync(fd)); }
int FaultySystemCalls::rename(const char* from, const char* to) {
    ZEPRA_FORWARD(rename, rename(from, to));
}
int FaultySystemCalls::linkat(int from_dir, const char* from, int to_dir, const char* to,
                              int flags) {
    ZEPRA_FORWARD(link, linkat(from_dir, from, to_dir, to, flags));
}
int FaultySystemCalls::unlinkat(int dir, const char* path, int flags) {
    ZEPRA_FORWARD(unlink, unlinkat(dir, path, flags));
}
int FaultySystemCalls::fchmod(int fd, mode_t mode) { ZEPRA_FORWARD(chmod, fchmod(fd, mode)); }
int FaultySystemCalls::fchown(int fd, uid_t owner, gid_t group) {
    ZEPRA_FORWARD(chown, fchown(fd, owner, group));
}
int FaultySystemCalls::futimens(int fd, const struct timespec times[2]) {
    ZEPRA_FORWARD(times, futimens(fd, times));
}
int FaultySystemCalls::flock(int fd, int operation) { ZEPRA_FORWARD(lock, flock(fd, operation)); }
int FaultySystemCalls::dup(int fd) { ZEPRA_FORWARD(dup, dup(fd)); }

#undef ZEPRA_FORWARD

}  // namespace zepra::testing

namespace platform::dos::testing {

namespace {

std::unique_ptr<zepra::testing::FaultySystemCalls>& shared() {
    static std::unique_ptr<zepra::testing::FaultySystemCalls> calls;
    return calls;
}

}  // namespace

zepra::testing::FaultySystemCalls& faulty_calls() {
    if (!shared()) shared() = std::make_unique<zepra::testing::FaultySystemCalls>();
    return *shared();
}

void inject(Operation op, Fault fault, int skip, int times, std::size_t short_to, int error) {
    const Call kind = op == Operation::read    ? Call::read
                      : op == Operation::write ? Call::write
                                               : Call::close;
    zepra::testing::FaultySystemCalls& calls = faulty_calls();
    // Rules count from the instance's first call, so the calls already made are added. After 4
    // reads, a skip of 2 and times of 3 give calls 7 to 9.
    const int from = calls.count(kind) + skip + 1;
    const int to = times < 0 ? -1 : from + times - 1;
    if (fault == Fault::fail) {
        calls.fail(kind, from, error != 0 ? error : EIO, to);
    } else {
        calls.come_up_short(kind, from, short_to, error != 0 ? error : ENOSPC, to);
    }
}

// Destroying the instance runs its destructor, which takes it out of use; references from
// faulty_calls end here, and the next use starts with fresh counts.
void clear() { shared().reset(); }

}  // namespace platform::dos::testing
