// Every call of the file services failed in turn. For each kind of system call under the file
// services and zepra-strip's output files (open, read, write, close, seek, truncate, stat,
// fsync, rename, link, ...), call 1 of that kind fails, then call 2, then call 3, until a run
// completes without reaching the call: every path that a failure can take is taken. Each run is
// a child process of its own, where the faulty calls stand in for the real ones.
//
// What each failure must leave: the run completes, with the whole output (a failure that the
// tool can step over: a close of the input, a leftover that cannot be removed), or it reports
// the failure (one line naming the file, or the program's box) with the run-time error's exit
// status, never 0; OUTPUT keeps what it held where the tool promises it (zepra-strip's files),
// or holds exactly a prefix of the conversion (the program's output, written as it goes), and
// no temporary file stays. The inputs hold 0, 1, 2048, 2049 and 100,000 bytes: no buffer, one
// byte, one buffer exactly, one byte past it, and many buffers.

#include "fault_fixture.h"
#include "platform/screen/screen.h"
#include "program/program.h"
#include "strip/strip.h"
#include "support/rules_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zepra::faults {
namespace {

using platform::dos::Call;

constexpr std::size_t BLOCK = 2048;  // the channels' buffer
using zepra::testing::FaultySystemCalls;

constexpr Call KINDS[] = {Call::open,     Call::read,   Call::write, Call::close, Call::seek,
                          Call::truncate, Call::stat,   Call::fstat, Call::fsync, Call::rename,
                          Call::link,     Call::unlink, Call::chmod, Call::chown, Call::times,
                          Call::lock,     Call::dup};

// A fault: call `nth` of `kind` fails with `error`, or (a write) takes only `short_to` bytes,
// the disk then full.
struct Fault {
    Call kind = Call::open;
    int nth = 0;
    int error = EIO;
    bool disk_full = false;
    std::size_t short_to = 0;
};

std::string describe(const Fault& f) {
    return std::string(platform::dos::call_name(f.kind)) + " #" + std::to_string(f.nth) +
           (f.disk_full ? " (disk full)" : " (" + std::string(std::strerror(f.error)) + ")");
}

// Runs `body` in a child process with `fault` armed there, in `dir`, its standard input from
// `stdin_file` and its standard output and error into files of `side`.
// The child's exit status, and whether the fault was reached.
struct Ran {
    int status = -1;
    bool fired = false;
    std::string out, err;
};

Ran run_child(const ScratchDir& dir, const ScratchDir& side, const Fault& fault,
              const std::string& stdin_file, const std::function<int()>& body,
              bool refuse_unnamed = false) {
    const std::string out = side.path("stdout"), err = side.path("stderr");
    const std::string fired = side.path("fired");
    std::filesystem::remove(fired);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.root().c_str()) != 0) _exit(90);
        const int in = ::open(stdin_file.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(91);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        int status;
        bool reached;
        {
            FaultySystemCalls calls;
            calls.refuse_unnamed_files(refuse_unnamed);
            if (fault.nth > 0) {
                if (fault.disk_full)
                    calls.come_up_short(fault.kind, fault.nth, fault.short_to);
                else
                    calls.fail(fault.kind, fault.nth, fault.error);
            }
            status = body();
            reached = calls.fired();
        }
        std::fflush(nullptr);
        if (reached) {
            const int f = ::open(fired.c_str(), O_WRONLY | O_CREAT, 0644);
            if (f >= 0) ::close(f);
        }
        _exit(status);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    Ran r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.fired = std::filesystem::exists(fired);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// The exit status that a message or a box names: a run-time error's, or 1 for an input that
// is not found (a failed look at it finds nothing) or refused (in place, a file that cannot be
// looked at again is kept); -1 when it names none.
int status_of(const std::string& text) {
    static const std::map<std::string, int> numbers{
        {"File NOT Found", 1},       {"left as it was", 1},       {"Runtime Error -013", 243},
        {"Runtime Error -024", 232}, {"Runtime Error -028", 228}, {"Runtime Error -012", 244}};
    for (const auto& [words, status] : numbers)
        if (text.find(words) != std::string::npos) return status;
    return -1;
}

void remove_all_in(const ScratchDir& dir) {
    for (const std::string& n : dir.names()) std::filesystem::remove_all(dir.path(n));
}

// ---- zepra-strip ---------------------------------------------------------------------------

enum class Mode { existing_output, new_output, in_place, check, standard };

struct StripLoop {
    const char* name;
    Mode mode;
    std::size_t size;
    bool no_unnamed = false;  // on a file system without unnamed files: a hidden name throughout
};

void PrintTo(const StripLoop& c, std::ostream* os) { *os << c.name; }

class StripFaultLoop : public FaultTest, public ::testing::WithParamInterface<StripLoop> {
protected:
    ScratchDir m_side{"fault-loop"};
    const std::string OLD = "what the output held before\n";

    // The files before the run: in.txt (or doc.txt in place), and out.txt where it exists.
    void prepare(const std::string& input) {
        remove_all_in(m_dir);
        switch (GetParam().mode) {
        case Mode::in_place:
            m_dir.write("doc.txt", input);
            ::chmod(m_dir.path("doc.txt").c_str(), 0640);
            break;
        case Mode::existing_output:
            m_dir.write("in.txt", input);
            m_dir.write("out.txt", OLD);
            break;
        default:
            m_dir.write("in.txt", input);
        }
    }

    std::vector<std::string> args() const {
        switch (GetParam().mode) {
        case Mode::existing_output:
        case Mode::new_output:
            return {"in.txt", "out.txt"};
        case Mode::in_place:
            return {"-i", "--force", "doc.txt"};
        case Mode::check:
            return {"-c", "in.txt"};
        case Mode::standard:
            return {};
        }
        return {};
    }

    Ran strip(const Fault& fault) {
        const std::string stdin_file =
            GetParam().mode == Mode::standard ? m_dir.path("in.txt") : "/dev/null";
        std::vector<std::string> a = args();
        return run_child(
            m_dir, m_side, fault, stdin_file,
            [&] {
                std::vector<std::string> all{"zepra-strip"};
                all.insert(all.end(), a.begin(), a.end());
                std::vector<char*> argv;
                for (std::string& s : all) argv.push_back(s.data());
                argv.push_back(nullptr);
                return strip::run(static_cast<int>(all.size()), argv.data());
            },
            GetParam().no_unnamed);
    }
};

TEST_P(StripFaultLoop, EveryCallFailedInTurn) {
    const StripLoop& c = GetParam();
    const std::string input = sample_text(c.size, 7);
    const std::string want = model::convert(input);
    prepare(input);
    const Ran clean = strip({});
    const int clean_status = clean.status;
    ASSERT_TRUE(clean_status == 0 || (c.mode == Mode::check && clean_status == 1)) << clean.err;
    const std::vector<std::string> names_done = m_dir.names();

    std::vector<Fault> faults;
    for (Call kind : KINDS) faults.push_back({kind, 0, EIO});
    // A full disk at every write, and every open refused for want of memory: still -024.
    faults.push_back({Call::write, 0, ENOSPC, true, 0});
    faults.push_back({Call::open, 0, ENOMEM});
    int runs = 0, reported = 0, stepped_over = 0;
    for (Fault f : faults) {
        for (f.nth = 1;; ++f.nth) {
            SCOPED_TRACE(describe(f));
            prepare(input);
            const std::vector<std::string> names_before = m_dir.names();
            const Ran r = strip(f);
            if (!r.fired) {
                // The run made fewer calls of this kind: it is the clean run again.
                EXPECT_EQ(r.status, clean_status) << r.err;
                break;
            }
            ++runs;
            const std::string file = c.mode == Mode::in_place ? "doc.txt" : "out.txt";
            const bool complete = r.status == clean_status && r.err == clean.err;
            if (complete) {
                ++stepped_over;
                // A failure stepped over leaves the whole result.
                EXPECT_EQ(m_dir.names(), names_done);
                if (c.mode == Mode::check || c.mode == Mode::standard) {
                    EXPECT_TRUE(r.out == clean.out) << first_difference(r.out, clean.out);
                } else {
                    const std::string got = read_file(m_dir.path(file));
                    EXPECT_TRUE(got == want) << first_difference(got, want);
                }
                // A failed read or write can never be stepped over.
                EXPECT_NE(f.kind, Call::read);
                EXPECT_NE(f.kind, Call::write);
                continue;
            }
            ++reported;
            // One line that names the file and the run-time error whose status the run ends with.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_TRUE(std::regex_search(
                r.err, std::regex("^zepra-strip: (in\\.txt|out\\.txt|doc\\.txt|standard "
                                  "input|standard output): ")))
                << r.err;
            EXPECT_NE(r.status, 0) << r.err;
            EXPECT_EQ(r.status, status_of(r.err)) << r.err;
            if (f.disk_full) {
                EXPECT_EQ(r.status, 228) << r.err;
            }
            if (f.error == ENOMEM) {
                EXPECT_EQ(r.status, 232) << r.err;
            }
            // What zepra-strip promises: OUTPUT as it was, no temporary file beside it.
            EXPECT_EQ(m_dir.names(), names_before);
            if (c.mode == Mode::existing_output) {
                EXPECT_EQ(read_file(m_dir.path(file)), OLD);
            }
            if (c.mode == Mode::in_place) {
                EXPECT_TRUE(read_file(m_dir.path(file)) == input);
                struct stat st {};
                ASSERT_EQ(::stat(m_dir.path(file).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            // Standard output is written as it goes: what stands there is the conversion's start.
            if (c.mode == Mode::standard) {
                EXPECT_TRUE(want.compare(0, r.out.size(), r.out) == 0 &&
                            r.out.size() <= want.size())
                    << first_difference(r.out, want);
            }
        }
    }
    EXPECT_GT(reported, 0);
    RecordProperty("runs", runs);
    RecordProperty("reported", reported);
    RecordProperty("stepped_over", stepped_over);
}

std::vector<StripLoop> strip_loops() {
    std::vector<StripLoop> loops;
    static const std::pair<Mode, const char*> modes[] = {{Mode::existing_output, "Existing"},
                                                         {Mode::new_output, "New"},
                                                         {Mode::in_place, "InPlace"},
                                                         {Mode::check, "Check"},
                                                         {Mode::standard, "Standard"}};
    static std::vector<std::string> names;
    names.reserve(40);
    for (const auto& [mode, label] : modes) {
        for (std::size_t size : {0, 1, 2048, 2049, 100000}) {
            names.push_back(std::string(label) + std::to_string(size));
            loops.push_back({names.back().c_str(), mode, size});
        }
    }
    // Several of zepra-strip's own buffers (256 KiB), so that a write fails or the disk fills
    // in the middle of the run, and at its last write, made at the close.
    loops.push_back({"ExistingSeveralBuffers", Mode::existing_output, 3 * 512 * 1024});
    loops.push_back({"InPlaceSeveralBuffers", Mode::in_place, 3 * 512 * 1024});
    loops.push_back({"ExistingNamed", Mode::existing_output, 100000, true});
    loops.push_back({"NewNamed", Mode::new_output, 2049, true});
    loops.push_back({"InPlaceNamed", Mode::in_place, 2048, true});
    return loops;
}

INSTANTIATE_TEST_SUITE_P(Loop, StripFaultLoop, ::testing::ValuesIn(strip_loops()),
                         [](const ::testing::TestParamInfo<StripLoop>& p) {
                             return std::string(p.param.name);
                         });

// ---- the program ---------------------------------------------------------------------------

// The box that the dumps show: an error's, or the missing input's alert; empty for none.
std::string box_text(const ScratchDir& dir) {
    for (const char* name : {"box1.json", "box2.json"}) {
        const std::string text = read_file(dir.path(name));
        if (text.empty()) continue;
        const nlohmann::json dump = nlohmann::json::parse(text);
        for (const char* words : {"Runtime Error -013", "Runtime Error -024", "Runtime Error -028",
                                  "Runtime Error -012", "File NOT Found"})
            if (tree_has_text(dump, words)) return words;
    }
    return std::string();
}

class ProgramFaultLoop : public FaultTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    ScratchDir m_side{"fault-loop"};
};

// START on in.txt into out.txt; then twice a dump and Space, which answers an error's box, the
// missing input's alert or the meter's key wait (an error can come at the close, after the
// key), and otherwise types a space into the dialog's field. The script ends there.
TEST_P(ProgramFaultLoop, EveryCallFailedInTurn) {
    const std::size_t size = GetParam();
    const std::string input = sample_text(size, 9);
    const std::string want = model::convert(input);
    // Longer than any output: a file that was not emptied shows.
    const std::string old(300000, 'o');
    const std::string script = "type in.txt\nkey Tab\ntype out.txt\nkey Enter\n"
                               "dump box1.json\nkey Space\ndump box2.json\nkey Space\n";
    const auto session = [&](const Fault& f) {
        remove_all_in(m_dir);
        m_dir.write("in.txt", input);
        m_dir.write("out.txt", old);
        m_dir.write("session.replay", script);
        return run_child(m_dir, m_side, f, "/dev/null", [] {
            return platform::screen::run_replay("session.replay", [] {
                Program task;
                return run_program(task);
            });
        });
    };
    const Ran clean = session({});
    // The script ends with the program running (125) after the whole run.
    ASSERT_EQ(clean.status, 125) << clean.err;
    ASSERT_TRUE(read_file(m_dir.path("out.txt")) == want);

    int runs = 0, reported = 0;
    for (Fault f : std::vector<Fault>{{Call::open},
                                      {Call::read},
                                      {Call::write},
                                      {Call::close},
                                      {Call::seek},
                                      {Call::truncate},
                                      {Call::stat},
                                      {Call::fstat},
                                      {Call::write, 0, ENOSPC, true, 700},
                                      {Call::open, 0, ENOMEM}}) {
        for (f.nth = 1;; ++f.nth) {
            SCOPED_TRACE(describe(f));
            const Ran r = session(f);
            if (!r.fired) {
                EXPECT_EQ(r.status, 125) << r.err;
                break;
            }
            ++runs;
            const std::string got = read_file(m_dir.path("out.txt"));
            const std::string box = box_text(m_dir);
            if (r.status == 125) {
                // Stepped over (a failed close, whose result the channels ignore): complete.
                EXPECT_TRUE(got == want) << first_difference(got, want);
                EXPECT_NE(f.kind, Call::read);
                // (A disk that takes no more after a write that fits is no failure.)
                if (!f.disk_full) {
                    EXPECT_NE(f.kind, Call::write);
                }
                continue;
            }
            ++reported;
            if (box == "File NOT Found") {
                // The existence test is a directory search; one that fails finds nothing, and the
                // program ends as after the alert, the output untouched.
                EXPECT_EQ(f.kind, Call::stat);
                EXPECT_EQ(r.status, 0);
                EXPECT_TRUE(got == old);
                continue;
            }
            EXPECT_FALSE(box.empty())
                << read_file(m_dir.path("box1.json")) << read_file(m_dir.path("box2.json"));
            EXPECT_EQ(r.status, status_of(box)) << box;
            if (f.disk_full) {
                EXPECT_EQ(r.status, 228);
            }
            if (f.error == ENOMEM) {
                EXPECT_EQ(r.status, 232);
            }
            // What was written before the failure stays, and nothing else: the output holds the
            // start of the conversion, or, where the error came before it was opened, what it
            // held.
            if (got != old) {
                EXPECT_TRUE(got.size() <= want.size() && want.compare(0, got.size(), got) == 0)
                    << first_difference(got, want);
            }
            // Exactly: a failed read leaves the conversion of the whole buffers read before it,
            // or of all, for the read that finds the end (the termination writes out what the
            // output buffer held); a failed write-out, the
            // blocks before it and what a full disk took of it, the failed buffer not written
            // again.
            if (f.kind == Call::read) {
                bool whole_buffers = false;
                for (std::size_t at = 0; !whole_buffers; at += BLOCK) {
                    whole_buffers = got == model::convert(input.substr(0, at));
                    if (at >= input.size()) break;  // (the read after the last byte)
                }
                EXPECT_TRUE(whole_buffers) << got.size() << " bytes";
            }
            if (f.kind == Call::write) {
                const std::size_t kept =
                    std::min(want.size(), (f.nth - 1) * BLOCK + (f.disk_full ? f.short_to : 0));
                EXPECT_TRUE(got == want.substr(0, kept))
                    << first_difference(got, want.substr(0, kept));
            }
        }
    }
    EXPECT_GT(reported, 0);
    RecordProperty("runs", runs);
    RecordProperty("reported", reported);
}

INSTANTIATE_TEST_SUITE_P(Loop, ProgramFaultLoop,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{2048},
                                           std::size_t{2049}, std::size_t{100000}),
                         [](const ::testing::TestParamInfo<std::size_t>& p) {
                             return "Input" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace zepra::faults
