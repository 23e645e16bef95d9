// Monkey sessions: random replay scripts (clicks anywhere, keys, typing, waits, type-ahead with
// " ; ") over real files on disk, each run as a whole program session on the headless screen,
// in a child process of its own, built with the sanitizers like the rest of the tests.
//
//   zepra_monkey [--events N] [--seed S] [--jobs J] [--keep DIR] [--replay PATH]
//
// Every session must hold to these:
//   - no crash and no sanitizer report;
//   - it ends: STOP, a fatal path, or the script's end (125), within a time limit;
//   - every output file that a conversion finished equals a plain model's conversion of the
//     input as it was at START, with the margin, line-end byte, column count and meter count
//     that the session's earlier runs left (and the counts the run leaves agree too); a run cut
//     short by a shut-down at its 100 % key wait holds exactly the bytes converted before it;
//   - no window of the program remains once the program has ended.
// The session runs the program exactly as zepra-replay does (run_replay with the program's own
// dialog and handler); the START handler is wrapped to watch each run. With --replay, every
// tenth session is also run through that executable on a fresh copy of its files, and its exit
// status and files must be the same.

#include "frame/task/task.h"
#include "platform/host.h"
#include "platform/screen/screen.h"
#include "program/dispatch.h"
#include "program/icon.h"
#include "program/main_dialog.h"
#include "program/program.h"
#include "support/rules_model.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- files ------------------------------------------------------------------------------------

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> regular_files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (name == "script.replay" || name == "report.txt" || name == "stderr.txt") continue;
        out[name] = slurp(e.path());
    }
    return out;
}

// The session's inputs: the meter's interesting lengths, a Ctrl-Z at the end, bytes of every
// value, lines longer than the hard limit, and one input that spans several buffers.
void make_inputs(const fs::path& dir, std::mt19937& rng) {
    auto text = [&](std::size_t n, bool crlf) {
        std::string s;
        while (s.size() < n) {
            int len = static_cast<int>(rng() % 120);
            for (int i = 0; i < len; ++i)
                s.push_back(rng() % 6 == 0 ? ' ' : static_cast<char>('a' + rng() % 26));
            s += crlf ? "\r\n" : "\n";
        }
        s.resize(n);
        return s;
    };
    std::string binary;
    for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(rng() % 256));
    binary.back() = 26;
    spit(dir / "a.txt", text(50, true));
    spit(dir / "b.txt", text(1000, true));
    spit(dir / "c.txt", "hello");
    spit(dir / "d.bin", binary);
    spit(dir / "e.txt", "");
    spit(dir / "f.txt", text(20000 + rng() % 5000, rng() % 2 == 0));
    fs::create_directories(dir / "sub");
    spit(dir / ".hidden", "not found by the directory search");
}

// ---- the script -------------------------------------------------------------------------------

// The main dialog's controls on the screen, as its window dump gives them (its client area
// starts at 71, 25).
struct Target {
    int x, y, w, h;
};
constexpr Target INPUT_FIELD{231, 45, 330, 30}, OUTPUT_FIELD{231, 85, 330, 30},
    MARGIN_FIELD{231, 125, 35, 25}, START{96, 200, 64, 30}, STOP{496, 200, 64, 30},
    CR{331, 135, 80, 20}, LF{331, 165, 80, 20};

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    std::string script(int events, int* counted) {
        std::ostringstream out;
        int n = 0;
        // Most sessions begin with an input that exists and an output, so that the runs that
        // follow convert something before a random path ends the session.
        if (pick(10) < 8) {
            static const char* const INPUTS[] = {"a.txt", "b.txt", "c.txt",
                                                 "d.bin", "e.txt", "f.txt"};
            out << fill(INPUT_FIELD, INPUTS[pick(6)]) << '\n'
                << fill(OUTPUT_FIELD, "out" + std::to_string(1 + pick(3)) + ".txt") << '\n';
            n += 2;
        }
        while (n < events) {
            // One line; sometimes two or three steps typed ahead on it.
            int steps = pick(10) == 0 ? 2 + pick(2) : 1;
            for (int s = 0; s < steps; ++s) {
                if (s > 0) out << " ; ";
                out << step();
                ++n;
            }
            out << '\n';
        }
        *counted = n;
        return out.str();
    }

