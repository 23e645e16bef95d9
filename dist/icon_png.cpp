// Writes the program's own icon as RGBA PNG files at the sizes a desktop asks for:
//     zepra-icon-png SIZE FILE
// The 32 x 32 pixels are resampled by area: each pixel of the new size takes the colours of
// the icon's pixels under it, weighted by how much of it they cover (whole multiples of 32 so
// give each pixel as a square block, and 16 the mean of each 2 x 2 block).

#include "program/icon.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int ICON = 32;

// RGBA bytes of the icon at `size` x `size`, from colours with their alpha multiplied in.
std::vector<unsigned char> resample(const platform::user::IconImage& icon, int size) {
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
    const double scale = static_cast<double>(ICON) / size;  // icon pixels per new pixel
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0};
            const double y0 = y * scale, y1 = (y + 1) * scale;
            const double x0 = x * scale, x1 = (x + 1) * scale;
            for (int sy = static_cast<int>(y0); sy < ICON && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < ICON && sx < x1; ++sx) {
                    const double w =
                        wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const std::uint32_t p = icon[static_cast<std::size_t>(sy * ICON + sx)];
                    const double a = (p >> 24) / 255.0;
                    sum[0] += w * a * ((p >> 16) & 0xFF);
                    sum[1] += w * a * ((p >> 8) & 0xFF);
                    sum[2] += w * a * (p & 0xFF);
                    sum[3] += w * a;
                }
            }
            const double area = scale * scale;
            const double alpha = sum[3] / area;
            unsigned char* o = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const double value = alpha > 0 ? sum[c] / sum[3] : 0.0;
                o[c] = static_cast<unsigned char>(std::clamp(value + 0.5, 0.0, 255.0));
            }
            o[3] = static_cast<unsigned char>(std::clamp(alpha * 255 + 0.5, 0.0, 255.0));
        }
    }
    return out;
}

bool write_rgba(const char* file, const std::vector<unsigned char>& rgba, int size) {
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) {
            png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: zepra-icon-png SIZE FILE\n");
        return 2;
    }
    if (!write_rgba(argv[2], resample(zepra::resources::program_icon(), size), size)) {
        std::fprintf(stderr, "zepra-icon-png: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
