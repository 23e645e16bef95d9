// The whole program under zepra-replay: a session as a user has it, from the first display to
// STOP, checked through window dumps, snapshots and the files it writes.

#include "replay_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

using nlohmann::json;

// Read in binary, so CR and LF bytes reach the comparisons unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string source_bytes(const std::string& relative) {
    std::ifstream in(source_file(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Throws instead of returning null, so the helpers below can use the result unchecked; gtest
// reports the exception as a test failure with the dump in its text.
const json& dialog_of(const json& dump) {
    const json* d = find_window(dump, "ZEPRA 1.00S");
    if (d == nullptr) throw std::runtime_error("no main dialog in the dump:\n" + dump.dump(1));
    return *d;
}

std::string field(const json& dump, int id) {
    return find_child(dialog_of(dump), id, "edit")->at("text").get<std::string>();
}

int check_of(const json& dump, int id) { return find_child(dialog_of(dump), id)->at("check"); }

// Found by its place, 350 wide and 175 high at (150, 75). Null means that no meter is open, which
// the first and the rebuilt display expect.
const json* meter_of(const json& dump) { return find_window_at(dump, 150, 75, 350, 175); }

TEST(WholeSession, TwoRunsWithCrAndMargin72ThenStop) {
    ReplaySession s;
    s.write("session.in", source_bytes("tests/e2e/files/session.in"));
    const RunResult r = s.run_script("session.replay");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    {
        SCOPED_TRACE("first display");
        const json d = s.dump("first.json");
        const json& dlg = dialog_of(d);
        EXPECT_EQ(dlg.at("rect"), json({70, 5, 515, 240}));
        EXPECT_EQ(field(d, 100), "");
        EXPECT_EQ(field(d, 101), "");
        EXPECT_EQ(field(d, 111), "60");
        EXPECT_EQ(d.at("focus"), find_child(dlg, 100)->at("handle"));
        EXPECT_EQ(check_of(d, 112), 0);
        EXPECT_EQ(check_of(d, 113), 0);
        EXPECT_EQ(meter_of(d), nullptr);
    }
    {
        SCOPED_TRACE("paths typed, 72 over the selected 60, CR clicked");
        const json d = s.dump("ready.json");
        EXPECT_EQ(field(d, 100), "session.in");
        EXPECT_EQ(field(d, 101), "session.out");
        EXPECT_EQ(field(d, 111), "72");
        EXPECT_EQ(check_of(d, 112), 1);
        EXPECT_EQ(check_of(d, 113), 0);
    }
    {
        SCOPED_TRACE("the meter at 100 %, with the focus, after two beeps");
        const json d = s.dump("at100.json");
        const json* meter = meter_of(d);
        ASSERT_NE(meter, nullptr) << d.dump(1);
        EXPECT_EQ(d.at("focus"), meter->at("handle"));
        EXPECT_EQ(d.at("active"), meter->at("handle"));
        EXPECT_EQ(d.at("beeps"), 2);
        EXPECT_EQ(d.at("windows").at(0).at("handle"), meter->at("handle")) << "meter on top";

        const Image shot = s.snapshot("at100.png");
        const int cx = meter->at("client").at(0), cy = meter->at("client").at(1);
        EXPECT_EQ(shot.at(cx + 328, cy + 121), 0xFF0000u) << "the bar fills the trough";
        EXPECT_EQ(shot.at(cx + 20, cy + 150), 0xFF0000u);
        // The prompt stands at (90, 102) on a yellow patch of its own, in black letters.
        int yellow = 0, black = 0;
        for (int y = 102; y < 118; ++y)
            for (int x = 90; x < 250; ++x) {
                const std::uint32_t px = shot.at(cx + x, cy + y);
                yellow += px == 0xFFFF00u;
                black += px == 0x000000u;
            }
        EXPECT_GT(yellow, 400) << "no yellow patch behind the prompt";
        EXPECT_GT(black, 100) << "no text in the prompt's patch";
        // The patch is the text's line, 16 rows from (90, 102), on the meter's blue.
        EXPECT_EQ(shot.at(cx + 89, cy + 110), 0x0000FFu);
        EXPECT_EQ(shot.at(cx + 90, cy + 110), 0xFFFF00u);
        EXPECT_EQ(shot.at(cx + 100, cy + 101), 0x0000FFu);
        EXPECT_EQ(shot.at(cx + 100, cy + 102), 0xFFFF00u);
        EXPECT_EQ(shot.at(cx + 100, cy + 117), 0xFFFF00u);
        EXPECT_EQ(shot.at(cx + 100, cy + 118), 0x0000FFu);
    }
    {
        SCOPED_TRACE("after the key: the meter closed, the dialog rebuilt");
        const json d = s.dump("rebuilt.json");
        EXPECT_EQ(meter_of(d), nullptr);
        EXPECT_EQ(field(d, 100), "session.in");
        EXPECT_EQ(field(d, 101), "session.out");
        EXPECT_EQ(field(d, 111), "72");
        EXPECT_EQ(check_of(d, 112), 0);
        EXPECT_EQ(check_of(d, 113), 0);
        EXPECT_EQ(d.at("focus"), find_child(dialog_of(d), 100)->at("handle"));
        EXPECT_EQ(d.at("beeps"), 2);
    }
    {
        SCOPED_TRACE("the second run reaches 100 % too");
        const json d = s.dump("second100.json");
        EXPECT_NE(meter_of(d), nullptr);
        EXPECT_EQ(d.at("beeps"), 4);
    }

    const std::string out1 = s.read("session.out").value_or("<missing>");
    const std::string want1 = source_bytes("tests/e2e/expected/session.out1");
    EXPECT_EQ(out1, want1) << show_difference(want1, out1);
    // Line-end byte 13 again although the rebuilt dialog showed no radio button checked, and
    // the first line continues the 50 characters that the first run left on its last line.
    const std::string out2 = s.read("session2.out").value_or("<missing>");
    const std::string want2 = source_bytes("tests/e2e/expected/session.out2");
    EXPECT_EQ(out2, want2) << show_difference(want2, out2);
    EXPECT_EQ(s.read("session.in"), source_bytes("tests/e2e/files/session.in"));
}

// The main dialog is filled with its own colour (red 250, green 1, blue 200) behind the
// labels, around the fields and buttons and inside the "End with:" frame, when it first
// shows and when a run has rebuilt it.
TEST(WholeSession, TheDialogShowsItsFillColourAtStartAndAfterARun) {
    ReplaySession s;
    s.write("small.in", "12345");
    const RunResult r =
        s.run_text("dump start.json\nsnapshot start.png\ntype small.in\nkey Tab\ntype small.out\n"
                   "key Enter\nsnapshot rebuilt.png\nclick 528 215\n");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const json start = s.dump("start.json");
    const json& dialog = dialog_of(start);
    const int cx = dialog.at("client").at(0), cy = dialog.at("client").at(1);
    struct Spot {
        const char* what;
        int x, y;  // in the client area
    };
    const Spot spots[] = {
        {"the top left corner", 2, 2},         {"between START and the frame", 200, 160},
        {"right of the frame", 400, 110},      {"the bottom right corner", 505, 214},
        {"under the text of a label", 12, 50}, {"inside the frame, under LF", 300, 165},
    };
    for (const char* shot_name : {"start.png", "rebuilt.png"}) {
        const Image shot = s.snapshot(shot_name);
        for (const Spot& p : spots) {
            EXPECT_EQ(shot.at(cx + p.x, cy + p.y), 0xFA01C8u) << shot_name << ": " << p.what;
        }
    }
}

// The main dialog as it first shows: every control's class, text, id, style and place, as
// tests/e2e/expected/dialog.json holds them (the window handles left out).
TEST(WholeSession, TheDialogIsLaidOutAsExpected) {
    ReplaySession s;
    const RunResult r = s.run_text("dump start.json\nclick 528 215\n");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const json start = s.dump("start.json");
    json dialog = dialog_of(start);
    const auto drop_handles = [](json& window, const auto& self) -> void {
        window.erase("handle");
        for (json& child : window.at("children")) self(child, self);
    };
    drop_handles(dialog, drop_handles);
    const json want = json::parse(source_bytes("tests/e2e/expected/dialog.json"));
    EXPECT_EQ(dialog, want) << "got:\n" << dialog.dump(1);
}

}  // namespace
}  // namespace e2e
