#include "cximage/ximage.h"

#include "win/Gdi.h"

#include "../../core/tests/MemoryLimit.h"

#include <gtest/gtest.h>

// The platform's INT32 is the one in force here; libjpeg's own is for its insides.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> ReadFixture(const char* name)
{
    std::ifstream file(std::string(VELA_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring FixturePath(const char* name)
{
    const std::string path = std::string(VELA_FIXTURES) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

void Put16(std::vector<BYTE>& v, unsigned x)
{
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}

void Put32(std::vector<BYTE>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// A .bmp file: the 40-byte header (or a 124-byte one with the four masks), the colour table given
// as blue, green, red triples, then the bits as given.
std::vector<BYTE> BmpFile(int width, int height, int bpp, std::uint32_t compression, std::uint32_t coloursUsed,
                          const std::vector<std::uint32_t>& palette, const std::vector<BYTE>& bits,
                          const std::uint32_t* masks = nullptr)
{
    const std::uint32_t headerSize = masks ? 124 : 40;
    const std::uint32_t offBits = 14 + headerSize + static_cast<std::uint32_t>(palette.size()) * 4;
    std::vector<BYTE> v{'B', 'M'};
    Put32(v, offBits + static_cast<std::uint32_t>(bits.size()));
    Put32(v, 0);
    Put32(v, offBits);
    Put32(v, headerSize);
    Put32(v, static_cast<std::uint32_t>(width));
    Put32(v, static_cast<std::uint32_t>(height));
    Put16(v, 1);
    Put16(v, static_cast<unsigned>(bpp));
    Put32(v, compression);
    Put32(v, static_cast<std::uint32_t>(bits.size()));
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, coloursUsed);
    Put32(v, 0);
    if (masks) {
        for (int i = 0; i < 4; ++i)
            Put32(v, masks[i]);
        v.resize(14 + headerSize, 0);
    }
    for (std::uint32_t colour : palette)
        Put32(v, colour);
    v.insert(v.end(), bits.begin(), bits.end());
    return v;
}

CxImage Decoded(const std::vector<BYTE>& data, DWORD type)
{
    return CxImage(data.data(), static_cast<DWORD>(data.size()), type);
}

BYTE AlphaAt(const CxImage& image, long x, long y)
{
    return image.Pixels()[(static_cast<std::size_t>(y) * image.GetWidth() + static_cast<std::size_t>(x)) * 4 + 3];
}

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// An 8x8 JPEG of one colour given as the four stored CMYK samples, in the CMYK or the YCCK
// colour space; libjpeg writes the Adobe marker with either.
std::vector<BYTE> CmykJpeg(const BYTE stored[4], J_COLOR_SPACE space)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, space);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    BYTE row[8 * 4];
    for (int x = 0; x < 8; ++x)
        std::copy(stored, stored + 4, row + 4 * x);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<BYTE> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A grey baseline JPEG whose tables make every 8x8 block two bits (a DC difference of 0, the end
// of the block): scanBytes bytes of zeros hold 4 * scanBytes blocks.
std::vector<BYTE> GreyJpeg(unsigned width, unsigned height, std::size_t scanBytes)
{
    std::vector<BYTE> out = {0xFF, 0xD8};
    auto segment = [&](BYTE marker, std::vector<BYTE> body) {
        out.insert(out.end(),
                   {0xFF, marker, static_cast<BYTE>((body.size() + 2) >> 8), static_cast<BYTE>(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<BYTE> quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    segment(0xC0, {8, static_cast<BYTE>(height >> 8), static_cast<BYTE>(height), static_cast<BYTE>(width >> 8),
                   static_cast<BYTE>(width), 1, 1, 0x11, 0});
    std::vector<BYTE> tables;
    for (BYTE table : {0x00, 0x10}) {
        tables.push_back(table);
        tables.push_back(1);  // one code of one bit ...
        tables.insert(tables.end(), 15, 0);
        tables.push_back(0);  // ... for symbol 0
    }
    segment(0xC4, tables);
    segment(0xDA, {1, 1, 0, 0, 0x3F, 0});
    out.insert(out.end(), scanBytes, 0);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 3;
}

// A greyscale PNG of the given depth with no colour chunks, written through libpng: every row is
// `row`.
std::vector<BYTE> GreyPngOfRows(std::uint32_t width, std::uint32_t height, int depth, const std::vector<BYTE>& row)
{
    std::vector<BYTE> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* target = static_cast<std::vector<BYTE>*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 1x1 16-bit greyscale PNG.
std::vector<BYTE> Grey16Png(std::uint16_t value)
{
    return GreyPngOfRows(1, 1, 16, {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)});
}

// A grey PNG of zeros.
std::vector<BYTE> GreyPng(std::uint32_t width, std::uint32_t height)
{
    return GreyPngOfRows(width, height, 8, std::vector<BYTE>(width, 0));
}

} // namespace

// Pictures of the field that were refused or came out wrong: run-length coded bitmaps (every skin
// bitmap goes through this library), bitmap alpha, print-shop JPEGs, 16-bit PNGs.
TEST(CxImage, RunLengthCodedBitmapsDecode)
{
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Bottom row: a run of four red; top row: four literal indexes; then the end of the bitmap.
    const std::vector<BYTE> rle8 = {4, 1, 0, 0, 0, 4, 2, 3, 2, 3, 0, 0, 0, 1};
    CxImage eight = Decoded(BmpFile(4, 2, 8, BI_RLE8, 4, palette, rle8), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(eight.IsValid()) << eight.GetLastError();
    for (long x = 0; x < 4; ++x) {
        EXPECT_EQ(eight.GetPixelColor(x, 1), RGB(255, 0, 0)) << x;
        EXPECT_EQ(eight.GetPixelColor(x, 0), x % 2 ? RGB(0, 0, 255) : RGB(0, 255, 0)) << x;
    }
    const std::vector<BYTE> rle4 = {4, 0x12, 0, 0, 0, 1};
    CxImage four = Decoded(BmpFile(4, 1, 4, BI_RLE4, 4, palette, rle4), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(four.IsValid()) << four.GetLastError();
    for (long x = 0; x < 4; ++x)
        EXPECT_EQ(four.GetPixelColor(x, 0), x % 2 ? RGB(0, 255, 0) : RGB(255, 0, 0)) << x;
}

TEST(CxImage, BitmapAlphaComesFromTheAlphaMaskOnly)
{
    const std::vector<BYTE> pixel = {0x10, 0x20, 0x30, 0x80};
    const std::uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    CxImage masked = Decoded(BmpFile(1, 1, 32, BI_BITFIELDS, 0, {}, pixel, masks), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(masked.IsValid()) << masked.GetLastError();
    EXPECT_EQ(masked.GetPixelColor(0, 0), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(AlphaAt(masked, 0, 0), 0x80);
    // In a plain 32-bit bitmap the fourth byte is unused, whatever it holds.
    CxImage plain = Decoded(BmpFile(1, 1, 32, BI_RGB, 0, {}, pixel), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(plain.IsValid()) << plain.GetLastError();
    EXPECT_EQ(AlphaAt(plain, 0, 0), 255);
    // A colour count no table can hold.
    CxImage absurd = Decoded(BmpFile(1, 1, 8, BI_RGB, 305402420u, {0xFFFFFF}, {0, 0, 0, 0}), CXIMAGE_FORMAT_BMP);
    EXPECT_FALSE(absurd.IsValid());
}

TEST(CxImage, CmykAndYcckJpegsDecodeToTheirColours)
{
    struct Case {
        const char* what;
        BYTE ink[4];  // cyan, magenta, yellow, black as printed
        COLORREF expected;
    } cases[] = {
        {"red", {0, 255, 255, 0}, RGB(255, 0, 0)},
        {"blue", {255, 255, 0, 0}, RGB(0, 0, 255)},
        {"grey through black ink", {0, 0, 0, 128}, RGB(127, 127, 127)},
        {"white", {0, 0, 0, 0}, RGB(255, 255, 255)},
    };
    for (J_COLOR_SPACE space : {JCS_CMYK, JCS_YCCK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (space == JCS_CMYK ? " CMYK" : " YCCK"));
            // Adobe's writers store the inks inverted, and mark the file so.
            const BYTE stored[4] = {static_cast<BYTE>(255 - c.ink[0]), static_cast<BYTE>(255 - c.ink[1]),
                                    static_cast<BYTE>(255 - c.ink[2]), static_cast<BYTE>(255 - c.ink[3])};
            CxImage image = Decoded(CmykJpeg(stored, space), CXIMAGE_FORMAT_JPG);
            ASSERT_TRUE(image.IsValid()) << image.GetLastError();
            EXPECT_TRUE(Near(image.GetPixelColor(3, 3), c.expected)) << std::hex << image.GetPixelColor(3, 3);
        }
    }
}

TEST(CxImage, JpegDataThatStopsHalfWayIsRefused)
{
    CxImage source;
    std::vector<BYTE> bmp = BmpFile(64, 64, 24, BI_RGB, 0, {}, std::vector<BYTE>(64 * 64 * 3, 0));
    for (std::size_t i = 54; i < bmp.size(); ++i)
        bmp[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(source.Decode(bmp.data(), static_cast<DWORD>(bmp.size()), CXIMAGE_FORMAT_BMP));
    std::vector<BYTE> jpeg;
    ASSERT_TRUE(source.Encode(jpeg, CXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(Decoded(jpeg, CXIMAGE_FORMAT_JPG).IsValid());
    jpeg.resize(jpeg.size() / 2);
    CxImage half = Decoded(jpeg, CXIMAGE_FORMAT_JPG);
    EXPECT_FALSE(half.IsValid());
    EXPECT_FALSE(half.GetLastError().empty());
}

// Without a gAMA or sRGB chunk, 16-bit samples are sRGB like every other picture.
TEST(CxImage, SixteenBitPngsKeepTheirBrightness)
{
    CxImage grey = Decoded(Grey16Png(0x8080), CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(grey.IsValid()) << grey.GetLastError();
    EXPECT_EQ(grey.GetPixelColor(0, 0), RGB(128, 128, 128));
}

TEST(CxImage, DecodesBitmapsOfEveryRowOrderAndDepth)
{
    CxImage rgb(FixturePath("rgb24.bmp").c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(rgb.IsValid()) << rgb.GetLastError();
    EXPECT_EQ(rgb.GetWidth(), 3u);
    EXPECT_EQ(rgb.GetHeight(), 2u);
    EXPECT_EQ(rgb.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(rgb.GetPixelColor(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(rgb.GetPixelColor(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(rgb.GetPixelColor(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(rgb.GetPixelColor(2, 1), RGB(128, 128, 128));

    const auto palette = ReadFixture("pal8-topdown.bmp");
    CxImage indexed(palette.data(), static_cast<DWORD>(palette.size()), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(indexed.IsValid()) << indexed.GetLastError();
    EXPECT_EQ(indexed.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(indexed.GetPixelColor(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(indexed.GetPixelColor(0, 1), RGB(0, 0, 255));

    const auto fields = ReadFixture("bits565.bmp");
    CxImage packed(fields.data(), static_cast<DWORD>(fields.size()), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(packed.IsValid()) << packed.GetLastError();
    EXPECT_EQ(packed.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(packed.GetPixelColor(1, 0), RGB(0, 0, 255));
}

TEST(CxImage, DecodesPngAndFindsTheTypeFromTheSignature)
{
    const auto png = ReadFixture("tiny.png");
    CxImage image(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixelColor(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(image.GetPixelColor(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(image.GetPixelColor(1, 1), RGB(255, 255, 255));
}

TEST(CxImage, BmpAndJpegEncodingRoundTrip)
{
    CxImage source(FixturePath("rgb24.bmp").c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(source.IsValid());

    std::vector<BYTE> bmp;
    ASSERT_TRUE(source.Encode(bmp, CXIMAGE_FORMAT_BMP));
    CxImage back(bmp.data(), static_cast<DWORD>(bmp.size()), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.Pixels(), source.Pixels());

    // JPEG keeps the size; its colours are lossy.
    CxImage one(FixturePath("pal8-topdown.bmp").c_str(), CXIMAGE_FORMAT_BMP);
    std::vector<BYTE> jpeg;
    ASSERT_TRUE(one.Encode(jpeg, CXIMAGE_FORMAT_JPG));
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    CxImage decoded(jpeg.data(), static_cast<DWORD>(jpeg.size()), CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(decoded.IsValid()) << decoded.GetLastError();
    EXPECT_EQ(decoded.GetWidth(), 2u);
    EXPECT_EQ(decoded.GetHeight(), 2u);

    // Cut short, the same data is refused without a crash.
    jpeg.resize(jpeg.size() / 3);
    CxImage truncated(jpeg.data(), static_cast<DWORD>(jpeg.size()), CXIMAGE_FORMAT_JPG);
    EXPECT_FALSE(truncated.IsValid());
    CxImage header(jpeg.data(), 4, CXIMAGE_FORMAT_JPG);
    EXPECT_FALSE(header.IsValid());
}

TEST(CxImage, SavesAndLoadsFilesByPath)
{
    CxImage source(FixturePath("tiny.png").c_str(), CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(source.IsValid());
    const auto path = std::filesystem::temp_directory_path() / "cximage-save-test.bmp";
    const std::wstring widePath = path.wstring();
    ASSERT_TRUE(source.Save(widePath.c_str(), CXIMAGE_FORMAT_BMP));
    CxImage loaded(widePath.c_str(), CxImage::GetTypeIdFromName(L".BMP"));
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetPixelColor(1, 1), RGB(255, 255, 255));
    std::filesystem::remove(path);

    CxImage missing(L"/no/such/picture.bmp", CXIMAGE_FORMAT_BMP);
    EXPECT_FALSE(missing.IsValid());
}

TEST(CxImage, MalformedBitmapsAreRefused)
{
    const auto good = ReadFixture("rgb24.bmp");
    struct Case {
        const char* what;
        std::size_t offset;  // byte to patch (or the new size when patch is empty)
        std::vector<BYTE> patch;
    };
    const Case cases[] = {
        {"pixel data cut short", good.size() - 4, {}},
        {"header only", 20, {}},
        {"header size beyond the file", 14, {0xFF, 0xFF, 0x00, 0x00}},
        {"data offset beyond the file", 10, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"absurd width", 18, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"zero height", 22, {0, 0, 0, 0}},
        {"run-length compression", 30, {1, 0, 0, 0}},
        {"unknown depth", 28, {7, 0}},
        {"wrong magic", 0, {'B', 'N'}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> data = good;
        if (c.patch.empty())
            data.resize(c.offset);
        else
            std::memcpy(data.data() + c.offset, c.patch.data(), c.patch.size());
        CxImage image(data.data(), static_cast<DWORD>(data.size()), CXIMAGE_FORMAT_BMP);
        EXPECT_FALSE(image.IsValid()) << c.what;
        EXPECT_FALSE(image.GetLastError().empty()) << c.what;
    }
    const BYTE garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    CxImage png(garbage, sizeof(garbage), CXIMAGE_FORMAT_PNG);
    EXPECT_FALSE(png.IsValid());
}

// The map's and the skin's pictures are refused for what their header claims beyond what their data
// can hold, before the claimed memory is taken: a JPEG with fewer bits than blocks, a PNG whose data
// inflates to a fraction of its rows, a run-length bitmap that paints a fraction of its area.
TEST(CxImage, PicturesThatClaimMoreThanTheirDataHoldAreRefused)
{
    const std::vector<BYTE> runs = [] {
        std::vector<BYTE> stream;
        for (int i = 0; i < 3000; ++i)
            stream.insert(stream.end(), {255, 1});
        stream.insert(stream.end(), {0, 1});
        return stream;
    }();
    const struct {
        const char* what;
        std::vector<BYTE> data;
    } claims[] = {
        {"jpeg-claims-8000x8000.jpg", ReadFixture("jpeg-claims-8000x8000.jpg")},
        {"png-claims-8000x8000.png", ReadFixture("png-claims-8000x8000.png")},
        {"run-length 8000x8000", BmpFile(8000, 8000, 8, BI_RLE8, 2, {0x000000, 0xFF0000}, runs)},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.what);
        ASSERT_GT(claim.data.size(), 1000u);
        CxImage image = Decoded(claim.data, CXIMAGE_FORMAT_UNKNOWN);
        EXPECT_FALSE(image.IsValid());
        EXPECT_FALSE(image.GetLastError().empty());
    }
    // Pictures that hold what they claim still read: the same tables over every block.
    CxImage grey = Decoded(GreyJpeg(64, 48, 12), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(grey.IsValid()) << grey.GetLastError();
    EXPECT_EQ(grey.GetWidth(), 64u);
    EXPECT_EQ(grey.GetPixelColor(63, 47), RGB(128, 128, 128));
    // A JPEG whose data ends before its blocks do is refused.
    std::vector<BYTE> cut = GreyJpeg(640, 480, 1000);
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(Decoded(cut, CXIMAGE_FORMAT_JPG).IsValid());
}

// Under a memory limit, a picture whose memory cannot be had is refused instead of aborting the
// program: a JPEG and a PNG that hold every row they claim.
TEST(CxImage, UnderAMemoryLimitAPictureIsRefusedNotAnAbort)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
    // 8192x8192: 256 MB of pixels each, far more than the limit and than any memory the process
    // freed before and keeps for reuse.
    const std::vector<BYTE> jpeg = GreyJpeg(8192, 8192, 8192 / 8 * 8192 / 8 / 4);
    const std::vector<BYTE> png = GreyPng(8192, 8192);
    ASSERT_FALSE(png.empty());
    ExpectRefusedUnderMemoryLimit([&] {
        for (const std::vector<BYTE>* data : {&jpeg, &png})
            if (Decoded(*data, CXIMAGE_FORMAT_UNKNOWN).IsValid())
                return true;
        return false;
    });
}

TEST(CxImage, TypeIdsFollowTheExtension)
{
    EXPECT_EQ(CxImage::GetTypeIdFromName(L"bmp"), CXIMAGE_FORMAT_BMP);
    EXPECT_EQ(CxImage::GetTypeIdFromName(L".JPG"), CXIMAGE_FORMAT_JPG);
    EXPECT_EQ(CxImage::GetTypeIdFromName(L"jpeg"), CXIMAGE_FORMAT_JPG);
    EXPECT_EQ(CxImage::GetTypeIdFromName(L"Png"), CXIMAGE_FORMAT_PNG);
    EXPECT_EQ(CxImage::GetTypeIdFromName(L"txt"), CXIMAGE_FORMAT_UNKNOWN);
    EXPECT_EQ(CxImage::GetTypeIdFromName(nullptr), CXIMAGE_FORMAT_UNKNOWN);
}

TEST(CxImage, MakeBitmapGivesABitmapOfTheImagesPixels)
{
    CxImage image(FixturePath("rgb24.bmp").c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    HBITMAP bitmap = image.MakeBitmap(nullptr);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section;
    ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmWidth, 3);
    EXPECT_EQ(section.dsBm.bmHeight, 2);
    ASSERT_NE(section.dsBm.bmBits, nullptr);
    const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    // First row of a top-down section: red, green, blue.
    EXPECT_EQ(bits[2], 255);
    EXPECT_EQ(bits[4 + 1], 255);
    EXPECT_EQ(bits[8 + 0], 255);
    EXPECT_TRUE(DeleteObject(bitmap));

    CxImage empty;
    EXPECT_EQ(empty.MakeBitmap(nullptr), nullptr);
}
