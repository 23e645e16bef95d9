// The routing step through the real platform: the command resolution for Enter, the key
// buffer, the repaint-mark rule and the handler slots.

#include "frame/dialogs/dialog_service.h"
#include "frame/events/event_loop.h"
#include "frame/events/keyget.h"
#include "frame/windows/graphics_window.h"
#include "support/frame_fixture.h"

#include <vector>

namespace zepra {
namespace {

using namespace platform;
using testing::FrameTest;

// These tests put keys, mouse input and paints into the platform and let peek_event, the routing
// step, take them one at a time. Each step writes what it found into the event record of
// task.events, so a test must look at the record before the next step replaces it; typed
// characters also go onto the key stack, from which KEYGET takes them. ONMENU routes as well and
// then calls the handler whose slot fits the event. This helper routes until nothing is left,
// which also clears the messages of newly opened windows before the input under test.
void pump(Task& task) {
    while (peek_event(task)) {}
}

// ---- command resolution -------------------------------------------------------------------------

struct Ctl {
    int id;
    const char* cls;
    DWORD style;
};

// The order of the controls matters, since the first push button means the first one created. An
// expected 0 stands for a command that no push button answers.
struct ResolveCase {
    const char* name;
    std::vector<Ctl> controls;
    int focus_id;
    int expected;
};

class CommandResolution : public FrameTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(CommandResolution, EnterResolvesToAPushButton) {
    const ResolveCase& rc = GetParam();
    DIALOG(task, 0, 70, 5, 445, 240, "ZEPRA 1.00S", WS_VISIBLE);
    int y = 5;
    for (const Ctl& c : rc.controls) {
        CONTROL(task, "x", c.id, c.cls, c.style, 10, y, 80, 24);
        // Steps of 30 with a height of 24 keep the controls from overlapping: they start at 5, 35,
        // 65, 95 and 125.
        y += 30;
    }
    SHOWDIALOG(task, 0);
    // Must come after SHOWDIALOG, which puts the focus on the first tab stop. The pump that
    // follows removes the messages of this set-up, so that only those caused by Enter are
    // collected.
    SetFocus(DLGITEM(task, 0, rc.focus_id));
    pump(task);

