/*
 * Drives the main dialog's bottom toolbar and the windows it opens, and checks what they draw,
 * post and enable. The painters are tested first, alone, on a memory surface read back pixel by
 * pixel. The other tests share a fixture that builds a main dialog with its toolbar on a context
 * over a fake Corvex library, then work it with a simulated mouse and keyboard, window messages
 * and events sent through the dispatcher. The fixture's settings are handed over by pointer, so a
 * test changes rights there and, where button states must follow, has them applied. Whatever
 * answers a modal dialog, menu or message box must be set up before the action that opens it,
 * because that call does not return until it is closed.
 */
#include "automation/TextRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BottomToolDlg.h"
#include "windows/AlarmCentreHost.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "ManageDlg.h"
#include "AlarmVideoWindow.h"
#include "FakeCorvex.h"
#include "VelaVideoMonitorView.h"
#include "ModalAction.h"
#include "win/Utf.h"
#include "alarm/centre/AlarmDlg.h"
#include "tvwall/emap/PictureDlg.h"
#include "alarm/centre/AlarmVideoWndDlg.h"
#include "alarm/centre/SystemTextInfoDlg.h"
#include "alarm/engine/dialogs/AlarmOutDlg.h"
#include "alarm/engine/dialogs/AlarmPlanDlg.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "res/AlarmConfigResources.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "ModulePath.h"
#include "QuitDlg.h"
#include "StagedSkinFile.h"
#include "VelaVideoMonitorApp.h"
#include "res/SoftUpdataResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/EventRecords.h"
#include "res/StartupResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Gdi.h"
#include "win/Time.h"
#include "platform/panelux/tests/RegisterGridControl.h"

