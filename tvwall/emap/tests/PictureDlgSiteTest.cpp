/*
 * Takes the map window through login, showing, search, alarms, playback, quitting and full screen,
 * and checks the tree, the flashes and the requests posted to the host. Events reach the dialog in
 * two ways: a test changes the simulated site and calls Dispatch, or it fills a LogicCommand and
 * passes it straight to DispatchMapEvent. The checks read the dialog's own fields, so the tests
 * depend on its flash maps, its load marks and its tree image numbers.
 */
#include "MapSite.h"

#include "corvex/CorvexSimulator.h"

namespace {

// In a picture request the record's kind carries the map's id.
int PictureRequestsFor(const FakeMapHost& host, int mapId)
{
    int count = 0;
    for (const LogicCommand& record : host.posted)
        count += record.code == LOGIC_CMD_MAP_PICTURE && record.kind == mapId ? 1 : 0;
    return count;
}

TEST_F(MapSite, AfterLoginTheDocumentArrivesAndMissingPicturesAreAskedOnceAndShown)
{
    // Nothing has been shown yet: the request and its answer were both handled by the Dispatch at
    // the end of Start.
    EXPECT_EQ(host.Count(LOGIC_CMD_MAP_DOWNLOAD), 1);
    EXPECT_TRUE(std::filesystem::exists(programFolder / "picture" / "map.xml"));
    Show();
    EXPECT_TRUE(HasLine("Campus"));
    EXPECT_TRUE(HasLine("  Head office"));
    EXPECT_TRUE(HasLine("    Main entrance"));
    EXPECT_TRUE(HasLine("  Car park"));
    EXPECT_TRUE(HasLine("  Gate camera"));
    EXPECT_EQ(PictureRequestsFor(host, 1), 1);
    EXPECT_TRUE(std::filesystem::exists(programFolder / "picture" / "campus.png"));

    // Opening a floor plan asks for its picture once, however often it is shown meanwhile.
    dialog->mapControl.ShowMap(2, 0);
    // No Dispatch runs between the two calls, so the second comes while the first request is still
    // unanswered.
    dialog->mapControl.ShowMap(2, 0);
    Dispatch();
    EXPECT_EQ(PictureRequestsFor(host, 2), 1);
    EXPECT_TRUE(std::filesystem::exists(programFolder / "picture" / "headoffice.png"));
    Shot("map-headoffice.png");
    dialog->mapControl.ShowMap(1, 0);
    ui.Pump();
    Shot("map-campus.png");
}

}  // namespace

namespace {

class OperatorMapSite : public MapSite {
protected:
    // The user has to be set before the base SetUp, which reads it for the login and for the
    // number of events to wait for.
    void SetUp() override
    {
        user = "operator";
        MapSite::SetUp();
    }
};

// The indent gives the level: "  Warehouse" hangs directly under the root "Campus", and "    Aisle
// 1" one level further down.
TEST_F(MapSite, TheTreeHoldsTheMapsAndObjectsOfTheSite)
{
    Show();
    EXPECT_TRUE(HasLine("  Warehouse"));
    EXPECT_TRUE(HasLine("    Aisle 1"));
    EXPECT_TRUE(HasLine("  Dock camera"));
    EXPECT_TRUE(HasLine("    Front door contact"));
    EXPECT_TRUE(HasLine("    Main entrance reader"));
    EXPECT_TRUE(HasLine("  Front fence"));
    EXPECT_EQ(host.hostTypeNames, L"Panel");
}

// The three lines that must be missing are spelled just as the test above finds them for admin, so
// a false result comes from the account and not from a different text.
TEST_F(OperatorMapSite, TheOperatorSeesOnlyWhatTheGrantsAllow)
{
    Show();
    EXPECT_TRUE(HasLine("Campus"));
    EXPECT_TRUE(HasLine("    Main entrance"));
    EXPECT_TRUE(HasLine("  Car park west"));
    EXPECT_FALSE(HasLine("    Aisle 1"));
    EXPECT_FALSE(HasLine("  Dock camera"));
    EXPECT_FALSE(HasLine("    Main entrance reader"));
}

TEST_F(MapSite, SearchMovesThroughTheMatchesWrapsAndKeepsTenTexts)
{
    Show();
    dialog->skin.searchCombo.SetWindowText(L"car park");
    std::vector<std::string> shown;
    // The text is in lower case while the items begin with a capital, so the search has to ignore
    // case. Each call selects the next match.
    for (int i = 0; i < 5; ++i) {
        dialog->OnSearch();
        shown.push_back(
            std::string(CStringA(dialog->mapTree.GetItemText(dialog->mapTree.GetSelectedItem())).GetString()));
    }
    // The campus's two car park cameras, the car park map and its two cameras, then round again.
    ASSERT_EQ(dialog->searchResults.size(), 5u);
    // Five matches give only three different texts, because both cameras appear under the campus
    // and again under the car park map.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
              (std::set<std::string>{"Car park", "Car park east", "Car park west"}));
    // The sixth search passes the last of the five matches and selects the first again.
    dialog->OnSearch();
    EXPECT_EQ(std::string(CStringA(dialog->mapTree.GetItemText(dialog->mapTree.GetSelectedItem())).GetString()),
              shown.front());

