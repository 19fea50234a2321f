#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <tuple>

namespace {

// A 4x4 source: each pixel's red channel is 16*index+1, so every position is recognisable.
void PaintPattern(Canvas& c, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Set(x, y, RGB(16 * (y * w + x) + 1, 7, 9));
}

} // namespace

TEST(GdiBlit, CopyLandsAtTheOffsetAndClipsToBothBitmaps)
{
    Canvas src(4, 4), dst(6, 6);
    PaintPattern(src, 4, 4);
    // Half of the source lies outside the destination on the left, and the asked size runs past
    // the source: only pixels that exist on both sides are copied.
    ASSERT_TRUE(BitBlt(dst.dc(), -2, 3, 10, 10, src.dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int sx = x + 2, sy = y - 3;
            const COLORREF expected = (sx < 4 && sy >= 0) ? RGB(16 * (sy * 4 + sx) + 1, 7, 9) : kBlackC;
            EXPECT_EQ(dst.At(x, y), expected) << x << "," << y;
        }
}

TEST(GdiBlit, RasterOperationsCombineSourcePatternAndDestination)
{
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0x33)},
        {SRCAND, RGB(0xF0 & 0xAA, 0x0F & 0xAA, 0x33 & 0xAA)},
        {SRCPAINT, RGB(0xF0 | 0xAA, 0x0F | 0xAA, 0x33 | 0xAA)},
        {SRCINVERT, RGB(0xF0 ^ 0xAA, 0x0F ^ 0xAA, 0x33 ^ 0xAA)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0xCC)},
        {DSTINVERT, RGB(0x55, 0x55, 0x55)},
        {PATCOPY, RGB(1, 2, 3)},
        {PATINVERT, RGB(1 ^ 0xAA, 2 ^ 0xAA, 3 ^ 0xAA)},
        {BLACKNESS, kBlackC},
        {WHITENESS, kWhiteC},
        {MERGECOPY, RGB(0xF0 & 1, 0x0F & 2, 0x33 & 3)},
    };
    Canvas src(2, 2, RGB(0xF0, 0x0F, 0x33));
    Canvas dst(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dst.dc(), brush);
    for (const Case& c : cases) {
        dst.Fill(RGB(0xAA, 0xAA, 0xAA));
        EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop));
        EXPECT_EQ(dst.At(1, 1), c.expected) << std::hex << c.rop;
    }
    // PatBlt takes the same operations without a source, and refuses ones that need it.
    dst.Fill(RGB(0xAA, 0xAA, 0xAA));
    EXPECT_TRUE(PatBlt(dst.dc(), 1, 1, -1, -1, PATCOPY)); // negative sizes extend up and left
    EXPECT_EQ(dst.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(dst.At(1, 1), RGB(0xAA, 0xAA, 0xAA));
    EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 1, 1, SRCCOPY));
    SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiBlit, MonochromeMaskTurnsColourKeyIntoTransparency)
{
    // The classic mask technique: a colour bitmap blitted to a monochrome one marks its
    // background colour white; the mask then cuts the image in.
    Canvas image(3, 1);
    image.Set(0, 0, kMagentaC);
    image.Set(1, 0, kRedC);
    image.Set(2, 0, kMagentaC);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(maskDc, mask);
    SetBkColor(image.dc(), kMagentaC);
    ASSERT_TRUE(BitBlt(maskDc, 0, 0, 3, 1, image.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(maskDc, 0, 0), kWhiteC);
    EXPECT_EQ(GetPixel(maskDc, 1, 0), kBlackC);

    Canvas dst(3, 1, kBlueC);
    SetBkColor(dst.dc(), kWhiteC);
    SetTextColor(dst.dc(), kBlackC);
    BitBlt(dst.dc(), 0, 0, 3, 1, maskDc, 0, 0, SRCAND);
    // Black out the image's background, then OR it in.
    SetBkColor(image.dc(), kWhiteC);
    SetTextColor(image.dc(), kBlackC);
    BitBlt(image.dc(), 0, 0, 3, 1, maskDc, 0, 0, 0x00220326); // DSna
    BitBlt(dst.dc(), 0, 0, 3, 1, image.dc(), 0, 0, SRCPAINT);
    EXPECT_EQ(dst.Picture({{kBlueC, 'b'}, {kRedC, 'r'}}), "brb\n");
    SelectObject(maskDc, old);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST(GdiBlit, StretchNearestAndHalftoneBox)
{
    Canvas src(2, 2);
    src.Set(0, 0, kRedC);
    src.Set(1, 0, kBlueC);
    src.Set(0, 1, kWhiteC);
    src.Set(1, 1, kBlackC);
    Canvas big(4, 4);
    ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(big.Picture({{kRedC, 'r'}, {kBlueC, 'b'}, {kWhiteC, 'w'}, {kBlackC, 'k'}}),
              "rrbb\n"
              "rrbb\n"
              "wwkk\n"
              "wwkk\n");
    // Mirrored when one width is negative.
    ASSERT_TRUE(StretchBlt(big.dc(), 3, 0, -4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(big.At(0, 0), kBlueC);
    EXPECT_EQ(big.At(3, 3), kWhiteC);

    // Shrinking a 4x2 stripe of black and white to 2x1: nearest picks, halftone averages.
    Canvas stripes(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            stripes.Set(x, y, (x % 2) ? kWhiteC : kBlackC);
    Canvas small(2, 1);
    SetStretchBltMode(small.dc(), COLORONCOLOR);
    StretchBlt(small.dc(), 0, 0, 2, 1, stripes.dc(), 0, 0, 4, 2, SRCCOPY);
    EXPECT_TRUE(small.At(0, 0) == kBlackC || small.At(0, 0) == kWhiteC);
    EXPECT_EQ(SetStretchBltMode(small.dc(), HALFTONE), COLORONCOLOR);
    StretchBlt(small.dc(), 0, 0, 2, 1, stripes.dc(), 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(small.At(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(small.At(1, 0), RGB(128, 128, 128));
}

namespace {

// What a stretch of src's (sx, sy, sw, sh) over dst's (x, y, w, h) leaves at destination pixel
// (px, py), pixel by pixel: nearest picks the source pixel under the destination pixel's centre;
// HALFTONE averages the box between offset * source / destination and (offset + 1) * source /
// destination along each side (at least one pixel), rounded, per channel. Empty: left alone.
std::optional<std::uint32_t> StretchedPixel(const std::uint32_t* src, int srcW, int srcH, int x, int y, int w, int h,
                                            int sx, int sy, int sw, int sh, bool halftone, int px, int py)
{
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    const int dl = w < 0 ? x + w + 1 : x, dt = h < 0 ? y + h + 1 : y;
    const int sl = sw < 0 ? sx + sw + 1 : sx, st = sh < 0 ? sy + sh + 1 : sy;
    const int dw = std::abs(w), dh = std::abs(h), swn = std::abs(sw), shn = std::abs(sh);
    if (px < dl || px >= dl + dw || py < dt || py >= dt + dh)
        return std::nullopt;
    auto nearest = [](int offset, int d, int s, bool flip) {
        std::int64_t v = ((2 * std::int64_t(offset) + 1) * s) / (2 * std::int64_t(d));
        return flip ? s - 1 - static_cast<int>(v) : static_cast<int>(v);
    };
    const int nx = nearest(px - dl, dw, swn, flipX) + sl, ny = nearest(py - dt, dh, shn, flipY) + st;
    if (nx < 0 || nx >= srcW || ny < 0 || ny >= srcH)
        return std::nullopt;
    const bool shrinks = swn > dw || shn > dh;
    if (!halftone || !shrinks)
        return src[ny * srcW + nx];
    auto box = [](int offset, int d, int s, bool flip, int start, int limit) {
        int b0 = static_cast<int>(std::int64_t(offset) * s / d),
            b1 = static_cast<int>(std::int64_t(offset + 1) * s / d);
        b1 = std::max(b1, b0 + 1);
        if (flip)
            std::tie(b0, b1) = std::pair(s - b1, s - b0);
        return std::pair(std::max(b0 + start, 0), std::min(b1 + start, limit));
    };
    const auto [x0, x1] = box(px - dl, dw, swn, flipX, sl, srcW);
    const auto [y0, y1] = box(py - dt, dh, shn, flipY, st, srcH);
    std::uint64_t sum[4] = {0, 0, 0, 0}, n = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx, ++n)
            for (int c = 0; c < 4; ++c)
                sum[c] += (src[yy * srcW + xx] >> (8 * c)) & 0xFF;
    if (n == 0)
        return src[ny * srcW + nx];
    std::uint32_t v = 0;
    for (int c = 0; c < 4; ++c)
        v |= static_cast<std::uint32_t>((sum[c] + n / 2) / n) << (8 * c);
    return v;
}

}  // namespace

// Every pixel of shrinks and enlargements by whole and odd ratios, mirrored, clipped to a region of
// two rectangles and reaching past the source's edges, against the pixel-by-pixel definition.
TEST(GdiBlit, StretchesMatchThePixelDefinitionInBothModes)
{
    struct Case {
        const char* what;
        int srcW, srcH;
        int x, y, w, h;
        int sx, sy, sw, sh;
        bool clip;
    } cases[] = {
        {"halves", 40, 30, 0, 0, 20, 15, 0, 0, 40, 30, false},
        {"halves of an odd width", 38, 30, 0, 0, 19, 15, 0, 0, 38, 30, false},
        {"halves, upside down", 40, 30, 1, 15, 20, -15, 0, 0, 40, 30, false},
        {"odd ratios", 37, 23, 1, 2, 12, 7, 0, 0, 37, 23, false},
        {"thirds of a part", 50, 40, 3, 1, 11, 9, 4, 5, 33, 27, false},
        {"boxes too big for lanes", 60, 50, 0, 0, 2, 3, 0, 0, 60, 50, false},
        {"narrower, taller", 30, 5, 0, 0, 10, 15, 0, 0, 30, 5, false},
        {"mirrored both ways", 37, 23, 11, 6, -12, -7, 0, 0, 37, 23, false},
        {"clipped to two rectangles", 40, 30, 0, 0, 20, 15, 0, 0, 40, 30, true},
        {"past the source's edges", 20, 16, 0, 0, 12, 9, -6, -4, 30, 24, false},
        {"doubled", 10, 8, 0, 0, 20, 16, 0, 0, 10, 8, false},
        {"three halves, mirrored", 10, 8, 14, 0, -15, 12, 0, 0, 10, 8, false},
        {"wider only", 7, 9, 0, 0, 17, 9, 0, 0, 7, 9, true},
        {"enlarged past the source's edges", 10, 8, 0, 0, 24, 18, -2, -1, 12, 9, false},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        for (const bool halftone : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (halftone ? ", halftone" : ", nearest"));
            Canvas src(c.srcW, c.srcH);
            for (int i = 0; i < c.srcW * c.srcH; ++i)
                src.Bits()[i] = static_cast<std::uint32_t>(rng());
            constexpr int kDstW = 26, kDstH = 19;
            Canvas dst(kDstW, kDstH);
            constexpr std::uint32_t kUntouched = 0x12345678u;
            std::fill(dst.Bits(), dst.Bits() + kDstW * kDstH, kUntouched);
            SetStretchBltMode(dst.dc(), halftone ? HALFTONE : COLORONCOLOR);
            RECT shown[2] = {{2, 1, 9, 12}, {5, 12, 19, 14}};
            if (c.clip) {
                HRGN clip = CreateRectRgnIndirect(&shown[0]);
                HRGN second = CreateRectRgnIndirect(&shown[1]);
                CombineRgn(clip, clip, second, RGN_OR);
                SelectClipRgn(dst.dc(), clip);
                DeleteObject(second);
                DeleteObject(clip);
            }
            ASSERT_TRUE(StretchBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY));
            for (int py = 0; py < kDstH; ++py)
                for (int px = 0; px < kDstW; ++px) {
                    const POINT p{px, py};
                    const bool inClip = !c.clip || PtInRect(&shown[0], p) || PtInRect(&shown[1], p);
                    const auto expected = inClip ? StretchedPixel(src.Bits(), c.srcW, c.srcH, c.x, c.y, c.w, c.h, c.sx,
                                                                  c.sy, c.sw, c.sh, halftone, px, py)
                                                 : std::nullopt;
                    ASSERT_EQ(dst.Bits()[py * kDstW + px], expected.value_or(kUntouched)) << "at " << px << "," << py;
                }
        }
    }
}

// A halving shrink is worked a row at a time: single pixels until the reads start on a cache line,
// then pieces of 16, 8 and 4 pixels and single pixels. Every row width up to past four pieces of 16,
// read from every start within a line, must average every 2x2 block of the definition.
TEST(GdiBlit, HalvingRowsOfEveryWidthAveragesEachBlock)
{
    std::mt19937 rng(5);
    constexpr int kStarts = 16; // source columns: every 4-byte position within a 64-byte line
    for (int width = 1; width <= 70; ++width)
        for (int start = 0; start < kStarts; ++start) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", start " << start);
            constexpr int kRows = 2;
            const int srcW = 2 * width + kStarts;
            Canvas src(srcW, 2 * kRows), dst(width, kRows);
            for (int i = 0; i < srcW * 2 * kRows; ++i)
                src.Bits()[i] = static_cast<std::uint32_t>(rng());
            SetStretchBltMode(dst.dc(), HALFTONE);
            ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, width, kRows, src.dc(), start, 0, 2 * width, 2 * kRows, SRCCOPY));
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(dst.Bits()[y * width + x], StretchedPixel(src.Bits(), srcW, 2 * kRows, 0, 0, width, kRows,
                                                                        start, 0, 2 * width, 2 * kRows, true, x, y))
                        << "at " << x << "," << y;
        }
}

// Windows' results for small shrinks: BLACKONWHITE ANDs the source pixels a destination pixel
// covers, WHITEONBLACK ORs them, COLORONCOLOR keeps one of them.
TEST(GdiBlit, ShrinkingMergesThePixelsAsTheStretchModeSays)
{
    // Pixel values as 16-bit words: high byte red, low byte green.
    const auto colour = [](int word) { return RGB(word >> 8, word & 0xFF, 0x55); };
    const int row[4] = {0xFF00, 0xF0F0, 0xCCCC, 0xAAAA};
    struct Case {
        const char* what;
        int mode;        // 0: the device context's default
        bool vertical;   // the four pixels as a column, shrunk to two rows
        bool viaDib;     // drawn with StretchDIBits
        int expected[2];
    } cases[] = {
        {"default", 0, false, false, {0xF000, 0x8888}},
        {"and", BLACKONWHITE, false, false, {0xF000, 0x8888}},
        {"or", WHITEONBLACK, false, false, {0xFFF0, 0xEEEE}},
        {"and, rows", BLACKONWHITE, true, false, {0xF000, 0x8888}},
        {"or, rows", WHITEONBLACK, true, false, {0xFFF0, 0xEEEE}},
        {"default, dib", 0, false, true, {0xF000, 0x8888}},
        {"or, dib", WHITEONBLACK, false, true, {0xFFF0, 0xEEEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = c.vertical ? 1 : 4, h = c.vertical ? 4 : 1;
        Canvas src(w, h);
        std::uint32_t bits[4];
        for (int i = 0; i < 4; ++i) {
            src.Set(c.vertical ? 0 : i, c.vertical ? i : 0, colour(row[i]));
            bits[i] = 0x55u | (static_cast<std::uint32_t>(row[i] & 0xFF) << 8) | (static_cast<std::uint32_t>(row[i] >> 8) << 16);
        }
        const int dw = c.vertical ? 1 : 2, dh = c.vertical ? 2 : 1;
        Canvas dst(dw, dh);
        if (c.mode != 0)
            SetStretchBltMode(dst.dc(), c.mode);
        if (c.viaDib) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            info.bmiHeader.biHeight = -h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            ASSERT_NE(StretchDIBits(dst.dc(), 0, 0, dw, dh, 0, 0, w, h, bits, &info, DIB_RGB_COLORS,
                                    SRCCOPY),
                      0);
        } else {
            ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, dw, dh, src.dc(), 0, 0, w, h, SRCCOPY));
        }
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(dst.At(c.vertical ? 0 : k, c.vertical ? k : 0), colour(c.expected[k])) << k;
    }

    // A 2x2 block to one pixel: all four merged.
    Canvas block(2, 2);
    for (int i = 0; i < 4; ++i)
        block.Set(i % 2, i / 2, colour(row[i]));
    Canvas one(1, 1);
    StretchBlt(one.dc(), 0, 0, 1, 1, block.dc(), 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(one.At(0, 0), colour(0xFF00 & 0xF0F0 & 0xCCCC & 0xAAAA));
    SetStretchBltMode(one.dc(), WHITEONBLACK);
    StretchBlt(one.dc(), 0, 0, 1, 1, block.dc(), 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(one.At(0, 0), colour(0xFF00 | 0xF0F0 | 0xCCCC | 0xAAAA));
    SetStretchBltMode(one.dc(), COLORONCOLOR);
    StretchBlt(one.dc(), 0, 0, 1, 1, block.dc(), 0, 0, 2, 2, SRCCOPY);
    const COLORREF kept = one.At(0, 0);
    EXPECT_TRUE(kept == colour(row[0]) || kept == colour(row[1]) || kept == colour(row[2]) || kept == colour(row[3]));
}

// 32-bit rows handed to the DC land as stored, alpha and all, top-down or bottom-up, from the
// asked source column; only a picture whose alpha is zero throughout is taken as opaque.
TEST(GdiBlit, DibRowsLandAsStoredAndAllZeroAlphaIsOpaque)
{
    struct Case {
        const char* what;
        bool topDown;
        std::uint32_t alpha[6];  // the source's alpha bytes, row after row as shown
        int srcX, width;
        bool opaque;  // every alpha is zero: shown as 0xFF
    } cases[] = {
        {"top-down, opaque", true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 3, false},
        {"bottom-up, opaque", false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 3, false},
        {"top-down, no alpha", true, {}, 0, 3, true},
        {"bottom-up, no alpha", false, {}, 0, 3, true},
        {"top-down, some alpha", true, {0x00, 0x80, 0x00, 0x00, 0x00, 0x00}, 0, 3, false},
        {"bottom-up, alpha in the last row", false, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40}, 0, 3, false},
        {"from the second column", true, {0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 2, false},
    };
    constexpr int kW = 3, kH = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown row y, column x: red 16 * (3y + x) + 1.
        std::uint32_t bits[kW * kH];
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int stored = c.topDown ? y : kH - 1 - y;
                bits[stored * kW + x] =
                    (c.alpha[y * kW + x] << 24) | (static_cast<std::uint32_t>(16 * (y * kW + x) + 1) << 16) | 0x0709u;
            }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kW;
        info.bmiHeader.biHeight = c.topDown ? -kH : kH;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        Canvas dst(5, 4, kBlueC);
        const std::uint32_t untouched = dst.Bits()[0];
        ASSERT_EQ(SetDIBitsToDevice(dst.dc(), 1, 1, static_cast<DWORD>(c.width), kH, c.srcX, 0, 0, kH, bits, &info,
                                    DIB_RGB_COLORS),
                  kH);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const int sx = x - 1 + c.srcX, sy = y - 1;
                std::uint32_t expected = untouched;
                if (x >= 1 && x < 1 + c.width && sy >= 0 && sy < kH) {
                    const std::uint32_t alpha = c.opaque ? 0xFFu : c.alpha[sy * kW + sx];
                    expected = (alpha << 24) | (static_cast<std::uint32_t>(16 * (sy * kW + sx) + 1) << 16) | 0x0709u;
                }
                EXPECT_EQ(dst.Bits()[y * 5 + x], expected) << "at " << x << "," << y;
            }
    }
}

