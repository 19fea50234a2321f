#include "MapSite.h"

#include "corvex/LogicCommand.h"
#include "model/FLDevice.h"

#include <cstring>
#include <string>

namespace {

TEST(PopupVideoPlacement, KeepOnScreenMovesHalfTheWidthSidewaysAndTheWholeHeightUpOrDown)
{
    struct Case {
        int x, y;
        int expectedX, expectedY;
    };
    // A 362 x 341 pop-up on a 1920 x 1080 screen.
    const Case cases[] = {
        {-10, 100, 171, 100},    // left of the screen: half the width to the right
        {1700, 100, 1519, 100},  // past the right edge: half the width to the left
        {100, -5, 100, 336},     // above the screen: the whole height down
        {100, 900, 100, 559},    // below the bottom: the whole height up
        {-10, 900, 171, 559},    // both axes
        {1558, 739, 1558, 739},  // touching the bottom-right corner from inside: unchanged
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        CVideoDlg::KeepOnScreen(x, y, 362, 341, 1920, 1080);
        EXPECT_EQ(x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.expectedY) << c.x << "," << c.y;
    }
}

// Requests of a pop-up whose window does not exist: what they carry does not depend on it.
TEST(PopupVideoRequests, CloseCarriesTheWholeIdAndSendMainOnlyItsFirst32Bytes)
{
    FakeMapHost host;
    CVideoDlg popup(host);
    std::string longId(140, 'd');
    longId.replace(0, 4, "1003");
    popup.SetVideoChannel(5, 1, longId.c_str());
    EXPECT_EQ(popup.GetChannelTitle(), CString((longId.substr(0, 127) + "06").c_str()));

    host.freeMainWindow = 7001;
    popup.OnSendToMain();
    ASSERT_EQ(host.posted.size(), 1u);
    const LogicCommand& send = host.posted[0];
    EXPECT_EQ(send.code, LOGIC_CMD_OPEN_VIDEO);
    EXPECT_EQ(send.kind, 2);
    EXPECT_EQ(send.value, 7001);
    EXPECT_EQ(send.channel, 5);
    EXPECT_EQ(send.wide32, 1);
    EXPECT_EQ(std::string(send.deviceId), longId.substr(0, 32));
    // No free pane in the main view: nothing.
    host.freeMainWindow = -1;
    popup.OnSendToMain();
    EXPECT_EQ(host.posted.size(), 1u);

    popup.CloseVideo();
    ASSERT_EQ(host.posted.size(), 2u);
    const LogicCommand& close = host.posted[1];
    EXPECT_EQ(close.code, LOGIC_CMD_CLOSE_VIDEO);
    EXPECT_EQ(close.kind, 2);
    EXPECT_EQ(close.value, 0) << "no window, no window id";
    EXPECT_EQ(close.channel, 5);
    EXPECT_EQ(close.wide32, 1);
    EXPECT_EQ(std::string(close.deviceId), longId.substr(0, 127));
    // Closing without a window cleared the full-screen flag it raised for the placement.
    EXPECT_FALSE(popup.IsFullScreen());
    EXPECT_FALSE(popup.HasChannel());
    EXPECT_STREQ(popup.DeviceId(), "");
    popup.CloseVideo();
    EXPECT_EQ(host.posted.size(), 2u) << "nothing left to close";
}

// The pop-up of the map window on the simulated site.
class PopupVideo : public MapSite {
protected:
    CVideoDlg& Popup() { return dialog->popupVideo; }
    CMenu* Menu() { return Popup().menu.GetSubMenu(0); }

    // The map full screen, with the camera opened by a double click on its icon.
    void PlayInFullScreenMap(const wchar_t* cameraId)
    {
        Show();
        dialog->ToggleFullScreen();
        ui.Pump();
        DoubleClickCamera(cameraId);
    }

