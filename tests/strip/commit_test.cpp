// zepra-strip's commit under kills: at every system call from the moment the output is put in
// place to the process's end, and at random moments of short runs, a SIGKILL leaves OUTPUT as
// it was or complete. The one thing a kill can leave is the hidden name that an existing
// OUTPUT is replaced from; the next run that writes into the folder removes it, and removes no
// file but a leftover of a run that is no longer alive. In place, a file that was written to
// while it was converted is left as it is.

#include "support/rules_model.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zepra::testing::read_file;

std::string strip_binary() {
    const char* dir = std::getenv("ZEPRA_BIN_DIR");
    return std::string(dir ? dir : ZEPRA_BIN_DIR) + "/zepra-strip";
}

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Starts `argv` in `folder` with standard output and error into `log` (or nowhere); the
// sanitizer's leak check is off, for it does not work under a tracer.
pid_t start(const std::vector<std::string>& argv, const fs::path& folder,
            const std::string& log = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or 128 + the signal that ended it.
int finish(pid_t pid) {
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) != pid) return -1;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int run(const std::vector<std::string>& argv, const fs::path& folder,
        const std::string& log = "/dev/null") {
    return finish(start(argv, folder, log));
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool strace_works() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

const std::string& text() {
    static const std::string t = [] {
        std::mt19937 rng(3);
        std::string s;
        while (s.size() < 300000) {
            s += std::string(10 + rng() % 90, static_cast<char>('a' + rng() % 26));
            s += rng() % 3 ? " " : "\r\n";
        }
        return s;
    }();
    return t;
}

// How OUTPUT is written: a new file, over an existing one, in place; with --sync.
struct CommitCase {
    const char* name;
    std::vector<std::string> args;  // after the binary
    const char* output;             // the file that is replaced or made
    bool output_exists;
};

void PrintTo(const CommitCase& c, std::ostream* os) { *os << c.name; }

class StripCommit : public ::testing::TestWithParam<CommitCase> {
protected:
    void SetUp() override {
        if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
        fs::create_directory(m_work);
    }

    void prepare() {
        for (const std::string& n : listing(m_work)) fs::remove(m_work / n);
        put(m_work / "in.txt", text());
        if (GetParam().output_exists && std::string(GetParam().output) != "in.txt")
            put(m_work / GetParam().output, "old output\n");
    }

    std::string old_output() const {
        const CommitCase& c = GetParam();
        return std::string(c.output) == "in.txt" ? text() : c.output_exists ? "old output\n" : "";
    }

    std::vector<std::string> command() const {
        std::vector<std::string> argv{strip_binary()};
        argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
        return argv;
    }

    zepra::testing::ScratchDir m_scratch{"commit"};
    fs::path m_work = fs::path(m_scratch.root()) / "work";
};

// A system call as strace shows it: its name and whether it is the commit's holding back of
// the signals, which starts the commit.
struct Call {
    std::string name;
    bool holds_signals = false;
};

std::vector<Call> calls_of(const fs::path& trace) {
    std::vector<Call> calls;
    std::ifstream in(trace);
    static const std::regex line("^(?:\\d+ +)?([a-z0-9_]+)\\((.*)");
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        // strace writes a set that holds most signals as what it leaves out: "~[ILL TRAP ...]".
        const std::string args = m[2];
        const bool held =
            m[1] == "rt_sigprocmask" &&
            (args.rfind("SIG_BLOCK, [HUP INT QUIT", 0) == 0 ||
             (args.rfind("SIG_BLOCK, ~[", 0) == 0 && args.find(" TERM") == std::string::npos &&
              args.find(" INT ") == std::string::npos));
        calls.push_back({m[1], held});
    }
    return calls;
}

