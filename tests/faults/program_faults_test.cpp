// The program under failing file services, shut down in the middle of a run, and given one
// file as input and output. Each session is the whole program on the headless screen, driven
// by a replay script, in a child process of its own (the fault is injected there, before the
// program starts). The files must hold exactly what the rules say was written.

#include "fault_fixture.h"
#include "frame/task/task.h"
#include "platform/kernel/kernel.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/screen/shutdown_signals.h"
#include "program/program.h"
#include "support/rules_model.h"
#include "support/system_call_faults.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zepra::faults {
namespace {

using platform::dos::testing::Fault;
using platform::dos::testing::Operation;

constexpr std::size_t BLOCK = 2048;

// Starts the program with `script` in the scratch folder, in a child process; `arm` runs in
// the child first.
pid_t start_session(
    const ScratchDir& dir, const std::string& script, const std::function<void()>& arm = [] {}) {
    dir.write("session.replay", script);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.root().c_str()) != 0) _exit(90);
        // What the replay says goes to stderr.txt beside the script, for the test to read.
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0) _exit(91);
        arm();
        int code = platform::screen::run_replay("session.replay", [] {
            Program task;
            return run_program(task);
        });
        std::fflush(nullptr);
        _exit(code);
    }
    return pid;
}

// The session's exit code; -1 for a session ended by a signal, -2 for one that did not end
// within a minute (it is killed).
int wait_for(pid_t pid) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int run_session(
    const ScratchDir& dir, const std::string& script, const std::function<void()>& arm = [] {}) {
    return wait_for(start_session(dir, script, arm));
}

bool windows_have_text(const std::vector<platform::host::WindowInfo>& windows,
                       const std::string& text) {
    for (const auto& w : windows)
        if (w.text.find(text) != std::string::npos || windows_have_text(w.children, text))
            return true;
    return false;
}

// How a shut-down is asked for: a signal the process sends itself (as `timeout` would send
// it), through the program's own signal handling, or the device's own request (the window
// closed, the display lost).
struct ShutdownAsk {
    int signal = SIGTERM;  // 0: the device's request
    platform::host::ShutdownReason reason = platform::host::ShutdownReason::Signal;
    bool while_drawing = false;  // also when the program shows what it drew, in a run
};

// The headless screen, where the shut-down is asked for the first time the program comes to
// the device (to idle or wait, or to show what it drew) after `when` holds: a real stop
// request at a point the test chooses.
class SignalWhen final : public platform::screen::HeadlessDevice {
public:
    using Condition = std::function<bool(const platform::screen::HeadlessDevice&)>;
    SignalWhen(platform::screen::Script script, Condition when, ShutdownAsk ask = {})
        : HeadlessDevice(std::move(script)), m_when(std::move(when)), m_ask(ask) {}
    void idle() override {
        check();
        HeadlessDevice::idle();
        check();
    }
    void wait() override {
        check();
        HeadlessDevice::wait();
    }
    void drawn() override {
        if (m_ask.while_drawing) check();
        HeadlessDevice::drawn();
    }

private:
    void check() {
        if (m_sent || !m_when(*this)) return;
        m_sent = true;
        if (m_ask.signal != 0)
            ::kill(::getpid(), m_ask.signal);
        else
            platform::host::request_shutdown(m_ask.reason);
    }
    Condition m_when;
    ShutdownAsk m_ask;
    bool m_sent = false;
};

// As run_session, with the stop request sent once `when` holds; `after` sees the task once the
// program has ended, in the child.
int run_signalled_session(
    const ScratchDir& dir, const std::string& script, const std::function<void()>& arm,
    const SignalWhen::Condition& when,
    const std::function<void(const Program&)>& after = [](const Program&) {},
    ShutdownAsk ask = {}) {
    return run_session(dir, script, [&] {
        arm();
        platform::screen::Script parsed;
        std::string error;
        if (!platform::screen::load_script("session.replay", &parsed, &error)) _exit(92);
        platform::kernel::use_virtual_clock(0);
        SignalWhen device(std::move(parsed), when, ask);
        const int code = platform::screen::run_on_device(device, [&] {
            Program program;
            const int exit_code = run_program(program);
            after(program);
            return exit_code;
        });
        std::fflush(nullptr);
        _exit(code);
    });
}

