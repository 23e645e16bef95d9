// zepra-strip end to end: the real executable on real files, pipes and devices.

#include "frame/channels/channels.h"
#include "frame/task/runtime_error.h"
#include "support/rules_model.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string strip_binary() {
    const char* dir = std::getenv("ZEPRA_BIN_DIR");
    return std::string(dir ? dir : ZEPRA_BIN_DIR) + "/zepra-strip";
}

struct Outcome {
    int status = -1;  // the exit status as a shell shows it: 128 + the signal that ended it
    bool by_signal = false;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) { return zepra::testing::read_file(p.string()); }

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Where the child's standard output goes: a new file; a pipe whose reader has gone; a pipe that
// is read; or the end of a file that already holds "HEADER\n" (as `>>` opens it).
enum class Stdout { capture, closed_pipe, pipe, append };

// What the child runs under besides: as an unprivileged user (nobody, when the tests run as
// root), with a file-size limit in bytes (0: none), and with a umask (-1: the caller's).
struct Child {
    bool unprivileged = false;
    rlim_t file_size_limit = 0;
    int umask = -1;
};

class Strip : public ::testing::Test {
protected:
    Strip() { fs::create_directory(m_work); }

    fs::path at(const std::string& name) const { return m_work / name; }

    pid_t spawn_on_pipe(const int feed[2], const char* output, int ignored = 0);