    void DoubleClickCamera(const wchar_t* cameraId)
    {
        short x = 0;
        short y = 0;
        ASSERT_EQ(dialog->mapControl.GetObjectPos(cameraId, &x, &y, 0), 1);
        CPoint at(x, y);
        dialog->mapControl.ClientToScreen(&at);
        ui.DoubleClick(at);
        Dispatch();
    }

    // The campus map's link to the head office, placed from two cameras of the campus (the
    // description's picture positions: the link at (300, 200), the cameras at (640, 720) and
    // (520, 600)).
    void ClickHeadOfficeLink()
    {
        short x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(dialog->mapControl.GetObjectPos(L"100300", &x1, &y1, 0), 1);
        ASSERT_EQ(dialog->mapControl.GetObjectPos(L"100500", &x2, &y2, 0), 1);
        const double scale = (x1 - x2) / 120.0;
        CPoint at(x1 + static_cast<int>((300 - 640) * scale), y1 + static_cast<int>((200 - 720) * scale));
        dialog->mapControl.ClientToScreen(&at);
        ui.Click(at);
        ui.Pump();
    }

    std::vector<LogicCommand> PostedCode(int code)
    {
        std::vector<LogicCommand> found;
        for (const LogicCommand& record : host.posted)
            if (record.code == code)
                found.push_back(record);
        return found;
    }

    bool PaneStreams(long window)
    {
        std::vector<LogicStreamInfo> streams;
        cache.GetWindowStreams(static_cast<int>(window), streams);
        return !streams.empty();
    }

    bool Grayed(UINT position) { return (Menu()->GetMenuState(position, MF_BYPOSITION) & MF_GRAYED) != 0; }
    bool Checked(UINT position) { return (Menu()->GetMenuState(position, MF_BYPOSITION) & MF_CHECKED) != 0; }
    std::string ItemText(UINT position)
    {
        CString text;
        Menu()->GetMenuString(position, text, MF_BYPOSITION);
        return std::string(CStringA(text).GetString());
    }

    // The pop-up's event as the library sends it for its pane.
    LogicCommand PaneEvent(int code, int status, const char* deviceId, int channel)
    {
        LogicCommand event = MakeLogicCommand(code);
        event.kind = 2;
        event.value = status;
        event.channel = channel;
        event.wide40 = Popup().GetPaneWindowId();
        CopyFixedText(event.deviceId, 32, deviceId);
        return event;
    }

    void ShotScreen(const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/" + name));
        }
    }
};

