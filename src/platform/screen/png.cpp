// PNG files through libpng.

#include "platform/screen/png.h"

#include "platform/screen/whole_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::screen {

namespace {

// Lets read_png leave by any return with its file closed. write_png doesn't need it, as it draws
// into a FILE that write_whole_file passes in.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that an error handler never returns. This one copies the message into the string
// given when the png struct was created, then jumps back to the setjmp of the running read or
// write, which cleans up and returns false.
void on_png_error(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason) *reason = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; a warning does not stop the read or
// write.
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

bool write_png(const std::string& file, const gdi::Surface& surface, std::string* reason) {
    // Checked before write_whole_file is called, since PNG allows no zero width or height.
    if (surface.width <= 0 || surface.height <= 0) {
        *reason = "the picture is empty";
        return false;
    }
    return write_whole_file(
        file,
        [&](std::FILE* f, std::string* why) {
            png_structp png =
                png_create_write_struct(PNG_LIBPNG_VER_STRING, why, on_png_error, on_png_warning);
            png_infop info = png ? png_create_info_struct(png) : nullptr;
            if (!png || !info) {
                png_destroy_write_struct(&png, nullptr);
                *why = "out of memory";
                return false;
            }
            // Allocated before setjmp, so that the return after an error still frees it.
            std::vector<png_byte> row(std::size_t(surface.width) * 3);
            if (setjmp(png_jmpbuf(png))) {
                png_destroy_write_struct(&png, &info);
                return false;
            }
            png_init_io(png, f);
            png_set_IHDR(png, info, png_uint_32(surface.width), png_uint_32(surface.height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < surface.height; ++y) {
                for (int x = 0; x < surface.width; ++x) {
                    std::uint32_t p = surface.at(x, y);
                    // The casts keep the low 8 bits: 0x00123456 gives the bytes 12, 34, 56. The
                    // top byte of the pixel is not written.
                    row[std::size_t(x) * 3] = png_byte(p >> 16);
                    row[std::size_t(x) * 3 + 1] = png_byte(p >> 8);
                    row[std::size_t(x) * 3 + 2] = png_byte(p);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            return true;
        },
        reason);
}

bool read_png(const std::string& file, gdi::Surface* surface, std::string* reason) {
    File f(std::fopen(file.c_str(), "rb"));
    if (!f) {
        *reason = std::strerror(errno);
        return false;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, reason, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *reason = "out of memory";
        return false;
    }
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // These four calls bring palette, grey, 16-bit and alpha pictures to 8-bit RGB, the three
    // bytes per pixel that the loop below indexes by. png_read_update_info must follow them, or
    // png_get_rowbytes would give the size of the untransformed row.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    int w = int(png_get_image_width(png, info));
    int h = int(png_get_image_height(png, info));
    row.resize(png_get_rowbytes(png, info));
    // Filled apart from the caller's surface, which is replaced only once every row has been read.
    gdi::Surface out(w, h, 0);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x)
            out.at(x, y) = (std::uint32_t(row[std::size_t(x) * 3]) << 16) |
                           (std::uint32_t(row[std::size_t(x) * 3 + 1]) << 8) |
                           row[std::size_t(x) * 3 + 2];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    *surface = std::move(out);
    return true;
}

}  // namespace platform::screen
