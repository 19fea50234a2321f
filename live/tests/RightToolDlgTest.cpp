/*
 * Checks the right-hand tool column and the placement of the TV wall with actual windows. The
 * fixture creates a visible 1024 by 768 popup as the main dialog and the column as its child, and
 * RecordingRightToolHost notes what the column asks for. Tests either click through the automation
 * session, then pump messages, or send WM_COMMAND straight to the column, and compare the host's
 * records afterwards. The placement rule is also tested alone, without a window, through
 * TvWallPlacement.
 */
#include "live/RightToolDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"

namespace {

// The main working dialog as the column sees it, recording what it was asked.
class RecordingRightToolHost : public IRightToolHost {
public:
    void ShowPanel(UINT id) override { panels.push_back(id); }
    void NotifyMainDialog() override { ++notified; }
    CWnd* DeviceStateWindow() override { return deviceState; }
    void HidePopupWindows() override { ++popupsHidden; }
    CString RemoteSetting() override { return remote; }
    void ShowRemoteKeypad() override { ++keypadShown; }
    bool IsLoggedIn() override { return loggedIn; }
    bool DialogFullScreen() override { return false; }
    RECT MainScreenRect() override { return RECT{0, 0, 1280, 1024}; }
    void ShowTvWallAt(const RECT& place) override { tvWallPlaces.push_back(place); }

    std::vector<UINT> panels;
    int notified = 0;
    int popupsHidden = 0;
    int keypadShown = 0;
    // Read as text: the tests expect the keypad for "1" and "2" and none for "0".
    CString remote = L"1";
    // Not owned. Null, the default, means there is no device state list to show.
    CWnd* deviceState = nullptr;
    bool loggedIn = true;
    std::vector<RECT> tvWallPlaces;
};

TEST(RightToolPlacement, TheTvWallIsCentredInTheScreenOrEndsAtItsEdgesAndElseCoversTheDialogBar52Pixels)
{
    const RECT dialog{10, 20, 1034, 788};
    struct Case {
        bool fullScreen;
        RECT screen;
        RECT expected;
    };
    // The dialog is 1024 by 768. On 1280 by 1024 the spare room is halved: (1280 - 1024) / 2 = 128
    // and (1024 - 768) / 2 = 128. On 800 by 600 there is none, so the wall keeps its size and ends
    // at the right and bottom edges: 800 - 1024 = -224 and 600 - 768 = -168. Outside full screen
    // the screen plays no part and the bottom is 788 - 52 = 736.
    const Case cases[] = {
        {true, {0, 0, 1280, 1024}, {128, 128, 1152, 896}},
        {true, {0, 0, 800, 600}, {-224, -168, 800, 600}},
        {true, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        // A second monitor: the rectangle's own origin counts.
        {true, {1280, 0, 3200, 1080}, {1728, 156, 2752, 924}},
        {true, {1280, 100, 2080, 700}, {1056, -68, 2080, 700}},
        {false, {0, 0, 1280, 1024}, {10, 20, 1034, 736}},
    };
    for (const Case& c : cases) {
        const RECT placed = TvWallPlacement(c.fullScreen, c.screen, dialog);
        EXPECT_TRUE(::EqualRect(&placed, &c.expected))
            << c.screen.right << "x" << c.screen.bottom << " full " << c.fullScreen << ": " << placed.left << ","
            << placed.top << "," << placed.right << "," << placed.bottom;
    }
}

class RightToolColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the column is created and reset after it is destroyed, so the skin is
        // there for the column's whole life. The second function returns the key itself as the
        // text.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        // A popup without a frame, so its client area starts at (100, 50) too. The expected
        // rectangles in the tests below are worked out from these numbers.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE,
                                    CRect(100, 50, 1124, 818), nullptr, 0));
        ASSERT_TRUE(column.Create(&host, &parent, CString(VELA_PROGRAM_DIR L"/")));
        ui.Pump();
    }
    void TearDown() override
    {
        column.DestroyWindow();
        parent.DestroyWindow();
        InstallSkinServices(SkinServices{});
    }

    // The column is a child, so the position is in the parent's client coordinates: with a width
    // of 34 it lands at x = 990, y = 43. SWP_NOSIZE makes the two zeros for the size count for
    // nothing.
    void ShowAtRightEdge()
    {
        CRect own;
        column.GetWindowRect(&own);
        column.SetWindowPos(&CWnd::wndTop, 1024 - own.Width(), 43, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        column.UpdateWindow();
        ui.Pump();
    }

    // The order matters: the panel test clicks the buttons in this order and expects the panel ids
    // in the same one.
    std::vector<CxSkinButton*> Buttons()
    {
        return {&column.skin.tree, &column.skin.ptz, &column.skin.task, &column.skin.setting};
    }

    // Takes a point in the column's own coordinates, since the click wants screen ones. With the
    // column at its right-edge place, (5, 2) becomes (1095, 95).
    void ClickClient(int x, int y)
    {
        POINT point{x, y};
        ::ClientToScreen(column.GetSafeHwnd(), &point);
        ui.Click(point);
        ui.Pump();
    }

    vela::automation::Session ui;
    // The column is given pointers to the host and the parent, so both are declared before it and
    // outlive it.
    RecordingRightToolHost host;
    CWnd parent;
    CRightToolDlg column;
};

