// What each replay step puts into the input queue, and when on the virtual clock.

#include "platform/screen/replay.h"

#include "platform/kernel/kernel.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform;
using namespace platform::screen;
using host::InputKind;

namespace {

// Stands in for the device behind a Replay and keeps what the replay sends it, in order. Input
// events are stored as they come. A snapshot or dump leaves a placeholder event in the same list
// and its text in markers.
class Recorder : public ReplayOutput {
public:
    void input(const host::InputEvent& e) override { events.push_back(e); }
    // Reports success, so a snapshot adds nothing to the replay's failures; the reason parameter
    // stays unnamed because it is not filled in.
    bool snapshot(const std::string& file, std::string*) override {
        events.push_back(marker("snapshot " + file));
        return true;
    }
    // Fails on each call and gives a reason, so that a test can follow the failure into
    // Replay::failures().
    bool dump(const std::string& file, std::string* reason) override {
        events.push_back(marker("dump " + file));
        *reason = "disk full";
        return false;
    }
    // Reads the clock at the moment the step runs, so "snapshot b.png @30" means 30 ms had passed
    // by then. The vk of -1 sets the placeholder apart from real input; run_line filters on it.
    host::InputEvent marker(const std::string& what) {
        markers.push_back(what + " @" + std::to_string(GetCurrentTime()));
        host::InputEvent e;
        e.vk = -1;
        return e;
    }
    std::vector<host::InputEvent> events;
    std::vector<std::string> markers;
};

// One event as "kind vk/ch x,y @time" with only the fields that matter for its kind.
std::string describe(const host::InputEvent& e) {
    std::ostringstream s;
    switch (e.kind) {
    case InputKind::KeyDown:
        // The character prints as a number: 'a' gives "down 65/97 s30", and a key that types
        // nothing, such as Shift, gives 0.
        s << "down " << e.vk << "/" << e.ch << " s" << e.scan;
        break;
    case InputKind::KeyUp:
        s << "up " << e.vk << " s" << e.scan;
        break;
    case InputKind::MouseMove:
        s << "move " << e.pt.x << "," << e.pt.y;
        break;
    case InputKind::ButtonDown:
        s << "bdown " << e.pt.x << "," << e.pt.y;
        break;
    case InputKind::ButtonUp:
        s << "bup " << e.pt.x << "," << e.pt.y;
        break;
    }
    // This is the stamp the event carries, not the clock now: run_line describes the events only
    // after the whole line has run.
    s << " @" << e.time;
    return s.str();
}

// Runs a script of one line from time 0 and returns its input events as text, with the final clock
// in clock_after.
std::vector<std::string> run_line(const std::string& line, DWORD* clock_after) {
    kernel::use_virtual_clock(0);
    Script script;
    std::string error;
    // EXPECT, since gtest's ASSERT macros return without a value and would not compile in a
    // function that returns one.
    EXPECT_TRUE(parse_script("t", line + "\n", &script, &error)) << error;
    // Declared before the replay that writes to it, so it is destroyed after it.
    Recorder rec;
    Replay replay(std::move(script), rec);
    EXPECT_TRUE(replay.run_next_line());
    // Steps joined by ";" belong to one line, so the first call runs them all and a second finds
    // nothing left.
    EXPECT_FALSE(replay.run_next_line());
    std::vector<std::string> out;
    for (const auto& e : rec.events)
        if (e.vk != -1) out.push_back(describe(e));
    *clock_after = GetCurrentTime();
    // Must follow the clock reading above, which needs the virtual time.
    kernel::use_real_clock();
    return out;
}

}  // namespace

struct StepCase {
    const char* line;
    std::vector<std::string> events;
    // Kept apart from the events because a wait moves the clock without sending one: "click 1 2 ;
    // type x ; wait 5" has its last event at 50 but ends at 55.
    DWORD clock;
};

// gtest finds this by argument type and shows the script line in its messages.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.line; }

class ReplayStep : public ::testing::TestWithParam<StepCase> {};

// The clock moves before each event is stamped, so the first one is at 10 and "type aB", with four
// events, ends at 40. Typing "B" sends no Shift event, while "key Shift+a" sends Shift down and up
// around the key.
TEST_P(ReplayStep, PutsItsEventsIntoTheQueueTenMillisecondsApart) {
    DWORD clock = 0;
    std::vector<std::string> got = run_line(GetParam().line, &clock);
    EXPECT_EQ(got, GetParam().events);
    EXPECT_EQ(clock, GetParam().clock);
}

