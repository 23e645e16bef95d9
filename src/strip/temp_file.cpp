#include "strip/temp_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zepra::strip {

namespace {

// A temporary name beside the target holds at most this much of the target's name, so that
// the dot and the suffix still fit in a name (255 bytes) when the target's name is long.
constexpr std::size_t TEMP_BASE_LIMIT = 200;

// The named temporary file that a signal must not leave behind, and what each signal did
// before it was taken over.
char g_named[PATH_MAX + 64];
volatile std::sig_atomic_t g_named_live = 0;
struct sigaction g_before[NSIG];

extern "C" void on_fatal_signal(int sig) {
    if (g_named_live) ::unlink(g_named);
    // The signal is held while this runs: it comes again, to what had it before, once this
    // returns (a fault, such as SIGSEGV, comes again from the instruction itself).
    ::sigaction(sig, &g_before[sig], nullptr);
    ::raise(sig);
}

void set_named(const std::string& path) {
    std::snprintf(g_named, sizeof g_named, "%s", path.c_str());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_named_live = 1;
}

void clear_named() {
    g_named_live = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Six letters that make a name nothing else uses, most likely at the first try.
std::string suffix() {
    static unsigned long long state = static_cast<unsigned long long>(::getpid()) << 32 ^
                                      static_cast<unsigned long long>(std::time(nullptr));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    state = state * 6364136223846793005ULL + 1442695040888963407ULL +
            static_cast<unsigned long long>(now.tv_nsec);
    std::string s;
    for (unsigned long long v = state >> 16; s.size() < 6; v /= 62) s += letters[v % 62];
    return s;
}

std::string hidden_name(const std::string& target) {
    return folder_of(target) + "/." + base_of(target).substr(0, TEMP_BASE_LIMIT) + ".zepra-";
}

// The path through which a descriptor's file can be given a name.
std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether the open file still has `name` (no other run has taken it away).
bool still_named(int fd, const std::string& name) {
    struct stat open_st {};
    struct stat named_st {};
    return system_calls().fstat(fd, &open_st) == 0 && open_st.st_nlink > 0 &&
           system_calls().lstat(name.c_str(), &named_st) == 0 && same_inode(open_st, named_st);
}

bool is_suffix_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ".NAME.zepra-XXXXXX": the form of hidden_name(), with six letters of suffix().
constexpr std::size_t SUFFIX_LENGTH = 6;
constexpr char MARK[] = ".zepra-";
constexpr std::size_t MARK_LENGTH = sizeof MARK - 1;

bool is_hidden_name(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n < 2 + MARK_LENGTH + SUFFIX_LENGTH || name[0] != '.') return false;
    const std::size_t mark = n - SUFFIX_LENGTH - MARK_LENGTH;
    if (std::memcmp(name + mark, MARK, MARK_LENGTH) != 0) return false;
    return std::all_of(name + n - SUFFIX_LENGTH, name + n, is_suffix_letter);
}

// Whether the file that the hidden name `name` stands in for has the owner `uid`.
bool owned_as_its_target(int dfd, const char* name, uid_t uid) {
    const std::size_t n = std::strlen(name);
    const std::string target(name + 1, n - 1 - MARK_LENGTH - SUFFIX_LENGTH);
    struct stat st {};
    return system_calls().fstatat(dfd, target.c_str(), &st, 0) == 0 && st.st_uid == uid;
}

int sync_folder(const std::string& folder) {
    const int dir = system_calls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    const int result = system_calls().fsync(dir) == 0 || errno == EINVAL ? 0 : errno;
    system_calls().close(dir);
    return result;
}

}  // namespace

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void handle_fatal_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    auto take = [](int sig) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
        if (now.sa_handler == on_fatal_signal) return;  // taken over already, by an earlier run
        g_before[sig] = now;
        struct sigaction mine {};
        mine.sa_handler = on_fatal_signal;
        sigemptyset(&mine.sa_mask);
        ::sigaction(sig, &mine, nullptr);
    };
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1,
                    SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS}) {
        take(sig);
    }
    // The signals that only some systems have.
#if defined(SIGSTKFLT)
    take(SIGSTKFLT);
#endif
#if defined(SIGPOLL)
    take(SIGPOLL);
#endif
#if defined(SIGPWR)
    take(SIGPWR);
#endif
#if defined(SIGRTMIN)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig);
#endif
}

namespace {

// The signals of handle_fatal_signals() that come from outside, not from the instruction that
// runs (those cannot be held back).
sigset_t held_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM,
                    SIGPROF}) {
        sigaddset(&set, sig);
    }
#if defined(SIGSTKFLT)
    sigaddset(&set, SIGSTKFLT);
#endif
#if defined(SIGPOLL)
    sigaddset(&set, SIGPOLL);
#endif
#if defined(SIGPWR)
    sigaddset(&set, SIGPWR);
#endif
#if defined(SIGRTMIN)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
    return set;
}

}  // namespace