TEST_F(PopupVideo, TheFullScreenMapPlaysACameraInThePopupAboveItsIconAndGivesItBackToThePane)
{
    PlayInFullScreenMap(L"100300");
    const long popupWindow = Popup().GetPaneWindowId();
    ASSERT_NE(popupWindow, 0);
    auto opens = PostedCode(LOGIC_CMD_OPEN_VIDEO);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].value, popupWindow);
    EXPECT_EQ(opens[0].kind, 2);
    EXPECT_STREQ(opens[0].deviceId, "1003");
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_TRUE(PaneStreams(popupWindow)) << "the library plays the camera in the pop-up's pane";
    EXPECT_STREQ(Popup().DeviceId(), "1003");
    EXPECT_EQ(dialog->paneChannel.open, 0);

    // Centred above the icon, its bottom edge on the icon, unless the screen's edge is in the way.
    short x = 0;
    short y = 0;
    dialog->mapControl.GetObjectPos(L"100300", &x, &y, 0);
    CPoint icon(x, y);
    dialog->mapControl.ClientToScreen(&icon);
    int left = icon.x - kPopupVideoWidth / 2;
    int top = icon.y - kPopupVideoHeight;
    CVideoDlg::KeepOnScreen(left, top, kPopupVideoWidth, kPopupVideoHeight, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN));
    CRect placed;
    Popup().GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(left, top, left + kPopupVideoWidth, top + kPopupVideoHeight));
    EXPECT_EQ(Popup().NormalPlacement(), placed);

    // The same camera again changes nothing.
    DoubleClickCamera(L"100300");
    EXPECT_EQ(PostedCode(LOGIC_CMD_OPEN_VIDEO).size(), 1u);
    EXPECT_EQ(PostedCode(LOGIC_CMD_CLOSE_VIDEO).size(), 0u);

    // Leaving the full screen gives the channel back to the map's pane.
    dialog->ToggleFullScreen();
    Dispatch();
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_FALSE(Popup().HasChannel());
    EXPECT_EQ(dialog->paneChannel.open, 1);
    EXPECT_STREQ(dialog->paneChannel.deviceId, "1003");
    const auto closes = PostedCode(LOGIC_CMD_CLOSE_VIDEO);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].value, popupWindow);
    opens = PostedCode(LOGIC_CMD_OPEN_VIDEO);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].value, dialog->PaneWindowId());
    EXPECT_FALSE(PaneStreams(popupWindow));
    EXPECT_TRUE(PaneStreams(dialog->PaneWindowId()));

    // Entering again moves it to the pop-up; choosing a sub-map closes and hides the pop-up.
    dialog->ToggleFullScreen();
    Dispatch();
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_STREQ(Popup().DeviceId(), "1003");
    EXPECT_EQ(dialog->paneChannel.open, 0);
    EXPECT_TRUE(PaneStreams(popupWindow));
    ClickHeadOfficeLink();
    Dispatch();
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_FALSE(Popup().HasChannel());
    EXPECT_EQ(PostedCode(LOGIC_CMD_CLOSE_VIDEO).back().value, popupWindow);
    EXPECT_FALSE(PaneStreams(popupWindow));
}