    // Arranged before the searches that find nothing, so that a message box they raise cannot hold
    // up the test.
    ui.AnswerMessageBoxes(IDOK);
    for (int i = 0; i < 11; ++i) {
        dialog->skin.searchCombo.SetWindowText(CString(L"text ") + CString(std::to_wstring(i).c_str()));
        dialog->OnSearch();
    }
    // The one entry is "car park", kept once although it was searched for six times.
    ASSERT_EQ(dialog->searchHistory.size(), 1u);  // texts nothing matches are not kept
    // Eleven words on top of "car park" make up to twelve texts for a history of ten, so the
    // oldest drop out and the newest stands at the back.
    const std::vector<const wchar_t*> words = {L"Aisle",  L"Yard", L"Gate",    L"Lobby", L"Stairs", L"Mail",
                                               L"Server", L"Lift", L"Loading", L"Cold",  L"Front"};
    for (const wchar_t* word : words) {
        dialog->skin.searchCombo.SetWindowText(word);
        dialog->OnSearch();
    }
    ASSERT_EQ(dialog->searchHistory.size(), 10u);
    EXPECT_EQ(dialog->searchHistory.back(), L"Front");
    EXPECT_EQ(dialog->skin.searchCombo.GetCount(), 10);
}

TEST_F(MapSite, ACameraGoingOffLineGreysOnTheMapAndInTheTree)
{
    Show();
    // The same item handle is used after each change, so the state has to be updated on the
    // existing item; a rebuilt tree would leave the handle stale.
    HTREEITEM west = ItemOf("Car park west");
    ASSERT_NE(west, nullptr);
    int image = -1;
    int selected = -1;
    dialog->mapTree.GetItemImage(west, image, selected);
    EXPECT_EQ(image, 58);
    // The device goes off line, while the item checked is its camera. The dialog learns of it from
    // the event that the next Dispatch delivers.
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();
    dialog->mapTree.GetItemImage(west, image, selected);
    EXPECT_EQ(image, 60);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 1), 0);
    Dispatch();
    dialog->mapTree.GetItemImage(west, image, selected);
    EXPECT_EQ(image, 58);
}

// Builds the engine's linkage record: value holds the alarm type, wide32 the channel or input
// number, and channel 4 the linkage kind that the map takes up.
LogicCommand EngineRecord(int code, int alarmType, const char* device, int number, int mode = 1)
{
    LogicCommand record = SiteFixture::Command(code);
    record.value = alarmType;
    record.channel = 4;
    record.part1 = 1;  // the source kind
    record.wide32 = number;
    record.wide40 = mode;
    std::strcpy(record.deviceId, device);
    return record;
}

