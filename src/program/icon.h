#pragma once
// The program's icon, resource 1: 32 x 32 pixels in the sixteen standard colours. It is the
// class icon of the program's windows, the live window's icon, and what ALERT type 5 shows.

#include "platform/platform.h"

namespace zepra::resources {

inline constexpr platform::WORD PROGRAM_ICON_ID = 1;

platform::user::IconImage program_icon();

// Puts the icon into the platform's resource table under the program's instance, so that
// LoadIcon(instance, 1) finds it.
void register_program_icon(platform::HINSTANCE instance);

}  // namespace zepra::resources
