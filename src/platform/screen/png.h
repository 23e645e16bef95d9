#pragma once
// Writing a surface as an 8-bit RGB PNG file; the same pixels always give the same bytes.

#include "platform/gdi/surface.h"

#include <string>

namespace platform::screen {

bool write_png(const std::string& file, const gdi::Surface& surface, std::string* reason);
// Reads an RGB or RGBA PNG back (tests, the smoke test's screenshot check).
bool read_png(const std::string& file, gdi::Surface* surface, std::string* reason);

}  // namespace platform::screen
