// The number value of a text and the margin it gives: the margin texts of the number rules,
// the bases, the limits of digits and exponents, and run-time error 3 outside 32 bits.

#include "frame/number/number.h"

#include "support/conversion_fixture.h"

#include <cmath>

namespace zepra::testing {
namespace {

// A table of texts runs through margin_value, which turns a text into a whole margin or ends the
// program with error 3 when the value does not fit in 32 bits. A second test calls VAL directly to
// see the value before it is cut to an integer. The marker 1003 shares the margin column with real
// results, so no row can use 1003 as an ordinary margin.
constexpr int ERROR_3 = 1003;  // marks a text whose margin ends the program with error 3

struct MarginCase {
    const char* name;
    std::string text;
    int margin;
};

// Texts of thousands of digits are shown by their start and length.
void PrintTo(const MarginCase& c, std::ostream* os) {
    *os << c.name << " '" << c.text.substr(0, 24) << "'";
    if (c.text.size() > 24) *os << "... (" << c.text.size() << " bytes)";
}

const MarginCase MARGIN_CASES[] = {
    {"Plain", "60", 60},
    {"LeadingSpaces", "   60", 60},
    {"TrailingLetters", "60abc", 60},
    {"SpaceInside", "6 0", 6},
    {"Fraction", "60.9", 60},
    {"NegativeFractionTowardZero", "-0.5", 0},
    {"Negative", "-5", -5},
    {"Plus", "+7", 7},
    {"PointFirst", ".5", 0},
    {"PointLast", "5.", 5},
    {"Exponent", "1e2", 100},
    {"ExponentUpperSigned", "1E+2", 100},
    {"ExponentD", "2D1", 20},
    {"ExponentWithoutDigits", "1e", 1},
    {"ExponentSignWithoutDigits", "1e+", 1},
    {"Comma", "12,5", 12},
    {"ExponentThousandTooBig", "1e1000", ERROR_3},
    {"ExponentBeyondThousandIsNoNumber", "1e1001", 0},
    {"CStyleHex", "0x3C", 0},
    {"Dollar", "$3C", 60},
    {"DollarLower", "$3c", 60},
    {"AmpH", "&H3C", 60},
    {"AmpHLower", "&h3c", 60},
    {"Percent", "%101", 5},
    {"AmpX", "&X101", 5},
    {"AmpO", "&O74", 60},
    {"AmpQ", "&Q74", 60},
    {"AmpBIsHex", "&B101", 45313},
    {"AmpAloneDigits", "&1F", 31},
    {"DollarAlone", "$", 0},
    {"PercentAlone", "%", 0},
    {"AmpAlone", "&", 0},
    {"PercentBadDigit", "%2", 0},
    {"SignBeforeHex", "-$3C", 0},
    {"SpaceAfterDollar", "$ 3C", 0},
    {"SpaceAfterMinus", "- 5", 0},
    {"TabFirst", "\t60", 0},
    {"AllOnes", "$FFFFFFFF", -1},
    {"NineHexDigits", "$ABCDEF789", static_cast<int>(0xABCDEF78u)},
    {"LeadingZerosDoNotCount", "$00000000000000003C", 60},
    {"ThirtyThreeBinaryDigits", "%" + std::string(33, '1'), -1},
    {"OctalLimit", "&O77777777777", 07777777777},
    {"ThreeThousandMillion", "3E9", ERROR_3},
    {"LargestLong", "2147483647", 2147483647},
    {"SmallestLong", "-2147483648", -2147483647 - 1},
    {"JustAboveLong", "2147483648", ERROR_3},
    {"JustBelowLong", "-2147483649", ERROR_3},
    {"FractionBelowLimitTruncates", "2147483647.99", 2147483647},
    {"Empty", "", 0},
    {"OnlySpaces", "   ", 0},
    {"LetterE", "e5", 0},
    {"SecondPointEnds", "1.5.9", 1},
    {"NegativeExponent", "250e-1", 25},
    {"ManyIntegerDigitsRaiseTheScale", "1" + std::string(30, '0') + "e-29", 10},
    {"FewFractionNines", "7.9999", 7},
    // 19 digits are taken and divided by 10^18 to double precision, which rounds up to 8.
    {"ManyFractionNinesRoundInTheDivision", "7." + std::string(40, '9'), 8},
    {"OverflowingValue", "9" + std::string(5000, '9'), ERROR_3},
    {"TinyValueIsZero", "1e-1000", 0},
    {"OverflowingPower", "0." + std::string(5000, '0') + "1", ERROR_3},
    // Reading stops at the first byte that is no digit of the base.
    {"HexThenLetter", "$3Cx", 60},
    {"BinaryThenTwo", "%1012", 5},
    {"OctalThenEight", "&O748", 60},
    {"AmpHThenSpace", "&H3C 9", 60},
    {"AmpHWithoutDigits", "&H", 0},
    {"AmpXWithoutDigits", "&X", 0},
    {"AmpOWithoutDigits", "&O", 0},
    {"AmpQBadDigit", "&Q8", 0},
    {"DollarBadDigit", "$G", 0},
    {"AmpXLower", "&x101", 5},
    {"AmpHexLetterAfterAmp", "&FFFFFFFF", -1},
    // The largest values of each base, the limit reached exactly, and one digit past it: the
    // value stays the 32-bit one read as signed, never error 3.
    {"HexLargestPositive", "$7FFFFFFF", 2147483647},
    {"AmpHLargestPositive", "&h7fffffff", 2147483647},
    {"AmpHAllOnes", "&HFFFFFFFF", -1},
    {"HexOneDigitPast", "$FFFFFFFF0", -1},
    {"HexReachesTheLimit", "$10000000", 1 << 28},
    {"HexStopsAtTheLimit", "$100000000", 1 << 28},
    {"HexJustBelowTheLimitReadsOn", "$0FFFFFFF1", -15},
    {"OctalLargestPositive", "&O17777777777", 2147483647},
    {"OctalAllOnes", "&O37777777777", -1},
    {"OctalStopsAtTheLimit", "&O40000000000", 1 << 29},
    {"OctalTwelveSevens", "&Q777777777777", 07777777777},
    {"BinaryBit31", "%1" + std::string(31, '0'), -2147483647 - 1},
    {"BinaryStopsAtBit31", "%1" + std::string(32, '0'), -2147483647 - 1},
    {"BinaryLargestPositive", "%0" + std::string(31, '1'), 2147483647},
    {"BinaryAllOnesAfterAZero", "&X0" + std::string(32, '1'), -1},
    // Zeros of thousands of digits: leading zeros count for nothing in every form.
    {"HexThousandsOfZeros", "$" + std::string(5000, '0') + "3C", 60},
    {"HexOnlyZeros", "$" + std::string(5000, '0'), 0},
    {"OctalThousandsOfZeros", "&O" + std::string(3000, '0') + "74", 60},
    {"BinaryThousandsOfZeros", "%" + std::string(3000, '0') + "111100", 60},
    {"DecimalThousandsOfZeros", std::string(5000, '0') + "60", 60},
    {"DecimalZeroOfThousandsOfDigits", std::string(5000, '0'), 0},
    {"FractionZeroOfThousandsOfDigits", "0." + std::string(5000, '0'), 0},
    {"NegativeZeroWithExponent", "-0e1000", 0},
    {"SmallestLongWithFraction", "-2147483648.9", -2147483647 - 1},
};

class Margin : public ConversionTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(Margin, FromText) {
    const MarginCase& c = GetParam();
    int got = 0;
    // error_of gives 1000 when the call returns normally, which is why the branch for ordinary
    // margins expects that number.
    int error = error_of([&] { got = margin_value(*m_task, c.text); });
    if (c.margin == ERROR_3) {
        EXPECT_EQ(error, 3);
        ASSERT_EQ(m_box.shown.size(), 1u);
        EXPECT_EQ(m_box.shown[0], "ZEPRA Runtime Error  003");
    } else {
        EXPECT_EQ(error, 1000) << "raised " << error;
        EXPECT_EQ(got, c.margin);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Margin, ::testing::ValuesIn(MARGIN_CASES),
                         [](const ::testing::TestParamInfo<MarginCase>& p) {
                             // GoogleTest builds the test name from this, so each row's name must
                             // be unique and made of letters and digits.
                             return std::string(p.param.name);
                         });

// Values the truncation would hide: the exact decimal form of the value.
struct ValueCase {
    const char* text;
    long double value;
};

TEST_F(ConversionTest, DecimalValues) {
    // The 0.001 is a double widened afterwards, because 0.001L would carry more digits than the
    // division gives. 12345678901234567 is odd and above 2^53, so a double could not hold it.
    const ValueCase cases[] = {
        {"0.5", 0.5L},
        {"-0.25", -0.25L},
        {"1e-3", static_cast<long double>(0.001)},    // divided to double precision
        {"12345678901234567", 12345678901234567.0L},  // exact in the 64-bit significand
        {"1e20", 1e20L},
        {"$80000000", -2147483648.0L},
    };
    for (const ValueCase& c : cases) {
        // Compared without tolerance, so the expected value must have the same rounding as the
        // result.
        EXPECT_EQ(VAL(*m_task, c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace zepra::testing