nlohmann::json dump_of(const ScratchDir& dir, const std::string& name) {
    std::string text = read_file(dir.path(name));
    if (text.empty()) return nlohmann::json::object();
    return nlohmann::json::parse(text);
}

// START on in.txt into out.txt with the default settings (LF, margin 60).
const char* const START_RUN = "type in.txt\n"
                              "key Tab\n"
                              "type out.txt\n"
                              "key Enter\n";

// 20,000 bytes of text: ten input buffers, some nine output buffers, 100 % after byte 19,910.
const std::string& input() {
    static const std::string text = sample_text(20000, 5);
    return text;
}

std::string model_of(std::size_t input_bytes) {
    return model::convert(input().substr(0, input_bytes));
}

// Past the file-size limit (ulimit -f) a write fails (EFBIG) after the bytes below the limit:
// the failed write's box, and what the disk took stays. (Every other failing call of the file
// services is in the fault loop.)
TEST_F(FaultTest, AFileSizeLimitIsAFailedWrite) {
    m_dir.write("in.txt", input());
    m_dir.write("out.txt", std::string(50000, 'o'));  // longer than anything the run writes
    const rlim_t limit_bytes = 8 * BLOCK + 300;
    const int code = run_session(m_dir, std::string(START_RUN) + "dump box.json\nkey Enter\n", [&] {
        const rlimit limit{limit_bytes, limit_bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(93);
    });
    EXPECT_EQ(code, 243);
    EXPECT_TRUE(tree_has_text(dump_of(m_dir, "box.json"), "ZEPRA Runtime Error -013"))
        << read_file(m_dir.path("box.json"));
    std::string want = model_of(input().size());
    want.resize(limit_bytes);
    const std::string got = read_file(m_dir.path("out.txt"));
    EXPECT_TRUE(got == want) << first_difference(got, want);
    EXPECT_TRUE(read_file(m_dir.path("in.txt")) == input());
}

// A stop request (SIGTERM) never turns a run-time error into success: whether it was pending
// when the error came or comes while the error's box is shown, the program ends with the
// error's code, and the files hold what the error left. A pending request ends the run at the
// byte loop's next look at it (after the first meter step here): the 200,000-byte input's disk
// fills before that.
struct StopOverError {
    const char* name;
    std::size_t size;  // of the input
    const char* output;
    bool disk_fills;        // the disk takes nothing from the third block on
    const char* signal_at;  // the text of the box at which the request comes; "": right after START
    int exit_code;
    std::size_t kept;  // output bytes; npos: no output file
};

void PrintTo(const StopOverError& f, std::ostream* os) { *os << f.name; }

class ProgramStopOverError : public FaultTest,
                             public ::testing::WithParamInterface<StopOverError> {};

TEST_P(ProgramStopOverError, EndsWithTheErrorsCode) {
    const StopOverError& f = GetParam();
    const std::string text = sample_text(f.size, 5);
    m_dir.write("in.txt", text);
    const std::string script =
        std::string("type in.txt\nkey Tab\ntype ") + f.output + "\nkey Enter\n";
    const std::string at = f.signal_at;
    const int code = run_signalled_session(
        m_dir, script,
        [&] {
            if (f.disk_fills)
                platform::dos::testing::inject(Operation::write, Fault::short_count, 2, 1, 0);
        },
        [at](const platform::screen::HeadlessDevice& d) {
            return at.empty() ? d.replay().finished()
                              : windows_have_text(platform::host::window_tree(), at);
        });
    EXPECT_EQ(code, f.exit_code) << read_file(m_dir.path("stderr.txt"));
    if (f.kept == std::string::npos) {
        EXPECT_FALSE(std::filesystem::exists(m_dir.path(f.output)));
    } else {
        std::string want = model::convert(text);
        want.resize(f.kept);
        const std::string got = read_file(m_dir.path(f.output));
        EXPECT_TRUE(got == want) << first_difference(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramStopOverError,
    ::testing::Values(StopOverError{"StopThenDiskFull", 200000, "out.txt", true, "", 228,
                                    2 * BLOCK},
                      StopOverError{"StopDuringTheDiskFullBox", 20000, "out.txt", true,
                                    "Runtime Error -028", 228, 2 * BLOCK},
                      StopOverError{"StopDuringTheCannotCreateBox", 20000, "missing/out.txt", false,
                                    "Runtime Error -024", 232, std::string::npos}),
    [](const ::testing::TestParamInfo<StopOverError>& p) { return std::string(p.param.name); });

// A shut-down while the meter waits for its key at 100 % answers the wait as a key would: the
// run converts the rest of the input, the output is complete, and the program then ends: 125
// when the script's end was the shut-down, the program's 0 after SIGTERM.
struct KeyWaitShutdown {
    const char* name;
    std::size_t size;
    bool sigterm;  // else the script ends at the wait
    int exit_code;
};

void PrintTo(const KeyWaitShutdown& k, std::ostream* os) { *os << k.name; }

class ProgramKeyWaitShutdown : public FaultTest,
                               public ::testing::WithParamInterface<KeyWaitShutdown> {};

bool meter_open(const platform::screen::HeadlessDevice&) {
    for (const auto& w : platform::host::window_tree())
        if (w.rect.left == 150 && w.rect.top == 75) return true;
    return false;
}

TEST_P(ProgramKeyWaitShutdown, ConvertsTheRestAndEnds) {
    const KeyWaitShutdown& k = GetParam();
    const std::string text = sample_text(k.size, 11);
    m_dir.write("in.txt", text);
    const std::string script = std::string(START_RUN) + "dump wait.json\n";
    const int code = k.sigterm ? run_signalled_session(
                                     m_dir, START_RUN, [] {}, &meter_open)
                               : run_session(m_dir, script);
    EXPECT_EQ(code, k.exit_code) << read_file(m_dir.path("stderr.txt"));
    if (!k.sigterm) {
        EXPECT_TRUE(tree_has_text(dump_of(m_dir, "wait.json"), "in.txt"));
    }
    model::Conversion m;
    const model::Run full = m.run(text);
    ASSERT_GT(full.key_wait_at, 0);
    const std::string got = read_file(m_dir.path("out.txt"));
    EXPECT_TRUE(got == full.output) << first_difference(got, full.output);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramKeyWaitShutdown,
    ::testing::Values(KeyWaitShutdown{"ScriptEndsAtTheWait", 20000, false, 125},
                      KeyWaitShutdown{"SigtermAtTheWait", 1000000, true, 0}),
    [](const ::testing::TestParamInfo<KeyWaitShutdown>& p) { return std::string(p.param.name); });

// A shut-down in the middle of a run, here where the meter draws its first step (the output
// file has blocks in it by then), ends the program with a failure, for the output is not
// complete: 128 + the signal's number, or 1 for the window or the display. Everything the
// run converted up to there is in the output, and one line on standard error says how far it
// got.
struct CutShort {
    const char* name;
    ShutdownAsk ask;
    int exit_code;
    const char* cause;
};

void PrintTo(const CutShort& c, std::ostream* os) { *os << c.name; }

class ProgramCutShort : public FaultTest, public ::testing::WithParamInterface<CutShort> {};

using Reason = platform::host::ShutdownReason;

TEST_P(ProgramCutShort, EndsWithAFailureAndSaysHowFarItGot) {
    const CutShort& c = GetParam();
    const std::string text = sample_text(1000000, 3);
    m_dir.write("in.txt", text);
    const std::string out = m_dir.path("out.txt");
    const int code = run_signalled_session(
        m_dir, START_RUN, [] {},
        [&](const platform::screen::HeadlessDevice&) {
            std::error_code ec;
            return std::filesystem::file_size(out, ec) > 0 && !ec;
        },
        [](const Program&) {}, c.ask);
    EXPECT_EQ(code, c.exit_code);
    // The first step comes after L_METER_DIV - 9 = 99,991 bytes, and the run stops there.
    EXPECT_EQ(read_file(m_dir.path("stderr.txt")),
              std::string("zepra: out.txt: the run was cut short (") + c.cause +
                  "): 99991 bytes of in.txt converted\n");
    const std::string want = model::convert(text.substr(0, 99991));
    const std::string got = read_file(out);
    EXPECT_TRUE(got == want) << first_difference(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramCutShort,
    ::testing::Values(
        CutShort{"Sigterm", {SIGTERM, Reason::Signal, true}, 128 + SIGTERM, "SIGTERM"},
        CutShort{"Sigint", {SIGINT, Reason::Signal, true}, 128 + SIGINT, "SIGINT"},
        CutShort{"Sighup", {SIGHUP, Reason::Signal, true}, 128 + SIGHUP, "SIGHUP"},
        CutShort{"WindowClosed", {0, Reason::WindowClosed, true}, 1, "the window was closed"},
        CutShort{"DisplayLost", {0, Reason::DisplayLost, true}, 1, "the display was lost"}),
    [](const ::testing::TestParamInfo<CutShort>& p) { return std::string(p.param.name); });

// An input over 4 GiB: its length and the meter's arithmetic are 64-bit, so the first step
// comes after a tenth of the real length (less ten bytes), not after the bytes of the length's
// low 32 bits. A sparse file of zeros, with a read failing between the first and the second
// step, ends the run there.
TEST_F(FaultTest, TheMetersStepsFollowALengthOver4GiB) {
    constexpr std::uintmax_t size = (std::uintmax_t{1} << 32) + 2000;
    m_dir.write("in.txt", "");
    std::filesystem::resize_file(m_dir.path("in.txt"), size);
    const int code = run_signalled_session(
        m_dir, std::string(START_RUN) + "dump box.json\nkey Enter\n",
        // The program reads its input 2048 bytes at a time: the read after the first step fails.
        [] {
            platform::dos::testing::inject(Operation::read, Fault::fail,
                                           int((size / 10 + 100000) / BLOCK));
        },
        [](const platform::screen::HeadlessDevice&) { return false; },
        [](const Program& program) {
            // The percentage reached and the step's divisor, for the parent to read.
            std::FILE* f = std::fopen("meter.txt", "w");
            if (f == nullptr) return;
            std::fprintf(f, "%d %lld", program.meter_vars.W_PERCENT,
                         static_cast<long long>(program.conv.L_METER_DIV));
            std::fclose(f);
        });
    EXPECT_EQ(code, 243) << read_file(m_dir.path("stderr.txt"));
    EXPECT_TRUE(tree_has_text(dump_of(m_dir, "box.json"), "ZEPRA Runtime Error -013"));
    // The error box's own beep, and none of the meter's two at 100 %.
    EXPECT_EQ(dump_of(m_dir, "box.json").value("beeps", -1), 1) << "the meter reached 100 %";
    EXPECT_EQ(read_file(m_dir.path("meter.txt")), "10 " + std::to_string(size / 10));
}

// Under an address-space limit (ulimit -v) the program ends with its "out of memory" error
// -012 (exit 244) with what it converted written, or completes the run; it never aborts. The
// program is the one that starts: the limits that matter lie between the lowest at which it
// shows its dialog (its first idle writes start.json) and the lowest at which the whole run
// fits, swept in 32 KiB. Below that the process cannot get going at all, and what ends it is
// not the program's (the loader, the C++ runtime without room for an exception); those limits
// are passed over. The program runs without the sanitizers, whose
// allocator would end it first.
TEST_F(FaultTest, AnAddressSpaceLimitGivesOutOfMemoryOrTheWholeOutput) {
    m_dir.write("in.txt", input());
    m_dir.write("session.replay",
                std::string("dump start.json\n") + START_RUN + "key Space\nclick 528 216\n");
    struct Outcome {
        int status = -1;
        bool started = false;
    };
    const auto run_under = [&](rlim_t kib) {
        std::filesystem::remove(m_dir.path("out.txt"));
        std::filesystem::remove(m_dir.path("start.json"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(m_dir.root().c_str()) != 0) _exit(90);
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || ::dup2(err, 2) < 0) _exit(91);
            const rlimit limit{kib == 0 ? RLIM_INFINITY : kib * 1024,
                               kib == 0 ? RLIM_INFINITY : kib * 1024};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(93);
            ::execl(ZEPRA_PLAIN_REPLAY, "zepra-replay", "session.replay",
                    static_cast<char*>(nullptr));
            _exit(94);
        }
        Outcome o;
        if (::waitpid(pid, &o.status, 0) != pid) o.status = -1;
        o.started = std::filesystem::exists(m_dir.path("start.json"));
        return o;
    };
    const std::string want = model_of(input().size());
    // Without a limit: the whole output.
    const Outcome free_run = run_under(0);
    ASSERT_TRUE(WIFEXITED(free_run.status) && WEXITSTATUS(free_run.status) == 0)
        << read_file(m_dir.path("stderr.txt"));
    ASSERT_TRUE(read_file(m_dir.path("out.txt")) == want);

    rlim_t low = 2 * 1024;  // KiB
    while (!run_under(low).started && low < 1024 * 1024) low += 1024;
    ASSERT_LT(low, 1024u * 1024) << "the program never started";
    int errors = 0;
    bool complete = false;
    for (rlim_t kib = low - 1024; kib <= 1024 * 1024 && !complete; kib += 32) {
        const Outcome o = run_under(kib);
        if (!o.started) continue;
        const std::string said = read_file(m_dir.path("stderr.txt"));
        ASSERT_TRUE(WIFEXITED(o.status))
            << "signal " << WTERMSIG(o.status) << " under " << kib << " KiB: " << said;
        const int code = WEXITSTATUS(o.status);
        const std::string got = read_file(m_dir.path("out.txt"));
        if (code == 0) {
            complete = true;
            EXPECT_TRUE(got == want) << kib << " KiB: " << first_difference(got, want);
        } else {
            ++errors;
            EXPECT_EQ(code, 244) << kib << " KiB: " << said;
            EXPECT_TRUE(want.compare(0, got.size(), got) == 0)
                << kib << " KiB: " << first_difference(got, want);
        }
    }
    EXPECT_TRUE(complete);
    EXPECT_GT(errors, 0) << "no limit met the program's out of memory error";
}

// The session ends (the replay's shut-down) while the left button is held down on the alert's
// button: the press is tracked until the button goes up, and the shut-down must still get
// through, rather than the replay giving up on a program that no longer listens.
TEST_F(FaultTest, ShutdownWhileTheAlertButtonIsHeldEndsAtOnce) {
    const int code = run_session(m_dir, "key Enter\ndump alert.json\npress 318 250\n");
    EXPECT_EQ(code, 125);
    EXPECT_TRUE(tree_has_text(dump_of(m_dir, "alert.json"), "Abort!"));
    const std::string said = read_file(m_dir.path("stderr.txt"));
    EXPECT_EQ(said.find("giving up"), std::string::npos) << said;
}

// An input that never ends (here a pipe that is kept full): after the key wait the run takes
// no message, yet SIGTERM still ends it, as a run cut short, and everything converted up to
// there, the last partial buffer too, is in the output.
TEST_F(FaultTest, SigtermEndsARunFromAnEndlessInput) {
    ASSERT_EQ(::mkfifo(m_dir.path("in.fifo").c_str(), 0600), 0);
    const std::string line = std::string(50, 'a') + "\n";  // copied as it is
    const pid_t pid =
        start_session(m_dir, "type in.fifo\nkey Tab\ntype out.txt\nkey Enter\nkey Space\n");
    ASSERT_GT(pid, 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the end by EPIPE
    std::thread writer([&] {
        // Without a reader the open fails at once: a session that never opens the input
        // leaves the writer no reason to wait.
        int fd = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fd < 0 && std::chrono::steady_clock::now() < until) {
            fd = ::open(m_dir.path("in.fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0 || ::fcntl(fd, F_SETFL, 0) != 0) return;
        std::string chunk;
        while (chunk.size() < 65536) chunk += line;
        while (::write(fd, chunk.data(), chunk.size()) > 0) {}
        ::close(fd);
    });
    const std::string out = m_dir.path("out.txt");
    const auto start = std::chrono::steady_clock::now();
    const auto converted = [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(out, ec);
        return ec ? 0 : size;
    };
    while (converted() < (1u << 20) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGTERM);
    const int code = wait_for(pid);
    writer.join();
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(code, 128 + SIGTERM) << read_file(m_dir.path("stderr.txt"));
    const std::string got = read_file(out);
    ASSERT_GE(got.size(), 1u << 20);
    // Every byte of this input is copied as it is: as many were converted as are written.
    EXPECT_EQ(read_file(m_dir.path("stderr.txt")),
              "zepra: out.txt: the run was cut short (SIGTERM): " + std::to_string(got.size()) +
                  " bytes of in.fifo converted\n");
    EXPECT_NE(got.size() % BLOCK, 0u) << "the last partial buffer is missing";
    std::string want;
    while (want.size() < got.size()) want += line;
    want.resize(got.size());
    EXPECT_TRUE(got == want) << first_difference(got, want);
}

}  // namespace
}  // namespace zepra::faults
