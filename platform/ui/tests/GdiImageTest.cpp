#include "GdiTestSupport.h"
#include "win/ImageList.h"
#include "win/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An .ico with one 24-bit image of size n: red, with its left half transparent by the AND mask.
std::vector<std::uint8_t> MakeIcon(int n)
{
    const int stride = ((n * 24 + 31) / 32) * 4, maskStride = ((n + 31) / 32) * 4;
    const std::uint32_t size = 40 + stride * n + maskStride * n;
    std::vector<std::uint8_t> v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, 1);
    v.push_back(n);
    v.push_back(n);
    v.push_back(0);
    v.push_back(0);
    Put16(v, 1);
    Put16(v, 24);
    Put32(v, size);
    Put32(v, 22);
    Put32(v, 40);
    Put32(v, n);
    Put32(v, 2 * n);
    Put16(v, 1);
    Put16(v, 24);
    for (int i = 0; i < 6; ++i)
        Put32(v, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < stride; ++x)
            v.push_back(x % 3 == 2 && x < n * 3 ? 255 : 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < maskStride; ++x) {
            std::uint8_t bits = 0;
            for (int b = 0; b < 8; ++b)
                if (x * 8 + b < n / 2)
                    bits |= 0x80 >> b;
            v.push_back(bits);
        }
    return v;
}

} // namespace

TEST(GdiImage, IconFileLoadsAtItsOwnSizeAndDrawsThroughItsMask)
{
    const auto path = std::filesystem::temp_directory_path() / "vela-test.ico";
    const auto bytes = MakeIcon(16);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    HICON icon = static_cast<HICON>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObject(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    Canvas c(20, 20, kBlueC);
    ASSERT_TRUE(DrawIconEx(c.dc(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(3, 5), kBlueC);  // left half: transparent
    EXPECT_EQ(c.At(12, 5), kRedC);  // right half: the image
    EXPECT_EQ(c.At(19, 19), kBlueC); // outside
    // Asked for 32x32, it is scaled.
    HICON big = static_cast<HICON>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    ASSERT_NE(big, nullptr);
    Canvas c2(32, 32, kBlueC);
    DrawIcon(c2.dc(), 0, 0, big);
    EXPECT_EQ(c2.At(4, 4), kBlueC);
    EXPECT_EQ(c2.At(28, 28), kRedC);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyIcon(big));
    EXPECT_FALSE(DestroyIcon(icon));
    // Damaged icon files are refused.
    for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(21), std::size_t(60), bytes.size() - 70}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), n);
        EXPECT_EQ(LoadImage(nullptr, path.wstring().c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << n;
    }
    std::filesystem::remove(path);
}

TEST(GdiImage, SharedResourceIconsAreReadOnceAndOutliveDestroyIcon)
{
    const auto path = std::filesystem::temp_directory_path() / ("vela-shared-" + std::to_string(::getpid()) + ".ico");
    const auto bytes = MakeIcon(16);
    auto write = [&] {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    write();
    constexpr UINT kIcon = 64001, kOther = 64002;
    RegisterImageResource(RT_ICON, kIcon, path.wstring());
    RegisterImageResource(RT_ICON, kOther, path.wstring());
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(kIcon));
    ASSERT_NE(icon, nullptr);
    // Asked again, by number or by "#number", after a DestroyIcon too: the same handle, without
    // reading the file again.
    std::filesystem::remove(path);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kIcon)), icon);
    EXPECT_EQ(LoadIconW(nullptr, L"#64001"), icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kIcon)), icon);
    Canvas c(16, 16, kBlueC);
    ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(12, 5), kRedC);
    // Each resource has its own handle, and one that failed to load is tried again.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kOther)), nullptr);
    write();
    HICON other = LoadIconW(nullptr, MAKEINTRESOURCEW(kOther));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, icon);
    // Without LR_SHARED each load is a handle of its own, which DestroyIcon ends.
    HICON own = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCEW(kOther), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, other);
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_FALSE(DestroyIcon(own));
    std::filesystem::remove(path);
}

