#include "GdiTestSupport.h"
#include "gdi/Dib.h"

#include "../../core/tests/MemoryLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace vela::ui;

namespace {

// A bottom-up .bmp of the given depth showing a 5x3 picture whose pixel (x,y) has palette index
// (x + y) % colours; palette entry i is RGB(40*i, 255-40*i, 7).
std::vector<std::uint8_t> MakeBmp(int bpp, int width = 5, int height = 3)
{
    const int colours = bpp <= 8 ? (bpp == 1 ? 2 : 4) : 0;
    const std::size_t stride = DibStride(width, bpp);
    std::vector<std::uint8_t> v{'B', 'M'};
    const std::uint32_t offBits = 14 + 40 + colours * 4;
    Put32(v, static_cast<std::uint32_t>(offBits + stride * height));
    Put32(v, 0);
    Put32(v, offBits);
    Put32(v, 40);
    Put32(v, width);
    Put32(v, height);
    Put16(v, 1);
    Put16(v, bpp);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, colours);
    Put32(v, 0);
    for (int i = 0; i < colours; ++i) {
        v.push_back(7);
        v.push_back(255 - 40 * i);
        v.push_back(40 * i);
        v.push_back(0);
    }
    for (int row = height - 1; row >= 0; --row) {
        std::vector<std::uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const int index = (x + row) % (colours ? colours : 4);
            const COLORREF c = RGB(40 * index, 255 - 40 * index, 7);
            switch (bpp) {
            case 1: line[x / 8] |= index << (7 - x % 8); break;
            case 4: line[x / 2] |= index << (x % 2 ? 0 : 4); break;
            case 8: line[x] = index; break;
            case 24:
            case 32:
                line[x * (bpp / 8)] = GetBValue(c);
                line[x * (bpp / 8) + 1] = GetGValue(c);
                line[x * (bpp / 8) + 2] = GetRValue(c);
                break;
            }
        }
        v.insert(v.end(), line.begin(), line.end());
    }
    return v;
}

std::vector<std::uint8_t> Fixture(const std::string& name)
{
    auto bytes = ReadWholeFile(std::string(VELA_FIXTURES) + "/" + name);
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The files that claim a picture far larger than their data: a 6 KB run-length file, an
// uncompressed one cut after a few rows, a PNG whose data inflates to a fraction of its rows.
constexpr const char* kHugeClaims[] = {"rle8-claims-16000x16000.bmp", "rle8-claims-8000x8000.bmp",
                                       "rgb24-claims-8000x8000.bmp", "png-claims-8000x8000.png"};

bool DecodesAsPicture(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'B')
        return ReadBmp(bytes).has_value();
    Surface picture;
    return DecodePng(bytes, picture);
}

std::filesystem::path Temp(const char* name) { return std::filesystem::temp_directory_path() / name; }

void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

TEST(BitmapFile, ReadsEveryDepthFromFileAndMemory)
{
    for (int bpp : {1, 4, 8, 24, 32}) {
        const auto bytes = MakeBmp(bpp);
        const auto path = Temp("vela-depth.bmp");
        WriteFile(path, bytes);
        HBITMAP fromFile = static_cast<HBITMAP>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        HBITMAP fromMemory = LoadBitmapFromMemory(bytes.data(), bytes.size());
        for (HBITMAP b : {fromFile, fromMemory}) {
            ASSERT_NE(b, nullptr) << bpp;
            BITMAP bm{};
            ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
            EXPECT_EQ(bm.bmWidth, 5);
            EXPECT_EQ(bm.bmHeight, 3);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, b);
            const int colours = bpp == 1 ? 2 : 4;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const int index = (x + y) % colours;
                    const COLORREF expected = RGB(40 * index, 255 - 40 * index, 7);
                    EXPECT_EQ(GetPixel(dc, x, y), expected) << "bpp " << bpp << " at " << x << "," << y;
                }
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(b);
        }
        std::filesystem::remove(path);
    }
}

// The fourth byte of a plain 32-bit file is unused: whatever it holds, the picture is opaque.
TEST(BitmapFile, PlainThirtyTwoBitFilesStayOpaqueWhateverTheirFourthByte)
{
    std::vector<std::uint8_t> bmp = MakeBmp(32);
    const std::size_t offBits = 14 + 40;
    for (std::size_t i = offBits + 3; i < bmp.size(); i += 4)
        bmp[i] = static_cast<std::uint8_t>(0x11 * (i % 5));
    auto image = ReadBmp(bmp);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image->pixels.Row(y)[x] >> 24, 0xFFu) << x << "," << y;
}

