#include "recording/TestPattern.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace recording;

namespace {

struct Picture {
    std::vector<std::uint32_t> pixels;
    VideoFrame frame;
    Picture(int width, int height, int stride)
        : pixels(static_cast<std::size_t>(stride) * height, 0xDEADBEEFu), frame{pixels.data(), width, height, stride, 0,
                                                                                width,         height}
    {}
    // The visible pixels only: the bytes past the width of each row belong to nobody.
    std::vector<std::uint32_t> Shown() const
    {
        std::vector<std::uint32_t> shown;
        for (int y = 0; y < frame.height; ++y)
            shown.insert(shown.end(), frame.pixels + static_cast<std::size_t>(y) * frame.stride,
                         frame.pixels + static_cast<std::size_t>(y) * frame.stride + frame.width);
        return shown;
    }
};

}  // namespace

// A frame that shows the pattern of one moment, brought up to a later moment by drawing the parts
// that move, must equal the later pattern drawn whole: whatever moved and was left out would stay
// behind on the screen, and a part drawn out of its place would show there.
TEST(TestPattern, DrawingTheMovingPartsGivesThePictureDrawnWhole)
{
    const PatternLabel label{"Lobby recorder", "Entrance 3 main", 5};
    const PatternLabel longName{"A recorder whose name is wider than its small pane", "Channel 12 sub", 11};
    constexpr std::int64_t kStart = 1765537200000;  // a whole second
    struct Case {
        const char* what;
        int width, height;
        std::int64_t from, to;  // ms after kStart
        const PatternLabel* label;
        bool moves = true;  // the caption covers the whole of the smallest panes
    } cases[] = {
        {"a frame later, same tenth", 192, 108, 10, 50, &label},
        {"a frame later, the clock moves", 192, 108, 80, 120, &label},
        {"a frame at the full-HD grid's size", 640, 360, 1000, 1040, &label},
        {"far apart: the band wraps", 192, 108, 0, 2937, &label},
        {"the bar wraps past the right edge", 96, 54, 720, 800, &label},
        {"caption wider than the pane", 64, 48, 300, 340, &longName},
        {"tiny", 3, 2, 40, 80, &label, false},
        {"one pixel", 1, 1, 0, 40, &label, false},
        {"scaled caption", 800, 450, 5, 45, &label},
        {"back in time", 192, 108, 400, 360, &label},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int padding : {0, 7}) {
            Picture frame(c.width, c.height, c.width + padding), later(c.width, c.height, c.width);
            RenderTestPattern(frame.frame, *c.label, kStart + c.from);
            RenderTestPattern(later.frame, *c.label, kStart + c.to);
            if (c.moves) {
                ASSERT_NE(frame.Shown(), later.Shown()) << "the case shows no movement";
            }
            UpdateTestPattern(frame.frame, *c.label, kStart + c.from, kStart + c.to);
            EXPECT_EQ(frame.Shown(), later.Shown()) << "padding " << padding;
        }
    }
}

// A stream brings its pane's picture up to date frame after frame: over a whole turn of the band
// and the bar, each crosses the caption and the clock ticks; every frame must be the one drawn whole.
TEST(TestPattern, AStreamsFramesDrawnPartByPartStayThePictureDrawnWhole)
{
    const PatternLabel label{"Lobby recorder", "Entrance 3 main", 5};
    constexpr std::int64_t kStart = 1765537200000;
    for (const auto& [width, height] : {std::pair{192, 108}, std::pair{480, 270}}) {
        SCOPED_TRACE(width);
        Picture frame(width, height, width + 3), whole(width, height, width);
        RenderTestPattern(frame.frame, label, kStart);
        for (std::int64_t t = 40; t <= 8000; t += 40) {
            UpdateTestPattern(frame.frame, label, kStart + t - 40, kStart + t);
            RenderTestPattern(whole.frame, label, kStart + t);
            ASSERT_EQ(frame.Shown(), whole.Shown()) << "at " << t << " ms";
        }
    }
}

// The clock is written digit by digit: it must read as the formatted print of the local time does,
// for the years of four digits and past them on either side, tenths included.
TEST(TestPattern, ClockTextReadsTheLocalTimeToTheTenth)
{
    const auto printed = [](std::int64_t unixMs) {
        std::tm local{};
        EXPECT_TRUE(PlatformLocalTime(static_cast<std::time_t>(unixMs / 1000), &local));
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(unixMs % 1000 / 100));
        return std::string(text);
    };
    std::vector<std::int64_t> times = {
        0,                // the first moment
        99, 100, 999,     // the tenth's edges
        -1, -150,         // before 1970: a negative tenth
        -86400000LL * 365 * 1500,  // a year of three digits
        1765700000000,    // today
        1765700059999,    // the last tenth of a minute
        253402300799900,  // the last tenth of 9999 (UTC)
        253402300800000,  // a year of five digits
    };
    std::mt19937_64 rng(11);
    for (int i = 0; i < 2000; ++i)
        times.push_back(static_cast<std::int64_t>(rng() % 253402300800000ULL));
    for (std::int64_t t : times) {
        char text[kClockTextSize];
        EXPECT_EQ(std::string(ClockText(t, text)), printed(t)) << "at " << t;
    }
}