// Virtual keys: Enter 13, Tab 9, Shift 16, Ctrl 17, Alt 18, Break 3, F4 115, 'A' 65, 'Y' 89.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReplayStep,
    ::testing::Values(
        StepCase{"type aB",
                 {"down 65/97 s30 @10", "up 65 s30 @20", "down 66/66 s48 @30", "up 66 s48 @40"},
                 40},
        StepCase{"type  ", {"down 32/32 s57 @10", "up 32 s57 @20"}, 20},
        StepCase{"key Enter Tab",
                 {"down 13/13 s28 @10", "up 13 s28 @20", "down 9/9 s15 @30", "up 9 s15 @40"},
                 40},
        StepCase{"key Shift+Tab",
                 {"down 16/0 s42 @10", "down 9/9 s15 @20", "up 9 s15 @30", "up 16 s42 @40"},
                 40},
        StepCase{"key Alt+y",
                 {"down 18/0 s56 @10", "down 89/121 s21 @20", "up 89 s21 @30", "up 18 s56 @40"},
                 40},
        StepCase{"key Alt+F4",
                 {"down 18/0 s56 @10", "down 115/0 s62 @20", "up 115 s62 @30", "up 18 s56 @40"},
                 40},
        StepCase{"key Ctrl+Break",
                 {"down 17/0 s29 @10", "down 3/3 s70 @20", "up 3 s70 @30", "up 17 s29 @40"},
                 40},
        StepCase{"key Shift+a",
                 {"down 16/0 s42 @10", "down 65/65 s30 @20", "up 65 s30 @30", "up 16 s42 @40"},
                 40},
        // Shift types the key's other character, as on a US keyboard.
        StepCase{"key Shift+1",
                 {"down 16/0 s42 @10", "down 49/33 s2 @20", "up 49 s2 @30", "up 16 s42 @40"},
                 40},
        StepCase{"key Shift+;",
                 {"down 16/0 s42 @10", "down 186/58 s39 @20", "up 186 s39 @30", "up 16 s42 @40"},
                 40},
        StepCase{"keydown Ctrl+Break", {"down 17/0 s29 @10", "down 3/3 s70 @20"}, 20},
        StepCase{"keyup Ctrl+Break", {"up 3 s70 @10", "up 17 s29 @20"}, 20},
        StepCase{"move 5 6", {"move 5,6 @10"}, 10},
        StepCase{"click 110 200", {"move 110,200 @10", "bdown 110,200 @20", "bup 110,200 @30"}, 30},
        StepCase{"dblclick 3 4",
                 {"move 3,4 @10", "bdown 3,4 @20", "bup 3,4 @30", "bdown 3,4 @40", "bup 3,4 @50"},
                 50},
        StepCase{"press 7 8", {"move 7,8 @10", "bdown 7,8 @20"}, 20},
        StepCase{"release 7 9", {"move 7,9 @10", "bup 7,9 @20"}, 20},
        StepCase{"wait 1230", {}, 1230},
        StepCase{"click 1 2 ; type x ; wait 5",
                 {"move 1,2 @10", "bdown 1,2 @20", "bup 1,2 @30", "down 88/120 s45 @40",
                  "up 88 s45 @50"},
                 55}),
    [](const ::testing::TestParamInfo<StepCase>& p) {
        // gtest accepts only letters, digits and underscores in these names and needs them unique,
        // so two lines must not reduce to the same name.
        return zepra::testing::case_name(p.param.line);
    });

TEST(Replay, SnapshotsAndDumpsRunAtTheirPlaceAndWriteFailuresAreKept) {
    kernel::use_virtual_clock(0);
    Script script;
    std::string error;
    ASSERT_TRUE(parse_script("t.script",
                             "snapshot a.png\nclick 1 1 ; snapshot b.png\n\ndump d.json\n", &script,
                             &error));
    Recorder rec;
    Replay replay(std::move(script), rec);
    ASSERT_NE(replay.peek(), nullptr);
    EXPECT_TRUE(replay.run_next_line());
    EXPECT_TRUE(replay.run_next_line());
    EXPECT_TRUE(replay.run_next_line());
    EXPECT_TRUE(replay.finished());
    // Only the click takes time, three events of 10 ms; snapshots and dumps leave the clock alone,
    // so the last two share 30.
    EXPECT_EQ(rec.markers, (std::vector<std::string>{"snapshot a.png @0", "snapshot b.png @30",
                                                     "dump d.json @30"}));
    // The failed dump did not stop the replay: its run_next_line still returned true, and the
    // reason is kept here with script name and line.
    EXPECT_EQ(replay.failures(),
              std::vector<std::string>{"t.script:4: cannot write d.json: disk full"});
    kernel::use_real_clock();
}
