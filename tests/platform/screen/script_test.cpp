// Parsing replay scripts: what each line becomes, and bad lines reported with their numbers.

#include "platform/screen/script.h"

#include "support/case_name.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace platform;
using namespace platform::screen;

namespace {

// Feeds replay-script text to the parser and compares either the resulting Script or the exact
// error message. Scripts that should parse go through parse_ok, which reports a failure together
// with the parser's error; it uses EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value. Scripts that should fail are rows of one parameterized table,
// each pairing a text with its full message. The last tests go through load_script instead, to
// cover what can happen with the file itself.
Script parse_ok(const std::string& text) {
    Script s;
    std::string error;
    EXPECT_TRUE(parse_script("s.txt", text, &s, &error)) << error;
    return s;
}

}  // namespace

TEST(ScriptParse, StepsCommentsBlankLinesAndTypeAhead) {
    Script s = parse_ok("# a comment\n"
                        "\n"
                        "   \n"
                        "click 110 200 ; type x y\r\n"
                        "type  two spaces\n"
                        "key Enter Shift+Tab Alt+y\n"
                        "keydown Ctrl+Break\n"
                        "wait 1500\n"
                        "snapshot out dir/shot 1.png\n"
                        "dump d.json ; move 0 479\n");
    ASSERT_EQ(s.lines.size(), 7u);
    EXPECT_EQ(s.lines[0].number, 4);
    ASSERT_EQ(s.lines[0].steps.size(), 2u);
    EXPECT_EQ(s.lines[0].steps[0].kind, StepKind::Click);
    EXPECT_EQ(s.lines[0].steps[0].x, 110);
    EXPECT_EQ(s.lines[0].steps[0].y, 200);
    EXPECT_EQ(s.lines[0].steps[1].kind, StepKind::Type);
    // The carriage return of the CRLF ending is not part of the typed text.
    EXPECT_EQ(s.lines[0].steps[1].text, "x y");
    // Only one space separates the step name from its text; the second one is typed.
    EXPECT_EQ(s.lines[1].steps[0].text, " two spaces");
    ASSERT_EQ(s.lines[2].steps[0].keys.size(), 3u);
    EXPECT_EQ(s.lines[2].steps[0].keys[1].vk, VK_TAB);
    EXPECT_EQ(s.lines[2].steps[0].keys[1].modifiers, std::vector<int>{VK_SHIFT});
    EXPECT_EQ(s.lines[3].steps[0].kind, StepKind::KeyDown);
    EXPECT_EQ(s.lines[3].steps[0].keys[0].vk, VK_CANCEL);
    EXPECT_EQ(s.lines[4].steps[0].ms, 1500u);
    EXPECT_EQ(s.lines[4].number, 8);
    EXPECT_EQ(s.lines[5].steps[0].kind, StepKind::Snapshot);
    // A file name runs to the end of the step, so the spaces inside it are kept.
    EXPECT_EQ(s.lines[5].steps[0].text, "out dir/shot 1.png");
    ASSERT_EQ(s.lines[6].steps.size(), 2u);
    // The space before the separating semicolon does not become part of the name.
    EXPECT_EQ(s.lines[6].steps[0].text, "d.json");
    EXPECT_EQ(s.lines[6].steps[1].kind, StepKind::Move);
    EXPECT_EQ(s.lines[6].steps[1].y, 479);
    EXPECT_FALSE(s.cpu286);
}

// A snapshot is not an input step, so it may precede the cpu line; the table below shows that a
// wait may not.
TEST(ScriptParse, Cpu286BeforeTheFirstInputStep) {
    Script s = parse_ok("snapshot a.png\ncpu 286\nclick 1 1\n");
    EXPECT_TRUE(s.cpu286);
    ASSERT_EQ(s.lines.size(), 2u);  // the cpu line carries nothing out later
}

TEST(ScriptParse, TypeTakesLatin1FromUtf8) {
    Script s = parse_ok("type caf\xC3\xA9\n");
    // The two UTF-8 bytes C3 A9 become the one Latin-1 byte E9.
    EXPECT_EQ(s.lines[0].steps[0].text, "caf\xE9");
}

// The text is a std::string because one row holds a NUL character, which would end a C string
// early.
struct BadLine {
    std::string text;
    const char* error;
};

// gtest calls this to print a parameter; newlines become bars and control characters question
// marks, so that a row stays on one line.
void PrintTo(const BadLine& b, std::ostream* os) {
    for (char c : b.text) *os << (c == '\n' ? '|' : c == '\x01' || c == '\0' ? '?' : c);
}

class ScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptBadLine, IsReportedAsScriptColonLineColonReason) {
    Script s;
    std::string error;
    EXPECT_FALSE(parse_script("s.txt", GetParam().text, &s, &error));
    EXPECT_EQ(error, GetParam().error);
}

// The point rows sit just outside the screen: X 640 is one past the last column, and -1 is one
// before the first. The NUL row passes its length, 7, because the constructor without a length
// would stop at the NUL and drop the newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptBadLine,
    ::testing::Values(
        BadLine{"click 1 1\nfly 3\n", "s.txt:2: unknown step 'fly'"},
        BadLine{"# c\n\nclick 1\n", "s.txt:3: 'click' needs X and Y"},
        BadLine{"move 640 0\n",
                "s.txt:1: 'move' needs a point on the 640 x 480 screen (X 0-639, Y 0-479)"},
        BadLine{"press -1 4\n",
                "s.txt:1: 'press' needs a point on the 640 x 480 screen (X 0-639, Y 0-479)"},
        BadLine{"click 1 1 1\n", "s.txt:1: 'click' needs X and Y"},
        BadLine{"type\n", "s.txt:1: 'type' needs a text"},
        BadLine{"type a\x01\n",
                "s.txt:1: a character of the text cannot be typed (only Latin-1 characters can)"},
        BadLine{std::string("type \0\n", 7),
                "s.txt:1: a character of the text cannot be typed (only Latin-1 characters can)"},
        BadLine{"key\n", "s.txt:1: 'key' needs a key name"},
        BadLine{"key Enter Bogus\n", "s.txt:1: unknown key 'Bogus'"},
        BadLine{"key Hyper+a\n", "s.txt:1: unknown modifier 'Hyper' in key 'Hyper+a'"},
        BadLine{"key Shift+Shift+a\n",
                "s.txt:1: modifier 'Shift' named twice in key 'Shift+Shift+a'"},
        BadLine{"key F17\n", "s.txt:1: unknown key 'F17'"},
        BadLine{"keydown a b\n", "s.txt:1: 'keydown' takes one key name"},
        BadLine{"wait\n", "s.txt:1: 'wait' needs a number of milliseconds from 0 to 86400000"},
        BadLine{"wait 1.5\n", "s.txt:1: 'wait' needs a number of milliseconds from 0 to 86400000"},
        BadLine{"snapshot\n", "s.txt:1: 'snapshot' needs a file name"},
        BadLine{"dump \n", "s.txt:1: 'dump' needs a file name"},
        BadLine{"cpu 386\n", "s.txt:1: 'cpu' knows only 286"},
        BadLine{"click 1 1\ncpu 286\n", "s.txt:2: 'cpu 286' must come before the first input step"},
        BadLine{"wait 5 ; cpu 286\n", "s.txt:1: 'cpu 286' must come before the first input step"},
        BadLine{"click 1 1 ; \n", "s.txt:1: empty step"},
        BadLine{"  click 1 1\n", "s.txt:1: a step may not start with a space"}),
    // Named after the script, with what case_name would lose spelled out.
    [](const ::testing::TestParamInfo<BadLine>& p) {
        std::string spelled;
        for (std::size_t i = 0; i < p.param.text.size(); ++i) {
            const char c = p.param.text[i];
            // Only a space at the very start is spelled out; later ones are passed on as they are.
            if (c == ' ' && i == 0)
                spelled += "indented ";
            else if (c == ';')
                spelled += " then ";
            else if (c == '\0')
                spelled += " nul ";
            else if (c == '\x01')
                spelled += " ctrl_a ";
            else
                spelled += c;
        }
        // gtest needs every name in the suite to be unique and free of punctuation, so rows
        // differing only in such characters must be told apart before this call.
        return zepra::testing::case_name(spelled);
    });

TEST(ScriptLoad, UnreadableFileNamesTheFileAndTheReason) {
    Script s;
    std::string error;
    EXPECT_FALSE(load_script("/nonexistent/zepra.script", &s, &error));
    EXPECT_EQ(error,
              "/nonexistent/zepra.script: cannot read the script: No such file or directory");
    // A folder opens for reading but is no script.
    EXPECT_FALSE(load_script("/tmp", &s, &error));
    // The same error string is used again, so the whole comparison also shows that the new message
    // replaces the earlier one.
    EXPECT_EQ(error, "/tmp: cannot read the script: Is a directory");
}

TEST(ScriptLoad, AnEmptyFileIsAnEmptyScript) {
    zepra::testing::ScratchDir dir("script");
    Script s;
    std::string error;
    // No steps is a valid result, so the call succeeds rather than reporting an error.
    EXPECT_TRUE(load_script(dir.write("empty.replay", ""), &s, &error)) << error;
    EXPECT_TRUE(s.lines.empty());
}
