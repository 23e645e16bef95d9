// zepra-strip: one conversion as START would run it right after the program starts, from a
// shell. The channels, the end-of-file rule and the filter are the program's own; what is
// added here is what a shell user needs: atomic replacement of OUTPUT, in-place conversion,
// refusal of INPUT and OUTPUT naming one file, errors that name the file, and progress.

#include "strip/strip.h"

#include "frame/task/fpu.h"
#include "frame/task/runtime_error.h"
#include "program/byte_loop.h"
#include "program/program_state.h"
#include "frame/channels/channels.h"
#include "program/filter.h"
#include "frame/number/number.h"
#include "platform/dos/dos.h"
#include "strip/options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zepra::strip {

namespace {

using conversion::INPUT_CHANNEL;
using conversion::OUTPUT_CHANNEL;

constexpr const char* NOT_FOUND = "File NOT Found - Fatal Error!";
// 64 KiB keeps both buffers in the processor cache; no result depends on the size.
constexpr std::uint32_t STRIP_CAPACITY = 64 * 1024;
// How much is converted between looks at the clock: one buffer, so that a slow source (a pipe
// fed over minutes) shows progress as soon as a buffer's worth has come after the first second.
constexpr std::uint64_t PROGRESS_STEP = STRIP_CAPACITY;
// A temporary file's name holds at most this much of the target's name, so that the dot and
// the suffix still fit in a name (255 bytes) when the target's name is long.
constexpr std::size_t TEMP_BASE_LIMIT = 200;

// The temporary file that a signal must not leave behind.
char g_temp_path[PATH_MAX + 64];
volatile std::sig_atomic_t g_temp_live = 0;

extern "C" void on_fatal_signal(int sig) {
    if (g_temp_live) ::unlink(g_temp_path);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void set_temp(const std::string& path) {
    std::snprintf(g_temp_path, sizeof g_temp_path, "%s", path.c_str());
    g_temp_live = 1;
}

void drop_temp() {
    if (g_temp_live) ::unlink(g_temp_path);
    g_temp_live = 0;
}

void complain(const std::string& subject, const std::string& what) {
    std::fprintf(stderr, "zepra-strip: %s%s%s\n", subject.c_str(), subject.empty() ? "" : ": ",
                 what.c_str());
}

// The run-time error box of a batch run: one line on standard error that names the file the
// error concerns and, where the operating system gave one, its reason.
class StderrBox : public ErrorBox {
public:
    StderrBox(Task& task, std::string input, std::string output, std::string margin)
        : m_task(task), m_input(std::move(input)), m_output(std::move(output)),
          m_margin(std::move(margin)) {}

    void show(const std::string& text) override {
        const conversion::ChannelState& c = m_task.channels;
        std::string subject = c.error_channel == INPUT_CHANNEL    ? m_input
                              : c.error_channel == OUTPUT_CHANNEL ? m_output
                              : m_task.last_error == 3            ? "margin '" + m_margin + "'"
                                                                  : std::string();
        std::string what = text;
        if (c.error_os != 0) what += std::string(" (") + std::strerror(c.error_os) + ")";
        else if (m_task.last_error == -28) what += " (disk full)";
        if (m_progress_shown) std::fputc('\n', stderr);
        complain(subject, what);
    }

    void progress_shown() { m_progress_shown = true; }

private:
    Task& m_task;
    std::string m_input;
    std::string m_output;
    std::string m_margin;
    bool m_progress_shown = false;
};

std::string display_name(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the symbolic link at `link` points, as a path usable from here; empty when it cannot
// be read.
std::string link_target(const std::string& link) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::string();
    target[n] = '\0';
    if (target[0] == '/') return target;
    auto slash = link.rfind('/');
    return (slash == std::string::npos ? std::string() : link.substr(0, slash + 1)) + target;
}

// Follows the chain of symbolic links from `path`, looking at each path on the way (the first
// one too) with `stop`. Returns the path where `stop` said yes or the chain ended (also at a
// last link that points at a file that does not exist yet); nothing for a chain that does not
// end (a loop).
template <class Stop>
std::optional<std::string> follow_links(const std::string& path, Stop stop) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        if (stop(p)) return p;
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string next = link_target(p);
        if (next.empty()) return p;
        p = next;
    }
    return std::nullopt;
}