namespace {

// These are compared with GetPixel for exact equality, so a pixel blended with the background at
// the edge of a glyph counts as none of them.
constexpr COLORREF kCyan = RGB(5, 212, 230);
constexpr COLORREF kGrey = RGB(126, 126, 126);
constexpr COLORREF kOrange = RGB(246, 160, 0);

// A black 1024 x 84 memory surface to paint on, read back pixel by pixel.
struct Canvas {
    // Sets the surface up in the order GDI needs: device context, bitmap, selection, then the
    // fill. A new bitmap's content is not defined, so the black fill is what lets a test take
    // every other colour as drawn.
    Canvas()
    {
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with the new memory context: that one still
        // holds its initial one-pixel monochrome bitmap, and a bitmap made to match it would lose
        // the colours.
        bitmap = CreateCompatibleBitmap(screen, 1024, 84);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 1024, 84};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ~Canvas()
    {
        // The bitmap has to be selected out before it is deleted, since GDI does not delete a
        // bitmap that a device context still holds.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    // Right and bottom are exclusive, as in GDI rectangles. A point outside the surface reads as
    // CLR_INVALID, which equals no RGB value and so adds nothing.
    int CountColour(const RECT& area, COLORREF colour) const
    {
        int found = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (GetPixel(dc, x, y) == colour)
                    ++found;
        return found;
    }
    HDC screen;
    HDC dc;
    HBITMAP bitmap;
    // What the context held before the bitmap was selected; kept so that the destructor can put it
    // back.
    HGDIOBJ old;
};

TEST(BottomToolPainters, NetBarsFollowTheLoadFraction)
{
    // The lit bars show what is left, not what is used: nine at load 0, five at 0.45, none at 0.9.
    // Loads outside the range end at the nearest limit, so 1.7 lights none and -0.3 lights all
    // nine.
    const struct {
        double load;
        int lit;
    } cases[] = {{0.0, 9}, {0.45, 5}, {0.9, 0}, {1.7, 0}, {-0.3, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        EXPECT_EQ(LitLoadBars(c.load), c.lit);
        Canvas canvas;
        // The first pair of coordinates places the CPU row and the second the NET bars. No samples
        // are given here, as only the bars at y = 66 are looked at.
        DrawLoadMeters(canvas.dc, nullptr, 810, 53, 810, 66, c.load, nullptr, 0);
        int lit = 0;
        int dark = 0;
        for (int bar = 0; bar < 9; ++bar) {
            // The middle of each 5 x 11 bar, 3 px apart.
            const COLORREF pixel = GetPixel(canvas.dc, 810 + 29 + 8 * bar + 2, 66 + 5);
            // Lit and dark are counted apart, so a bar that was not drawn or has a third colour is
            // in neither sum and breaks one of the two checks below.
            lit += pixel == kCyan;
            dark += pixel == kGrey;
        }
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(dark, 9 - c.lit);
    }
}

// The trace keeps to the meter's row (the NET bars' 11 px), and the latest figure follows it.
TEST(BottomToolPainters, CpuGraphDrawsTheSamplesInItsRowAndTheLatestFigure)
{
    // Twelve samples at 0 and eleven at 100 put the only step between samples 11 and 12. The
    // points read below, samples 5 and 20, lie well inside the flat parts, at x = 849 and x = 879.
    int samples[23];
    for (int i = 0; i < 23; ++i)
        samples[i] = i < 12 ? 0 : 100;
    Canvas canvas;
    // Has to exist before the drawing, because the figure is looked up afterwards among the texts
    // it has seen.
    vela::automation::TextRecorder texts;
    DrawLoadMeters(canvas.dc, nullptr, 810, 40, 810, 66, 0.5, samples, 23);
    // 0 % lies on the row's last line, 100 % on its first; one point every 2 px from x1 + 29.
    EXPECT_EQ(GetPixel(canvas.dc, 810 + 29 + 2 * 5, 40 + 10), kCyan);
    EXPECT_EQ(GetPixel(canvas.dc, 810 + 29 + 2 * 20, 40), kCyan);
    EXPECT_NE(GetPixel(canvas.dc, 810 + 29 + 2 * 20, 40 + 10), kCyan);
    EXPECT_EQ(canvas.CountColour(RECT{0, 0, 1024, 40}, kCyan), 0) << "nothing above the row";
    // The area stops at 66, where the NET bars begin; they use the same cyan and would be counted
    // as part of the trace.
    EXPECT_EQ(canvas.CountColour(RECT{0, 40 + 11, 1024, 66}, kCyan), 0) << "nothing below the row";
    // With 23 samples at 2 px each the trace has to end before x = 885.
    EXPECT_EQ(canvas.CountColour(RECT{810 + 29 + 2 * 23, 30, 1024, 66}, kCyan), 0) << "nothing beyond 23 samples";
    bool figure = false;
    // The last sample is 100, so the text must be exactly "100%", and it must not have been cut
    // off by its field.
    for (const auto& seen : texts.Take())
        figure = figure || (seen.text == L"100%" && !seen.Cut());
    EXPECT_TRUE(figure) << "the latest sample's figure, whole";
}

TEST(BottomToolPainters, CountIsEmptyAtZeroAndOrangeAboveAndTheClockIsCyan)
{
    const RECT count = kToolCountRect;
    {
        Canvas canvas;
        // The last argument chooses between the two uses: false draws the alarm count, true the
        // clock. A count of 0 must leave every pixel of the field black.
        DrawClockOrAlarmCount(0, canvas.dc, count, false);
        EXPECT_EQ(canvas.CountColour(count, RGB(0, 0, 0)), (count.right - count.left) * (count.bottom - count.top));
    }
    {
        Canvas canvas;
        DrawClockOrAlarmCount(3, canvas.dc, count, false);
        EXPECT_GT(canvas.CountColour(count, kOrange), 0);
        // Left-aligned: the right half of the field stays empty for one digit.
        EXPECT_EQ(canvas.CountColour(RECT{count.left + 26, count.top, count.right, count.bottom}, kOrange), 0);
    }
    {
        Canvas canvas;
        // The same count of 0 that leaves the count field empty must not keep the clock from being
        // drawn.
        DrawClockOrAlarmCount(0, canvas.dc, kToolClockRect, true);
        // Which digits appear depends on the time, so the check asks for a fair number of cyan
        // pixels and not for an exact one.
        EXPECT_GT(canvas.CountColour(kToolClockRect, kCyan), 20);
        EXPECT_EQ(canvas.CountColour(kToolClockRect, kOrange), 0);
    }
}

// The main working dialog with its toolbar, on the context of a program without a login.
class BottomToolSite : public ::testing::Test {
protected:
    // Everything the dialog takes from outside (clock, skin file, resources, grid control, skin
    // services, settings) is put in place before Open creates it.
    void SetUp() override
    {
        // A fixed zone and a virtual clock keep times from depending on the machine. They apply to
        // the whole process, so TearDown has to switch the real clock on again.
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        StageSkinFile("bottom_config.ini");
        RegisterStartupResources();
        RegisterGridControl();
        // The text lookup returns its key unchanged, so texts fetched through it appear as their
        // keys and can be compared without a language file.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        // More than 64, the largest pane count among the buttons, so the limit disables none of
        // them unless a test lowers it.
        settings.maxScreen = L"100";
        // The windows' own tests run as a user who may use them all; the rights tests say otherwise.
        settings.allRights = true;
        // The fake library sends no device list, so the alarm engine keeps what is posted to it
        // queued; a test run before may have left the flag of one set.
        deviceListReceived = 0;
        context = std::make_unique<CCoreContext>(FakeCorvexLibrary::For(&corvex));
        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                               nullptr);
        Open();
    }

    // Makes the main dialog, or replaces the one there is, and points toolbar at the new toolbar.
    // Pointers a test took from the earlier dialog are dead after a second call.
    void Open()
    {
        // The old window is destroyed by hand because the assignment below constructs the new
        // dialog before it deletes the old one; without this the old window would still be there
        // during that construction.
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog = std::make_unique<CManageDlg>(*context);
        // Given before Create, so the settings are already there while the window and its toolbar
        // are being made. The dialog keeps a pointer to the fixture's object, so later changes to
        // it are seen.
        dialog->settings = &settings;
        // A failed ASSERT leaves only this function. When SetUp made the call that is enough,
        // since Google Test skips the test body after a fatal failure in SetUp.
        ASSERT_TRUE(dialog->Create(IDD_MANAGE_DLG, CWnd::FromHandle(host)));
        dialog->MoveWindow(0, 0, 1024, 768);
        dialog->ShowWindow(SW_SHOW);
        ui.Pump();
        ASSERT_NE(dialog->bottomTool, nullptr);
        toolbar = dialog->bottomTool.get();
    }

    // Takes things down against the order of their making: the dialog goes while its host window
    // and the context it was built on still exist. The handle is tested first because some tests
    // have already destroyed the main window themselves.
    void TearDown() override
    {
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog.reset();
        DestroyWindow(host);
        PlatformClock::SetReal();
        context.reset();
    }

    HWND Button(UINT id) { return GetDlgItem(toolbar->GetSafeHwnd(), static_cast<int>(id)); }
    // The window is what a click at its centre, or at the point of its own, lands on.
    static bool OnTop(HWND window, POINT at = {-1, -1})
    {
        POINT point = vela::automation::Session::CentreOf(window);
        // The point is in the window's client coordinates, and the default of -1 stands for the
        // centre, which CentreOf already gives on the screen. A point given as {8, 8} is tried
        // near the top left corner instead.
        if (at.x >= 0) {
            point = at;
            ClientToScreen(window, &point);
        }
        const HWND hit = WindowFromPoint(point);
        // WindowFromPoint returns the innermost window, often a button or list, so the hit is
        // traced up to its top-level window before it is compared. This works only for top-level
        // windows.
        return hit != nullptr && GetAncestor(hit, GA_ROOT) == window;
    }
    // IsWindowVisible also looks at the parents, so this is true only while the toolbar itself is
    // shown. A false answer while the toolbar is hidden says nothing about the button.
    bool Visible(UINT id) { return Button(id) != nullptr && IsWindowVisible(Button(id)); }

    RECT ClientRectOf(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        // Maps both corners from screen to toolbar coordinates in one call, reading the rectangle
        // as an array of two points.
        MapWindowPoints(nullptr, toolbar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // The full-screen layout over the monitor, with the mouse brought down to the toolbar's strip.
    void FullScreenLayout()
    {
        // The monitor is set before the switch, as the full-screen layout is placed by it.
        dialog->fullScreen.SetMonitor(RECT{0, 0, 1024, 768});
        dialog->SetFullScreenLayout(true);
        ui.Pump();
        // The mouse goes outside the strip first, so the second move is an entry wherever the
        // pointer was before. With a height of 84 on a 768 px monitor the strip starts at y = 684:
        // 200 is above it and 760 inside.
        ui.MoveTo(POINT{300, 200});
        ui.Pump();
        ui.MoveTo(POINT{300, 760});
        ui.Pump();
    }

    POINT ToolbarPoint(int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(toolbar->GetSafeHwnd(), &point);
        return point;
    }

    LocalSettings settings;
    // Declared ahead of the context that is built on it, so it is destroyed after the context.
    FakeCorvex corvex;
    std::unique_ptr<CCoreContext> context;
    std::unique_ptr<CManageDlg> dialog;
    // Not owned: the main dialog holds the toolbar. Open sets this anew, and it must not be used
    // once the dialog is gone.
    CBottomToolDlg* toolbar = nullptr;
    HWND host = nullptr;
    // The simulated user. Pump lets the queued messages run, which most checks need after an input
    // or a post.
    vela::automation::Session ui;
};

TEST_F(BottomToolSite, HiddenInTheNormalLayoutAndRisesAtTheBottomInTheFullScreenLayout)
{
    EXPECT_EQ(context->GetWindow<CBottomToolDlg>(), toolbar);
    EXPECT_FALSE(toolbar->IsWindowVisible());
    toolbar->ShowWindow(SW_SHOW);  // even shown, the normal layout paints no button
    toolbar->Invalidate(FALSE);
    ui.Pump();
    // The toolbar was shown just above because a child of a hidden window is never visible; only
    // now does a hidden button mean that the layout itself hides it.
    for (UINT id : {IDC_TOOL_ALARM, IDC_TOOL_QUIT, IDC_TOOL_FROM_ONE, IDC_TOOL_FULL, IDC_TOOL_SIXTYFOUR,
                    IDC_TOOL_CLOSE_ALL, IDC_TOOL_MULTI, IDC_TOOL_LAMP_ON, IDC_TOOL_LAMP_OFF}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Button(id), nullptr);
        EXPECT_FALSE(IsWindowVisible(Button(id)));
    }

    dialog->fullScreen.SetMonitor(RECT{0, 0, 1024, 768});
    dialog->SetFullScreenLayout(true);
    ui.Pump();
    EXPECT_FALSE(toolbar->IsWindowVisible()) << "placed, but hidden until the mouse reaches it";
    ui.MoveTo(POINT{300, 200});
    ui.Pump();
    EXPECT_FALSE(toolbar->IsWindowVisible());
    // Just inside the strip, whose top edge is at 768 - 84 = 684.
    ui.MoveTo(POINT{300, 700});
    ui.Pump();
    ASSERT_TRUE(toolbar->IsWindowVisible()) << "the mouse in the strip at the bottom";
    // Shown in its skin's shape: the magenta of its pictures cut away.
    CRgn shape, keyed;
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The result COMPLEXREGION means more than a single rectangle, that is, a shape was really
    // cut.
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(toolbar->GetSafeHwnd(), static_cast<HRGN>(shape.GetSafeHandle())), COMPLEXREGION);
    // Builds the expected shape anew from the toolbar's skin with magenta as the key colour, then
    // compares the two regions as a whole.
    ASSERT_TRUE(toolbar->skin.CreateMaskRegion(RGB(255, 0, 255), keyed));
    EXPECT_TRUE(EqualRgn(static_cast<HRGN>(shape.GetSafeHandle()), static_cast<HRGN>(keyed.GetSafeHandle())));
    RECT placed;
    toolbar->GetWindowRect(&placed);
    RECT owner;
    // This is in client coordinates while the toolbar's rectangle is in screen coordinates. The
    // two can be compared because the dialog's corner lies at (0, 0) of the screen.
    dialog->GetClientRect(&owner);
    EXPECT_EQ(placed.right - placed.left, 1024);
    EXPECT_EQ(placed.bottom - placed.top, 84);
    EXPECT_EQ(placed.bottom, owner.bottom) << "at the bottom of the monitor";
    for (UINT id : {IDC_TOOL_ALARM, IDC_TOOL_PLAYBACK, IDC_TOOL_QUIT, IDC_TOOL_FROM_ONE, IDC_TOOL_FULL,
                    IDC_TOOL_SIXTYFOUR, IDC_TOOL_CLOSE_ALL, IDC_TOOL_MULTI}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Visible(id));
    }
    int count = 3;
    // Stands in for the real count. With 3 alarms the lit lamp has to replace the unlit one, and
    // the number has to appear beside it.
    toolbar->alarmCountSource = [&] { return count; };
    // Forces a repaint, so that the new count has reached both the lamp and the number before they
    // are checked.
    toolbar->Invalidate(FALSE);
    ui.Pump();
    EXPECT_TRUE(Visible(IDC_TOOL_LAMP_ON));
    EXPECT_FALSE(Visible(IDC_TOOL_LAMP_OFF));
    EXPECT_EQ(ClientRectOf(Button(IDC_TOOL_LAMP_ON)).left, kToolLampRect.left);
    HDC dc = GetDC(toolbar->GetSafeHwnd());
    int orange = 0;
    for (int y = kToolCountRect.top; y < kToolCountRect.bottom; ++y)
        for (int x = kToolCountRect.left; x < kToolCountRect.right; ++x)
            orange += GetPixel(dc, x, y) == kOrange;
    ReleaseDC(toolbar->GetSafeHwnd(), dc);
    EXPECT_GT(orange, 0) << "the count shows";

