// Dialog keyboard handling on a dialog laid out like the program's main dialog: three edit
// fields, START and STOP, labels, a group box and two auto radio buttons with no WS_GROUP.

#include "fixture.h"

namespace ctltest {
namespace {

// The values index c and match the order in which SetUp creates the controls. The tab and group
// walks follow that order too, so a control inserted in the middle changes the neighbours that the
// cases below expect. COUNT is no control: it sizes c and bounds the search in focused().
enum Ctl { IN, OUT, MARGIN, START, STOP, LBL_IN, LBL_MARGIN, GROUP, CR, LF, COUNT };

class MainLike : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        const DWORD EDIT = WS_BORDER | WS_TABSTOP;
        c[IN] = add("edit", "in.txt", EDIT, 100, 160, 20, 330, 30);
        c[OUT] = add("edit", "", EDIT, 101, 160, 60, 330, 30);
        c[MARGIN] = add("edit", "60", EDIT, 111, 160, 100, 35, 25);
        c[START] = add("button", "&START", BS_PUSHBUTTON, 105, 25, 175, 64, 30);
        c[STOP] = add("button", "ST&OP", BS_PUSHBUTTON, 106, 300, 175, 64, 30);
        c[LBL_IN] = add("static", "Input Path/Filename :", SS_LEFTNOWORDWRAP, 107, 10, 26, 140, 30);
        c[LBL_MARGIN] = add("static", "&Margin:", SS_LEFTNOWORDWRAP, 110, 100, 105, 50, 30);
        c[GROUP] = add("button", "End with:", BS_GROUPBOX | WS_CLIPCHILDREN, 111, 250, 90, 100, 80);
        c[CR] = add("button", "CR", BS_AUTORADIOBUTTON | BS_LEFTTEXT | WS_TABSTOP, 112, 260, 110,
                    80, 20);
        // LF has no WS_TABSTOP, so CR is the last tab stop: Shift+Tab from IN wraps to CR, and LF
        // is reached from there with the arrow keys.
        c[LF] = add("button", "LF", BS_AUTORADIOBUTTON | BS_LEFTTEXT, 113, 260, 140, 80, 20);
        SetFocus(c[IN]);
        pump();
        s_commands.clear();
    }
    int focused() const {
        HWND f = GetFocus();
        for (int i = 0; i < COUNT; ++i)
            if (c[i] == f) return i;
        return -1;
    }
    // The commands other than an edit field's own notifications.
    std::vector<Command> actions() const {
        // Edit notification codes start at EN_SETFOCUS (0x0100), while BN_CLICKED and the code of
        // the Enter and Escape commands are 0, so one comparison separates the two kinds.
        std::vector<Command> out;
        for (const Command& cmd : s_commands)
            if (cmd.code < EN_SETFOCUS) out.push_back(cmd);
        return out;
    }
    HWND c[COUNT] = {};
};

struct KeyCase {
    const char* name;
    Ctl from;
    const char* script;
    Ctl focus_after;
    std::vector<std::pair<WORD, WORD>> commands;  // (id, code) besides edit notifications
    // BN_CLICKED is 0, the same code that Enter and Escape send, so the code can't tell a button's
    // click from a command of the dialog itself. The handle does: a click names its button, the
    // others carry none.
    int command_control = -1;  // index of the control the commands name; -1: none
};
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class DialogKeys : public MainLike, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, MoveTheFocusAndSendCommands) {
    const KeyCase& k = GetParam();
    SetFocus(c[k.from]);
    pump();
    s_commands.clear();
    keys(k.script);
    pump();
    EXPECT_EQ(focused(), k.focus_after);
    std::vector<std::pair<WORD, WORD>> got;
    for (const Command& cmd : actions()) {
        got.emplace_back(cmd.id, cmd.code);
        EXPECT_EQ(cmd.control, k.command_control < 0 ? HWND{0} : c[k.command_control]) << cmd;
    }
    EXPECT_EQ(got, k.commands);
}

