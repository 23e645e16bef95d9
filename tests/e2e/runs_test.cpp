// Every way a START can go: the failure paths and the edge cases of the byte loop and the
// meter, each a replay of its own.

#include "replay_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

using nlohmann::json;

const json* meter_of(const json& dump) { return find_window_at(dump, 150, 75, 350, 175); }

// 1,000 bytes of lines of 40 letters and digits, each ended by a line feed: with the
// defaults (line feed, margin 60) the output is the input byte for byte.
std::string thousand_bytes() {
    std::string s;
    for (int i = 0; s.size() < 1000; ++i) {
        s.push_back(static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789ABCD"[i % 40]));
        if (i % 40 == 39 && s.size() < 1000) s.push_back('\n');
    }
    s.resize(1000);
    return s;
}

struct RunCase {
    const char* name;
    std::string input;
    int beeps;         // at the end of the run
    bool meter_stays;  // the meter is still open after the run
    std::string output;
};

class SmallRuns : public ::testing::TestWithParam<RunCase> {};

// Inputs too short for a 100 % step leave the meter open; the output is checked byte for
// byte and the number of beeps tells whether the 100 % end came.
TEST_P(SmallRuns, MeterAndOutput) {
    const RunCase& c = GetParam();
    ReplaySession s;
    s.write(c.meter_stays ? "small.in" : "big.in", c.input);
    const RunResult r = s.run_script(c.meter_stays ? "small_input.replay" : "full_run.replay");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const json d = s.dump("after.json");
    EXPECT_EQ(d.at("beeps"), c.beeps);
    EXPECT_EQ(meter_of(d) != nullptr, c.meter_stays) << d.dump(1);
    const std::string out = s.read(c.meter_stays ? "small.out" : "big.out").value_or("<missing>");
    EXPECT_EQ(out, c.output) << show_difference(c.output, out);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SmallRuns,
    ::testing::Values(RunCase{"Empty", "", 0, true, ""},
                      RunCase{"FiveBytes", "ab\tc\x7f", 0, true, "abc\x7f"},
                      // A Ctrl-Z as the last byte is not read, so nine bytes make nine steps: 90 %.
                      RunCase{"CtrlZAtTheEnd", "abcdefghi\x1a", 0, true, "abcdefghi"},
                      RunCase{"CtrlZInside",
                              "abcd\x1a"
                              "efghij",
                              2, false, "abcdefghij"},
                      // 100 % after byte 10; the other 40 bytes are converted after the key.
                      RunCase{"FiftyBytes", std::string(49, 'q') + "\n", 2, false,
                              std::string(49, 'q') + "\n"},
                      RunCase{"ThousandBytes", thousand_bytes(), 2, false, thousand_bytes()}),
    [](const auto& p) { return std::string(p.param.name); });

// After a run of fewer than 10 bytes the meter stays open; the rebuilt dialog stands in front
// of it and only its lowest rows show below the dialog, in the meter's blue. (The bar itself
// is checked on the composed screen in tests/program.)
TEST(ShortRun, MeterStaysOpenBehindTheRebuiltDialog) {
    ReplaySession s;
    s.write("small.in", "12345");
    const RunResult r = s.run_script("small_input.replay");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const json d = s.dump("after.json");
    const json* meter = meter_of(d);
    ASSERT_NE(meter, nullptr) << d.dump(1);
    EXPECT_EQ(meter->at("client"), json({151, 76, 348, 173}));
    EXPECT_EQ(d.at("windows").at(0).at("text"), "ZEPRA 1.00S") << "the dialog is in front";
    EXPECT_EQ(d.at("beeps"), 0);
    const Image shot = s.snapshot("after.png");
    for (int x : {152, 250, 400, 497})
        for (int y : {246, 248}) EXPECT_EQ(shot.at(x, y), 0x0000FFu) << x << "," << y;
    EXPECT_EQ(s.read("small.out"), "12345");
}

// A click on that strip brings the meter to the front. It kept no picture of what the dialog
// covered: that part shows the window colour, and only the strip keeps its blue.
TEST(ShortRun, ARaisedMeterShowsTheWindowColourWhereTheDialogCoveredIt) {
    ReplaySession s;
    s.write("small.in", "12345");
    const RunResult r =
        s.run_text("type small.in\nkey Tab\ntype small.out\nkey Enter\nclick 300 247\n"
                   "dump raised.json\nsnapshot raised.png\nclick 528 216\n");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const json d = s.dump("raised.json");
    ASSERT_EQ(meter_of(d), &d.at("windows").at(0)) << "the meter is in front";
    const Image shot = s.snapshot("raised.png");
    for (int x : {151, 250, 400, 498})
        for (int y : {76, 136, 212, 244}) EXPECT_EQ(shot.at(x, y), 0xFFFFFFu) << x << "," << y;
    for (int x : {152, 250, 400, 497}) EXPECT_EQ(shot.at(x, 247), 0x0000FFu) << x;
}

// Ctrl+Break held at the key wait asks "Stop ?". Yes ends with error -128: the 100 % step came
// after byte 910, the last 90 bytes were never converted, and the termination sequence wrote
// out what was. No goes on waiting (also when Ctrl and Break went down one after the other),
// and the key then lets the run finish.
TEST(KeyWait, CtrlBreakAsksStopYesEndsWith128NoGoesOnWaiting) {
    struct Case {
        const char* script;
        int exit_code;
        std::size_t converted;
        bool meter_waits;  // after the answer: still waiting for a key, or the error box
    };
    for (const Case& c : {Case{"break_at_100.replay", 128, 910, false},
                          Case{"break_then_no.replay", 0, 1000, true}}) {
        SCOPED_TRACE(c.script);
        ReplaySession s;
        s.write("big.in", thousand_bytes());
        const RunResult r = s.run_script(c.script);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.error_output;
        const json stop = s.dump("stop.json");
        EXPECT_TRUE(tree_has_text(stop, "Stop ?"));
        EXPECT_EQ(stop.at("beeps"), 3) << "two at 100 %, one as the box opened";
        const json answered = s.dump("answered.json");
        if (c.meter_waits) {
            EXPECT_NE(meter_of(answered), nullptr) << answered.dump(1);
            EXPECT_EQ(answered.at("beeps"), 3);
        } else {
            EXPECT_TRUE(tree_has_text(answered, "Runtime Error -128")) << answered.dump(1);
            EXPECT_EQ(answered.at("beeps"), 4) << "the error box beeps too";
        }
        const std::string out = s.read("big.out").value_or("<missing>");
        const std::string want = thousand_bytes().substr(0, c.converted);
        EXPECT_EQ(out, want) << show_difference(want, out);
    }
}

TEST(KeyWait, SecondRunAfterThousandBytesStepsNinetyBytesEarly) {
    ReplaySession s;
    s.write("big.in", thousand_bytes());
    const RunResult r = s.run_script("second_run_break.replay");
    EXPECT_EQ(r.exit_code, 128) << r.error_output;
    EXPECT_EQ(s.read("big.out"), thousand_bytes());
    // The first run left the meter count at 90: the first step of the second run comes after
    // its first byte, 100 % after byte 820.
    const std::string out = s.read("big2.out").value_or("<missing>");
    const std::string want = thousand_bytes().substr(0, 820);
    EXPECT_EQ(out, want) << show_difference(want, out);
}

// The shut-down at the end of the script answers the wait as a key would: the last 90 bytes
// are converted too.
TEST(KeyWait, ScriptEndingDuringTheWaitFinishesTheRun) {
    ReplaySession s;
    s.write("big.in", thousand_bytes());
    const RunResult r = s.run_script("script_ends_at_100.replay");
    EXPECT_EQ(r.exit_code, 125) << r.error_output;
    EXPECT_EQ(s.dump("at100.json").at("beeps"), 2);
    const std::string out = s.read("big.out").value_or("<missing>");
    const std::string want = thousand_bytes();
    EXPECT_EQ(out, want) << show_difference(want, out);
}

TEST(MissingInput, AlertThenTheProgramEndsWithoutTouchingTheOutput) {
    for (const char* script : {"empty_field.replay", "missing_input.replay"}) {
        SCOPED_TRACE(script);
        ReplaySession s;
        const RunResult r = s.run_script(script);
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        const json d = s.dump("alert.json");
        EXPECT_TRUE(tree_has_text(d, "File NOT Found - Fatal Error!")) << d.dump(1);
        EXPECT_TRUE(tree_has_text(d, "Abort!"));
        EXPECT_EQ(meter_of(d), nullptr);
        EXPECT_FALSE(std::filesystem::exists(s.dir() / "never.out"));
    }
}

TEST(RunTimeErrors, MissingFolderBeforeTheMeterAndMarginBeyond32Bits) {
    struct Case {
        const char* script;
        const char* text;
        int exit_code;
    };
    for (const Case& c : {Case{"missing_folder.replay", "Runtime Error -024", 232},
                          Case{"wide_margin.replay", "Runtime Error  003", 3}}) {
        SCOPED_TRACE(c.script);
        ReplaySession s;
        s.write("small.in", "12345");
        const RunResult r = s.run_script(c.script);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.error_output;
        const json d = s.dump("error.json");
        EXPECT_TRUE(tree_has_text(d, c.text)) << d.dump(1);
        EXPECT_EQ(meter_of(d), nullptr) << "the box comes before the meter opens";
        const json after = s.dump("after_click.json");
        ASSERT_FALSE(after["windows"].empty());
        const json& top = after["windows"][0];
        EXPECT_TRUE(tree_has_text(top, c.text)) << "the box stays in front: " << after.dump(1);
        EXPECT_EQ(after["active"], top["handle"]);
        EXPECT_FALSE(std::filesystem::exists(s.dir() / "small.out"));
        EXPECT_EQ(s.read("small.in"), "12345");
    }
}

TEST(StartUp, An80286IsRefusedWithExitCode255) {
    ReplaySession s;
    const RunResult r = s.run_script("cpu286.replay");
    EXPECT_EQ(r.exit_code, 255) << r.error_output;
    const json d = s.dump("need386.json");
    EXPECT_TRUE(tree_has_text(d, "Need 386 or better"));
    EXPECT_EQ(find_window(d, "ZEPRA 1.00S"), nullptr);
}

// Input and output one file: by the same name, by another name for it, through a hard link
// and through a symbolic link. The run is refused with the alert, nothing is written, and the
// program goes on to STOP.
TEST(SameFile, RefusedWithTheInputIntactAndTheProgramGoesOn) {
    const std::string content = "keep\tme\r\nplease\n";
    for (const char* output : {"small.in", "./small.in", "hard.out", "soft.out"}) {
        SCOPED_TRACE(output);
        ReplaySession s;
        s.write("small.in", content);
        std::filesystem::create_hard_link(s.dir() / "small.in", s.dir() / "hard.out");
        std::filesystem::create_symlink("small.in", s.dir() / "soft.out");
        const RunResult r = s.run_text(std::string("type small.in\nkey Tab\ntype ") + output +
                                       "\nkey Enter\ndump alert.json\nkey Enter\ndump after.json\n"
                                       "click 528 216\n");
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_TRUE(tree_has_text(s.dump("alert.json"), "Input and output are the same file!"));
        const json after = s.dump("after.json");
        EXPECT_EQ(meter_of(after), nullptr);
        EXPECT_NE(find_window(after, "ZEPRA 1.00S"), nullptr);
        EXPECT_EQ(s.read("small.in"), content);
    }
}

// A margin typed after the first run is the one the second START takes.
TEST(SecondRun, TakesTheMarginTypedSinceTheFirst) {
    const std::string line =
        "one two three four five six seven eight nine ten eleven twelve thirteen\n";
    ReplaySession s;
    s.write("m.in", line);
    const RunResult r =
        s.run_text("type m.in\nkey Tab\ntype a.out\nkey Tab\ntype 72\nkey Enter\nkey Space\n"
                   "key Tab\ntype b.out\nkey Tab\ntype 50\nkey Enter\nkey Space\nclick 528 216\n");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(s.read("a.out"), line);
    EXPECT_EQ(s.read("b.out"),
              "one two three four five six seven eight nine ten eleven\ntwelve thirteen\n");
}

TEST(Keyboard, TabSpaceAndArrowsChooseTheLineEndAndAnEmptiedFieldKeepsItsPath) {
    ReplaySession s;
    s.write("kb.in", "a\r\nb\r\n");
    const RunResult r = s.run_script("keyboard.replay");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    const auto focus_id = [&](const json& d) {
        for (const auto& c : find_window(d, "ZEPRA 1.00S")->at("children"))
            if (c.at("handle") == d.at("focus")) return c.at("id").get<int>();
        return -1;
    };
    const auto check = [&](const json& d, int id) {
        return find_child(*find_window(d, "ZEPRA 1.00S"), id)->at("check").get<int>();
    };
    const json tab = s.dump("tab.json");
    EXPECT_EQ(focus_id(tab), 112) << "input, output, margin, then CR";
    const json radio = s.dump("radio.json");
    EXPECT_EQ(focus_id(radio), 113);
    EXPECT_EQ(check(radio, 112), 0);
    EXPECT_EQ(check(radio, 113), 1);
    // LF was the last choice: the CR bytes are dropped, each LF ends a line.
    EXPECT_EQ(s.read("kb.out"), "a\nb\n");
    const json first = s.dump("first.json");
    EXPECT_EQ(find_child(*find_window(first, "ZEPRA 1.00S"), 100)->at("text"), "kb.in");
    // The emptied input field left the path of the last START in force.
    const json second = s.dump("second.json");
    EXPECT_EQ(find_child(*find_window(second, "ZEPRA 1.00S"), 100)->at("text"), "kb.in");
    EXPECT_EQ(s.read("kb2.out"), "a\nb\n");
    EXPECT_EQ(focus_id(s.dump("back.json")), 112) << "Shift+Tab from the input field wraps to CR";
}

// The input path copied with Ctrl+C and pasted into the output field with Shift+Insert, then
// typed on: the run converts into the path built that way.
TEST(Keyboard, APathCopiedFromOneFieldPastesIntoAnother) {
    ReplaySession s;
    s.write("clip.in", "a\r\nb\r\n");
    const RunResult r =
        s.run_text("type clip.in\nkey Shift+Home\nkey Ctrl+C\nkey End\nkey Tab\nkey Shift+Insert\n"
                   "type .out\nkey Enter\ndump after.json\nclick 528 216\n");
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(s.read("clip.in.out"), "a\nb\n");
    const json d = s.dump("after.json");
    EXPECT_EQ(find_child(*find_window(d, "ZEPRA 1.00S"), 100)->at("text"), "clip.in");
    EXPECT_EQ(find_child(*find_window(d, "ZEPRA 1.00S"), 101)->at("text"), "clip.in.out");
}

// The dialog dragged by its caption: STOP is then found at its new place.
TEST(Mouse, TheDialogMovesByItsCaptionAndStopWorksWhereItIsNow) {
    ReplaySession s;
    const RunResult r =
        s.run_text("press 200 15\nmove 250 65\nrelease 300 115\ndump moved.json\nclick 528 216\n"
                   "click 628 316\n");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    const json d = s.dump("moved.json");
    EXPECT_EQ(find_window(d, "ZEPRA 1.00S")->at("rect"), json({170, 105, 515, 240}));
}

TEST(Keyboard, EnterWithTheFocusOnStopEndsTheProgram) {
    ReplaySession s;
    const RunResult r = s.run_script("enter_on_stop.replay");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    const json d = s.dump("focus.json");
    EXPECT_EQ(d.at("focus"), find_child(*find_window(d, "ZEPRA 1.00S"), 106)->at("handle"));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "never.json"));
}