void hold_signals() {
    const sigset_t set = held_set();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_signals() {
    const sigset_t set = held_set();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

int TempFile::create(const std::string& target, mode_t mode, bool replacing) {
    discard();
    m_target = target;
    m_replacing = replacing;
    const std::string folder = folder_of(target);
    remove_leftovers(folder);
#if defined(O_TMPFILE)
    const int unnamed = create_unnamed(folder, mode);
    if (unnamed != EOPNOTSUPP) return unnamed;  // a named file would meet the same refusal
    const int named = create_named(mode);
    // A folder that takes no new file at all (as /proc): a named file's ENOENT in a folder
    // that exists would hide that.
    struct stat st {};
    const bool folder_there = system_calls().stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return named == ENOENT && folder_there ? EOPNOTSUPP : named;
#endif
    return create_named(mode);
}

// 0 once the unnamed file is open and locked; the error, EOPNOTSUPP where the folder or
// the system has no unnamed files.
int TempFile::create_unnamed(const std::string& folder, mode_t mode) {
#if defined(O_TMPFILE)
    m_fd = system_calls().open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd < 0) return errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
    // The name comes through /proc; without it the file could not be given one.
    if (::access(fd_path(m_fd).c_str(), F_OK) != 0) {
        system_calls().close(m_fd);
        m_fd = -1;
        return EOPNOTSUPP;
    }
    // Nobody else can reach the file yet: the lock is had at once, before any name. A file
    // system that takes no locks (ENOLCK) refuses them to the removal of leftovers as well,
    // which then takes no file there for a leftover: the run goes on without.
    (void)system_calls().flock(m_fd, LOCK_EX | LOCK_NB);
    return 0;
#else
    (void)folder;
    (void)mode;
    return EOPNOTSUPP;
#endif
}

// The hidden name from the start. Between the file's making and its lock, another run's
// removal of leftovers may take it for one: then the lock is refused (EWOULDBLOCK), or the name
// is gone once the lock is had, and another name is made. A lock refused for another reason (a
// file system without locks) is gone on without, as for the unnamed file.
int TempFile::create_named(mode_t mode) {
    for (int tries = 0; tries < 100; ++tries) {
        // The name is live for the handlers before the file exists, so that no signal comes
        // between its making and their knowing of it.
        const std::string name = hidden_name(m_target) + suffix();
        set_named(name);
        m_fd = system_calls().open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            const int why = errno;
            clear_named();
            if (why == EEXIST) continue;
            return why;
        }
        m_named = name;
        const bool taken =
            system_calls().flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken) {
            if (still_named(m_fd, m_named)) {
                system_calls().fchmod(m_fd, mode);
                return 0;
            }
            // A look that failed: the file is likely still ours, and goes with us.
            struct stat open_st {};
            struct stat named_st {};
            if (system_calls().fstat(m_fd, &open_st) != 0 ||
                (system_calls().lstat(name.c_str(), &named_st) == 0 &&
                 same_inode(open_st, named_st))) {
                system_calls().unlink(name.c_str());
            }
        }
        // Else another run is removing it, as a leftover: that run unlinks it.
        clear_named();
        m_named.clear();
        system_calls().close(m_fd);
        m_fd = -1;
    }
    return EEXIST;
}

// Links the unnamed file as `name`, which must not exist. 0, or the error.
static int link_unnamed(int fd, const std::string& name) {
    if (system_calls().linkat(AT_FDCWD, fd_path(fd).c_str(), AT_FDCWD, name.c_str(),
                              AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

// Gives an unnamed file that replaces the target its hidden name. 0, or the error.
int TempFile::prepare_name() {
    if (m_fd < 0) return EBADF;
    if (!m_named.empty() || !m_replacing) return 0;
    int error = EEXIST;
    for (int tries = 0; error == EEXIST && tries < 100; ++tries) {
        std::string name = hidden_name(m_target) + suffix();
        set_named(name);
        error = link_unnamed(m_fd, name);
        if (error == 0)
            m_named = name;
        else
            clear_named();
    }
    return error;
}

int TempFile::finish(bool sync) {
    if (m_named.empty()) {
        // A new target is linked at once. One that has come since is replaced.
        const int linked = link_unnamed(m_fd, m_target);
        if (linked == EEXIST) {
            m_replacing = true;
            if (const int prepared = prepare_name(); prepared != 0) return fail(prepared);
        } else if (linked != 0) {
            return fail(linked);
        }
    }
    if (!m_named.empty()) {
        if (system_calls().rename(m_named.c_str(), m_target.c_str()) != 0) return fail(errno);
        clear_named();
        m_named.clear();
    }
    system_calls().close(m_fd);
    m_fd = -1;
    return sync ? sync_folder(folder_of(m_target)) : 0;
}

int TempFile::fail(int error) {
    discard();
    return error;
}

void TempFile::discard() {
    if (!m_named.empty()) {
        system_calls().unlink(m_named.c_str());
        clear_named();
        m_named.clear();
    }
    if (m_fd >= 0) system_calls().close(m_fd);
    m_fd = -1;
}

void remove_leftovers(const std::string& folder) {
    struct stat dir_st {};
    if (system_calls().stat(folder.c_str(), &dir_st) != 0) return;
    static std::vector<std::pair<dev_t, ino_t>> done;
    const std::pair<dev_t, ino_t> key{dir_st.st_dev, dir_st.st_ino};
    if (std::find(done.begin(), done.end(), key) != done.end()) return;
    done.push_back(key);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dfd = ::dirfd(dir);
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(dir)) {
        if (!is_hidden_name(e->d_name)) continue;
        struct stat st {};
        if (system_calls().fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // A privileged run gives its file the owner of the file it replaces.
        if (st.st_uid != me && !(me == 0 && owned_as_its_target(dfd, e->d_name, st.st_uid)))
            continue;
        int fd = system_calls().openat(
            dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0)
            fd = system_calls().openat(
                dfd, e->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) continue;
        struct stat held {};
        // A shared lock is refused while the run that made the file holds its own, and it
        // needs no write access (a file system may ask it for an exclusive one).
        if (system_calls().fstat(fd, &held) == 0 && same_inode(held, st) &&
            system_calls().flock(fd, LOCK_SH | LOCK_NB) == 0) {
            struct stat again {};
            if (system_calls().fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
                same_inode(again, st))
                system_calls().unlinkat(dfd, e->d_name, 0);
        }
        system_calls().close(fd);
    }
    ::closedir(dir);
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace zepra::strip
