// zepra-strip: one conversion as START would run it right after the program starts, from a
// shell. The channels, the end-of-file rule and the filter are the program's own; what is
// added here is what a shell user needs: atomic replacement of OUTPUT, in-place conversion,
// refusal of INPUT and OUTPUT naming one file, errors that name the file, a check that writes
// nothing, and progress.

#include "strip/strip.h"

#include "frame/channels/channels.h"
#include "frame/conversion/driver.h"
#include "frame/number/number.h"
#include "frame/task/fpu.h"
#include "frame/task/runtime_error.h"
#include "platform/platform.h"
#include "program/byte_loop.h"
#include "program/filter.h"
#include "program/program_state.h"
#include "strip/line_ends.h"
#include "strip/options.h"
#include "strip/options_stage.h"
#include "strip/progress.h"
#include "strip/quote.h"
#include "strip/staged_rules.h"
#include "strip/temp_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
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

void complain(const std::string& subject, const std::string& what) {
    std::fprintf(stderr, "zepra-strip: %s%s%s\n", subject.c_str(), subject.empty() ? "" : ": ",
                 what.c_str());
}

std::string margin_subject(const std::string& margin) {
    return "margin " + quote_name(margin, true);
}

// The run-time error box of a batch run: one line on standard error that names the file the
// error concerns and, where the operating system gave one, its reason. A closed pipe on
// standard output is no error to report: the run ends by SIGPIPE, as other filters do.
class StderrBox : public ErrorBox {
public:
    StderrBox(Task& task, std::string input, std::string output, std::string margin,
              ProgressLine& progress)
        : m_task(task), m_input(std::move(input)), m_output(std::move(output)),
          m_margin(std::move(margin)), m_progress(progress) {}

    void show(const std::string& text) override {
        const ChannelState& c = m_task.channels;
        if (c.error_channel == OUTPUT_CHANNEL && c.error_os == EPIPE && m_output_is_pipe) {
            m_broken_pipe = true;
            return;
        }
        std::string subject = c.error_channel == INPUT_CHANNEL    ? m_input
                              : c.error_channel == OUTPUT_CHANNEL ? m_output
                              : m_task.last_error == 3            ? margin_subject(m_margin)
                                                                  : std::string();
        std::string what = text;
        if (!m_reason.empty())
            what += " (" + m_reason + ")";
        else if (c.error_os != 0)
            what += std::string(" (") + std::strerror(c.error_os) + ")";
        else if (m_task.last_error == -28)
            what += " (disk full)";
        else if (m_task.last_error == -12)
            what += std::string(" (") + std::strerror(ENOMEM) + ")";
        else if (m_task.last_error == 3)
            what += " (margin out of range)";
        m_progress.interrupt();
        complain(subject, what);
    }

    void output_is_pipe() { m_output_is_pipe = true; }
    // Our own reason, said in place of the operating system's.
    void set_reason(std::string reason) { m_reason = std::move(reason); }
    bool broken_pipe() const { return m_broken_pipe; }

private:
    Task& m_task;
    std::string m_input;
    std::string m_output;
    std::string m_margin;
    ProgressLine& m_progress;
    std::string m_reason;
    bool m_output_is_pipe = false;
    bool m_broken_pipe = false;
};

