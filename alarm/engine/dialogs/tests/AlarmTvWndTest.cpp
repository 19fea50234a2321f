/*
 * Tests the TV-wall page of the global alarm settings, from the arithmetic that fits a wall
 * picture into the window to the chosen screens that reach the engine on save. Walls come from a
 * shared table and stored choices from the engine's global record, so both are filled before the
 * dialog opens. The page shows one wall at a time and needs its picture file on disk; without it,
 * a download request goes to the host. Screens are addressed by a key of server and output, and
 * the split buttons set the window count of the current one.
 */
#include "alarm/engine/dialogs/AlarmTvWnd.h"

#include "AlarmDialogFixture.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "corvex/LogicCodes.h"
#include "res/AlarmConfigResources.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "tvwall/TvWallRecords.h"

namespace {

using namespace vela::automation;

// Position and size are in pixels of the unscaled wall picture; FittedScreenRect turns them into
// window coordinates.
tagTvWallScreen Screen(const char* server, int output, int x, int y, int width, int height)
{
    tagTvWallScreen screen{};
    CopyFixedText(screen.serverId, server);
    screen.number = output;
    screen.x = x;
    screen.y = y;
    screen.width = width;
    screen.height = height;
    return screen;
}

TEST(PictureFit, TheScreensOfAFittedPictureAreScaledWithIt)
{
    struct Case {
        int clientWidth, clientHeight, pictureWidth, pictureHeight;
        double scale;
        int left, top;
        tagTvWallScreen screen;
        CRect icon;
    };
    // The smaller of the two ratios wins and the picture is centred. In the first case 400/800
    // beats 400/600, so the picture is 400 x 300 with (400 - 300) / 2 = 50 above it, and a screen
    // at 100,100 lands at 50,100. In the second 100/600 wins, the picture is about 133 wide with
    // 133 to its left, and x 600 becomes 100 + 133 = 233.
    const Case cases[] = {
        {400, 400, 800, 600, 0.5, 0, 50, Screen("11", 1, 100, 100, 200, 100), CRect(50, 100, 150, 150)},
        {400, 100, 800, 600, 1.0 / 6, 133, 0, Screen("11", 1, 600, 300, 120, 60), CRect(233, 50, 253, 60)},
        {500, 320, 500, 320, 1.0, 0, 0, Screen("11", 1, 10, 20, 30, 40), CRect(10, 20, 40, 60)},
    };
    for (const Case& c : cases) {
        const TvWallFit fit =
            FitTvWallPicture(CRect(0, 0, c.clientWidth, c.clientHeight), c.pictureWidth, c.pictureHeight);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(fit.left, c.left) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(fit.top, c.top) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(FittedScreenRect(fit, c.screen), c.icon) << c.clientWidth << "x" << c.clientHeight;
    }
    // Leading zeros are dropped, so "0011" and "11" name the same server.
    EXPECT_EQ(BuildScreenKey("0011", 3), "11|3");
}

// The global settings' TV-wall page over the walls of event 903: wall 9 ("Lobby", picture
// "wall9.bmp", 800 x 600) with screens of the on-line server 11 (outputs 1 and 2), the off-line
// server 12 and the unknown server 77; wall 4 ("Hall") with one screen of server 11.
class TvWallPageTest : public AlarmDialogFixture {
protected:
    void SetUp() override
    {
        // The split buttons draw with the program's skin bitmaps.
        SkinServices services;
        services.findBitmap = &ProgramSkinBitmap;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
        // The site and the on-line state are put in place before the cache is rebuilt. Only server
        // 11 is marked on-line.
        library.fill = [](CFLOrganization* root) { FillOutputSite(root, 0); };
        library.online["11"] = 1;
        cache.Rebuild();
        tagTvWallRecord lobby;
        lobby.id = 9;
        lobby.name = "Lobby";
        lobby.picture = "wall9.bmp";
        lobby.screens = {Screen("11", 1, 100, 100, 200, 100), Screen("11", 2, 400, 100, 200, 100),
                         Screen("12", 1, 100, 300, 200, 100), Screen("77", 1, 400, 300, 200, 100)};
        tagTvWallRecord hall;
        hall.id = 4;
        hall.name = "Hall";
        hall.picture = "wall4.bmp";
        hall.screens = {Screen("11", 2, 0, 0, 100, 100)};
        // Hall has the lower id and comes first in the combo, although Lobby is listed first here.
        // That makes Hall the wall a newly opened page turns to.
        SharedTvWalls() = {{9, lobby}, {4, hall}};
        ui.AnswerMessageBoxes(IDOK);
    }
    // The wall table outlives the fixture, so it is emptied for the tests that follow.
    void TearDown() override { SharedTvWalls().clear(); }
    // Stored screens belong to the global record with alarmtype -1, and it has to be in the engine
    // before the dialog opens. Tab 7 is the TV-wall page.
    void OpenOnTheWallPage(const std::vector<tagAlarmTv>& stored)
    {
        tagAlarmGlobal record;
        record.alarmtype = -1;
        record.tvs = stored;
        engine.SetGlobals({record});
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.Open();
        ui.Pump();
        ASSERT_TRUE(SelectTab(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_TABS), 7));
        ui.Pump();
    }
    std::filesystem::path Pictures() { return folder / "vms"; }
    // Key 11|2 occurs on both walls, so an icon is looked up by wall and key together. A wall has
    // to be shown before its icons can be found.
    HWND Icon(const char* key) { return dlg.tvPicture.Icon(dlg.tvPicture.ShownWall(), key); }
    bool Chosen(const char* key) { return IsScreenIconSelected(Icon(key)); }
    // What the icon shows: its number plus one.
    int Number(const char* key) { return ScreenIconNumber(Icon(key)) + 1; }
    // The host collects other commands too, so only the picture requests are picked out, in the
    // order they were posted.
    std::vector<LogicCommand> Requests()
    {
        std::vector<LogicCommand> requests;
        for (const LogicCommand& record : host.posted)
            if (record.code == LOGIC_CMD_TVWALL_PICTURE)
                requests.push_back(record);
        return requests;
    }

