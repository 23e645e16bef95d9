// MessageBox answered by a script: a device that, each time the box waits for input, carries
// out the next step, as the replay device does.

#include "fixture.h"
#include "platform/user/resources.h"

#include <functional>

namespace ctltest {
namespace {

// Looks at the top-level windows only. The result points into tree, so a caller that reads the box
// must keep the tree in a variable for as long as it uses the pointer.
const host::WindowInfo* find_box(const std::vector<host::WindowInfo>& tree) {
    for (const host::WindowInfo& w : tree)
        if (w.class_name == "MessageBox") return &w;
    return nullptr;
}

class ScriptDevice : public host::Device {
public:
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int waits_without_step = 0;
    void idle() override {}  // the test's own pumping is not a wait for input
    void wait() override { step(); }

private:
    void step() {
        if (next < steps.size()) {
            // The index advances before the step runs, so a wait that happens during the step
            // takes the following one instead of repeating this one. A step may also give no input
            // at all: the box then waits again and the next step runs.
            steps[next++]();
            return;
        }
        // The script is over and the box is still open: end the session, as a replay does.
        ++waits_without_step;
        // Without this a box that got too little input would wait for ever.
        // EndOfSessionClosesTheBox takes the same path, with no steps at all.
        host::request_shutdown(host::ShutdownReason::ScriptEnded);
    }
};

class MessageBoxTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        host::set_device(&m_device);
    }
    void TearDown() override {
        // The host holds the address of m_device, which is a member of the test, so it is detached
        // before the test object goes away.
        host::set_device(nullptr);
        ControlsTest::TearDown();
    }
    // Steps run in the order added, from inside the MessageBox call. Whatever they capture by
    // reference must live until that call returns.
    void then(std::function<void()> step) { m_device.steps.push_back(std::move(step)); }
    void then_keys(const std::string& script) {
        // The script is captured by value because the caller's string may be gone by the time the
        // step runs, as s is in the loop of BeepsOnceAndReturnsTheChoice.
        then([this, script] { keys(script); });
    }
    // A click on the box's button with this label.
    void then_click(const std::string& label) {
        then([this, label] {
            const auto tree = host::window_tree();
            const host::WindowInfo* box = find_box(tree);
            ASSERT_NE(box, nullptr);
            for (const host::WindowInfo& c : box->children)
                if (c.text == label) {
                    const int x = c.rect.left + (c.rect.right - c.rect.left) / 2;
                    const int y = c.rect.top + (c.rect.bottom - c.rect.top) / 2;
                    POINT p{x, y};
                    ScreenToClient(c.handle, &p);
                    click(c.handle, p.x, p.y);
                    return;
                }
            FAIL() << "no button " << label;
        });
    }
    ScriptDevice m_device;
};