TEST(BitmapFile, WrittenSnapshotReadsBackPixelForPixel)
{
    Canvas c(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            c.Set(x, y, RGB(x * 30, y * 60, (x * y) % 256));
    const auto path = Temp("vela-snapshot.bmp");
    ASSERT_TRUE(SaveBitmapToFile(c.bitmap(), path.wstring().c_str()));
    HBITMAP back = static_cast<HBITMAP>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(back, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, back);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), c.At(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(back);
    std::filesystem::remove(path);
    EXPECT_FALSE(SaveBitmapToFile(c.bitmap(), L"/nonexistent-dir/x.bmp"));
}

TEST(BitmapFile, MalformedFilesAreRefusedCleanly)
{
    const auto good = MakeBmp(8);
    std::vector<std::vector<std::uint8_t>> bad;
    // Every truncation of a valid file that cuts pixels (the last row's 3 padding bytes may go).
    for (std::size_t n = 0; n < good.size() - 3; ++n)
        bad.emplace_back(good.begin(), good.begin() + n);
    auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
        auto v = good;
        for (int i = 0; i < bytes; ++i)
            v[at + i] = (value >> (8 * i)) & 0xFF;
        bad.push_back(v);
    };
    patched(0, 'X', 1);              // signature
    patched(10, 0xFFFFFFF0u, 4);     // pixel data offset past the end
    patched(14, 0x7FFFFFFFu, 4);     // header size
    patched(18, 0x7FFFFFFFu, 4);     // absurd width
    patched(22, 0x80000000u, 4);     // height INT_MIN
    patched(18, 0, 4);               // zero width
    patched(28, 3, 2);               // 3 bits per pixel
    patched(30, 9, 4);               // unknown compression
    patched(46, 100000, 4);          // colour count
    for (const auto& bytes : bad)
        EXPECT_EQ(LoadBitmapFromMemory(bytes.data(), bytes.size()), nullptr) << bytes.size();
    EXPECT_EQ(LoadBitmapFromMemory(nullptr, 10), nullptr);
    EXPECT_EQ(LoadImage(nullptr, L"/nonexistent/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

// An OS/2 bitmap's pixels lie where its file header says, also after a gap behind the colour table.
TEST(BitmapFile, CoreHeaderPixelsAreReadWhereTheFileSaysTheyStart)
{
    const auto truecolour = ReadBmp(Fixture("os2-gap-24.bmp"));
    const auto palette = ReadBmp(Fixture("os2-gap-8.bmp"));
    ASSERT_TRUE(truecolour);
    ASSERT_TRUE(palette);
    for (const Surface* s : {&truecolour->pixels, &palette->pixels}) {
        ASSERT_EQ(s->Width(), 8);
        ASSERT_EQ(s->Height(), 6);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(ColorRefFromPixel(truecolour->pixels.At(x, y)), RGB(x * 30, y * 40, 200 - x * 10 - y * 5))
                << x << "," << y;
            const int index = x * 6 + y * 16;
            EXPECT_EQ(ColorRefFromPixel(palette->pixels.At(x, y)), RGB(index, 255 - index, (index * 7) & 255))
                << x << "," << y;
        }
}

// A picture is refused for what its header claims beyond what its data can hold, at once and
// without taking the claimed memory; pictures that hold what they claim still read.
TEST(BitmapFile, APictureLargerThanItsDataCanHoldIsRefused)
{
    for (const char* name : kHugeClaims) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DecodesAsPicture(Fixture(name)));
    }
    // The same run-length stream read as a picture it can fill: 8000x95 (its runs paint the
    // bottom row; what no run paints is the table's first colour).
    auto runs = Fixture("rle8-claims-8000x8000.bmp");
    ASSERT_GT(runs.size(), 26u);
    runs[22] = 95;
    runs[23] = 0;
    const auto painted = ReadBmp(runs);
    ASSERT_TRUE(painted);
    ASSERT_EQ(painted->pixels.Height(), 95);
    EXPECT_EQ(ColorRefFromPixel(painted->pixels.At(0, 94)), RGB(255, 0, 0));
    EXPECT_EQ(ColorRefFromPixel(painted->pixels.At(7999, 94)), RGB(255, 0, 0));
    EXPECT_EQ(ColorRefFromPixel(painted->pixels.At(0, 93)), RGB(0, 0, 0));
    // A PNG of one colour compresses as far as deflate goes, and is read whole.
    Surface plain(2000, 1500);
    plain.Fill(0xFF204060u);
    const auto path = Temp("vela-plain.png");
    ASSERT_TRUE(WritePng(plain, path.string()));
    Surface back;
    EXPECT_TRUE(ReadPng(path.string(), back));
    EXPECT_EQ(back.Width(), 2000);
    std::filesystem::remove(path);
}

// A process under a memory limit refuses what it cannot hold, the huge claims and an honest
// picture larger than the memory left, instead of aborting on the failed allocation.
TEST(BitmapFile, UnderAMemoryLimitAPictureIsRefusedNotAnAbort)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
    std::vector<std::vector<std::uint8_t>> files;
    for (const char* name : kHugeClaims)
        files.push_back(Fixture(name));
    // 8192x8192 in 8 bits: 64 MB of pixels in the file, 256 MB as a picture, far more than the
    // limit and than any memory the process freed before and keeps for reuse.
    files.push_back(MakeBmp(8, 8192, 8192));
    ExpectRefusedUnderMemoryLimit([&] {
        for (const auto& bytes : files)
            if (DecodesAsPicture(bytes))
                return true;
        return false;
    });
}