    CGlobalAlarmDlg dlg;
};

TEST_F(TvWallPageTest, AMissingPictureIsAskedForAndItsScreensAreShownWhenItArrives)
{
    tagAlarmTv stored;
    stored.devid = 11;
    stored.chlindex = 2;
    stored.wndnum = 9;
    OpenOnTheWallPage({stored});
    EXPECT_TRUE(dlg.tvPicture.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_AUDIO)));
    EXPECT_EQ(ComboSelection(ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO)), L"Hall");
    ASSERT_EQ(Requests().size(), 1u) << "the first wall's picture is not there";
    EXPECT_EQ(Requests()[0].kind, 4);
    ASSERT_TRUE(ChooseComboItem(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO), L"Lobby"));
    ui.Pump();
    ASSERT_EQ(Requests().size(), 2u);
    // The request names the wall in kind, the picture in deviceId and the local file to write in
    // secondText.
    const LogicCommand request = Requests()[1];
    EXPECT_EQ(request.kind, 9);
    EXPECT_EQ(request.value, 1);
    EXPECT_EQ(request.channel, 10);
    EXPECT_EQ(request.part1, kAlarmTvPictureKind);
    EXPECT_EQ(FieldText(request.deviceId), "//wall9.bmp|//wall9.bmp");
    EXPECT_EQ(FieldText(request.secondText), WideToUtf8((Pictures().wstring() + L"\\wall9.bmp")));

    // An answer for another wall changes nothing; the download failing puts the combo back.
    WriteBitmap(Pictures() / "wall9.bmp", 800, 600);
    // Wall 7 was not the one asked for, so its answer is ignored although wall 9's file is on disk
    // by now. ShownWall stays at -1, which means no wall is shown.
    dlg.tvPicture.OnPictureDownloaded(7, 0);
    EXPECT_EQ(dlg.tvPicture.ShownWall(), -1);
    EXPECT_TRUE(Boxes().empty());
    // A result of 1 reports a failure. It counts even though the file exists: the box appears and
    // the combo returns to Hall.
    dlg.tvPicture.OnPictureDownloaded(9, 1);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Fail to download pic!"});
    EXPECT_EQ(ComboSelection(ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO)), L"Hall");

    ASSERT_TRUE(ChooseComboItem(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO), L"Lobby"));
    ui.Pump();
    EXPECT_EQ(dlg.tvPicture.ShownWall(), 9) << "the file is there now: no request";
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_NE(dlg.tvPicture.Picture(), nullptr);

    struct IconCase {
        const char* key;
        bool enabled;
        bool chosen;
        int number;
    };
    // The stored screen is chosen and shows its 9 windows, while the others show 2. Screens of the
    // off-line server 12 and the unknown server 77 get icons as well, but disabled ones.
    const IconCase icons[] = {
        {"11|1", true, false, 2}, {"11|2", true, true, 9}, {"12|1", false, false, 2}, {"77|1", false, false, 2}};
    for (const IconCase& c : icons) {
        ASSERT_NE(Icon(c.key), nullptr) << c.key;
        EXPECT_EQ(::IsWindowEnabled(Icon(c.key)) != FALSE, c.enabled) << c.key;
        EXPECT_EQ(Chosen(c.key), c.chosen) << c.key;
        EXPECT_EQ(Number(c.key), c.number) << c.key;
    }
    CRect client;
    dlg.tvPicture.GetClientRect(&client);
    CRect placed;
    ::GetWindowRect(Icon("11|1"), &placed);
    // GetWindowRect gives desktop coordinates, while the fitted rectangle is relative to the
    // picture window. Fitting to the current client area keeps the comparison valid for any dialog
    // size.
    dlg.tvPicture.ScreenToClient(&placed);
    EXPECT_EQ(placed, FittedScreenRect(FitTvWallPicture(client, 800, 600), Screen("11", 1, 100, 100, 200, 100)));
}