TEST_F(PopupVideo, TheMenuAndButtonsFollowTheChannelThePtzPanelAndTheTalkState)
{
    Show();
    Popup().UpdateVideoMenu();
    for (UINT position : {0u, 1u, 3u, 4u})
        EXPECT_TRUE(Grayed(position)) << position;
    EXPECT_FALSE(Grayed(2));
    for (CxSkinButton* button : {&Popup().skin.send, &Popup().skin.ptz, &Popup().skin.talk, &Popup().skin.close})
        EXPECT_FALSE(button->IsWindowEnabled());
    EXPECT_EQ(Popup().skin.talk.Caption(), CString(L"Start Talk"));

    dialog->ToggleFullScreen();
    ui.Pump();
    DoubleClickCamera(L"100300");
    EXPECT_FALSE(Grayed(0));
    EXPECT_TRUE(Grayed(1));
    EXPECT_TRUE(Popup().skin.send.IsWindowEnabled());

    // Talk: the device's talk flag, then the program's talk state.
    struct TalkCase {
        const char* device;
        int state;
        const wchar_t* talking;
        const char* text;
        bool grayed;
    };
    const TalkCase talkCases[] = {
        {"9999", 0, L"", "Start Talk", true},  // no such device
        {"1005", 0, L"", "Start Talk", true},  // no talk for this device
        {"1005", 2, L"1005", "Start Talk", true},       {"1003", 0, L"", "Start Talk", false},
        {"1003", 1, L"1006", "VoiceTalkConning", true},  // whichever device is being connected
        {"1003", 1, L"1003", "VoiceTalkConning", true}, {"1003", 2, L"1003", "Close Talk", false},
        {"1003", 2, L"1006", "Start Talk", false},  // another device talks
    };
    for (const TalkCase& c : talkCases) {
        Popup().SetVideoChannel(0, 0, c.device);
        host.talkState = c.state;
        host.talkDeviceId = c.talking;
        Popup().UpdateVideoMenu();
        EXPECT_EQ(ItemText(4), c.text) << c.device << " " << c.state;
        EXPECT_EQ(Grayed(4), c.grayed) << c.device << " " << c.state;
        EXPECT_EQ(Popup().skin.talk.IsWindowEnabled() != FALSE, !c.grayed) << c.device << " " << c.state;
        if (c.state != 1) {
            EXPECT_EQ(std::string(CStringA(Popup().skin.talk.Caption()).GetString()), c.text);
        }
    }
    host.talkState = 0;
    Popup().SetVideoChannel(0, 0, "1003");

    // PTZ: without the panel item 3 keeps its state; a panel that sees no live stream greys it.
    const bool before = Grayed(3);
    Popup().UpdateVideoMenu();
    EXPECT_EQ(Grayed(3), before);
    host.ptzPanel = true;
    Popup().UpdateVideoMenu();
    EXPECT_TRUE(Grayed(3));
    EXPECT_FALSE(Popup().skin.ptz.IsWindowEnabled());

    // With the panel seeing the stream, the menu's PTZ item switches it on: checked and latched.
    host.ptzSeesStream = true;
    bool chosen = false;
    ui.WhenWindowOpens(L"", [&](HWND window) {
        if (window != ui.OpenPopupMenu())
            return;
        ShotScreen("popup-video-menu.png");
        chosen = ui.ChooseMenuCommand(ID_POPUP_VIDEO_PTZ);
    });
    ui.RightClick(ui.CentreOf(Popup().grid.GetSafeHwnd()));
    ui.Pump();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(Popup().PtzOn());
    EXPECT_FALSE(Grayed(3));
    EXPECT_TRUE(Checked(3));
    EXPECT_EQ(Popup().skin.ptz.checked, 1);
    // The right click also selected the pane's device in the device state list.
    ASSERT_FALSE(host.selectedRows.empty());
    EXPECT_EQ(host.selectedRows.back(), "1003 0");
    ui.Click(ui.CentreOf(Popup().skin.ptz.GetSafeHwnd()));
    ui.Pump();
    EXPECT_FALSE(Popup().PtzOn());
    EXPECT_FALSE(Checked(3));
    EXPECT_EQ(Popup().skin.ptz.checked, 0);

    // Talk goes through the main view, then both video menus follow.
    ui.Click(ui.CentreOf(Popup().skin.talk.GetSafeHwnd()));
    ui.Pump();
    ASSERT_EQ(host.talkToggles.size(), 1u);
    EXPECT_EQ(host.talkToggles[0], Popup().GetPaneWindowId());
    EXPECT_EQ(host.alarmMenuUpdates, 1);

    // After a close every item but "Close" is grey and the buttons are disabled.
    Popup().CloseVideo();
    for (UINT position : {0u, 1u, 3u, 4u})
        EXPECT_TRUE(Grayed(position)) << position;
    EXPECT_FALSE(Popup().skin.talk.IsWindowEnabled());
    EXPECT_FALSE(Popup().skin.ptz.IsWindowEnabled());
}