TEST_F(RightToolColumn, ItIsAHiddenChildWhoseButtonsShowOnlyInTheFullScreenLayout)
{
    EXPECT_FALSE(column.IsWindowVisible()) << "created hidden";
    EXPECT_EQ(column.GetParent(), &parent);
    EXPECT_NE(column.GetStyle() & WS_CHILD, 0u);
    CRect own;
    column.GetWindowRect(&own);
    EXPECT_EQ(own.Width(), 34) << "the skin's size, not the template's";
    EXPECT_EQ(own.Height(), 192);

    ShowAtRightEdge();
    ASSERT_TRUE(column.IsWindowVisible());
    // IsWindowVisible is also false when a parent is hidden, so the column has to be showing
    // before this says anything about the buttons themselves.
    for (CxSkinButton* button : Buttons()) {
        ASSERT_NE(button->GetSafeHwnd(), nullptr);
        EXPECT_FALSE(button->IsWindowVisible()) << "normal layout: no buttons even when the column shows";
    }

    column.SetFullScreen(1);
    column.UpdateWindow();
    ui.Pump();
    for (CxSkinButton* button : Buttons())
        EXPECT_TRUE(button->IsWindowVisible());
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(column.GetSafeHwnd(), std::string(folder) + "/right-tool.png"));
    }

    column.SetFullScreen(0);
    column.UpdateWindow();
    ui.Pump();
    for (CxSkinButton* button : Buttons())
        EXPECT_FALSE(button->IsWindowVisible()) << "back to the normal layout";
}

TEST_F(RightToolColumn, TheButtonsOpenTheFourPanelsAndTheCommandsGoToTheMainDialog)
{
    column.SetFullScreen(1);
    ShowAtRightEdge();
    for (CxSkinButton* button : Buttons()) {
        ui.Click(button->GetSafeHwnd());
        ui.Pump();
    }
    EXPECT_EQ(host.panels, (std::vector<UINT>{IDC_RIGHT_TREE, IDC_RIGHT_PTZ, IDC_RIGHT_TASK, IDC_RIGHT_SETTING}));

    // SendMessage returns after the handler has run, so the counts can be read without pumping.
    column.SendMessage(WM_COMMAND, IDC_RIGHT_NOTIFY, 0);
    EXPECT_EQ(host.notified, 1);
    EXPECT_EQ(host.keypadShown, 0);
}

TEST_F(RightToolColumn, TheKeypadSquareOpensTheRemoteKeypadUnlessTheSettingsHideIt)
{
    column.SetFullScreen(1);
    ShowAtRightEdge();
    struct Case {
        const wchar_t* remote;
        POINT at;
        int shown;
    };
    // The hits at (5, 2) and (28, 25) lie at opposite corners, and the misses at x = 29 and y = 27
    // lie just beyond the square.
    const Case cases[] = {
        {L"1", {5, 2}, 1},   {L"1", {28, 25}, 1}, {L"2", {17, 14}, 1},
        {L"0", {17, 14}, 0}, {L"1", {29, 14}, 0}, {L"1", {17, 27}, 0},
    };
    for (const Case& c : cases) {
        host.keypadShown = 0;
        // Changed while the column already exists, so the setting has to be asked for again at the
        // click; a value kept from creation would fail the "0" row.
        host.remote = c.remote;
        ClickClient(c.at.x, c.at.y);
        EXPECT_EQ(host.keypadShown, c.shown)
            << "Remote=" << CStringA(c.remote).GetString() << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(RightToolColumn, TheDeviceStateListIsCentredOverTheMainDialogAfterThePopUpsHide)
{
    column.SendMessage(WM_COMMAND, IDC_RIGHT_DEVICE_STATE, 0);
    EXPECT_EQ(host.popupsHidden, 0) << "without the list nothing happens";

    CWnd list;
    // Odd sizes on purpose for the halving: (1024 - 301) / 2 = 361 and (768 - 201) / 2 = 283, each
    // with the half pixel dropped.
    ASSERT_TRUE(list.CreateEx(0, AfxRegisterWndClass(0), L"Device State", WS_POPUP, CRect(0, 0, 301, 201), nullptr, 0));
    host.deviceState = &list;
    column.SendMessage(WM_COMMAND, IDC_RIGHT_DEVICE_STATE, 0);
    EXPECT_EQ(host.popupsHidden, 1);
    EXPECT_TRUE(list.IsWindowVisible());
    CRect placed;
    list.GetWindowRect(&placed);
    // Over (100, 50)-(1124, 818): integer halves of the spare room, the size kept.
    EXPECT_EQ(placed, CRect(100 + 361, 50 + 283, 100 + 361 + 301, 50 + 283 + 201));
    list.DestroyWindow();
}

TEST_F(RightToolColumn, TheTvWallCommandShowsTheWallOverTheMainDialogOnceLoggedIn)
{
    host.loggedIn = false;
    column.SendMessage(WM_COMMAND, IDC_RIGHT_TV_WALL, 0);
    EXPECT_TRUE(host.tvWallPlaces.empty());

    host.loggedIn = true;
    column.SendMessage(WM_COMMAND, IDC_RIGHT_TV_WALL, 0);
    ASSERT_EQ(host.tvWallPlaces.size(), 1u);
    EXPECT_EQ(CRect(host.tvWallPlaces[0]), CRect(100, 50, 1124, 818 - 52));
    // In full screen the place comes from the host's 1280 by 1024 screen, no longer from the
    // parent's rectangle, which gives the first row of the placement table.
    column.SetFullScreen(1);
    column.ShowTvWall();
    ASSERT_EQ(host.tvWallPlaces.size(), 2u);
    EXPECT_EQ(CRect(host.tvWallPlaces[1]), CRect(128, 128, 1152, 896)) << "centred on the screen";
}

}  // namespace