struct AnswerCase {
    const char* name;
    UINT type;
    std::vector<const char*> keys;  // one string of keys per step; "click LABEL" clicks
    int result;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxAnswers : public MessageBoxTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

// Each box beeps once as it opens, before it takes any input, whatever the answer.
TEST_P(MessageBoxAnswers, BeepsOnceAndReturnsTheChoice) {
    const AnswerCase& c = GetParam();
    const int before = host::beep_count();
    // A value of -1 shows a step that never ran. The first step gives no input, so the beep it
    // counts was made before the box received any key or click; the total is checked again after
    // the box has closed.
    int beeps_at_open = -1;
    then([&] { beeps_at_open = host::beep_count() - before; });
    for (const char* step : c.keys) {
        const std::string s = step;
        // With position 0, rfind can match only at the start, so this tests for the prefix;
        // substr(6) then drops it, and "click &No" becomes "&No". The label keeps its &, as the
        // window text does.
        if (s.rfind("click ", 0) == 0)
            then_click(s.substr(6));
        else
            then_keys(s);
    }
    EXPECT_EQ(MessageBox(m_dialog, "Stop ?", nullptr, c.type), c.result);
    EXPECT_EQ(m_device.waits_without_step, 0) << "the box wanted more input than the script had";
    EXPECT_EQ(find_box(host::window_tree()), nullptr) << "the box is gone";
    EXPECT_EQ(beeps_at_open, 1);
    EXPECT_EQ(host::beep_count() - before, 1);
}

constexpr UINT YESNO = MB_YESNO | MB_ICONHAND | MB_TASKMODAL;

// EscapeDoesNotAnswerYesNo needs two steps: Esc must leave the box open so that it waits again and
// Tab, Enter can answer No. LetterY first tabs to No, so that the answer can come only from the
// letter and not from the focus. Esc gives IDOK where OK is the one button, and IDCANCEL where
// there is a Cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswers,
    ::testing::Values(AnswerCase{"EnterIsTheDefaultYes", YESNO, {"{Enter}"}, IDYES},
                      AnswerCase{"SpaceOnYes", YESNO, {"{Space}"}, IDYES},
                      AnswerCase{"TabThenEnterIsNo", YESNO, {"{Tab}{Enter}"}, IDNO},
                      AnswerCase{"RightArrowThenSpaceIsNo", YESNO, {"{Right}{Space}"}, IDNO},
                      AnswerCase{"LetterN", YESNO, {"n"}, IDNO},
                      AnswerCase{"LetterY", YESNO, {"{Tab}y"}, IDYES},
                      AnswerCase{
                          "EscapeDoesNotAnswerYesNo", YESNO, {"{Esc}", "{Tab}{Enter}"}, IDNO},
                      AnswerCase{"MouseOnNo", YESNO, {"click &No"}, IDNO},
                      AnswerCase{"MouseOnYes", YESNO, {"click &Yes"}, IDYES},
                      AnswerCase{"OkByEnter", MB_OK | MB_ICONHAND, {"{Enter}"}, IDOK},
                      AnswerCase{"OkByEscape", MB_OK, {"{Esc}"}, IDOK},
                      AnswerCase{"OkByMouse", MB_OK | MB_ICONEXCLAMATION, {"click OK"}, IDOK},
                      AnswerCase{"OkCancelEscape", MB_OKCANCEL, {"{Esc}"}, IDCANCEL}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(MessageBoxTest, ShowsCaptionTextChoicesAndIconAndDisablesItsOwner) {
    // The expectations sit in a step, and a step that never ran would fail nothing; checked is
    // what reveals that.
    bool checked = false;
    then([&] {
        checked = true;
        const auto tree = host::window_tree();
        const host::WindowInfo* box = find_box(tree);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, "Error") << "default caption";
        EXPECT_TRUE(box->visible);
        // One static and two buttons: the icon is not a child window, so the test has to look for
        // it on the screen further down.
        ASSERT_EQ(box->children.size(), 3u);
        EXPECT_EQ(box->children[0].class_name, "static");
        EXPECT_EQ(box->children[0].text, "Stop ?");
        EXPECT_EQ(box->children[1].class_name, "button");
        EXPECT_EQ(box->children[1].text, "&Yes");
        EXPECT_EQ(box->children[2].text, "&No");
        EXPECT_EQ(GetFocus(), box->children[1].handle) << "Yes has the focus";
        EXPECT_FALSE(IsWindowEnabled(m_dialog)) << "owner disabled while the box is open";
        // The stop icon at the box's top-left: red, with its white cross.
        POINT p{16 + 4, 16 + 15};
        // The icon stands at (16, 16) in the client area, so this is its own pixel (4, 15), the
        // red one that StandardIconsAndTheResourceTable checks after DrawIcon as well.
        ClientToScreen(box->handle, &p);
        gdi::Surface s = screen();
        EXPECT_EQ(s.at(p.x, p.y) & 0xFFFFFF, 0xFF0000u);
        EXPECT_TRUE(write_png(s, "message-box.png"));
        // Centred on the screen.
        const int cx = (box->rect.left + box->rect.right) / 2;
        EXPECT_NEAR(cx, gdi::SCREEN_WIDTH / 2, 1);
        keys("{Enter}");
    });
    EXPECT_EQ(MessageBox(m_dialog, "Stop ?", nullptr, MB_YESNO | MB_ICONHAND | MB_TASKMODAL),
              IDYES);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(IsWindowEnabled(m_dialog)) << "owner enabled again";
}

// The box stands in the modal dialog frame, as the alert box does: a black line, a band in the
// active caption colour and a black line again, with the navy caption bar and its white text
// inside it.
TEST_F(MessageBoxTest, SitsInTheModalDialogFrameWithAnActiveCaption) {
    bool checked = false;
    then([&] {
        checked = true;
        const auto tree = host::window_tree();
        const host::WindowInfo* box = find_box(tree);
        ASSERT_NE(box, nullptr);
        const gdi::Surface s = screen();
        auto at = [&](int x, int y) { return s.at(x, y) & 0xFFFFFF; };
        const RECT& r = box->rect;
        const RECT& c = box->client;
        const int mid = (c.top + c.bottom) / 2;
        constexpr std::uint32_t NAVY = 0x000080;
        EXPECT_EQ(at(r.left, mid), 0x000000u) << "outer line";
        for (int x = r.left + 1; x < c.left - 1; ++x)
            EXPECT_EQ(at(x, mid), NAVY) << "frame at " << x;
        EXPECT_EQ(at(c.left - 1, mid), 0x000000u) << "line inside the frame";
        // Guards the loop above, which would check nothing if the frame had no room between its
        // two black lines. At 4 pixels there is one black line, two navy ones and one black line.
        EXPECT_GE(c.left - r.left, 4) << "a thick frame";
        EXPECT_EQ(r.bottom - c.bottom, c.left - r.left) << "the same frame below";
        // The caption bar lies inside the frame, above the client area.
        const int bar_y = c.top - 4;
        EXPECT_EQ(at(c.left + 30, bar_y), NAVY);
        EXPECT_EQ(at(c.left - 1, bar_y), 0x000000u) << "the caption is inside the frame";
        int white = 0;
        for (int y = r.top; y < c.top; ++y)
            for (int x = c.left + 30; x < c.right; ++x) white += at(x, y) == 0xFFFFFFu;
        EXPECT_GT(white, 10) << "the caption's text";
        keys("{Enter}");
    });
    EXPECT_EQ(MessageBox(m_dialog, "Need 386 or better", nullptr, MB_ICONHAND), IDOK);
    EXPECT_TRUE(checked);
}

// Clicks on the owner while the box is open reach nobody; the box still answers afterwards.
TEST_F(MessageBoxTest, OwnerIgnoresTheMouseWhileTheBoxIsOpen) {
    HWND start = add("button", "START", BS_PUSHBUTTON, 105, 25, 175, 64, 30);
    pump();
    s_commands.clear();
    // The click gives the box nothing to act on, so it waits again and the next step's Enter
    // closes it. The pump after the box has closed would deliver anything that was held back for
    // START.
    then([&] { click(start, 10, 10); });
    then_keys("{Enter}");
    EXPECT_EQ(MessageBox(m_dialog, "Need 386 or better", nullptr, MB_ICONHAND), IDOK);
    pump();
    EXPECT_TRUE(s_commands.empty());
}

TEST_F(MessageBoxTest, LongTextWrapsWithinTheScreen) {
    const std::string text(60, 'x');
    std::string words;
    // Forty times "word" and a space make 200 characters, too long for one line of the box; three
    // lines of 16 pixels are the least the text may take.
    for (int i = 0; i < 40; ++i) words += "word ";
    then([&] {
        const auto tree = host::window_tree();
        const host::WindowInfo* box = find_box(tree);
        ASSERT_NE(box, nullptr);
        EXPECT_LE(box->rect.right - box->rect.left, gdi::SCREEN_WIDTH);
        const RECT& t = box->children[0].rect;
        EXPECT_GE(t.bottom - t.top, 3 * 16) << "several lines";
        keys("{Enter}");
    });
    EXPECT_EQ(MessageBox(0, words.c_str(), "Caption", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, NoTextAndNoCaption) {
    then([&] {
        const auto tree = host::window_tree();
        const host::WindowInfo* box = find_box(tree);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, "Error");
        EXPECT_EQ(box->children[0].text, "");
        keys("{Space}");
    });
    EXPECT_EQ(MessageBox(0, nullptr, nullptr, MB_OK), IDOK);
}

TEST_F(MessageBoxTest, EndOfSessionClosesTheBox) {
    // No step: the session ends while the box waits.
    EXPECT_EQ(MessageBox(m_dialog, "Stop ?", nullptr, YESNO), 0);
    // The 0 returned above is none of the button ids, so a caller can tell an ended session from
    // an answer. The owner has to be enabled again on this path too.
    EXPECT_EQ(find_box(host::window_tree()), nullptr);
    EXPECT_TRUE(IsWindowEnabled(m_dialog));
}

TEST(MessageBeepTest, CountsEachBeep) {
    host::reset_platform();
    const int before = host::beep_count();
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(host::beep_count(), before + 2);
}

TEST(IconTest, StandardIconsAndTheResourceTable) {
    host::reset_platform();
    for (WORD id : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_APPLICATION}) {
        HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0) << id;
        const user::IconImage* image = user::find_icon(icon);
        ASSERT_NE(image, nullptr);
        // The image is 32 pixels a side, stored row by row with the alpha in the top byte: index 0
        // is the corner and 16 * 32 + 16 = 528 the middle.
        EXPECT_EQ((*image)[0] >> 24, 0u) << "corner transparent";
        EXPECT_EQ((*image)[16 * 32 + 16] >> 24, 0xFFu) << "centre drawn";
    }
    EXPECT_EQ(LoadIcon(0, 1), 0) << "no such platform icon";
    user::IconImage mine{};
    mine.fill(0xFF00FF00u);
    // Id 1 found nothing under instance 0 just above and finds this icon under 7, so icons are
    // looked up by instance and id together.
    user::register_icon(7, 1, mine);
    HICON own = LoadIcon(7, 1);
    ASSERT_NE(own, 0);
    EXPECT_NE(own, LoadIcon(0, IDI_HAND));
    EXPECT_EQ((*user::find_icon(own))[5], 0xFF00FF00u);
    EXPECT_EQ(user::find_icon(0), nullptr);
    EXPECT_EQ(user::find_icon(0xFFFF), nullptr);