    // Pictures are saved only when this variable names a folder; without it the rest of the test
    // runs just the same.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(host, std::string(folder) + "/bottom-toolbar-full-screen.png"));
        toolbar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(toolbar->GetSafeHwnd(), std::string(folder) + "/bottom-toolbar-alone.png"));
    }

    // y = 300 is above the strip, so the toolbar must hide again, and the next move down must
    // bring it back.
    ui.MoveTo(POINT{300, 300});
    ui.Pump();
    EXPECT_FALSE(toolbar->IsWindowVisible()) << "the mouse left the strip";
    ui.MoveTo(POINT{300, 760});
    ui.Pump();
    EXPECT_TRUE(toolbar->IsWindowVisible());
    dialog->SetFullScreenLayout(false);
    ui.Pump();
    EXPECT_FALSE(toolbar->IsWindowVisible());
    ui.MoveTo(POINT{300, 760});
    ui.Pump();
    EXPECT_FALSE(toolbar->IsWindowVisible()) << "the normal layout never shows it";
}

TEST_F(BottomToolSite, PaneButtonsSplitTheMainGridAndAreHighlighted)
{
    FullScreenLayout();
    {
        const POINT centre = vela::automation::Session::CentreOf(Button(5030));
        ui.MoveTo(centre);
        ui.Pump();
        // The mouse now rests on a button instead of on the toolbar's own surface. That must not
        // count as leaving the strip, or the toolbar would vanish before a click could land.
        ASSERT_TRUE(toolbar->IsWindowVisible());
        EXPECT_EQ(WindowFromPoint(centre), Button(5030));
    }
    ui.Click(Button(5030));  // "Nine"
    ui.Pump();
    EXPECT_EQ(dialog->GetWindowCount(), 9);
    // The cast relies on the toolbar having its own button object attached to this handle; for a
    // bare handle FromHandle would return a temporary CWnd. The pointer is used again after the
    // second click.
    const auto* nine = static_cast<CxSkinButton*>(CWnd::FromHandle(Button(5030)));
    EXPECT_EQ(nine->checked, 1);
    ui.Click(Button(5027));  // "Four"
    ui.Pump();
    EXPECT_EQ(dialog->GetWindowCount(), 4);
    // The highlight is exclusive: choosing "Four" has to clear "Nine".
    EXPECT_EQ(nine->checked, 0);
    EXPECT_EQ(static_cast<CxSkinButton*>(CWnd::FromHandle(Button(5027)))->checked, 1);

    // Both ends of the run that lies 30 above its commands: 5025 - 30 = 4995 and 5036 - 30 = 5006.
    // Ids 5075 and 5037 do not follow that offset and have commands of their own, and 5038 gives 0
    // for no command.
    EXPECT_EQ(CBottomToolDlg::SplitCommandOfButton(5025), 4995u);
    EXPECT_EQ(CBottomToolDlg::SplitCommandOfButton(5036), 5006u);
    EXPECT_EQ(CBottomToolDlg::SplitCommandOfButton(5075), 5007u);
    EXPECT_EQ(CBottomToolDlg::SplitCommandOfButton(5037), 5009u);
    EXPECT_EQ(CBottomToolDlg::SplitCommandOfButton(5038), 0u);
}

TEST_F(BottomToolSite, MaxScreenDisablesOnlyThePaneButtonsAboveIt)
{
    // The two arrays go together by index: buttons[i] splits the grid into counts[i] panes, so
    // 5030 at index 4 stands for 9. An entry added to one needs its partner in the other, and the
    // loop bound of 12 has to follow.
    const UINT buttons[] = {5026, 5027, 5028, 5029, 5030, 5031, 5032, 5033, 5034, 5035, 5036, 5075};
    const int counts[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64};
    for (const wchar_t* maxScreen : {L"9", L"64", L"100", L"abc"}) {
        SCOPED_TRACE(std::wstring(maxScreen));
        settings.maxScreen = maxScreen;
        // Each value gets a dialog and toolbar made with it, and toolbar points at the new one
        // from here on.
        Open();
        for (int i = 0; i < 12; ++i) {
            bool expectEnabled = true;
            // "abc" reads as no number, which limits no button.
            if (std::wstring(maxScreen) == L"9")
                expectEnabled = counts[i] <= 9;
            SCOPED_TRACE(counts[i]);
            EXPECT_EQ(IsWindowEnabled(Button(buttons[i])) != FALSE, expectEnabled);
        }
    }
}

TEST_F(BottomToolSite, LampCountAndClockOpenTheirWindowsOnlyWithTheRights)
{
    FullScreenLayout();
    int alarmOpened = 0;
    int logOpened = 0;
    // Counters take the place of the real windows, so nothing opens over the toolbar and gets in
    // the way of the next click.
    toolbar->openAlarmCentre = [&] { ++alarmOpened; };
    toolbar->openLog = [&] { ++logOpened; };
    // The first row has both flags at 0 and still expects both windows: all rights outweigh the
    // single flags. The rows after it give one flag at a time and then none.
    const struct {
        bool all;
        BYTE alarm;
        BYTE log;
        int alarmOpens;
        int logOpens;
    } cases[] = {{true, 0, 0, 1, 1}, {false, 1, 0, 1, 0}, {false, 0, 1, 0, 1}, {false, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.all << int(c.alarm) << int(c.log));
        // The rights are changed without applying them to the toolbar, so the test shows that they
        // are looked up at the moment of the click.
        settings.allRights = c.all;
        settings.rights.flags[10] = c.alarm;
        settings.rights.flags[22] = c.log;
        alarmOpened = logOpened = 0;
        ui.Click(ToolbarPoint(620, 60));  // the count
        ui.Click(ToolbarPoint(700, 60));  // the clock
        // No alarm is counted in this test, so the unlit lamp is the one on show.
        ui.Click(Button(IDC_TOOL_LAMP_OFF));
        ui.Pump();
        // The count and the lamp both lead to the alarm centre, hence two openings per round with
        // the right (2 * 1) and none without it (2 * 0).
        EXPECT_EQ(alarmOpened, 2 * c.alarmOpens);
        EXPECT_EQ(logOpened, c.logOpens);
    }
}

TEST_F(BottomToolSite, TheNormalLayoutDrawsTheLoadMetersInTheDialogsStatusArea)
{
    dialog->Invalidate(FALSE);
    ui.Pump();
    HDC dc = GetDC(dialog->GetSafeHwnd());
    int bars = 0;
    for (int bar = 0; bar < 9; ++bar) {
        const COLORREF pixel = GetPixel(dc, 690 + 29 + 8 * bar + 2, 700 + 5);
        // The load is whatever is measured at the time, so lit and grey bars both count; only
        // their presence at (690, 700) is checked.
        bars += pixel == kCyan || pixel == kGrey;
    }
    ReleaseDC(dialog->GetSafeHwnd(), dc);
    EXPECT_EQ(bars, 9);
}

TEST_F(BottomToolSite, EscAndEnterDoNotCloseTheToolbar)
{
    FullScreenLayout();
    // A dialog normally turns Esc into Cancel and Enter into OK, and either would close it. The
    // toolbar needs the focus for the keys to reach it at all.
    toolbar->SetFocus();
    ui.PressKey(VK_ESCAPE);
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(toolbar->GetSafeHwnd() != nullptr && toolbar->IsWindowVisible());
}