private:
    int pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    std::string point_in(const Target& t) {
        return std::to_string(t.x + pick(t.w)) + " " + std::to_string(t.y + pick(t.h));
    }

    std::string path() {
        static const char* const PATHS[] = {
            "a.txt",    "b.txt",    "c.txt",        "d.bin",       "e.txt", "f.txt",
            "out1.txt", "out2.txt", "out3.txt",     "missing.txt", "sub",   "nofolder/x.txt",
            "*.txt",    "./b.txt",  "sub/../c.txt", ".hidden"};
        // Mostly the inputs and the outputs, so that runs happen.
        int k = pick(20) < 19 ? pick(9) : pick(16);
        return PATHS[k];
    }

    std::string margin() {
        static const char* const MARGINS[] = {"60",  "72",  "0",    "-1", "79",  "80", "5",
                                              "$3C", "1e1", "40.7", "x",  "3E9", "-5"};
        return MARGINS[pick(static_cast<int>(std::size(MARGINS)))];
    }

    std::string junk() {
        // Latin-1 characters as the script writes them (UTF-8).
        static const char* const CHARS[] = {"a", "b",  "X", "0", "9", " ", ".", "-", "_",       "/",
                                            "|", "\\", "$", "%", "&", "*", "?", "~", "\xc3\xa9"};
        std::string s;
        int len = 1 + pick(12);
        for (int i = 0; i < len; ++i) s += CHARS[pick(static_cast<int>(std::size(CHARS)))];
        if (s.front() == ' ') s.front() = 'q';
        std::size_t at;
        while ((at = s.find(" ; ")) != std::string::npos) s[at + 1] = ',';
        if (s.back() == ' ' && s.size() >= 2 && s[s.size() - 2] == ';') s.back() = 'w';
        return s;
    }

    std::string key_name() {
        static const char* const KEYS[] = {
            "Enter", "Tab",    "Shift+Tab",  "Space",   "Escape", "Backspace", "Delete", "Home",
            "End",   "Left",   "Right",      "Up",      "Down",   "Insert",    "PageUp", "PageDown",
            "F1",    "F10",    "Alt+F4",     "Alt+s",   "Alt+y",  "Alt+n",     "x",      "Q",
            "7",     "Ctrl+c", "Shift+Left", "Alt+Tab", "Escape", "Enter"};
        return KEYS[pick(static_cast<int>(std::size(KEYS)))];
    }

    // Empties an edit field and types into it: a click at its right end puts the caret after
    // the text, backspaces take the text away.
    std::string fill(const Target& field, const std::string& text) {
        std::string s = "click " + std::to_string(field.x + field.w - 3) + " " +
                        std::to_string(field.y + field.h / 2) + " ; key";
        for (int i = 0; i < 24; ++i) s += " Backspace";
        return s + " ; type " + text;
    }

    std::string step() {
        int r = pick(1000);
        if (r < 120) return "click " + std::to_string(pick(640)) + " " + std::to_string(pick(480));
        if (r < 170) return "click " + point_in(START);
        if (r < 178) return "click " + point_in(STOP);
        if (r < 220) return "click " + point_in(pick(2) ? CR : LF);
        if (r < 280) return fill(INPUT_FIELD, path());
        if (r < 340) return fill(OUTPUT_FIELD, path());
        if (r < 370) return fill(MARGIN_FIELD, margin());
        if (r < 560) return "key " + key_name();
        if (r < 620) return "type " + (pick(2) ? junk() : path());
        if (r < 720)
            return "wait " + std::to_string(pick(10) == 0 ? 100000 + pick(5000) : pick(400));
        if (r < 760)
            return "dblclick " + std::to_string(pick(640)) + " " + std::to_string(pick(480));
        if (r < 800) return "move " + std::to_string(pick(640)) + " " + std::to_string(pick(480));
        if (r < 830) {
            std::string p = std::to_string(pick(640)) + " " + std::to_string(pick(480));
            return "press " + p;
        }
        if (r < 860)
            return "release " + std::to_string(pick(640)) + " " + std::to_string(pick(480));
        if (r < 868) return "keydown Ctrl+Break";
        if (r < 880) return "keyup Ctrl+Break";
        if (r < 890) return "keydown Shift+Tab";
        if (r < 900) return "keyup Shift+Tab";
        if (r < 910) return "dump state.json";
        return "key " + key_name() + " " + key_name();
    }

    std::mt19937 m_rng;
};

