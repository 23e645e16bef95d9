#include "platform/dos/dos.h"

#include "platform/latin1.h"

#include "platform/dos/read_ahead.h"
#include "platform/dos/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace platform::dos {

namespace {

struct InjectedFault {
    bool armed = false;
    testing::Fault fault = testing::Fault::fail;
    int skip = 0;
    int times = 0;
    std::size_t short_to = 0;
    int error = 0;
};

InjectedFault g_faults[3];

// A place in every file where reading fails, as at a bad sector; -1: none.
long long g_bad_offset = -1;
int g_bad_error = 0;

InjectedFault* fault_for(testing::Operation op) {
    InjectedFault& f = g_faults[static_cast<int>(op)];
    if (!f.armed) return nullptr;
    if (f.skip > 0) {
        --f.skip;
        return nullptr;
    }
    if (f.times == 0) {
        f.armed = false;
        return nullptr;
    }
    if (f.times > 0) --f.times;
    return &f;
}

// Terminals whose reader typed the end (a read gave 0 bytes): a terminal gives 0 bytes only
// once and then waits for more typing, where a file stays at its end. The end is kept until
// the handle is closed, so that one Ctrl-D ends the input as it ends it for other commands.
std::vector<int> g_ended_terminals;

bool ended_terminal(int handle) {
    return std::find(g_ended_terminals.begin(), g_ended_terminals.end(), handle) !=
           g_ended_terminals.end();
}

bool g_latin1_names = false;

bool has_wildcard(const char* path) { return std::strpbrk(path, "?*") != nullptr; }

Result failure(int error) { return Result{false, 0, error}; }

// The handles whose writes go out from a thread of their own, and those whose reads a thread
// of their own makes ahead.
std::vector<std::unique_ptr<detail::WriteBehind>> g_write_behind;
std::vector<std::unique_ptr<detail::ReadAhead>> g_read_ahead;

template <class Helper>
Helper* helper_of(const std::vector<std::unique_ptr<Helper>>& helpers, int handle) {
    for (const auto& h : helpers) {
        if (h->handle() == handle) return h.get();
    }
    return nullptr;
}

detail::WriteBehind* write_behind_of(int handle) { return helper_of(g_write_behind, handle); }
detail::ReadAhead* read_ahead_of(int handle) { return helper_of(g_read_ahead, handle); }

bool regular_file(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

// Waits for the handle's queued writes, so that what comes next sees them in the file; 0 or
// the error of a queued write that failed.
int settle(int handle) {
    detail::WriteBehind* w = write_behind_of(handle);
    return w ? w->drain() : 0;
}

// '?' takes one character, '*' any run of them; everything else matches itself.
bool matches(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// A file the search may report: not hidden, and not a directory once links are followed.
// `dir` is empty or ends in a slash.
bool findable(const std::string& dir, const char* name) {
    if (name[0] == '.') return false;
    std::string full = dir + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

// No allocation failure leaves the file services as an exception: it is the call's failure.
template <class F>
auto without_throwing(F call, decltype(call()) on_no_memory) noexcept -> decltype(call()) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return on_no_memory;
    }
}

Result open_path(const char* path, int access) {
    if (has_wildcard(path) || path[0] == '\0') return failure(ENOENT);
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= access == ACCESS_READ ? O_RDONLY : access == ACCESS_WRITE ? O_WRONLY : O_RDWR;
    int fd = ::open(host_path(path).c_str(), flags);
    if (fd < 0) return failure(errno);
    // A directory opens for reading under POSIX; the file services refuse it.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failure(EISDIR);
    }
    return Result{true, static_cast<std::size_t>(fd), 0};
}

Result create_path(const char* path, int /*attributes*/) {
    if (has_wildcard(path) || path[0] == '\0') return failure(ENOENT);
    int fd = ::open(host_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return failure(errno);
    return Result{true, static_cast<std::size_t>(fd), 0};
}

}  // namespace

Result adopt_descriptor(int fd) {
    if (fd < 0) return failure(EBADF);
    return Result{true, static_cast<std::size_t>(fd), 0};
}

Result read_file(int handle, void* buffer, std::size_t count) {
    // The seam's faults are the caller's reads', whoever reads the file.
    if (InjectedFault* f = fault_for(testing::Operation::read)) {
        if (f->fault == testing::Fault::fail) return failure(f->error ? f->error : EIO);
        count = std::min(count, f->short_to);
    }
    if (ended_terminal(handle)) return Result{true, 0, 0};
    if (detail::ReadAhead* r = read_ahead_of(handle)) {
        Result ahead;
        if (r->read(buffer, count, &ahead)) return ahead;
    }
    Result r = detail::read_now(handle, buffer, count);
    if (r.ok && r.value < count && ::isatty(handle)) g_ended_terminals.push_back(handle);
    return r;
}

Result start_read_ahead(int handle) {
    // Whatever was left of a handle with this number (one closed behind the services' back)
    // starts afresh.
    std::erase_if(g_read_ahead, [handle](const auto& r) {
        if (r->handle() != handle) return false;
        r->abandon();
        return true;
    });
    // A file with no size (those under /proc) gives what it has when it has it.
    struct stat st {};
    if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        g_read_ahead.push_back(std::make_unique<detail::ReadAhead>(handle));
    }
    return Result{true, static_cast<std::size_t>(handle), 0};
}

