#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "automation/TextRecorder.h"
#include "win/Menus.h"

#include <map>

namespace {

class AlarmBoard : public AlarmCentreSite {
protected:
    // The board over a list area of the given size.
    void OpenBoard(int width, int height)
    {
        Open();
        dialog->deviceInfoList.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        ui.Click(ui.Control(dialog->GetSafeHwnd(), 5071));
        ui.Pump();
        ASSERT_EQ(dialog->tileBoard, 1);
    }

    // The board open and its counts taken once (they tick each second): a source's summary tile.
    CAlarmShowBtn* CountedSummaryTile(const char* id, int kind)
    {
        OpenBoard(720, 513);
        PlatformClock::Advance(1000);
        ui.Pump();
        return Tile(id, kind, 0);
    }

    const tagDeviceInfoList* Entry(const char* id, int kind, int channel = -1)
    {
        // As an event about the source looks it up: its group made.
        for (const tagDeviceInfoList* entry : dialog->EntriesOf(id))
            if (entry->kind == kind && (channel < 0 || entry->channel == channel))
                return entry;
        return nullptr;
    }

    // The tile window of a source's cell, while its page is shown.
    CAlarmShowBtn* Tile(const char* id, int kind, int key, int channel = -1)
    {
        const tagDeviceInfoList* entry = Entry(id, kind, channel);
        return entry != nullptr ? dialog->TileOf(dialog->PositionOf(*entry), key) : nullptr;
    }

    // Where the layout put a source's cell; none when it is not on the board.
    const CAlarmDlg::tagBoardPlace* Place(const tagDeviceInfoList& entry, int key)
    {
        for (const CAlarmDlg::tagBoardPlace& place : dialog->boardPlaces)
            if (&dialog->SourceAt(place.at) == &entry && place.key == key)
                return &place;
        return nullptr;
    }

    std::vector<CAlarmShowBtn*> Tiles()
    {
        std::vector<CAlarmShowBtn*> out;
        for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles)
            out.push_back(tile.window);
        return out;
    }

    void Expand(const char* id, int kind)
    {
        CAlarmShowBtn* summary = Tile(id, kind, 0);
        ASSERT_TRUE(summary != nullptr) << id;
        PlatformClock::Advance(600);
        ui.DoubleClick(summary->GetSafeHwnd());
        ui.Pump();
    }

    HMENU RightClickTile(CAlarmShowBtn* tile)
    {
        PlatformClock::Advance(600);
        HMENU shown = nullptr;
        const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
            if (window != ui.OpenPopupMenu())
                return;
            shown = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
            if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
                ui.Screenshot(nullptr, std::string(folder) + "/alarm_board_tile_menu.png");
            ui.DismissMenu();
        });
        ui.RightClick(tile->GetSafeHwnd());
        ui.Pump();
        ui.RemoveWatcher(watcher);
        return shown;
    }
};

TEST_F(AlarmBoard, TheBoardFillsTheListAreaWithWholeCellsAndPagesItsTiles)
{
    OpenBoard(400, 300);
    CRect area;
    dialog->deviceInfoList.GetWindowRect(&area);
    dialog->ScreenToClient(&area);
    EXPECT_FALSE(dialog->deviceInfoList.IsWindowVisible()) << "the board takes the list's place";
    // Six summary tiles, collapsed: their kind tiles are not placed.
    const std::vector<CAlarmShowBtn*> summaries = Tiles();
    ASSERT_EQ(summaries.size(), 6u);
    for (CAlarmShowBtn* tile : summaries)
        EXPECT_EQ(tile->kind, 7);
    // In list order: the car park's cameras (a sub-department) first.
    ASSERT_GE(dialog->entries.size(), 2u);
    const CAlarmDlg::tagBoardPlace* first = Place(dialog->entries.front(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CRect(first->rect), CRect(area.left, area.top, area.left + 100, area.top + 100)) << "90 + 40 / 4";
    const CAlarmDlg::tagBoardPlace* second = Place(*Entry("1006", DEVINFO_IPC), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CRect(second->rect), CRect(area.left + 100, area.top, area.left + 200, area.top + 100));
    EXPECT_EQ(second->page, 1);
    EXPECT_EQ(Place(*Entry("1005", DEVINFO_IPC), 1), nullptr) << "a collapsed summary hides its kinds";
    EXPECT_EQ(dialog->boardPageCount, 1);

    // Two cameras expanded: 6 + 3 + 3 tiles fill the 4 x 3 cells exactly: still one page.
    Expand("1005", DEVINFO_IPC);
    Expand("1006", DEVINFO_IPC);
    EXPECT_EQ(dialog->boardPageCount, 1) << "the empty page after twelve tiles is taken back";
    EXPECT_EQ(Tiles().size(), 12u);
    EXPECT_FALSE(::IsWindowVisible(ui.Control(dialog->GetSafeHwnd(), 5069)));
    CString label;
    dialog->GetDlgItemText(IDC_ALARM_DEVICE_INFO_CAPTION, label);
    EXPECT_EQ(label, CString(L"DeviceInfo[12]"));
    Shot("alarm_board.png");

    // One more: a second page, and only the current page holds tile windows.
    Expand("1004", DEVINFO_IPC);
    EXPECT_EQ(dialog->boardPageCount, 2);
    EXPECT_EQ(Tiles().size(), 12u);
    EXPECT_TRUE(::IsWindowVisible(ui.Control(dialog->GetSafeHwnd(), 5069)));
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5069));
    ui.Pump();
    EXPECT_EQ(dialog->boardPage, 2);
    EXPECT_EQ(Tiles().size(), 3u);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5069));
    ui.Pump();
    EXPECT_EQ(dialog->boardPage, 2) << "no page after the last";
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5067));
    ui.Pump();
    EXPECT_EQ(dialog->boardPage, 1);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5068));
    ui.Pump();
    EXPECT_EQ(dialog->boardPage, 1) << "no page before the first";

    // Back to the list: no tile stays.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5072));
    ui.Pump();
    EXPECT_TRUE(Tiles().empty());
    EXPECT_TRUE(dialog->deviceInfoList.IsWindowVisible());
}

