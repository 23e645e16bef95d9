// Dumps and snapshots are written whole or not at all: the file appears complete, or the
// old one stays and no temporary is left beside it.

#include "platform/screen/whole_file.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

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

    ASSERT_TRUE(write_whole_file(
        file, [](std::FILE* f, std::string*) { return put(f, "new"); }, &reason));
    EXPECT_EQ(ScratchDir::read(file), "new");

    // The content half written when the writer gives up, with its own reason or none.
    EXPECT_FALSE(write_whole_file(
        file,
        [](std::FILE* f, std::string* why) {
            *why = "out of memory";
            return put(f, "ha"), false;
        },
        &reason));
    EXPECT_EQ(reason, "out of memory");
    reason.clear();
    EXPECT_FALSE(write_whole_file(
        file, [](std::FILE* f, std::string*) { return put(f, "ha"), false; }, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ScratchDir::read(file), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"shot"});
}

TEST(WholeFile, SaysWhyWhenTheFolderIsMissing) {
    ScratchDir dir("whole-file");
    std::string reason;
    EXPECT_FALSE(write_whole_file(
        dir.path("no/such/shot"), [](std::FILE*, std::string*) { return true; }, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}

TEST(WholeFile, LinksInALoopAreRefused) {
    ScratchDir dir("whole-file");
    std::filesystem::create_symlink("b.json", dir.path("a.json"));
    std::filesystem::create_symlink("a.json", dir.path("b.json"));
    std::string reason;
    EXPECT_FALSE(write_whole_file(
        dir.path("a.json"), [](std::FILE*, std::string*) { return true; }, &reason));
    EXPECT_EQ(reason, "Too many levels of symbolic links");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.json", "b.json"}));
}

// What a script names is written where it leads, and nothing else is touched: a link stays a
// link (its target gets the content), a device is written as it is, and a file that happens to
// have the temporary's old name stays as it was.
struct Target {
    const char* name;
    std::function<std::string(const ScratchDir&)> make;  // the path to write
    std::function<void(const ScratchDir&)> check;
    std::vector<std::string> names_after;  // the scratch folder's entries
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class WholeFileTarget : public ::testing::TestWithParam<Target> {};

TEST_P(WholeFileTarget, WritesWhereThePathLeads) {
    const Target& t = GetParam();
    ScratchDir dir("whole-file-target");
    const std::string file = t.make(dir);
    std::string reason;
    ASSERT_TRUE(write_whole_file(
        file, [](std::FILE* f, std::string*) { return put(f, "new"); }, &reason))
        << reason;
    t.check(dir);
    EXPECT_EQ(dir.names(), t.names_after);
}

namespace fs = std::filesystem;

INSTANTIATE_TEST_SUITE_P(
    Targets, WholeFileTarget,
    ::testing::Values(Target{"LinkToAFile",
                             [](const ScratchDir& d) {
                                 d.write("real.json", "old");
                                 fs::create_symlink("real.json", d.path("link.json"));
                                 return d.path("link.json");
                             },
                             [](const ScratchDir& d) {
                                 EXPECT_TRUE(fs::is_symlink(d.path("link.json")));
                                 EXPECT_EQ(ScratchDir::read(d.path("real.json")), "new");
                             },
                             {"link.json", "real.json"}},
                      // As a shell's redirection: the link's target is created, through a
                      // chain of links, relative to the folder of the link that names it.
                      Target{"DanglingLink",
                             [](const ScratchDir& d) {
                                 fs::create_directory(d.path("sub"));
                                 fs::create_symlink("sub/hop.json", d.path("link.json"));
                                 fs::create_symlink("../made.json", d.path("sub/hop.json"));
                                 return d.path("link.json");
                             },
                             [](const ScratchDir& d) {
                                 EXPECT_TRUE(fs::is_symlink(d.path("link.json")));
                                 EXPECT_TRUE(fs::is_symlink(d.path("sub/hop.json")));
                                 EXPECT_EQ(ScratchDir::read(d.path("made.json")), "new");
                             },
                             {"link.json", "made.json", "sub"}},
                      Target{"LinkToADevice",
                             [](const ScratchDir& d) {
                                 fs::create_symlink("/dev/null", d.path("null.png"));
                                 return d.path("null.png");
                             },
                             [](const ScratchDir& d) {
                                 EXPECT_TRUE(fs::is_symlink(d.path("null.png")));
                                 EXPECT_TRUE(fs::is_character_file("/dev/null"));
                             },
                             {"null.png"}},
                      Target{"APartFileBesideIt",
                             [](const ScratchDir& d) {
                                 d.write("shot.png.part", "mine");
                                 return d.path("shot.png");
                             },
                             [](const ScratchDir& d) {
                                 EXPECT_EQ(ScratchDir::read(d.path("shot.png")), "new");
                                 EXPECT_EQ(ScratchDir::read(d.path("shot.png.part")), "mine");
                             },
                             {"shot.png", "shot.png.part"}}),
    [](const ::testing::TestParamInfo<Target>& p) { return std::string(p.param.name); });

}  // namespace
