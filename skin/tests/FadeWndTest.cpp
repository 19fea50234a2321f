/*
 * Checks a blend of pixels towards grey and the window that plays it in ten steps over a snapshot
 * of all monitors. Direct works out the blend in plain arithmetic as the reference for random
 * pixels, while Faded runs the real function on a single pixel. The window tests replace the clock
 * and the monitors, and each Step lets 500 ms pass and pumps the messages, so that one timer tick
 * is handled per call.
 */
#include "FadeWnd.h"
#include "ProcessListTestSupport.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using vela::automation::Session;

struct Bgr {
    int b, g, r;
};

// Mixes each channel with the mean of all three, cuts off the fraction and clamps to a byte. Pure
// red at 50 has the grey 255 / 3 = 85, so red becomes 42.5 + 127.5 = 170 and the other two 42.5,
// cut to 42.
Bgr Direct(Bgr in, int percentage)
{
    const double c = percentage / 100.0;
    const int grey = (in.r + in.g + in.b) / 3;
    auto channel = [&](int x) { return std::clamp(static_cast<int>(std::trunc(grey * c + x * (1 - c))), 0, 255); };
    return Bgr{channel(in.b), channel(in.g), channel(in.r)};
}

Bgr Faded(Bgr in, int percentage)
{
    // The bytes lie in the order blue, green, red. The fourth starts as a value other than 0, so
    // that the check below notices if it is left alone.
    std::uint8_t p[4] = {static_cast<std::uint8_t>(in.b), static_cast<std::uint8_t>(in.g),
                         static_cast<std::uint8_t>(in.r), 0x77};
    FadePixels(p, 1, percentage);
    EXPECT_EQ(p[3], 0) << "the fourth byte is cleared";
    return Bgr{p[0], p[1], p[2]};
}

} // namespace

TEST(FadePixels, EveryPixelFollowsTheFormula)
{
    struct Case {
        Bgr in;
        int percentage;
        Bgr out;
    };
    // In the last row the grey is (10 + 200 + 90) / 3 = 100, so at 10 per cent blue becomes 100 x
    // 0.1 + 10 x 0.9 = 19.
    const Case corners[] = {
        {{0, 0, 255}, 50, {42, 42, 170}},
        {{0, 0, 255}, 100, {85, 85, 85}},
        {{0, 0, 255}, 0, {0, 0, 255}},
        {{255, 255, 255}, 70, {255, 255, 255}},
        {{0, 0, 0}, 30, {0, 0, 0}},
        {{1, 2, 255}, 100, {86, 86, 86}},
        {{10, 200, 90}, 10, {19, 190, 91}},
    };
    for (const Case& c : corners) {
        const Bgr got = Faded(c.in, c.percentage);
        EXPECT_EQ(std::make_tuple(got.b, got.g, got.r), std::make_tuple(c.out.b, c.out.g, c.out.r))
            << c.in.r << "," << c.in.g << "," << c.in.b << " at " << c.percentage;
    }
    // The fixed seed repeats the same pixels from run to run, so a reported index and percentage
    // can be looked at again.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int percentage = 0; percentage <= 100; percentage += 10) {
        std::vector<std::uint8_t> pixels(4 * 4096);
        for (auto& b : pixels)
            b = static_cast<std::uint8_t>(byte(random));
        // FadePixels works in place, so the reference needs a copy of the input.
        std::vector<std::uint8_t> original = pixels;
        FadePixels(pixels.data(), 4096, percentage);
        for (std::size_t i = 0; i < 4096; ++i) {
            const Bgr expected = Direct(Bgr{original[i * 4], original[i * 4 + 1], original[i * 4 + 2]}, percentage);
            ASSERT_EQ(pixels[i * 4], expected.b) << i << " at " << percentage;
            ASSERT_EQ(pixels[i * 4 + 1], expected.g) << i << " at " << percentage;
            ASSERT_EQ(pixels[i * 4 + 2], expected.r) << i << " at " << percentage;
        }
    }
    EXPECT_EQ(MakeFadedPicture(nullptr, 50), nullptr);
}