// A file comes back byte for byte whatever its length against the reading chunk, and one over the
// limit, one that is not a file, or one that does not exist gives nothing; a stream without a length
// (a pipe) is read to its end.
TEST(BitmapFile, WholeFilesAreReadExactlyAndWithinTheirLimit)
{
    char pattern[] = "/tmp/vela-whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto path = folder / "picture.bmp";
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                     std::size_t{65537}, std::size_t{2 * 1024 * 1024 + 3}}) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        WriteFile(path, bytes);
        const auto read = ReadWholeFile(path.string());
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == bytes);
        if (length > 0) {
            EXPECT_TRUE(ReadWholeFile(path.string(), length));
            EXPECT_FALSE(ReadWholeFile(path.string(), length - 1));
        }
    }
    EXPECT_FALSE(ReadWholeFile((folder / "missing.bmp").string()));
    EXPECT_FALSE(ReadWholeFile(folder.string())) << "a folder";

    const auto pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::uint8_t> streamed(150000);
    for (std::size_t i = 0; i < streamed.size(); ++i)
        streamed[i] = static_cast<std::uint8_t>(i % 253);
    std::thread writer([&] { WriteFile(pipe, streamed); });
    const auto fromPipe = ReadWholeFile(pipe.string());
    writer.join();
    ASSERT_TRUE(fromPipe);
    EXPECT_TRUE(*fromPipe == streamed);
    std::thread overLimit([&] { WriteFile(pipe, streamed); });
    EXPECT_FALSE(ReadWholeFile(pipe.string(), streamed.size() - 1));
    overLimit.join();
    std::filesystem::remove_all(folder);
}

TEST(BitmapFile, DibSectionRowsAndDibBitsAgree)
{
    // A bottom-up section: its memory starts with the bottom row.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(section, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    SetPixel(dc, 0, 1, RGB(1, 2, 3)); // bottom-left
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0x010203u);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);

    // GetDIBits hands back the same rows in 24 bits; SetDIBits writes them into another bitmap.
    std::vector<std::uint8_t> rows(DibStride(3, 24) * 2);
    BITMAPINFO want{};
    want.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(GetDIBits(dc, section, 0, 2, rows.data(), &want, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], 3);
    EXPECT_EQ(rows[2], 1);
    HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
    EXPECT_EQ(SetDIBits(dc, copy, 0, 2, rows.data(), &want, DIB_RGB_COLORS), 2);
    SelectObject(dc, copy);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    // A section may not be selected into two DCs at once.
    HDC other = CreateCompatibleDC(nullptr);
    SelectObject(dc, section);
    EXPECT_EQ(SelectObject(other, section), nullptr);
    SelectObject(dc, old);
    DeleteDC(other);
    DeleteDC(dc);
    DeleteObject(copy);
    DeleteObject(section);
    // Sections of other depths than 32 bits are not given direct access.
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}