TEST_F(BottomToolSite, TheAlarmButtonsShowTheAlarmCentreOverTheMainDialogAndItsCountShows)
{
    ASSERT_NE(toolbar->alarmCentre, nullptr);
    CAlarmDlg* centre = toolbar->alarmCentre.get();
    EXPECT_EQ(context->GetWindow<CAlarmDlg>(), centre);
    EXPECT_FALSE(centre->IsWindowVisible()) << "made hidden with the toolbar";
    // Set directly in the alarm centre, to show that the toolbar takes its count from there.
    centre->deviceAlarmCount = 3;
    EXPECT_EQ(toolbar->AlarmCount(), 3);

    settings.allRights = false;
    settings.rights.flags[10] = 0;
    // Sent to the main dialog and not to the toolbar: the dialog's own buttons have to go through
    // the same check of rights.
    dialog->SendMessage(WM_COMMAND, IDC_LAMP_ON, 0);
    ui.Pump();
    EXPECT_FALSE(centre->IsWindowVisible()) << "the lamp needs the alarm right";
    dialog->SendMessage(WM_COMMAND, IDC_BTN_ALARM_CONFIG, 0);
    ui.Pump();
    EXPECT_FALSE(centre->IsWindowVisible()) << "so does the button";

    settings.rights.flags[10] = 1;
    dialog->SendMessage(WM_COMMAND, IDC_BTN_ALARM_CONFIG, 0);
    ui.Pump();
    ASSERT_TRUE(centre->IsWindowVisible());
    RECT placed;
    centre->GetWindowRect(&placed);
    RECT main;
    dialog->GetWindowRect(&main);
    EXPECT_TRUE(EqualRect(&placed, &main) != FALSE) << "over the main dialog in the normal layout";
    centre->ShowWindow(SW_HIDE);

    // In the full-screen layout, centred on the monitor.
    dialog->fullScreen.SetMonitor(RECT{0, 0, 1280, 1024});
    dialog->SetFullScreenLayout(true);
    toolbar->OnAlarmCenter();
    centre->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, 128);
    EXPECT_EQ(placed.top, 128);
    EXPECT_EQ(placed.right - placed.left, 1024);
    centre->ShowWindow(SW_HIDE);
}

// A configuration dialog opened from the alarm centre comes over it; left by its Exit, the main
// window that owns them both takes the activation back without coming over the centre. With the
// dialog over it, the main view's button brings the centre back on top and active, an alarm
// brings it back on top and leaves the keyboard where it was.
TEST_F(BottomToolSite, TheAlarmCentreStaysOverTheMainWindowAndComesBackFromItsButtonAndFromAnAlarm)
{
    CAlarmDlg* centre = toolbar->alarmCentre.get();
    ASSERT_NE(centre, nullptr);
    // The administrator, who may use every button.
    CVelaVideoMonitorApp app;
    // The application object has settings of its own beside the fixture's, so the right is given
    // in both before the dialog and the toolbar apply it.
    app.settings.allRights = settings.allRights = true;
    dialog->ApplyUserRights();
    toolbar->ApplyUserRights();
    // The same test as OnTop, bound to the alarm centre. It is true only while nothing covers the
    // centre's middle.
    auto onTop = [&] {
        HWND hit = WindowFromPoint(vela::automation::Session::CentreOf(centre->GetSafeHwnd()));
        return hit != nullptr && GetAncestor(hit, GA_ROOT) == centre->GetSafeHwnd();
    };
    CConfigAlarmDlg* task = nullptr;
    // Opens the Alarm Task dialog from the alarm centre, which has to be visible, and keeps it in
    // task. A failed ASSERT in here leaves only the lambda and not the test.
    auto coverWithATaskDialog = [&] {
        vela::automation::PressButton(ui, ui.Control(centre->GetSafeHwnd(), 1101));  // "AlarmTask"
        task = context->GetWindow<CConfigAlarmDlg>();
        ASSERT_NE(task, nullptr);
        ASSERT_TRUE(task->IsWindowVisible());
        ASSERT_FALSE(onTop()) << "the configuration dialog is over the alarm centre";
    };

    vela::automation::PressButton(ui, ui.Control(dialog->GetSafeHwnd(), IDC_BTN_ALARM_CONFIG));
    ASSERT_TRUE(centre->IsWindowVisible());
    EXPECT_TRUE(onTop());
    coverWithATaskDialog();
    vela::automation::PressButton(ui, ui.Control(task->GetSafeHwnd(), IDC_ALARMTASK_EXIT));
    // Exit only hides the dialog, so task stays valid and the same window can be opened again.
    ASSERT_FALSE(task->IsWindowVisible());
    ASSERT_TRUE(centre->IsWindowVisible());
    EXPECT_TRUE(onTop()) << "the main window has not come over the alarm centre";

    coverWithATaskDialog();
    vela::automation::PressButton(ui, ui.Control(dialog->GetSafeHwnd(), IDC_BTN_ALARM_CONFIG));
    EXPECT_TRUE(onTop()) << "the button brings it back";
    EXPECT_EQ(GetActiveWindow(), centre->GetSafeHwnd());

    // An alarm brings it up where it was, under the configuration dialog the operator has open,
    // which keeps the keyboard.
    coverWithATaskDialog();
    // The active window and the centre's place are taken before the alarm, because the alarm must
    // change neither of them.
    const HWND active = GetActiveWindow();
    RECT before;
    centre->GetWindowRect(&before);
    tagAlarmCmd item;
    // Sent through the dispatcher, as a page of alarms from the engine would be, so it is the
    // centre's own handling that decides how it comes up.
    LogicCommand page = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &item, ALARM_EVENT_PAGE);
    DispatchLogicEvent(page);
    ui.Pump();
    EXPECT_FALSE(onTop()) << "the configuration dialog stays over it";
    // Checked apart from the line above: the centre being covered does not yet say that the task
    // dialog is what covers it.
    EXPECT_TRUE(OnTop(task->GetSafeHwnd()));
    EXPECT_EQ(GetActiveWindow(), active) << "without taking the keyboard";
    RECT after;
    centre->GetWindowRect(&after);
    EXPECT_TRUE(EqualRect(&before, &after) != FALSE) << "where it was";
    vela::automation::PressButton(ui, ui.Control(task->GetSafeHwnd(), IDC_ALARMTASK_EXIT));
    EXPECT_TRUE(onTop()) << "over the main window";
}

// An alarm takes no work away: the alarm centre it brings up comes under the Alarm Task dialog
// the operator is making a task in, which keeps the keyboard and the clicks aimed at it; opening
// the dialog again brings it to the front with the task still being made, and the task saved is
// in the centre's task list at once. The second and third alarm as the first.
TEST_F(BottomToolSite, AnAlarmLeavesTheTaskBeingMadeAboveTheCentreAndTheSavedTaskIsListedThere)
{
    CAlarmDlg* centre = toolbar->alarmCentre.get();
    ASSERT_NE(centre, nullptr);
    CVelaVideoMonitorApp app;
    app.settings.allRights = settings.allRights = true;
    toolbar->ApplyUserRights();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), IDC_BTN_ALARM_CONFIG));
    ui.Pump();
    ASSERT_TRUE(centre->IsWindowVisible());
    ui.Click(ui.Control(centre->GetSafeHwnd(), 1201));  // "AlarmConfigList"
    ui.Pump();
    ASSERT_TRUE(centre->taskList.IsWindowVisible());
    // Only the growth by one is checked later, so the list may already hold tasks.
    const int listed = centre->taskList.GetItemCount();
    vela::automation::PressButton(ui, ui.Control(centre->GetSafeHwnd(), 1101));  // "AlarmTask"
    ui.Pump();
    CConfigAlarmDlg* task = context->GetWindow<CConfigAlarmDlg>();
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(task->IsWindowVisible());
    ui.Click(ui.Control(task->GetSafeHwnd(), IDC_ALARMTASK_NEW));
    ui.Pump();
    ASSERT_EQ(task->EditMode(), ALARMTASK_EDIT_NEW);
    ui.Click(task->nameEdit.GetSafeHwnd());
    // Selects whatever the name field already holds, so the typed name replaces it and is not
    // added to it.
    ui.Chord({VK_CONTROL}, 'A');
    ui.Type(L"Night round");
    ui.Pump();

    for (int alarm = 1; alarm <= 3; ++alarm) {
        SCOPED_TRACE(alarm);
        tagAlarmCmd item;
        LogicCommand page = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &item, ALARM_EVENT_PAGE);
        DispatchLogicEvent(page);
        ui.Pump();
        EXPECT_TRUE(OnTop(task->GetSafeHwnd())) << "the dialog stays over the centre";
        EXPECT_FALSE(OnTop(centre->GetSafeHwnd()));
        // The middle of the centre lies under the task dialog, so a point near its corner is
        // tried, which the dialog does not cover. A hit there shows that the centre did come up
        // over the main window.
        EXPECT_TRUE(OnTop(centre->GetSafeHwnd(), POINT{8, 8})) << "the centre is over the main window";
        // The focus is compared with the edit field and not just with the dialog, since typing
        // would also be interrupted if it moved to another control.
        EXPECT_EQ(GetFocus(), task->nameEdit.GetSafeHwnd()) << "the keyboard stays in the name";
        // Opened again from the alarm menu: in front, as it was.
        toolbar->SendMessage(WM_COMMAND, ID_ALARM_TASK, 0);
        ui.Pump();
        EXPECT_TRUE(OnTop(task->GetSafeHwnd()));
        EXPECT_EQ(task->EditMode(), ALARMTASK_EDIT_NEW) << "the task is still being made";
        CString name;
        task->nameEdit.GetWindowText(name);
        EXPECT_EQ(name, CString(L"Night round"));
    }

    ui.Click(ui.Control(task->GetSafeHwnd(), IDC_ALARMTASK_SAVE));
    ui.Pump();
    // Leaving the edit mode is the dialog's own step; the centre's list is checked only after the
    // report below.
    EXPECT_EQ(task->EditMode(), ALARMTASK_EDIT_NONE);
    // The engine's report that it saved them.
    LogicCommand saved = MakeLogicCommand(LOGIC_CMD_ALARM_TASKS_SAVED);
    DispatchLogicEvent(saved);
    ui.Pump();
    ASSERT_EQ(centre->taskList.GetItemCount(), listed + 1) << "listed in the centre at once";
    bool found = false;
    // Looks for the name within the text of the first column, which may hold more than the name.
    for (int row = 0; row < centre->taskList.GetItemCount(); ++row)
        found = found || centre->taskList.GetItemText(row, 0).Find(L"Night round") >= 0;
    EXPECT_TRUE(found);
}

