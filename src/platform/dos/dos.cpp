#include "platform/dos/dos.h"

#include "platform/dos/system_calls.h"
#include "platform/latin1.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::dos {

namespace {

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

// '?' takes one character, '*' any run of them; everything else matches itself.
bool matches(const char* pattern, const char* name) {
    // Where the last '*' stood and where its run currently ends in the name. On a mismatch the run
    // grows by one character and matching restarts behind the star: "*ab" against "aab" first
    // tries the run "", fails at the second 'a', then succeeds with the run "a". Going back to the
    // latest star is enough, so no recursion is needed.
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
    // The name is used up, so what is left of the pattern may be nothing but stars, which match an
    // empty run.
    return *pattern == '\0';
}

// A file the search may report: not hidden, and not a directory once links are followed.
// `dir` is empty or ends in a slash.
bool findable(const std::string& dir, const char* name) {
    if (name[0] == '.') return false;
    std::string full = dir + name;
    struct stat st {};
    if (system_calls().stat(full.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

// No allocation failure leaves the file services as an exception: it is the call's failure.
template <class F>
auto without_throwing(F call, decltype(call()) on_no_memory) noexcept -> decltype(call()) {
    // The function is noexcept, so an exception other than bad_alloc would end the program. The
    // fallback value is built before the call starts and needs no memory afterwards.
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
    SystemCalls& sys = system_calls();
    int fd = sys.open(host_path(path).c_str(), flags);
    if (fd < 0) return failure(errno);
    // A directory opens for reading under POSIX; the file services refuse it.
    struct stat st {};
    if (sys.fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        sys.close(fd);
        return failure(EISDIR);
    }
    return Result{true, static_cast<std::size_t>(fd), 0};
}

Result create_path(const char* path, int /*attributes*/) {
    if (has_wildcard(path) || path[0] == '\0') return failure(ENOENT);
    int fd = system_calls().open(host_path(path).c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return failure(errno);
    return Result{true, static_cast<std::size_t>(fd), 0};
}

}  // namespace

// Checks just the sign of the number. From here on close_file closes the descriptor like one that
// open_file gave.
Result adopt_descriptor(int fd) {
    if (fd < 0) return failure(EBADF);
    return Result{true, static_cast<std::size_t>(fd), 0};
}

Result read_file(int handle, void* buffer, std::size_t count) {
    if (ended_terminal(handle)) return Result{true, 0, 0};
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = system_calls().read(handle, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    if (done < count && ::isatty(handle)) g_ended_terminals.push_back(handle);
    return Result{true, done, 0};
}

Result write_file(int handle, const void* buffer, std::size_t count) {
    SystemCalls& sys = system_calls();
    if (count == 0) {
        off_t at = sys.lseek(handle, 0, SEEK_CUR);
        if (at < 0) {
            // A pipe or terminal has nothing to cut; for anything else the cut failed.
            return errno == ESPIPE ? Result{true, 0, 0} : failure(errno);
        }
        if (sys.ftruncate(handle, at) != 0 && errno != EINVAL && errno != EPERM) {
            return failure(errno);
        }
        return Result{true, 0, 0};
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = sys.write(handle, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) return Result{true, done, errno};
            return failure(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return Result{true, done, 0};
}

Result seek_file(int handle, long long offset, int method) {
    int whence = method == SEEK_FROM_START     ? SEEK_SET
                 : method == SEEK_FROM_CURRENT ? SEEK_CUR
                                               : SEEK_END;
    off_t at = system_calls().lseek(handle, static_cast<off_t>(offset), whence);
    if (at < 0) return failure(errno);
    return Result{true, static_cast<std::size_t>(at), 0};
}

Result close_file(int handle) {
    std::erase(g_ended_terminals, handle);
    if (system_calls().close(handle) != 0 && errno != EINTR) return failure(errno);
    return Result{true, 0, 0};
}

void use_latin1_names(bool on) { g_latin1_names = on; }

std::string host_path(const char* path) {
    return g_latin1_names ? utf8_from_latin1(path) : std::string(path);
}

bool same_file(const char* a, const char* b) {
    return without_throwing(
        [&] {
            struct stat sa {};
            struct stat sb {};
            SystemCalls& sys = system_calls();
            if (sys.stat(host_path(a).c_str(), &sa) != 0 ||
                sys.stat(host_path(b).c_str(), &sb) != 0)
                return false;
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
        },
        false);
}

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
        // A plain name is looked up directly, without reading the folder.
        if (!findable(host_dir, host_path(name.c_str()).c_str())) return {};
        return Found{true, name};
    }
    DIR* d = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
    if (!d) return {};
    Found found;
    // Entries come in the directory's own order, unsorted, and the first that fits ends the
    // search. Matching uses the converted spelling, but findable needs the name as it is on the
    // disk.
    while (dirent* e = ::readdir(d)) {
        // The entry as the platform spells it; one it cannot spell is passed over.
        const std::optional<std::string> spelled = g_latin1_names
                                                       ? latin1_from_utf8_text(e->d_name)
                                                       : std::optional<std::string>(e->d_name);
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