// ---- the session, in its child process ----------------------------------------------------------

struct Watch {
    std::FILE* report = nullptr;
    int finished = 0;
    int failures = 0;
    std::map<std::string, std::string> before;
    std::int32_t count = 0;
    std::int64_t meter_count = 0;
    bool watching = false;
};
Watch g_watch;

void fail(const std::string& what) {
    ++g_watch.failures;
    std::fprintf(g_watch.report, "FAIL %s\n", what.c_str());
    std::fflush(g_watch.report);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string file_key(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec || p.parent_path() != fs::current_path()) return std::string();
    return p.filename().string();
}

std::string describe(const std::string& got, const std::string& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return "output " + std::to_string(got.size()) + " bytes, model " + std::to_string(want.size()) +
           ", first difference at " + std::to_string(i);
}

// After a run: what the files hold against what the model makes of the input as it was.
void check_run(zepra::Program& program, bool finished, int exit_code) {
    const auto& c = program.conv;
    const std::string in = c.X_INFILE, out = c.X_OUTFILE;
    const std::string in_key = file_key(in), out_key = file_key(out);
    if (in_key.empty() || g_watch.before.count(in_key) == 0) return;  // not one of ours
    const std::string& input = g_watch.before[in_key];
    if (same_file(in, out)) {
        if (slurp(in) != input) fail("the input named as output too was changed: " + in);
        if (c.L_COUNT != g_watch.count) fail("a refused run moved the column count");
        return;
    }
    if (out_key.empty()) return;

    zepra::model::Conversion m;
    m.car = c.L_CAR;
    m.margin = c.L_C1;
    m.count = g_watch.count;
    m.meter_count = g_watch.meter_count;
    const zepra::model::Run run = m.run(input);
    // An output that is no file (a folder, a device) is not ours to read.
    if (fs::exists(out) && !fs::is_regular_file(out)) return;
    const std::string got = slurp(out);
    const std::string label = in + " -> " + out + " (L_CAR " + std::to_string(c.L_CAR) + ", L_C1 " +
                              std::to_string(c.L_C1) + ", count " + std::to_string(g_watch.count) +
                              ")";
    if (finished) {
        ++g_watch.finished;
        if (got != run.output) fail("finished run " + label + ": " + describe(got, run.output));
        if (c.L_COUNT != m.count) fail("column count after " + label);
        if (c.L_METER_COUNT != m.meter_count) fail("meter count after " + label);
        std::fprintf(g_watch.report, "RUN %s ok\n", label.c_str());
        return;
    }
    // Cut short. A run that ended before it opened the output (a missing input, a margin
    // outside 32 bits, an input that cannot be opened) left the file as it was.
    const auto was = g_watch.before.find(out_key);
    if (!fs::exists(out) || (was != g_watch.before.end() && was->second == got)) return;
    // A break at the 100 % key wait keeps exactly what was converted before it (a shut-down
    // there finishes the run); any other end keeps a beginning of the whole output.
    if (exit_code == 128 && run.key_wait_at >= 0) {
        zepra::model::Conversion p;
        p.car = c.L_CAR;
        p.margin = c.L_C1;
        p.count = g_watch.count;
        std::string head = input.substr(0, static_cast<std::size_t>(run.key_wait_at));
        std::string want;
        for (char ch : head) p.filter(static_cast<std::uint8_t>(ch), want);
        if (got != want) fail("run cut at the key wait " + label + ": " + describe(got, want));
        std::fprintf(g_watch.report, "CUT %s ok\n", label.c_str());
    } else if (got.size() > run.output.size() || run.output.compare(0, got.size(), got) != 0) {
        fail("run cut short " + label + " holds what the model never writes");
    }
}

