// MessageBeep: counted for the window dump; the device, if any, sounds it.

#include "platform/host.h"
#include "platform/user/user.h"

namespace platform {

void MessageBeep(UINT type) {
    (void)type;  // one sound serves every kind
    host::count_beep();
}

}  // namespace platform
