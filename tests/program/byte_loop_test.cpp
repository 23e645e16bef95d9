// The disk reads and writes of whole conversions through the conversion driver, counted at
// the file services' system calls.

#include "program/filter.h"
#include "support/conversion_fixture.h"
#include "support/system_call_faults.h"

namespace zepra::testing {
namespace {

using namespace zepra::conversion;

// The disk reads and writes of a whole conversion: one read per 2048 input bytes and the read
// that finds the end (or the look past a Ctrl-Z), one write per 2048 output bytes and one for
// the last part at the close, as the rules' loop byte by byte makes them. A read that comes
// up short is tried once more by the file services (a pipe may have more), so a length that
// is no multiple of 2048 costs one read more.
struct CallCase {
    const char* name;
    std::size_t size;
    std::size_t ctrl_z_at;  // npos: none
    int reads;
    int writes;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

const CallCase CALL_CASES[] = {
    {"Empty", 0, std::string::npos, 1, 0},
    {"OneByte", 1, std::string::npos, 3, 1},
    {"OneShortOfABuffer", 2047, std::string::npos, 3, 1},
    {"OneBuffer", 2048, std::string::npos, 2, 1},
    {"OneByteMore", 2049, std::string::npos, 4, 2},
    {"FiveBuffers", 10000, std::string::npos, 7, 5},
    {"CtrlZEndsTheFirstBuffer", 2048, 2047, 2, 1},
    {"CtrlZEndsABufferWithMoreBehind", 3000, 2047, 4, 2},
};

class ChannelCalls : public ConversionTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(ChannelCalls, OneReadPerBufferAndOneWritePerFullBuffer) {
    const CallCase& c = GetParam();
    std::string input;
    while (input.size() < c.size) input += std::string(50, 'a') + "\n";  // copied as it is
    input.resize(c.size);
    if (c.ctrl_z_at != std::string::npos) input[c.ctrl_z_at] = '\x1a';
    const std::string in = m_dir.write("calls.in", input);
    const std::string out = m_dir.path("calls.out");
    OPEN(*m_task, "i", INPUT_CHANNEL, in, 128);
    OPEN(*m_task, "o", OUTPUT_CHANNEL, out, 128);
    FaultySystemCalls calls;
    EXPECT_TRUE(run_filter(*m_task).at_end);
    CLOSE(*m_task, INPUT_CHANNEL);
    CLOSE(*m_task, OUTPUT_CHANNEL);
    EXPECT_EQ(calls.count(Call::read), c.reads);
    EXPECT_EQ(calls.count(Call::write), c.writes);
    std::string want = input;
    std::erase(want, '\x1a');
    EXPECT_EQ(ScratchDir::read(out), want);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChannelCalls, ::testing::ValuesIn(CALL_CASES),
                         [](const ::testing::TestParamInfo<CallCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace zepra::testing
