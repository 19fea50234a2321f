// The queue between the GUI thread and the display server's thread, without a server.

#include "backend/PresentQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using vela::ui::AddDirtyRect;
using vela::ui::Pixel;
using vela::ui::PresentQueue;
using vela::ui::PresentWork;
using vela::ui::Surface;
using vela::ui::TopLevelInfo;

namespace {

HWND Handle(int n)
{
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x1000 + n));
}

struct ShownWindow {
    Surface surface;
    TopLevelInfo info;
    ShownWindow(int n, int width, int height) : surface(width, height)
    {
        info.hwnd = Handle(n);
        info.visible = true;
        info.screenRect = RECT{0, 0, width, height};
        info.surface = &surface;
    }
};

auto Always = [](HWND) { return true; };

// A moment at which a window just shown no longer waits for its first drawing.
std::chrono::steady_clock::time_point AfterHold()
{
    return std::chrono::steady_clock::now() + PresentQueue::kDrawingHold * 2;
}

long long AreaOf(const std::vector<RECT>& rects)
{
    long long sum = 0;
    for (const RECT& r : rects)
        sum += (long long)(r.right - r.left) * (r.bottom - r.top);
    return sum;
}

bool Covered(const std::vector<RECT>& rects, int x, int y)
{
    return std::any_of(rects.begin(), rects.end(),
        [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

} // namespace

TEST(PresentQueue, CoalescesRectanglesWithoutLosingAnyPixel)
{
    struct Case {
        const char* name;
        std::vector<RECT> added;
        std::size_t maxCount;   // at most this many rectangles come out
        long long maxArea;      // covering at most this many pixels
    };
    const Case cases[] = {
        {"a repeat is dropped", {{0, 0, 10, 10}, {0, 0, 10, 10}}, 1, 100},
        {"a covered one is dropped", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 1, 10000},
        {"a covering one swallows", {{10, 10, 20, 20}, {30, 30, 40, 40}, {0, 0, 100, 100}}, 1, 10000},
        {"neighbours side by side merge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, 200},
        {"far apart stay apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, 2, 200},
        {"overlapping mostly merge", {{0, 0, 100, 10}, {0, 5, 100, 15}}, 1, 1500},
    };
    for (const Case& c : cases) {
        std::vector<RECT> rects;
        for (const RECT& r : c.added)
            AddDirtyRect(rects, r);
        EXPECT_LE(rects.size(), c.maxCount) << c.name;
        EXPECT_LE(AreaOf(rects), c.maxArea) << c.name;
        for (const RECT& r : c.added)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ASSERT_TRUE(Covered(rects, x, y)) << c.name << " lost " << x << "," << y;
    }
}

TEST(PresentQueue, ManySmallRectanglesAreMergedDownToTheLimitWithoutCoveringTheWholeWindow)
{
    // 64 squares of 32x32 spread over a full-HD window, as 64 small paints.
    std::vector<RECT> rects;
    for (int i = 0; i < 64; ++i) {
        const int x = (i % 8) * 240;
        const int y = (i / 8) * 135;
        AddDirtyRect(rects, RECT{x, y, x + 32, y + 32});
    }
    ASSERT_LE(rects.size(), PresentQueue::kMaxRects);
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(Covered(rects, (i % 8) * 240 + 16, (i / 8) * 135 + 16)) << i;
    EXPECT_LT(AreaOf(rects), 1920LL * 1080 / 4) << "merged with their neighbours, not into one bounding box";
}

TEST(PresentQueue, PixelsAreCopiedWhenPaintedAndShownFromTheCopy)
{
    ShownWindow w(1, 40, 30);
    PresentQueue queue;
    queue.Update(w.info);
    auto first = queue.Take(Always, AfterHold());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].stateChanged);
    ASSERT_EQ(first[0].dirty.size(), 1u);
    EXPECT_EQ(first[0].dirty[0].right, 40);

    queue.Returned(w.info.hwnd, first[0].loan);

    w.surface.FillRect(RECT{5, 5, 10, 10}, 0xFF112233);
    queue.Pixels(w.info, RECT{5, 5, 10, 10});
    // Painting on after the hand-over does not reach the frame until handed over again.
    w.surface.FillRect(RECT{20, 20, 25, 25}, 0xFF445566);
    auto second = queue.Take(Always);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0].stateChanged);
    ASSERT_EQ(second[0].dirty.size(), 1u);
    EXPECT_EQ(second[0].frame, first[0].frame) << "pixels given back are written in place";
    EXPECT_EQ(second[0].frame->pixels.At(7, 7), 0xFF112233u);
    EXPECT_EQ(second[0].frame->pixels.At(22, 22), 0u);
    queue.Returned(w.info.hwnd, second[0].loan);

    // An expose shows the kept pixels again without the GUI thread.
    queue.Reshow(w.info.hwnd, RECT{0, 0, 100, 100});
    auto third = queue.Take(Always);
    ASSERT_EQ(third.size(), 1u);
    ASSERT_EQ(third[0].dirty.size(), 1u);
    EXPECT_EQ(third[0].dirty[0].right, 40) << "clipped to the window";
    EXPECT_TRUE(queue.Take(Always).empty());
}

