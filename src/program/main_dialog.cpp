#include "program/main_dialog.h"

#include "frame/dialogs/dialog_service.h"
#include "frame/number/number.h"
#include "platform/platform.h"

#include <cstring>

namespace zepra::dialog {

namespace {

using platform::DWORD;

struct ControlRow {
    int id;
    const char* class_name;
    const char* text;  // nullptr: the text comes from a program variable
    DWORD style;
    int x, y, w, h;
};

// Styles as passed; the dialog service adds WS_CHILD and WS_VISIBLE. Id 111 is carried by the
// margin field and the group box: a lookup by id finds the field, which comes first.
constexpr DWORD EDIT_STYLE = 0x10810000;   // visible, border, tab stop; no ES_AUTOHSCROLL
constexpr DWORD PUSH_STYLE = 0x10000000;   // visible push button, not a default one
constexpr DWORD LABEL_STYLE = 0x1000000C;  // visible SS_LEFTNOWORDWRAP
constexpr DWORD GROUP_STYLE = 0x02000007;  // WS_CLIPCHILDREN, BS_GROUPBOX
constexpr DWORD CR_STYLE = 0x10010029;     // visible, tab stop, auto radio, text on the left
constexpr DWORD LF_STYLE = 0x10000029;     // the same without the tab stop

constexpr int FIELD_IN = 0, FIELD_OUT = 1, FIELD_MARGIN = 2;

constexpr ControlRow CONTROLS[] = {
    {100, "edit", nullptr, EDIT_STYLE, 160, 20, 330, 30},
    {101, "edit", nullptr, EDIT_STYLE, 160, 60, 330, 30},
    {111, "edit", nullptr, EDIT_STYLE, 160, 100, 35, 25},
    {105, "button", "START", PUSH_STYLE, 25, 175, 64, 30},
    {106, "button", "STOP", PUSH_STYLE, 425, 175, 64, 30},
    {107, "static", "Input Path/Filename :", LABEL_STYLE, 10, 26, 140, 30},
    {108, "static", "Ouput Path/Filename:", LABEL_STYLE, 10, 68, 140, 30},
    {110, "static", "Margin:", LABEL_STYLE, 100, 105, 50, 30},
    {111, "button", "End with:", GROUP_STYLE, 250, 90, 100, 80},
    {112, "button", "CR", CR_STYLE, 260, 110, 80, 20},
    {113, "button", "LF", LF_STYLE, 260, 140, 80, 20},
};

constexpr DWORD DIALOG_FILL = 0x00C801FA;  // red 250, green 1, blue 200

std::string& field_variable(Program& program, int field) {
    conversion::ConversionVars& c = program.conv;
    return field == FIELD_IN ? c.X_INFILE : field == FIELD_OUT ? c.X_OUTFILE : c.X_C;
}

}  // namespace

void P_CREATEDIALOG(Program& program) {
    DIALOG(program, 0, 70, 5, 515, 240, "ZEPRA 1.00S", platform::WS_VISIBLE);
    int field = 0;
    for (const ControlRow& row : CONTROLS) {
        const std::string text = row.text ? row.text : field_variable(program, field++);
        CONTROL(program, text, row.id, row.class_name, row.style, row.x, row.y, row.w, row.h);
    }
    SHOWDIALOG(program, 0);
    program.main_dialog.W_RADIO1_ID = DLGITEM(program, 0, 112);
    program.main_dialog.W_RADIO2_ID = DLGITEM(program, 0, 113);
    DLGFILL(program, 0, DIALOG_FILL);
}

void P_GETTEXT(Program& program) {
    // GetWindowText is given a count of 100: at most 99 characters and the NUL arrive.
    char buffer[100];
    std::memset(buffer, ' ', sizeof buffer);
    constexpr int IDS[] = {100, 101, 111};
    for (int field = 0; field < 3; ++field) {
        const platform::HWND control = DLGITEM(program, 0, IDS[field]);
        const int length =
            platform::GetWindowText(control, buffer, static_cast<int>(sizeof buffer));
        if (length > 0) {
            program.conv.X_A.assign(buffer, strnlen(buffer, sizeof buffer));
            field_variable(program, field) = program.conv.X_A;
        }
    }
    // Also from the previous margin text when the field was empty.
    program.conv.L_C1 = margin_value(program, program.conv.X_C);
}

void P_RADIOBUTTON(Program& program) {
    MainDialogVars& d = program.main_dialog;
    d.W_CHECK_TEST = platform::LOWORD(
        static_cast<platform::DWORD>(SENDMSG(program, d.W_RADIO1_ID, platform::BM_GETCHECK, 0, 0)));
    if (d.W_CHECK_TEST != 0) {
        program.conv.L_CAR = 13;
        return;
    }
    const auto lf = static_cast<platform::DWORD>(
        platform::SendMessage(d.W_RADIO2_ID, platform::BM_GETCHECK, 0, 0));
    if (platform::LOWORD(lf) != 0) program.conv.L_CAR = 10;
}

}  // namespace zepra::dialog
