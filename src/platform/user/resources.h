#pragma once
// The platform's resource table: a program registers its own icons by number, and LoadIcon
// finds them there.

#include "platform/types.h"

#include <array>
#include <cstdint>

namespace platform::user {

// A 32 x 32 icon as 0xAARRGGBB pixels, rows top to bottom; alpha 0 is transparent.
using IconImage = std::array<std::uint32_t, 32 * 32>;

// Registers (or replaces) icon `id` of `instance`. The image is copied.
void register_icon(HINSTANCE instance, WORD id, const IconImage& image);
const IconImage* find_icon(HICON icon);

}  // namespace platform::user
