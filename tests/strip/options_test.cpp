// --any-eol, --tabs and --ascii: each option and each pair of them on a table of inputs,
// through the real zepra-strip and through the plain model of the options beside the
// rules'; and the stage against the model on random text cut into random reads.

#include "program/filter.h"
#include "strip/options_stage.h"
#include "support/conversion_fixture.h"
#include "support/options_model.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using zepra::model::OptionsModel;
using zepra::model::OptionsSettings;

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string output;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

OptionsSettings settings_of(const std::vector<std::string>& args) {
    OptionsSettings s;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-a") s.any_eol = true;
        if (a == "-A") s.ascii = true;
        if (a == "--cr") s.car = 13;
        if (a == "--tabs") s.tabs = 8;
        if (a.rfind("--tabs=", 0) == 0) s.tabs = std::stoi(a.substr(7));
        if (a == "-m") s.margin = std::stoi(args[i + 1]);
    }
    return s;
}

const std::string L78 = std::string(78, 'x');

const OptionCase OPTION_CASES[] = {
    // --any-eol: every kind is one line end, written as the chosen byte.
    {"AnyEolMixed", {"-a"}, "a\r\nb\rc\nd\r\r\ne", "a\nb\nc\nd\n\ne"},
    {"AnyEolAsCr", {"-a", "--cr"}, "a\r\nb\rc\nd\n\r", "a\rb\rc\rd\r\r"},
    {"AnyEolEmptyLines", {"-a"}, "\r\r\n\n\r", "\n\n\n\n"},
    // A CR LF after 80 characters is one line end (the program's rules would take the CR to a
    // hard break and the LF to a line end of its own).
    {"AnyEolAfter80", {"-a"}, std::string(80, 'x') + "\r\ny", std::string(80, 'x') + "\ny"},
    // --tabs: to the next multiple of N in the output's column.
    {"TabsDefault", {"--tabs"}, "a\tbc\td\n\tx", "a       bc      d\n        x"},
    {"TabsFour", {"--tabs=4"}, "abcd\te\t\tf", "abcd    e       f"},
    {"TabsOne", {"--tabs=1"}, "a\t\tb", "a  b"},
    // Past the margin the tab's first space is a soft break, and the tab ends there.
    {"TabPastTheMargin", {"--tabs", "-m", "5"}, "abcdef\tg", "abcdef\ng"},
    // Its spaces meet the margin as any space: the first past it ends the line and the tab.
    {"TabAcrossTheMargin", {"--tabs=8", "-m", "3"}, "ab\tc", "ab  \nc"},
    // After 80 characters the first space comes after a hard break and the tab fills to 8.
    {"TabAfter80",
     {"--tabs", "-m", "90"},
     std::string(80, 'x') + "\ty",
     std::string(80, 'x') + "\n        y"},
    {"TabToColumn80", {"--tabs", "-m", "90"}, L78 + "\tz", L78 + "  \nz"},
    // --ascii: forms by their bytes, and what has none dropped as before.
    {"AsciiLatin",
     {"-A"},
     "caf\xc3\xa9 na\xc3\xafve Stra\xc3\x9f"
     "e \xc3\xa6\xc3\xb8\xc5\x82\xc3\xbe",
     "cafe naive Strasse aeolth"},
    {"AsciiMarks",
     {"-A"},
     "\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x93 \xe2\x80\xa6 \xc2\xbd \xc2\xa9 \xe2\x82\xac "
     "\xe2\x84\xa2",
     "\"q\" - ... 1/2 (C) EUR (TM)"},
    {"AsciiCyrillicGreek",
     {"-A"},
     "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xd0\xa9\xd1\x91 "
     "\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1",
     "Moskva Shche Athina"},
    {"AsciiNoForm", {"-A"}, "\xe6\x97\xa5x\xf0\x9f\x98\x80y", "xy"},
    {"AsciiLatin1", {"-A"}, "caf\xe9 \xc3(\xa0\xff\x80", "cafe A( y"},
    // Overlong, a surrogate, past U+10FFFF: each byte Latin-1 (\x80 and \xaf have no form).
    // Overlong, a surrogate, past U+10FFFF: each byte as Latin-1 (U+0080 and U+00AF have no
    // form, U+00A0 is a space).
    {"AsciiBadSequences", {"-A"}, "\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xc0\xaf", "ai oA"},
    {"AsciiDecomposed", {"-A"}, "e\xcc\x81t\xc3\xa9", "ete"},
    {"AsciiUnfinishedAtTheEnd", {"-A"}, "x\xe2\x80", "xa"},
    // A form counts by its bytes: "ss" at column 79 takes the hard break between its letters.
    {"AsciiFormAt80", {"-A"}, std::string(79, 'x') + "\xc3\x9f", std::string(79, 'x') + "s\ns"},
    {"AsciiSpaceBreaks",
     {"-A", "-m", "2"},
     "abc\xc2\xa0"
     "d",
     "abc\nd"},
    // The pairs.
    {"AnyEolAndTabs", {"-a", "--tabs=4"}, "a\tb\r\n\tc\rd\te", "a   b\n    c\nd   e"},
    {"AnyEolAndAscii", {"-a", "-A", "--cr"}, "\xc3\xa9\r\n\xc3\x9f\n\xe9\r", "e\rss\re\r"},
    {"TabsAndAscii", {"--tabs=4", "-A"}, "\xc3\x9f\tx\xe2\x80\xa6\ty", "ss  x...    y"},
    {"AllThree",
     {"-a", "--tabs", "-A", "-m", "10"},
     "na\xc3\xafve\tcaf\xc3\xa9 r\xc3\xa9sum\xc3\xa9\r\n\t\xe2\x80\x93",
     "naive   cafe\nresume\n        -"},
};