// Names outside ASCII: a field holds the Latin-1 byte of an é, and the disk spells it in UTF-8.
// The program finds the existing café.txt and creates résumé.out under the names a user sees;
// zepra-strip, which takes its arguments as the shell's bytes, does the same.
TEST(FileNames, OutsideAsciiAreTheNamesOnTheDisk) {
    ReplaySession s;
    s.write("caf\xc3\xa9.txt", "ab\tc\r\n");
    const RunResult r =
        s.run_text("type caf\xc3\xa9.txt\nkey Tab\ntype r\xc3\xa9sum\xc3\xa9.out\nkey Enter\n");
    EXPECT_EQ(r.exit_code, 125) << r.error_output;
    EXPECT_EQ(s.read("r\xc3\xa9sum\xc3\xa9.out"), "abc\n");
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        EXPECT_EQ(e.path().filename().string().find("r\xe9"), std::string::npos)
            << "a name with a raw Latin-1 byte";

    const char* bin = std::getenv("ZEPRA_BIN_DIR");
    const std::string strip = std::string(bin != nullptr ? bin : ZEPRA_BIN_DIR) + "/zepra-strip";
    const std::string command =
        "cd '" + s.dir().string() + "' && '" + strip + "' caf\xc3\xa9.txt na\xc3\xafve.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(s.read("na\xc3\xafve.out"), "abc\n");
}

}  // namespace
}  // namespace e2e