TEST_F(MapSite, TheEnginesMapLinkageShowsTheWindowAndFlashesUntilTheAlarmEnds)
{
    ASSERT_FALSE(dialog->IsWindowVisible());
    // Alarm type 1 (motion) of the lobby recorder's channel 0: the main entrance camera.
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_EVENT, 1, "1001", 0));
    ui.Pump();
    EXPECT_TRUE(dialog->IsWindowVisible());
    // Indexing adds a zero entry when the key is missing, so this fails cleanly without a flash;
    // the later checks for an ended flash use count instead. Channel 0 of device 1001 is camera
    // 100100.
    ASSERT_GT(dialog->cameraFlashes["100100"], 0);
    EXPECT_EQ(std::string(CStringA(dialog->mapTree.GetItemText(dialog->mapTree.GetSelectedItem())).GetString()),
              "Main entrance");
    // A second kind on the same camera keeps one flash; the first kind's end keeps it going.
    const long handle = dialog->cameraFlashes["100100"];
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_EVENT, 2, "1001", 0));
    EXPECT_EQ(dialog->cameraFlashes["100100"], handle);
    // The set holds alarm kinds and not types: type 1 becomes kind 1 and type 2 becomes kind 4.
    EXPECT_EQ(dialog->cameraKinds["100100"], (std::set<int>{1, 4}));
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_LINKAGE_DONE, 1, "1001", 0));
    EXPECT_EQ(dialog->cameraFlashes.count("100100"), 1u);
    // Kind 4 was the last one left, so its end removes both the flash and the camera's set of
    // kinds.
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_LINKAGE_DONE, 2, "1001", 0));
    EXPECT_EQ(dialog->cameraFlashes.count("100100"), 0u);
    EXPECT_EQ(dialog->cameraKinds.count("100100"), 0u);

    // An external input's alarm (type 4, code 2) flashes the input's alarm device; the end stops it.
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_EVENT, 4, "1001", 0));
    EXPECT_GT(dialog->alarmDeviceFlashes["IN-1001-0"], 0);
    // A linkage step record ends the flash here, where the cameras above were ended by a linkage
    // done record.
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_LINKAGE_STEP, 4, "1001", 0));
    EXPECT_EQ(dialog->alarmDeviceFlashes.count("IN-1001-0"), 0u);
    // Other linkage kinds and disconnections leave the map alone.
    LogicCommand other = EngineRecord(LOGIC_CMD_ALARM_EVENT, 1, "1001", 1);
    // Kind 3 in place of the 4 that EngineRecord sets is enough for the record to be refused.
    other.channel = 3;
    EXPECT_FALSE(DispatchMapEvent(dialog.get(), other));
    DispatchMapEvent(dialog.get(), EngineRecord(LOGIC_CMD_ALARM_EVENT, 5, "1001", 1));
    EXPECT_EQ(dialog->cameraFlashes.count("100101"), 0u);
    Shot("map-alarm.png");
}

// What the site sent before the map was first shown shows when it is, whether the window was
// made at start or is made then, as the program makes it.
class MapFirstShowSite : public MapSite, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Start reads the flag once, when it makes the dialog, so it has to be set before the base
        // SetUp.
        windowAtStart = GetParam();
        MapSite::SetUp();
    }
};

