// zepra-strip beside the fault loop: the baseline it stands on, a file system without unnamed
// files, every signal with a named temporary file, and a limit on the address space. Whatever
// ends the run, OUTPUT keeps what it held and no temporary file is left beside it.

#include "fault_fixture.h"
#include "strip/strip.h"
#include "strip/temp_file.h"
#include "support/rules_model.h"
#include "support/system_call_faults.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zepra::faults {
namespace {

using platform::dos::testing::Fault;
using platform::dos::testing::Operation;

struct StripResult {
    int status = -1;
    std::string err;
};

StripResult strip(std::vector<std::string> args) {
    args.insert(args.begin(), "zepra-strip");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    StripResult r;
    r.status = zepra::strip::run(static_cast<int>(args.size()), argv.data());
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

// 1.5 MiB: several of zepra-strip's buffers, so that the fault can come in the middle.
const std::string& big_input() {
    static const std::string text = sample_text(3 * 512 * 1024, 11);
    return text;
}

TEST_F(FaultTest, StripWithoutFaultsMatchesTheModel) {
    // The baseline the fault cases stand on: the same input converts to the model's bytes.
    std::string in = m_dir.write("in.txt", big_input());
    std::string out = m_dir.path("out.txt");
    StripResult r = strip({"--cr", "--margin", "50", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = model::convert(big_input(), 13, 50);
    std::string got = read_file(out);
    EXPECT_TRUE(got == want) << first_difference(got, want);
}

// Where the file system has no unnamed files, the temporary file is a hidden name beside
// OUTPUT, put in place by a rename: the same result, and nothing left.
TEST_F(FaultTest, StripWithANamedTemporaryFile) {
    std::string in = m_dir.write("in.txt", big_input());
    std::string out = m_dir.write("out.txt", "what the output held before\n");
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
    const std::string made = m_dir.path("new.txt");
    const mode_t umask_before = ::umask(027);
    platform::dos::testing::faulty_calls().refuse_unnamed_files(true);
    StripResult r = strip({"--cr", "--sync", in, out});
    StripResult n = strip({in, made});
    platform::dos::testing::faulty_calls().refuse_unnamed_files(false);
    ::umask(umask_before);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(n.status, 0) << n.err;
    EXPECT_TRUE(read_file(out) == model::convert(big_input(), 13, 60));
    EXPECT_TRUE(read_file(made) == model::convert(big_input(), 10, 60));
    // The replaced file keeps its bits; the new one has what the umask leaves of 0666.
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"in.txt", "new.txt", "out.txt"}));
}

// Every signal whose default action ends the process removes the hidden temporary file first,
// and then ends it as it would have.
class StripNamedTempSignal : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(StripNamedTempSignal, LeavesNothingBehind) {
    const int sig = GetParam();
    std::string out = m_dir.write("out.txt", "what the output held before\n");
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(feed[0], 0);
        ::close(feed[1]);
        platform::dos::testing::faulty_calls().refuse_unnamed_files(true);
        std::vector<std::string> args{"zepra-strip", "-", out};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::_exit(strip::run(static_cast<int>(args.size()), argv.data()));
    }
    ::close(feed[0]);
    const std::string chunk(1 << 20, 'x');
    ASSERT_EQ(::write(feed[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    bool hidden_seen = false;
    for (int i = 0; i < 500 && !hidden_seen; ++i) {
        const std::vector<std::string> names = m_dir.names();
        hidden_seen = names.size() == 2 && names[0].rfind(".out.txt.zepra-", 0) == 0;
        if (!hidden_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(hidden_seen);
    ::kill(pid, sig);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ::close(feed[1]);
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << wstatus;
    EXPECT_EQ(read_file(out), "what the output held before\n");
    EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, StripNamedTempSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR2, SIGALRM,
                                           SIGXCPU, SIGPWR, SIGSTKFLT, SIGVTALRM, SIGPROF, SIGPOLL,
                                           SIGRTMIN, SIGRTMIN + 7, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Signal" + std::to_string(p.param);
                         });

// The address space this process has, in bytes.
std::size_t address_space(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Under a limit on its address space, set once it has started (at what it then has, and a
// few steps more), zepra-strip ends with the whole output or with the out-of-memory error and
// OUTPUT as it was; never by an abort, never with anything left behind.
TEST_F(FaultTest, StripUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator takes its memory from space it holds from the "
                    "start, which no address-space limit reaches; run in the release build";
#endif
    const std::string input = sample_text(8 << 20, 5);
    const std::string want = model::convert(input, 10, 60);
    std::string out = m_dir.path("out.txt");
    ::signal(SIGPIPE, SIG_IGN);  // a run that ended early makes the feeding here fail
    const char* bin = std::getenv("ZEPRA_BIN_DIR");
    const std::string exe = std::string(bin ? bin : ZEPRA_BIN_DIR) + "/zepra-strip";
    for (std::size_t extra : {std::size_t{0}, std::size_t{64} << 10, std::size_t{1} << 20,
                              std::size_t{4} << 20, std::size_t{64} << 20}) {
        SCOPED_TRACE(extra);
        m_dir.write("out.txt", "what the output held before\n");
        int feed[2];
        int errs[2];
        ASSERT_EQ(::pipe(feed), 0);
        ASSERT_EQ(::pipe(errs), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(feed[0], 0);
            ::dup2(errs[1], 2);
            ::close(feed[1]);
            ::close(errs[0]);
            ::execl(exe.c_str(), exe.c_str(), "-", out.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(feed[0]);
        ::close(errs[1]);
        // Started: it waits for its input with its output open.
        ASSERT_EQ(::write(feed[1], input.data(), 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const rlim_t limit = address_space(pid) + extra;
        const rlimit as{limit, limit};
        ASSERT_EQ(::prlimit(pid, RLIMIT_AS, &as, nullptr), 0);
        const std::string rest = input.substr(1);
        for (std::size_t at = 0; at < rest.size();) {
            const std::size_t piece = std::min<std::size_t>(1 << 16, rest.size() - at);
            const ssize_t n = ::write(feed[1], rest.data() + at, piece);
            if (n <= 0) break;  // it ended early
            at += static_cast<std::size_t>(n);
        }
        ::close(feed[1]);
        std::string err;
        char buf[512];
        for (ssize_t n; (n = ::read(errs[0], buf, sizeof buf)) > 0;) {
            err.append(buf, static_cast<std::size_t>(n));
        }
        ::close(errs[0]);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus) << ": " << err;
        if (WEXITSTATUS(wstatus) == 0) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(read_file(out) == want);
        } else {
            EXPECT_EQ(WEXITSTATUS(wstatus), strip::OUT_OF_MEMORY_STATUS) << err;
            const std::string tail = std::string(": ") + strip::OUT_OF_MEMORY_TEXT + "\n";
            EXPECT_EQ(err.rfind("zepra-strip: ", 0), 0u) << err;
            EXPECT_TRUE(err.size() > tail.size() &&
                        err.compare(err.size() - tail.size(), tail.size(), tail) == 0)
                << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(read_file(out), "what the output held before\n");
        }
        EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"out.txt"}));
    }
}

}  // namespace
}  // namespace zepra::faults
