// The device seam: when the program counts as idle, beeps, the shut-down request, the clock
// and the processor flags.

#include "platform/host.h"

#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Stands in for a real device and only tallies what the host passes to it. The tests read the
// public counters directly; wait() does nothing and is not counted.
class CountingDevice : public host::Device {
public:
    void idle() override { ++idles; }
    void wait() override {}
    void drawn() override { ++draws; }
    void beep() override { ++beeps; }
    int idles = 0, draws = 0, beeps = 0;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's state is shared by the whole process, so counts and a shutdown reason left by
        // an earlier test are cleared before this one starts.
        host::reset_host();
        host::set_device(&device);
    }
    void TearDown() override {
        // The host was given the address of a member of this fixture, so it is detached before the
        // fixture is destroyed.
        host::set_device(nullptr);
        host::reset_host();
    }
    CountingDevice device;
};

}  // namespace

TEST_F(HostTest, EighthCallInARowWithoutAMessageMakesTheProgramIdle) {
    for (int i = 0; i < 7; ++i) host::notify_idle_call();
    EXPECT_EQ(device.idles, 0);
    host::notify_idle_call();
    EXPECT_EQ(device.idles, 1);
    // A message taken in between starts the count again.
    for (int i = 0; i < 7; ++i) host::notify_idle_call();
    // Without this call the 7 + 7 calls around it would pass eight, and idles would already be 2
    // at the next check.
    host::notify_message_taken();
    for (int i = 0; i < 7; ++i) host::notify_idle_call();
    EXPECT_EQ(device.idles, 1);
    host::notify_idle_call();
    EXPECT_EQ(device.idles, 2);
    // Sixteen calls give exactly two more idles, from 2 to 4: the count starts afresh after each
    // idle, rather than every call past the eighth counting.
    for (int i = 0; i < 16; ++i) host::notify_idle_call();
    EXPECT_EQ(device.idles, 4);
}

TEST_F(HostTest, BeepsAreCountedAndSoundedAndDrawingIsPassedOn) {
    host::count_beep();
    host::count_beep();
    EXPECT_EQ(host::beep_count(), 2);
    EXPECT_EQ(device.beeps, 2);
    host::notify_drawn();
    EXPECT_EQ(device.draws, 1);
    host::set_device(nullptr);
    host::count_beep();  // no device: still counted
    EXPECT_EQ(host::beep_count(), 3);
}

TEST_F(HostTest, FirstShutdownReasonStands) {
    EXPECT_EQ(host::shutdown_reason(), host::ShutdownReason::None);
    host::request_shutdown(host::ShutdownReason::ScriptEnded);
    // The later request is ignored, not queued; only reset_host clears the stored reason.
    host::request_shutdown(host::ShutdownReason::Signal);
    EXPECT_EQ(host::shutdown_reason(), host::ShutdownReason::ScriptEnded);
    host::reset_host();
    EXPECT_EQ(host::shutdown_reason(), host::ShutdownReason::None);
}

TEST(Kernel, VirtualClockMovesOnlyWhenAdvanced) {
    kernel::use_virtual_clock(0);
    EXPECT_TRUE(kernel::clock_is_virtual());
    EXPECT_EQ(GetCurrentTime(), 0u);
    kernel::advance_clock(10);
    // Advances add up: 10 + 1230 = 1240.
    kernel::advance_clock(1230);
    EXPECT_EQ(GetCurrentTime(), 1240u);
    kernel::use_real_clock();
    EXPECT_FALSE(kernel::clock_is_virtual());
    DWORD a = GetCurrentTime();
    kernel::advance_clock(100000);  // no effect on real time
    // Some real time may pass between the two readings, so the bound is half the attempted
    // advance: wide enough for a slow machine, yet failing if the 100000 were added.
    EXPECT_LT(GetCurrentTime() - a, 50000u);
}

TEST(Kernel, ProcessorFlagsAndTaskStartUp) {
    // The processor setting is global, so the test sets it explicitly first and puts it back to
    // false after the 286 checks. The two CPU flags exclude each other.
    kernel::set_cpu286(false);
    DWORD flags = GetWinFlags();
    EXPECT_TRUE(flags & WF_CPU386);
    EXPECT_FALSE(flags & WF_CPU286);
    EXPECT_TRUE(flags & WF_PMODE);
    kernel::set_cpu286(true);
    EXPECT_TRUE(GetWinFlags() & WF_CPU286);
    EXPECT_FALSE(GetWinFlags() & WF_CPU386);
    kernel::set_cpu286(false);
    HINSTANCE inst = InitTask();
    EXPECT_NE(inst, 0);
    EXPECT_TRUE(WaitEvent(0));
    EXPECT_TRUE(InitApp(inst));
    EXPECT_EQ(SetHandleCount(24), 24);
    // Requests above 255 are cut to 255, while the 24 above is granted as asked.
    EXPECT_EQ(SetHandleCount(1000), 255);
}

// Codes follow key positions, not character order: '0' comes after '9' at 0x0B, and F12 is 0x58
// although F1 + 11 would give 0x46. A key without a code yields 0.
TEST(ScanCodes, PcSetOneCodes) {
    EXPECT_EQ(host::scan_code_for(VK_ESCAPE), 0x01);
    EXPECT_EQ(host::scan_code_for('A'), 0x1E);
    EXPECT_EQ(host::scan_code_for('Z'), 0x2C);
    EXPECT_EQ(host::scan_code_for('1'), 0x02);
    EXPECT_EQ(host::scan_code_for('0'), 0x0B);
    EXPECT_EQ(host::scan_code_for(VK_F1), 0x3B);
    EXPECT_EQ(host::scan_code_for(VK_F1 + 11), 0x58);
    EXPECT_EQ(host::scan_code_for(VK_RETURN), 0x1C);
    EXPECT_EQ(host::scan_code_for(VK_DELETE), 0x53);
    EXPECT_EQ(host::scan_code_for(0x07), 0);
}