TEST_P(StripCommit, AKillAtEveryCallLeavesTheOldOrTheNewOutput) {
    const CommitCase& c = GetParam();
    const std::string want = zepra::model::convert(text());
    const fs::path trace = fs::path(m_scratch.root()) / "trace";
    prepare();
    std::vector<std::string> traced{"strace", "-f", "-o", trace.string()};
    const std::vector<std::string> strip = command();
    traced.insert(traced.end(), strip.begin(), strip.end());
    ASSERT_EQ(run(traced, m_work), 0);
    ASSERT_TRUE(read_file((m_work / c.output).string()) == want);

    // Every call from the commit's start to the end, as the n-th call of its name.
    const std::vector<Call> calls = calls_of(trace);
    const auto hold =
        std::find_if(calls.begin(), calls.end(), [](const Call& k) { return k.holds_signals; });
    ASSERT_NE(hold, calls.end()) << "no commit seen";
    std::vector<std::pair<std::string, int>> positions;
    for (auto k = hold; k != calls.end(); ++k) {
        if (k->name == "exit_group") break;
        const int nth = static_cast<int>(
            std::count_if(calls.begin(), k + 1, [&](const Call& o) { return o.name == k->name; }));
        positions.emplace_back(k->name, nth);
    }
    ASSERT_GE(positions.size(), 3u);

    int left_behind = 0;
    for (const auto& [name, nth] : positions) {
        SCOPED_TRACE(name + " #" + std::to_string(nth));
        prepare();
        const std::vector<std::string> before = listing(m_work);
        std::vector<std::string> killed{
            "strace",    "-f", "-o",
            "/dev/null", "-e", "inject=" + name + ":signal=KILL:when=" + std::to_string(nth)};
        killed.insert(killed.end(), strip.begin(), strip.end());
        EXPECT_EQ(run(killed, m_work), 128 + SIGKILL);
        const std::string got = read_file((m_work / c.output).string());
        EXPECT_TRUE(got == old_output() || got == want) << got.size() << " bytes";
        if (!c.output_exists) {
            EXPECT_TRUE(fs::exists(m_work / c.output) == (got == want));
        }
        // What is there beside the files of before and OUTPUT: nothing, or the hidden name.
        std::vector<std::string> extra;
        for (const std::string& n : listing(m_work)) {
            if (n != c.output && std::find(before.begin(), before.end(), n) == before.end())
                extra.push_back(n);
        }
        if (!extra.empty()) {
            ++left_behind;
            ASSERT_EQ(extra.size(), 1u);
            EXPECT_TRUE(std::regex_match(
                extra[0], std::regex("\\." + std::string(c.output) + "\\.zepra-[A-Za-z0-9]{6}")))
                << extra[0];
        }
        // The next run into the folder removes what the killed one left.
        put(m_work / "more.in", "more\n");
        ASSERT_EQ(run({strip_binary(), "more.in", "more.out"}, m_work), 0);
        std::vector<std::string> after = listing(m_work);
        after.erase(std::find(after.begin(), after.end(), "more.in"));
        after.erase(std::find(after.begin(), after.end(), "more.out"));
        std::vector<std::string> expected = before;
        if (!c.output_exists && got == want) expected.push_back(c.output);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected);
    }
    // Replacing a file goes through a hidden name, which a kill at the right call leaves.
    if (c.output_exists) {
        EXPECT_GT(left_behind, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commits, StripCommit,
    ::testing::Values(CommitCase{"NewOutput", {"in.txt", "out.txt"}, "out.txt", false},
                      CommitCase{"ExistingOutput", {"in.txt", "out.txt"}, "out.txt", true},
                      CommitCase{"Synced", {"--sync", "in.txt", "out.txt"}, "out.txt", true},
                      CommitCase{"InPlace", {"-i", "in.txt"}, "in.txt", true}),
    [](const ::testing::TestParamInfo<CommitCase>& p) { return std::string(p.param.name); });

class StripLeftovers : public ::testing::Test {
protected:
    StripLeftovers() { fs::create_directory(m_work); }
    zepra::testing::ScratchDir m_scratch{"leftovers"};
    fs::path m_work = fs::path(m_scratch.root()) / "work";
};

// Killed at random moments, a run leaves the old OUTPUT or the whole new one, and at most
// the hidden name, which the next run removes.
TEST_F(StripLeftovers, RandomKillsOfShortRuns) {
    const std::string input = text() + text() + text();
    const std::string want = zepra::model::convert(input);
    put(m_work / "in.txt", input);
    put(m_work / "out.txt", "old output\n");
    // How long a whole run takes here, to kill within it.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(run({strip_binary(), "in.txt", "out.txt"}, m_work), 0);
    const auto whole = std::chrono::steady_clock::now() - t0;
    std::mt19937 rng(5);
    int kept = 0, complete = 0, left = 0;
    for (int i = 0; i < 60; ++i) {
        put(m_work / "out.txt", "old output\n");
        const pid_t pid = start({strip_binary(), "in.txt", "out.txt"}, m_work);
        std::this_thread::sleep_for(whole * (rng() % 1000) / 1000);
        ::kill(pid, SIGKILL);
        finish(pid);
        const std::string got = read_file((m_work / "out.txt").string());
        ASSERT_TRUE(got == "old output\n" || got == want) << "run " << i << ": " << got.size();
        ++(got == want ? complete : kept);
        const std::vector<std::string> names = listing(m_work);
        ASSERT_LE(names.size(), 3u);
        if (names.size() == 3) {
            ++left;
            EXPECT_TRUE(std::regex_match(names[0], std::regex("\\.out\\.txt\\.zepra-.{6}")));
        }
    }
    ASSERT_EQ(run({strip_binary(), "in.txt", "out.txt"}, m_work), 0);
    EXPECT_EQ(listing(m_work), (std::vector<std::string>{"in.txt", "out.txt"}));
    EXPECT_GT(kept, 0);
    RecordProperty("kept", kept);
    RecordProperty("complete", complete);
    RecordProperty("left_behind", left);
}

// Only a leftover is removed: a hidden file of that form whose run is alive, one that only
// looks like it, a link or a folder of that name, and one of another user stay.
TEST_F(StripLeftovers, OnlyTheLeftoversOfRunsNoLongerAliveAreRemoved) {
    put(m_work / "in.txt", "one\n");
    const std::vector<std::string> kept_names{
        ".live.zepra-AbC123", ".out.zepra-ABCDE",    ".out.zepra-ABCDE!", "out.zepra-ABCDEF",
        ".out.zepra-ABCDEFG", ".other.zepra-Ab1234", ".lnk.zepra-ABCDEF", ".dir.zepra-ABCDEF"};
    for (const std::string& n : kept_names) {
        if (n == ".lnk.zepra-ABCDEF")
            fs::create_symlink("in.txt", m_work / n);
        else if (n == ".dir.zepra-ABCDEF")
            fs::create_directory(m_work / n);
        else
            put(m_work / n, "x");
    }
    put(m_work / ".dead.zepra-XyZ789", "x");
    put(m_work / ".out.txt.zepra-Qq0000", "x");
    // Another user's file, where the tests may make one.
    const bool other_user = ::geteuid() == 0;
    if (other_user) {
        ASSERT_EQ(::chown((m_work / ".other.zepra-Ab1234").c_str(), 65534, 65534), 0);
    }
    // A live run's lock, held here.
    const int live = ::open((m_work / ".live.zepra-AbC123").c_str(), O_RDWR);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    ASSERT_EQ(run({strip_binary(), "in.txt", "out.txt"}, m_work), 0);
    ::close(live);
    std::vector<std::string> want = kept_names;
    if (!other_user) want.erase(std::find(want.begin(), want.end(), ".other.zepra-Ab1234"));
    want.insert(want.end(), {"in.txt", "out.txt"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listing(m_work), want);
}

// In place, a file that is written to while it is converted keeps what it holds, with what
// was written; its temporary file goes, and the status says so.
TEST_F(StripLeftovers, InPlaceLeavesAFileChangedDuringTheRun) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
    const fs::path file = m_work / "log.txt";
    const fs::path log = fs::path(m_scratch.root()) / "err";
    put(file, text());
    // The commit waits a second once the file has its hidden name, right before the file is
    // looked at; a line is appended then, as a writer would.
    const pid_t pid = start({"strace", "-f", "-o", "/dev/null", "-e",
                             "inject=linkat:delay_exit=1000000", strip_binary(), "-i", "log.txt"},
                            m_work, log.string());
    bool hidden = false;
    for (int i = 0; i < 3000 && !hidden; ++i) {
        for (const std::string& n : listing(m_work))
            hidden = hidden || n.rfind(".log.txt.", 0) == 0;
        if (!hidden) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(hidden);
    std::ofstream(file, std::ios::binary | std::ios::app) << "appended\n";
    EXPECT_EQ(finish(pid), 1);
    EXPECT_EQ(read_file(log.string()),
              "zepra-strip: log.txt: was changed while it was converted; left as it was\n");
    EXPECT_TRUE(read_file(file.string()) == text() + "appended\n");
    EXPECT_EQ(listing(m_work), (std::vector<std::string>{"log.txt"}));
}

// A writer that appends all through the run: the result holds every line it wrote.
TEST_F(StripLeftovers, InPlaceKeepsWhatAnAppendingWriterWrote) {
    const fs::path file = m_work / "log.txt";
    const fs::path log = fs::path(m_scratch.root()) / "err";
    std::string start_text;
    while (start_text.size() < (8u << 20)) start_text += text();
    put(file, start_text);
    std::atomic<bool> done{false};
    std::string appended;
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            const std::string line = "line " + std::to_string(i) + "\n";
            std::ofstream(file, std::ios::binary | std::ios::app) << line;
            appended += line;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int status = run({strip_binary(), "-i", "log.txt"}, m_work, log.string());
    done = true;
    writer.join();
    EXPECT_EQ(status, 1) << read_file(log.string());
    EXPECT_TRUE(read_file(file.string()) == start_text + appended);
    EXPECT_EQ(listing(m_work), (std::vector<std::string>{"log.txt"}));
}

}  // namespace

namespace {

// A signal that comes once OUTPUT is being put in place is held until the process ends: the
// output is complete, so the status says so. With more files to go, it ends the run before
// the next one, and the status says that the run was cut short.
TEST_F(StripLeftovers, ASignalDuringTheCommitIsHeldToTheEnd) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
    const std::string want = zepra::model::convert(text());
    struct Case {
        std::vector<std::string> args;
        const char* call;  // the signal comes at the first call of this name
        int status;
    };
    for (const Case& c :
         {Case{{"in.txt", "new.txt"}, "linkat", 0}, Case{{"in.txt", "old.txt"}, "rename", 0},
          Case{{"-i", "one.txt", "two.txt"}, "rename", 128 + SIGTERM}}) {
        SCOPED_TRACE(c.args.back());
        for (const char* name : {"in.txt", "one.txt", "two.txt"}) put(m_work / name, text());
        put(m_work / "old.txt", "old output\n");
        fs::remove(m_work / "new.txt");
        std::vector<std::string> argv{"strace",
                                      "-o",
                                      "/dev/null",
                                      "-e",
                                      std::string("inject=") + c.call + ":signal=TERM:when=1",
                                      strip_binary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(argv, m_work), c.status);
        if (c.status == 0) {
            EXPECT_TRUE(read_file((m_work / c.args.back()).string()) == want);
        } else {
            EXPECT_TRUE(read_file((m_work / "one.txt").string()) == want);
            EXPECT_TRUE(read_file((m_work / "two.txt").string()) == text());
        }
        EXPECT_EQ(listing(m_work).size(), fs::exists(m_work / "new.txt") ? 5u : 4u);
    }
}

}  // namespace

namespace {

// An output in a folder that takes no new file (/proc) is refused with the real reason: the
// file is there, so "No such file or directory" (what creating a file there gives) would be
// false.
TEST_F(StripLeftovers, AnOutputWhoseFolderTakesNoFilesSaysWhy) {
    if (!fs::exists("/proc/version")) GTEST_SKIP() << "no /proc here";
    put(m_work / "in.txt", "one\n");
    const fs::path log = fs::path(m_scratch.root()) / "err";
    EXPECT_EQ(run({strip_binary(), "in.txt", "/proc/version"}, m_work, log.string()), 232);
    const std::string err = read_file(log.string());
    // Where writing to it is not allowed at all, that is the reason; else its folder's.
    EXPECT_TRUE(err == "zepra-strip: /proc/version: ZEPRA Runtime Error -024 (/proc takes no new "
                       "files: Operation not supported)\n" ||
                err == "zepra-strip: /proc/version: ZEPRA Runtime Error -024 (Permission "
                       "denied)\n")
        << err;
    EXPECT_EQ(listing(m_work), (std::vector<std::string>{"in.txt"}));
}

}  // namespace