    std::vector<std::int32_t> ids;
    testing::key(VK_RETURN, '\r');
    while (peek_event(task)) {
        // Keeps the commands of dialog 0 and passes over the other messages that the key press
        // causes. The last id collected is the one compared.
        if (task.events.event[EV_KIND] == KIND_CONTROL && task.events.event[EV_DIALOG] == 0)
            ids.push_back(task.events.event[EV_CONTROL]);
    }
    // Separates no command at all from a command with id 0, which is the right result when the
    // dialog has no push button.
    ASSERT_FALSE(ids.empty()) << rc.name << ": Enter raised no command";
    EXPECT_EQ(ids.back(), rc.expected) << rc.name;
}

// No default push button here, so without a focused push button the order decides: 105 comes
// before 106. Radio buttons are of class "button" too but do not count.
const std::vector<Ctl> MAIN_LIKE{{100, "edit", WS_TABSTOP | WS_BORDER},
                                 {105, "button", WS_TABSTOP | BS_PUSHBUTTON},
                                 {106, "button", WS_TABSTOP | BS_PUSHBUTTON},
                                 {112, "button", WS_TABSTOP | BS_AUTORADIOBUTTON},
                                 {113, "button", BS_AUTORADIOBUTTON}};
// The default button stands after a plain one, so 107 can only win by its style and not by its
// place.
const std::vector<Ctl> WITH_DEFAULT{{100, "edit", WS_TABSTOP | WS_BORDER},
                                    {105, "button", WS_TABSTOP | BS_PUSHBUTTON},
                                    {107, "button", WS_TABSTOP | BS_DEFPUSHBUTTON}};
const std::vector<Ctl> NO_PUSH{{100, "edit", WS_TABSTOP | WS_BORDER},
                               {112, "button", WS_TABSTOP | BS_AUTORADIOBUTTON}};

// The order of choice is the focused push button, then the default one, then the first one, then
// 0. With WITH_DEFAULT, focus on 100 gives 107, but focus on 105 gives 105.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandResolution,
    ::testing::Values(ResolveCase{"edit field: the first push button", MAIN_LIKE, 100, 105},
                      ResolveCase{"focus on STOP: STOP", MAIN_LIKE, 106, 106},
                      ResolveCase{"focus on START: START", MAIN_LIKE, 105, 105},
                      ResolveCase{"radio button: the first push button", MAIN_LIKE, 112, 105},
                      ResolveCase{"a default push button wins", WITH_DEFAULT, 100, 107},
                      ResolveCase{"a focused push button beats the default", WITH_DEFAULT, 105,
                                  105},
                      ResolveCase{"no push button: 0", NO_PUSH, 100, 0}),
    [](const ::testing::TestParamInfo<ResolveCase>& param_info) {
        // Test names may hold only letters, digits and underscores, so "no push button: 0" becomes
        // no_push_button__0. The cast to unsigned char is needed because isalnum is undefined for
        // negative values.
        std::string name = param_info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(FrameTest, ResolutionNeedsTheFocusInTheDialogThatGotTheCommand) {
    DIALOG(task, 0, 10, 10, 200, 100, "A", WS_VISIBLE);
    CONTROL(task, "x", 105, "button", BS_PUSHBUTTON, 10, 10, 80, 24);
    DIALOG(task, 1, 300, 10, 200, 100, "B", WS_VISIBLE);
    CONTROL(task, "", 100, "edit", WS_TABSTOP, 10, 10, 80, 24);
    SetFocus(DLGITEM(task, 1, 100));
    // Dialog 0 does have a push button; the result is 0 because the focus is in dialog 1.
    EXPECT_EQ(resolve_command(task.dialog.dialogs[0].window), 0);
    SetFocus(0);
    EXPECT_EQ(resolve_command(task.dialog.dialogs[1].window), 0);
}

// ---- key buffer ---------------------------------------------------------------------------------

TEST_F(FrameTest, KeyBufferIsAStackOf49) {
    OPENW(task, 30, 100, 100, 200, 100, 0);
    ASSERT_EQ(GetFocus(), task.windows.windows[30].window);
    testing::type("ab");
    // With "ab" before and 'c' after, this makes 2 + 46 + 1 = 49 keys.
    testing::type(std::string(46, 'x'));
    testing::type("cd");  // 'c' is the 49th key, 'd' finds the buffer full
    pump(task);
    ASSERT_EQ(task.events.key_count, 49);
    // The expected word has the scan code in the high byte and the character in the low byte. The
    // scan code is looked up by the capital letter, the character stays as typed.
    const auto word = [](char c) {
        return host::scan_code_for(std::toupper(static_cast<unsigned char>(c))) * 256 + c;
    };
    // The last key stored comes out first, so 'c' leads; 'd' was dropped and did not push out an
    // older key.
    EXPECT_EQ(KEYGET(task), word('c'));
    for (int i = 0; i < 46; ++i) ASSERT_EQ(KEYGET(task), word('x'));
    EXPECT_EQ(KEYGET(task), word('b'));
    EXPECT_EQ(KEYGET(task), word('a'));
    EXPECT_EQ(task.events.key_count, 0);
}

struct SpecialKey {
    int vk;
    bool stored;
};

TEST_F(FrameTest, OnlyTheSpecialKeysAreStoredFromKeyDowns) {
    // 0x29 and 0x80 are the codes just after VK_DOWN and VK_F16, so they check the upper ends of
    // the two accepted ranges.
    const std::vector<SpecialKey> table{
        {VK_CANCEL, true},   {VK_PRIOR, true},  {VK_NEXT, true},     {VK_END, true},
        {VK_HOME, true},     {VK_LEFT, true},   {VK_UP, true},       {VK_RIGHT, true},
        {VK_DOWN, true},     {VK_INSERT, true}, {VK_DELETE, true},   {VK_F1, true},
        {VK_F16, true},      {VK_SHIFT, false}, {VK_CONTROL, false}, {VK_MENU, false},
        {VK_CAPITAL, false}, {VK_PAUSE, false}, {0x29, false},       {0x80, false}};
    OPENW(task, 30, 100, 100, 200, 100, 0);
    const HWND w = task.windows.windows[30].window;
    for (const SpecialKey& k : table) {
        // Emptied for each key, so that a stored one is always found in keys[0].
        task.events.key_count = 0;
        // Bits 16 to 23 of the last argument carry the scan code, here 0x45. VK_F1 is 0x70, so its
        // word is 0x4570 and its code -0x70.
        SendMessage(w, WM_KEYDOWN, WPARAM(k.vk), 0x00450000);
        EXPECT_EQ(task.events.key_count, k.stored ? 1 : 0) << "vk " << k.vk;
        if (k.stored) {
            EXPECT_EQ(task.events.keys[0].code, -k.vk);
            EXPECT_EQ(task.events.keys[0].word, 0x4500 + k.vk);
        }
    }
}

TEST_F(FrameTest, KeysTypedIntoADialogsControlNeverReachTheKeyBuffer) {
    OPENW(task, 1, 0, 0, 0, 0, 0);
    DIALOG(task, 0, 70, 5, 445, 240, "D", WS_VISIBLE);
    CONTROL(task, "", 100, "edit", WS_TABSTOP | WS_BORDER, 10, 10, 200, 24);
    SHOWDIALOG(task, 0);
    testing::type("hello");
    // F1 and Home are among the keys stored when an output window gets them, so the empty buffer
    // below shows that the target window decides, not the key.
    testing::key(VK_F1);
    testing::key(VK_HOME);
    pump(task);
    EXPECT_EQ(task.events.key_count, 0);
    char text[16] = {};
    GetWindowText(DLGITEM(task, 0, 100), text, sizeof text);
    EXPECT_STREQ(text, "hello") << "the field got them";
}

// ---- the repaint-mark rule --------------------------------------------------------------------

TEST_F(FrameTest, AMarkLeftByAPaintOutsideTheRoutingStepGetsTheWindowPaintedAgain) {
    OPENW(task, 1, 0, 0, 100, 100, 0);
    OPENW(task, 30, 200, 200, 100, 100, 0);
    pump(task);
    // Window #30 paints without the routing step seeing it: its mark stays.
    InvalidateRect(task.windows.windows[30].window, nullptr, TRUE);
    // UpdateWindow sends the paint straight to the window procedure, past the queue, so no routing
    // step clears the mark it sets.
    UpdateWindow(task.windows.windows[30].window);
    ASSERT_TRUE(task.windows.windows[30].repaint_mark);

    InvalidateRect(task.windows.windows[1].window, nullptr, TRUE);
    // This one step paints #1, clears its mark and, finding #30 still marked, invalidates that
    // window.
    ASSERT_TRUE(peek_event(task));
    EXPECT_EQ(task.events.event[EV_KIND], KIND_REDRAW);
    EXPECT_EQ(task.events.event[EV_WINDOW_NUMBER], 1);
    EXPECT_FALSE(task.windows.windows[1].repaint_mark);
    RECT update{};
    // A result of true means that an area is waiting to be painted; FALSE as the last argument
    // leaves that area as it is.
    EXPECT_TRUE(GetUpdateRect(task.windows.windows[30].window, &update, FALSE))
        << "the marked window is invalidated again";

    ASSERT_TRUE(peek_event(task));
    EXPECT_EQ(task.events.event[EV_WINDOW_NUMBER], 30);
    EXPECT_FALSE(task.windows.windows[30].repaint_mark);
    // Ends the chain: had a mark stayed set after its own paint, its window would be invalidated
    // again and again.
    EXPECT_FALSE(peek_event(task)) << "no mark left: nothing more to paint";
}

TEST_F(FrameTest, RoutingStepRecordsTheMessageAndTheMouseKeys) {
    OPENW(task, 30, 100, 100, 200, 100, 0);
    pump(task);
    testing::press(150, 150);
    ASSERT_TRUE(peek_event(task));  // the move
    ASSERT_TRUE(peek_event(task));  // the press
    // A reference, not a copy, so the checks after the last peek_event see the record as that step
    // left it.
    const auto& ev = task.events.event;
    EXPECT_EQ(ev[EV_MESSAGE], WM_LBUTTONDOWN);
    EXPECT_EQ(ev[EV_KIND], KIND_MOUSE_DRAG);
    // The window starts at (100, 100), so 150 is the screen position; measured from the window it
    // would be 50 at most.
    EXPECT_EQ(ev[EV_MOUSE_X], 150);
    EXPECT_EQ(ev[EV_MOUSE_Y], 150);
    EXPECT_EQ(ev[EV_MOUSE_KEYS], 1);
    EXPECT_EQ(ev[EV_WINDOW_NUMBER], 30);
    EXPECT_EQ(ev[EV_HWND], task.windows.windows[30].window);
    EXPECT_FALSE(peek_event(task));
    EXPECT_EQ(ev[EV_KIND], 0) << "an empty step clears the record";
    EXPECT_EQ(ev[EV_MESSAGE], 0);
}

// ---- handler slots ------------------------------------------------------------------------------

std::vector<std::string>* g_calls = nullptr;
// Handler slots hold plain functions, so the three handlers log through g_calls, which must point
// to a vector before any event is routed.
void on_key(Task&) { g_calls->push_back("key"); }
void on_button(Task&) { g_calls->push_back("button"); }
void on_message(Task&) { g_calls->push_back("message"); }

TEST_F(FrameTest, HandlerSlotsFallBackToOnMessage) {
    std::vector<std::string> calls;
    g_calls = &calls;
    OPENW(task, 30, 100, 100, 200, 100, 0);
    pump(task);
    task.events.on_key = &on_key;
    // on_button is still empty, so the mouse move below goes to this handler instead.
    task.events.on_message = &on_message;

    testing::type("k");  // key down, char, key up: two key events
    testing::move_to(150, 150);
    // Ten calls are more than the waiting messages need; those that find nothing call no handler,
    // as the list of exactly four entries shows.
    for (int i = 0; i < 10; ++i) ONMENU(task);
    // Once its own slot is filled, the next move goes there and no longer to on_message as well.
    task.events.on_button = &on_button;
    testing::move_to(151, 150);
    for (int i = 0; i < 10; ++i) ONMENU(task);
    EXPECT_EQ(calls, (std::vector<std::string>{"key", "key", "message", "button"}));

    task.events.on_message = nullptr;
    task.events.on_key = nullptr;
    calls.clear();
    testing::type("k");
    for (int i = 0; i < 10; ++i) ONMENU(task);
    EXPECT_TRUE(calls.empty()) << "both slots empty: no handler";
    // calls is local to this test, so the global pointer must not outlive it.
    g_calls = nullptr;
}

}  // namespace
}  // namespace zepra
