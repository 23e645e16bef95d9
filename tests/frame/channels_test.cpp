// File channels: the run-time error of every failure, and the rules of opening, closing,
// buffering, the existence test and the length query, on real files.

#include "platform/kernel/kernel.h"
#include "support/conversion_fixture.h"
#include "support/system_call_faults.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra::testing {
namespace {

using namespace zepra::conversion;
namespace seam = platform::dos::testing;

// One failure: a call that sets up its own files and channels and then does the thing that must
// raise the error. The numbers are compared with their sign, and both signs occur.
struct ErrorCase {
    const char* name;
    std::function<void(Task&, const ScratchDir&)> call;
    int error;
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter.
// Without it the raw bytes of the struct would be shown.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Built with append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
std::string numbered(const char* stem, int n) {
    std::string s(stem);
    s.append(std::to_string(n));
    return s;
}

// Output goes to the channel that SETFH last chose, so channel 2 must be open before this is
// called, or error 24 is raised. The bytes gather in the channel's buffer, and the 2048th fills
// it.
void print_bytes(Task& t, int n) {
    SETFH(t, 2);
    for (int i = 0; i < n; ++i) PRCHR(t, 'a');
}

// In each case the last statement, or the last round of its loop, is meant to raise the error.
// Those before it must succeed, since an earlier error would be the one reported.
const ErrorCase ERROR_CASES[] = {
    {"OpenTwice",
     [](Task& t, const ScratchDir& d) {
         // The two paths differ, so the error comes from the channel number being in use and not
         // from the file.
         OPEN(t, "o", 2, d.path("a"), 128);
         OPEN(t, "o", 2, d.path("b"), 128);
     },
     22},
    {"ThirtyThirdOpen",
     [](Task& t, const ScratchDir& d) {
         // Channels 0 to 31 make 32 open files, and the 33rd open fails. The limit is on how many
         // are open and not on the number, as channel 99 elsewhere shows.
         for (int ch = 0; ch <= 32; ++ch) OPEN(t, "o", ch, d.path(numbered("f", ch)), 128);
     },
     -12},
    {"NoMemoryForOwnBuffer",
     [](Task& t, const ScratchDir& d) {
         // The first four opens use up the pooled buffers. The fifth is then the first to ask for
         // global memory, and that is the request made to fail.
         for (int ch = 0; ch < 4; ++ch) OPEN(t, "o", ch, d.path(numbered("f", ch)), 128);
         platform::kernel::fail_next_global_allocs(1);
         OPEN(t, "o", 4, d.path("f4"), 128);
     },
     -12},
    {"InputMissing", [](Task& t, const ScratchDir& d) { OPEN(t, "i", 1, d.path("none"), 128); },
     -24},
    {"InputIsFolder", [](Task& t, const ScratchDir& d) { OPEN(t, "I", 1, d.path(""), 128); }, -24},
    {"InputWildcard",
     [](Task& t, const ScratchDir& d) {
         // A file that fits the pattern does exist, so the error shows that OPEN takes the star
         // literally, where EXIST would search with it.
         d.write("w.txt", "x");
         OPEN(t, "i", 1, d.path("*.txt"), 128);
     },
     -24},
    {"OutputInMissingFolder",
     [](Task& t, const ScratchDir& d) { OPEN(t, "o", 2, d.path("no/such"), 128); }, -24},
    {"OutputIsFolder", [](Task& t, const ScratchDir& d) { OPEN(t, "O", 2, d.path(""), 128); }, -24},
    {"OutputEmptyPath", [](Task& t, const ScratchDir&) { OPEN(t, "o", 2, "", 128); }, -24},
    {"SetfhHundred", [](Task& t, const ScratchDir&) { SETFH(t, 100); }, 21},
    {"SetfhNegativeIsHuge", [](Task& t, const ScratchDir&) { SETFH(t, -1); }, 21},
    {"SetfhNotOpen", [](Task& t, const ScratchDir&) { SETFH(t, 2); }, 24},
    {"InpstrNotOpen", [](Task& t, const ScratchDir&) { INPSTR(t, 1, 1); }, 24},
    {"InpstrPastEnd",
     [](Task& t, const ScratchDir& d) {
         // The file holds two bytes and three are asked for. The read does not return the two it
         // could get but raises the error.
         OPEN(t, "i", 1, d.write("ab", "ab"), 128);
         INPSTR(t, 3, 1);
     },
     62},
    {"ReadFails",
     [](Task& t, const ScratchDir& d) {
         OPEN(t, "i", 1, d.write("ab", "ab"), 128);
         // The fault is set after the open, so that it meets the read that INPSTR makes.
         seam::inject(seam::Operation::read, seam::Fault::fail);
         INPSTR(t, 1, 1);
     },
     -13},
    {"WriteFailsWhenBufferFills",
     [](Task& t, const ScratchDir& d) {
         OPEN(t, "o", 2, d.path("out"), 128);
         seam::inject(seam::Operation::write, seam::Fault::fail);
         // With 2047 bytes nothing would be written yet. The 2048th fills the buffer and causes
         // the write that fails.
         print_bytes(t, 2048);
     },
     -13},
    {"ShortWriteIsDiskFull",
     [](Task& t, const ScratchDir& d) {
         OPEN(t, "o", 2, d.path("out"), 128);
         seam::inject(seam::Operation::write, seam::Fault::short_count, 0, 1, 100);
         // A write that takes fewer bytes than it was given reports the same error as a disk that
         // is really full, as the /dev/full case below confirms.
         print_bytes(t, 2048);
     },
     -28},
    {"ShortWriteAtClose",
     [](Task& t, const ScratchDir& d) {
         OPEN(t, "o", 2, d.path("out"), 128);
         // Ten bytes do not fill the buffer, so the write is left to CLOSE, and the error has to
         // come from there.
         print_bytes(t, 10);
         seam::inject(seam::Operation::write, seam::Fault::short_count, 0, 1, 3);
         CLOSE(t, 2);
     },
     -28},
    {"RealFullDisk",
     [](Task& t, const ScratchDir&) {
         // On Linux /dev/full opens like any file and refuses each write for lack of space, so
         // this case needs no injected fault.
         OPEN(t, "o", 2, "/dev/full", 128);
         print_bytes(t, 2048);
     },
     -28},
};

class ChannelError : public ConversionTest, public ::testing::WithParamInterface<ErrorCase> {};

// Every failure must do three things: raise its number, show the matching text first, and leave no
// channel or memory behind. The count of blocks is taken before the call, so that memory held by
// the fixture does not disturb the comparison.
TEST_P(ChannelError, RaisesItsNumber) {
    const ErrorCase& c = GetParam();
    std::size_t blocks_before = platform::kernel::live_global_blocks();
    EXPECT_EQ(error_of([&] { c.call(*m_task, m_dir); }), c.error);
    // This stops the test if nothing was shown, since the next line reads the first message.
    ASSERT_FALSE(m_box.shown.empty());
    EXPECT_EQ(m_box.shown[0], error_text(c.error));
    // Termination closed every channel; nothing of global memory stays behind.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) EXPECT_EQ(open_block(m_task->channels, ch), nullptr);
    EXPECT_EQ(platform::kernel::live_global_blocks(), blocks_before);
}

// The case names become part of the test names, where GoogleTest allows letters, digits and
// underscores and wants each name once. A new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Failures, ChannelError, ::testing::ValuesIn(ERROR_CASES),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) {
                             return std::string(p.param.name);
                         });