// Whether frame holds exactly the surface's pixels.
bool SameAs(const vela::ui::FrameBuffer& frame, const Surface& surface)
{
    return frame.pixels.Width() == surface.Width() && frame.pixels.Height() == surface.Height() &&
           std::equal(frame.pixels.Row(0), frame.pixels.Row(0) + surface.Width() * surface.Height(), surface.Row(0));
}

TEST(PresentQueue, LentPixelsAreNotWrittenUntilReturnedAndAPaintOverThemGoesToTheOtherFrame)
{
    ShownWindow w(1, 40, 30);
    PresentQueue queue;
    queue.Update(w.info);
    auto first = queue.Take(Always, AfterHold());  // the whole window lent, as for a server still reading it
    ASSERT_EQ(first.size(), 1u);
    const auto frameA = first[0].frame;

    const RECT a{0, 0, 10, 10};
    w.surface.FillRect(a, 0xFFFF0000);
    queue.Pixels(w.info, a);
    EXPECT_EQ(frameA->pixels.At(5, 5), 0u) << "lent pixels were written";
    EXPECT_TRUE(queue.Take(Always).empty()) << "nothing more is lent while a loan is out";

    queue.Returned(w.info.hwnd, first[0].loan);
    auto second = queue.Take(Always);
    ASSERT_EQ(second.size(), 1u);
    const auto frameB = second[0].frame;
    ASSERT_NE(frameB, frameA);
    EXPECT_TRUE(SameAs(*frameB, w.surface)) << "the other frame is brought up to date before it is shown";
    ASSERT_EQ(second[0].dirty.size(), 1u);
    EXPECT_EQ(second[0].dirty[0].right, 10);

    // A paint beside the lent rectangle goes into the same frame, shown once the loan is back.
    const RECT b{20, 20, 30, 30};
    w.surface.FillRect(b, 0xFF00FF00);
    queue.Pixels(w.info, b);
    EXPECT_EQ(frameB->pixels.At(25, 25), 0xFF00FF00u);
    EXPECT_TRUE(queue.Take(Always).empty());

    // Over the lent rectangle again: frame A takes it, with b and everything else it missed.
    w.surface.FillRect(a, 0xFF0000FF);
    queue.Pixels(w.info, a);
    EXPECT_EQ(frameB->pixels.At(5, 5), 0xFFFF0000u) << "lent pixels were written";
    EXPECT_TRUE(SameAs(*frameA, w.surface));
    EXPECT_TRUE(queue.Take(Always).empty());
    queue.Returned(w.info.hwnd, second[0].loan);
    auto third = queue.Take(Always);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].frame, frameA);
    EXPECT_TRUE(Covered(third[0].dirty, 5, 5));
    EXPECT_TRUE(Covered(third[0].dirty, 25, 25));
}

