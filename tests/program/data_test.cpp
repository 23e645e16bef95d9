// Arrays, the DATA lines and the texts of numbers, as the meter uses them.

#include "frame/data/data.h"

#include "program/program_state.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zepra::meter {
namespace {

class RecordingBox : public ErrorBox {
public:
    void show(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

struct DataTest : ::testing::Test {
    DataTest() { task.error_box = &box; }

    // Runs `step`, which must end the program with a run-time error, and returns the number.
    template <typename Step>
    int error_of(Step step) {
        try {
            step();
        } catch (const ProcessExit& exit) {
            EXPECT_EQ(exit.code, task.last_error & 0xFF);
            EXPECT_EQ(box.texts.size(), 1u);
            return task.last_error;
        }
        ADD_FAILURE() << "no run-time error";
        return 0;
    }

    RecordingBox box;
    Program task;
};

TEST_F(DataTest, DimGivesZeroedElementsAgainAndEraseTakesThemAway) {
    IntArray a;
    EXPECT_TRUE(a.empty());
    ERASE(a);  // nothing to take: no error
    EXPECT_TRUE(a.empty());

    DIM(task, a, 4);
    ASSERT_EQ(a.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) a[i] = static_cast<std::int16_t>(100 + i);

    DIM(task, a, 4);  // already dimensioned: fresh storage, no error
    ASSERT_EQ(a.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], 0) << "element " << i;

    ERASE(a);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(DataTest, ProgramDataReadsTheThreeRectanglesInOrderThenRunsOut) {
    constexpr std::array<int, 24> expected = {
        0,  0,   347, 0,   347, 172, 0,  172,  // window background
        20, 20,  328, 20,  328, 99,  20, 99,   // text box
        20, 120, 328, 120, 328, 152, 20, 152,  // trough
    };
    DataReader& reader = task.data;  // the program hands the frame its DATA lines
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(READ(task, reader), expected[i]) << "item " << i << ", round " << round;
        RESTORE(reader);
    }

    // A partial read then RESTORE starts again at the first item.
    for (int i = 0; i < 9; ++i) READ(task, reader);
    RESTORE(reader);
    EXPECT_EQ(READ(task, reader), 0);
    EXPECT_EQ(READ(task, reader), 0);
    EXPECT_EQ(READ(task, reader), 347);

    RESTORE(reader);
    for (int i = 0; i < 24; ++i) READ(task, reader);
    EXPECT_EQ(error_of([&] { READ(task, reader); }), 46);
}

struct ItemCase {
    const char* block;
    int reads;  // items read before the one checked
    int value;  // what the checked item gives
    int error;  // or the run-time error it raises
};

class DataItemTest : public DataTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(DataItemTest, ItemsFollowTheNumberRules) {
    const ItemCase c = GetParam();
    DataReader reader{c.block, 0};
    for (int i = 0; i < c.reads; ++i) READ(task, reader);
    if (c.error != 0) {
        EXPECT_EQ(error_of([&] { READ(task, reader); }), c.error);
    } else {
        EXPECT_EQ(READ(task, reader), c.value);
        EXPECT_TRUE(box.texts.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, DataItemTest,
    ::testing::Values(ItemCase{"   60,1\n", 0, 60, 0},  // leading spaces skipped
                      ItemCase{"72.9\n", 0, 72, 0},     // truncated toward zero
                      ItemCase{"-3.7\n", 0, -3, 0}, ItemCase{"$3C\n", 0, 60, 0},  // base 16
                      ItemCase{"1,2\n3\n", 2, 3, 0},  // the next line follows
                      ItemCase{"12abc\n", 0, 12, 0},  // reading stops quietly
                      ItemCase{"1,x\n", 1, 0, 47},    // no number
                      ItemCase{"1,,2\n", 1, 0, 47},   // an empty item
                      ItemCase{"-$3C\n", 0, 0, 47},
                      ItemCase{"1e1001\n", 0, 0, 47},  // an exponent past 1000: no number
                      ItemCase{"$g\n", 0, 0, 47},      // no digit of the base
                      ItemCase{".\n", 0, 0, 0},        // a point alone is the number 0
                      ItemCase{"3E9\n", 0, 0, 3},      // beyond 32 bits
                      ItemCase{"7\n", 1, 0, 46}),      // the block's end
    // Named after the block and the item checked: "1,x" item 2 is "1_comma_x_item_2".
    [](const ::testing::TestParamInfo<ItemCase>& p) {
        std::string spelled;
        for (const char* c = p.param.block; *c != '\0'; ++c) {
            if (*c == '-')
                spelled += " minus ";
            else if (*c == '$')
                spelled += " hex ";
            else if (*c == '.')
                spelled += " point ";
            else if (*c == ',')
                spelled += " comma ";
            else
                spelled += *c;
        }
        return zepra::testing::case_name(spelled) + "_item_" + std::to_string(p.param.reads + 1);
    });

TEST(NumberText, DecimalOneCharacterAndJoined) {
    const std::vector<std::pair<std::int16_t, std::string>> cases = {
        {0, "0"}, {5, "5"}, {100, "100"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(decimal_text(value), text) << value;
    EXPECT_EQ(char_text(37), "%");
    EXPECT_EQ(join(decimal_text(50), char_text(37)), "50%");
    EXPECT_EQ(join("", ""), "");
}

}  // namespace
}  // namespace zepra::meter