void watched_eval(zepra::Program& program) {
    if (program.events.event[zepra::EV_CONTROL] != 105 || g_watch.watching) {
        zepra::dialog::P_EVALMESSAGE(program);
        return;
    }
    g_watch.before = regular_files(fs::current_path());
    g_watch.count = program.conv.L_COUNT;
    g_watch.meter_count = program.conv.L_METER_COUNT;
    g_watch.watching = true;
    try {
        zepra::dialog::P_EVALMESSAGE(program);
    } catch (const zepra::ProcessExit& e) {
        g_watch.watching = false;
        check_run(program, false, e.code);
        throw;
    }
    g_watch.watching = false;
    check_run(program, true, 0);
}

[[noreturn]] void run_child(const fs::path& dir) {
    if (::chdir(dir.c_str()) != 0) _exit(90);
    int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) {
        ::dup2(err, STDERR_FILENO);
        ::close(err);
    }
    g_watch.report = std::fopen("report.txt", "w");
    if (!g_watch.report) _exit(91);
    const int code = platform::screen::run_replay("script.replay", [] {
        zepra::Program task;
        task.events.register_resources = &zepra::resources::register_program_icon;
        return zepra::run_program_with(task, &zepra::dialog::P_CREATEDIALOG, &watched_eval);
    });
    const auto windows = platform::host::window_tree();
    if (!windows.empty()) {
        std::string names;
        for (const auto& w : windows) names += " '" + w.class_name + "' \"" + w.text + "\"";
        fail(std::to_string(windows.size()) + " windows remain after the end:" + names);
    }
    std::fprintf(g_watch.report, "EXIT %d\nFINISHED %d\nFAILURES %d\n", code, g_watch.finished,
                 g_watch.failures);
    std::fclose(g_watch.report);
    std::fflush(stderr);
    _exit(code);
}

// ---- the parent ---------------------------------------------------------------------------------

struct Outcome {
    int exit = -1;
    bool ended = false;
    std::string problem;  // empty when the session held to every rule
    int finished_runs = 0;
};

constexpr int KNOWN_EXITS[] = {0, 125, 3, 128, 232};  // STOP/P_BYE, script end, error 3, break, -24

bool known_exit(int code) {
    for (int k : KNOWN_EXITS)
        if (k == code) return true;
    return false;
}

std::string sanitizer_report(const std::string& err) {
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                             "did not end after the script ended"}) {
        std::size_t at = err.find(mark);
        if (at != std::string::npos) return err.substr(at, 400);
    }
    return std::string();
}

// Runs a child and waits for it at most `limit`; -1 after a signal, -2 after a timeout.
int wait_for(pid_t pid, std::chrono::seconds limit) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() - start > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Outcome judge(const fs::path& dir, int code) {
    Outcome o;
    o.exit = code;
    const std::string err = slurp(dir / "stderr.txt");
    const std::string report = slurp(dir / "report.txt");
    if (code == -2)
        o.problem = "the session did not end within the time limit";
    else if (code == -1)
        o.problem = "the session died on a signal";
    else if (std::string s = sanitizer_report(err); !s.empty())
        o.problem = "sanitizer: " + s;
    else if (report.find("EXIT ") == std::string::npos)
        o.problem = "the session left no report (exit " + std::to_string(code) + ")";
    else if (!known_exit(code))
        o.problem = "unexpected exit status " + std::to_string(code);
    else if (std::size_t at = report.find("FAIL "); at != std::string::npos)
        o.problem = report.substr(at, report.find('\n', at) - at);
    std::size_t at = report.find("FINISHED ");
    if (at != std::string::npos) o.finished_runs = std::atoi(report.c_str() + at + 9);
    o.ended = o.problem.empty();
    return o;
}

pid_t spawn_session(const fs::path& dir) {
    pid_t pid = ::fork();
    if (pid == 0) run_child(dir);
    return pid;
}

pid_t spawn_binary(const std::string& binary, const fs::path& dir) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(90);
        int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
            ::close(err);
        }
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        ::execl(binary.c_str(), binary.c_str(), "script.replay", static_cast<char*>(nullptr));
        _exit(89);
    }
    return pid;
}

