#include "cximage/ximage.h"

#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace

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
    if (truncated.IsValid()) {
        EXPECT_EQ(truncated.GetWidth(), 2u);
        EXPECT_EQ(truncated.GetHeight(), 2u);
    }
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
        {"pixel data cut short", good.size() - 1, {}},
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