// A kind tile shows its source's arming and alarm as they are when its summary is expanded, also
// after changes made while it was collapsed.
TEST_F(AlarmBoard, AnExpandedSummarysKindTilesShowTheStatesOfTheirSource)
{
    OpenBoard(720, 513);
    // Unarmed: the device logic knows the alarm, no event reports it.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 4, 0, 1), 0);
    Dispatch();
    struct Kind {
        int key;
        int armed;
        int alarm;
        int armedLater;
        int alarmLater;
    };
    const Kind kinds[] = {
        {kCellKeyMotion, 1, 0, 1, 0},  // armed by the demonstration task
        {kCellKeyCover, 0, 1, 0, 0},   // in alarm, then ended while collapsed
        {kCellKeyLoss, 0, 0, 1, 0},    // armed while collapsed
    };
    auto check = [&](bool later) {
        for (const Kind& kind : kinds) {
            CAlarmShowBtn* tile = Tile("1003", DEVINFO_IPC, kind.key);
            ASSERT_NE(tile, nullptr) << kind.key;
            EXPECT_EQ(tile->armState, later ? kind.armedLater : kind.armed) << "key " << kind.key;
            EXPECT_EQ(tile->alarmState != 0, (later ? kind.alarmLater : kind.alarm) != 0) << "key " << kind.key;
        }
    };
    Expand("1003", DEVINFO_IPC);
    check(false);

    Expand("1003", DEVINFO_IPC);
    ASSERT_EQ(Tile("1003", DEVINFO_IPC, kCellKeyLoss), nullptr) << "collapsed";
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 4, 0, 0), 0);
    ASSERT_EQ(site.Arm("1003", 0, 1, 1), 0);
    Dispatch();
    Expand("1003", DEVINFO_IPC);
    check(true);
}

TEST_F(AlarmBoard, AnAreaBelowOneCellOrNoEntriesPlaceNothing)
{
    for (const CSize size : {CSize(89, 300), CSize(400, 84)}) {
        OpenBoard(size.cx, size.cy);
        EXPECT_EQ(dialog->boardPageCount, -1) << size.cx << "x" << size.cy;
        EXPECT_EQ(dialog->boardPage, -1);
        EXPECT_TRUE(Tiles().empty());
        for (UINT id : {5067u, 5068u, 5069u, 5070u})
            EXPECT_FALSE(::IsWindowVisible(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(id))));
        ui.Click(ui.Control(dialog->GetSafeHwnd(), 5072));
        ui.Pump();
    }
    OpenBoard(400, 300);
    dialog->DestroyTiles();
    dialog->entries.clear();
    dialog->LayoutAlarmBoard();
    EXPECT_EQ(dialog->boardPageCount, -1);
    CString label;
    dialog->GetDlgItemText(IDC_ALARM_DEVICE_INFO_CAPTION, label);
    EXPECT_EQ(label, CString(L"DeviceInfo"));
}