// "LastRelate" (4984) reaches the alarm centre: with no alarm since start nothing is asked, after
// one the engine is asked to repeat its linkage with the linked cameras.
TEST_F(BottomToolSite, TheLastRelateButtonAsksTheAlarmCentreToRepeatTheLastLinkage)
{
    ASSERT_NE(toolbar->alarmCentre, nullptr);
    CAlarmDlg* centre = toolbar->alarmCentre.get();
    // Nothing has been linked yet, so the button must not queue an empty request.
    dialog->SendMessage(WM_COMMAND, IDC_BTN_LAST_RELATE, 0);
    EXPECT_TRUE(context->AlarmEngine().PendingAlarmItems().empty());

    // Fills in the linkage the centre would remember after an alarm: device "1003" as the source
    // and one linked camera, "1001" on channel 7.
    CopyFixedText(centre->lastLinked.devid, "1003");
    centre->lastLinked.alarmType = 3;
    centre->lastLinked.sourceKind = 1;
    centre->lastLinked.count = 1;
    CopyFixedText(centre->lastLinked.cameras[0].devid, "1001");
    centre->lastLinked.cameras[0].chlindex = 7;
    dialog->SendMessage(WM_COMMAND, IDC_BTN_LAST_RELATE, 0);
    PlatformClock::Settle();
    const std::vector<tagAlarmCmd> items = context->AlarmEngine().PendingAlarmItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, 300);
    EXPECT_STREQ(items[0].firstText, "1003");
    EXPECT_STREQ(items[0].thirdText, "Last");
    // b is the number of entries in list. It is asserted together with the pointer before the
    // first entry is read below.
    ASSERT_EQ(items[0].b, 1);
    ASSERT_NE(items[0].list, nullptr);
    EXPECT_STREQ(static_cast<const tagRelateChannel*>(items[0].list)->devid, "1001");
    // The engine waits for a device list: the block is ours to free.
    DeleteMemory(items[0].list);
}

TEST_F(BottomToolSite, TheMapButtonsShowTheMapOverTheMainDialogAndStopAllHidesIt)
{
    ASSERT_NE(toolbar->mapWindow, nullptr);
    CPictureDlg* map = toolbar->mapWindow.get();
    EXPECT_EQ(context->GetWindow<CPictureDlg>(), map);
    EXPECT_EQ(map->GetSafeHwnd(), nullptr) << "its window is made at its first showing";

    dialog->SendMessage(WM_COMMAND, IDC_BTN_PLAYBACK + 1, 0);  // "ElectricMapS"
    ui.Pump();
    ASSERT_TRUE(map->IsWindowVisible());
    RECT placed;
    map->GetWindowRect(&placed);
    RECT main;
    dialog->GetWindowRect(&main);
    EXPECT_EQ(placed.top, main.top);
    // The map leaves the lowest 53 px free: with the main dialog's bottom edge at 768 it ends at
    // 715.
    EXPECT_EQ(placed.bottom, main.bottom - 53) << "over the main dialog, above its status strip";

    toolbar->OnAlarmStopAll();
    ui.Pump();
    EXPECT_FALSE(map->IsWindowVisible());
    EXPECT_EQ(map->reloadMark, 1) << "the next show loads the maps again";

    // At start, when "EMapInit.ini" asks for it: shown over its whole monitor.
    toolbar->OpenMapAtStart();
    ui.Pump();
    EXPECT_TRUE(map->IsWindowVisible());
    EXPECT_EQ(map->mapFullScreen, 1);
    map->ToggleFullScreen();
    map->ShowWindow(SW_HIDE);
}

TEST_F(BottomToolSite, TheMessageWindowWaitsHiddenAndAlarmStopAllHidesItWhileItsAlarmFlagIsSet)
{
    CSystemTextInfoDlg* texts = context->GetWindow<CSystemTextInfoDlg>();
    ASSERT_NE(texts, nullptr) << "made by the main dialog into the context's slot";
    EXPECT_FALSE(texts->IsWindowVisible());
    EXPECT_EQ(texts->GetParent(), nullptr);

    texts->ShowWindow(SW_SHOW);
    // The first of two rounds with the same command. The flag is still clear, so the window must
    // stay, which shows that the flag and not the command alone decides.
    toolbar->SendMessage(WM_COMMAND, ID_ALARM_STOP_ALL, 0);
    ui.Pump();
    EXPECT_TRUE(texts->IsWindowVisible()) << "without its alarm flag it stays";

    texts->alarmFlag = 1;
    toolbar->SendMessage(WM_COMMAND, ID_ALARM_STOP_ALL, 0);
    ui.Pump();
    EXPECT_FALSE(texts->IsWindowVisible());
    // Hiding also clears the flag, so the window stays the next time unless another alarm sets the
    // flag again.
    EXPECT_EQ(texts->alarmFlag, 0);

    // The handle is kept in a variable because the window object must not be used after the main
    // dialog is destroyed. The window has no parent, so Windows would not take it down with the
    // dialog; the program has to.
    const HWND window = texts->GetSafeHwnd();
    dialog->DestroyWindow();
    EXPECT_FALSE(::IsWindow(window)) << "destroyed with the main dialog";
    EXPECT_EQ(context->GetWindow<CSystemTextInfoDlg>(), nullptr);
}

TEST_F(BottomToolSite, TheAlarmVideoPopUpIsMadeWhenAskedForHiddenWithoutParentAndGoesWithTheMainDialog)
{
    ASSERT_NE(dialog->alarmVideoWindow, nullptr);
    EXPECT_EQ(context->GetWindow<CAlarmVideoWndDlg>(), nullptr) << "no window before anyone asks for it";

    // The first call makes the window, and the second one below must return the same one.
    CAlarmVideoWndDlg* popup = dialog->alarmVideoWindow->Window();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetSafeHwnd(), nullptr);
    EXPECT_EQ(context->GetWindow<CAlarmVideoWndDlg>(), popup) << "in the context's slot once made";
    EXPECT_EQ(dialog->alarmVideoWindow->Window(), popup) << "made once";
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(popup->GetParent(), nullptr);
    EXPECT_EQ(popup->eventList.GetItemCount(), 0) << "nothing feeds it";

    const HWND window = popup->GetSafeHwnd();
    dialog->DestroyWindow();
    EXPECT_FALSE(::IsWindow(window)) << "destroyed with the main dialog";
    EXPECT_EQ(context->GetWindow<CAlarmVideoWndDlg>(), nullptr);
}

