#include "gdi/Region.h"
#include "gdi/Surface.h"
#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace vela::ui;

namespace {

constexpr Pixel kBlack = 0xFF000000u;
constexpr Pixel kRed = 0xFFFF0000u;

// Renders a surface as rows of characters for readable failures: '.' for untouched, '#' for red.
std::string Picture(const Surface& s)
{
    std::string out;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x)
            out += s.At(x, y) == kRed ? '#' : (s.At(x, y) == 0 ? '.' : '?');
        out += '\n';
    }
    return out;
}

} // namespace

TEST(GdiTarget, DrawsAtTheOriginAndNeverOutsideTheClip)
{
    Surface surface(8, 6);
    Region clip(2, 1, 7, 5);
    clip.SubtractRect(RECT{4, 2, 5, 3});
    HDC dc = CreateTargetDC(surface, POINT{2, 1}, clip);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{-10, -10, 100, 100};
    EXPECT_TRUE(FillRect(dc, &all, red));
    EXPECT_EQ(Picture(surface), "........\n"
                                "..#####.\n"
                                "..##.##.\n"
                                "..#####.\n"
                                "..#####.\n"
                                "........\n");
    // Logical (0,0) is the device origin: a one-pixel fill lands at (2,1).
    surface.Fill(0);
    const RECT one{0, 0, 1, 1};
    FillRect(dc, &one, red);
    EXPECT_EQ(surface.At(2, 1), kRed);
    // A moved window keeps its DC: the new origin and clip apply.
    surface.Fill(0);
    ASSERT_TRUE(SetTargetDCClip(dc, POINT{0, 0}, Region(0, 0, 2, 2)));
    FillRect(dc, &all, red);
    EXPECT_EQ(Picture(surface), "##......\n"
                                "##......\n"
                                "........\n"
                                "........\n"
                                "........\n"
                                "........\n");
    ReleaseTargetDC(dc);
    EXPECT_FALSE(FillRect(dc, &all, red)); // a released DC is refused, not used
    DeleteObject(red);
}

TEST(GdiTarget, InvertedRectanglesFillNothing)
{
    Surface surface(8, 4);
    HDC dc = CreateTargetDC(surface, POINT{0, 0}, Region(0, 0, 8, 4));
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (const RECT& rect : {RECT{6, 0, 2, 4}, RECT{0, 3, 8, 1}, RECT{4, 1, 4, 3}})
        FillRect(dc, &rect, red);
    EXPECT_EQ(Picture(surface), "........\n"
                                "........\n"
                                "........\n"
                                "........\n");
    ReleaseTargetDC(dc);
    DeleteObject(red);
}

TEST(GdiTarget, ApplicationClipIsInDeviceUnitsAndSavedWithTheDc)
{
    Surface surface(10, 4);
    HDC dc = CreateTargetDC(surface, POINT{3, 0}, Region(3, 0, 10, 4));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{-10, -10, 100, 100};
    const int saved = SaveDC(dc);
    HRGN clip = CreateRectRgn(0, 0, 2, 4); // device units: surface x 3..5
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    SetViewportOrgEx(dc, 1, 0, nullptr);
    EXPECT_EQ(ExcludeClipRect(dc, 0, 1, 1, 3), COMPLEXREGION); // logical 0 is device 1
    FillRect(dc, &all, red);
    EXPECT_EQ(Picture(surface), "...##.....\n"
                                "...#......\n"
                                "...#......\n"
                                "...##.....\n");
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, -1); // logical units
    EXPECT_EQ(box.right, 1);
    ASSERT_TRUE(RestoreDC(dc, saved));
    surface.Fill(0);
    FillRect(dc, &all, red);
    EXPECT_EQ(surface.At(0, 0), 0u);
    EXPECT_EQ(surface.At(3, 0), kRed);
    EXPECT_EQ(surface.At(9, 3), kRed);
    EXPECT_FALSE(RestoreDC(dc, saved)); // already restored
    ReleaseTargetDC(dc);
    DeleteObject(clip);
    DeleteObject(red);
}

TEST(GdiTarget, PngRoundTripKeepsEveryPixel)
{
    Surface surface(37, 11);
    std::mt19937 rng(3);
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            surface.At(x, y) = kBlack | (rng() & 0xFFFFFF);
    const auto path = (std::filesystem::temp_directory_path() / "vela-gdi-roundtrip.png").string();
    ASSERT_TRUE(WritePng(surface, path));
    Surface back;
    ASSERT_TRUE(ReadPng(path, back));
    EXPECT_EQ(back, surface);
    std::filesystem::remove(path);
    EXPECT_FALSE(WritePng(surface, "/nonexistent-dir/x.png"));
    EXPECT_FALSE(ReadPng("/nonexistent-dir/x.png", back));
}