class StripOptions : public ::testing::TestWithParam<OptionCase> {};

std::string run_strip(const zepra::testing::ScratchDir& dir, const std::vector<std::string>& args,
                      const std::string& input, int* status) {
    const std::string in = dir.write("in", input);
    std::string command = std::string(ZEPRA_BIN_DIR) + "/zepra-strip";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " " + in + " " + dir.path("out") + " 2>/dev/null";
    const int wstatus = std::system(command.c_str());
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return zepra::testing::read_file(dir.path("out"));
}

TEST_P(StripOptions, ConvertsAsTheModel) {
    const OptionCase& c = GetParam();
    EXPECT_EQ(OptionsModel(settings_of(c.args)).convert(c.input), c.output)
        << "the model\n"
        << zepra::testing::hex_dump(c.input);
    zepra::testing::ScratchDir dir("options");
    int status = -1;
    const std::string got = run_strip(dir, c.args, c.input, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, c.output) << zepra::testing::hex_dump(got) << "\n"
                             << zepra::testing::hex_dump(c.output);
}

INSTANTIATE_TEST_SUITE_P(Options, StripOptions, ::testing::ValuesIn(OPTION_CASES),
                         [](const ::testing::TestParamInfo<OptionCase>& p) {
                             return std::string(p.param.name);
                         });

// The rules one byte at a time into a string, as P_DO_CHECK has them.
class StringRules final : public zepra::strip::RulesInput {
public:
    explicit StringRules(const zepra::conversion::FilterSettings& s) : m_settings(s) {}
    void take(const std::uint8_t* p, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t out[3];
            const int k = zepra::conversion::apply_rules(m_settings, m_state, p[i], out);
            m_out.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(k));
        }
    }
    zepra::conversion::FilterSettings settings() const override { return m_settings; }
    zepra::conversion::FilterState state() const override { return m_state; }
    const std::string& out() const { return m_out; }

private:
    zepra::conversion::FilterSettings m_settings;
    zepra::conversion::FilterState m_state{0, 0, 0};
    std::string m_out;
};

// Random text of the bytes the options look at, fed in reads of random lengths (a CR LF or
// a UTF-8 character is often cut between two), against the model, for every choice of
// options, both line-end bytes and margins around the breaks.
TEST(OptionsStage, MatchesTheModelOnRandomReads) {
    // clang-format off
    const std::vector<std::string> pieces = {
        "a", "b", " ", " ", "\t", "\r", "\n", "\r\n", "\xc3\xa9", "\xc3\x9f", "\xd0\xa9",
        "\xe2\x80\x9c", "\xe2\x80\xa6", "\xe6\x97\xa5", "\xf0\x9f\x98\x80", "\xe9", "\xc3",
        "\xe2\x80", "\xf0\x9f", "\x80", "\xff", "\x01", "\x7f", "\x1a", "\xcc\x81",
        // Long runs that the stage scans 64 bytes at a time.
        "Sphinx of black quartz, judge my vow; the five boxing wizards jump",
        "pack my box with five dozen liquor jugs\nhow vexingly quick daft zebras jump\n"};
    // clang-format on
    std::mt19937 rng(27);
    for (int options = 1; options < 8; ++options) {
        for (int round = 0; round < 60; ++round) {
            OptionsSettings m;
            m.any_eol = (options & 1) != 0;
            m.tabs = (options & 2) != 0 ? 1 + static_cast<int>(rng() % 12) : 0;
            m.ascii = (options & 4) != 0;
            m.car = rng() % 2 == 0 ? 10 : 13;
            m.margin = static_cast<std::int32_t>(rng() % 90) - 3;
            std::string input;
            const std::size_t length = rng() % 6000;
            while (input.size() < length) input += pieces[rng() % pieces.size()];
            // The model leaves out a Ctrl-Z last in the file; the stage is only given the rest.
            std::string fed = input;
            if (!fed.empty() && fed.back() == '\x1a') fed.pop_back();

            zepra::strip::StageSettings s{m.any_eol, m.tabs, m.ascii, m.car};
            zepra::strip::OptionsStage stage(s);
            StringRules rules({m.car, m.margin, 79, 32, 127});
            std::size_t at = 0;
            while (at < fed.size()) {
                // Short reads in half the rounds, reads of a few KiB in the others.
                const std::size_t most = round % 2 == 0 ? 9 : 4096;
                const std::size_t n = std::min<std::size_t>(fed.size() - at, 1 + rng() % most);
                stage.feed({reinterpret_cast<const std::uint8_t*>(fed.data()) + at, n}, rules);
                at += n;
            }
            stage.finish(rules);
            const std::string want = OptionsModel(m).convert(input);
            ASSERT_EQ(rules.out(), want)
                << "options " << options << " round " << round << " margin " << m.margin << " tabs "
                << m.tabs << " car " << m.car << "\n"
                << zepra::testing::hex_dump(input);
        }
    }
}

}  // namespace