TEST_F(PopupVideo, GesturesAndTheWheelSteerThePtzCameraOnlyWhenItsStreamIsLiveAndPtzIsOn)
{
    PlayInFullScreenMap(L"100300");
    host.ptzPanel = true;
    host.ptzSeesStream = true;
    const POINT centre = ui.CentreOf(Popup().grid.GetSafeHwnd());

    // PTZ off: the wheel sends nothing.
    ui.Wheel(centre, -2);
    ui.Pump();
    EXPECT_TRUE(PostedCode(LOGIC_CMD_PTZ_LENS).empty());

    ui.Click(ui.CentreOf(Popup().skin.ptz.GetSafeHwnd()));
    ui.Pump();
    ASSERT_TRUE(Popup().PtzOn());
    ui.Wheel(centre, -2);
    ui.Pump();
    Popup().OnWheel(60);
    auto lens = PostedCode(LOGIC_CMD_PTZ_LENS);
    ASSERT_EQ(lens.size(), 2u);
    struct LensCase {
        int direction;
        std::int64_t notches;
    };
    const LensCase expected[] = {{2, 2}, {1, 0}};
    for (std::size_t i = 0; i < lens.size(); ++i) {
        EXPECT_EQ(lens[i].value, expected[i].direction) << i;
        EXPECT_EQ(lens[i].wide40, expected[i].notches) << i;
        EXPECT_EQ(lens[i].wide32, 1) << "zoom";
        EXPECT_EQ(lens[i].channel, 0);
        EXPECT_STREQ(lens[i].deviceId, "1003");
    }

    // A drag over the picture is the grid's gesture: request 601 with its operation and speed.
    ui.Drag(centre, POINT{centre.x + 80, centre.y});
    ui.Pump();
    auto moves = PostedCode(LOGIC_CMD_PTZ_MOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].channel, 0);
    EXPECT_EQ(moves[0].wide32, host.PtzSpeed());
    EXPECT_STREQ(moves[0].deviceId, "1003");
    const std::size_t moved = moves.size();
    Popup().OnGridPtzGesture(0, 3, -7);
    moves = PostedCode(LOGIC_CMD_PTZ_MOVE);
    ASSERT_EQ(moves.size(), moved + 1);
    EXPECT_EQ(moves.back().value, 3);
    EXPECT_EQ(moves.back().wide32, -7) << "the value is sign-extended";

    // A stream the PTZ panel does not see as live is not steered.
    host.ptzSeesStream = false;
    Popup().OnGridPtzGesture(0, 3, 5);
    Popup().OnWheel(-120);
    EXPECT_EQ(PostedCode(LOGIC_CMD_PTZ_MOVE).size(), moved + 1);
    EXPECT_EQ(PostedCode(LOGIC_CMD_PTZ_LENS).size(), 2u);

    // No selected pane: the operator is told.
    ui.AnswerMessageBoxes(IDOK);
    Popup().OnGridPtzGesture(-1, 3, 5);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"please select a monitor wnd first !");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");
    EXPECT_EQ(PostedCode(LOGIC_CMD_PTZ_MOVE).size(), moved + 1);

    // Without a channel nothing is steered.
    host.ptzSeesStream = true;
    Popup().CloseVideo();
    Dispatch();
    Popup().OnGridPtzGesture(0, 3, 5);
    Popup().OnWheel(-120);
    EXPECT_EQ(PostedCode(LOGIC_CMD_PTZ_MOVE).size(), moved + 1);
    EXPECT_EQ(PostedCode(LOGIC_CMD_PTZ_LENS).size(), 2u);
}