TEST_F(AlarmBoard, TileClicksSetTheMenuTargetAndOpenTheTilesMenu)
{
    OpenBoard(720, 513);
    Expand("1001", DEVINFO_DEVICE);
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);

    // The lift hall's cover tile: the channel's "DeviceInfo" menu, ticked, for the list's cell.
    CAlarmShowBtn* cover = Tile("1001", DEVINFO_CHANNEL, kCellKeyCover, 2);
    ASSERT_NE(cover, nullptr);
    HMENU menu = RightClickTile(cover);
    EXPECT_EQ(menu, dialog->listsMenu.GetSubMenu(1)->GetSafeHmenu());
    EXPECT_NE(::GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED, 0u) << "armed by the running task";
    EXPECT_STREQ(dialog->selection.devid, "1001");
    EXPECT_EQ(dialog->selection.alarmCode, 4);
    EXPECT_EQ(dialog->selection.channel, 2);
    EXPECT_EQ(dialog->selection.sourceKind, 1);
    EXPECT_EQ(dialog->selection.relateKind, 3);
    EXPECT_EQ(dialog->selection.row, lobby->row + 2);
    EXPECT_EQ(dialog->selection.column, 4);
    EXPECT_EQ(cover->selected, 1);

    CAlarmShowBtn* summary = Tile("1001", DEVINFO_DEVICE, 0);
    EXPECT_EQ(RightClickTile(summary), dialog->listsMenu.GetSubMenu(3)->GetSafeHmenu());
    EXPECT_EQ(summary->selected, 1);
    EXPECT_EQ(cover->selected, 0) << "one tile selected at a time";
    EXPECT_EQ(dialog->selection.channel, -1);
    EXPECT_EQ(dialog->selection.relateKind, 1);

    // A left click on a kind tile arms that cell; on a summary tile it only selects.
    CAlarmShowBtn* loss = Tile("1001", DEVINFO_CHANNEL, kCellKeyLoss, 6);
    ASSERT_NE(loss, nullptr);
    PlatformClock::Advance(600);
    ui.Click(loss->GetSafeHwnd());
    ui.Pump();
    BYTE armed = 0;
    site.corvex->GetAlarmArmed("1001", 6, 1, &armed, 1);
    EXPECT_EQ(armed, 1);
    PlatformClock::Advance(600);
    ui.Click(summary->GetSafeHwnd());
    ui.Pump();
    EXPECT_EQ(summary->selected, 1);

    // The host's summary tile: menu 248, "Defend" ticked while the panel is armed.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1198));
    ui.Pump();
    CAlarmShowBtn* panel = Tile("H-01", DEVINFO_HOST, 0);
    ASSERT_NE(panel, nullptr);
    menu = RightClickTile(panel);
    EXPECT_EQ(menu, dialog->hostButtonMenu.GetSubMenu(0)->GetSafeHmenu());
    EXPECT_NE(::GetMenuState(menu, 32854, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(dialog->selection.sourceKind, 2);
    EXPECT_EQ(dialog->selection.relateKind, 6);
}

TEST_F(AlarmBoard, TheIDmsViewShowsTheChannelsTilesWithTheirPendingAlarmsAndMenu)
{
    host.settings.idms = 1;
    OpenBoard(720, 513);
    dialog->buttons[46].EnableWindow(TRUE);  // the option is read when the window is made
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5073));
    ui.Pump();
    ASSERT_EQ(dialog->kindView, 2);
    ASSERT_NE(Entry("IDMS-01", DEVINFO_IDMS), nullptr);
    ASSERT_NE(Entry("IDMS-01", DEVINFO_IDMS_CHANNEL, 3), nullptr);
    const std::int64_t now = PlatformTime();
    for (int i = 0; i < 3; ++i)
        dialog->OnIDmsAlarm("IDMS-01", 0, 100, now + i, nullptr, 0);
    Expand("IDMS-01", DEVINFO_IDMS);
    PlatformClock::Advance(1000);  // timer 3
    ui.Pump();
    CAlarmShowBtn* paste = Tile("IDMS-01", DEVINFO_IDMS_CHANNEL, 106, 0);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->pendingCount, 3);
    EXPECT_EQ(paste->kind, 100);
    EXPECT_EQ(Tile("IDMS-01", DEVINFO_IDMS, 0)->alarmCount, 3);
    EXPECT_EQ(Tile("IDMS-01", DEVINFO_IDMS, 0)->channelCount, 4);
    Shot("alarm_board_idms.png");

    HMENU menu = RightClickTile(paste);
    ASSERT_EQ(menu, dialog->idmsChannelMenu.GetSubMenu(0)->GetSafeHmenu());
    EXPECT_EQ(::GetMenuState(menu, 32858, MF_BYCOMMAND) & MF_GRAYED, 0u) << "three pending alarms to show";
    EXPECT_NE(::GetMenuState(menu, 32849, MF_BYCOMMAND) & MF_CHECKED, 0u) << "the running task arms code 100";
    CAlarmShowBtn* quiet = Tile("IDMS-01", DEVINFO_IDMS_CHANNEL, 107, 0);
    ASSERT_NE(quiet, nullptr);
    menu = RightClickTile(quiet);
    EXPECT_NE(::GetMenuState(menu, 32858, MF_BYCOMMAND) & MF_GRAYED, 0u) << "nothing pending";

    // "Defend" arms a code the running task does not hold, and disarms it again.
    CAlarmShowBtn* other = Tile("IDMS-01", DEVINFO_IDMS_CHANNEL, 107, 1);
    ASSERT_NE(other, nullptr);
    RightClickTile(other);
    dialog->SendMessage(WM_COMMAND, 32849, 0);
    BYTE armed = 0;
    site.corvex->GetAlarmArmed("IDMS-01", 1, 101, &armed, 3);
    EXPECT_EQ(armed, 1);
    dialog->SendMessage(WM_COMMAND, 32849, 0);
    site.corvex->GetAlarmArmed("IDMS-01", 1, 101, &armed, 3);
    EXPECT_EQ(armed, 0);
    // The running task holds channel 0: its "Defend" changes nothing.
    RightClickTile(Tile("IDMS-01", DEVINFO_IDMS_CHANNEL, 107, 0));
    dialog->SendMessage(WM_COMMAND, 32849, 0);
    site.corvex->GetAlarmArmed("IDMS-01", 0, 101, &armed, 3);
    EXPECT_EQ(armed, 0);
}

