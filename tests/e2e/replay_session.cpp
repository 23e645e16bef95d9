/*
 * Forks zepra-replay in a temporary directory, polls until it ends, and turns its exit status and
 * output into values a test can compare. That directory is all the state a session holds: inputs
 * go in through write, run_script and run_text both put their script there and hand it to run, and
 * read, dump and snapshot then pick up the results. A later run in the same session finds the
 * files of the earlier ones. The window searches return pointers into the parsed dump, so the dump
 * must outlive them.
 */
#include "replay_session.h"

#include <png.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The environment variable wins over the path compiled in, and an empty value counts as set.
std::string bin_dir() {
    const char* env = std::getenv("ZEPRA_BIN_DIR");
    return env != nullptr ? env : ZEPRA_BIN_DIR;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr int TIMEOUT_SECONDS = 60;

}  // namespace

std::uint32_t Image::at(int x, int y) const {
    // Widening before the multiplication keeps large pictures from overflowing int. With a width
    // of 350, pixel (2, 1) starts at (350 + 2) * 3 = 1056. The index is not checked, so x and y
    // must lie inside the picture.
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

std::string source_file(const std::string& relative) {
    return (fs::path(ZEPRA_SOURCE_DIR) / relative).string();
}

ReplaySession::ReplaySession() {
    std::string pattern = (fs::temp_directory_path() / "zepra-e2e-XXXXXX").string();
    // mkdtemp replaces the six X's in the string itself, so m_dir can take the name only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
}

ReplaySession::~ReplaySession() {
    if (std::getenv("ZEPRA_KEEP_E2E") != nullptr) return;
    // The overload with an error code does not throw for a file-system error, which in a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

void ReplaySession::write(const std::string& name, const std::string& bytes) const {
    const fs::path path = m_dir / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> ReplaySession::read(const std::string& name) const {
    const fs::path path = m_dir / name;
    if (!fs::exists(path)) return std::nullopt;
    return slurp(path);
}

RunResult ReplaySession::run_script(const std::string& script) const {
    // Only the last part of the name is kept, because run passes the bare file name to a child
    // that works in m_dir.
    const fs::path copy = m_dir / fs::path(script).filename();
    fs::copy_file(source_file("tests/e2e/scripts/" + script), copy,
                  fs::copy_options::overwrite_existing);
    return run(copy);
}

RunResult ReplaySession::run_text(const std::string& text) const {
    write("session.replay", text);
    return run(m_dir / "session.replay");
}

RunResult ReplaySession::run(const fs::path& script_path) const {
    const std::string program = bin_dir() + "/zepra-replay";
    const fs::path errors = m_dir / "replay.stderr";
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child leaves through _exit, so it neither runs the test program's exit handlers nor
        // flushes its copied buffers. 120 means the directory could not be entered, 121 that the
        // program could not be started.
        if (::chdir(m_dir.c_str()) != 0) ::_exit(120);
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Errors go to a file and not a pipe, so the child cannot block on a full pipe while the
        // parent only polls.
        if (fd >= 0) ::dup2(fd, 2);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        const std::string arg = script_path.filename().string();
        ::execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
        ::_exit(121);
    }
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIMEOUT_SECONDS);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // The killed child is still waited for, so no zombie remains. exit_code keeps its -1,
        // which no ended child yields.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.error_output = "zepra-replay did not end within the time limit";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is reported as a shell does: SIGSEGV, 11, gives 139.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (fs::exists(errors)) result.error_output = slurp(errors);
    return result;
}

nlohmann::json ReplaySession::dump(const std::string& name) const {
    return nlohmann::json::parse(slurp(m_dir / name));
}

Image ReplaySession::snapshot(const std::string& name) const {
    const std::string path = (m_dir / name).string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        throw std::runtime_error("cannot read PNG " + path);
    // The format is chosen after the header is read and before the size is computed, since
    // PNG_IMAGE_SIZE depends on it: 350 by 175 pixels in RGB take 183,750 bytes.
    image.format = PNG_FORMAT_RGB;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0)
        throw std::runtime_error("cannot decode PNG " + path);
    return out;
}

const nlohmann::json* find_window(const nlohmann::json& dump, const std::string& text) {
    for (const auto& w : dump.at("windows"))
        if (w.at("text") == text) return &w;
    return nullptr;
}

const nlohmann::json* find_window_at(const nlohmann::json& dump, int x, int y, int w, int h) {
    const nlohmann::json want = {x, y, w, h};
    for (const auto& win : dump.at("windows"))
        if (win.at("rect") == want) return &win;
    return nullptr;
}

const nlohmann::json* find_child(const nlohmann::json& window, int id,
                                 const std::string& class_name) {
    for (const auto& c : window.at("children")) {
        if (c.at("id") != id) continue;
        // An empty class_name accepts a child of whatever class.
        if (!class_name.empty() && c.at("class") != class_name) continue;
        return &c;
    }
    return nullptr;
}

bool tree_has_text(const nlohmann::json& node, const std::string& part) {
    if (node.contains("text") && node.at("text").get<std::string>().find(part) != std::string::npos)
        return true;
    // A whole dump holds "windows" and a window holds "children", so the same recursion serves for
    // either as the starting node.
    for (const char* key : {"windows", "children"}) {
        if (!node.contains(key)) continue;
        for (const auto& child : node.at(key))
            if (tree_has_text(child, part)) return true;
    }
    return false;
}

std::string show_difference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::ostringstream s;
    s << "sizes " << expected.size() << " (expected) and " << actual.size()
      << " (actual); first difference at byte " << at << "\n";
    const auto hex = [&](const char* label, const std::string& bytes) {
        s << label;
        // Up to 8 bytes before the difference are shown, 24 in all: a difference at byte 20 shows
        // bytes 12 to 35. When one string is the start of the other, only the longer has a byte to
        // bracket.
        const std::size_t from = at >= 8 ? at - 8 : 0;
        for (std::size_t i = from; i < bytes.size() && i < from + 24; ++i)
            s << (i == at ? " [" : " ") << std::hex << std::setw(2) << std::setfill('0')
              << (static_cast<unsigned>(bytes[i]) & 0xFF) << std::dec;
        s << "\n";
    };
    hex("expected:", expected);
    hex("actual:  ", actual);
    return s.str();
}

}  // namespace e2e
