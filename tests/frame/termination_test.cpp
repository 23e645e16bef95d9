// The termination sequence: buffered output reaches the disk at every end, an error raised
// while it runs shows its own box and decides the exit code, a channel whose close failed is
// not closed again, and the window hook runs before the channels are closed.

#include "frame/task/fpu.h"
#include "support/conversion_fixture.h"
#include "support/system_call_faults.h"

namespace zepra::testing {
namespace {

using namespace zepra::conversion;
namespace seam = platform::dos::testing;

int exit_code_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProcessExit& e) {
        return e.code;
    }
    return -1;
}

void print_text(Task& t, int channel, const std::string& text) {
    SETFH(t, channel);
    for (char ch : text) PRCHR(t, static_cast<unsigned char>(ch));
}

class Termination : public ConversionTest {};

TEST_F(Termination, QuitWritesWhatIsBuffered) {
    std::string out = m_dir.path("out");
    OPEN(*m_task, "o", 2, out, 128);
    print_text(*m_task, 2, "kept");
    EXPECT_EQ(exit_code_of([&] { terminate(*m_task, 0); }), 0);
    EXPECT_EQ(ScratchDir::read(out), "kept");
    EXPECT_EQ(open_block(m_task->channels, 2), nullptr);
    EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(Termination, ErrorInsideShowsItsOwnBoxAndEachChannelIsClosedOnce) {
    OPEN(*m_task, "o", 2, m_dir.path("a"), 128);
    OPEN(*m_task, "o", 7, m_dir.path("b"), 128);
    OPEN(*m_task, "i", 1, m_dir.write("in", "x"), 128);
    print_text(*m_task, 2, "aa");
    print_text(*m_task, 7, "bb");
    seam::inject(seam::Operation::write, seam::Fault::fail, 0, -1);  // every write fails
    EXPECT_EQ(exit_code_of([&] { raise_error(*m_task, -24); }), 243);
    // The first box, then one per failing close: channel 7 before channel 2, none twice.
    EXPECT_EQ(m_box.shown,
              (std::vector<std::string>{"ZEPRA Runtime Error -024", "ZEPRA Runtime Error -013",
                                        "ZEPRA Runtime Error -013"}));
    EXPECT_EQ(m_task->last_error, -13);
    EXPECT_EQ(m_task->channels.error_channel, 2);
    for (int ch : {1, 2, 7}) EXPECT_EQ(open_block(m_task->channels, ch), nullptr);
}

TEST_F(Termination, WindowsCloseBeforeChannels) {
    std::string out = m_dir.path("out");
    OPEN(*m_task, "o", 2, out, 128);
    int calls = 0;
    bool channel_open_then = false;
    m_task->close_windows = [&](Task& t) {
        ++calls;
        channel_open_then = open_block(t.channels, 2) != nullptr;
    };
    EXPECT_EQ(exit_code_of([&] { raise_error(*m_task, 49); }), 49);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(channel_open_then);
}

TEST_F(Termination, ExitCodeIsTheLowEightBits) {
    EXPECT_EQ(exit_code_of([&] { terminate(*m_task, 255); }), 255);
    EXPECT_EQ(exit_code_of([&] { terminate(*m_task, 0x1FF); }), 255);
    EXPECT_EQ(exit_code_of([&] { raise_error(*m_task, -128); }), 128);
}

TEST_F(Termination, FloatingPointOverflowIsError3) {
    fpu_init(*m_task);
    volatile double big = 1e308;
    volatile double product = big * big;
    (void)product;
    EXPECT_EQ(exit_code_of([&] { fpu_check(*m_task); }), 3);
    EXPECT_FALSE(m_task->fpu_ready);
    // The box's reset left no exception pending.
    fpu_init(*m_task);
    EXPECT_EQ(exit_code_of([&] { fpu_check(*m_task); }), -1);
}

}  // namespace
}  // namespace zepra::testing
