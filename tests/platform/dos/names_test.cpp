// File names between the platform's 8-bit text and the disk's UTF-8: with Latin-1 names on, a
// path goes to Linux in UTF-8 and a name found comes back in Latin-1; off, a path is bytes.

#include "platform/dos/dos.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using zepra::testing::ScratchDir;

class Names : public ::testing::Test {
protected:
    ~Names() override { dos::use_latin1_names(false); }
    ScratchDir dir{"dos-names"};
};

TEST_F(Names, Latin1PathsNameTheUtf8FilesOnTheDisk) {
    dos::use_latin1_names(true);
    dir.write("caf\xc3\xa9.txt", "x");
    dir.write("\xe6\x97\xa5.txt", "y");  // a name Latin-1 cannot spell
    const dos::Result in = dos::open_file(dir.path("caf\xe9.txt").c_str(), dos::ACCESS_READ);
    ASSERT_TRUE(in.ok);
    dos::close_file(int(in.value));
    const dos::Result out =
        dos::create_file(dir.path("r\xe9sum\xe9.out").c_str(), dos::ATTR_NORMAL);
    ASSERT_TRUE(out.ok);
    dos::close_file(int(out.value));
    EXPECT_EQ(ScratchDir::read(dir.path("r\xc3\xa9sum\xc3\xa9.out")), "");

    EXPECT_TRUE(dos::find_first(dir.path("caf\xe9.txt").c_str(), 0).ok);
    const dos::Found any = dos::find_first(dir.path("c*.txt").c_str(), 0);
    ASSERT_TRUE(any.ok);
    EXPECT_EQ(any.name, "caf\xe9.txt");
    EXPECT_FALSE(dos::find_first(dir.path("?.txt").c_str(), 0).ok) << "a name outside Latin-1";
}

TEST_F(Names, BytesByDefault) {
    dir.write("caf\xc3\xa9.txt", "x");
    EXPECT_TRUE(dos::find_first(dir.path("caf\xc3\xa9.txt").c_str(), 0).ok);
    EXPECT_FALSE(dos::find_first(dir.path("caf\xe9.txt").c_str(), 0).ok);
}

}  // namespace