TEST_F(AlarmBoard, SummaryCountsFollowTheRightsAndTheCache)
{
    CAlarmShowBtn* lobby = CountedSummaryTile("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->channelCount, 12) << "eight channels and four inputs";
    EXPECT_EQ(lobby->armedCount, 2) << "the lift hall's cover and the front door contact";
    CAlarmShowBtn* gate = Tile("1003", DEVINFO_IPC, 0);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->channelCount, 1);
    CFLDevice* device = cache.FindDevice("1003");
    ASSERT_NE(device, nullptr);
    std::memset(device->rights.blocks, 0, sizeof device->rights.blocks);
    PlatformClock::Advance(1000);
    ui.Pump();
    EXPECT_EQ(gate->channelCount, 0);
    EXPECT_EQ(gate->alarmCount, 0);
    EXPECT_EQ(gate->armedCount, 0);
}

// A summary tile's name longer than the tile ends in an ellipsis (the tip has it whole), and each
// count is set apart from its label.
TEST_F(AlarmBoard, ASummaryTileShortensALongNameAndSetsItsCountsApart)
{
    CAlarmShowBtn* lobby = CountedSummaryTile("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(lobby->channelCount, 12);
    lobby->SetTileInfo(7, L"Warehouse NVR of the north gate", L"HQ", L"", 1);
    vela::automation::TextRecorder texts;
    lobby->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ui.Pump();
    bool name = false, counts = false;
    for (const vela::automation::SeenText& seen : texts.Take()) {
        if (seen.window != lobby->GetSafeHwnd())
            continue;
        EXPECT_FALSE(seen.Cut()) << WideToUtf8(seen.text);
        if (seen.text == L"Warehouse NVR of the north gate") {
            name = true;
            EXPECT_TRUE(seen.shortened);
        }
        counts = counts || (seen.text.size() > 4 && seen.text.substr(seen.text.size() - 4) == L": 12");
    }
    EXPECT_TRUE(name);
    EXPECT_TRUE(counts) << "the channel count after its label and a colon";
}

// A summary tile names its source, department and device; a kind tile its source, device and
// department: each as the organisation holds it, the camera's name and its department's in more
// than one byte a character.
TEST_F(AlarmBoard, TilesNameTheirSourceTheirDeviceAndTheirDepartment)
{
    CFLDevice* camera = cache.FindDevice("1003");
    ASSERT_NE(camera, nullptr);
    CopyFixedText(camera->name, 32, "Gate \xc3\xa9\xe5\x8c\x97 \xf0\x9f\x9a\xaa");
    const std::unique_ptr<CFLDepartment> copied = cache.CopyDeviceDepartment("1003");
    ASSERT_NE(copied, nullptr);
    CFLDepartment* department = cache.FindDepartment(copied->departmentId);
    ASSERT_NE(department, nullptr);
    CopyFixedText(department->name, 32, "Car park \xc3\xb8st");
    OpenBoard(720, 513);
    Expand("1003", DEVINFO_IPC);
    int summaries = 0, kinds = 0, renamed = 0;
    for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles) {
        const tagDeviceInfoList& entry = dialog->SourceAt(tile.at);
        CFLDevice* device = cache.FindDevice(entry.id);
        ASSERT_NE(device, nullptr) << entry.id;
        const char* own = entry.kind == DEVINFO_CHANNEL ? cache.FindDeviceChannel(device, entry.channel)->name
                          : entry.kind == DEVINFO_INPUT ? cache.FindDeviceAlarm(device, entry.channel)->name
                                                        : device->name;
        const std::unique_ptr<CFLDepartment> dept = cache.CopyDeviceDepartment(entry.id);
        ASSERT_NE(dept, nullptr) << entry.id;
        const bool summary = tile.window->kind == CAlarmShowBtn::kSummary;
        const std::wstring name = Utf8ToWide(own), owner = Utf8ToWide(device->name), place = Utf8ToWide(dept->name);
        const std::vector<std::wstring> expected =
            summary ? std::vector<std::wstring>{name, place, owner} : std::vector<std::wstring>{name, owner, place};
        const std::vector<std::wstring> shown = {tile.window->first.GetString(), tile.window->second.GetString(),
                                                 tile.window->third.GetString()};
        EXPECT_EQ(shown, expected) << entry.id << " kind " << entry.kind << " key " << tile.key;
        ++(summary ? summaries : kinds);
        renamed += std::string(entry.id) == "1003" ? 1 : 0;
    }
    EXPECT_GE(summaries, 6);
    EXPECT_EQ(kinds, 4) << "the camera's kind tiles";
    EXPECT_EQ(renamed, 5);
    CAlarmShowBtn* gate = Tile("1003", DEVINFO_IPC, kCellKeyMotion);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(std::wstring(gate->first.GetString()), L"Gate \u00e9\u5317 \U0001F6AA");
    EXPECT_EQ(std::wstring(gate->third.GetString()), L"Car park \u00f8st");
}