// A 32-bit image with alpha, drawn over a green canvas: where it lands, at its own size or
// stretched, clipped by the canvas's edge, over the list's background or shaded as selected.
TEST(GdiImage, ImageListDrawsAlphaImagesPlacedScaledClippedAndOverTheirBackground)
{
    // R opaque red, h red at alpha 128, B opaque blue, the rest clear.
    constexpr std::uint32_t R = 0xFFFF0000u, h = 0x80FF0000u, B = 0xFF0000FFu, o = 0;
    const std::uint32_t image[4][4] = {{R, R, o, o}, {R, h, o, o}, {o, o, B, B}, {o, o, B, B}};
    Canvas strip(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            strip.Bits()[y * 4 + x] = image[y][x];
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(strip.bitmap(), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_EQ(ImageList_Add(list, copy, nullptr), 0);
    constexpr COLORREF kGreenC = RGB(0, 255, 0);
    // Half red over green and over white, each channel rounded.
    constexpr COLORREF kHalfOnGreen = RGB(128, 127, 0), kHalfOnWhite = RGB(255, 127, 127);
    struct Case {
        const char* what;
        int size;  // the canvas's
        int x, y, dx, dy;
        COLORREF background;
        UINT style;
        const char* picture;
    };
    const Case cases[] = {
        {"own size, placed", 6, 1, 1, 0, 0, CLR_NONE, ILD_TRANSPARENT,
         "......\n.RR...\n.Rh...\n...BB.\n...BB.\n......\n"},
        {"stretched twice", 8, 0, 0, 8, 8, CLR_NONE, ILD_TRANSPARENT,
         "RRRR....\nRRRR....\nRRhh....\nRRhh....\n....BBBB\n....BBBB\n....BBBB\n....BBBB\n"},
        {"clipped at the top left", 4, -1, -1, 0, 0, CLR_NONE, ILD_TRANSPARENT, "h...\n.BB.\n.BB.\n....\n"},
        {"over the background given", 4, 0, 0, 0, 0, kWhiteC, ILD_NORMAL, "RRww\nRHww\nwwBB\nwwBB\n"},
        {"selected: clear pixels stay clear", 4, 0, 0, 0, 0, CLR_NONE, ILD_TRANSPARENT | ILD_BLEND50,
         "??..\n??..\n..??\n..??\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas out(c.size, c.size, kGreenC);
        ASSERT_TRUE(ImageList_DrawEx(list, 0, out.dc(), c.x, c.y, c.dx, c.dy, c.background, CLR_DEFAULT, c.style));
        EXPECT_EQ(out.Picture({{kGreenC, '.'},
                               {kRedC, 'R'},
                               {kBlueC, 'B'},
                               {kHalfOnGreen, 'h'},
                               {kWhiteC, 'w'},
                               {kHalfOnWhite, 'H'}}),
                  c.picture);
    }
    ImageList_Destroy(list);
    DeleteObject(copy);
}

TEST(GdiImage, ImageListSplitsStripsAndDrawsMaskedImages)
{
    // A strip of three 4x4 images: red, magenta (the key) with a blue centre, and blue.
    Canvas strip(12, 4, kRedC);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 12; ++x)
            strip.Set(x, y, x < 8 ? kMagentaC : kBlueC);
    strip.Set(5, 1, kBlueC);
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 3, 1);
    ASSERT_NE(list, nullptr);
    // A bitmap cannot stay selected while it is split, as on Windows it need not be; copy it.
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(strip.bitmap(), IMAGE_BITMAP, 0, 0, 0));
    EXPECT_EQ(ImageList_AddMasked(list, copy, kMagentaC), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    Canvas out(4, 4, kWhiteC);
    ASSERT_TRUE(ImageList_Draw(list, 1, out.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(out.Picture({{kWhiteC, '.'}, {kBlueC, 'b'}}), "....\n"
                                                            ".b..\n"
                                                            "....\n"
                                                            "....\n");
    EXPECT_FALSE(ImageList_Draw(list, 3, out.dc(), 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    ImageList_Draw(list, 1, out.dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(out.At(3, 3), kBlueC);
    // Drag images: the list handed out lives until the drag ends.
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 1, 1));
    POINT hot{};
    HIMAGELIST drag = ImageList_GetDragImage(nullptr, &hot);
    EXPECT_NE(drag, nullptr);
    EXPECT_EQ(hot.x, 1);
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetImageCount(drag), 0);
    ImageList_Destroy(list);
    DeleteObject(copy);
}