namespace {

class FadeWndTest : public ::testing::Test {
protected:
    FadeWndTest()
    {
        // Clock and monitors are set before any window exists, because the fade window takes its
        // size and its ticks from them.
        PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
        // The primary monitor, and a second one left of it.
        Session::UseHeadlessMonitors({RECT{0, 0, 640, 400}, RECT{-480, 0, 0, 300}});
    }
    ~FadeWndTest() override
    {
        // Windows go before the brushes, which their classes use as background. Monitors and clock
        // are static settings that outlive the fixture, so they are reset for the tests that
        // follow.
        fade.reset();
        for (CWnd* w : {&red, &blue})
            if (w->m_hWnd)
                w->DestroyWindow();
        for (HBRUSH brush : brushes)
            ::DeleteObject(brush);
        Session::UseHeadlessMonitors({});
        PlatformClock::SetReal();
    }
    void Show(CWnd& window, COLORREF colour, CRect rect)
    {
        brushes.push_back(::CreateSolidBrush(colour));
        window.CreateEx(0, AfxRegisterWndClass(0, nullptr, brushes.back()), L"", WS_POPUP | WS_VISIBLE, rect, nullptr,
                        0);
        // The window must be painted before StartFade takes its snapshot of the screen.
        ui.Pump();
    }
    void Step()
    {
        PlatformClock::Advance(500);
        ui.Pump();
    }

    Session ui;
    CWnd red, blue;
    std::vector<HBRUSH> brushes;
    std::unique_ptr<CFadeWnd> fade;
};

} // namespace

TEST_F(FadeWndTest, CoversEveryMonitorAndGreysTheSnapshotStepByStep)
{
    Show(red, RGB(255, 0, 0), CRect(-400, 50, -200, 150));
    Show(blue, RGB(0, 0, 255), CRect(100, 100, 300, 200));
    fade = std::make_unique<CFadeWnd>();
    ASSERT_TRUE(fade->StartFade());
    CRect covered;
    fade->GetWindowRect(&covered);
    // The rectangle around both monitors: the left edge comes from the second one, the right and
    // bottom edges from the primary.
    EXPECT_EQ(covered, CRect(-480, 0, 640, 400));
    ASSERT_NE(fade->snapshot, nullptr);
    ui.Pump();
    {
        ScreenPixels screen;
        // The points sampled here and below are the centres of the red and the blue window.
        EXPECT_EQ(screen.At(-300, 100), RGB(255, 0, 0)) << "before the first step the snapshot shows";
        EXPECT_EQ(screen.At(200, 150), RGB(0, 0, 255));
    }
    ASSERT_TRUE(ui.Screenshot(nullptr, ScreenshotPath("fade-0.png")));
    // Each tick adds 10 to the percentage, so five steps reach 50.
    for (int step = 1; step <= 5; ++step)
        Step();
    EXPECT_EQ(fade->percentage, 50);
    {
        ScreenPixels screen;
        EXPECT_EQ(screen.At(-300, 100), RGB(170, 42, 42));
        EXPECT_EQ(screen.At(200, 150), RGB(42, 42, 170));
    }
    ASSERT_TRUE(ui.Screenshot(nullptr, ScreenshotPath("fade-50.png")));
    for (int step = 6; step <= 10; ++step)
        Step();
    {
        ScreenPixels screen;
        EXPECT_EQ(screen.At(-300, 100), RGB(85, 85, 85));
        EXPECT_EQ(screen.At(200, 150), RGB(85, 85, 85));
    }
    ASSERT_TRUE(ui.Screenshot(nullptr, ScreenshotPath("fade-100.png")));
    // Keeping the handle shows that the next tick, which takes the percentage from 100 to 110,
    // makes no new picture.
    HBITMAP last = fade->fadedPicture;
    Step(); // the eleventh tick stops the timer
    EXPECT_EQ(fade->percentage, 110);
    EXPECT_EQ(fade->fadedPicture, last);
    Step();
    Step();
    EXPECT_EQ(fade->percentage, 110) << "no tick after the timer stopped";
    ScreenPixels screen;
    EXPECT_EQ(screen.At(-300, 100), RGB(85, 85, 85)) << "the grey picture stays";
}

TEST_F(FadeWndTest, AnEmptyScreenGivesNoSnapshot)
{
    Session::UseHeadlessMonitors({RECT{0, 0, 0, 0}});
    fade = std::make_unique<CFadeWnd>();
    fade->StartFade();
    EXPECT_EQ(fade->snapshot, nullptr);
    Step();
    // The timer runs and counts even without a snapshot, but there is nothing to make a faded
    // picture from.
    EXPECT_EQ(fade->percentage, 10);
    EXPECT_EQ(fade->fadedPicture, nullptr);
}