// A zone's and an iDms channel's tiles name their own source, their alarm host or iDms, and the
// department, each read from the organisation as it holds them.
TEST_F(AlarmBoard, ZoneAndIDmsChannelTilesNameTheirSources)
{
    host.settings.idms = 1;
    CFLAlarmHost* panel = cache.FindAlarmHost("H-01");
    CFLiDms* idms = cache.FindIDms("IDMS-01");
    ASSERT_TRUE(panel != nullptr && idms != nullptr);
    CFLHostChannel* fence = cache.FindHostChannel(panel, 1);
    CFLiDmsChannel* door = cache.FindIDmsChannel(idms, 1);
    ASSERT_TRUE(fence != nullptr && door != nullptr);
    CopyFixedText(fence->name, 32, "Rear fence \xc3\xa9\xf0\x9f\x9a\xaa");
    CopyFixedText(door->name, 32, "Door \xe5\x8c\x97");
    OpenBoard(720, 513);
    dialog->buttons[46].EnableWindow(TRUE);  // the option is read when the window is made
    const struct {
        UINT view;
        const char* id;
        int headKind;
        int kind;
        const wchar_t* renamed;
        int channel;
    } views[] = {
        {1198, "H-01", DEVINFO_HOST, DEVINFO_ZONE, L"Rear fence \u00e9\U0001F6AA", 1},
        {5073, "IDMS-01", DEVINFO_IDMS, DEVINFO_IDMS_CHANNEL, L"Door \u5317", 1},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.id);
        ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(view.view)));
        ui.Pump();
        Expand(view.id, view.headKind);
        int named = 0;
        bool renamedShown = false;
        for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles) {
            const tagDeviceInfoList& entry = dialog->SourceAt(tile.at);
            if (entry.kind != view.kind)
                continue;
            const char* own = view.kind == DEVINFO_ZONE ? cache.FindHostChannel(panel, entry.channel)->name
                                                        : cache.FindIDmsChannel(idms, entry.channel)->name;
            const std::wstring first = tile.window->first.GetString();
            EXPECT_EQ(first, Utf8ToWide(own)) << "channel " << entry.channel << " key " << tile.key;
            EXPECT_EQ(std::wstring(tile.window->second.GetString()),
                      Utf8ToWide(view.kind == DEVINFO_ZONE ? panel->name : idms->name));
            renamedShown = renamedShown || (entry.channel == view.channel && first == view.renamed);
            ++named;
        }
        EXPECT_GE(named, 4);
        EXPECT_TRUE(renamedShown);
    }
}

// A summary tile shows its source's counts from its first paint, not zeros until the next second's
// count: as the board opens, and on a page whose tiles are made as a person turns to it.
TEST_F(AlarmBoard, SummaryTilesShowTheirCountsFromTheirFirstPaint)
{
    // The numbers after "Channel: ", "AlarmArm: " and "Alarm: " each tile drew first.
    auto firstCounts = [](const std::vector<vela::automation::SeenText>& seen) {
        std::map<HWND, std::vector<int>> counts;
        for (const vela::automation::SeenText& text : seen) {
            const size_t colon = text.text.rfind(L": ");
            std::vector<int>& tile = counts[text.window];
            if (colon != std::wstring::npos && tile.size() < 3)
                tile.push_back(static_cast<int>(std::wcstol(text.text.c_str() + colon + 2, nullptr, 10)));
        }
        return counts;
    };
    // What each summary tile holds once counted on the second's tick is what it drew first.
    auto expectDrawnAsCounted = [&](const std::map<HWND, std::vector<int>>& drawn, const char* when) {
        PlatformClock::Advance(1000);
        ui.Pump();
        int withChannels = 0;
        for (CAlarmShowBtn* tile : Tiles()) {
            ASSERT_EQ(tile->kind, CAlarmShowBtn::kSummary);
            const auto first = drawn.find(tile->GetSafeHwnd());
            ASSERT_NE(first, drawn.end()) << when << ": a tile not painted";
            EXPECT_EQ(first->second, (std::vector<int>{tile->channelCount, tile->armedCount, tile->alarmCount}))
                << when << ": " << WideToUtf8(std::wstring(tile->tipText));
            withChannels += tile->channelCount > 0 ? 1 : 0;
        }
        EXPECT_GT(withChannels, 0) << when;
    };
    // Two by two cells: the six summary tiles on two pages.
    vela::automation::TextRecorder texts;
    OpenBoard(180, 170);
    ASSERT_EQ(dialog->boardPageCount, 2);
    expectDrawnAsCounted(firstCounts(texts.Take()), "the board opened");
    // The tick's repaints set aside; then the last page's button.
    texts.Take();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5070));
    ui.Pump();
    ASSERT_EQ(dialog->boardPage, 2);
    expectDrawnAsCounted(firstCounts(texts.Take()), "the last page");
}

