// Prints the colour of pixels of a PNG file as RRGGBB, one line per X Y pair given, or, with
// --count RRGGBB X0 Y0 X1 Y1, how many pixels of that colour the rectangle holds.

#include "platform/screen/png.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: png_probe FILE X Y... | png_probe FILE --count RRGGBB X0 Y0 X1 Y1\n");
        return 2;
    }
    platform::gdi::Surface s;
    std::string reason;
    if (!platform::screen::read_png(argv[1], &s, &reason)) {
        std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    if (argc == 8 && std::string(argv[2]) == "--count") {
        auto colour = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 16));
        int x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), x1 = std::atoi(argv[6]),
            y1 = std::atoi(argv[7]);
        long n = 0;
        for (int y = y0; y < y1 && y < s.height; ++y)
            for (int x = x0; x < x1 && x < s.width; ++x)
                n += x >= 0 && y >= 0 && s.at(x, y) == colour;
        std::printf("%ld\n", n);
        return 0;
    }
    std::printf("%dx%d\n", s.width, s.height);
    for (int i = 2; i + 1 < argc; i += 2) {
        int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
            std::printf("outside\n");
            continue;
        }
        std::printf("%06X\n", s.at(x, y));
    }
    return 0;
}