// The path that is really written. False for a chain of links that does not end.
bool resolve_links(const std::string& path, std::string* resolved) {
    std::optional<std::string> p = follow_links(path, [](const std::string&) { return false; });
    if (p) *resolved = *p;
    return p.has_value();
}

// The descriptor that a path names when it is one of this process's own open files
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one of them), or -1. Such a path is
// written through the descriptor, as "-" is: following the link instead would reach a pipe's
// made-up name, or replace the file that the shell opened (for appending, say) with a new one.
int own_descriptor(const std::string& path) {
    const std::string own_fds = "/proc/" + std::to_string(::getpid()) + "/fd";
    auto names_own_fd = [&](const std::string& p) {
        const std::string name = base_of(p);
        char real[PATH_MAX];
        return !name.empty() && name.size() < 8 &&
               name.find_first_not_of("0123456789") == std::string::npos &&
               ::realpath(folder_of(p).c_str(), real) != nullptr && own_fds == real;
    };
    std::optional<std::string> p = follow_links(path, names_own_fd);
    return p && names_own_fd(*p) ? std::stoi(base_of(*p)) : -1;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor of our own until a channel takes it over.
class Handle {
public:
    explicit Handle(int fd) : m_fd(fd) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

struct Job {
    std::string input;    // path, or "-"
    std::string output;   // path, or "-"
    bool in_place = false;
};

enum class Outcome { done, refused };

class Conversion {
public:
    Conversion(const Options& options, const Job& job)
        : m_options(options), m_job(job),
          m_box(m_task, display_name(job.input),
                job.output == "-" ? std::string("standard output") : job.output,
                options.margin) {
        m_task.error_box = &m_box;
        fpu_init(m_task);
        conversion::set_startup_defaults(m_task.conv);
        m_task.channels.channel_capacity = STRIP_CAPACITY;
    }

    // Returns the outcome, or lets ProcessExit through after a run-time error (the temporary
    // file is gone by then).
    Outcome run() {
        try {
            return convert();
        } catch (const ProcessExit&) {
            drop_temp();
            throw;
        }
    }

private:
    Outcome convert() {
        conversion::ConversionVars& c = m_task.conv;
        c.L_CAR = m_options.line_end;
        c.X_C = m_options.margin;
        c.L_C1 = conversion::margin_value(m_task, c.X_C);

        // The channels cut a long path after 240 characters; the checks below look at the
        // files that the channels will really open.
        const std::string input = m_job.input == "-" ? m_job.input : conversion::cut_path(m_job.input);
        const std::string output = m_job.output == "-" ? m_job.output : conversion::cut_path(m_job.output);

        struct stat in_st {};
        bool from_stdin = input == "-";
        if (from_stdin) {
            if (::fstat(STDIN_FILENO, &in_st) != 0) in_st = {};
        } else {
            if (!conversion::EXIST(input)) {
                complain(m_job.input, NOT_FOUND);
                return Outcome::refused;
            }
            if (::stat(input.c_str(), &in_st) != 0) in_st = {};
        }

        // Standard output, or another of this process's open files named by a path: written
        // through its descriptor, taken now, before the input's open can reuse its number. In
        // place, a file is always replaced through its real name.
        const int out_fd = output == "-"   ? STDOUT_FILENO
                           : m_job.in_place ? -1
                                            : own_descriptor(output);
        Handle out_handle(out_fd >= 0 ? ::dup(out_fd) : -1);
        if (out_fd >= 0 && out_handle.get() < 0) output_error(errno);
        std::string target;
        if (out_fd < 0 && !resolve_links(output, &target)) output_error(ELOOP);
        struct stat out_st {};
        bool out_exists = false;
        if (out_fd >= 0) {
            out_exists = ::fstat(out_handle.get(), &out_st) == 0;
        } else {
            out_exists = ::stat(target.c_str(), &out_st) == 0;
        }
        if (m_job.in_place && out_exists && !S_ISREG(out_st.st_mode)) {
            complain(m_job.input, "is not a regular file; nothing written");
            return Outcome::refused;
        }
        if (!m_job.in_place && out_exists && in_st.st_ino != 0 && same_file(in_st, out_st) &&
            S_ISREG(in_st.st_mode)) {
            complain(display_name(m_job.input),
                     "is the same file as " + (output == "-" ? std::string("standard output")
                                                             : m_job.output) +
                         "; nothing written");
            return Outcome::refused;
        }

        if (from_stdin) {
            conversion::open_on_handle(m_task, 'i', INPUT_CHANNEL, ::dup(STDIN_FILENO));
        } else {
            conversion::OPEN(m_task, "i", INPUT_CHANNEL, input, 128);
        }
        std::int64_t length = from_stdin ? (S_ISREG(in_st.st_mode) ? in_st.st_size : -1)
                                         : static_cast<std::int64_t>(in_st.st_size);

        std::string temp;
        if (out_fd >= 0) {
            const int fd = out_handle.release();
            conversion::open_on_handle(m_task, 'o', OUTPUT_CHANNEL, fd);
            m_report_close = out_exists && S_ISREG(out_st.st_mode);
            write_behind(fd);
        } else if (out_exists && !S_ISREG(out_st.st_mode)) {
            // A device or a FIFO is written directly; there is nothing to rename over.
            conversion::OPEN(m_task, "o", OUTPUT_CHANNEL, target, 128);
        } else {
            // The name is one the channels could open: no wildcards.
            if (output.find_first_of("?*") != std::string::npos) output_error(ENOENT);
            // Replacing a file is no way around its protection: a file that could not be
            // opened for writing is not written.
            if (out_exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
                output_error(errno);
            }
            temp = open_temp(target, out_exists ? &out_st : nullptr);
        }

        run_loop(length);
        conversion::CLOSE(m_task, INPUT_CHANNEL);
        // The temporary file goes in place only when closing it, too, went well: a file
        // system may report a failed write only there.
        if (const int closing = conversion::close_reporting(m_task, OUTPUT_CHANNEL);
            closing != 0 && (!temp.empty() || m_report_close)) {
            m_task.channels.error_channel = OUTPUT_CHANNEL;
            m_task.channels.error_os = closing;
            // A write that met a full disk may be heard of only here.
            raise_error(m_task, closing == ENOSPC || closing == EDQUOT ? -28 : -13);
        }

        if (!temp.empty()) {
            if (::rename(temp.c_str(), target.c_str()) != 0) {
                const int why = errno;
                drop_temp();
                output_error(why);
            }
            g_temp_live = 0;
        }
        return Outcome::done;
    }

    // The output cannot be opened, created or put in place: run-time error -24, as OPEN
    // raises it, with the operating system's reason.
    [[noreturn]] void output_error(int os_error) {
        m_task.channels.error_channel = OUTPUT_CHANNEL;
        m_task.channels.error_os = os_error;
        raise_error(m_task, -24);
    }

    // A file on disk is written from a thread of its own while the conversion goes on: the
    // writes are the same, and a failed one is reported at a later write or at the close,
    // which ends the run as it would have. (The file services leave pipes and devices as
    // they are, so that what reads them sees each buffer at once.)
    static void write_behind(int fd) { (void)platform::dos::start_write_behind(fd); }

    static mode_t default_mode() {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }

    // A new file beside the target, so that the rename stays on one file system. It starts
    // with a dot: the program's own directory search does not see it. In place of a file that
    // exists it takes that file's owner (where we may give it) and permission bits.
    std::string open_temp(const std::string& target, const struct stat* existing) {
        std::string folder = folder_of(target);
        std::string path =
            folder + "/." + base_of(target).substr(0, TEMP_BASE_LIMIT) + ".zepra-XXXXXX";
        int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) output_error(errno);
        set_temp(path);
        if (existing != nullptr) {
            if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
                (void)::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
            }
        }
        ::fchmod(fd, existing != nullptr ? (existing->st_mode & 07777) : default_mode());
        conversion::open_on_handle(m_task, 'o', OUTPUT_CHANNEL, fd);
        write_behind(fd);
        m_report_close = true;
        return path;
    }

    void run_loop(std::int64_t length) {
        bool terminal = ::isatty(STDERR_FILENO) != 0;
        auto start = std::chrono::steady_clock::now();
        std::uint64_t done = 0;
        std::size_t shown = 0;  // length of the progress line on the terminal, 0: none yet
        std::string last_line;
        const std::string name = display_name(m_job.input);
        auto show = [&](const std::string& line) {
            // Spaces cover what a longer line before it left behind.
            std::fprintf(stderr, "\r%s%*s", line.c_str(),
                         static_cast<int>(shown > line.size() ? shown - line.size() : 0), "");
            shown = std::max(shown, line.size());
            m_box.progress_shown();
        };
        for (;;) {
            conversion::ConvertResult r = conversion::convert_bytes(m_task, PROGRESS_STEP);
            done += r.bytes;
            if (r.at_end) break;
            if (!terminal) continue;
            auto elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed < std::chrono::seconds(1)) continue;
            char figure[32];
            if (length > 0) {
                std::snprintf(figure, sizeof figure, "%3d%%",
                              static_cast<int>(done * 100 / static_cast<std::uint64_t>(length)));
            } else if (done < (1u << 20)) {
                std::snprintf(figure, sizeof figure, "%llu KiB",
                              static_cast<unsigned long long>(done >> 10));
            } else {
                std::snprintf(figure, sizeof figure, "%llu MiB",
                              static_cast<unsigned long long>(done >> 20));
            }
            std::string line = "zepra-strip: " + name + ": " + figure;
            if (line != last_line) show(line);  // the terminal already shows it otherwise
            last_line = std::move(line);
        }
        if (shown > 0) {
            show("zepra-strip: " + name + ": done");
            std::fputc('\n', stderr);
        }
    }

    const Options& m_options;
    Job m_job;
    bool m_report_close = false;  // the output is a file on disk, whose failed close is an error
    Program m_task;
    StderrBox m_box;
};

}  // namespace

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parse_options(args);
    if (!parsed.ok) {
        complain("", parsed.error + " (try 'zepra-strip --help')");
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (o.version) {
        std::puts("zepra-strip 1.00S (ZEPRA 1.00S conversion rules)");
        return 0;
    }

    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, not a silent death
    // Past a file-size limit a write fails and is reported, instead of the signal ending the
    // run with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every signal whose default ends the process, and that can be caught, removes the
    // temporary file first; the process then ends by the signal as it would have.
    // (The profiling timers' signals are left to a profiler.)
    // A signal the caller ignores (nohup, a trap '') stays ignored.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPOLL}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        std::signal(sig, on_fatal_signal);
    }

    std::vector<Job> jobs;
    if (o.in_place) {
        for (const std::string& f : o.files) jobs.push_back(Job{f, f, true});
    } else {
        jobs.push_back(Job{o.files[0], o.files[1], false});
    }
    // A FILE that fails does not keep the others from being converted; the status is the
    // first run-time error's exit code, else 1 when a FILE was refused.
    int status = 0;
    int failed = 0;
    for (const Job& job : jobs) {
        try {
            Conversion conversion(o, job);
            if (conversion.run() == Outcome::refused) status = 1;
        } catch (const ProcessExit& e) {
            if (failed == 0) failed = e.code;
            // A margin that is no 32-bit number (error 3) concerns no one file: every other
            // FILE would fail the same way.
            if (e.code == 3) break;
        }
    }
    return failed != 0 ? failed : status;
}

}  // namespace zepra::strip
