#pragma once
// A folder of real files for a test: made fresh under the system's temporary folder and
// removed with all it holds when the test ends.

#include <filesystem>
#include <string>
#include <vector>

namespace zepra::testing {

class ScratchDir {
public:
    // `tag` names the folder (zepra-TAG-XXXXXX), so that a left-over one shows whose it was.
    explicit ScratchDir(const std::string& tag = "test");
    // Gives the owner back the folder's rights first, so that a test may take them away.
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::string path(const std::string& name) const { return (m_root / name).string(); }
    // Writes the bytes to the file `name` in the folder and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Every name in the folder, hidden ones included (a left-over temporary file shows here).
    std::vector<std::string> names() const;
    static std::string read(const std::string& full_path);

private:
    std::filesystem::path m_root;
};

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& full_path);

}  // namespace zepra::testing
