#pragma once
// Runs zepra-replay on a script in a fresh directory of its own and reads what it leaves
// there: files, window dumps and PNG snapshots.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;         // 3 bytes a pixel, rows top to bottom
    std::uint32_t at(int x, int y) const;  // 0xRRGGBB
};

struct RunResult {
    int exit_code = -1;
    std::string error_output;
};

class ReplaySession {
public:
    ReplaySession();
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    void write(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> read(const std::string& name) const;  // nullopt: no such file

    // Copies tests/e2e/scripts/<script> into the directory and runs it there.
    RunResult run_script(const std::string& script) const;
    // Runs a script given as text.
    RunResult run_text(const std::string& text) const;

    nlohmann::json dump(const std::string& name) const;
    Image snapshot(const std::string& name) const;

private:
    RunResult run(const std::filesystem::path& script_path) const;
    std::filesystem::path m_dir;
};

std::string source_file(const std::string& relative);  // a file of the source tree

// Window dump helpers.
const nlohmann::json* find_window(const nlohmann::json& dump, const std::string& text);
const nlohmann::json* find_child(const nlohmann::json& window, int id,
                                 const std::string& class_name = "");
// The top-level window whose outer rectangle is x, y, w, h.
const nlohmann::json* find_window_at(const nlohmann::json& dump, int x, int y, int w, int h);
bool tree_has_text(const nlohmann::json& node, const std::string& part);

// Hex dump of both sides where they first differ, for failure messages.
std::string show_difference(const std::string& expected, const std::string& actual);

}  // namespace e2e