// The tiles' counts walk every listed source: a hidden alarm centre does no such work, and one shown
// again brings its counts up to date at once.
TEST_F(AlarmBoard, TileCountsTickOnlyWhileTheAlarmCentreIsShown)
{
    CAlarmShowBtn* gate = CountedSummaryTile("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->channelCount, 1);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1099));  // the hide button
    ui.Pump();
    ASSERT_FALSE(dialog->IsWindowVisible());
    {
        const vela::automation::TimerTicks ticks(dialog->GetSafeHwnd(), 3);
        for (int second = 0; second < 5; ++second) {
            PlatformClock::Advance(1000);
            ui.Pump();
        }
        EXPECT_EQ(ticks.Count(), 0) << "hidden, no counting";
    }
    CFLDevice* device = cache.FindDevice("1003");
    ASSERT_NE(device, nullptr);
    std::memset(device->rights.blocks, 0, sizeof device->rights.blocks);
    const vela::automation::TimerTicks ticks(dialog->GetSafeHwnd(), 3);
    dialog->SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOZORDER);
    ui.Pump();
    EXPECT_EQ(gate->channelCount, 0) << "counted again as it shows";
    PlatformClock::Advance(1000);
    ui.Pump();
    EXPECT_GE(ticks.Count(), 1) << "shown, the counts tick again";
}

TEST_F(AlarmBoard, ATreeClickShowsTheSourcesPageAndMarksItsTile)
{
    OpenBoard(180, 170);  // four cells a page: six summaries take two pages
    ASSERT_EQ(dialog->boardPageCount, 2);
    ASSERT_EQ(dialog->boardPage, 1);
    HTREEITEM item = TreeItem(L"Warehouse NVR");
    ASSERT_NE(item, nullptr);
    dialog->tree.EnsureVisible(item);
    CRect label;
    dialog->tree.GetItemRect(item, &label, TRUE);
    dialog->tree.ClientToScreen(&label);
    ui.Click(label.CenterPoint());
    ui.Pump();
    EXPECT_EQ(dialog->boardPage, 2);
    CAlarmShowBtn* nvr = Tile("1002", DEVINFO_DEVICE, 0);
    ASSERT_NE(nvr, nullptr) << "its page holds its tile";
    EXPECT_EQ(nvr->selected, 1);
    EXPECT_STREQ(dialog->highlightId, "1002");
}

// A new order of the list keeps each tile with its source: the expanded camera stays expanded,
// the selected tile selected, and a tile's click still reaches its own source's cell.
TEST_F(AlarmBoard, TilesFollowTheirSourcesThroughANewOrder)
{
    OpenBoard(400, 300);
    Expand("1005", DEVINFO_IPC);
    CAlarmShowBtn* camera = Tile("1005", DEVINFO_IPC, 0);
    CAlarmShowBtn* loss = Tile("1005", DEVINFO_IPC, kCellKeyLoss);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(loss, nullptr);
    ASSERT_EQ(camera->expanded, 1);
    PlatformClock::Advance(600);
    ui.Click(loss->GetSafeHwnd());
    ui.Pump();
    ASSERT_EQ(loss->selected, 1);
    BYTE armedBefore = 0;
    site.corvex->GetAlarmArmed("1005", 0, 1, &armedBefore, 1);
    const std::vector<std::string> before = [&] {
        std::vector<std::string> ids;
        for (const tagDeviceInfoList& entry : dialog->Sources())
            ids.emplace_back(entry.id);
        return ids;
    }();

    for (UINT command : {ID_ALARM_BY_NAME, ID_ALARM_BY_STATE}) {
        dialog->SendMessage(WM_COMMAND, command);
        ui.Pump();
        EXPECT_EQ(Tile("1005", DEVINFO_IPC, 0), camera) << command << ": the same window";
        EXPECT_EQ(camera->expanded, 1) << command;
        EXPECT_EQ(Tile("1005", DEVINFO_IPC, kCellKeyLoss), loss) << command;
        EXPECT_EQ(loss->selected, 1) << command;
        ASSERT_EQ(Tiles().size(), 9u) << command << ": six summaries and the camera's three kinds";
        // Every tile window is that of its own entry's cell, as the layout placed it.
        for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles) {
            const tagDeviceInfoList& entry = dialog->SourceAt(tile.at);
            EXPECT_EQ(std::string(entry.id), tile.id) << command;
            const CAlarmDlg::tagBoardPlace* place = Place(entry, tile.key);
            ASSERT_NE(place, nullptr) << command << " " << tile.id;
            CRect shown;
            tile.window->GetWindowRect(&shown);
            dialog->ScreenToClient(&shown);
            EXPECT_EQ(shown, CRect(place->rect)) << command << " " << tile.id;
        }
    }
    std::vector<std::string> after;
    for (const tagDeviceInfoList& entry : dialog->Sources())
        after.emplace_back(entry.id);
    EXPECT_NE(after, before) << "the site's order by state differs from the tree's";

    // The click on the moved tile still arms its own cell.
    PlatformClock::Advance(600);
    ui.Click(loss->GetSafeHwnd());
    ui.Pump();
    EXPECT_EQ(dialog->selection.alarmCode, 1);
    EXPECT_STREQ(dialog->selection.devid, "1005");
    EXPECT_EQ(dialog->selection.row, Entry("1005", DEVINFO_IPC)->row + 1) << "the loss row of its new place";
    BYTE armedAfter = 0;
    site.corvex->GetAlarmArmed("1005", 0, 1, &armedAfter, 1);
    EXPECT_NE(armedAfter, armedBefore) << "the click toggles the camera's loss cell";
}

