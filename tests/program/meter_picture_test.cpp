// The meter as it stands on the screen, drawn through the real platform and composed into the
// 640 x 480 screen: the background, the frames, the text box, the trough, the bar at each step
// and the percentage's patch.

#include "frame/events/startup.h"
#include "frame/task/task.h"
#include "platform/gdi/surface.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "program/meter.h"
#include "program/program.h"

#include <gtest/gtest.h>

namespace zepra {
namespace {

constexpr std::uint32_t RED = 0xFF0000, YELLOW = 0xFFFF00, BLUE = 0x0000FF, BLACK = 0x000000;

class MeterPicture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::host::reset_platform();
        platform::host::set_device(nullptr);
        ASSERT_TRUE(start_up(task));
        task.conv.X_INFILE = "notes.txt";
        meter::P_SHOW_METER(task);
        meter_window = task.windows.windows[30].window;
        ASSERT_NE(meter_window, 0);
    }

    // The pixel at client point (x, y) of the meter, as the screen shows it.
    std::uint32_t px(int x, int y) {
        if (m_dirty) {
            m_screen = platform::gdi::Surface(640, 480);
            platform::host::compose(m_screen);
            m_dirty = false;
        }
        platform::POINT p{x, y};
        platform::ClientToScreen(meter_window, &p);
        return m_screen.at(p.x, p.y);
    }
    void step_to(int percent) {
        while (task.meter_vars.W_PERCENT < percent) {
            task.meter_vars.W_PERCENT = static_cast<std::int16_t>(task.meter_vars.W_PERCENT + 10);
            meter::P_UPDATE_METER(task);
        }
        m_dirty = true;
    }

    Program task;
    platform::HWND meter_window = 0;

private:
    platform::gdi::Surface m_screen;
    bool m_dirty = true;
};

TEST_F(MeterPicture, OpensAtZeroPercentOnTopWithTheFocus) {
    platform::RECT outer{};
    platform::GetWindowRect(meter_window, &outer);
    EXPECT_EQ(outer.left, 150);
    EXPECT_EQ(outer.top, 75);
    EXPECT_EQ(outer.right - outer.left, 350);
    EXPECT_EQ(outer.bottom - outer.top, 175);
    platform::RECT client{};
    platform::GetClientRect(meter_window, &client);
    EXPECT_EQ(client.right, 348);
    EXPECT_EQ(client.bottom, 173);
    EXPECT_EQ(platform::GetFocus(), meter_window);

    for (auto [x, y] : {std::pair{0, 0}, {347, 0}, {0, 172}, {347, 172}, {10, 110}, {340, 160}})
        EXPECT_EQ(px(x, y), BLUE) << "background at " << x << "," << y;
    // One-pixel frames just outside the text box and the trough, corners included.
    for (auto [x, y] : {std::pair{19, 19},
                        {329, 19},
                        {329, 100},
                        {19, 100},
                        {200, 19},
                        {200, 100},
                        {19, 60},
                        {329, 60},
                        {19, 119},
                        {329, 119},
                        {329, 153},
                        {19, 153},
                        {200, 119},
                        {200, 153},
                        {19, 136},
                        {329, 136}})
        EXPECT_EQ(px(x, y), BLACK) << "frame at " << x << "," << y;
    EXPECT_EQ(px(18, 60), BLUE);
    EXPECT_EQ(px(330, 136), BLUE);
    for (auto [x, y] : {std::pair{20, 20}, {328, 99}, {300, 60}, {20, 120}, {328, 152}, {60, 136}})
        EXPECT_EQ(px(x, y), YELLOW) << "box or trough at " << x << "," << y;

    // "Stripping > " and the file name in black on the box; "0%" at (155, 128).
    int heading = 0, name = 0, percentage = 0;
    for (int y = 22; y < 38; ++y) {
        for (int x = 30; x < 100; ++x) heading += px(x, y) == BLACK;
        for (int x = 103; x < 190; ++x) name += px(x, y) == BLACK;
    }
    for (int y = 128; y < 144; ++y)
        for (int x = 155; x < 180; ++x) percentage += px(x, y) == BLACK;
    EXPECT_GT(heading, 40);
    EXPECT_GT(name, 40);
    EXPECT_GT(percentage, 15);
    EXPECT_EQ(px(40, 136), YELLOW) << "no bar at 0 %";
}

TEST_F(MeterPicture, FiftyPercentIsARedBarFrom20To174OnTheYellowTrough) {
    step_to(50);
    for (int y : {120, 121, 127, 145, 151, 152}) {
        for (int x : {20, 21, 100, 173, 174}) EXPECT_EQ(px(x, y), RED) << x << "," << y;
        for (int x : {175, 176, 250, 328}) EXPECT_EQ(px(x, y), YELLOW) << x << "," << y;
    }
    // The percentage stands in its own yellow patch on top of the bar.
    int patch_yellow = 0;
    for (int y = 128; y < 144; ++y)
        for (int x = 155; x < 174; ++x) patch_yellow += px(x, y) == YELLOW;
    EXPECT_GT(patch_yellow, 60) << "the bar shows through the percentage";
}

TEST_F(MeterPicture, EachStepMovesTheBarsEdge) {
    const int edges[] = {50, 81, 112, 143, 174, 204, 235, 266, 297};
    for (int i = 0; i < 9; ++i) {
        task.conv.L_METER_COUNT = 77;
        step_to(10 * (i + 1));
        EXPECT_EQ(px(edges[i], 122), RED) << "step " << i + 1;
        EXPECT_EQ(px(edges[i] + 1, 122), YELLOW) << "step " << i + 1;
        EXPECT_EQ(task.conv.L_METER_COUNT, 0);
    }
    EXPECT_EQ(platform::host::beep_count(), 0) << "no beep below 100 %";
}

// What a screen reader is told of the meter: the texts it shows, not the ones painted over.
TEST_F(MeterPicture, TellsTheTextsItShowsAsTheyChange) {
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const platform::host::WindowInfo& w : platform::host::window_tree())
            if (w.handle == meter_window)
                for (const platform::host::DrawnTextInfo& t : w.drawn) out.push_back(t.text);
        return out;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(texts(), (Texts{"Stripping > ", "notes.txt", "0%"}));
    step_to(50);  // the bar has run over the percentage's place and the new one stands there
    EXPECT_EQ(texts(), (Texts{"Stripping > ", "notes.txt", "50%"}));
    step_to(90);
    EXPECT_EQ(texts(), (Texts{"Stripping > ", "notes.txt", "90%"}));
}

}  // namespace
}  // namespace zepra