class Channels : public ConversionTest {};

// CLOSE even lets the number 100 pass in silence, where SETFH raises error 21. Closing everything
// with nothing open is harmless too.
TEST_F(Channels, ClosingAChannelThatIsNotOpenDoesNothing) {
    CLOSE(*m_task, 5);
    CLOSE(*m_task, 99);
    CLOSE(*m_task, 100);
    CLOSEALL(*m_task);
    EXPECT_TRUE(m_box.shown.empty());
}

// The program's CLOSE goes on whatever closing the handle says; close_reporting says it, and
// the channel is closed either way (its buffer written, its block free for the next open).
TEST_F(Channels, AFailedCloseIsIgnoredOrReported) {
    std::string path = m_dir.path("out");
    OPEN(*m_task, "o", 2, path, 128);
    print_bytes(*m_task, 3);
    // The fault is set after the output, just before the close it is meant for.
    seam::inject(seam::Operation::close, seam::Fault::fail, 0, 1, 0, EIO);
    CLOSE(*m_task, 2);
    EXPECT_TRUE(m_box.shown.empty());

    // Opening channel 2 again would raise error 22 if the failed close had left it open.
    OPEN(*m_task, "o", 2, path, 128);
    print_bytes(*m_task, 5);
    seam::inject(seam::Operation::close, seam::Fault::fail, 0, 1, 0, EIO);
    EXPECT_EQ(close_reporting(*m_task, 2), EIO);
    // Five bytes and not three: the file was emptied by the second open, and the buffer was
    // written although the close then failed.
    EXPECT_EQ(ScratchDir::read(path), "aaaaa");
    EXPECT_EQ(open_block(m_task->channels, 2), nullptr);
    OPEN(*m_task, "o", 2, path, 128);
    EXPECT_EQ(close_reporting(*m_task, 2), 0);
    EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(Channels, OutputEmptiesAnExistingFileInPlace) {
    // The old content is much longer than the two bytes written later, so anything left of it
    // would show at the end.
    std::string path = m_dir.write("out", std::string(5000, 'z'));
    // A second name for the file: it sees the new bytes only if the file itself was emptied
    // and written, not removed and made again under the old name.
    std::string other = m_dir.path("other-name");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    OPEN(*m_task, "o", 2, path, 128);
    SETFH(*m_task, 2);
    PRCHR(*m_task, 'h');
    PRCHR(*m_task, 0x169);  // only the low 8 bits: 'i'
    CLOSE(*m_task, 2);
    EXPECT_EQ(ScratchDir::read(path), "hi");
    EXPECT_EQ(ScratchDir::read(other), "hi");
}

TEST_F(Channels, FullBufferIsWrittenWhenItsLastBytePutsIn) {
    std::string path = m_dir.path("out");
    OPEN(*m_task, "o", 2, path, 128);
    print_bytes(*m_task, 2047);
    // The open has already made the file, but 2047 bytes are one too few for the buffer to be
    // written.
    EXPECT_EQ(ScratchDir::read(path).size(), 0u);
    print_bytes(*m_task, 1);
    EXPECT_EQ(ScratchDir::read(path).size(), 2048u);
    // Nothing is left for the close to write: a failing disk goes unnoticed.
    seam::inject(seam::Operation::write, seam::Fault::fail);
    CLOSE(*m_task, 2);
    EXPECT_TRUE(m_box.shown.empty());
    EXPECT_EQ(ScratchDir::read(path).size(), 2048u);
}

// Bytes made in place in the output buffer are put as put_bytes would put them: a buffer they
// fill goes out at once, and the next bytes start the next buffer.
TEST_F(Channels, BytesMadeInPlaceArePutAsCopiedOnes) {
    constexpr std::size_t BEFORE = 100;  // already in the buffer
    const std::size_t room = PROGRAM_CAPACITY - BEFORE;
    // The three sizes are the smallest, one short of full, and exactly full. With a buffer of 2048
    // bytes the room is 1948, so they are 1, 1947 and 1948.
    for (std::size_t made : {std::size_t{1}, room - 1, room}) {
        SCOPED_TRACE(made);
        const std::string path = m_dir.path(numbered("out", static_cast<int>(made)));
        std::string want;
        // The pattern steps by 7, which is odd, so a value returns only after 256 bytes and a
        // shifted or repeated piece shows. The one extra byte is for the put after the made bytes.
        for (std::size_t i = 0; i < BEFORE + made + 1; ++i)
            want.push_back(static_cast<char>(i * 7 + 3));
        OPEN(*m_task, "o", 2, path, 128);
        put_bytes(*m_task, 2, reinterpret_cast<const std::uint8_t*>(want.data()), BEFORE);
        const std::span<std::uint8_t> free = output_room(*m_task, 2);
        ASSERT_EQ(free.size(), room);
        // The bytes are written straight into the channel's buffer and count as output only once
        // put_made is told how many there are. The number must not exceed the size of the span.
        std::memcpy(free.data(), want.data() + BEFORE, made);
        put_made(*m_task, 2, made);
        EXPECT_EQ(ScratchDir::read(path), made == room ? want.substr(0, PROGRAM_CAPACITY) : "");
        // After a full buffer has gone out the whole capacity is free again. Otherwise the room
        // has shrunk by what was made: 1948 - 1 = 1947 in the first round.
        EXPECT_EQ(output_room(*m_task, 2).size(), made == room ? PROGRAM_CAPACITY : room - made);
        // In the full case this byte starts the second buffer. In the case one short of full it
        // completes the first, 100 + 1947 + 1 = 2048.
        put_bytes(*m_task, 2, reinterpret_cast<const std::uint8_t*>(want.data()) + BEFORE + made,
                  1);
        CLOSE(*m_task, 2);
        EXPECT_EQ(ScratchDir::read(path), want);
    }
    EXPECT_TRUE(m_box.shown.empty());
}

// Six channels are opened, four use the pool, and so exactly two blocks of global memory are
// added. Closing them all must give both back.
TEST_F(Channels, FourPooledBuffersThenOwnBlocks) {
    std::size_t base = platform::kernel::live_global_blocks();
    for (int ch = 0; ch < 6; ++ch) OPEN(*m_task, "o", ch, m_dir.path(numbered("f", ch)), 128);
    EXPECT_EQ(platform::kernel::live_global_blocks(), base + 2);
    CLOSEALL(*m_task);
    EXPECT_EQ(platform::kernel::live_global_blocks(), base);
    // The pooled buffers serve again.
    for (int ch = 10; ch < 14; ++ch) OPEN(*m_task, "o", ch, m_dir.path(numbered("g", ch)), 128);
    EXPECT_EQ(platform::kernel::live_global_blocks(), base);
}

// 32769 is 32768 + 1 and so reads one byte. A count of 0 reads nothing and does not move on, which
// is why the last call still gets "bc".
TEST_F(Channels, InpstrTakesTheCountModulo32768) {
    OPEN(*m_task, "i", 1, m_dir.write("in", "abc"), 128);
    EXPECT_EQ(INPSTR(*m_task, 32769, 1), "a");
    EXPECT_EQ(INPSTR(*m_task, 0, 1), "");
    EXPECT_EQ(INPSTR(*m_task, 2, 1), "bc");
}

// A byte of 255 must not come out as -1. An empty string and a zero byte both give 0, so the
// result does not tell them apart.
TEST_F(Channels, AscIsTheFirstByteZeroExtended) {
    EXPECT_EQ(ASC(""), 0);
    // The literal is split because a hexadecimal escape takes all the hexadecimal digits after it,
    // and the "a" would be read as one more.
    EXPECT_EQ(ASC("\xff"
                  "a"),
              255);
    EXPECT_EQ(ASC("A"), 65);
    EXPECT_EQ(ASC(std::string(1, '\0')), 0);
}

TEST_F(Channels, LengthLeavesTheReadAtTheStart) {
    std::string data = std::string(5000, 'q') + "end";
    OPEN(*m_task, "i", 1, m_dir.write("in", data), 128);
    // The length is 5000 + 3. Reading that many bytes afterwards gives the data from its first
    // byte, so the query has not moved the reading position.
    EXPECT_EQ(LOF(*m_task, 1), 5003);
    EXPECT_EQ(INPSTR(*m_task, 5003, 1), data);
    OPEN(*m_task, "i", 3, m_dir.write("empty", ""), 128);
    EXPECT_EQ(LOF(*m_task, 3), 0);
    // The end is reached at once in an empty file, and -1 stands for true here, as it does in
    // EXIST.
    EXPECT_EQ(EOF_(*m_task, 3), -1);
}

TEST_F(Channels, PathsAreCutAfter240Characters) {
    // The file name is made just long enough for the whole path, folder included, to come to 240
    // characters, so its last one is the last that is kept.
    std::string name(240 - m_dir.path("").size(), 'n');
    std::string file = m_dir.write(name, "cut");
    ASSERT_EQ(file.size(), 240u);
    std::string longer = file + "-and-more-that-is-never-seen";
    // No file has the longer name, so it can be found only if the path was cut back to the one
    // that exists. OPEN below has to cut at the same place.
    EXPECT_EQ(EXIST(longer), -1);
    OPEN(*m_task, "i", 1, longer, 128);
    EXPECT_EQ(INPSTR(*m_task, 3, 1), "cut");
}

struct ExistCase {
    const char* name;
    // The pattern is relative to the scratch folder, apart from the empty one, which is passed on
    // as it is.
    const char* pattern;
    bool found;
};

void PrintTo(const ExistCase& c, std::ostream* os) { *os << c.name; }

// The table fixes the rules of the search: wildcards work in the last part of the path and not in
// a folder's name, capitals differ from small letters, and folders and names that begin with a dot
// are not found, with or without a wildcard.
const ExistCase EXIST_CASES[] = {
    {"PlainFile", "data.txt", true},
    {"Missing", "none.txt", false},
    {"Star", "*.txt", true},
    {"Question", "dat?.txt", true},
    {"StarMatchesNothing", "*.doc", false},
    {"Folder", "sub", false},
    {"FolderByWildcard", "su*", false},
    {"Hidden", ".hidden", false},
    {"HiddenByWildcard", ".hid*", false},
    {"InsideFolder", "sub/inner.bin", true},
    {"WildcardInsideFolder", "sub/*.bin", true},
    {"WildcardInFolderPart", "s*/inner.bin", false},
    {"CaseMatters", "DATA.TXT", false},
    {"Empty", "", false},
    {"TrailingSlash", "sub/", false},
};

class Exist : public ConversionTest, public ::testing::WithParamInterface<ExistCase> {};

TEST_P(Exist, FindsFilesOnly) {
    m_dir.write("data.txt", "d");
    m_dir.write(".hidden", "h");
    // The folder must exist before the file inside it can be written.
    std::filesystem::create_directory(m_dir.path("sub"));
    m_dir.write("sub/inner.bin", "i");
    std::string pattern = GetParam().pattern;
    // Joined to the scratch folder, an empty pattern would name the folder itself and no longer
    // test an empty argument.
    EXPECT_EQ(EXIST(pattern.empty() ? std::string() : m_dir.path(pattern)),
              GetParam().found ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Search, Exist, ::testing::ValuesIn(EXIST_CASES),
                         [](const ::testing::TestParamInfo<ExistCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace zepra::testing