    // DrawIcon leaves the transparent corners alone.
    gdi::Surface surface(40, 40, 0x123456);
    HDC dc = gdi::create_dc(gdi::Target{&surface, {0, 0}, {0, 0, 40, 40}});
    EXPECT_TRUE(DrawIcon(dc, 4, 4, LoadIcon(0, IDI_HAND)));
    // Drawn at (4, 4), the icon's transparent corner falls on this pixel, so the background stays.
    // The pixel checked next is (4, 15) of the icon.
    EXPECT_EQ(surface.at(4, 4), 0x123456u);
    EXPECT_EQ(surface.at(4 + 4, 4 + 15), 0xFF0000u);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, 0));
    gdi::destroy_dc(dc);
}

// The standard icons in the period's shapes: the stop sign an octagon (its straight top edge
// reaches the icon's top row, where a round icon has none) saying STOP in white on red; the
// others round, with the sign in its colour.
struct IconPixel {
    int x;
    int y;
    std::uint32_t argb;
};
struct IconCase {
    const char* name;
    WORD id;
    std::vector<IconPixel> pixels;
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class IconShape : public ::testing::TestWithParam<IconCase> {};

constexpr std::uint32_t CLEAR = 0x00000000, INK = 0xFF000000, PAPER = 0xFFFFFFFF, RED = 0xFFFF0000,
                        BLUE = 0xFF0000FF;

TEST_P(IconShape, HasThePeriodsShape) {
    host::reset_platform();
    const user::IconImage* image = user::find_icon(LoadIcon(0, GetParam().id));
    ASSERT_NE(image, nullptr);
    for (const IconPixel& p : GetParam().pixels)
        EXPECT_EQ((*image)[std::size_t(p.y * 32 + p.x)], p.argb) << p.x << "," << p.y;
}

// Row 0 against row 1 at x 15 separates the shapes: the stop sign has ink in the top row, the
// round icons are clear there and begin a row lower. Three further pixels run down the middle of
// each round sign, one on either side of a white gap: in the exclamation mark the bar at 10, the
// gap at 18 and the dot at 21.
INSTANTIATE_TEST_SUITE_P(
    Standard, IconShape,
    ::testing::Values(
        IconCase{"Stop",
                 IDI_HAND,
                 {{15, 0, INK}, {0, 15, INK}, {2, 2, CLEAR}, {15, 5, RED}, {5, 12, PAPER}}},
        IconCase{"Exclamation",
                 IDI_EXCLAMATION,
                 {{15, 0, CLEAR},
                  {15, 1, INK},
                  {1, 15, INK},
                  {4, 4, CLEAR},
                  {15, 10, INK},
                  {15, 18, PAPER},
                  {15, 21, INK}}},
        IconCase{"Information",
                 IDI_ASTERISK,
                 {{15, 0, CLEAR},
                  {15, 1, INK},
                  {1, 15, INK},
                  {4, 4, CLEAR},
                  {15, 8, BLUE},
                  {15, 11, PAPER},
                  {15, 18, BLUE}}},
        IconCase{"Question",
                 IDI_QUESTION,
                 {{15, 0, CLEAR},
                  {15, 1, INK},
                  {1, 15, INK},
                  {4, 4, CLEAR},
                  {15, 8, BLUE},
                  {15, 18, PAPER},
                  {15, 20, BLUE}}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ctltest