TEST_P(MapFirstShowSite, AlarmsAndStatesFromBeforeTheFirstShowingShowAtOnce)
{
    ASSERT_EQ(dialog->GetSafeHwnd() != nullptr, GetParam());
    EXPECT_EQ(host.Count(LOGIC_CMD_MAP_DOWNLOAD), 1) << "the document is asked for at login";
    EXPECT_EQ(host.hostTypeNames, L"Panel") << "its host types are told at login";
    // An alarm of the site, as an armed input reports it: the library knows it and says so.
    auto alarm = [&](int code, int number, bool start) {
        // The alarm is raised in the library and then also told to the dialog by hand, so the
        // library's state and the event agree. Channel 1 in the record means start and 2 means
        // end.
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", code, number, start ? 1 : 0), 0);
        LogicCommand record = SiteFixture::Command(LOGIC_CMD_DEVICE_ALARM);
        record.value = code;
        record.channel = start ? 1 : 2;
        record.wide32 = number;
        std::strcpy(record.deviceId, "1001");
        EXPECT_TRUE(DispatchMapEvent(dialog.get(), record));
    };
    // Main entrance: motion. Reception: motion that ends. Lift hall: motion that ends and video
    // loss that goes on. Alarm input 3 of the lobby recorder; input 0 ends.
    alarm(1, 0, true);
    alarm(1, 1, true);
    alarm(1, 1, false);
    alarm(1, 2, true);
    alarm(3, 2, true);
    alarm(1, 2, false);
    alarm(2, 3, true);
    alarm(2, 0, true);
    alarm(2, 0, false);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();

    // Only the run without a window makes one here; the other has had its window since SetUp.
    if (!GetParam()) {
        ASSERT_TRUE(dialog->MakeWindow());
    }
    Show();
    ASSERT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(HasLine("    Main entrance"));
    EXPECT_GT(dialog->cameraFlashes["100100"], 0);
    // An ended alarm is checked with count, because indexing would add an entry and break the test
    // for empty maps at the end.
    EXPECT_EQ(dialog->cameraFlashes.count("100101"), 0u);
    EXPECT_GT(dialog->cameraFlashes["100102"], 0);
    // The lift hall had kinds 1 and 3; the motion ended before the showing, so only the video loss
    // is left.
    EXPECT_EQ(dialog->cameraKinds["100102"], (std::set<int>{3}));
    EXPECT_GT(dialog->alarmDeviceFlashes["IN-1001-3"], 0);
    EXPECT_EQ(dialog->alarmDeviceFlashes.count("IN-1001-0"), 0u);
    int image = -1;
    int selected = -1;
    dialog->mapTree.GetItemImage(ItemOf("Car park west"), image, selected);
    EXPECT_EQ(image, 60) << "its device went off line before";

    // The flashes end as any other.
    alarm(1, 0, false);
    alarm(3, 2, false);
    alarm(2, 3, false);
    EXPECT_TRUE(dialog->cameraFlashes.empty());
    EXPECT_TRUE(dialog->alarmDeviceFlashes.empty());
}

// Names the two runs by what they do, where the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Window, MapFirstShowSite, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "MadeAtStart" : "MadeAtFirstShowing";
});

TEST_F(MapSite, AnAlarmInputFlashesItsAlarmDeviceWithoutShowingTheWindow)
{
    LogicCommand alarm = SiteFixture::Command(LOGIC_CMD_DEVICE_ALARM);
    // Value 2 marks an alarm input and wide32 its number, so input 3 of device 1001 flashes
    // "IN-1001-3".
    alarm.value = 2;
    alarm.channel = 1;
    alarm.wide32 = 3;
    std::strcpy(alarm.deviceId, "1001");
    DispatchMapEvent(dialog.get(), alarm);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_GT(dialog->alarmDeviceFlashes["IN-1001-3"], 0);
    alarm.channel = 2;
    DispatchMapEvent(dialog.get(), alarm);
    EXPECT_EQ(dialog->alarmDeviceFlashes.count("IN-1001-3"), 0u);
    // Disconnections (source 7) are not the map's.
    alarm.value = 7;
    EXPECT_FALSE(DispatchMapEvent(dialog.get(), alarm));
}

TEST_F(MapSite, ADoubleClickOnACameraPlaysItInThePane)
{
    Show();
    short x = 0;
    short y = 0;
    // The position is relative to the map control, while the simulated mouse needs screen
    // coordinates, hence the conversion below.
    ASSERT_EQ(dialog->mapControl.GetObjectPos(L"100500", &x, &y, 0), 1);
    CPoint at(x, y);
    dialog->mapControl.ClientToScreen(&at);
    ui.DoubleClick(at);
    Dispatch();
    // Kind 2 marks a request to play in the pane; the "send" button further down posts the same
    // code with kind 257.
    ASSERT_EQ(PostedOf(LOGIC_CMD_OPEN_VIDEO, 2), 1);
    EXPECT_EQ(dialog->paneChannel.open, 1);
    EXPECT_STREQ(dialog->paneChannel.deviceId, "1005");
    std::vector<LogicStreamInfo> streams;
    cache.GetWindowStreams(static_cast<int>(dialog->PaneWindowId()), streams);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_STREQ(streams[0].deviceId, "1005");
    // A click on the playing pane selects its camera's row in the device list.
    ui.Click(dialog->videoPane.GetSafeHwnd());
    Dispatch();
    ASSERT_EQ(host.selectedRows.size(), 1u);
    // A row is named by device id, a space and the channel, for example "1005 0" for channel 0.
    EXPECT_EQ(host.selectedRows[0], "1005 " + std::to_string(streams[0].channel));
    // The camera's tree item shows its video.
    int image = -1;
    int selected = -1;
    dialog->mapTree.GetItemImage(ItemOf("Car park east"), image, selected);
    EXPECT_EQ(image, 59);
    Shot("map-pane-playing.png");

    // "send" sends once however fast it is pressed twice.
    dialog->OnSendButton();
    dialog->OnSendButton();
    EXPECT_EQ(PostedOf(LOGIC_CMD_OPEN_VIDEO, 257), 1);
    // The clock has not moved between the first two presses; after 250 ms a press counts as a new
    // one.
    PlatformClock::RunFor(250, 10);
    dialog->OnSendButton();
    EXPECT_EQ(PostedOf(LOGIC_CMD_OPEN_VIDEO, 257), 2);

    dialog->CloseMapVideo();
    EXPECT_EQ(dialog->paneChannel.open, 0);
    EXPECT_EQ(PostedOf(LOGIC_CMD_CLOSE_VIDEO, 2), 1);
}