// Tiles are kept by where their sources are. A recorder expanded, another recorder's channels made
// by an alarm after it, then the list ordered again: on every page of the board each tile shows its
// own source's cell where the layout placed it, and a kind tile's click arms its own channel.
TEST_F(AlarmBoard, KindTilesStayWithTheirChannelsAcrossPagesAsOtherGroupsAreMade)
{
    OpenBoard(400, 300);  // twelve cells a page
    Expand("1002", DEVINFO_DEVICE);
    ASSERT_NE(Entry("1002", DEVINFO_CHANNEL, 0), nullptr);
    ASSERT_NE(dialog->PositionOf(*Entry("1002", DEVINFO_CHANNEL, 0)).member, 0u)
        << "the recorder's channels are made with its group, after the collection";
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 3, 5, 1), 0);  // the Lobby DVR's channels made now
    Dispatch();
    CFLDevice* warehouse = cache.FindDevice("1002");
    ASSERT_NE(warehouse, nullptr);
    auto expectEveryPage = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_GE(dialog->boardPageCount, 5) << "the recorder's 48 kind tiles take pages";
        std::map<int, int> kindTiles;  // by the warehouse's channel
        for (UINT button = 5067;; button = 5069) {
            ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(button)));
            ui.Pump();
            for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles) {
                const tagDeviceInfoList& entry = dialog->SourceAt(tile.at);
                ASSERT_EQ(std::string(entry.id), tile.id) << "page " << dialog->boardPage;
                ASSERT_EQ(entry.kind, tile.kind) << tile.id;
                ASSERT_EQ(entry.channel, tile.channel) << tile.id;
                const CAlarmDlg::tagBoardPlace* place = Place(entry, tile.key);
                ASSERT_NE(place, nullptr) << tile.id;
                CRect shown;
                tile.window->GetWindowRect(&shown);
                dialog->ScreenToClient(&shown);
                EXPECT_EQ(shown, CRect(place->rect)) << tile.id << " " << tile.channel;
                if (entry.kind != DEVINFO_CHANNEL)
                    continue;
                EXPECT_EQ(std::wstring(tile.window->first.GetString()),
                          Utf8ToWide(cache.FindDeviceChannel(warehouse, entry.channel)->name));
                ++kindTiles[entry.channel];
            }
            if (dialog->boardPage == dialog->boardPageCount)
                break;
        }
        ASSERT_EQ(kindTiles.size(), 16u);
        for (const auto& [channel, count] : kindTiles)
            EXPECT_EQ(count, 3) << "channel " << channel << ": motion, loss and cover";
    };
    dialog->SendMessage(WM_COMMAND, ID_ALARM_BY_NAME);
    ui.Pump();
    expectEveryPage("ordered by name");

    // The last page's last channel tile: a click arms that channel's kind, on its group's new rows.
    const CAlarmDlg::tagBoardTile* last = nullptr;
    for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles)
        if (tile.kind == DEVINFO_CHANNEL)
            last = &tile;
    ASSERT_NE(last, nullptr);
    const int channel = last->channel;
    const int code = dialog->SourceAt(last->at).cells.find(last->key)->second.alarmCode;
    CAlarmShowBtn* window = last->window;
    BYTE before = 0;
    site.corvex->GetAlarmArmed("1002", channel, code, &before, 1);
    PlatformClock::Advance(600);
    ui.Click(window->GetSafeHwnd());
    ui.Pump();
    EXPECT_STREQ(dialog->selection.devid, "1002");
    EXPECT_EQ(dialog->selection.channel, channel);
    EXPECT_EQ(dialog->selection.column, channel + 2);
    EXPECT_EQ(dialog->selection.row - Entry("1002", DEVINFO_DEVICE)->row, code == 1 ? 1 : code == 4 ? 2 : 0);
    BYTE after = 0;
    site.corvex->GetAlarmArmed("1002", channel, code, &after, 1);
    EXPECT_NE(after, before) << "the click toggles channel " << channel << "'s kind " << code;
}

