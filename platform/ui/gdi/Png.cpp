#include "gdi/Dib.h"
#include "gdi/Surface.h"
#include "win/WholeFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <memory>
#include <new>
#include <vector>

namespace vela::ui {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool PrintPng(const Surface& surface, std::FILE* file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(surface.Width()) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, surface.Width(), surface.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots mark when a window has painted, so writing one is on the clock of whoever waits
    // for it: the fastest deflate with one fixed row filter writes a 1024x768 window about three
    // times faster than the default, in a file up to twice as large.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < surface.Height(); ++y) {
        const Pixel* in = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            row[x * 3] = static_cast<png_byte>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& nativePath)
{
    if (surface.IsEmpty())
        return false;
    return WriteWholeFile(
        nativePath, [&surface](std::FILE* file) { return PrintPng(surface, file); }, WholeFileMode::KeepOrDefault,
        WholeFileSync::AppearWhole);
}

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->data.size() - reader->at < length)
        png_error(png, "truncated");
    std::memcpy(out, reader->data.data() + reader->at, length);
    reader->at += length;
}

std::uint32_t ReadBig32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

bool PngDataCanHold(std::span<const std::uint8_t> png)
{
    // The signature, then IHDR: width, height, bit depth, colour type, ..., interlace.
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    if (png.size() < kHeaderEnd + 4 || png_sig_cmp(png.data(), 0, 8) != 0 || ReadBig32(png.data() + 8) != 13 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    const std::uint64_t width = ReadBig32(png.data() + 16), height = ReadBig32(png.data() + 20);
    const unsigned depth = png[24], colourType = png[25];
    const unsigned samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // The samples alone, without the rows' filter bytes: interlaced or not, the data holds more.
    const std::uint64_t needed = height * ((width * samples * depth + 7) / 8);
    std::uint64_t compressed = 0;
    for (std::size_t at = kHeaderEnd + 4; png.size() - at >= 12;) {
        const std::uint64_t length = ReadBig32(png.data() + at);
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            compressed += length;
        if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0 || length > png.size() - at - 12)
            break;
        at += 12 + length;
    }
    // A chunk cut short by the end of the data counts with what the data still holds of it.
    compressed = std::min<std::uint64_t>(compressed, png.size());
    return needed <= compressed * 1032 + 1024;
}

bool DecodePng(std::span<const std::uint8_t> bytes, Surface& out)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !PngDataCanHold(bytes))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Everything with a destructor lives before setjmp: a longjmp must not skip one.
    MemoryReader reader{bytes};
    Surface s;
    std::vector<png_bytep> rows;
    std::vector<png_byte> data;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!PictureSizeOk(w, h) || png_get_rowbytes(png, info) != w * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The checks come before the picture's memory is taken; memory that is not to be had all the
    // same refuses the picture as a damaged one is refused.
    try {
        s.Resize(static_cast<int>(w), static_cast<int>(h));
        rows.resize(h);
        data.resize(static_cast<std::size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = data.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    for (png_uint_32 y = 0; y < h; ++y)
        for (png_uint_32 x = 0; x < w; ++x) {
            const png_byte* p = rows[y] + x * 4;
            s.At(x, y) = (Pixel(p[3]) << 24) | (Pixel(p[0]) << 16) | (Pixel(p[1]) << 8) | p[2];
        }
    out = std::move(s);
    return true;
}

bool ReadPng(const std::string& nativePath, Surface& out)
{
    File file(std::fopen(nativePath.c_str(), "rb"));
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (bytes.size() + n > (std::size_t(512) << 20))
            return false;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return DecodePng(bytes, out);
}

} // namespace vela::ui
