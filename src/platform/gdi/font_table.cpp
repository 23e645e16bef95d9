// The system font: the glyph table that the build made from the font and linked in.

#include "platform/gdi/font.h"
#include "platform/gdi/glyph_table.h"
#include "platform/gdi/surface.h"
#include "platform/state.h"

#include <optional>

namespace platform::gdi {

namespace {

std::optional<SystemFont>& cache() { return platform_state().part<std::optional<SystemFont>>(); }

}  // namespace

bool load_system_font(std::string* reason) {
    if (!cache()) cache() = font_from_table(SYSTEM_FONT_TABLE);
    if (reason) reason->clear();
    return true;
}

void forget_system_font() { cache().reset(); }

const SystemFont& system_font() {
    load_system_font(nullptr);
    return *cache();
}

}  // namespace platform::gdi
