#include "recording/TestPattern.h"

#include <gtest/gtest.h>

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