// The state of a menu item: 1 enabled, 0 grey, -1 missing.
int ItemEnabled(CMenu& menu, UINT id)
{
    CMenu* popup = menu.GetSubMenu(0);
    const UINT state = popup != nullptr ? popup->GetMenuState(id, MF_BYCOMMAND) : 0xFFFFFFFFu;
    // A missing item is reported as all bits set, which includes the grey bit, so it has to be
    // caught before the mask below; otherwise it would pass for a grey item.
    if (state == 0xFFFFFFFFu)
        return -1;
    return (state & MF_GRAYED) != 0 ? 0 : 1;
}

TEST_F(BottomToolSite, RightsEnableTheButtonsAndMenuItems)
{
    struct Case {
        const char* what;
        bool all;
        std::vector<int> flags;
        UINT id;
        bool menu;  // a menu item of the run or system menu, else a toolbar button
        int enabled;
    };
    // Each row names the flags that are set, with all others at 0. Playback needs any one of flags
    // 6 to 9, so 7 alone is enough while 5 and 10 are not. The licensed-to item stays grey with
    // every listed flag set and wants all rights.
    const Case cases[] = {
        {"alarm without flag 10", false, {}, IDC_TOOL_ALARM, false, 0},
        {"alarm with flag 10", false, {10}, IDC_TOOL_ALARM, false, 1},
        {"playback with flag 7 alone", false, {7}, IDC_TOOL_PLAYBACK, false, 1},
        {"playback with none of 6..9", false, {5, 10}, IDC_TOOL_PLAYBACK, false, 0},
        {"e-map with flag 20", false, {20}, IDC_TOOL_EMAP, false, 1},
        {"task editor without flag 2", false, {3}, ID_RUN_TASK_EDITOR, true, 0},
        {"plan editor with flag 3", false, {3}, ID_RUN_PLAN_EDITOR, true, 1},
        {"local settings with flag 23", false, {23}, ID_SYS_LOCAL_SET, true, 1},
        {"log without flag 22", false, {23}, ID_SYS_LOG, true, 0},
        {"licensed-to without all rights",
         false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22, 23, 24, 25},
         ID_SYS_LICENSED_TO,
         true,
         0},
        {"licensed-to with all rights", true, {}, ID_SYS_LICENSED_TO, true, 1},
        {"password dialog for everyone", false, {}, ID_SYS_PASSWORD, true, 1},
        {"update with flag 25", false, {25}, ID_SYS_UPDATE, true, 1},
        {"update without flag 25", false, {23}, ID_SYS_UPDATE, true, 0},
        {"keyboard leave without a keyboard", true, {}, ID_SYS_BOARD_OUT, true, 0},
        {"about for everyone", false, {}, ID_SYS_ABOUT, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.allRights = c.all;
        // Cleared in each round, so that no flag of an earlier row helps a later one.
        settings.rights = tagUserRights{};
        for (int flag : c.flags)
            settings.rights.flags[flag] = 1;
        toolbar->ApplyUserRights();
        int enabled = -1;
        if (!c.menu) {
            enabled = IsWindowEnabled(Button(c.id)) ? 1 : 0;
        } else {
            // The run menu is searched first and the system menu only if the item is not there. An
            // item in neither stays at -1, which no row expects, so it fails the check.
            enabled = ItemEnabled(toolbar->runMenu, c.id);
            if (enabled < 0)
                enabled = ItemEnabled(toolbar->systemMenu, c.id);
        }
        EXPECT_EQ(enabled, c.enabled);
    }
    // The last row left the user without any rights, so it is the keyboard alone that enables the
    // item here.
    settings.board = 1;
    toolbar->ApplyUserRights();
    EXPECT_EQ(ItemEnabled(toolbar->systemMenu, ID_SYS_BOARD_OUT), 1);
}

// The demonstration site's operator, as his shipped rights file makes him: he opens the alarm
// centre and arms and disarms there, and the alarm configuration is not his: the centre's buttons
// of the global settings, the linkage, tasks, plans and the alarm inputs and outputs are greyed,
// and the alarm menu's items open nothing.
TEST_F(BottomToolSite, TheShippedOperatorWorksTheAlarmCentreButConfiguresNoAlarms)
{
    CVelaVideoMonitorApp app;
    app.settings.allRights = false;
    app.settings.userLevel = 1;
    // Reads the rights of the user "operator" at this server from the program folder, so the test
    // follows the file that is delivered and not flags set by hand.
    LoadUserRights(VELA_PROGRAM_DIR L"/", L"127.0.0.1", L"operator", app.settings);
    settings.allRights = false;
    // Copied into the fixture's settings, so that the main dialog and toolbar work under the same
    // rights as the application object.
    settings.rights = app.settings.rights;
    toolbar->ApplyUserRights();
    ASSERT_TRUE(IsWindowEnabled(Button(IDC_TOOL_ALARM)));
    CAlarmDlg* centre = toolbar->alarmCentre.get();
    ASSERT_NE(centre, nullptr);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), IDC_BTN_ALARM_CONFIG));
    ui.Pump();
    ASSERT_TRUE(centre->IsWindowVisible());
    const struct {
        UINT id;
        bool enabled;
    } buttons[] = {{1104, false}, {1103, false}, {1101, false}, {1102, false}, {1106, false}, {1107, false}};
    for (const auto& button : buttons)
        EXPECT_EQ(IsWindowEnabled(ui.Control(centre->GetSafeHwnd(), button.id)) != FALSE, button.enabled) << button.id;
    EXPECT_TRUE(IsWindowEnabled(centre->buttons[28].GetSafeHwnd())) << "the arming switch";
    // Sent straight to the toolbar, past the greyed buttons: the commands themselves have to
    // refuse as well.
    for (UINT command : {ID_ALARM_TASK, ID_ALARM_PLAN, ID_ALARM_GLOBAL, ID_ALARM_RELATE})
        toolbar->SendMessage(WM_COMMAND, command, 0);
    ui.Pump();
    // A dialog that was never made and one that was made but kept hidden both count as not shown.
    auto shown = [](CWnd* window) { return window != nullptr && window->IsWindowVisible(); };
    EXPECT_FALSE(shown(context->GetWindow<CConfigAlarmDlg>()));
    EXPECT_FALSE(shown(context->GetWindow<CAlarmPlanDlg>()));
    EXPECT_FALSE(shown(context->GetWindow<CGlobalAlarmDlg>()));
    EXPECT_FALSE(shown(context->GetWindow<CRelateAlarmDlg>()));
}

TEST_F(BottomToolSite, TheSystemMenuShowsItsItemsAndOpensTheAboutBox)
{
    std::vector<std::wstring> items;
    // Set up before the command is sent, because the open menu holds SendMessage until an item is
    // chosen. An empty title matches too widely, so the handler goes on only for the popup menu
    // itself.
    const int watcher = ui.WhenWindowOpens(L"", [&](HWND popup) {
        if (popup != ui.OpenPopupMenu())
            return;
        CMenu* menu = toolbar->systemMenu.GetSubMenu(0);
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items.push_back(text.GetString());
        }
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            ui.Screenshot(nullptr, std::string(folder) + "/system-menu-open.png");
        }
        // Choosing the item closes the menu and lets the SendMessage below return.
        ui.ChooseMenuItem(L"About");
    });
    dialog->SendMessage(WM_COMMAND, 1051, 0);
    ui.Pump();
    ui.RemoveWatcher(watcher);
    const std::vector<std::wstring> expected = {L"Language", L"LocalSet", L"Change Password",
                                                L"Log",      L"Updata",   L"ScreenOut",
                                                L"BoardOut", L"About",    L"LicensedToUser"};
    EXPECT_EQ(items, expected);
    ASSERT_NE(toolbar->aboutBox, nullptr);
    EXPECT_TRUE(toolbar->aboutBox->IsWindowVisible());
    toolbar->aboutBox->DestroyWindow();
}

