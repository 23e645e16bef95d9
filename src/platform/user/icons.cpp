// Icons: the platform's standard icons, the resource table through which a program registers
// its own by number, LoadIcon and DrawIcon.

#include "platform/gdi/surface.h"
#include "platform/state.h"
#include "platform/user/icon_art.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"

#include <cstdint>
#include <vector>

namespace platform::user {
namespace {

// Icon handles stand apart from the other handles, so that a stray one is not taken for an icon.
constexpr HICON FIRST_ICON_HANDLE = 0xE000;
constexpr std::size_t MAX_ICONS = 0x1000;

struct IconEntry {
    HINSTANCE instance = 0;
    WORD id = 0;
    IconImage image{};
};

std::vector<IconEntry>& table() { return platform_state().part<std::vector<IconEntry>>(); }

// The 16 standard colours by their letter in the art.
std::uint32_t art_pixel(char c) {
    switch (c) {
    case 'K':
        return 0xFF000000u;
    case 'R':
        return 0xFF800000u;
    case 'G':
        return 0xFF008000u;
    case 'Y':
        return 0xFF808000u;
    case 'B':
        return 0xFF000080u;
    case 'M':
        return 0xFF800080u;
    case 'C':
        return 0xFF008080u;
    case 'g':
        return 0xFF808080u;
    case 's':
        return 0xFFC0C0C0u;
    case 'r':
        return 0xFFFF0000u;
    case 'l':
        return 0xFF00FF00u;
    case 'y':
        return 0xFFFFFF00u;
    case 'b':
        return 0xFF0000FFu;
    case 'm':
        return 0xFFFF00FFu;
    case 'c':
        return 0xFF00FFFFu;
    case 'W':
        return 0xFFFFFFFFu;
    default:
        return 0;  // transparent
    }
}

IconImage image_of(const IconArt& art) {
    IconImage image{};
    for (std::size_t y = 0; y < 32; ++y)
        for (std::size_t x = 0; x < 32; ++x) image[y * 32 + x] = art_pixel(art[y][x]);
    return image;
}

int find_entry(HINSTANCE instance, WORD id) {
    const auto& icons = table();
    for (std::size_t i = 0; i < icons.size(); ++i)
        if (icons[i].instance == instance && icons[i].id == id) return static_cast<int>(i);
    return -1;
}

void ensure_platform_icons() {
    if (find_entry(0, IDI_HAND) >= 0) return;
    struct Standard {
        WORD id;
        const IconArt* art;
    };
    static const Standard STANDARD[] = {
        {IDI_APPLICATION, &ART_APPLICATION}, {IDI_HAND, &ART_HAND},
        {IDI_QUESTION, &ART_QUESTION},       {IDI_EXCLAMATION, &ART_EXCLAMATION},
        {IDI_ASTERISK, &ART_ASTERISK},
    };
    for (const Standard& s : STANDARD) register_icon(0, s.id, image_of(*s.art));
}

}  // namespace

// The table belongs to the programs' resources rather than to a platform session, so a fresh
// platform keeps it and handles stay as they were.
void register_icon(HINSTANCE instance, WORD id, const IconImage& image) {
    auto& icons = table();
    const int i = find_entry(instance, id);
    if (i >= 0) {
        icons[std::size_t(i)].image = image;
        return;
    }
    if (icons.size() >= MAX_ICONS) return;
    icons.push_back(IconEntry{instance, id, image});
}

const IconImage* find_icon(HICON icon) {
    ensure_platform_icons();
    if (icon < FIRST_ICON_HANDLE) return nullptr;
    const std::size_t i = std::size_t(icon - FIRST_ICON_HANDLE);
    return i < table().size() ? &table()[i].image : nullptr;
}

}  // namespace platform::user

namespace platform {

HICON LoadIcon(HINSTANCE instance, WORD id) {
    user::ensure_platform_icons();
    const int i = user::find_entry(instance, id);
    return i < 0 ? HICON{0} : static_cast<HICON>(user::FIRST_ICON_HANDLE + i);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    const user::IconImage* image = user::find_icon(icon);
    if (image == nullptr || !gdi::is_dc(dc)) return FALSE;
    gdi::draw_argb(dc, x, y, 32, 32, image->data());
    return TRUE;
}

}  // namespace platform