// Once drawn on, the window's surface is its frame buffer: presents copy nothing, what is being
// drawn is not lent, and a drawing over lent pixels moves the surface to the other frame first.
TEST(PresentQueue, ASurfaceDrawnOnIsTheFrameAndMovesOffLentPixelsBeforeTheyAreDrawnOn)
{
    ShownWindow w(1, 40, 30);
    w.surface.Fill(0xFF101010);
    PresentQueue queue;
    queue.Update(w.info);
    auto shown = queue.Take(Always, AfterHold());
    ASSERT_EQ(shown.size(), 1u);
    queue.Returned(w.info.hwnd, shown[0].loan);
    const auto frameA = shown[0].frame;

    const RECT a{0, 0, 10, 10};
    queue.Drawing(w.info.hwnd, w.surface, a);
    EXPECT_EQ(w.surface.Row(0), frameA->pixels.Row(0)) << "the surface draws straight into the frame";
    EXPECT_EQ(w.surface.At(20, 20), 0xFF101010u) << "with its pixels";
    w.surface.FillRect(a, 0xFFFF0000);
    queue.Pixels(w.info, a);
    EXPECT_TRUE(queue.Take(Always).empty()) << "pixels still being drawn are not lent";
    EXPECT_TRUE(queue.HeldForDrawing());
    queue.Drawn(w.info.hwnd);
    auto first = queue.Take(Always);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].frame, frameA);
    EXPECT_TRUE(Covered(first[0].dirty, 5, 5));

    // Beside the lent pixels: drawn in place.
    const RECT b{20, 20, 30, 30};
    queue.Drawing(w.info.hwnd, w.surface, b);
    EXPECT_EQ(w.surface.Row(0), frameA->pixels.Row(0));
    w.surface.FillRect(b, 0xFF00FF00);
    queue.Pixels(w.info, b);
    queue.Drawn(w.info.hwnd);

    // Over them: the surface moves to frame B, which holds the same pixels, and A keeps its own.
    const Surface before = w.surface;
    queue.Drawing(w.info.hwnd, w.surface, a);
    ASSERT_NE(w.surface.Row(0), frameA->pixels.Row(0));
    EXPECT_TRUE(w.surface == before) << "frame B was brought up to date";
    w.surface.FillRect(a, 0xFF0000FF);
    EXPECT_EQ(frameA->pixels.At(5, 5), 0xFFFF0000u) << "lent pixels were written";
    queue.Pixels(w.info, a);
    queue.Drawn(w.info.hwnd);
    EXPECT_TRUE(queue.Take(Always).empty()) << "one loan at a time";
    queue.Returned(w.info.hwnd, first[0].loan);
    auto second = queue.Take(Always);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].frame->pixels.Row(0), w.surface.Row(0));
    EXPECT_TRUE(Covered(second[0].dirty, 5, 5));
    EXPECT_TRUE(Covered(second[0].dirty, 25, 25));
    queue.Returned(w.info.hwnd, second[0].loan);

    // A drawing left open (a device context kept) holds its pixels back only for a while.
    queue.Drawing(w.info.hwnd, w.surface, b);
    queue.Pixels(w.info, b);
    EXPECT_TRUE(queue.Take(Always).empty());
    EXPECT_EQ(queue.Take(Always, std::chrono::steady_clock::now() + PresentQueue::kDrawingHold * 2).size(), 1u);
}

// The frame a surface draws into stays as long as the surface, also when the backend and its
// queue go first (a backend replaced while windows are shown).
TEST(PresentQueue, ASurfaceKeepsItsFrameAfterTheQueueIsGone)
{
    struct CountedFrame final : vela::ui::FrameBuffer {
        int* alive;
        CountedFrame(int width, int height, int* count) : alive(count)
        {
            pixels = Surface(width, height);
            ++*alive;
        }
        ~CountedFrame() override { --*alive; }
    };
    int alive = 0;
    ShownWindow w(1, 40, 30);
    {
        PresentQueue queue(
            [&](int width, int height) { return std::make_shared<CountedFrame>(width, height, &alive); });
        queue.Update(w.info);
        queue.Drawing(w.info.hwnd, w.surface, RECT{0, 0, 5, 5});
        queue.Drawn(w.info.hwnd);
        (void)queue.Take(Always);
    }
    EXPECT_EQ(alive, 1) << "the surface's frame went with the queue";
    w.surface.FillRect(RECT{0, 0, 40, 30}, 0xFF123456);
    EXPECT_EQ(w.surface.At(39, 29), 0xFF123456u);
    w.surface.Resize(10, 10);
    EXPECT_EQ(alive, 0) << "and goes with the surface";
}