    // Runs zepra-strip in the work folder with standard input from `input_file`.
    Outcome run(const std::vector<std::string>& args, const std::string& input_file = "/dev/null",
                Stdout how = Stdout::capture, Child child = {}) {
        fs::path out_file = m_root / "stdout";
        fs::path err_file = m_root / "stderr";
        const bool piped = how == Stdout::closed_pipe || how == Stdout::pipe;
        int pipe_fds[2] = {-1, -1};
        if (piped && ::pipe(pipe_fds) != 0) return {};
        // The reader is gone before the child starts: closed after the fork, a fast child
        // could still write into the pipe's buffer.
        if (how == Stdout::closed_pipe) {
            ::close(pipe_fds[0]);
            pipe_fds[0] = -1;
        }
        if (how == Stdout::append) put(out_file, "HEADER\n");
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(m_work.c_str()) != 0) ::_exit(126);
            int in = ::open(input_file.c_str(), O_RDONLY);
            if (in < 0) ::_exit(126);
            ::dup2(in, 0);
            if (piped) {
                if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
                ::dup2(pipe_fds[1], 1);
            } else {
                int flags = how == Stdout::append ? O_APPEND : O_TRUNC;
                ::dup2(::open(out_file.c_str(), O_WRONLY | O_CREAT | flags, 0644), 1);
            }
            ::dup2(::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (child.unprivileged && ::geteuid() == 0 &&
                (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(126);
            }
            if (child.umask >= 0) ::umask(static_cast<mode_t>(child.umask));
            if (child.file_size_limit > 0) {
                rlimit limit{child.file_size_limit, child.file_size_limit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            }
            std::vector<std::string> all{strip_binary()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Outcome o;
        if (piped) {
            ::close(pipe_fds[1]);
            if (how == Stdout::pipe) {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0)
                    o.out.append(buf, static_cast<std::size_t>(n));
                ::close(pipe_fds[0]);
            }
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        o.by_signal = WIFSIGNALED(wstatus);
        if (!piped) o.out = slurp(out_file);
        o.err = slurp(err_file);
        return o;
    }

    // Everything in the work folder, so that a left-behind temporary file shows.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_work)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    zepra::testing::ScratchDir m_scratch{"strip"};
    fs::path m_root = m_scratch.root();
    fs::path m_work = m_root / "work";
};

TEST_F(Strip, ConvertsWithTheProgramsRules) {
    put(at("in.txt"), "Hello\tWorld\r\n" + std::string(85, 'a') + "\r\nend \xff");
    Outcome o = run({"in.txt", "out.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(slurp(at("out.txt")), "HelloWorld\n" + std::string(80, 'a') + "\naaaaa\nend ");

    // A margin in base 16: the space after "end" stands past it and becomes the line end.
    o = run({"--cr", "--margin", "$2", "in.txt", "cr.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(at("cr.txt")), "HelloWorld\r" + std::string(80, 'a') + "\raaaaa\rend\r");
    EXPECT_EQ(listing(), (std::vector<std::string>{"cr.txt", "in.txt", "out.txt"}));

    // Of --cr and --lf the last one given counts, as with the GNU tools' options.
    put(at("in.txt"), "a\r\nb\r\n");
    o = run({"--cr", "--lf", "in.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "a\nb\n");
    o = run({"--lf", "--cr", "in.txt"});
    EXPECT_EQ(o.out, "a\rb\r");
}

// The command line of a filter: where the text comes from and goes, the options short and
// long, and what --check says. The work folder holds in.txt (CR LF lines), lf.txt, cr.txt
// (CR lines), wide.txt (a line of 85 characters and one with a space past the margin) and a
// file named "-x".
struct FilterCase {
    const char* name;
    std::vector<std::string> args;
    std::string stdin_bytes;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

const std::string JOINED_LF =
    "zepra-strip: standard input: warning: holds only LF line ends, which --cr drops: its "
    "lines are joined into one (--any-eol keeps them)\n";

// wide.txt at margin 5: a space past it breaks the line, and the 81st character does.
const std::string WIDE_AT_5 = "ab cdef\ngh ij\n" + std::string(80, 'w') + "\nwwwww\n\n";

const FilterCase FILTER_CASES[] = {
    {"NoArguments", {}, "one\r\ntwo\x1a", 0, "one\ntwo", ""},
    {"DashDash", {"-", "-"}, "one\r\ntwo\x1a", 0, "one\ntwo", ""},
    {"OneFile", {"in.txt"}, "", 0, "one\ntwo\n", ""},
    {"OptionsEnd", {"-q", "--", "-x"}, "", 0, "dash\n", ""},
    {"ShortOptionsTogether", {"-qm5", "wide.txt"}, "", 0, WIDE_AT_5, ""},
    {"ShortMarginApart", {"-m", "5", "-q", "wide.txt"}, "", 0, WIDE_AT_5, ""},
    {"LongMarginJoined", {"--margin=5", "wide.txt", "-"}, "", 0, WIDE_AT_5, ""},
    {"Sync", {"--sync", "in.txt"}, "", 0, "one\ntwo\n", ""},
    // The kept kind only: CR lines through --lf, LF lines through --cr, are joined, and said so.
    {"JoinedIsWarnedOf", {"--cr"}, "one\ntwo\n", 0, "onetwo", JOINED_LF},
    {"JoinedFileIsWarnedOf",
     {"cr.txt"},
     "",
     0,
     "ab",
     "zepra-strip: cr.txt: warning: holds only CR line ends, which --lf drops: its lines are "
     "joined into one (--any-eol keeps them)\n"},
    {"BothKindsAreNoWarning", {"--cr", "in.txt"}, "", 0, "one\rtwo\r", ""},
    {"NoLineEndsAreNoWarning", {"--cr"}, "one two", 0, "one two", ""},
    // A kept line end that comes only buffers after the other kind is no join.
    {"KeptLineEndLateIsNoWarning", {}, std::string(300000, '\r') + "\n", 0, "\n", ""},
    // --check writes nothing, and its status says whether a conversion would change the text.
    {"CheckUnchanged",
     {"-c", "lf.txt"},
     "",
     0,
     "lf.txt: 2 LF, 0 CR; 0 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "unchanged\n",
     ""},
    {"CheckFiles",
     {"--check", "-m", "5", "in.txt", "wide.txt", "cr.txt"},
     "",
     1,
     "in.txt: 2 LF, 2 CR; 2 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "would change\n"
     "wide.txt: 3 LF, 0 CR; 1 byte dropped; lines broken: 1 at the margin, 1 at 80; "
     "would change\n"
     "cr.txt: 0 LF, 2 CR; 2 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "would change, joining its lines (--lf drops every CR; --any-eol keeps them)\n",
     ""},
    {"CheckStandardInput",
     {"-c", "--cr"},
     "a\rb\r\x1a",
     1,
     "standard input: 0 LF, 2 CR; 1 byte dropped; lines broken: 0 at the margin, 0 at 80; "
     "would change\n",
     ""},
    // With the options, what they would change too.
    {"CheckWithTheOptions",
     {"-c", "-a", "--tabs", "-A"},
     "caf\xc3\xa9\tx\r\ny\r\xe6\x97\xa5",
     1,
     "standard input: 1 LF, 2 CR; 3 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "2 line ends made LF; 1 tab made spaces; 1 character made ASCII; would change\n",
     ""},
    {"CheckWithTheOptionsUnchanged",
     {"-c", "-a", "-t", "4", "-A", "lf.txt"},
     "",
     0,
     "lf.txt: 2 LF, 0 CR; 0 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "0 line ends made LF; 0 tabs made spaces; 0 characters made ASCII; unchanged\n",
     ""},
    {"AnyEolJoinsNothing", {"-a"}, "one\rtwo\r", 0, "one\ntwo\n", ""},
    {"CheckGoesOnPastAMissingFile",
     {"-c", "gone", "lf.txt"},
     "",
     1,
     "lf.txt: 2 LF, 0 CR; 0 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
     "unchanged\n",
     "zepra-strip: gone: File NOT Found - Fatal Error! (No such file or directory)\n"},
};

class StripFilter : public Strip, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(StripFilter, ConvertsAsAFilter) {
    const FilterCase& c = GetParam();
    put(at("in.txt"), "one\r\ntwo\r\n");
    put(at("lf.txt"), "one\ntwo\n");
    put(at("cr.txt"), "a\rb\r");
    put(at("wide.txt"), "ab cdef gh ij\n" + std::string(85, 'w') + "\n\t\n");
    put(at("-x"), "dash\r\n");
    put(m_root / "stdin", c.stdin_bytes);
    const std::vector<std::string> before = listing();
    Outcome o = run(c.args, (m_root / "stdin").string());
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Filter, StripFilter, ::testing::ValuesIn(FILTER_CASES),
                         [](const ::testing::TestParamInfo<FilterCase>& p) {
                             return std::string(p.param.name);
                         });

// Bigger random inputs, checked against the plain model of the rules: the executable's larger
// buffers change nothing.
TEST_F(Strip, ByteExactToTheModel) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        std::string input(1'500'000 + rng() % 5000, ' ');
        for (char& ch : input) {
            unsigned r = rng() % 100;
            ch = r < 70   ? static_cast<char>('a' + r % 26)
                 : r < 85 ? ' '
                 : r < 90 ? '\r'
                 : r < 95 ? '\n'
                          : static_cast<char>(rng() % 256);
        }
        if (round == 1) input.back() = '\x1a';
        put(at("in"), input);
        std::string margin = std::to_string(static_cast<int>(rng() % 90) - 3);
        bool cr = round == 2;

        std::vector<std::string> args{"--margin", margin, "in", "got"};
        if (cr) args.insert(args.begin(), "--cr");
        Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        ASSERT_TRUE(slurp(at("got")) ==
                    zepra::model::convert(input, cr ? 13 : 10, std::stoi(margin)))
            << "round " << round;
    }
}

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    std::string stdin_file;  // relative to the work folder, or absolute
    int status;
    std::string err;  // the whole standard error
    Stdout how = Stdout::capture;
    Child child = {};
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase FAULT_CASES[] = {
    {"MissingInput",
     {"none.txt", "out.txt"},
     "/dev/null",
     1,
     "zepra-strip: none.txt: File NOT Found - Fatal Error! (No such file or directory)\n"},
    {"FolderAsInput", {"sub", "out.txt"}, "/dev/null", 1, "zepra-strip: sub: is a folder\n"},
    {"HiddenInputIsNotFound",
     {".hidden", "out.txt"},
     "/dev/null",
     1,
     "zepra-strip: .hidden: File NOT Found - Fatal Error! (a name starting with a dot is not "
     "converted)\n"},
    {"HiddenInputInPlace",
     {"-i", ".hidden"},
     "/dev/null",
     1,
     "zepra-strip: .hidden: File NOT Found - Fatal Error! (a name starting with a dot is not "
     "converted)\n"},
    {"FolderChecked", {"-c", "sub"}, "/dev/null", 1, "zepra-strip: sub: is a folder\n"},
    // Names that would break the line, or hide a space, are quoted as the shell reads them.
    {"NameWithANewline",
     {"one\ntwo", "out.txt"},
     "/dev/null",
     1,
     "zepra-strip: 'one'$'\\n''two': File NOT Found - Fatal Error! (No such file or "
     "directory)\n"},
    {"NameWithSpacesAround",
     {" in.txt ", "out.txt"},
     "/dev/null",
     1,
     "zepra-strip: ' in.txt ': File NOT Found - Fatal Error! (No such file or directory)\n"},
    {"OutputNameWithAControlCharacter",
     {"in.txt", "no/\x01'x"},
     "/dev/null",
     232,
     "zepra-strip: 'no/'$'\\001'''\\''x': ZEPRA Runtime Error -024 (No such file or "
     "directory)\n"},
    {"WildcardAsInput",
     {"*.txt", "out.txt"},
     "/dev/null",
     232,
     "zepra-strip: *.txt: ZEPRA Runtime Error -024 (No such file or directory)\n"},
    {"OutputInMissingFolder",
     {"in.txt", "no/out.txt"},
     "/dev/null",
     232,
     "zepra-strip: no/out.txt: ZEPRA Runtime Error -024 (No such file or directory)\n"},
    {"FullDisk",
     {"in.txt", "/dev/full"},
     "/dev/null",
     228,
     "zepra-strip: /dev/full: ZEPRA Runtime Error -028 (No space left on device)\n"},
    {"FailingRead",
     {"-", "out.txt"},
     "sub",
     243,
     "zepra-strip: standard input: ZEPRA Runtime Error -013 (Is a directory)\n"},
    // A closed pipe ends the run quietly, by the signal, as it ends cat and tr.
    {"ClosedPipe", {"in.txt", "-"}, "/dev/null", 128 + SIGPIPE, "", Stdout::closed_pipe},
    {"ClosedPipeNoArguments", {}, "in.txt", 128 + SIGPIPE, "", Stdout::closed_pipe},
    {"MarginBeyond32Bits",
     {"--margin", "1E11", "in.txt", "out.txt"},
     "/dev/null",
     3,
     "zepra-strip: margin '1E11': ZEPRA Runtime Error  003 (margin out of range)\n"},
    {"MarginBeyond32BitsInPlace",
     {"-m", "-1E11", "--in-place", "in.txt", "out.txt"},
     "/dev/null",
     3,
     "zepra-strip: margin '-1E11': ZEPRA Runtime Error  003 (margin out of range)\n"},
    {"MarginBeyond32BitsChecked",
     {"-cm3E10", "in.txt"},
     "/dev/null",
     3,
     "zepra-strip: margin '3E10': ZEPRA Runtime Error  003 (margin out of range)\n"},
    // The number rules read such a text as 0, which would break every line at its first space.
    {"MarginWithoutNumber",
     {"--margin", "abc", "in.txt", "out.txt"},
     "/dev/null",
     2,
     "zepra-strip: margin 'abc' holds no number; the margin takes a decimal number (60, "
     "1.5E1) or one in base 16 ($3C, &H3C), 2 (%111100, &X111100) or 8 (&O74, &Q74) (try "
     "'zepra-strip --help')\n"},
    {"MarginWithoutNumberInPlace",
     {"-i", "-m", " $", "in.txt"},
     "/dev/null",
     2,
     "zepra-strip: margin ' $' holds no number; the margin takes a decimal number (60, "
     "1.5E1) or one in base 16 ($3C, &H3C), 2 (%111100, &X111100) or 8 (&O74, &Q74) (try "
     "'zepra-strip --help')\n"},
    // A path longer than the channels take is refused: cut, it would name another file.
    {"InputPathTooLong",
     {std::string(241, 'i'), "out.txt"},
     "/dev/null",
     232,
     "zepra-strip: " + std::string(241, 'i') + ": ZEPRA Runtime Error -024 (File name too long)\n"},
    {"OutputPathTooLong",
     {"in.txt", std::string(241, 'o')},
     "/dev/null",
     232,
     "zepra-strip: " + std::string(241, 'o') + ": ZEPRA Runtime Error -024 (File name too long)\n"},
    // In place, a file whose every line end would be dropped stays as it was.
    {"JoinedLinesInPlace",
     {"--cr", "-i", "in.txt"},
     "/dev/null",
     1,
     "zepra-strip: in.txt: holds only LF line ends, which --cr drops: its lines are joined "
     "into one; left as it was (--any-eol keeps its lines, --force joins them)\n"},
    // The folder lets anyone make files; ro.txt itself is read-only.
    {"ReadOnlyOutput",
     {"in.txt", "ro.txt"},
     "/dev/null",
     232,
     "zepra-strip: ro.txt: ZEPRA Runtime Error -024 (Permission denied)\n",
     Stdout::capture,
     {.unprivileged = true}},
    {"ReadOnlyInPlace",
     {"--in-place", "ro.txt"},
     "/dev/null",
     232,
     "zepra-strip: ro.txt: ZEPRA Runtime Error -024 (Permission denied)\n",
     Stdout::capture,
     {.unprivileged = true}},
    {"FileSizeLimit",
     {"in.txt", "out.txt"},
     "/dev/null",
     243,
     "zepra-strip: out.txt: ZEPRA Runtime Error -013 (File too large)\n",
     Stdout::capture,
     {.file_size_limit = 1024}},
    {"OutputSymlinkLoop",
     {"in.txt", "loop-a"},
     "/dev/null",
     232,
     "zepra-strip: loop-a: ZEPRA Runtime Error -024 (Too many levels of symbolic links)\n"},
    {"WildcardAsOutput",
     {"in.txt", "*.out"},
     "/dev/null",
     232,
     "zepra-strip: *.out: ZEPRA Runtime Error -024 (No such file or directory)\n"},
    {"ClosedDescriptorAsOutput",
     {"in.txt", "/dev/fd/9"},
     "/dev/null",
     232,
     "zepra-strip: /dev/fd/9: ZEPRA Runtime Error -024 (Bad file descriptor)\n"},
    {"SameFile",
     {"in.txt", "in.txt"},
     "/dev/null",
     1,
     "zepra-strip: in.txt: is the same file as in.txt; nothing written\n"},
    {"SameFileByHardLink",
     {"in.txt", "hard.txt"},
     "/dev/null",
     1,
     "zepra-strip: in.txt: is the same file as hard.txt; nothing written\n"},
    {"SameFileBySymlink",
     {"link.txt", "in.txt"},
     "/dev/null",
     1,
     "zepra-strip: link.txt: is the same file as in.txt; nothing written\n"},
    {"SameFileByAnotherName",
     {"in.txt", "./in.txt"},
     "/dev/null",
     1,
     "zepra-strip: in.txt: is the same file as ./in.txt; nothing written\n"},
    {"SameFileAsStandardOutput",
     {"-", "in.txt"},
     "in.txt",
     1,
     "zepra-strip: standard input: is the same file as in.txt; nothing written\n"},
    {"UnknownOption",
     {"--wide", "in.txt", "out.txt"},
     "/dev/null",
     2,
     "zepra-strip: unknown option '--wide' (try 'zepra-strip --help')\n"},
    // An empty margin holds no number, as any other text without one.
    {"EmptyMargin",
     {"--margin=", "in.txt", "out.txt"},
     "/dev/null",
     2,
     "zepra-strip: margin '' holds no number; the margin takes a decimal number (60, 1.5E1) "
     "or one in base 16 ($3C, &H3C), 2 (%111100, &X111100) or 8 (&O74, &Q74) (try "
     "'zepra-strip --help')\n"},
    {"EmptyShortMargin",
     {"-m", "", "in.txt", "out.txt"},
     "/dev/null",
     2,
     "zepra-strip: margin '' holds no number; the margin takes a decimal number (60, 1.5E1) "
     "or one in base 16 ($3C, &H3C), 2 (%111100, &X111100) or 8 (&O74, &Q74) (try "
     "'zepra-strip --help')\n"},
    {"EmptyInputName",
     {"", "out.txt"},
     "/dev/null",
     1,
     "zepra-strip: '': File NOT Found - Fatal Error! (No such file or directory)\n"},
    {"TabsOutOfRange",
     {"--tabs=81", "in.txt", "out.txt"},
     "/dev/null",
     2,
     "zepra-strip: option '--tabs' takes a number from 1 to 80, not '81' (try 'zepra-strip "
     "--help')\n"},
    {"ShortTabsNotANumber",
     {"-at", "x", "in.txt"},
     "/dev/null",
     2,
     "zepra-strip: option '-t' takes a number from 1 to 80, not 'x' (try 'zepra-strip "
     "--help')\n"},
    {"ShortTabsWithoutNumber",
     {"in.txt", "-At"},
     "/dev/null",
     2,
     "zepra-strip: option '-t' needs a number from 1 to 80 (try 'zepra-strip --help')\n"},
    {"MarginWithoutText",
     {"in.txt", "out.txt", "--margin"},
     "/dev/null",
     2,
     "zepra-strip: option '--margin' needs a TEXT (try 'zepra-strip --help')\n"},
    {"ShortMarginWithoutText",
     {"in.txt", "-qm"},
     "/dev/null",
     2,
     "zepra-strip: option '-m' needs a TEXT (try 'zepra-strip --help')\n"},
    {"UnknownShortOption",
     {"-qx", "in.txt"},
     "/dev/null",
     2,
     "zepra-strip: unknown option '-x' (try 'zepra-strip --help')\n"},
    {"InPlaceAndCheck",
     {"-i", "-c", "in.txt"},
     "/dev/null",
     2,
     "zepra-strip: --in-place and --check exclude each other (try 'zepra-strip --help')\n"},
    {"InPlaceStandardInput",
     {"--in-place", "-"},
     "/dev/null",
     2,
     "zepra-strip: --in-place cannot convert standard input (try 'zepra-strip --help')\n"},
    {"ThreeFiles",
     {"in.txt", "out.txt", "x"},
     "/dev/null",
     2,
     "zepra-strip: too many arguments (--in-place converts several files) (try 'zepra-strip "
     "--help')\n"},
};

class StripFault : public Strip, public ::testing::WithParamInterface<FaultCase> {};

// Each failure has its status and its one line, an existing OUTPUT keeps its bytes, and no
// temporary file stays behind.
TEST_P(StripFault, ReportsAndKeepsOutput) {
    const FaultCase& c = GetParam();
    const std::string input = std::string(5000, 'x') + "\n";
    put(at("in.txt"), input);
    put(at("out.txt"), "old output");
    put(at(".hidden"), "h");
    put(at("ro.txt"), "read only\r\n");
    fs::permissions(at("ro.txt"), fs::perms(0444));
    fs::permissions(m_root, fs::perms::all);
    fs::permissions(m_work, fs::perms::all);
    fs::create_directory(at("sub"));
    fs::create_hard_link(at("in.txt"), at("hard.txt"));
    fs::create_symlink("in.txt", at("link.txt"));
    fs::create_symlink("loop-b", at("loop-a"));
    fs::create_symlink("loop-a", at("loop-b"));
    std::vector<std::string> before = listing();
    std::string stdin_file = c.stdin_file[0] == '/' ? c.stdin_file : at(c.stdin_file).string();

    Outcome o = run(c.args, stdin_file, c.how, c.child);
    EXPECT_EQ(o.status, c.status);
    // Only a closed pipe ends the run by a signal (SIGPIPE, as it ends cat); else it exits.
    EXPECT_EQ(o.by_signal, c.how == Stdout::closed_pipe);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(slurp(at("out.txt")), "old output");
    EXPECT_EQ(slurp(at("ro.txt")), "read only\r\n");
    EXPECT_EQ(slurp(at("in.txt")), input);
    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(fs::is_symlink(at("loop-a")));
}

INSTANTIATE_TEST_SUITE_P(Faults, StripFault, ::testing::ValuesIn(FAULT_CASES),
                         [](const ::testing::TestParamInfo<FaultCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Strip, ReplacesOutputKeepingItsPermissionBits) {
    put(at("in.txt"), "new\r\n");
    put(at("out.txt"), std::string(10000, 'o'));
    fs::permissions(at("out.txt"), fs::perms(0640));
    Outcome o = run({"in.txt", "out.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(at("out.txt")), "new\n");
    EXPECT_EQ(fs::status(at("out.txt")).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(Strip, InPlaceFollowsLinksAndKeepsPermissionBits) {
    fs::create_directory(at("real"));
    put(at("real/a.txt"), "a\tb\r\n");
    put(at("b.txt"), "c\x80\r\nd");
    fs::permissions(at("real/a.txt"), fs::perms(0604));
    // Run by root, the file stays its owner's.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(at("real/a.txt").c_str(), 65534, 65534), 0);
    }
    fs::create_symlink("real/a.txt", at("a-link"));
    Outcome o = run({"--in-place", "a-link", "b.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(at("a-link")));
    EXPECT_EQ(slurp(at("real/a.txt")), "ab\n");
    EXPECT_EQ(slurp(at("b.txt")), "c\nd");
    EXPECT_EQ(fs::status(at("real/a.txt")).permissions() & fs::perms::mask, fs::perms(0604));
    struct stat st {};
    ASSERT_EQ(::stat(at("real/a.txt").c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"a-link", "b.txt", "real"}));
}

// --sync flushes the file before it takes its name and the folder after; without it nothing
// is flushed. Seen in the system calls that strace records.
TEST_F(Strip, SyncFlushesTheFileAndThenItsFolder) {
    put(at("in.txt"), "one\r\n");
    put(at("old.txt"), "old\n");
    const fs::path trace = m_root / "trace";
    for (const char* output : {"new.txt", "old.txt"}) {
        for (bool sync : {true, false}) {
            SCOPED_TRACE(std::string(output) + (sync ? " --sync" : ""));
            std::vector<std::string> args{"-f",
                                          "-o",
                                          trace.string(),
                                          "-e",
                                          "trace=fsync,fdatasync,linkat,rename,openat",
                                          strip_binary()};
            if (sync) args.push_back("--sync");
            args.insert(args.end(), {"in.txt", output});
            // The sanitizer's leak check does not work under a tracer.
            const std::string command =
                "cd '" + m_work.string() + "' && ASAN_OPTIONS=detect_leaks=0 strace";
            std::string line = command;
            for (const std::string& a : args) line += " '" + a + "'";
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
            EXPECT_EQ(slurp(at(output)), "one\n");
            // The order of the calls that matter: f = fsync of the file, n = it takes its
            // name, d = fsync of the folder.
            std::ifstream in(trace);
            std::string order;
            std::string temp_fd, folder_fd;
            for (std::string l; std::getline(in, l);) {
                auto fd_of = [&](const std::string& call) {
                    const std::size_t eq = l.rfind("= ");
                    return l.find(call) != std::string::npos && eq != std::string::npos
                               ? l.substr(eq + 2)
                               : std::string();
                };
                auto has = [&](const std::string& part) {
                    return l.find(part) != std::string::npos;
                };
                // A number that is opened again names another file from there on.
                if (const std::string opened = fd_of("openat("); opened == folder_fd) {
                    folder_fd.clear();
                }
                if (l.find("O_TMPFILE") != std::string::npos) temp_fd = fd_of("openat(");
                if (has("O_DIRECTORY") && has("\".\"")) folder_fd = fd_of("openat(");
                if (!temp_fd.empty() && has("fsync(" + temp_fd + ")")) order += 'f';
                if (!folder_fd.empty() && has("fsync(" + folder_fd + ")")) order += 'd';
                if ((has("linkat(") || has("rename(")) && has("= 0") &&
                    has('"' + std::string(output) + '"')) {
                    order += 'n';
                }
            }
            EXPECT_FALSE(temp_fd.empty());
            EXPECT_EQ(order, sync ? "fnd" : "n");
        }
    }
}

// -k gives the written file its input's times; --force converts in place a file whose lines
// are joined, with the warning.
TEST_F(Strip, KeepDateAndForce) {
    const timespec old_times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    auto mtime = [&](const char* name) {
        struct stat st {};
        EXPECT_EQ(::stat(at(name).c_str(), &st), 0);
        return st.st_mtim.tv_sec;
    };
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        put(at(name), "x\r\n");
        ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), old_times, 0), 0);
    }
    EXPECT_EQ(run({"-i", "-k", "a.txt"}).status, 0);
    EXPECT_EQ(run({"--in-place", "b.txt"}).status, 0);
    EXPECT_EQ(run({"--keep-date", "c.txt", "d.txt"}).status, 0);
    EXPECT_EQ(slurp(at("a.txt")), "x\n");
    EXPECT_EQ(mtime("a.txt"), 978307200);
    EXPECT_NE(mtime("b.txt"), 978307200);
    EXPECT_EQ(mtime("d.txt"), 978307200);

    put(at("cr.txt"), "a\rb\r");
    Outcome o = run({"-ik", "--force", "cr.txt"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "zepra-strip: cr.txt: warning: holds only CR line ends, which --lf drops: "
                     "its lines are joined into one (--any-eol keeps them)\n");
    EXPECT_EQ(slurp(at("cr.txt")), "ab");
}

// In place, a file whose conversion is the file itself is left alone: not rewritten, so its
// inode, its time and its other links stay; one that the first read does not take whole too.
// Where progress would show, one line counts what became of the files.
TEST_F(Strip, InPlaceLeavesUnchangedFilesAlone) {
    std::string big;
    while (big.size() < 700'000) big += std::string(50, 'w') + " end\n";
    put(at("clean.txt"), "one two\n\nthree");
    put(at("big.txt"), big);
    put(at("big-late.txt"), big + "tab\t\n");
    put(at("dos.txt"), "x\r\n");
    fs::create_hard_link(at("clean.txt"), at("link.txt"));
    const timespec old_times[2] = {{978307200, 0}, {978307200, 0}};
    for (const char* name : {"clean.txt", "big.txt", "big-late.txt", "dos.txt"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), old_times, 0), 0);
    }
    auto inode = [&](const char* name) {
        struct stat st {};
        ::stat(at(name).c_str(), &st);
        return std::make_pair(st.st_ino, st.st_mtim.tv_sec);
    };
    const auto clean = inode("clean.txt");
    const auto big_before = inode("big.txt");
    const auto late_before = inode("big-late.txt");
    Outcome o = run({"-i", "--progress", "clean.txt", "big.txt", "big-late.txt", "dos.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "zepra-strip: 2 converted, 2 unchanged and left as they were\n");
    EXPECT_EQ(inode("clean.txt"), clean);
    EXPECT_EQ(fs::hard_link_count(at("clean.txt")), 2u);
    EXPECT_EQ(inode("big.txt"), big_before);
    EXPECT_NE(inode("big-late.txt"), late_before);
    EXPECT_EQ(slurp(at("big-late.txt")), big + "tab\n");
    EXPECT_EQ(slurp(at("dos.txt")), "x\n");
    EXPECT_NE(inode("dos.txt").second, 978307200);
    EXPECT_EQ(listing(), (std::vector<std::string>{"big-late.txt", "big.txt", "clean.txt",
                                                   "dos.txt", "link.txt"}));

    // What an option changes is a change: the tab; and -q keeps the count to itself.
    put(at("tab.txt"), "a\tb\n");
    o = run({"-i", "-q", "--tabs=2", "tab.txt", "clean.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(slurp(at("tab.txt")), "a b\n");
    EXPECT_EQ(inode("clean.txt"), clean);

    // A Ctrl-Z that ends a file is no part of its conversion, so such a file changes, also
    // one that holds nothing else; an empty file is left alone.
    put(at("z.txt"), "\x1a");
    put(at("xz.txt"), "x\x1a");
    put(at("empty.txt"), "");
    ASSERT_EQ(::utimensat(AT_FDCWD, at("empty.txt").c_str(), old_times, 0), 0);
    o = run({"-i", "-q", "z.txt", "xz.txt", "empty.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(at("z.txt")), "");
    EXPECT_EQ(slurp(at("xz.txt")), "x");
    EXPECT_EQ(inode("empty.txt").second, 978307200);
}

// A FILE that is missing or fails is reported and the others are still converted; the status
// is the first run-time error's.
TEST_F(Strip, InPlaceGoesOnPastFilesThatFail) {
    put(at("b.txt"), "x\r\n");
    Outcome o = run({"--in-place", "gone.txt", "b*", "b.txt"});
    EXPECT_EQ(o.status, 232);
    EXPECT_EQ(o.err, "zepra-strip: gone.txt: File NOT Found - Fatal Error! (No such file or "
                     "directory)\n"
                     "zepra-strip: b*: ZEPRA Runtime Error -024 (No such file or directory)\n");
    EXPECT_EQ(slurp(at("b.txt")), "x\n");

    // A FILE that is no regular file (a FIFO) is refused without being opened.
    put(at("b.txt"), "y\r\n");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    o = run({"--in-place", "gone.txt", "fifo", "b.txt"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "zepra-strip: gone.txt: File NOT Found - Fatal Error! (No such file or "
                     "directory)\n"
                     "zepra-strip: fifo: is not a regular file; nothing written\n");
    EXPECT_EQ(slurp(at("b.txt")), "y\n");
    EXPECT_TRUE(fs::is_fifo(at("fifo")));
}

// Starts "zepra-strip - OUTPUT" in the work folder, reading the pipe `feed` (whose reading end
// is then closed here); `ignored`, when given, is a signal the child ignores from the start,
// as nohup makes it ignore SIGHUP.
pid_t Strip::spawn_on_pipe(const int feed[2], const char* output, int ignored) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (ignored != 0) ::signal(ignored, SIG_IGN);
        ::dup2(feed[0], 0);
        ::close(feed[1]);
        if (::chdir(m_work.c_str()) != 0) ::_exit(126);
        std::string exe = strip_binary();
        std::vector<char*> argv{exe.data(), const_cast<char*>("-"), const_cast<char*>(output),
                                nullptr};
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(feed[0]);
    return pid;
}

// The process holds a file of the folder open: its temporary file, named or not.
bool holds_file_in(pid_t pid, const fs::path& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.rfind(folder.string() + "/", 0) == 0) return true;
    }
    return false;
}

// Ended by a signal in the middle of the run, zepra-strip leaves OUTPUT as it was and nothing
// behind: its temporary file has no name until the conversion has succeeded, so that not even
// SIGKILL leaves one.
TEST_F(Strip, ASignalLeavesTheOutputAndNoTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, SIGSTKFLT,
                    SIGVTALRM, SIGRTMIN, SIGRTMAX, SIGKILL}) {
        SCOPED_TRACE(sig);
        put(at("out.txt"), "old output");
        int feed[2];
        ASSERT_EQ(::pipe(feed), 0);
        const pid_t pid = spawn_on_pipe(feed, "out.txt");
        const std::string chunk(1 << 20, 'x');
        ASSERT_EQ(::write(feed[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        // The temporary file is there while the run waits for more input.
        bool temp_seen = false;
        for (int i = 0; i < 500 && !temp_seen; ++i) {
            temp_seen = holds_file_in(pid, m_work);
            if (!temp_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(temp_seen);
        ::kill(pid, sig);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        ::close(feed[1]);
        EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << wstatus;
        EXPECT_EQ(slurp(at("out.txt")), "old output");
        EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
    }
}

// A signal that the caller ignores (as nohup does SIGHUP) stays ignored: the run goes on.
TEST_F(Strip, ASignalTheCallerIgnoresStaysIgnored) {
    // nohup ignores SIGHUP; a shell without job control starts a job of `&` ignoring SIGINT
    // and SIGQUIT.
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(sig);
        int feed[2];
        ASSERT_EQ(::pipe(feed), 0);
        const pid_t pid = spawn_on_pipe(feed, "kept.txt", sig);
        ASSERT_EQ(::write(feed[1], "one\r\n", 5), 5);
        bool temp_seen = false;
        for (int i = 0; i < 500 && !temp_seen; ++i) {
            temp_seen = holds_file_in(pid, m_work);
            if (!temp_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(temp_seen);
        ::kill(pid, sig);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::write(feed[1], "two\r\n", 5), 5);
        ::close(feed[1]);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
        EXPECT_EQ(slurp(at("kept.txt")), "one\ntwo\n");
        fs::remove(at("kept.txt"));
    }
}

// Typed input ends at the first Ctrl-D on an empty line, as it does for other commands; the
// end stays with that input, so that a FILE read after it (perhaps through the descriptor
// number the terminal had) is read whole.
TEST_F(Strip, TerminalInputEndsAtOneCtrlD) {
    put(at("lf.txt"), "a\nb\n");
    struct Case {
        std::vector<std::string> args;
        const char* written;
        std::string bytes;
    };
    const Case cases[] = {
        {{"-", "typed.txt"}, "typed.txt", "helloworld\n"},
        {{"-c", "-", "lf.txt"},
         "stdout.txt",
         "standard input: 1 LF, 0 CR; 1 byte dropped; lines broken: 0 at the margin, 0 at 80; "
         "would change\n"
         "lf.txt: 2 LF, 0 CR; 0 bytes dropped; lines broken: 0 at the margin, 0 at 80; "
         "unchanged\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(slave, 0);
            ::close(slave);
            ::close(master);
            if (::chdir(m_work.c_str()) != 0) ::_exit(126);
            const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, 1) < 0) ::_exit(126);
            ::close(out);
            std::vector<std::string> all{strip_binary()};
            all.insert(all.end(), c.args.begin(), c.args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(slave);
        const char typed[] = "hello\tworld\n\x04";
        ASSERT_EQ(::write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
        int wstatus = 0;
        pid_t done = 0;
        for (int i = 0; i < 500 && done == 0; ++i) {
            done = ::waitpid(pid, &wstatus, WNOHANG);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
        }
        ::close(master);
        ASSERT_NE(done, 0) << "still waiting for input after one Ctrl-D";
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == (c.args[0] == "-c" ? 1 : 0))
            << wstatus;
        EXPECT_EQ(slurp(at(c.written)), c.bytes);
    }
}

// An OUTPUT that names one of the process's own open files is written through it, as "-" is:
// to a pipe, or at the end of a file opened for appending, whose bytes stay.
TEST_F(Strip, OwnOpenFilesAreWrittenThroughTheirDescriptors) {
    put(at("in.txt"), "ab\r\ncd\r\n");
    fs::create_symlink("/dev/stdout", at("out-link"));
    const struct {
        const char* output;
        Stdout how;
        std::string want;
    } cases[] = {
        {"/dev/stdout", Stdout::pipe, "ab\ncd\n"},
        {"/dev/stdout", Stdout::append, "HEADER\nab\ncd\n"},
        {"/dev/fd/1", Stdout::append, "HEADER\nab\ncd\n"},
        {"/proc/self/fd/1", Stdout::pipe, "ab\ncd\n"},
        {"out-link", Stdout::append, "HEADER\nab\ncd\n"},
    };
    for (const auto& c : cases) {
        Outcome o = run({"in.txt", c.output}, "/dev/null", c.how);
        EXPECT_EQ(o.status, 0) << c.output << ": " << o.err;
        EXPECT_EQ(o.out, c.want) << c.output;
    }
    EXPECT_TRUE(fs::is_symlink(at("out-link")));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out-link"}));
}

// A path longer than the channels take is refused, never cut: the file that its first 240
// characters name is not touched, also in place, where the other files are still converted.
// A name that is not UTF-8 (a Latin-1 one, say) is quoted with its odd bytes as escapes, in
// --check's lines as in the errors, so that what a terminal shows can be typed back; a UTF-8
// name is shown as it is.
TEST_F(Strip, NamesThatAreNotUtf8AreQuotedAlike) {
    put(at("caf\xe9.txt"), "a\r\nb\r\n");
    Outcome o = run({"-c", "caf\xe9.txt", "caf\xc3\xa9.txt", "\xc2\x9b"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "'caf'$'\\351''.txt': 2 LF, 2 CR; 2 bytes dropped; lines broken: 0 at the "
                     "margin, 0 at 80; would change\n");
    EXPECT_EQ(o.err, "zepra-strip: caf\xc3\xa9.txt: File NOT Found - Fatal Error! (No such file or "
                     "directory)\n"
                     "zepra-strip: $'\\302\\233': File NOT Found - Fatal Error! (No such file or "
                     "directory)\n");
    o = run({"caf\xe9.txt", "no/\xff\xfe"});
    EXPECT_EQ(o.status, 232);
    EXPECT_EQ(o.err, "zepra-strip: 'no/'$'\\377\\376': ZEPRA Runtime Error -024 (No such file "
                     "or directory)\n");
}

TEST_F(Strip, LongPathsAreRefusedNeverCut) {
    const std::string folder = m_work.string() + "/";
    ASSERT_LT(folder.size(), 200u);
    const std::string cut = folder + std::string(240 - folder.size(), 'f');
    put(cut, "x\r\n");
    put(at("in.txt"), "new\r\n");
    Outcome o = run({"in.txt", cut + "QQ"});
    EXPECT_EQ(o.status, 232);
    EXPECT_EQ(slurp(cut), "x\r\n");

    put(at("b.txt"), "b\r\n");
    o = run({"-i", cut + "yz", "b.txt"});
    EXPECT_EQ(o.status, 232);
    EXPECT_EQ(o.err, "zepra-strip: " + cut + "yz: ZEPRA Runtime Error -024 (File name too long)\n");
    EXPECT_EQ(slurp(cut), "x\r\n");
    EXPECT_EQ(slurp(at("b.txt")), "b\n");

    // 240 characters are taken as they stand.
    o = run({"-i", cut});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(cut), "x\n");
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"b.txt", std::string(240 - folder.size(), 'f'), "in.txt"}));
}

// A FIFO is written directly and stays a FIFO.
TEST_F(Strip, FifoOutputIsWrittenDirectly) {
    put(at("in.txt"), "to the fifo\r\n");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = slurp(at("fifo")); });
    Outcome o = run({"in.txt", "fifo"});
    reader.join();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(got, "to the fifo\n");
    EXPECT_TRUE(fs::is_fifo(at("fifo")));
}

// Slow runs: "zepra-strip ARGS" fed 36 pieces of 150 KiB of `fill` through a pipe 40 ms apart
// (5.3 MiB over about 1.5 seconds: past the second after which progress shows), and "end" at
// last. Standard error is a terminal whose other side is read, or a new file. The line's own
// rules (the second, the figures, covering a longer line) are ProgressLine's tests; these
// check where zepra-strip shows it. All the runs of one test go at once.
struct SlowRun {
    std::vector<std::string> args{"-", "-"};
    char fill = 'w';
    bool stdout_on_stderr = false;  // standard output is standard error's file
    fs::path err_file{};            // empty: standard error is a terminal
};

struct SlowOutcome {
    int status = -1;
    std::string shown;  // what reached standard error
};

std::vector<SlowOutcome> slow_runs(const std::vector<SlowRun>& runs) {
    struct Running {
        pid_t pid = -1;
        int feed = -1;
        int drain = -1;  // the terminal's other side, -1 for a file
    };
    std::vector<Running> children(runs.size());
    std::vector<SlowOutcome> outcomes(runs.size());
    // A child that ended early is a failed write here, not the end of the tests.
    ::signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SlowRun& how = runs[i];
        int err_fd = -1;
        if (how.err_file.empty()) {
            if (::openpty(&children[i].drain, &err_fd, nullptr, nullptr, nullptr) != 0) return {};
        } else {
            err_fd = ::open(how.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        int feed[2];
        if (err_fd < 0 || ::pipe(feed) != 0) return {};
        // Everything the child needs is made before the fork: it only moves descriptors.
        std::vector<std::string> all{strip_binary()};
        all.insert(all.end(), how.args.begin(), how.args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(feed[0], 0);
            ::dup2(how.stdout_on_stderr ? err_fd : null_fd, 1);
            ::dup2(err_fd, 2);
            for (const Running& c : children) {
                if (c.feed >= 0) ::close(c.feed);
                if (c.drain >= 0) ::close(c.drain);
            }
            ::close(feed[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(null_fd);
        ::close(feed[0]);
        ::close(err_fd);
        children[i].pid = pid;
        children[i].feed = feed[1];
    }
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (children[i].drain < 0) continue;
        readers.emplace_back([drain = children[i].drain, &shown = outcomes[i].shown] {
            char buf[512];
            for (;;) {
                pollfd pfd{drain, POLLIN, 0};
                if (::poll(&pfd, 1, 5000) <= 0) break;
                ssize_t n = ::read(drain, buf, sizeof buf);
                if (n <= 0) break;
                shown.append(buf, static_cast<std::size_t>(n));
            }
        });
    }
    for (int piece = 0; piece < 36; ++piece) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string chunk(150 << 10, runs[i].fill);
            if (children[i].feed >= 0 && ::write(children[i].feed, chunk.data(), chunk.size()) !=
                                             static_cast<ssize_t>(chunk.size())) {
                ::close(children[i].feed);
                children[i].feed = -1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (children[i].feed < 0) continue;
        (void)!::write(children[i].feed, "end", 3);
        ::close(children[i].feed);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        int wstatus = 0;
        ::waitpid(children[i].pid, &wstatus, 0);
        outcomes[i].status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    for (std::thread& r : readers) r.join();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (children[i].drain >= 0) ::close(children[i].drain);
        if (!runs[i].err_file.empty()) outcomes[i].shown = slurp(runs[i].err_file);
    }
    return outcomes;
}

// A conversion that takes longer than a second shows how far it has got, on a terminal only:
// a source of unknown length in MiB, rewritten in place, and "done" at the end.
TEST_F(Strip, ProgressOnATerminalOnly) {
    const std::vector<SlowOutcome> got = slow_runs({{}, {.err_file = m_root / "slow.err"}});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, 0);
    EXPECT_NE(got[0].shown.find("\rzepra-strip: standard input: "), std::string::npos)
        << got[0].shown;
    EXPECT_NE(got[0].shown.find(" MiB"), std::string::npos) << got[0].shown;
    EXPECT_NE(got[0].shown.find("\rzepra-strip: standard input: done"), std::string::npos)
        << got[0].shown;
    EXPECT_EQ(got[1].status, 0);
    EXPECT_EQ(got[1].shown, "");
}

// No progress lands in the text on the terminal, nor after --quiet; --progress shows it also
// where standard error is a file.
TEST_F(Strip, ProgressWhereItIsWanted) {
    const std::vector<SlowOutcome> got =
        slow_runs({{.stdout_on_stderr = true},
                   {.args = {"-q", "-", "-"}},
                   {.args = {"--progress"}, .err_file = m_root / "slow.err"}});
    ASSERT_EQ(got.size(), 3u);
    for (const SlowOutcome& quiet : {got[0], got[1]}) {
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.shown.find("zepra-strip"), std::string::npos) << quiet.shown.substr(0, 200);
    }
    const std::string& forced = got[2].shown;
    EXPECT_EQ(got[2].status, 0);
    EXPECT_NE(forced.find("zepra-strip: standard input: "), std::string::npos) << forced;
    EXPECT_NE(forced.find("\rzepra-strip: standard input: done"), std::string::npos) << forced;
    ASSERT_FALSE(forced.empty());
    EXPECT_EQ(forced.back(), '\n') << forced;
}

// The progress says "done" only when the output is complete: a disk that is full at the close
// gets the error on a line of its own, and no "done".
TEST_F(Strip, ProgressSaysDoneOnlyAfterTheClose) {
    // Bytes that the filter drops fill nothing; "end" is all there is to write, at the close.
    const std::vector<SlowOutcome> got = slow_runs({{.args = {"-", "/dev/full"}, .fill = '\x01'}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 228);
    // The terminal turns each line end into CR LF.
    EXPECT_NE(got[0].shown.find("MiB\r\nzepra-strip: /dev/full: ZEPRA Runtime Error -028 (No "
                                "space left on device)\r\n"),
              std::string::npos)
        << got[0].shown;
    EXPECT_EQ(got[0].shown.find("done"), std::string::npos) << got[0].shown;
}

TEST_F(Strip, HelpAndVersion) {
    Outcome h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("Usage: zepra-strip [OPTION]... [INPUT [OUTPUT]]\n", 0), 0u);
    EXPECT_NE(h.out.find("It keeps line ends of the chosen kind; the other kind is dropped"),
              std::string::npos);
    EXPECT_NE(h.out.find("--sync"), std::string::npos);
    Outcome v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "zepra-strip 1.00S (ZEPRA 1.00S conversion rules)\n");
}

// --help and --version win over everything else on the line: the usage (or the version) on
// standard output, status 0, and nothing read or written, also where the rest would be a
// usage error, a bad margin or a conversion in place.
TEST_F(Strip, HelpAndVersionWinOverTheRest) {
    put(at("in.txt"), "x\r\n");
    const std::vector<std::vector<std::string>> lines = {
        {"--help", "in.txt", "out.txt"},
        {"in.txt", "out.txt", "-h"},
        {"-qh", "in.txt"},
        {"-i", "--help", "in.txt"},
        {"--in-place", "--help"},
        {"--cr", "--lf", "--help"},
        {"--help", "a", "b", "c"},
        {"-m", "abc", "--help"},
        {"--margin", "3E9", "-h", "in.txt"},
        {"--help", "-", "in.txt"},
        {"--version", "in.txt", "out.txt"},
        {"-i", "--version", "in.txt"},
    };
    for (const std::vector<std::string>& args : lines) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const bool version = std::find(args.begin(), args.end(), "--version") != args.end();
        Outcome o = run(args, at("in.txt"));
        EXPECT_EQ(o.status, 0);
        if (version) {
            EXPECT_EQ(o.out, "zepra-strip 1.00S (ZEPRA 1.00S conversion rules)\n");
        } else {
            EXPECT_EQ(o.out.rfind("Usage: zepra-strip [OPTION]... [INPUT [OUTPUT]]\n", 0), 0u);
        }
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(slurp(at("in.txt")), "x\r\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"in.txt"});
    }
}

// The mode of what is written: a new OUTPUT gets 0666 less the umask, as any new file does; a
// replaced OUTPUT and a FILE converted in place keep their permission bits whatever the umask.
struct ModeCase {
    const char* name;
    bool in_place;
    int before;  // the mode of out.txt before the run; -1: there is none
    int umask;
    int after;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase MODE_CASES[] = {
    {"NewUnderUmask022", false, -1, 022, 0644},
    {"NewUnderUmask027", false, -1, 027, 0640},
    {"NewUnderUmask0", false, -1, 0, 0666},
    {"NewUnderUmask077", false, -1, 077, 0600},
    {"ReplacedKeepsGroupWrite", false, 0666, 022, 0666},
    {"ReplacedUnderAStrictUmask", false, 0644, 077, 0644},
    {"InPlaceKeepsGroupWrite", true, 0666, 022, 0666},
    {"InPlaceUnderAStrictUmask", true, 0604, 077, 0604},
    {"InPlaceKeepsExecute", true, 0751, 022, 0751},
    {"InPlaceKeepsSetUserId", true, 04755, 022, 04755},
};

class StripMode : public Strip, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StripMode, OfTheWrittenFile) {
    const ModeCase& c = GetParam();
    put(at("in.txt"), "new\r\n");
    if (c.before >= 0) {
        put(at("out.txt"), "old\r\n");
        fs::permissions(at("out.txt"), fs::perms(c.before));
    }
    const std::vector<std::string> args = c.in_place
                                              ? std::vector<std::string>{"-i", "out.txt"}
                                              : std::vector<std::string>{"in.txt", "out.txt"};
    Outcome o = run(args, "/dev/null", Stdout::capture, {.umask = c.umask});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(at("out.txt")), c.in_place ? "old\n" : "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(at("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.after))
        << std::oct << "mode " << (st.st_mode & 07777);
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, StripMode, ::testing::ValuesIn(MODE_CASES),
                         [](const ::testing::TestParamInfo<ModeCase>& p) {
                             return std::string(p.param.name);
                         });

// Several FILEs: each is converted or reported in turn, and the status is the first run-time
// error's exit code, else 1 when one was refused (or would change), else 0. The work folder
// holds a.txt and lf.txt (converted as they are), cr.txt (CR lines, which --in-place refuses
// to join) and big.txt (more than the file-size limit some cases run under).
struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    rlim_t file_size_limit;
    int status;
    int error_lines;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const StatusCase STATUS_CASES[] = {
    {"AllDone", {"-i", "a.txt", "lf.txt"}, 0, 0, 0},
    {"RefusedThenDone", {"-i", "gone.txt", "a.txt"}, 0, 1, 1},
    {"DoneThenRefused", {"-i", "a.txt", "cr.txt"}, 0, 1, 1},
    {"ErrorThenRefused", {"-i", "b*", "gone.txt", "a.txt"}, 0, 232, 2},
    {"RefusedThenError", {"-i", "cr.txt", "b*", "a.txt"}, 0, 232, 2},
    {"FirstErrorWins", {"-i", "big.txt", "b*", "a.txt"}, 1024, 243, 2},
    {"FirstErrorWinsTheOtherWay", {"-i", "b*", "big.txt", "a.txt"}, 1024, 232, 2},
    {"CheckErrorWinsOverChange", {"-c", "cr.txt", "b*", "lf.txt"}, 0, 232, 1},
    {"CheckUnchangedAfterAChange", {"-c", "cr.txt", "lf.txt"}, 0, 1, 0},
};

class StripStatus : public Strip, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StripStatus, OfSeveralFiles) {
    const StatusCase& c = GetParam();
    put(at("a.txt"), "a\r\n");
    put(at("lf.txt"), "lf\n");
    put(at("cr.txt"), "c\rr\r");
    put(at("big.txt"), std::string(5000, 'x') + "\r\n");
    Outcome o = run(c.args, "/dev/null", Stdout::capture, {.file_size_limit = c.file_size_limit});
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), c.error_lines) << o.err;
    const bool in_place = c.args[0] == "-i";
    // The FILEs after one that failed are still converted; what failed stays as it was.
    EXPECT_EQ(slurp(at("a.txt")),
              in_place && std::count(c.args.begin(), c.args.end(), "a.txt") ? "a\n" : "a\r\n");
    EXPECT_EQ(slurp(at("cr.txt")), "c\rr\r");
    EXPECT_EQ(slurp(at("big.txt")), std::string(5000, 'x') + "\r\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "big.txt", "cr.txt", "lf.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Files, StripStatus, ::testing::ValuesIn(STATUS_CASES),
                         [](const ::testing::TestParamInfo<StatusCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
