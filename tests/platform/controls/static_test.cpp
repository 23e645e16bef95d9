// The "static" control and the text helpers behind every label: "&" marks, line layout.

#include "fixture.h"
#include "platform/user/controls/draw.h"
#include "support/case_name.h"

namespace ctltest {
namespace {

// Two tables of rows drive the text helpers, and two more tests run real static controls on the
// platform. Each label row goes through both parse_label and mnemonic_of, so the shown text, the
// underline index and the mnemonic must agree for one raw string. Each layout row takes its width
// from a sample text measured in the control font, so no row depends on glyph sizes in pixels. The
// control tests add windows, pump, and only then look at the screen or the text.
struct LabelCase {
    const char* raw;
    const char* shown;
    // Index into the shown text, not the raw one, and -1 without a mark. In "&&&N" the first pair
    // becomes one "&" at index 0, so the marked N is at 1.
    int underline;
    char mnemonic;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << '"' << c.raw << '"'; }

class Labels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labels, MarksAndEnds) {
    const LabelCase& c = GetParam();
    user::Label label = user::parse_label(c.raw);
    EXPECT_EQ(label.text, c.shown);
    EXPECT_EQ(label.underline, c.underline);
    EXPECT_EQ(user::mnemonic_of(c.raw), c.mnemonic);
}

// With two marks the first wins, so "x&y&z" underlines y at index 1 and still loses both marks. A
// lone "&" at the end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Labels,
    ::testing::Values(LabelCase{"&Yes", "Yes", 0, 'y'}, LabelCase{"E&xit", "Exit", 1, 'x'},
                      LabelCase{"A&&B", "A&B", -1, 0}, LabelCase{"abc&", "abc", -1, 0},
                      LabelCase{"&", "", -1, 0}, LabelCase{"", "", -1, 0},
                      LabelCase{"x&y&z", "xyz", 1, 'y'}, LabelCase{"&&&N", "&N", 1, 'n'}),
    [](const ::testing::TestParamInfo<LabelCase>& p) {
        // googletest refuses duplicate names, so "&" is spelled as a word to keep rows such as "&"
        // and "" apart.
        std::string spelled;
        for (const char* c = p.param.raw; *c != '\0'; ++c)
            spelled += *c == '&' ? std::string(" amp ") : std::string(1, *c);
        return zepra::testing::case_name(spelled);
    });

struct LayoutCase {
    const char* name;
    const char* text;
    const char* fits;  // the widest text that must fit the width
    bool wrap;
    std::vector<std::string> lines;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { host::reset_platform(); }
};

TEST_P(Layout, SplitsLines) {
    const LayoutCase& c = GetParam();
    HDC dc = GetDC(0);
    // Selected before measuring, because the sample and the laid-out text must use the same font
    // for the width to mean anything.
    user::select_control_font(dc, 0);
    const int width = user::text_width(dc, c.fits);
    std::string_view text(c.text);
    std::vector<std::string> got;
    for (const user::TextLine& l : user::layout_lines(dc, text, width, c.wrap)) {
        // substr would quietly shorten a range that runs past the end, so the range is checked
        // first.
        ASSERT_LE(l.start + l.length, text.size());
        got.emplace_back(text.substr(l.start, l.length));
    }
    ReleaseDC(0, dc);
    EXPECT_EQ(got, c.lines);
}

// Empty text still gives one empty line, while a final CR LF adds none. The last row's width comes
// from an empty sample, yet layout must take one character per line to move forward.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"Empty", "", "x", true, {""}},
        LayoutCase{"CrLf", "one\r\ntwo", "one two three", true, {"one", "two"}},
        LayoutCase{"FinalLineEndOpensNoLine", "one\r\n", "one two", true, {"one"}},
        LayoutCase{"EmptyLineKept", "a\r\n\r\nb", "a b", true, {"a", "", "b"}},
        LayoutCase{"WrapsBetweenWords", "one two three", "one two", true, {"one two", "three"}},
        LayoutCase{"NoWrapKeepsOneLine", "one two three", "one", false, {"one two three"}},
        LayoutCase{"NoWrapStillSplitsCrLf", "a b\r\nc", "a", false, {"a b", "c"}},
        LayoutCase{"LongWordBroken", "abcdefgh", "abcd", true, {"abcd", "efgh"}},
        LayoutCase{"SpacesAtBreakDropped", "one   two", "one", true, {"one", "two"}},
        LayoutCase{"NarrowerThanOneCharacter", "ab", "", true, {"a", "b"}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// A long label: word wrap puts the rest on the second line; SS_LEFTNOWORDWRAP cuts it off.
TEST_F(ControlsTest, StaticWrapsOnlyWhenAsked) {
    // White text on a green fill lets the test find ink by looking for pure white.
    s_brush = CreateSolidBrush(RGB(0, 128, 0));
    s_colour_types = 1u << CTLCOLOR_STATIC;
    s_text_colour = RGB(255, 255, 255);
    HWND wrap = add("static", "Input Path/Filename : and more", SS_LEFT, 107, 10, 10, 140, 40);
    HWND cut =
        add("static", "Input Path/Filename : and more", SS_LEFTNOWORDWRAP, 108, 10, 60, 140, 40);
    pump();
    gdi::Surface s = screen();
    // Counts white pixels in rows top to bottom - 1, measured from the control's top edge, across
    // its full width. The mask drops the byte above the colour.
    auto ink_in_row_band = [&](HWND h, int top, int bottom) {
        RECT r;
        GetWindowRect(h, &r);
        int ink = 0;
        for (int y = r.top + top; y < r.top + bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((s.at(x, y) & 0xFFFFFF) == 0xFFFFFFu) ++ink;
        return ink;
    };
    EXPECT_GT(ink_in_row_band(wrap, 0, 16), 0);
    EXPECT_GT(ink_in_row_band(wrap, 16, 32), 0) << "wrapped onto a second line";
    EXPECT_GT(ink_in_row_band(cut, 0, 16), 0);
    EXPECT_EQ(ink_in_row_band(cut, 16, 32), 0) << "no second line without word wrap";
    // The last pixel of the 140 x 40 control, well away from the text, so it shows the fill.
    EXPECT_EQ(screen_pixel(cut, 139, 39), pixel_of(RGB(0, 128, 0))) << "fill from WM_CTLCOLOR";
    EXPECT_EQ(SendMessage(cut, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_STATIC));
}

TEST_F(ControlsTest, StaticTextChangesAndEmptyText) {
    HWND label = add("static", "", SS_LEFT, 107, 10, 10, 140, 30);
    pump();
    EXPECT_EQ(text_of(label), "");
    SetWindowText(label, "Margin:");
    EXPECT_EQ(text_of(label), "Margin:");
    // Room for three characters and the terminator, so the count returned is 3, not the full
    // length of 7.
    char small[4];
    EXPECT_EQ(GetWindowText(label, small, sizeof small), 3);
    EXPECT_STREQ(small, "Mar");
}

}  // namespace
}  // namespace ctltest