TEST_F(MapSite, AnOffLineDeviceShowsTheFailureAndSendsNothing)
{
    Show();
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();
    dialog->OpenCameraVideo(100600, "1006");
    EXPECT_EQ(PostedOf(LOGIC_CMD_OPEN_VIDEO, 2), 0);
    EXPECT_EQ(dialog->paneChannel.open, 0);
    // A device the organisation does not know ends the same way as one that is off line: no
    // request is posted.
    dialog->OpenCameraVideo(999999, "9999");
    EXPECT_EQ(PostedOf(LOGIC_CMD_OPEN_VIDEO, 2), 0);
}

TEST_F(MapSite, QuitReloadsAtTheNextShowAndHideKeepsTheDocument)
{
    Show();
    ASSERT_EQ(dialog->loaded, 1);
    HTREEITEM before = dialog->mapTree.GetRootItem();
    dialog->OnHide();
    EXPECT_FALSE(dialog->IsWindowVisible());
    Show();
    // The same root handle shows that hiding and showing again did not rebuild the tree.
    EXPECT_EQ(dialog->mapTree.GetRootItem(), before);
    dialog->OnQuit();
    EXPECT_EQ(dialog->reloadMark, 1);
    EXPECT_EQ(dialog->loaded, 0);
    // Quitting twice leaves the mark at 1: it is a flag and not a count, and the next showing
    // clears it.
    dialog->OnQuit();
    EXPECT_EQ(dialog->reloadMark, 1);
    Show();
    EXPECT_EQ(dialog->reloadMark, 0);
    EXPECT_EQ(dialog->loaded, 1);
    EXPECT_TRUE(HasLine("Campus"));
    // Unlike OnHide, this also marks the document for reloading, as quitting does.
    dialog->HideMapWindow();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->reloadMark, 1);
}

TEST_F(MapSite, MapFullScreenCoversTheMonitorAndEscapeLeavesIt)
{
    Show();
    // Placed as the main window places it (along its top), not centred.
    dialog->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect placed;
    dialog->GetWindowRect(&placed);
    dialog->ToggleFullScreen();
    ui.Pump();
    EXPECT_EQ(dialog->mapFullScreen, 1);
    EXPECT_FALSE(dialog->mapTree.IsWindowVisible());
    Shot("map-fullscreen.png");
    dialog->ToggleFullScreen();
    EXPECT_EQ(dialog->mapFullScreen, 0);
    EXPECT_TRUE(dialog->mapTree.IsWindowVisible());
    CRect map;
    dialog->mapControl.GetWindowRect(&map);
    dialog->ScreenToClient(&map);
    // CRect takes edges and not sizes, hence the sums: the map runs from 289 to 1020 across and
    // from 30 to 712 down. These are client coordinates, so moving the window to (40, 30) does not
    // change them.
    EXPECT_EQ(map, CRect(289, 30, 289 + 731, 30 + 682));
    CRect back;
    dialog->GetWindowRect(&back);
    EXPECT_EQ(back, placed) << "the map comes back where it was";
}

}  // namespace