// A tile's menu is open on the board's second page when an alarm comes: the board turns to the
// alarm's page and the tile goes with its page. Its menu closes as usual and nothing of the tile
// is used after (it was, once its menu's loop ended: the program crashed).
TEST_F(AlarmBoard, ATileThatGoesWhileItsMenuIsOpenIsNotUsedAfter)
{
    OpenBoard(400, 300);  // twelve cells a page
    Expand("1002", DEVINFO_DEVICE);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5069));  // the next page
    ui.Pump();
    ASSERT_EQ(dialog->boardPage, 2);
    ASSERT_FALSE(dialog->boardTiles.empty());
    const CAlarmDlg::tagBoardTile last = dialog->boardTiles.back();
    ASSERT_EQ(last.kind, DEVINFO_CHANNEL) << "the page ends in the recorder's kind tiles";
    auto shown = [&] {
        return std::any_of(dialog->boardTiles.begin(), dialog->boardTiles.end(), [&](const auto& tile) {
            return tile.id == last.id && tile.kind == last.kind && tile.channel == last.channel && tile.key == last.key;
        });
    };
    bool opened = false;
    const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
        if (window != ui.OpenPopupMenu())
            return;
        opened = true;
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);  // motion at the gate, armed
        Dispatch();
        ui.DismissMenu();
    });
    PlatformClock::Advance(600);
    ui.RightClick(last.window->GetSafeHwnd());
    ui.Pump();
    ui.RemoveWatcher(watcher);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->boardPage, 1) << "the alarm's page";
    EXPECT_FALSE(shown());
    EXPECT_EQ(ui.OpenPopupMenu(), nullptr);
    // The board goes on: each tile left shows its own source's cell.
    for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles)
        EXPECT_EQ(std::string(dialog->SourceAt(tile.at).id), tile.id);
}

TEST(AlarmShowBtn, IconsFollowTheKindTheAlarmAndTheArming)
{
    const struct {
        int kind, alarm, arming, image;
    } cases[] = {
        {2, 0, 2, 16},   {8, 0, 2, 16},   {3, 0, 2, 0},    {3, 0, 1, 1},    {3, 1, 0, 2},    {3, 2, 1, 3},
        {4, 0, 0, 4},    {1, 0, 1, 9},    {1, 1, 1, 10},   {2, 0, 0, 12},   {2, 0, 1, 13},   {2, 1, 0, 14},
        {8, 2, 0, 15},   {1, 3, 0, -1},   {7, 0, 1, -1},   {5, 0, 1, -1},   {100, 1, 0, 17}, {100, 0, 1, 18},
        {108, 0, 0, 33}, {200, 0, 1, 36}, {211, 0, 0, 57}, {300, 0, 0, 59}, {301, 0, 1, 62}, {400, 0, 2, 63},
        {401, 0, 1, 66}, {150, 0, 1, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAlarmShowBtn::IconIndex(c.kind, c.alarm, c.arming), c.image)
            << c.kind << "/" << c.alarm << "/" << c.arming;
    EXPECT_EQ(CAlarmShowBtn::ColourSet(7, 1), 2) << "a selected summary keeps its colours";
    EXPECT_EQ(CAlarmShowBtn::ColourSet(3, 1), 1);
    EXPECT_EQ(CAlarmShowBtn::ColourSet(3, 0), 0);
}

TEST_F(AlarmBoard, ATileBuildsItsTipAndRepaintsOnlyOnAChange)
{
    Open();
    CAlarmShowBtn tile;
    ASSERT_TRUE(tile.CreateTile(dialog.get(), CRect(0, 0, 90, 85)));
    tile.SetTileInfo(5, L"Zone", L"Panel", L"HQ", 1);
    tile.SetTileInfo(5, L"Zone", L"Panel", L"HQ", 1);
    EXPECT_EQ(tile.tipBuilds, 1);
    EXPECT_EQ(tile.fullRepaints, 1);
    EXPECT_EQ(tile.tipText, CString(L"Zone()")) << "a kind without a name leaves empty brackets";
    tile.SetTileInfo(5, L"Zone", L"Panel", L"HQ", 0);
    EXPECT_EQ(tile.offline, 1);
    EXPECT_EQ(tile.fullRepaints, 2);
    tile.SetTileInfo(7, L"Lobby DVR", L"HQ", L"", 1);
    EXPECT_EQ(tile.tipText, CString(L"Lobby DVR"));
    tile.SetTileInfo(1, L"Reception", L"Lobby DVR", L"HQ", 1);
    EXPECT_EQ(tile.tipText, CString(L"Reception(Video Lose)"));
}

}  // namespace