TEST_F(TvWallPageTest, ChosenScreensGetWindowCountsAndReachTheEngineOnSave)
{
    // With both files on disk, no download comes between choosing a wall and showing it.
    WriteBitmap(Pictures() / "wall4.bmp", 400, 300);
    WriteBitmap(Pictures() / "wall9.bmp", 800, 600);
    tagAlarmTv lobby;
    lobby.devid = 11;
    lobby.chlindex = 2;
    lobby.wndnum = 9;
    OpenOnTheWallPage({lobby});
    ASSERT_TRUE(ChooseComboItem(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO), L"Lobby"));
    ui.Pump();
    ASSERT_EQ(dlg.tvPicture.ShownWall(), 9);
    // The button index is the side of the grid less one: 1 stands for 2 x 2, 2 for nine windows
    // and 3 for sixteen.
    HWND split16 = ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_SPLIT_FIRST + 3);
    // Screen 11|2 is already chosen from the stored record, but no screen has been clicked yet, so
    // there is none to split.
    EXPECT_FALSE(::IsWindowEnabled(split16));

    ui.Click(Icon("11|1"));
    ui.Pump();
    EXPECT_TRUE(Chosen("11|1"));
    EXPECT_EQ(Number("11|1"), 4) << "a chosen screen starts with four windows";
    EXPECT_TRUE(::IsWindowEnabled(split16));
    EXPECT_EQ(dlg.splitButtons[1].checked, 1);
    // Only the current screen changes: 11|1 goes from 4 to 16, while 11|2 keeps its 9 through to
    // the saved record.
    ui.Click(split16);
    ui.Pump();
    EXPECT_EQ(Number("11|1"), 16);
    EXPECT_EQ(dlg.splitButtons[3].checked, 1);
    Screenshot(dlg.GetSafeHwnd(), "global-alarm-tvwall.png");
    // Making a chosen screen current shows its count.
    dlg.tvPicture.SendMessage(WM_TVPICTURE_NOTIFY2, static_cast<WPARAM>(::GetDlgCtrlID(Icon("11|2"))), 0);
    ui.Pump();
    EXPECT_EQ(dlg.splitButtons[4].checked, 0);
    EXPECT_EQ(dlg.tvPicture.CurrentScreen().second, "11|2");
    EXPECT_EQ(dlg.splitButtons[2].checked, 1) << "nine windows";
    // Clicking the disabled screens does nothing.
    ui.Click(Icon("12|1"));
    ui.Pump();
    EXPECT_FALSE(Chosen("12|1"));

    std::vector<tagAlarmTv> chosen;
    dlg.tvPicture.GetChosenScreens(chosen);
    ASSERT_EQ(chosen.size(), 2u);
    PressButton(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_SAVE));
    ui.Pump();
    AlarmGlobalList saved;
    engine.GetGlobals(saved);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].alarmtype, -1);
    std::vector<std::string> screens;
    for (const tagAlarmTv& tv : saved[0].tvs)
        screens.push_back(std::to_string(tv.devid) + "|" + std::to_string(tv.chlindex) + "=" +
                          std::to_string(tv.wndnum));
    // Sorted so that the comparison does not depend on the order in which the screens were saved.
    std::sort(screens.begin(), screens.end());
    EXPECT_EQ(screens, (std::vector<std::string>{"11|1=16", "11|2=9"}));
}

TEST_F(TvWallPageTest, LookingAtTheWallPageChangesNothingAndKeepsScreensOfWallsNotShown)
{
    // Only Hall's picture exists, which is enough because Lobby is never selected here.
    WriteBitmap(Pictures() / "wall4.bmp", 400, 300);
    tagAlarmTv lobby;
    lobby.devid = 11;
    lobby.chlindex = 2;
    lobby.wndnum = 9;
    OpenOnTheWallPage({lobby});
    ASSERT_EQ(dlg.tvPicture.ShownWall(), 4) << "Hall, the first line";
    ASSERT_TRUE(SelectTab(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_TABS), 0));
    ui.Pump();
    EXPECT_FALSE(dlg.Changed()) << "the Lobby's screen, never shown, is still there";
    // An answer is ready in case Exit does ask. The question would then be listed in Boxes, so an
    // empty list shows that the dialog saw no change.
    ui.AnswerMessageBoxes(IDNO);
    PressButton(ui, ui.Control(dlg.GetSafeHwnd(), IDC_GLOBAL_EXIT));
    ui.Pump();
    EXPECT_TRUE(Boxes().empty()) << "nothing to ask";
}

}  // namespace