ssize_t detail::read_some(int handle, void* buffer, std::size_t count) {
    if (g_bad_offset >= 0) {
        const off_t at = ::lseek(handle, 0, SEEK_CUR);
        if (at >= 0 && at <= g_bad_offset && g_bad_offset < at + static_cast<off_t>(count)) {
            if (at == g_bad_offset) {
                errno = g_bad_error;
                return -1;
            }
            count = static_cast<std::size_t>(g_bad_offset - at);  // the bytes before it come
        }
    }
    return ::read(handle, buffer, count);
}

Result detail::read_now(int handle, void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = detail::read_some(handle, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    return Result{true, done, 0};
}

Result write_file(int handle, const void* buffer, std::size_t count) {
    if (count == 0) {
        if (Result f = flush_file(handle); !f.ok || f.error != 0) return f;
        off_t at = ::lseek(handle, 0, SEEK_CUR);
        if (at < 0) return Result{true, 0, 0};  // a pipe or terminal has nothing to cut
        if (::ftruncate(handle, at) != 0 && errno != EINVAL && errno != EPERM) {
            return failure(errno);
        }
        return Result{true, 0, 0};
    }
    if (detail::WriteBehind* w = write_behind_of(handle)) return w->write(buffer, count);
    return detail::write_now(handle, buffer, count);
}

Result start_write_behind(int handle) {
    if (regular_file(handle) && write_behind_of(handle) == nullptr) {
        auto w = std::make_unique<detail::WriteBehind>(handle);
        // Without a thread the handle is written as any other.
        if (w->started()) g_write_behind.push_back(std::move(w));
    }
    return Result{true, static_cast<std::size_t>(handle), 0};
}

Result flush_file(int handle) {
    detail::WriteBehind* w = write_behind_of(handle);
    return w ? w->flush() : Result{true, 0, 0};
}

Result detail::write_now(int handle, const void* buffer, std::size_t count) {
    int injected_error = 0;
    if (InjectedFault* f = fault_for(testing::Operation::write)) {
        if (f->fault == testing::Fault::fail) return failure(f->error ? f->error : EIO);
        count = std::min(count, f->short_to);
        injected_error = f->error ? f->error : ENOSPC;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) return Result{true, done, errno};
            return failure(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return Result{true, done, injected_error};
}

Result seek_file(int handle, long long offset, int method) {
    // A failed write stays for the next write or the close to report; what was read ahead
    // is put back.
    (void)settle(handle);
    if (detail::ReadAhead* r = read_ahead_of(handle)) r->stop();
    int whence = method == SEEK_FROM_START ? SEEK_SET
                 : method == SEEK_FROM_CURRENT ? SEEK_CUR
                                               : SEEK_END;
    off_t at = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (at < 0) return failure(errno);
    return Result{true, static_cast<std::size_t>(at), 0};
}

Result close_file(int handle) {
    std::erase(g_ended_terminals, handle);
    std::erase_if(g_read_ahead, [handle](const auto& r) { return r->handle() == handle; });
    int queued_error = 0;
    if (detail::WriteBehind* w = write_behind_of(handle)) {
        queued_error = w->drain();
        std::erase_if(g_write_behind, [w](const auto& p) { return p.get() == w; });
    }
    int injected_error = 0;
    if (InjectedFault* f = fault_for(testing::Operation::close)) injected_error = f->error ? f->error : EIO;
    if (::close(handle) != 0 && errno != EINTR && queued_error == 0) queued_error = errno;
    if (queued_error != 0) return failure(queued_error);
    if (injected_error != 0) return failure(injected_error);
    return Result{true, 0, 0};
}

void use_latin1_names(bool on) { g_latin1_names = on; }
bool latin1_names() { return g_latin1_names; }

std::string host_path(const char* path) { return g_latin1_names ? utf8_from_latin1(path) : std::string(path); }

namespace {

Found find_path(const char* pattern, int /*attributes*/) {
    std::string path(pattern);
    // The folder part keeps its trailing slash, so that "/x" and "a/b" join alike.
    std::string dir;
    std::string name = path;
    if (auto slash = path.rfind('/'); slash != std::string::npos) {
        dir = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    if (name.empty() || dir.find_first_of("?*") != std::string::npos) return {};
    const std::string host_dir = host_path(dir.c_str());
    if (name.find_first_of("?*") == std::string::npos) {
        if (!findable(host_dir, host_path(name.c_str()).c_str())) return {};
        return Found{true, name};
    }
    DIR* d = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
    if (!d) return {};
    Found found;
    while (dirent* e = ::readdir(d)) {
        // The entry as the platform spells it; one it cannot spell is passed over.
        const std::optional<std::string> spelled =
            g_latin1_names ? latin1_from_utf8_text(e->d_name) : std::optional<std::string>(e->d_name);
        if (spelled && matches(name.c_str(), spelled->c_str()) && findable(host_dir, e->d_name)) {
            found = Found{true, *spelled};
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

Result open_file(const char* path, int access) {
    return without_throwing([&] { return open_path(path, access); }, failure(ENOMEM));
}

Result create_file(const char* path, int attributes) {
    return without_throwing([&] { return create_path(path, attributes); }, failure(ENOMEM));
}

Found find_first(const char* pattern, int attributes) {
    return without_throwing([&] { return find_path(pattern, attributes); }, Found{});
}

}  // namespace platform::dos

namespace platform::dos::testing {

void inject(Operation op, Fault fault, int skip, int times, std::size_t short_to, int error) {
    g_faults[static_cast<int>(op)] = InjectedFault{true, fault, skip, times, short_to, error};
}

void fail_reads_at(long long offset, int error) {
    g_bad_offset = offset;
    g_bad_error = error;
}

void clear() {
    for (InjectedFault& f : g_faults) f = {};
    g_bad_offset = -1;
}

}  // namespace platform::dos::testing