// In TabSkipsNonTabStops the walk from MARGIN passes START, STOP, both labels and the group box
// before it stops at CR. A bare letter acts as a mnemonic on a button but is text in an edit
// field: s on STOP clicks START and leaves the focus on STOP, while s in OUT sends no command. In
// the last case m matches the Margin label, which can't take the focus; the next control, the
// group box, is skipped as well, and CR gets the focus without a click.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    ::testing::Values(
        KeyCase{"TabToNextField", IN, "{Tab}", OUT, {}},
        KeyCase{"TabSkipsNonTabStops", MARGIN, "{Tab}", CR, {}},
        KeyCase{"TabWrapsAround", CR, "{Tab}", IN, {}},
        KeyCase{"ShiftTabWrapsBack", IN, "{+Tab}", CR, {}},
        KeyCase{"ShiftTabBack", MARGIN, "{+Tab}", OUT, {}},
        KeyCase{"DownChecksTheNextRadio", CR, "{Down}", LF, {{113, BN_CLICKED}}, LF},
        KeyCase{"UpFromLfGoesToCr", LF, "{Up}", CR, {{112, BN_CLICKED}}, CR},
        KeyCase{"ArrowsStayInTheEditField", IN, "{Left}{Right}", IN, {}},
        KeyCase{"EnterInEditIsIdZero", IN, "{Enter}", IN, {{0, 0}}},
        KeyCase{"EnterOnPushButtonIsIdZero", STOP, "{Enter}", STOP, {{0, 0}}},
        KeyCase{"EscapeIsIdTwo", OUT, "{Esc}", OUT, {{2, 0}}},
        KeyCase{"SpacePressesTheButton", STOP, "{Space}", STOP, {{106, BN_CLICKED}}, STOP},
        KeyCase{"SpaceOnRadioChecksIt", CR, "{Space}", CR, {{112, BN_CLICKED}}, CR},
        KeyCase{"LetterOnButtonIsMnemonic", STOP, "s", STOP, {{105, BN_CLICKED}}, START},
        KeyCase{"LetterInEditIsTyped", OUT, "s", OUT, {}},
        KeyCase{"LabelMnemonicFocusesTheNextControl", STOP, "m", CR, {}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// However the dialog's keys move the focus into an edit field, by tab stop or by group, the
// field's whole text is selected, so that typing replaces it.
struct IntoEdit {
    const char* name;
    Ctl from;
    const char* keys;
    Ctl field;
    int length;  // of the field's text
};
void PrintTo(const IntoEdit& k, std::ostream* os) { *os << k.name; }

class KeysIntoAnEdit : public MainLike, public ::testing::WithParamInterface<IntoEdit> {};

TEST_P(KeysIntoAnEdit, SelectItsText) {
    const IntoEdit& k = GetParam();
    SetFocus(c[k.from]);
    pump();
    keys(k.keys);
    pump();
    ASSERT_EQ(focused(), k.field);
    // EM_GETSEL returns the start in the low word and the end in the high word, so a fully
    // selected in.txt gives MAKELONG(0, 6). A caret at the end would give 6 in both words.
    EXPECT_EQ(static_cast<DWORD>(SendMessage(c[k.field], EM_GETSEL, 0, 0)),
              DWORD(MAKELONG(0, k.length)));
    type("x");
    pump();
    EXPECT_EQ(text_of(c[k.field]), "x");
}

// No control carries WS_GROUP, so the arrow keys walk one group that spans the dialog: Down from
// LF, the last control, wraps to IN, and Up or Left from START steps back to MARGIN.
INSTANTIATE_TEST_SUITE_P(Cases, KeysIntoAnEdit,
                         ::testing::Values(IntoEdit{"ShiftTab", OUT, "{+Tab}", IN, 6},
                                           IntoEdit{"DownFromTheLastControl", LF, "{Down}", IN, 6},
                                           IntoEdit{"UpFromStart", START, "{Up}", MARGIN, 2},
                                           IntoEdit{"LeftFromStart", START, "{Left}", MARGIN, 2}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(MainLike, TypingReachesTheFieldAndIsReported) {
    SetFocus(c[OUT]);
    pump();
    s_commands.clear();
    type("ab");
    pump();
    EXPECT_EQ(text_of(c[OUT]), "ab");
    // Each character yields EN_UPDATE before EN_CHANGE, so two letters make four entries. The test
    // reads s_commands directly because actions() would drop them all.
    const std::vector<Command> expected = {{101, c[OUT], EN_UPDATE},
                                           {101, c[OUT], EN_CHANGE},
                                           {101, c[OUT], EN_UPDATE},
                                           {101, c[OUT], EN_CHANGE}};
    EXPECT_EQ(s_commands, expected);
}

TEST_F(MainLike, AltLetterClicksFromAnywhere) {
    SetFocus(c[OUT]);
    pump();
    s_commands.clear();
    with(VK_MENU, 'O', 'o');
    pump();
    const std::vector<Command> expected = {{106, c[STOP], BN_CLICKED}};
    EXPECT_EQ(actions(), expected);
    EXPECT_EQ(text_of(c[OUT]), "") << "nothing typed";
}

TEST_F(MainLike, NamedDefaultIdAndFocusedPushButton) {
    SendMessage(m_dialog, DM_SETDEFID, 105, 0);
    EXPECT_EQ(static_cast<DWORD>(SendMessage(m_dialog, DM_GETDEFID, 0, 0)),
              DWORD(MAKELONG(105, 0x534B)));
    // The focus is still in IN, so this Enter goes to the default id 105 and clicks START. The
    // second Enter finds the focus on STOP, and the focused push button wins over the default.
    // Without DM_SETDEFID the same key on STOP sends id 0, as EnterOnPushButtonIsIdZero expects.
    keys("{Enter}");
    pump();
    SetFocus(c[STOP]);
    keys("{Enter}");
    pump();
    const std::vector<Command> expected = {{105, c[START], BN_CLICKED}, {106, c[STOP], BN_CLICKED}};
    EXPECT_EQ(actions(), expected);
}

TEST_F(MainLike, CloseIsCancel) {
    SendMessage(m_dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_dialog));
    pump();
    const std::vector<Command> expected = {{2, 0, 0}};
    EXPECT_EQ(actions(), expected);
}

// Alt+F4 with the focus in a field asks the dialog to close; the dialog turns that into a
// cancel command and stays.
TEST_F(MainLike, AltF4IsCancelToo) {
    SetFocus(c[OUT]);
    pump();
    s_commands.clear();
    // VK_F1 + 3 is VK_F4, as the function key codes are consecutive.
    with(VK_MENU, VK_F1 + 3);
    pump();
    EXPECT_TRUE(IsWindow(m_dialog));
    const std::vector<Command> expected = {{2, 0, 0}};
    EXPECT_EQ(actions(), expected);
}

// The dialog keeps the control that had the focus: activated again, it hands the focus back.
TEST_F(MainLike, ReactivationRestoresTheFocusedControl) {
    SetFocus(c[MARGIN]);
    pump();
    HWND other =
        CreateWindow("ControlsTestDialog", "Other", WS_VISIBLE, 0, 300, 100, 100, 0, 0, 0, nullptr);
    pump();
    ASSERT_EQ(GetActiveWindow(), other);
    // No control lies at (200, 5), since the topmost one starts at y 20. The click therefore only
    // activates the dialog, and the focus on MARGIN has to come from what the dialog remembered.
    click(m_dialog, 200, 5);
    pump();
    EXPECT_EQ(GetActiveWindow(), m_dialog);
    EXPECT_EQ(GetFocus(), c[MARGIN]);
}

// A mark at the very end of a text, a lone mark and empty texts mark nothing, and nothing is
// read past their ends (the sanitizers watch).
TEST_F(ControlsTest, MnemonicsAtTheEndOfATextMarkNothing) {
    HWND go = add("button", "Go&", BS_PUSHBUTTON | WS_TABSTOP, 1, 10, 10, 64, 30);
    add("button", "&", BS_PUSHBUTTON, 2, 90, 10, 64, 30);
    add("button", "", BS_PUSHBUTTON, 3, 170, 10, 64, 30);
    add("static", "Label&", SS_LEFT, 4, 10, 50, 100, 20);
    add("static", "", SS_LEFT, 5, 10, 80, 100, 20);
    HWND edit = add("edit", "", WS_BORDER | WS_TABSTOP, 6, 10, 110, 100, 30);
    SetFocus(go);
    pump();
    s_commands.clear();
    // The o is the letter before the trailing mark in Go&, and L and G begin texts whose mark
    // comes at the end. None of them may act as a mnemonic, so no command is logged and the focus
    // stays on the button.
    type("o");
    with(VK_MENU, 'L', 'l');
    with(VK_MENU, 'G', 'g');
    pump();
    EXPECT_TRUE(s_commands.empty());
    EXPECT_EQ(GetFocus(), go);
    SetFocus(edit);
    keys("{Back}{Del}{Left}{Home}{End}");
    pump();
    EXPECT_EQ(text_of(edit), "");
}

TEST_F(MainLike, MessagesForOtherWindowsAreNotTaken) {
    HWND other =
        CreateWindow("ControlsTestDialog", "Other", WS_VISIBLE, 0, 300, 100, 100, 0, 0, 0, nullptr);
    SetFocus(c[IN]);
    MSG msg{};
    msg.hwnd = other;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    // IsDialogMessage is called directly, without the queue, so the message handled below moves
    // the focus before the call returns and no pump is needed.
    EXPECT_FALSE(IsDialogMessage(m_dialog, &msg));
    msg.hwnd = c[IN];
    EXPECT_TRUE(IsDialogMessage(m_dialog, &msg));
    EXPECT_EQ(GetFocus(), c[OUT]);
}

TEST_F(MainLike, TabAndGroupWalks) {
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, c[IN], FALSE), c[OUT]);
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, c[IN], TRUE), c[CR]);
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, 0, FALSE), c[IN]);
    ShowWindow(c[OUT], SW_HIDE);
    EnableWindow(c[MARGIN], FALSE);
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, c[IN], FALSE), c[CR]) << "hidden and disabled skipped";
    EXPECT_EQ(GetNextDlgGroupItem(m_dialog, c[CR], FALSE), c[LF]);
    EXPECT_EQ(GetNextDlgGroupItem(m_dialog, c[LF], FALSE), c[IN]) << "one group, wrapping";
}

}  // namespace
}  // namespace ctltest
