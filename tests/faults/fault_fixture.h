#pragma once
// Shared by the fault tests: a scratch folder of real files, the file-service seam cleared
// around every test, and inputs big enough to span several buffers.

#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zepra::faults {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::string path(const std::string& name) const { return (m_root / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const;
    // Every name in the folder, hidden ones included (a left-over temporary file shows here).
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_root;
};

std::string read_file(const std::string& path);

// Text of CRLF lines of 40 to 200 characters with some tabs and bytes above 127, `size` bytes.
std::string sample_text(std::size_t size, unsigned seed);

// Where two byte strings first differ, for failure messages.
std::string first_difference(const std::string& got, const std::string& want);

class FaultTest : public ::testing::Test {
protected:
    FaultTest() { platform::dos::testing::clear(); }
    ~FaultTest() override { platform::dos::testing::clear(); }
    ScratchDir m_dir;
};

}  // namespace zepra::faults
