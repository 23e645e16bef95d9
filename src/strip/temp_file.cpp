#include "strip/temp_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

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

bool g_refuse_unnamed = false;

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

int sync_folder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    const int result = ::fsync(dir) == 0 || errno == EINVAL ? 0 : errno;
    ::close(dir);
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

int TempFile::create(const std::string& target, mode_t mode) {
    discard();
    m_target = target;
#if defined(O_TMPFILE)
    const std::string folder = folder_of(target);
    if (!g_refuse_unnamed) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            // The name comes through /proc; without it the file could not be given one.
            const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
            if (::access(self.c_str(), F_OK) == 0) return 0;
            ::close(m_fd);
            m_fd = -1;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;  // a named file would meet the same refusal
        }
    }
#endif
    std::string path = hidden_name(target) + "XXXXXX";
    // The name is live for the handlers before the file exists, so that no signal comes
    // between its making and their knowing of it.
    set_named(path);
    m_fd = ::mkostemp(g_named, O_CLOEXEC);
    if (m_fd < 0) {
        const int why = errno;
        clear_named();
        return why;
    }
    m_named = g_named;
    ::fchmod(m_fd, mode);
    return 0;
}

// Links the unnamed file as `name`, which must not exist. 0, or the error.
int TempFile::link_unnamed(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

int TempFile::commit(bool sync) {
    if (m_fd < 0) return EBADF;
    int error = 0;
    if (m_named.empty()) {
        // A target that does not exist yet is linked at once; else the file takes a hidden
        // name first, which the rename then puts over the target in one step.
        error = link_unnamed(m_target);
        for (int tries = 0; error == EEXIST && tries < 100; ++tries) {
            std::string name = hidden_name(m_target) + suffix();
            set_named(name);
            error = link_unnamed(name);
            if (error == 0)
                m_named = name;
            else
                clear_named();
        }
        if (error == 0 && m_named.empty()) {
            ::close(m_fd);
            m_fd = -1;
            return sync ? sync_folder(folder_of(m_target)) : 0;
        }
    }
    if (error == 0 && ::rename(m_named.c_str(), m_target.c_str()) != 0) error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    clear_named();
    m_named.clear();
    ::close(m_fd);
    m_fd = -1;
    return sync ? sync_folder(folder_of(m_target)) : 0;
}

void TempFile::discard() {
    if (!m_named.empty()) {
        ::unlink(m_named.c_str());
        clear_named();
        m_named.clear();
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace zepra::strip

namespace zepra::strip::testing {

void refuse_unnamed_temp(bool refuse) { g_refuse_unnamed = refuse; }

}  // namespace zepra::strip::testing