// A window shown, or given a new size, is about to be painted: its frame is shown once painted,
// not before, so that the paint finds it not lent and needs no second frame. A window that does
// not draw is shown as it is after a while.
TEST(PresentQueue, AWindowShownOrResizedIsShownOnceDrawnFromOneFrame)
{
    struct Case {
        const char* what;
        bool resized;  // shown first, then given a new size
        bool draws;
    };
    for (const Case& c : {Case{"shown, then drawn", false, true}, Case{"shown, never drawn", false, false},
                          Case{"resized, then drawn", true, true}, Case{"resized, never drawn", true, false}}) {
        SCOPED_TRACE(c.what);
        int frames = 0;
        ShownWindow w(1, 40, 30);
        w.surface.Fill(0xFF101010);
        PresentQueue queue([&](int width, int height) {
            ++frames;
            return vela::ui::AllocateHeapFrame(width, height);
        });
        queue.Update(w.info);
        if (c.resized) {
            auto before = queue.Take(Always, AfterHold());
            ASSERT_EQ(before.size(), 1u);
            queue.Returned(w.info.hwnd, before[0].loan);
            w.surface.Resize(50, 20);
            w.surface.Fill(0xFF202020);
            w.info.screenRect = RECT{0, 0, 50, 20};
            frames = 0;
            queue.Update(w.info);
        }
        auto waiting = queue.Take(Always);
        for (const PresentWork& work : waiting)
            EXPECT_TRUE(work.dirty.empty()) << "shown before the window drew";
        EXPECT_TRUE(queue.HeldForDrawing()) << "the server thread would not look again";

        const Pixel old = w.surface.At(1, 1);
        if (c.draws) {
            const RECT r{0, 0, 10, 10};
            queue.Drawing(w.info.hwnd, w.surface, r);
            w.surface.FillRect(r, 0xFFFF0000);
            queue.Pixels(w.info, r);
            queue.Drawn(w.info.hwnd);
        }
        auto shown = queue.Take(Always, c.draws ? std::chrono::steady_clock::now() : AfterHold());
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_TRUE(shown[0].frame);
        EXPECT_EQ(AreaOf(shown[0].dirty), (long long)w.surface.Width() * w.surface.Height()) << "shown whole";
        EXPECT_EQ(shown[0].frame->pixels.At(5, 5), c.draws ? 0xFFFF0000u : old);
        EXPECT_EQ(shown[0].frame->pixels.At(w.surface.Width() - 1, w.surface.Height() - 1), old);
        if (c.draws) {
            EXPECT_EQ(shown[0].frame->pixels.Row(0), w.surface.Row(0)) << "the surface draws in the frame shown";
        }
        EXPECT_EQ(frames, 1);
    }
}

