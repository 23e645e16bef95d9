// zepra-strip under failing file services: a read, a write or the output's close that fails,
// and a disk that fills in the middle of the run. Whatever fails, OUTPUT keeps
// what it held, no temporary file is left beside it, the exit status is the run-time error's
// and the one error line names the file.

#include "fault_fixture.h"
#include "monkey/conversion_model.h"
#include "strip/strip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

namespace zepra::faults {
namespace {

using platform::dos::testing::Fault;
using platform::dos::testing::Operation;

struct StripResult {
    int status = -1;
    std::string err;
};

StripResult strip(std::vector<std::string> args) {
    args.insert(args.begin(), "zepra-strip");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    StripResult r;
    r.status = zepra::strip::run(static_cast<int>(args.size()), argv.data());
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

// 1.5 MiB: several of zepra-strip's buffers, so that the fault can come in the middle.
const std::string& big_input() {
    static const std::string text = sample_text(3 * 512 * 1024, 11);
    return text;
}

struct IoFault {
    const char* name;
    Operation op;
    Fault fault;
    int skip;              // calls of that kind that pass first
    std::size_t short_to;  // a short write: what the disk still takes
    int status;            // exit status: the error number's low 8 bits
    const char* text;      // the error text in the message
    bool names_input;      // the message names the input (else the output)
};

class StripIoFault : public FaultTest, public ::testing::WithParamInterface<IoFault> {};

TEST_P(StripIoFault, LeavesOutputAsItWasAndNoTemporaryFile) {
    const IoFault& f = GetParam();
    std::string in = m_dir.write("in.txt", big_input());
    std::string out = m_dir.write("out.txt", "what the output held before\n");
    platform::dos::testing::inject(f.op, f.fault, f.skip, 1, f.short_to);

    StripResult r = strip({"--cr", in, out});
    platform::dos::testing::clear();

    EXPECT_EQ(r.status, f.status) << r.err;
    EXPECT_NE(r.err.find(f.text), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(f.names_input ? in : out), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_file(out), "what the output held before\n");
    EXPECT_EQ(read_file(in), big_input());
    EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StripIoFault,
    ::testing::Values(
        IoFault{"FirstReadFails", Operation::read, Fault::fail, 0, 0, 243, "Runtime Error -013", true},
        IoFault{"ReadFailsMidRun", Operation::read, Fault::fail, 3, 0, 243, "Runtime Error -013", true},
        IoFault{"FirstWriteFails", Operation::write, Fault::fail, 0, 0, 243, "Runtime Error -013", false},
        IoFault{"WriteFailsMidRun", Operation::write, Fault::fail, 2, 0, 243, "Runtime Error -013", false},
        IoFault{"DiskFillsMidRun", Operation::write, Fault::short_count, 2, 1000, 228, "Runtime Error -028", false},
        IoFault{"DiskFullAtOnce", Operation::write, Fault::short_count, 0, 0, 228, "Runtime Error -028", false},
        // The input's close comes first and its result does not matter; the output's is the
        // last word on whether the file is whole.
        IoFault{"ClosingTheOutputFails", Operation::close, Fault::fail, 1, 0, 243, "Runtime Error -013", false}),
    [](const ::testing::TestParamInfo<IoFault>& p) { return std::string(p.param.name); });

TEST_F(FaultTest, StripWithoutFaultsMatchesTheModel) {
    // The baseline the fault cases stand on: the same input converts to the model's bytes.
    std::string in = m_dir.write("in.txt", big_input());
    std::string out = m_dir.path("out.txt");
    StripResult r = strip({"--cr", "--margin", "50", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = model::convert(big_input(), 13, 50);
    std::string got = read_file(out);
    EXPECT_TRUE(got == want) << first_difference(got, want);
}

// The disk fills at the last write, which goes out while the output is closed: the error is
// still the full disk's, and nothing is put in place.
TEST_F(FaultTest, StripDiskFullAtTheLastWrite) {
    std::string in = m_dir.write("in.txt", big_input());
    std::string out = m_dir.write("out.txt", "what the output held before\n");
    const std::size_t writes = (model::convert(big_input(), 13, 60).size() + 65535) / 65536;
    platform::dos::testing::inject(Operation::write, Fault::short_count,
                                   static_cast<int>(writes) - 1, 1, 10);
    StripResult r = strip({"--cr", in, out});
    platform::dos::testing::clear();
    EXPECT_EQ(r.status, 228) << r.err;
    EXPECT_NE(r.err.find("Runtime Error -028"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(out), "what the output held before\n");
    EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(FaultTest, InPlaceFailureKeepsTheFileAndItsPermissions) {
    std::string file = m_dir.write("doc.txt", big_input());
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    platform::dos::testing::inject(Operation::write, Fault::short_count, 1, 1, 10);
    StripResult r = strip({"--in-place", file});
    platform::dos::testing::clear();
    EXPECT_EQ(r.status, 228) << r.err;
    EXPECT_TRUE(read_file(file) == big_input());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(m_dir.names(), (std::vector<std::string>{"doc.txt"}));
}

}  // namespace
}  // namespace zepra::faults