struct Options {
    long events = 400;
    unsigned seed = 20261222;
    int jobs = 4;
    std::string keep;
    std::string replay;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--events")
            opt.events = std::atol(v.c_str());
        else if (a == "--seed")
            opt.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--jobs")
            opt.jobs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--keep")
            opt.keep = v;
        else if (a == "--replay")
            opt.replay = fs::absolute(v).string();
        else {
            std::fprintf(stderr, "usage: zepra_monkey [--events N] [--seed S] [--jobs J] [--keep "
                                 "DIR] [--replay PATH]\n");
            return 2;
        }
    }
    std::string tmpl = (fs::temp_directory_path() / "zepra-monkey-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    const fs::path root = tmpl;

    std::mt19937 master(opt.seed);
    long events = 0;
    int sessions = 0, failed = 0, finished_runs = 0, cross_checked = 0;
    std::map<int, int> exits;
    while (events < opt.events) {
        // A batch of sessions in parallel.
        struct Running {
            fs::path dir;
            pid_t pid;
            int number;
            unsigned seed;
        };
        std::vector<Running> batch;
        for (int j = 0; j < opt.jobs && events < opt.events; ++j) {
            const unsigned seed = master();
            const int number = sessions++;
            fs::path dir = root / ("s" + std::to_string(number));
            fs::create_directories(dir);
            std::mt19937 rng(seed);
            make_inputs(dir, rng);
            Generator g(seed);
            int counted = 0;
            const int wanted = 20 + static_cast<int>(rng() % 280);
            spit(dir / "script.replay", g.script(wanted, &counted));
            events += counted;
            if (!opt.replay.empty() && number % 10 == 0) {
                fs::copy(dir, root / ("s" + std::to_string(number) + "-bin"),
                         fs::copy_options::recursive);
            }
            batch.push_back(Running{dir, spawn_session(dir), number, seed});
        }
        for (Running& r : batch) {
            Outcome o = judge(r.dir, wait_for(r.pid, std::chrono::seconds(120)));
            ++exits[o.exit];
            finished_runs += o.finished_runs;
            if (o.ended && !opt.replay.empty() && r.number % 10 == 0) {
                // The same script through the zepra-replay executable: same end, same files.
                fs::path twin = root / ("s" + std::to_string(r.number) + "-bin");
                int code = wait_for(spawn_binary(opt.replay, twin), std::chrono::seconds(120));
                ++cross_checked;
                std::string err = sanitizer_report(slurp(twin / "stderr.txt"));
                if (code != o.exit) {
                    o.problem = "zepra-replay ended with " + std::to_string(code) +
                                ", the session with " + std::to_string(o.exit);
                } else if (!err.empty()) {
                    o.problem = "zepra-replay sanitizer: " + err;
                } else if (regular_files(twin) != regular_files(r.dir)) {
                    o.problem = "zepra-replay left other files than the session";
                }
                o.ended = o.problem.empty();
                if (o.ended) fs::remove_all(twin);
            }
            if (!o.ended) {
                ++failed;
                std::fprintf(stderr, "session %d (seed %u, %s): %s\n", r.number, r.seed,
                             r.dir.c_str(), o.problem.c_str());
            } else if (opt.keep.empty()) {
                fs::remove_all(r.dir);
            }
        }
    }
    if (!opt.keep.empty()) {
        std::error_code ec;
        fs::create_directories(opt.keep, ec);
        fs::copy(root, opt.keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    }
    if (failed == 0 && opt.keep.empty()) fs::remove_all(root);

    std::printf("monkey: seed %u, %d sessions, %ld events, %d finished conversions checked, %d "
                "sessions cross-checked through zepra-replay\n",
                opt.seed, sessions, events, finished_runs, cross_checked);
    std::printf("monkey: exit statuses:");
    for (const auto& [code, n] : exits) std::printf(" %d x%d", code, n);
    std::printf("\n%d passed, %d failed\n", sessions - failed, failed);
    if (failed > 0) std::printf("failed sessions kept under %s\n", root.c_str());
    return failed == 0 ? 0 : 1;
}