TEST(GdiTarget, SurfaceScrollAndCopyClipAtTheEdges)
{
    Surface s(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            s.At(x, y) = static_cast<Pixel>(y * 4 + x + 1);
    s.Scroll(RECT{0, 0, 4, 3}, 1, 1);
    EXPECT_EQ(s.At(1, 1), 1u);
    EXPECT_EQ(s.At(3, 2), 7u);
    EXPECT_EQ(s.At(0, 0), 1u); // uncovered pixels keep their old value
    Surface d(3, 3);
    d.CopyFrom(s, RECT{-2, -2, 10, 10}, -1, 0);
    // Source (x,y) lands at (x+1, y+2); what comes from outside the source is left alone.
    EXPECT_EQ(d.At(1, 2), s.At(0, 0));
    EXPECT_EQ(d.At(2, 2), s.At(1, 0));
    EXPECT_EQ(d.At(0, 0), 0u);
}

// A window made as another goes draws on the memory the other let go of, if it fits without
// wasting half of it; it starts cleared all the same, as fresh memory does.
TEST(GdiTarget, AMappedSurfaceTakesTheMemoryOfTheLastOneLetGoOfClearedWhenItFits)
{
    struct Case {
        int width, height;
        bool reused;
    } const cases[] = {
        {700, 500, true},
        {500, 400, true},   // smaller, more than half
        {300, 200, false},  // would leave most of it unused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Pixel* before = nullptr;
        {
            Surface gone = Surface::Mapped(700, 500);
            gone.Fill(kRed);
            before = gone.Row(0);
        }
        Surface next = Surface::Mapped(c.width, c.height);
        EXPECT_EQ(next.Row(0) == before, c.reused);
        for (int y = 0; y < next.Height(); ++y)
            for (int x = 0; x < next.Width(); ++x)
                ASSERT_EQ(next.At(x, y), 0u) << x << "," << y;
        next.Fill(kRed);
    }
}

// A surface made to be written whole (a decoded picture) has its pages in before its first write,
// cleared; whole pages only, so the heap around it is left as it is.
TEST(GdiTarget, ASurfaceMadeToBeWrittenWholeHasItsPagesInAndCleared)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (const auto& [width, height] : {std::pair{1024, 1024}, std::pair{356, 310}, std::pair{130, 130}}) {
        Surface surface;
        surface.Resize(width, height, true);
        const auto at = reinterpret_cast<std::uintptr_t>(surface.Row(0));
        const std::uintptr_t first = (at + page - 1) / page * page;
        const std::uintptr_t end = (at + std::size_t(width) * height * sizeof(Pixel)) / page * page;
        ASSERT_LT(first, end);
        std::vector<unsigned char> resident((end - first) / page);
        ASSERT_EQ(::mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
        for (std::size_t i = 0; i < resident.size(); ++i)
            ASSERT_TRUE(resident[i] & 1) << width << "x" << height << ": page " << i << " of " << resident.size();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(surface.Row(y)[x], 0u) << width << "x" << height << " at " << x << "," << y;
    }
}

TEST(GdiTarget, PagesWrittenAsideKeepTheSurfacesPixelsAndOutliveIt)
{
    Surface surface = Surface::Mapped(700, 500);
    const std::size_t perPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / sizeof(Pixel);
    const std::size_t count = 700u * 500u;
    // The writer writes each page's first pixel: drawn ones must come back as they were.
    for (std::size_t i = 0; i < count; i += perPage)
        surface.Row(0)[i] = kBlack | static_cast<Pixel>(i);
    surface.Row(0)[count - 1] = kRed;
    std::function<void()> write = surface.PagesWriter();
    ASSERT_TRUE(write);
    std::thread(write).join();
    for (std::size_t i = 0; i < count; i += perPage)
        ASSERT_EQ(surface.Row(0)[i], kBlack | static_cast<Pixel>(i)) << "pixel " << i;
    EXPECT_EQ(surface.Row(0)[count - 1], kRed);
    EXPECT_EQ(surface.Row(0)[1], 0u);

    // The window the surface belongs to may be resized or destroyed while the writer runs.
    write = surface.PagesWriter();
    surface = Surface();
    std::thread(write).join();

    EXPECT_FALSE(Surface(64, 64).PagesWriter()) << "heap memory is not the system's own";
    EXPECT_FALSE(Surface::Mapped(0, 10).PagesWriter());
}
