/*
 * Drives the control as real windows inside a host window, on a virtual clock. Tests set the split
 * and styles, send mouse input through the automation session, write video frames into pane
 * windows, and then compare window rectangles, pixels and the events the sink received. Messages
 * are handled when the session is pumped, so a test pumps after input before it looks at the
 * result. Pixels are read in two ways: PixelOf has one pane drawn into a private bitmap, while the
 * last two tests read the host window itself to see what reached the screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PaneLayout.h"
#include "PaneluxControl.h"
#include "automation/Automation.h"
#include "video/VideoSurface.h"
#include "win/Time.h"

namespace {

using panelux::PaneluxControl;

// Keeps the events as text in order of arrival, with the coordinates of the latest zoom rectangle
// in rect. Mouse moves, keys and gesture speeds are left out, so the tests compare only the pane
// and operation of a gesture.
struct EventLog final : panelux::IPaneluxEvents {
    std::vector<std::string> seen;
    void OnClick() override { seen.push_back("click"); }
    void OnDblClick() override { seen.push_back("dblclick"); }
    void OnMouseMove(short, short, long, long) override {}
    void OnRightClick(long pane, long, long) override { seen.push_back("right " + std::to_string(pane)); }
    void OnPanesExchanged(long a, long b) override
    {
        seen.push_back("exchange " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnZoomRect(long pane, long x1, long y1, long x2, long y2, short) override
    {
        seen.push_back("rect " + std::to_string(pane));
        rect = RECT{static_cast<LONG>(x1), static_cast<LONG>(y1), static_cast<LONG>(x2), static_cast<LONG>(y2)};
    }
    RECT rect{};
    void OnKey(long*, long) override {}
    void OnPtzGesture(long pane, short operation, short) override
    {
        seen.push_back("ptz " + std::to_string(pane) + " " + std::to_string(operation));
    }
};

class PaneluxControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock turns virtual before the control exists, so its timers run on the virtual time
        // that RunClock moves.
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 100, 100, 820, 660, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        control = PaneluxControl::Create(host, RECT{0, 0, 800, 640}, 1001);
        ASSERT_NE(control, nullptr);
        control->SetEventSink(&events);
        control->Init(L"");
        ui.Pump();
    }

    void TearDown() override
    {
        // The control goes while its parent window still exists, because DestroyWindow on the host
        // also destroys the host's child windows. The real clock comes back last, for the tests
        // that follow in the same process.
        control.reset();
        DestroyWindow(host);
        PlatformClock::SetReal();
    }

    // Looks the window up on each call, because a pane exchange changes which window belongs to an
    // index.
    HWND Pane(int index) const { return WindowFromId(control->GetWindowHandle(index)); }

    // Runs the virtual clock, handling the messages (timers among them) of every 10 ms.
    void RunClock(ULONGLONG ms)
    {
        // Small steps matter: Windows does not queue a separate WM_TIMER for each missed period,
        // so one jump of 200 ms could show fewer ticks than really fell due. The time is rounded
        // up to whole steps, so 25 ms runs as 30.
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 10);
            ui.Pump();
        }
    }

    COLORREF PixelOf(int index, int x, int y) const
    {
        RECT client;
        GetClientRect(Pane(index), &client);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds a monochrome 1 x 1 bitmap and a
        // bitmap compatible with it would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        control->DrawPane(memory, index, client.right, client.bottom);
        COLORREF pixel = GetPixel(memory, x, y);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The pixel has been read by then.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixel;
    }

    vela::automation::Session ui;
    HWND host = nullptr;
    std::unique_ptr<PaneluxControl> control;
    // Declared after control, so it would be destroyed first. The reset in TearDown is what keeps
    // the sink alive for as long as the control can use it.
    EventLog events;
};

TEST_F(PaneluxControlTest, PanesAreDistinctWindowsLaidOutByTheSplitAndFoundByTheirIds)
{
    std::set<long> ids;
    for (int i = 0; i < PaneluxControl::kPaneCount; ++i) {
        long id = control->GetWindowHandle(i);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(IsWindow(WindowFromId(id)));
        EXPECT_EQ(control->GetWindowIndex(id), i);
        ids.insert(id);
    }
    // A set drops duplicates, so a size of 100 proves that no two panes share an id.
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_EQ(control->GetWindowHandle(100), 0);
    EXPECT_EQ(control->GetWindowIndex(12345678), -1);

    for (int count : {1, 4, 9, 16, 25, 36, 64, 100}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(control->SetSplitCount(count));
        int shown = 0;
        for (int i = 0; i < 100; ++i) {
            RECT client;
            GetClientRect(Pane(i), &client);
            // A collapsed pane may still report a width of 1, so a pane counts as shown only above
            // that.
            if (client.right > 1)
                ++shown;
        }
        EXPECT_EQ(shown, count);
    }
    EXPECT_FALSE(control->SetSplitCount(5));
}

// Split after split, back and forth, the shown panes take the split's tiling of the control in
// their order and every other pane is collapsed at the corner: none is left where an earlier
// split put it.
TEST_F(PaneluxControlTest, EachSplitPlacesItsPanesWhereverTheLastOneLeftThem)
{
    RECT area{};
    GetClientRect(control->Window(), &area);
    // RECT has no equality operator; a vector of its four edges can be compared and is printed by
    // the test library on failure.
    auto key = [](const RECT& r) { return std::vector<long>{r.left, r.top, r.right, r.bottom}; };
    for (int count : {4, 1, 4, 100, 9, 9, 16, 1, 6, 13}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(control->SetSplitCount(count));
        std::vector<std::vector<long>> expected;
        for (const RECT& r : panelux::PaneRects(panelux::LayoutFor(count), area.right, area.bottom))
            expected.push_back(key(r));
        std::vector<std::vector<long>> placed;
        for (int i = 0; i < PaneluxControl::kPaneCount; ++i) {
            RECT r{};
            GetWindowRect(Pane(i), &r);
            // GetWindowRect answers in screen coordinates. Passing the RECT as two points maps
            // both corners into the control's client area, where PaneRects works.
            MapWindowPoints(HWND_DESKTOP, control->Window(), reinterpret_cast<POINT*>(&r), 2);
            if (r.right - r.left > 1 && r.bottom - r.top > 1)
                placed.push_back(key(r));
            else
                EXPECT_EQ(key(r), key(RECT{0, 0, 0, 0})) << "pane " << i;
        }
        // Panes were collected in index order, so this checks their order as well as their places.
        EXPECT_EQ(placed, expected);
    }
}

TEST_F(PaneluxControlTest, PaneShowsItsVideoScaledOrItsIdleLookWithCaptionAndMarks)
{
    control->SetSplitCount(4);
    control->SetBackColor(RGB(10, 20, 30));
    ui.Pump();
    EXPECT_EQ(PixelOf(1, 100, 200), RGB(10, 20, 30)) << "an idle pane shows the back colour";

    // Frame pixels are 0xAARRGGBB while COLORREF keeps red in the low byte, so 0xFF00C000 is read
    // back as RGB(0, 0xC0, 0). The size passed is the video's own; the callback must use the
    // frame's width, height and stride.
    ASSERT_EQ(WriteVideoFrame(Pane(1), 1920, 1080,
                              [](VideoFrame& frame) {
                                  for (int y = 0; y < frame.height; ++y)
                                      for (int x = 0; x < frame.width; ++x)
                                          frame.pixels[y * frame.stride + x] = 0xFF00C000;
                              }),
              VideoWriteResult::Written);
    control->SetWindowIdle(1, FALSE);
    EXPECT_EQ(PixelOf(1, 100, 200), RGB(0, 0xC0, 0));

    control->SetWindowCaption(control->GetWindowHandle(1), L"02-Lobby", TRUE);
    control->SetWindowStatus(control->GetWindowHandle(1), 1, 0, TRUE);
    EXPECT_EQ(control->GetCaptionHeight(control->GetWindowHandle(1)), 22) << "the middle size's band";
    EXPECT_EQ(PixelOf(1, 200, 5), RGB(0, 0, 0)) << "the caption band";
    RECT client;
    GetClientRect(Pane(1), &client);
    EXPECT_EQ(PixelOf(1, client.right - 9, 10), RGB(70, 200, 110)) << "the mark of a playing video";

    control->SetWindowCaption(control->GetWindowHandle(1), L"", FALSE);
    EXPECT_EQ(control->GetCaptionHeight(control->GetWindowHandle(1)), -1);
    ClearVideoFrame(Pane(1));
    // The pane was not set idle again: without a frame it falls back to the back colour by itself.
    EXPECT_EQ(PixelOf(1, 100, 200), RGB(10, 20, 30));

    // Off the shown page a pane asks its producer for nothing.
    control->SetSplitCount(1);
    // The one shown pane is pane 0, so pane 1 is collapsed and the write reports Skipped instead
    // of Written.
    EXPECT_EQ(WriteVideoFrame(Pane(1), 1920, 1080, [](VideoFrame&) {}), VideoWriteResult::Skipped);
}

// A band at the pane's top or bottom would hide the picture's first or last lines: the picture is
// made for the room beside it and drawn there. A band in the middle lies over the picture.
TEST_F(PaneluxControlTest, ThePictureLiesBesideABandAtTheTopOrBottomAndUnderOneInTheMiddle)
{
    control->SetSplitCount(4);
    ui.Pump();
    const long window = control->GetWindowHandle(0);
    control->SetWindowIdle(0, FALSE);
    RECT client;
    GetClientRect(Pane(0), &client);
    const COLORREF first = RGB(255, 0, 0), last = RGB(0, 0, 255), band = RGB(50, 50, 50);
    // Writes a frame whose first two rows are red and last two blue, so a cut or shifted picture
    // shows at its edges. A height left at -1 means the callback never ran. The ASSERT inside
    // leaves this lambda, not the test.
    auto play = [&](int expectedHeight) {
        int height = -1;
        ASSERT_EQ(WriteVideoFrame(Pane(0), 1920, 1080,
                                  [&](VideoFrame& frame) {
                                      height = frame.height;
                                      for (int y = 0; y < frame.height; ++y)
                                          for (int x = 0; x < frame.width; ++x)
                                              frame.pixels[y * frame.stride + x] = y < 2                   ? 0xFFFF0000
                                                                                   : y >= frame.height - 2 ? 0xFF0000FF
                                                                                                           : 0xFF00C000;
                                  }),
                  VideoWriteResult::Written);
        // The picture fills the room instead of keeping 16:9: a pane 400 wide would need just 225
        // rows for that ratio.
        EXPECT_EQ(height, expectedHeight) << "the picture is made at the room it is shown in";
    };
    struct Case {
        long position;
        // Passed on as the last argument of SetOsdStyle, where 0 shows the captions and 1 turns
        // them off.
        long enabled;
        const char* caption;
        int firstRow;  // where the picture's first and last rows are shown
        int lastRow;
    };
    // With h at 320, a band of 22 rows at the top leaves rows 22 to 319 for the picture, and one
    // at the bottom leaves rows 0 to 297. Both give 298 rows.
    const int h = client.bottom;
    const Case cases[] = {
        {0, 0, "01-Gate", 22, h - 1},  // top left
        {3, 0, "01-Gate", 22, h - 1},  // top right
        {1, 0, "01-Gate", 0, h - 23},  // bottom left
        {4, 0, "01-Gate", 0, h - 23},  // bottom right
        {2, 0, "01-Gate", 0, h - 1},   // middle: over the picture
        {0, 1, "01-Gate", 0, h - 1},   // captions off
        {0, 0, "", 0, h - 1},          // a pane without a caption has no band
        {0, 0, "01-Gate", 22, h - 1},  // and back, the second time
    };
    // 60 pixels right of the middle keeps the probe clear of caption text at the left, middle or
    // right.
    const int probe = client.right / 2 + 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " enabled " << c.enabled << " caption '"
                                        << c.caption << "'");
        control->SetOsdStyle(static_cast<long>(RGB(255, 255, 255)), static_cast<long>(band), 1, c.position, c.enabled);
        control->SetWindowCaption(window, std::wstring(c.caption, c.caption + std::strlen(c.caption)), TRUE);
        // The style and caption are set before the frame is written, because the frame's height is
        // settled when it is written.
        play(c.lastRow - c.firstRow + 1);
        // The picture's first and last two rows (the pane's frame is drawn over its outer row).
        EXPECT_EQ(PixelOf(0, probe, c.firstRow + 1), first);
        EXPECT_EQ(PixelOf(0, probe, c.lastRow - 1), last);
        if (c.firstRow > 0) {
            // Two rows above the picture is row 20, still inside the band of rows 0 to 21.
            EXPECT_EQ(PixelOf(0, probe, c.firstRow - 2), band);
        }
        if (c.lastRow < h - 1) {
            EXPECT_EQ(PixelOf(0, probe, c.lastRow + 2), band);
        }
    }
    // A rectangle drawn on the picture is told in the picture's pixels, not the pane's.
    control->SetZoomMode(1);
    // The last case left a 22-row band at the top, so pane rows 40 and 70 become picture rows 18
    // and 48; columns do not change. The drag needs screen coordinates, hence the two conversions.
    POINT from{100, 40}, to{140, 70};
    ClientToScreen(Pane(0), &from);
    ClientToScreen(Pane(0), &to);
    ui.Drag(from, to);
    ui.Pump();
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen.back(), "rect 0");
    EXPECT_EQ(events.rect.left, 100);
    EXPECT_EQ(events.rect.top, 40 - 22);
    EXPECT_EQ(events.rect.right, 140);
    EXPECT_EQ(events.rect.bottom, 70 - 22);
}

TEST_F(PaneluxControlTest, TheCaptionBandFollowsTheStylesPlaceSizeColoursAndSwitch)
{
    control->SetSplitCount(4);
    ui.Pump();
    const long window = control->GetWindowHandle(0);
    control->SetWindowCaption(window, L"01-Gate", TRUE);
    RECT client;
    GetClientRect(Pane(0), &client);
    const int width = client.right;
    const int height = client.bottom;
    const COLORREF band = RGB(0x32, 0x32, 0x32);
    const COLORREF text = RGB(0xFF, 0xFF, 0x00);
    // The pane drawn once into a bitmap, read pixel by pixel.
    std::vector<COLORREF> pixels;
    // Copies the whole pane so that the many probes below read one drawing. It has to run again
    // after each style change, or at and hasText would answer from the previous look.
    auto draw = [&] {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        control->DrawPane(memory, 0, width, height);
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    };
    auto at = [&](int x, long y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    // Whether the caption's text shows in a stretch of the band.
    auto hasText = [&](long top, int bandHeight, int fromX, int toX) {
        // Looks for one pixel of exactly the text colour; blended edge pixels of the letters do
        // not count. The check against height keeps the index inside the copy.
        for (long y = top; y < top + bandHeight && y < height; ++y)
            for (int x = fromX; x < toX; ++x)
                if (at(x, y) == text)
                    return true;
        return false;
    };
    struct Case {
        long size;
        long position;
        int bandHeight;
        long top;
        const char* textAt;  // "left", "middle" or "right"
    };
    // Sizes 0, 1 and 2 give bands of 26, 22 and 18 rows. In a pane 320 high the middle band starts
    // at (320 - 18) / 2 = 151.
    const Case cases[] = {
        {0, 0, 26, 0, "left"},
        {1, 1, 22, height - 22, "left"},
        {2, 2, 18, (height - 18) / 2, "middle"},
        {1, 3, 22, 0, "right"},
        {0, 4, 26, height - 26, "right"},
        {7, 9, 22, 0, "left"},  // outside the choices: middle size, top left
    };
    const int probe = width / 2 + 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " position " << c.position);
        control->SetOsdStyle(static_cast<long>(text), static_cast<long>(band), c.size, c.position, 0);
        ASSERT_EQ(control->GetCaptionHeight(window), c.bandHeight);
        draw();
        // The probes lie one pixel inside the band's edges and the later ones just outside, so a
        // band of the wrong height or place fails. For 22 rows at the top they are rows 1, 20 and
        // 23.
        EXPECT_EQ(at(probe, c.top + 1), band);
        EXPECT_EQ(at(probe, c.top + c.bandHeight - 2), band);
        if (c.top + c.bandHeight + 1 < height) {
            EXPECT_NE(at(probe, c.top + c.bandHeight + 1), band) << "the band is as high as its size";
        }
        if (c.top > 1) {
            EXPECT_NE(at(probe, c.top - 1), band);
        }
        const std::string where = c.textAt;
        // Each stretch is checked for both presence and absence, so text that also appears in a
        // second place fails. In a pane 400 wide they are columns 4 to 59, 300 to 395 and 180 to
        // 219.
        EXPECT_EQ(hasText(c.top, c.bandHeight, 4, 60), where == "left");
        EXPECT_EQ(hasText(c.top, c.bandHeight, width - 100, width - 4), where == "right");
        EXPECT_EQ(hasText(c.top, c.bandHeight, width / 2 - 20, width / 2 + 20), where == "middle");
    }
    // "Disable" (1) hides the band.
    control->SetOsdStyle(static_cast<long>(text), static_cast<long>(band), 1, 0, 1);
    EXPECT_EQ(control->GetCaptionHeight(window), -1);
    draw();
    EXPECT_NE(at(probe, 3), band);
    // Saves a picture for a person to look at when the variable is set; without it the step is
    // skipped.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        control->SetOsdStyle(static_cast<long>(text), static_cast<long>(band), 0, 4, 0);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(host, std::string(folder) + "/osd-bottom-right-big.png"));
    }
}

TEST_F(PaneluxControlTest, MouseOverPanesRaisesTheControlEvents)
{
    control->SetSplitCount(4);
    ui.Pump();
    ui.Click(vela::automation::Session::CentreOf(Pane(2)));
    ui.Pump();
    EXPECT_EQ(control->GetCurrentWindow(), 2);
    ui.RightClick(vela::automation::Session::CentreOf(Pane(3)));
    ui.DoubleClick(vela::automation::Session::CentreOf(Pane(0)));
    ui.Pump();
    // A double click also raises a click for its first press, which makes pane 0 current.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"click", "right 3", "click", "dblclick"}));
    EXPECT_EQ(control->GetCurrentWindow(), 0);

    // Dragging a pane onto another exchanges them: the window ids move with the pictures.
    events.seen.clear();
    const long first = control->GetWindowHandle(0);
    const long second = control->GetWindowHandle(1);
    ui.Drag(vela::automation::Session::CentreOf(Pane(0)), vela::automation::Session::CentreOf(Pane(1)));
    ui.Pump();
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen.back(), "exchange 0 1");
    EXPECT_EQ(control->GetWindowHandle(0), second);
    EXPECT_EQ(control->GetWindowHandle(1), first);
    RECT rect;
    GetWindowRect(WindowFromId(first), &rect);
    RECT secondPlace;
    control->EnablePaneSwap(FALSE);
    events.seen.clear();
    // Read after the exchange, so this is where the second window stands now: the left place that
    // the first one had.
    GetWindowRect(WindowFromId(second), &secondPlace);
    EXPECT_GT(rect.left, secondPlace.left) << "the moved pane window now stands in the second place";
    ui.Drag(vela::automation::Session::CentreOf(Pane(0)), vela::automation::Session::CentreOf(Pane(1)));
    ui.Pump();
    EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), "exchange 0 1"), 0);

    // With zoom mode on, a drag inside one pane marks a rectangle.
    control->SetZoomMode(1);
    POINT centre = vela::automation::Session::CentreOf(Pane(3));
    ui.Drag(centre, POINT{centre.x + 40, centre.y + 30});
    ui.Pump();
    // The drag starts at the pane's centre and stays inside it, so the rectangle belongs to pane
    // 3.
    EXPECT_EQ(events.seen.back(), "rect 3");
}

TEST_F(PaneluxControlTest, AHeldOnPictureDragRepeatsEvery60Ms)
{
    control->SetSplitCount(4);
    control->SetPtzSimulateMode(1, 1);
    ui.Pump();
    const POINT centre = vela::automation::Session::CentreOf(Pane(1));
    ui.ButtonDown(centre);
    ui.MoveTo(POINT{centre.x + 60, centre.y});
    ui.Pump();
    // Drops the click and the gesture sent by the move itself, so that what follows is repeats
    // alone.
    events.seen.clear();
    RunClock(200);
    // Within 200 ms a 60 ms period falls due at 60, 120 and 180. Operation 4 is the drag to the
    // right.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"ptz 1 4", "ptz 1 4", "ptz 1 4"}));
    ui.ButtonUp(POINT{centre.x + 60, centre.y});
    ui.Pump();
    events.seen.clear();
    RunClock(200);
    EXPECT_TRUE(events.seen.empty()) << "released: no more repeats";
}

TEST_F(PaneluxControlTest, ArrangedSizeIsWholeCellsAndEnlargeShowsOnePane)
{
    control->SetSplitCount(9);
    control->ArrangeWindows();
    // Three columns of 800 / 3 = 266 make 798, and three rows of 640 / 3 = 213 make 639.
    EXPECT_EQ(control->GetArrangedWidth(), 798);
    EXPECT_EQ(control->GetArrangedHeight(), 639);
    control->SetCurrentWindow(4);
    control->EnlargeWindow(TRUE);
    RECT client;
    GetClientRect(Pane(4), &client);
    // An enlarged pane takes the control's full size, not the arranged 798 x 639.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 640);
    GetClientRect(Pane(0), &client);
    EXPECT_LE(client.right, 1);
}

}  // namespace

// A window shown over the grid (the full-screen layout's tool column) keeps its pixels while the
// panes under it repaint with every frame.
TEST_F(PaneluxControlTest, PanesRepaintingUnderAWindowAboveTheGridLeaveItAlone)
{
    control->SetSplitCount(1);
    HWND cover = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 600, 40, 150, 200, host, nullptr,
                                 nullptr, nullptr);
    // As the full-screen layout does it: the grid to the top of its siblings, then the column over it.
    SetWindowPos(control->Window(), HWND_NOTOPMOST, 0, 0, 800, 640, SWP_SHOWWINDOW);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ui.Pump();

    // Reads the host's own pixels, child windows included. PixelOf could not show this, since it
    // draws into a bitmap where no other window can cover the pane.
    auto hostPixel = [&](int x, int y) {
        HDC dc = GetDC(host);
        COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(host, dc);
        return pixel;
    };
    // Taken before the first frame, as the look to compare with. The cover spans columns 600 to
    // 749 and rows 40 to 239, so (650, 100) is under it and (300, 300) is not.
    const COLORREF coverLook = hostPixel(650, 100);
    ASSERT_EQ(WriteVideoFrame(Pane(0), 320, 240,
                              [](VideoFrame& frame) {
                                  for (int y = 0; y < frame.height; ++y)
                                      for (int x = 0; x < frame.width; ++x)
                                          frame.pixels[y * frame.stride + x] = 0xFF00C000;
                              }),
              VideoWriteResult::Written);
    control->SetWindowIdle(0, FALSE);
    ui.Pump();

    EXPECT_EQ(hostPixel(300, 300), RGB(0, 0xC0, 0)) << "the pane shows its frame";
    EXPECT_EQ(hostPixel(650, 100), coverLook) << "the window above keeps its look";
    DestroyWindow(cover);
}

// The panes' paints share one off-screen picture, kept between paints: a pane larger than any
// painted before shows its frame to its last row and column, and a small pane after a large one
// shows nothing of the larger picture.
TEST_F(PaneluxControlTest, EachPaneShowsAllOfItsOwnPictureAsTheLayoutGrowsAndShrinksThePanes)
{
    auto hostPixel = [&](int x, int y) {
        HDC dc = GetDC(host);
        COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(host, dc);
        return pixel;
    };
    // Fills one frame of pane 0 with a single colour. The frame gets the pane's size at that
    // moment, so the split is set first.
    auto show = [&](std::uint32_t colour) {
        ASSERT_EQ(WriteVideoFrame(Pane(0), 320, 240,
                                  [colour](VideoFrame& frame) {
                                      for (int y = 0; y < frame.height; ++y)
                                          for (int x = 0; x < frame.width; ++x)
                                              frame.pixels[y * frame.stride + x] = colour;
                                  }),
                  VideoWriteResult::Written);
        control->SetWindowIdle(0, FALSE);
        ui.Pump();
    };
    control->SetSplitCount(4);
    ui.Pump();
    show(0xFFC00000);
    RECT small;
    GetClientRect(Pane(0), &small);
    // Pane 0 starts at the host's origin, so its client coordinates serve as host coordinates.
    EXPECT_EQ(hostPixel(small.right - 2, small.bottom - 2), RGB(0xC0, 0, 0));

    control->SetSplitCount(1);
    ui.Pump();
    show(0xFF00C000);
    RECT large;
    GetClientRect(Pane(0), &large);
    // Guards the test itself: without a larger pane the next checks would prove nothing about
    // growing.
    ASSERT_GT(large.right, small.right);
    EXPECT_EQ(hostPixel(2, 2), RGB(0, 0xC0, 0));
    EXPECT_EQ(hostPixel(large.right - 2, large.bottom - 2), RGB(0, 0xC0, 0)) << "the pane's last row and column";

    control->SetSplitCount(4);
    ui.Pump();
    // The same spot within pane 3 was green when the large pane was painted, so a leftover of that
    // picture would show here. Mapping moves the point from pane 3 into the host.
    POINT corner{small.right - 2, small.bottom - 2};
    MapWindowPoints(Pane(3), host, &corner, 1);
    EXPECT_EQ(hostPixel(corner.x, corner.y), PixelOf(3, small.right - 2, small.bottom - 2))
        << "an idle pane's own look";
    // Needed besides the comparison above, which would also hold if both drawings were green.
    EXPECT_NE(hostPixel(corner.x, corner.y), RGB(0, 0xC0, 0));
}