TEST(GdiBlit, TransparentBltSkipsTheKeyAndAlphaBlendMixes)
{
    Canvas src(3, 1, kMagentaC);
    src.Set(1, 0, kRedC);
    Canvas dst(6, 1, kBlueC);
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, 3, 1, kMagentaC));
    EXPECT_EQ(dst.Picture({{kBlueC, 'b'}, {kRedC, 'r'}}), "bbrrbb\n");

    Canvas a(1, 1, RGB(200, 100, 0)), b(1, 1, RGB(0, 100, 200));
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(b.dc(), 0, 0, 1, 1, a.dc(), 0, 0, 1, 1, half));
    EXPECT_EQ(b.At(0, 0), RGB(100, 100, 100));
    // A source rectangle outside the source bitmap is refused.
    EXPECT_FALSE(AlphaBlend(b.dc(), 0, 0, 1, 1, a.dc(), 0, 0, 2, 1, half));
}

TEST(GdiBlit, CopyWithinOneBitmapHandlesOverlap)
{
    Canvas c(1, 5);
    for (int y = 0; y < 5; ++y)
        c.Set(0, y, RGB(y + 1, 0, 0));
    BitBlt(c.dc(), 0, 1, 1, 4, c.dc(), 0, 0, SRCCOPY); // move down by one
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ(c.At(0, y), RGB(y, 0, 0));
    BitBlt(c.dc(), 0, 0, 1, 4, c.dc(), 0, 1, SRCCOPY); // and back up
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(c.At(0, y), RGB(y + 1, 0, 0));
}
