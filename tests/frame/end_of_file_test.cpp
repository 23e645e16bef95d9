// The end-of-file rule of an input channel: a single Ctrl-Z (26) at the very end of the file
// is the end; anywhere else, also as the last byte of a full buffer with data behind it, it
// is data. Read through EOF and INPSTR exactly as the conversion reads, and counted in disk
// reads where the rule says when the disk is touched.

#include "support/conversion_fixture.h"
#include "support/system_call_faults.h"

namespace zepra::testing {
namespace {

std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 23);
    return s;
}

struct EofCase {
    const char* name;
    std::string file;
    std::string read;  // what the loop reads before EOF is true
};

void PrintTo(const EofCase& c, std::ostream* os) { *os << c.name; }

std::string with_byte_at(std::string s, std::size_t at, char byte) {
    s[at] = byte;
    return s;
}

const std::string Z(1, static_cast<char>(CTRL_Z));

const EofCase EOF_CASES[] = {
    {"Empty", "", ""},
    {"OneByte", "x", "x"},
    {"OnlyCtrlZ", Z, ""},
    {"Size2047", pattern(2047), pattern(2047)},
    {"Size2048", pattern(2048), pattern(2048)},
    {"Size2049", pattern(2049), pattern(2049)},
    {"CtrlZAtEnd", "abc" + Z, "abc"},
    {"CtrlZInMiddle", "ab" + Z + "cd", "ab" + Z + "cd"},
    {"TwoCtrlZAtEnd", "ab" + Z + Z, "ab" + Z},
    {"CtrlZLastOfFullBufferDataBehind", with_byte_at(pattern(3000), 2047, CTRL_Z),
     with_byte_at(pattern(3000), 2047, CTRL_Z)},
    {"CtrlZLastOfFullBufferAndOfFile", pattern(2047) + Z, pattern(2047)},
    {"CtrlZAloneInSecondBuffer", pattern(2048) + Z, pattern(2048)},
    {"CtrlZFirstOfSecondBufferDataBehind", pattern(2048) + Z + "q", pattern(2048) + Z + "q"},
    {"CtrlZAtEndOfLongFile", pattern(1'000'000) + Z, pattern(1'000'000)},
};

class EndOfFile : public ConversionTest, public ::testing::WithParamInterface<EofCase> {};

TEST_P(EndOfFile, ReadsUpToTheRule) {
    const EofCase& c = GetParam();
    std::string path = m_dir.write("in", c.file);
    Task& t = *m_task;
    OPEN(t, "i", 1, path, 128);
    std::string got;
    while (!EOF_(t, 1)) got += static_cast<char>(ASC(INPSTR(t, 1, 1)));
    // The end stays the end when asked again.
    EXPECT_EQ(EOF_(t, 1), -1);
    CLOSE(t, 1);
    EXPECT_EQ(got.size(), c.read.size());
    EXPECT_TRUE(got == c.read)
        << "first difference at "
        << std::mismatch(got.begin(), got.end(), c.read.begin(), c.read.end()).first - got.begin();
}

INSTANTIATE_TEST_SUITE_P(Rule, EndOfFile, ::testing::ValuesIn(EOF_CASES),
                         [](const ::testing::TestParamInfo<EofCase>& p) {
                             return std::string(p.param.name);
                         });

// The conversion driver takes exactly the bytes that the rule reads, and leaves the Ctrl-Z that
// ends the file unread.
TEST_P(EndOfFile, TheDriverTakesWhatTheRuleReads) {
    struct Collect final : ByteFilter, ConversionObserver {
        std::string got;
        Filtered filter(std::span<const std::uint8_t> in, std::span<std::uint8_t>) override {
            got.append(reinterpret_cast<const char*>(in.data()), in.size());
            return {in.size(), 0};
        }
        std::size_t growth() const override { return 1; }
        void converted(std::uint64_t) override {}
    } collect;
    const EofCase& c = GetParam();
    Task& t = *m_task;
    OPEN(t, "i", 1, m_dir.write("in", c.file), 128);
    const ConversionOutcome r = run_conversion(t, 1, NO_CHANNEL, collect, collect);
    EXPECT_TRUE(r.at_end);
    EXPECT_EQ(r.converted, c.read.size());
    EXPECT_EQ(r.unread, c.file.size() - c.read.size());
    EXPECT_EQ(EOF_(t, 1), -1);
    CLOSE(t, 1);
    EXPECT_TRUE(collect.got == c.read);
}

// After the 2048th byte of a 2049-byte file the test refills: one byte comes, and since it is
// not 26 more data follow. The first EOF of a file holding only 26 already reads the disk.
TEST_F(ConversionTest, EofReadsTheDiskOnlyWhenTheBufferIsDone) {
    Task& t = *m_task;
    OPEN(t, "i", 1, m_dir.write("in", pattern(2049)), 128);
    EXPECT_EQ(EOF_(t, 1), 0);  // first buffer read
    INPSTR(t, 2048, 1);
    // A failing disk would now be noticed, since the buffer is done.
    platform::dos::testing::inject(platform::dos::testing::Operation::read,
                                   platform::dos::testing::Fault::fail);
    EXPECT_EQ(error_of([&] { EOF_(t, 1); }), -13);
}

// A Ctrl-Z left as the last byte of the buffer makes EOF look behind it; a read that fails
// there counts as the end, not as an error.
TEST_F(ConversionTest, FailingLookAheadBehindCtrlZIsTheEnd) {
    Task& t = *m_task;
    OPEN(t, "i", 1, m_dir.write("in", pattern(2047) + Z + "cd"), 128);
    INPSTR(t, 2047, 1);
    platform::dos::testing::inject(platform::dos::testing::Operation::read,
                                   platform::dos::testing::Fault::fail);
    EXPECT_EQ(EOF_(t, 1), -1);
    EXPECT_TRUE(m_box.shown.empty());
}

}  // namespace
}  // namespace zepra::testing