std::string display_name(const std::string& path, const char* standard) {
    return path == "-" ? std::string(standard) : quote_name(path);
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
        if (system_calls().lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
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

// What is said of an input that the channels' existence test does not find. The program's
// directory search skips folders and hidden names: a folder is said to be one, without the
// program's alert text, which would claim it is not there.
std::string not_found_text(const std::string& path) {
    struct stat st {};
    if (system_calls().stat(path.c_str(), &st) != 0) {
        return std::string(NOT_FOUND) + " (" + std::strerror(errno) + ")";
    }
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (base_of(path).rfind('.', 0) == 0) {
        return std::string(NOT_FOUND) + " (a name starting with a dot is not converted)";
    }
    return NOT_FOUND;
}

mode_t default_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A descriptor of our own until a channel takes it over.
class Handle {
public:
    explicit Handle(int fd) : m_fd(fd) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (m_fd >= 0) system_calls().close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0) system_calls().close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

StageSettings stage_settings(const Options& o) {
    return StageSettings{o.any_eol, o.tabs, o.ascii, o.line_end};
}

struct Job {
    std::string input;   // path, or "-"
    std::string output;  // path, or "-"; empty when checking
};

// What became of one job, as an exit status: 0 done (or nothing would change), 1 refused (or
// something would change), else a run-time error's code.
constexpr int DONE = 0;
constexpr int REFUSED = 1;

class Conversion {
public:
    Conversion(const Options& options, std::int32_t margin, const Job& job)
        : m_options(options), m_margin(margin), m_job(job),
          m_input_name(display_name(job.input, "standard input")),
          m_progress(m_input_name, show_progress(options, job)),
          m_box(m_task, m_input_name, display_name(job.output, "standard output"), options.margin,
                m_progress) {
        m_task.error_box = &m_box;
        fpu_init(m_task);
        conversion::set_startup_defaults(m_task.conv);
        m_task.channels.channel_capacity = STRIP_CAPACITY;
    }

    // The outcome; after a run-time error its exit code, the temporary file gone by then.
    // Memory that cannot be had is the program's error -12.
    int run() {
        try {
            return m_options.mode == Mode::check ? check() : convert();
        } catch (const ProcessExit& e) {
            m_temp.discard();
            return e.code;
        } catch (const std::bad_alloc&) {
            m_temp.discard();
            m_progress.interrupt();
            // Said without asking for more memory.
            std::fprintf(stderr, "zepra-strip: %s: %s\n", m_input_name.c_str(), OUT_OF_MEMORY_TEXT);
            return OUT_OF_MEMORY_STATUS;
        }
    }

    bool broken_pipe() const { return m_box.broken_pipe(); }
    bool left_alone() const { return m_left_alone; }

private:
    // Progress shows where it cannot land in the middle of the text: standard error is a
    // terminal, and the conversion's output is not that terminal.
    static bool show_progress(const Options& o, const Job& job) {
        if (o.progress != Progress::automatic || o.mode == Mode::check) {
            return o.progress == Progress::forced;
        }
        if (::isatty(STDERR_FILENO) == 0) return false;
        if (job.output != "-" || ::isatty(STDOUT_FILENO) == 0) return true;
        struct stat out {
        }, err{};
        return system_calls().fstat(STDOUT_FILENO, &out) != 0 ||
               system_calls().fstat(STDERR_FILENO, &err) != 0 || out.st_rdev != err.st_rdev;
    }

    // Takes the settings and looks at the input; false when it is refused (said already).
    bool look_at_input(struct stat* in_st) {
        conversion::ConversionVars& c = m_task.conv;
        c.L_CAR = m_options.line_end;
        c.X_C = m_options.margin;
        c.L_C1 = m_margin;
        *in_st = {};
        if (m_job.input == "-") {
            if (system_calls().fstat(STDIN_FILENO, in_st) != 0) *in_st = {};
            return true;
        }
        // A path longer than the channels take is refused; cut, it would name another file.
        if (m_job.input.size() > PATH_LIMIT) {
            channel_error(INPUT_CHANNEL, -24, ENAMETOOLONG);
        }
        if (!EXIST(m_job.input)) {
            complain(m_input_name, not_found_text(m_job.input));
            return false;
        }
        // What lstat says of a path that is no link is what stat would say.
        if (system_calls().lstat(m_job.input.c_str(), in_st) != 0) *in_st = {};
        m_input_is_link = S_ISLNK(in_st->st_mode);
        if (m_input_is_link && system_calls().stat(m_job.input.c_str(), in_st) != 0) *in_st = {};
        return true;
    }

    int check() {
        struct stat in_st {};
        if (!look_at_input(&in_st)) return REFUSED;
        fit_buffers(in_st);
        open_input();
        const CheckCounts counts = check_input(m_task, stage_settings(m_options));
        CLOSE(m_task, INPUT_CHANNEL);
        std::printf("%s: %s\n", m_input_name.c_str(),
                    check_report(counts, stage_settings(m_options)).c_str());
        std::fflush(stdout);
        return counts.unchanged() ? DONE : REFUSED;
    }

    int convert() {
        struct stat in_st {};
        if (!look_at_input(&in_st)) return REFUSED;
        // In place, a file that its conversion would give back as it is stays untouched. One
        // that the first read takes whole is known so before anything is made for writing.
        const bool input_open = m_options.mode == Mode::in_place && S_ISREG(in_st.st_mode);
        if (input_open) {
            fit_buffers(in_st);
            open_input();
            if (same_at_first_look(in_st.st_size)) {
                CLOSE(m_task, INPUT_CHANNEL);
                return leave_alone();
            }
        }
        if (!look_at_output(in_st)) return REFUSED;
        if (!input_open) {
            fit_buffers(in_st);
            open_input();
        }
        open_output();
        const Looks looks =
            run_filter(S_ISREG(in_st.st_mode) ? static_cast<std::int64_t>(in_st.st_size) : -1);
        CLOSE(m_task, INPUT_CHANNEL);
        // The output is put in place only when closing it, too, went well: a file system may
        // report a failed write only there.
        if (const int closing = close_reporting(m_task, OUTPUT_CHANNEL);
            closing != 0 && m_out.on_disk) {
            write_error(closing);
        }
        return finish(in_st, looks);
    }

    // Whether the first read takes the whole file, and its conversion is the file itself.
    bool same_at_first_look(off_t length) {
        const std::span<const std::uint8_t> first = input_data(m_task, INPUT_CHANNEL);
        SameWatch same(m_options.line_end, m_task.conv.L_C1);
        same.look(first);
        same.end(unread_bytes(m_task, INPUT_CHANNEL) - first.size());
        return same.same() && static_cast<off_t>(first.size()) == length;
    }

    // Where the output goes: this process's own descriptor, a device written directly, or a
    // temporary file beside the target that takes its name at the end.
    struct Output {
        int fd = -1;         // standard output, or another of this process's open files
        std::string target;  // the path written, when fd is -1
        struct stat st {};
        bool exists = false;
        bool on_disk = false;  // a file on disk whose failed close is an error
        int sync_fd = -1;      // what --sync flushes when it is no temporary file
    };

    // Looks at the output before it is opened; false when it is refused (said already).
    bool look_at_output(const struct stat& in_st) {
        const bool in_place = m_options.mode == Mode::in_place;
        const std::string& output = m_job.output;
        if (output != "-" && output.size() > PATH_LIMIT) {
            channel_error(OUTPUT_CHANNEL, -24, ENAMETOOLONG);
        }
        // Standard output, or another of this process's open files named by a path: written
        // through its descriptor, taken now, before the input's open can reuse its number. In
        // place, a file is always replaced through its real name.
        m_out.fd = output == "-" ? STDOUT_FILENO : in_place ? -1 : own_descriptor(output);
        if (m_out.fd >= 0) {
            m_out_handle.reset(system_calls().dup(m_out.fd));
            if (m_out_handle.get() < 0) channel_error(OUTPUT_CHANNEL, -24, errno);
        }
        if (in_place && !m_input_is_link && in_st.st_ino != 0) {
            m_out.target = output;  // the file itself, which lstat has seen
        } else if (m_out.fd < 0 && !resolve_links(output, &m_out.target)) {
            channel_error(OUTPUT_CHANNEL, -24, ELOOP);
        }
        // In place the file is its own output, and what stat said of it holds for its target.
        if (in_place && in_st.st_ino != 0) {
            m_out.st = in_st;
            m_out.exists = true;
        } else {
            m_out.exists = m_out.fd >= 0
                               ? system_calls().fstat(m_out_handle.get(), &m_out.st) == 0
                               : system_calls().stat(m_out.target.c_str(), &m_out.st) == 0;
        }
        if (in_place && m_out.exists && !S_ISREG(m_out.st.st_mode)) {
            complain(m_input_name, "is not a regular file; nothing written");
            return false;
        }
        if (!in_place && m_out.exists && in_st.st_ino != 0 && same_inode(in_st, m_out.st) &&
            S_ISREG(in_st.st_mode)) {
            complain(m_input_name, "is the same file as " +
                                       display_name(output, "standard output") +
                                       "; nothing written");
            return false;
        }
        if (m_out.exists && (S_ISFIFO(m_out.st.st_mode) || S_ISSOCK(m_out.st.st_mode))) {
            m_box.output_is_pipe();
        }
        return true;
    }

    void open_output() {
        if (m_out.fd >= 0) {
            open_descriptor('o', OUTPUT_CHANNEL, m_out_handle.release());
            m_out.on_disk = m_out.exists && S_ISREG(m_out.st.st_mode);
            if (m_out.on_disk) m_out.sync_fd = m_out.fd;
        } else if (m_out.exists && !S_ISREG(m_out.st.st_mode)) {
            // A device or a FIFO is written directly; there is nothing to rename over.
            OPEN(m_task, "o", OUTPUT_CHANNEL, m_out.target, 128);
        } else {
            // The name is one the channels could open: no wildcards.
            if (m_job.output.find_first_of("?*") != std::string::npos) {
                channel_error(OUTPUT_CHANNEL, -24, ENOENT);
            }
            // Replacing a file is no way around its protection: a file that could not be
            // opened for writing is not written.
            if (m_out.exists &&
                ::faccessat(AT_FDCWD, m_out.target.c_str(), W_OK, AT_EACCESS) != 0) {
                channel_error(OUTPUT_CHANNEL, -24, errno);
            }
            open_temp(m_out.target, m_out.exists ? &m_out.st : nullptr);
            m_out.on_disk = true;
        }
    }

    // What was seen of the input on its way through the filter.
    struct Looks {
        bool joined = false;  // its lines were all joined
        bool same = false;    // its conversion is the input itself
    };

    // The options' stage and the rules, with a look at the input's line ends on the way and,
    // in place, at whether the conversion gives the file back as it is.
    class WatchedRules final : public ByteFilter {
    public:
        WatchedRules(const conversion::ConversionVars& c, const Options& o)
            : m_rules(c, stage_settings(o)), m_line_ends(o.line_end), m_same(o.line_end, c.L_C1),
              m_in_place(o.mode == Mode::in_place) {}
        Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
            const Filtered f = m_rules.filter(in, out);
            m_line_ends.look(in.first(f.taken));
            if (m_in_place) m_same.look(in.first(f.taken));
            return f;
        }
        std::size_t growth() const override { return m_rules.growth(); }
        Looks looks(std::size_t unread) {
            m_same.end(unread);
            return {m_line_ends.joined(), m_in_place && m_same.same()};
        }

    private:
        StagedRules m_rules;
        LineEndWatch m_line_ends;
        SameWatch m_same;
        bool m_in_place;
    };

    // The progress line, told of every stretch converted.
    class ProgressSteps final : public ConversionObserver {
    public:
        ProgressSteps(ProgressLine& line, std::int64_t length) : m_line(line), m_length(length) {}
        void converted(std::uint64_t bytes) override { m_line.step(bytes, m_length); }

    private:
        ProgressLine& m_line;
        std::int64_t m_length;
    };

    // Converts channel #1 into channel #2.
    Looks run_filter(std::int64_t length) {
        WatchedRules filter(m_task.conv, m_options);
        ProgressSteps steps(m_progress, length);
        // The platform's shut-down is not a shell command's: its signals are its own, and the
        // run goes on to the end of the input.
        ConversionOutcome r;
        do {
            r = run_conversion(m_task, INPUT_CHANNEL, OUTPUT_CHANNEL, filter, steps);
        } while (r.cut_short);
        return filter.looks(r.unread);
    }

    // A converted output, closed: left alone in place when nothing changed, refused when its
    // lines were joined in place, else put in place (with the input's time and flushed to the
    // disk when asked).
    int finish(const struct stat& in_st, const Looks& looks) {
        const bool in_place = m_options.mode == Mode::in_place;
        if (in_place && S_ISREG(in_st.st_mode) && looks.same) {
            m_temp.discard();
            return leave_alone();
        }
        const bool joined = looks.joined && !m_options.any_eol;
        if (joined && in_place && !m_options.force) {
            m_temp.discard();
            m_progress.interrupt();
            complain(m_input_name, joined_reason(m_options.line_end) +
                                       "; left as it was (--any-eol keeps its lines, --force "
                                       "joins them)");
            return REFUSED;
        }
        if (m_temp.fd() >= 0) {
            if (m_options.keep_date && S_ISREG(in_st.st_mode)) {
                const timespec times[2] = {in_st.st_atim, in_st.st_mtim};
                system_calls().futimens(m_temp.fd(), times);
            }
            if (m_options.sync && system_calls().fsync(m_temp.fd()) != 0) write_error(errno);
            const int why =
                m_temp.commit(m_options.sync, [&] { return !in_place || input_unchanged(); });
            if (why == ECANCELED) {
                m_progress.interrupt();
                complain(
                    m_input_name,
                    m_look_error == 0
                        ? "was changed while it was converted; left as it was"
                        : std::string("cannot be looked at again to see that it is unchanged (") +
                              std::strerror(m_look_error) + "); left as it was");
                return REFUSED;
            }
            if (why != 0) channel_error(OUTPUT_CHANNEL, -24, why);
        } else if (m_options.sync && m_out.sync_fd >= 0 &&
                   system_calls().fsync(m_out.sync_fd) != 0 && errno != EINVAL) {
            write_error(errno);
        }
        m_progress.done();
        if (joined) {
            complain(m_input_name,
                     "warning: " + joined_reason(m_options.line_end) + " (--any-eol keeps them)");
        }
        return DONE;
    }

    // A file smaller than the channels' buffers gets buffers of its size, a page at least:
    // many small files are read and written with less memory to clear and give back. (Its
    // output may be longer; the channel then writes it in more than one piece.)
    void fit_buffers(const struct stat& in_st) {
        if (!S_ISREG(in_st.st_mode) || in_st.st_size >= static_cast<off_t>(STRIP_CAPACITY)) return;
        const auto size = static_cast<std::uint32_t>(in_st.st_size) + 1;
        m_task.channels.channel_capacity = std::max<std::uint32_t>(4096, (size + 4095) & ~4095u);
    }

    // In place, a file whose conversion is the file itself: not written, its time, inode and
    // links as they were.
    int leave_alone() {
        m_left_alone = true;
        m_progress.done("unchanged, left as it was");
        return DONE;
    }

    void open_input() {
        if (m_job.input != "-") {
            OPEN(m_task, "i", INPUT_CHANNEL, m_job.input, 128);
            if (m_options.mode == Mode::in_place) watch_input();
            return;
        }
        open_descriptor('i', INPUT_CHANNEL, system_calls().dup(STDIN_FILENO));
    }

    // In place, the file is replaced only if it is still what was read: a writer that went on
    // writing to it while it was converted (a log, say) would lose what it wrote. What was
    // opened is looked at through a descriptor of its own, which outlives the channel.
    void watch_input() {
        const ChannelBlock* block = open_block(m_task.channels, INPUT_CHANNEL);
        m_watched.reset(block != nullptr ? system_calls().dup(block->handle) : -1);
        if (m_watched.get() < 0 || system_calls().fstat(m_watched.get(), &m_read_st) != 0) {
            channel_error(INPUT_CHANNEL, -24, errno);
        }
    }

    // The file at the path is still the one opened, with its size and change time as they
    // were when it was opened.
    // A look that fails keeps the file too, and says why.
    bool input_unchanged() {
        struct stat now {};
        struct stat named {};
        if (system_calls().fstat(m_watched.get(), &now) != 0 ||
            system_calls().stat(m_job.input.c_str(), &named) != 0) {
            m_look_error = errno;
            return false;
        }
        return same_inode(now, named) && now.st_size == m_read_st.st_size &&
               now.st_ctim.tv_sec == m_read_st.st_ctim.tv_sec &&
               now.st_ctim.tv_nsec == m_read_st.st_ctim.tv_nsec;
    }

    // A descriptor of this process (standard input or output, a temporary file) opened on a
    // channel, as a handle of the file services; one that could not be had is run-time error
    // -24, as a failed open.
    void open_descriptor(char mode, int channel, int fd) {
        const platform::dos::Result h = platform::dos::adopt_descriptor(fd);
        if (!h.ok) channel_error(channel, -24, h.error);
        open_on_handle(m_task, mode, channel, static_cast<int>(h.value));
    }

    [[noreturn]] void channel_error(int channel, int number, int os_error) {
        zepra::channel_error(m_task, channel, number, os_error);
    }

    // Writing the output failed where the channels could not see it: -28 for a full disk,
    // else -13.
    [[noreturn]] void write_error(int os_error) {
        channel_error(OUTPUT_CHANNEL, os_error == ENOSPC || os_error == EDQUOT ? -28 : -13,
                      os_error);
    }

    // The temporary file in the target's folder, so that it is put in place within one file
    // system. In place of a file that exists it takes that file's owner (where we may give
    // it) and permission bits.
    void open_temp(const std::string& target, const struct stat* existing) {
        const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : default_mode();
        if (const int why = m_temp.create(target, mode, existing != nullptr); why != 0) {
            if (why == EOPNOTSUPP) {
                m_box.set_reason(quote_name(folder_of(target)) +
                                 " takes no new files: " + std::strerror(why));
            }
            channel_error(OUTPUT_CHANNEL, -24, why);
        }
        const int fd = system_calls().dup(m_temp.fd());
        if (fd < 0) channel_error(OUTPUT_CHANNEL, -24, errno);
        if (existing != nullptr) {
            if (system_calls().fchown(fd, existing->st_uid, existing->st_gid) != 0) {
                (void)system_calls().fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
            }
            // A new owner takes the set-user-ID bits away; they are given back where allowed.
            (void)system_calls().fchmod(fd, mode);
        }
        open_descriptor('o', OUTPUT_CHANNEL, fd);
    }

    const Options& m_options;
    std::int32_t m_margin;  // L_C1 of the margin text
    Job m_job;
    std::string m_input_name;
    Handle m_watched{-1};
    struct stat m_read_st {};
    int m_look_error = 0;
    TempFile m_temp;
    Output m_out;
    Handle m_out_handle{-1};
    Program m_task;
    ProgressLine m_progress;
    StderrBox m_box;
    bool m_input_is_link = false;
    bool m_left_alone = false;
};

// The margin text is a number that fits 32 bits: a text without any number is a usage
// error (the number rules would read it as 0 and break every line), one outside 32 bits is
// run-time error 3. Nothing, with the margin in `value`, or the exit status.
std::optional<int> check_margin(const std::string& margin, std::int32_t* value) {
    struct MarginBox : ErrorBox {
        explicit MarginBox(std::string text) : m_text(std::move(text)) {}
        void show(const std::string& text) override {
            complain(margin_subject(m_text), text + " (margin out of range)");
        }
        std::string m_text;
    } box(margin);
    Task task;
    task.error_box = &box;
    fpu_init(task);
    try {
        const std::optional<long double> number = number_value(task, margin);
        if (!number) {
            complain("", margin_subject(margin) +
                             " holds no number; the margin takes a decimal number (60, 1.5E1) "
                             "or one in base 16 ($3C, &H3C), 2 (%111100, &X111100) or 8 "
                             "(&O74, &Q74) (try 'zepra-strip --help')");
            return 2;
        }
        *value = truncate_to_long(task, *number);
    } catch (const ProcessExit& e) {
        return e.code;
    }
    return std::nullopt;
}

// A closed pipe on standard output ends the run as the signal ends other filters.
[[noreturn]] void end_by_broken_pipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);
}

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
    handle_fatal_signals();
    std::int32_t margin = 0;
    if (std::optional<int> bad = check_margin(o.margin, &margin)) return *bad;

    std::vector<Job> jobs;
    if (o.mode == Mode::convert) {
        jobs.push_back(Job{o.files[0], o.files[1]});
    } else {
        for (const std::string& f : o.files) {
            jobs.push_back(Job{f, o.mode == Mode::in_place ? f : std::string()});
        }
    }
    // A FILE that fails does not keep the others from being converted; the status is the
    // first run-time error's exit code, else 1 when a FILE was refused (or would change).
    int status = DONE;
    int failed = 0;
    std::size_t converted = 0;
    std::size_t left_alone = 0;
    for (const Job& job : jobs) {
        // What the last file's commit held back ends the run here, before this file.
        release_signals();
        Conversion conversion(o, margin, job);
        const int outcome = conversion.run();
        if (conversion.broken_pipe()) end_by_broken_pipe();
        if (outcome == REFUSED)
            status = REFUSED;
        else if (outcome != DONE && failed == 0)
            failed = outcome;
        if (outcome == DONE) ++(conversion.left_alone() ? left_alone : converted);
    }
    // In place, where progress would show: what became of the files, in one line.
    if (o.mode == Mode::in_place &&
        (o.progress == Progress::forced ||
         (o.progress == Progress::automatic && ::isatty(STDERR_FILENO) != 0))) {
        const std::size_t others = jobs.size() - converted - left_alone;
        std::string line = "zepra-strip: " + std::to_string(converted) + " converted, " +
                           std::to_string(left_alone) + " unchanged and left as they were";
        if (others > 0) line += ", " + std::to_string(others) + " not converted";
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return failed != 0 ? failed : status;
}

}  // namespace zepra::strip