// The main window of an update test: it counts the exit requests the update dialog posts.
LRESULT CALLBACK CountExitRequests(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The counter's address arrives as the creation parameter with WM_CREATE. Messages that come
    // before it find a null pointer, hence the test further down. Being static, it serves one
    // window at a time.
    static int* exits = nullptr;
    if (message == WM_CREATE)
        exits = static_cast<int*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (message == WM_APP_EXIT && exits != nullptr)
        ++*exits;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(BottomToolSite, UpdataAsksFirstThenRunsTheUpdateDialogWhichTheDispatcherFeedsAndWhoseOkRestarts)
{
    CVelaVideoMonitorApp app;
    app.coreContext = context.get();
    int exits = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CountExitRequests;
    windowClass.lpszClassName = L"UpdateTestMainWindow";
    RegisterClassW(&windowClass);
    CWnd main;
    main.Attach(
        CreateWindowExW(0, L"UpdateTestMainWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, &exits));
    // The exit request goes to the application's main window, so this small window takes that
    // place and counts it.
    app.m_pMainWnd = &main;

    int answer = IDNO;
    std::vector<std::wstring> questions;
    // One handler serves both questions. It reads answer through a reference, so changing the
    // variable changes which button the next box gets.
    const int boxes = ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& box) {
        questions.push_back(box.text);
        ui.Click(GetDlgItem(box.box, answer));
    });
    toolbar->SendMessage(WM_COMMAND, ID_SYS_UPDATE, 0);
    ui.Pump();
    EXPECT_EQ(questions, std::vector<std::wstring>{L"Are you sure to update?"});
    EXPECT_TRUE(corvex.Posted(LOGIC_CMD_SOFTWARE_UPDATE).empty()) << "No: nothing starts";

    answer = IDYES;
    int percent = -1;
    std::wstring button;
    // The update dialog is modal, so the events are fed from inside this handler while it is open.
    // Reading the bar straight after the dispatch shows that they were handled at once.
    const int watcher = ui.WhenWindowOpens(L"AutoUpdate", [&](HWND window) {
        ui.Pump();
        EXPECT_EQ(context->GetWindow<CSoftUpdataDlg>(), toolbar->updateDialog.get());
        LogicCommand progress = MakeLogicCommand(LOGIC_CMD_UPDATE_PROGRESS);
        // Step 3 of 7 is 3 * 100 / 7 = 42.86, which the bar shows as 42.
        progress.value = 3;
        progress.channel = 7;
        DispatchLogicEvent(progress);
        LogicCommand outcome = MakeLogicCommand(LOGIC_CMD_SOFTWARE_UPDATE);
        outcome.value = 0;
        outcome.channel = 1;
        DispatchLogicEvent(outcome);
        percent = static_cast<int>(SendMessageW(GetDlgItem(window, IDC_UPDATA_PROGRESS), PBM_GETPOS, 0, 0));
        button = ui.Text(GetDlgItem(window, IDC_UPDATA_BUTTON));
        ui.Click(GetDlgItem(window, IDC_UPDATA_BUTTON));
    });
    toolbar->SendMessage(WM_COMMAND, ID_SYS_UPDATE, 0);
    ui.Pump();
    ui.RemoveWatcher(watcher);
    ui.RemoveWatcher(boxes);

    const std::vector<LogicCommand> posted = corvex.Posted(LOGIC_CMD_SOFTWARE_UPDATE);
    // One command over the whole test: the Yes posted it and the earlier No added nothing.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].value, 1);
    EXPECT_EQ(percent, 42);
    EXPECT_EQ(button, L"OK");
    EXPECT_TRUE(app.restart);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(context->GetWindow<CSoftUpdataDlg>(), nullptr) << "events after the dialog closed reach nobody";
    // Cleared before the window is destroyed, so the application object does not keep a pointer to
    // a main window that is gone.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(BottomToolSite, AlarmMenuItemsFollowTheirTaskOrPlanState)
{
    CMenu* popup = toolbar->alarmMenuBar.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 6) << "five commands and the separator";
    // The six entries take positions 0 to 5, so these two land at 6 and 7.
    popup->AppendMenu(MF_STRING, 20210, L"task 7");
    popup->AppendMenu(MF_STRING, 20211, L"task 8");
    for (UINT position : {6u, 7u}) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        // The task's id travels as the item's data. The notice names task 7 and not command 20210,
        // so the toolbar has to find the item by this value.
        info.dwItemData = position == 6 ? 7 : 8;
        popup->SetMenuItemInfo(position, &info, TRUE);
    }
    // The dispatcher hands the alarm engine's state notice to the toolbar.
    LogicCommand started = MakeLogicCommand(LOGIC_CMD_ALARM_CONFIG_STATE);
    // value carries the task's id and channel its state, 1 for started.
    started.value = 7;
    started.channel = 1;
    DispatchLogicEvent(started);
    EXPECT_EQ(popup->GetMenuState(20210, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(popup->GetMenuState(20211, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // State 0 must take the mark off again; this goes straight to the method that the notice leads
    // to.
    toolbar->MarkAlarmMenuItems(7, 0);
    EXPECT_EQ(popup->GetMenuState(20210, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(BottomToolSite, AlarmMenuOpensTheTaskDialogAndTheRelationEditor)
{
    // None of the configuration dialogs is made before one is asked for.
    EXPECT_EQ(context->GetWindow<CConfigAlarmDlg>(), nullptr);
    EXPECT_EQ(context->GetWindow<CRelateAlarmDlg>(), nullptr);
    EXPECT_EQ(context->GetWindow<CAlarmPlanDlg>(), nullptr);
    EXPECT_EQ(toolbar->alarmOutDlg, nullptr);

    AlarmTaskMap tasks;
    tasks[3].id = 3;
    CopyFixedText(tasks[3].name, L"Gatehouse");
    tasks[3].change = 3;
    // Given to the engine before the dialog is opened, so the task is there for its list at the
    // first showing.
    context->AlarmEngine().SetTasks(tasks);
    toolbar->SendMessage(WM_COMMAND, ID_ALARM_TASK, 0);
    ui.Pump();
    CConfigAlarmDlg* taskDialog = context->GetWindow<CConfigAlarmDlg>();
    ASSERT_NE(taskDialog, nullptr);
    EXPECT_TRUE(taskDialog->IsWindowVisible());
    EXPECT_EQ(taskDialog->taskCombo.GetCount(), 1);
    ASSERT_EQ(taskDialog->Tasks().count(3), 1u);
    // The others are made with it, hidden; the alarm output list, which nothing shows, too.
    ASSERT_NE(context->GetWindow<CRelateAlarmDlg>(), nullptr);
    EXPECT_FALSE(context->GetWindow<CRelateAlarmDlg>()->IsWindowVisible());
    ASSERT_NE(toolbar->alarmOutDlg, nullptr);
    EXPECT_NE(toolbar->alarmOutDlg->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(toolbar->alarmOutDlg->IsWindowVisible());

    // The engine's report that the tasks were saved reaches the open dialog.
    LogicCommand saved = MakeLogicCommand(LOGIC_CMD_ALARM_TASKS_SAVED);
    DispatchLogicEvent(saved);
    // The report changes the mark of the task from 3 to 1 in the dialog's own copy.
    EXPECT_EQ(taskDialog->Tasks().at(3).change, 1);

    toolbar->SendMessage(WM_COMMAND, ID_ALARM_RELATE, 0);
    ui.Pump();
    EXPECT_TRUE(context->GetWindow<CRelateAlarmDlg>()->IsWindowVisible());

    // The alarm centre's "AlarmTask" and "AlarmRelate" buttons run the same commands.
    taskDialog->ShowWindow(SW_HIDE);
    context->GetWindow<CRelateAlarmDlg>()->ShowWindow(SW_HIDE);
    ASSERT_NE(context->GetWindow<CAlarmDlg>(), nullptr);
    context->GetWindow<CAlarmDlg>()->SendMessage(WM_COMMAND, 1101, 0);
    context->GetWindow<CAlarmDlg>()->SendMessage(WM_COMMAND, 1103, 0);
    ui.Pump();
    EXPECT_TRUE(taskDialog->IsWindowVisible());
    EXPECT_TRUE(context->GetWindow<CRelateAlarmDlg>()->IsWindowVisible());

    AlarmPlanMap plans;
    plans[2].id = 2;
    CopyFixedText(plans[2].name, L"Week");
    plans[2].change = 3;
    context->AlarmEngine().SetPlans(plans);
    context->GetWindow<CAlarmDlg>()->SendMessage(WM_COMMAND, 1102, 0);
    ui.Pump();
    CAlarmPlanDlg* planDialog = context->GetWindow<CAlarmPlanDlg>();
    ASSERT_NE(planDialog, nullptr);
    EXPECT_TRUE(planDialog->IsWindowVisible());
    ASSERT_EQ(planDialog->Plans().count(2), 1u);
    LogicCommand plansSaved = MakeLogicCommand(LOGIC_CMD_ALARM_PLANS_SAVED);
    DispatchLogicEvent(plansSaved);
    EXPECT_EQ(planDialog->Plans().at(2).change, 1);
}

TEST_F(BottomToolSite, AlarmGlobalOpensTheGlobalSettingsAndTheSavedReportEnablesSave)
{
    EXPECT_EQ(context->GetWindow<CGlobalAlarmDlg>(), nullptr) << "made only when first chosen";
    AlarmGlobalList globals(1);
    globals[0].alarmtype = 3;
    globals[0].switchBits = GLOBAL_SWITCH_REPORT;
    context->AlarmEngine().SetGlobals(globals);
    // The alarm centre's "AlarmGlobal" button runs the toolbar's command.
    ASSERT_NE(context->GetWindow<CAlarmDlg>(), nullptr);
    context->GetWindow<CAlarmDlg>()->SendMessage(WM_COMMAND, 1104, 0);
    ui.Pump();
    // From here on this name hides the fixture's main dialog: dialog is the global settings window
    // until the end of the test.
    CGlobalAlarmDlg* dialog = context->GetWindow<CGlobalAlarmDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    ASSERT_EQ(dialog->Settings().size(), 1u);
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_GLOBAL_REPORT), BST_CHECKED);

    // Save greys its own button, and only the engine's report gives it back, so it cannot be
    // pressed again while a save is under way.
    dialog->OnSave();
    EXPECT_FALSE(dialog->GetDlgItem(IDC_GLOBAL_SAVE)->IsWindowEnabled());
    LogicCommand saved = MakeLogicCommand(LOGIC_CMD_ALARM_GLOBAL_SAVED);
    DispatchLogicEvent(saved);
    EXPECT_TRUE(dialog->GetDlgItem(IDC_GLOBAL_SAVE)->IsWindowEnabled());

    // The download answers of wall pictures reach the picture window of their kind, with the
    // relation editor's picture there as well.
    ASSERT_EQ(context->GetWindow<CAlarmTvWnd>(), &dialog->tvPicture);
    // Brings the relation editor's picture window into being, so that there are two windows that
    // could take the answer.
    toolbar->CreateAlarmConfigDialogs();
    ASSERT_NE(context->GetWindow<CAlarmOutTvWnd>(), nullptr);
    // Set before the event is dispatched, as nobody else would close the message box.
    ui.AnswerMessageBoxes(IDOK);
    const std::size_t boxes = ui.MessageBoxes().size();
    LogicCommand picture = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    picture.kind = 5;
    // part1 tells which picture window the answer is for. With 2 exactly one box appears although
    // two windows exist, and with 7 none does.
    picture.part1 = 2;
    picture.value = 1;
    DispatchLogicEvent(picture);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Fail to download pic!");
    picture.part1 = 7;
    DispatchLogicEvent(picture);
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().size(), boxes + 1) << "no picture window of that kind";

    dialog->ShowWindow(SW_HIDE);
    toolbar->SendMessage(WM_COMMAND, ID_ALARM_GLOBAL, 0);
    ui.Pump();
    EXPECT_EQ(context->GetWindow<CGlobalAlarmDlg>(), dialog) << "the one window is shown again";
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(BottomToolSite, TheAlarmCentreOpensRelationsInTheToolbarsRelationEditor)
{
    EXPECT_EQ(context->GetWindow<CRelateAlarmDlg>(), nullptr) << "made when the alarm centre first asks";
    // This name hides the fixture's host window for the rest of the test. The object links the
    // alarm centre to the program, and its calls end in the toolbar's relation editor.
    std::unique_ptr<IAlarmCentreHost> host = MakeAppAlarmCentreHost(*context);
    EXPECT_TRUE(host->EditIdmsRelate(7, "IDMS-01", 0));
    ui.Pump();
    ASSERT_NE(context->GetWindow<CRelateAlarmDlg>(), nullptr);
    EXPECT_TRUE(context->GetWindow<CRelateAlarmDlg>()->IsWindowVisible()) << "the iDms channel's relation is shown";
    context->GetWindow<CRelateAlarmDlg>()->ShowWindow(SW_HIDE);
    // Without a source the call has to report failure and leave the hidden editor hidden.
    EXPECT_FALSE(host->EditChannelRelate(nullptr, 0, 1, 7));
    EXPECT_FALSE(context->GetWindow<CRelateAlarmDlg>()->IsWindowVisible()) << "no source, nothing opened";
}

TEST_F(BottomToolSite, LoginCompletionLogsTheLoginWithASafeFileName)
{
    CVelaVideoMonitorApp app;
    // The user name holds both kinds of separator, a parent folder step and a letter outside
    // ASCII. The file name must not take the separators over, while the logged text must repeat
    // the name unchanged.
    app.SetLogin(L"192.0.2.5", L"ops/..\\\u00e9ve");
    toolbar->OnLoginCompleted();
    const std::vector<LogicCommand> logs = corvex.Posted(LOGIC_CMD_LOG_LOGIN);
    ASSERT_EQ(logs.size(), 1u);
    // The length is bounded by the field's size, because a fixed text field that is completely
    // full may have no terminator.
    const std::string path(logs[0].secondText, strnlen(logs[0].secondText, sizeof logs[0].secondText));
    const std::string file = path.substr(path.find_last_of("\\/") + 1);
    EXPECT_EQ(file.find_first_of("/\\"), std::string::npos);
    EXPECT_NE(file.find(".lts"), std::string::npos);
    // Shown in the log's row: one kind of separator, the program folder's.
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    // "log/", four characters, has to stand directly before the file name. If a slash of the user
    // name had survived, the part after the last separator would be shorter and the positions
    // would not agree.
    EXPECT_EQ(path.find("log/"), path.size() - file.size() - 4) << path;
    const std::string text(logs[0].thirdText, strnlen(logs[0].thirdText, sizeof logs[0].thirdText));
    EXPECT_EQ(text, WideToUtf8(L"Login in the system UserName:ops/..\\\u00e9ve ServerIP:192.0.2.5"));
}

TEST_F(BottomToolSite, TheQuitButtonsOpenTheQuitDialogAndCancelReturns)
{
    StageSkinFile("quit_config.ini");
    HWND mainQuit = GetDlgItem(dialog->GetSafeHwnd(), IDC_BTN_QUIT);
    ASSERT_NE(mainQuit, nullptr);
    // Two rounds, one for each quit button. The main dialog's button comes first because the
    // switch to the full-screen layout is not undone.
    for (HWND button : {mainQuit, Button(IDC_TOOL_QUIT)}) {
        // The dialog's own quit button in the normal layout, the toolbar's in the full-screen one.
        if (button != mainQuit)
            FullScreenLayout();
        bool shown = false;
        {
            // Armed before the click, since the quit dialog is modal. The block ends its life
            // before the checks that follow.
            ModalAction cancel(ui, L"Quit", [&](HWND quit) {
                shown = IsWindowVisible(quit) != FALSE;
                auto* quitDlg = context->GetWindow<CQuitDlg>();
                ASSERT_NE(quitDlg, nullptr);
                ui.Click(quitDlg->skin.cancel.GetSafeHwnd());
            });
            // The toolbar is visible only while the mouse is in its strip, so the pointer is
            // brought onto the button before the click.
            if (button == Button(IDC_TOOL_QUIT))
                ui.MoveTo(vela::automation::Session::CentreOf(button));
            ui.Pump();
            ui.Click(button);
            ui.Pump();
            EXPECT_TRUE(cancel.Ran());
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(context->GetWindow<CQuitDlg>(), nullptr);
        EXPECT_TRUE(dialog->IsWindowVisible()) << "Cancel returns to the main window";
    }
}

TEST_F(BottomToolSite, LoginOutInTheQuitDialogGreysWhatTheUserMayNotUse)
{
    // Without its skin file the quit dialog would stop on a message box nobody answers.
    StageSkinFile("quit_config.ini");
    settings.userLevel = 1;
    settings.allRights = true;
    // With flag 10 clear, the alarm button is enabled through all rights alone, so it has to grey
    // once these are gone.
    settings.rights.flags[10] = 0;
    toolbar->ApplyUserRights();
    EXPECT_TRUE(IsWindowEnabled(Button(IDC_TOOL_ALARM)));
    CQuitDlg quit;
    quit.settings = &settings;
    // Has to be waiting before DoModal, which returns only when the dialog is closed.
    ModalAction loginOut(ui, L"Quit", [&](HWND) { ui.Click(quit.skin.loginOut.GetSafeHwnd()); });
    quit.DoModal();
    EXPECT_FALSE(settings.allRights);
    // The test does not apply the rights itself after the dialog, so the toolbar must have been
    // told by the quit dialog's work.
    EXPECT_FALSE(IsWindowEnabled(Button(IDC_TOOL_ALARM)));
}

}  // namespace