// A window's surface made by the queue is the frame the window is shown from: its show, its
// drawings and its presents make no other frame and copy nothing; a new size is a new surface,
// which takes the place of the old frame.
TEST(PresentQueue, AWindowSurfaceOfTheQueueIsShownFromItsOwnMemory)
{
    int frames = 0;
    PresentQueue queue([&](int width, int height) {
        ++frames;
        return vela::ui::AllocateHeapFrame(width, height);
    });
    ShownWindow w(1, 1, 1);
    w.surface = queue.NewSurface(40, 30);
    w.info.screenRect = RECT{0, 0, 40, 30};
    w.surface.Fill(0xFF303030);  // drawn before it is shown
    const Pixel* memory = w.surface.Row(0);
    queue.Update(w.info);
    auto shown = queue.Take(Always, AfterHold());
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].frame);
    EXPECT_EQ(shown[0].frame->pixels.Row(0), memory) << "shown from the surface's own memory";
    EXPECT_EQ(AreaOf(shown[0].dirty), 40 * 30);
    queue.Returned(w.info.hwnd, shown[0].loan);

    const RECT r{2, 2, 8, 8};
    queue.Drawing(w.info.hwnd, w.surface, r);
    EXPECT_EQ(w.surface.Row(0), memory) << "drawn where it is";
    w.surface.FillRect(r, 0xFF00FF00);
    queue.Pixels(w.info, r);
    queue.Drawn(w.info.hwnd);
    auto drawn = queue.Take(Always);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].frame, shown[0].frame);
    EXPECT_EQ(drawn[0].frame->pixels.At(4, 4), 0xFF00FF00u);
    EXPECT_EQ(frames, 1);
    queue.Returned(w.info.hwnd, drawn[0].loan);

    // A new size: the window's new surface, drawn on before the window is told, is its frame.
    w.surface = queue.NewSurface(50, 20);
    w.info.screenRect = RECT{0, 0, 50, 20};
    const RECT all{0, 0, 50, 20};
    queue.Drawing(w.info.hwnd, w.surface, all);
    w.surface.Fill(0xFF0000FF);
    queue.Pixels(w.info, all);
    queue.Drawn(w.info.hwnd);
    queue.Update(w.info);
    auto resized = queue.Take(Always);
    ASSERT_EQ(resized.size(), 1u);
    ASSERT_TRUE(resized[0].frame);
    EXPECT_EQ(resized[0].frame->pixels.Row(0), w.surface.Row(0));
    EXPECT_EQ(AreaOf(resized[0].dirty), 50 * 20) << "a new frame is shown whole";
    ASSERT_EQ(resized[0].retired.size(), 1u);
    EXPECT_EQ(resized[0].retired[0], shown[0].frame);
    EXPECT_EQ(frames, 2);
}

TEST(PresentQueue, WindowsComeOutInTheOrderTheyFirstChanged)
{
    ShownWindow a(1, 10, 10), b(2, 10, 10), c(3, 10, 10);
    PresentQueue queue;
    queue.Update(c.info);
    queue.Update(a.info);
    queue.Update(b.info);
    queue.Pixels(c.info, RECT{0, 0, 2, 2});
    auto work = queue.Take(Always);
    ASSERT_EQ(work.size(), 3u);
    EXPECT_EQ(work[0].hwnd, c.info.hwnd);
    EXPECT_EQ(work[1].hwnd, a.info.hwnd);
    EXPECT_EQ(work[2].hwnd, b.info.hwnd);
}

// The work comes in the order the windows first changed, the raises in the order they were asked:
// a window with pixels waiting that is raised after another ends above it.
TEST(PresentQueue, RaisesComeInTheOrderAsked)
{
    ShownWindow a(1, 10, 10), b(2, 10, 10), c(3, 10, 10);
    PresentQueue queue;
    for (ShownWindow* w : {&a, &b, &c})
        queue.Update(w->info);
    queue.Take(Always, AfterHold());
    queue.Pixels(a.info, RECT{0, 0, 2, 2});
    queue.Raise(c.info.hwnd);
    queue.Raise(b.info.hwnd);
    queue.Raise(a.info.hwnd);
    auto work = queue.Take(Always);
    ASSERT_EQ(work.size(), 3u);
    ASSERT_EQ(work[0].hwnd, a.info.hwnd) << "first changed";
    std::sort(work.begin(), work.end(),
              [](const PresentWork& x, const PresentWork& y) { return x.raiseOrder < y.raiseOrder; });
    for (const PresentWork& w : work)
        EXPECT_TRUE(w.raise);
    EXPECT_EQ(work[0].hwnd, c.info.hwnd);
    EXPECT_EQ(work[1].hwnd, b.info.hwnd);
    EXPECT_EQ(work[2].hwnd, a.info.hwnd);
}