TEST_F(PopupVideo, FullScreenNeedsAChannelEnterAndEscapeNeverCloseAndACloseRestoresThePlacementFirst)
{
    Show();
    // No channel: a double click and "fullscreen" do nothing.
    Popup().SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    ui.Pump();
    CRect rest;
    Popup().GetWindowRect(&rest);
    ui.DoubleClick(ui.CentreOf(Popup().grid.GetSafeHwnd()));
    Popup().SendMessage(WM_COMMAND, ID_POPUP_VIDEO_FULLSCREEN);
    Popup().SendMessage(WM_COMMAND, ID_POPUP_VIDEO_FULLSCREEN_KEY);
    ui.Pump();
    EXPECT_FALSE(Popup().IsFullScreen());
    CRect now;
    Popup().GetWindowRect(&now);
    EXPECT_EQ(now, rest);
    Popup().ShowWindow(SW_HIDE);

    PlayInFullScreenMap(L"100300");
    const CRect normal = Popup().NormalPlacement();
    ui.DoubleClick(ui.CentreOf(Popup().grid.GetSafeHwnd()));
    ui.Pump();
    ASSERT_TRUE(Popup().IsFullScreen());
    CRect over;
    dialog->GetWindowRect(&over);
    Popup().GetWindowRect(&now);
    EXPECT_EQ(now, over);
    EXPECT_FALSE(Popup().skin.send.IsWindowVisible());
    Popup().UpdateVideoMenu();
    EXPECT_TRUE(Grayed(0));
    EXPECT_FALSE(Grayed(1));
    ShotScreen("popup-video-full.png");

    // Enter does nothing; Escape leaves the full screen; neither closes.
    Popup().grid.SetFocus();
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(Popup().IsFullScreen());
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_FALSE(Popup().IsFullScreen());
    Popup().GetWindowRect(&now);
    EXPECT_EQ(now, normal);
    EXPECT_TRUE(Popup().skin.send.IsWindowVisible());
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_TRUE(Popup().HasChannel());

    // "Close" while full screen: the pop-up is back in its placement before it hides.
    Popup().SendMessage(WM_COMMAND, ID_POPUP_VIDEO_FULLSCREEN_KEY);
    ASSERT_TRUE(Popup().IsFullScreen());
    const long window = Popup().GetPaneWindowId();
    Popup().SendMessage(WM_COMMAND, ID_POPUP_VIDEO_CLOSE);
    Dispatch();
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_FALSE(Popup().IsFullScreen());
    Popup().GetWindowRect(&now);
    EXPECT_EQ(now, normal);
    ASSERT_EQ(PostedCode(LOGIC_CMD_CLOSE_VIDEO).size(), 1u);
    EXPECT_EQ(PostedCode(LOGIC_CMD_CLOSE_VIDEO)[0].value, window);
    EXPECT_FALSE(PaneStreams(window));

    // Not full screen itself, the pop-up is a part of the full-screen map: Escape on it leaves the
    // map's full screen, once, and the map's pane plays the camera again.
    DoubleClickCamera(L"100300");
    ASSERT_TRUE(Popup().IsWindowVisible());
    ui.Click(ui.CentreOf(Popup().grid.GetSafeHwnd()));
    ui.PressKey(VK_ESCAPE);
    Dispatch();
    EXPECT_EQ(dialog->mapFullScreen, 0);
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_EQ(dialog->paneChannel.open, 1);
}

TEST_F(PopupVideo, StreamEventsActOnlyForTheAssignedChannel)
{
    PlayInFullScreenMap(L"100300");
    ShotScreen("popup-video-playing.png");
    struct EventCase {
        int status;
        const char* device;
        int channel;
        bool closes;
    };
    const EventCase cases[] = {
        {1, "1003", 1, false},                         // another channel of the same device
        {3, "1003", 1, false}, {3, "1005", 0, false},  // another device
        {2, "1003", 0, false},                         // a status the pop-up does not read
        {1, "1003", 0, false},  // the stream stopped unexpectedly: the pane says so, the channel stays
        {3, "1003", 0, true},   // the stream ended: the channel is closed
    };
    for (const EventCase& c : cases) {
        DispatchMapEvent(dialog.get(), PaneEvent(LOGIC_CMD_STREAM_STATUS, c.status, c.device, c.channel));
        EXPECT_EQ(Popup().HasChannel(), !c.closes) << c.status << " " << c.device << " " << c.channel;
        EXPECT_EQ(PostedCode(LOGIC_CMD_CLOSE_VIDEO).size(), c.closes ? 1u : 0u);
    }
    // Closed by the event, the pop-up stays where it is.
    EXPECT_TRUE(Popup().IsWindowVisible());
    Dispatch();
    EXPECT_FALSE(PaneStreams(Popup().GetPaneWindowId()));
}

TEST_F(PopupVideo, AFailedOpenOverTheFullScreenMapShowsThePopupWithoutAChannel)
{
    Show();
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();
    dialog->ToggleFullScreen();
    ui.Pump();
    ASSERT_FALSE(Popup().IsWindowVisible());
    DoubleClickCamera(L"100600");
    // The failure text is in the pop-up, which is shown so that it is seen over the map.
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_FALSE(Popup().HasChannel());
    EXPECT_TRUE(PostedCode(LOGIC_CMD_OPEN_VIDEO).empty());
    EXPECT_EQ(dialog->paneChannel.open, 0);
}

}  // namespace
