#pragma once
// Shared by the fault tests: a scratch folder of real files, the file-service seam cleared
// around every test, and inputs big enough to span several buffers.

#include "platform/dos/dos.h"
#include "support/scratch_dir.h"
#include "support/system_call_faults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace zepra::faults {

using testing::read_file;
using testing::ScratchDir;

// Text of CRLF lines of 40 to 200 characters with some tabs and bytes above 127, `size` bytes.
std::string sample_text(std::size_t size, unsigned seed);

// Where two byte strings first differ, for failure messages.
std::string first_difference(const std::string& got, const std::string& want);

// Whether a window of a window dump (or one of its children) shows `text` in its own.
bool tree_has_text(const nlohmann::json& node, const std::string& text);

class FaultTest : public ::testing::Test {
protected:
    FaultTest() { platform::dos::testing::clear(); }
    ~FaultTest() override { platform::dos::testing::clear(); }
    ScratchDir m_dir{"faults"};
};

}  // namespace zepra::faults