TEST(PresentQueue, PixelsOfAWindowNotReadyWaitAndKeepComing)
{
    ShownWindow a(1, 10, 10), b(2, 10, 10);
    int wakes = 0;
    PresentQueue queue(vela::ui::AllocateHeapFrame, [&] { ++wakes; });
    queue.Update(a.info);
    EXPECT_EQ(wakes, 1);
    queue.Update(b.info);
    EXPECT_EQ(wakes, 1) << "one wake until the queue is next looked at";
    auto held = queue.Take([&](HWND h) { return h != a.info.hwnd; }, AfterHold());
    ASSERT_EQ(held.size(), 2u);
    EXPECT_TRUE(held[0].dirty.empty()) << "a is not on the screen yet: its state goes, its pixels wait";
    EXPECT_FALSE(held[1].dirty.empty());
    queue.Returned(b.info.hwnd, held[1].loan);
    queue.Pixels(b.info, RECT{0, 0, 1, 1});
    EXPECT_EQ(wakes, 2) << "new work wakes the server thread although a's pixels still wait";
    auto later = queue.Take(Always);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].hwnd, a.info.hwnd);
    EXPECT_FALSE(later[0].dirty.empty());
}

TEST(PresentQueue, AWindowDestroyedWithPresentsPendingDropsThem)
{
    ShownWindow a(1, 10, 10);
    PresentQueue queue;
    queue.Update(a.info);
    auto shown = queue.Take(Always, AfterHold());  // still lent when the window goes
    queue.Pixels(a.info, RECT{0, 0, 5, 5});
    queue.Raise(a.info.hwnd);
    queue.Destroy(a.info.hwnd);
    auto work = queue.Take(Always);
    ASSERT_EQ(work.size(), 1u);
    EXPECT_TRUE(work[0].destroyed);
    EXPECT_TRUE(work[0].dirty.empty());
    EXPECT_FALSE(work[0].frame);
    ASSERT_EQ(work[0].retired.size(), 2u) << "both frames go to the server thread to be let go of";
    EXPECT_TRUE(work[0].retired[0] == shown[0].frame || work[0].retired[1] == shown[0].frame);
    // Late paints and returns of the gone window are ignored, and its handle can be used again.
    queue.Pixels(a.info, RECT{0, 0, 5, 5});
    queue.Reshow(a.info.hwnd, RECT{0, 0, 5, 5});
    queue.Returned(a.info.hwnd, shown[0].loan);
    EXPECT_TRUE(queue.Take(Always).empty());
    queue.Update(a.info);
    auto again = queue.Take(Always, AfterHold());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].stateChanged);
    EXPECT_NE(again[0].frame, shown[0].frame);
}

TEST(PresentQueue, AResizedWindowGetsANewFrameShownWhole)
{
    ShownWindow a(1, 10, 10);
    PresentQueue queue;
    queue.Update(a.info);
    auto first = queue.Take(Always, AfterHold());
    a.surface.Resize(20, 15);
    a.info.screenRect = RECT{0, 0, 20, 15};
    queue.Pixels(a.info, RECT{1, 1, 2, 2});
    auto second = queue.Take(Always);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].frame, first[0].frame);
    ASSERT_EQ(second[0].retired.size(), 1u);
    EXPECT_EQ(second[0].retired[0], first[0].frame);
    // The old frame's loan comes back late and touches nothing of the new one.
    queue.Returned(a.info.hwnd, first[0].loan);
    EXPECT_EQ(second[0].frame->pixels.Width(), 20);
    ASSERT_EQ(second[0].dirty.size(), 1u);
    EXPECT_EQ(second[0].dirty[0].right, 20);
    EXPECT_EQ(second[0].dirty[0].bottom, 15);
}

TEST(PresentQueue, AHiddenWindowNeverShownIsNotSent)
{
    ShownWindow a(1, 10, 10);
    a.info.visible = false;
    PresentQueue queue;
    queue.Update(a.info);
    EXPECT_TRUE(queue.Take(Always).empty());
}
