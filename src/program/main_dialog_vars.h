#pragma once
// The main dialog's program-wide variables: the window handles of the two line-end radio
// buttons, recorded at every build, and the check state last read from "CR".

#include "platform/types.h"

namespace zepra::dialog {

struct MainDialogVars {
    platform::HWND W_RADIO1_ID = 0;  // "CR"
    platform::HWND W_RADIO2_ID = 0;  // "LF"
    platform::WORD W_CHECK_TEST = 0;
};

}  // namespace zepra::dialog
