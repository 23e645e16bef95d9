// Dumps and snapshots are written whole or not at all: the file appears complete, or the
// old one stays and no temporary is left beside it.

#include "platform/screen/whole_file.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

using platform::screen::write_whole_file;
using zepra::testing::ScratchDir;

bool put(std::FILE* f, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

TEST(WholeFile, ReplacesTheFileOnlyWhenTheWriteCompletes) {
    ScratchDir dir("whole-file");
    const std::string file = dir.write("shot", "old");
    std::string reason;

    ASSERT_TRUE(write_whole_file(file, [](std::FILE* f, std::string*) { return put(f, "new"); }, &reason));
    EXPECT_EQ(ScratchDir::read(file), "new");

    // The content half written when the writer gives up, with its own reason or none.
    EXPECT_FALSE(write_whole_file(
        file, [](std::FILE* f, std::string* why) { *why = "out of memory"; return put(f, "ha"), false; },
        &reason));
    EXPECT_EQ(reason, "out of memory");
    reason.clear();
    EXPECT_FALSE(write_whole_file(file, [](std::FILE* f, std::string*) { return put(f, "ha"), false; }, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ScratchDir::read(file), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"shot"});
}

TEST(WholeFile, SaysWhyWhenTheFolderIsMissing) {
    ScratchDir dir("whole-file");
    std::string reason;
    EXPECT_FALSE(write_whole_file(dir.path("no/such/shot"), [](std::FILE*, std::string*) { return true; }, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
