#include "AlarmCentreSite.h"

#include "SiteGenerator.h"
#include "alarm/centre/SaveToConfig.h"
#include "corvex/CorvexSimulator.h"
#include "model/FLCursorChildren.h"
#include "win/Utf.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The site's store read from a generated site written into its folder, as the fixtures below
// make theirs before the alarm centre's own set-up.
bool LoadGeneratedSite(SiteFixture& site, const GeneratedSite& generated)
{
    if (!WriteGeneratedSite(site.folder.string(), generated))
        return false;
    site.store.Load(site.folder.string());
    return true;
}

TEST_F(AlarmCentreSite, OpensWithTheOrganisationAndTheArmedCellsOfTheShippedTask)
{
    Open();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_NE(dialog->tree.GetRootItem(), nullptr) << "the organisation fills the tree";

    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(gate->row, 0), CString(L"Gate camera"));
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(gate->row, 1), CString(L"Moving Detect"));
    EXPECT_EQ(CellImage(gate->row, 0), 1) << "camera on line";
    EXPECT_EQ(CellImage(gate->row, 2), 12) << "motion armed by the demonstration task";
    EXPECT_EQ(CellImage(gate->row + 1, 2), 3) << "video loss not armed";

    const tagDeviceInfoList* door = Entry("1001", DEVINFO_INPUT, 0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(CellImage(door->row + 3, 2), 11) << "the front-door contact is armed";
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_CHANNEL, 1);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(CellImage(lobby->row, 3), 7) << "a channel the task leaves disarmed";
    // The demonstration's video-loss and cover inputs.
    const tagDeviceInfoList* aisle = Entry("1002", DEVINFO_CHANNEL, 3);
    ASSERT_NE(aisle, nullptr);
    EXPECT_EQ(CellImage(aisle->row + 1, 3 + 2), 10);
    const tagDeviceInfoList* lift = Entry("1001", DEVINFO_CHANNEL, 2);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(CellImage(lift->row + 2, 2 + 2), 13);
    Shot("alarm-centre-1024x768.png");
}

// A department whose devices the cache's walk facts do not list (one was placed there since the
// rebuild) has its devices' facts read from them: the camera placed is listed by its own rights, as
// are the devices beside it.
TEST_F(AlarmCentreSite, DevicesTheCachesFactsDoNotListAreListedByTheirOwnRights)
{
    CFLDevice* gate = cache.FindDevice("1003");
    ASSERT_NE(gate, nullptr);
    auto* department = static_cast<CFLDepartment*>(cache.GetParentNode(gate));
    ASSERT_NE(department, nullptr);
    const std::size_t held = cache.DeviceFactsOf(department).size();
    ASSERT_GT(held, 0u);
    auto* placed = new CFLDevice();
    std::snprintf(placed->deviceId, sizeof placed->deviceId, "7007");
    std::snprintf(placed->deviceType, sizeof placed->deviceType, "IPC");
    std::snprintf(placed->name, sizeof placed->name, "Placed camera");
    placed->rights.flags[RIGHT_FLAG_LISTED - 1] = 1;
    placed->rights.flags[RIGHT_FLAG_LIVE - 1] = 1;
    ASSERT_NE(department->AddDevice(7007, placed), -1);
    ASSERT_EQ(cache.DeviceFactsOf(department).size(), held) << "the facts of the last rebuild";

    Open();
    EXPECT_NE(Entry("7007", DEVINFO_IPC), nullptr);
    EXPECT_NE(Entry("1003", DEVINFO_IPC), nullptr);
}

// Each cell of the list shows its own channel's and code's state as the device logic tells it,
// when the list is made and when the arming changes afterwards: an alarm on one channel, or of one
// code, marks no other cell of the same source.
TEST_F(AlarmCentreSite, EachCellShowsItsOwnChannelsAlarmAndArmingAtTheFillAndAfterAChange)
{
    struct Input {
        const char* source;
        int code;
        int channel;
    };
    // Unarmed inputs: their alarms are not reported, only the device logic's answers show them.
    auto fire = [&](std::initializer_list<Input> inputs, int started) {
        for (const Input& input : inputs) {
            BYTE armed = 1;
            site.corvex->GetAlarmArmed(input.source, input.channel, input.code, &armed, 1);
            ASSERT_EQ(armed, 0) << input.source << " " << input.channel;
            ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, input.source, input.code, input.channel, started), 0);
        }
        site.Settle();
    };
    fire({{"1001", 3, 5}, {"1001", 2, 2}, {"1002", 3, 3}, {"1003", 4, 0}}, 1);
    Open();

    struct Cell {
        const char* source;
        int kind;
        int channel;
        int code;
        int atFill;
        int afterChange;
    } cells[] = {
        {"1001", DEVINFO_CHANNEL, 5, 3, 6, 7},   {"1001", DEVINFO_CHANNEL, 4, 3, 7, 12},
        {"1001", DEVINFO_CHANNEL, 5, 1, 3, 3},   {"1001", DEVINFO_CHANNEL, 4, 1, 3, 2},
        {"1001", DEVINFO_CHANNEL, 2, 4, 13, 13}, {"1001", DEVINFO_INPUT, 2, 2, 4, 4},
        {"1001", DEVINFO_INPUT, 0, 2, 11, 11},   {"1001", DEVINFO_INPUT, 1, 2, 5, 5},
        {"1002", DEVINFO_CHANNEL, 3, 3, 6, 6},   {"1002", DEVINFO_CHANNEL, 3, 1, 10, 10},
        {"1002", DEVINFO_CHANNEL, 2, 3, 7, 7},   {"1003", DEVINFO_IPC, -1, 3, 12, 12},
        {"1003", DEVINFO_IPC, -1, 4, 8, 9},      {"1003", DEVINFO_IPC, -1, 1, 3, 3},
    };
    auto check = [&](bool afterChange) {
        for (const Cell& c : cells) {
            const tagDeviceInfoList* entry = Entry(c.source, c.kind, c.channel);
            ASSERT_NE(entry, nullptr) << c.source << " " << c.channel;
            // A code's row within the source's rows: motion, loss, cover, external.
            const int row = entry->row + (c.code == 3 ? 0 : c.code == 1 ? 1 : c.code == 4 ? 2 : 3);
            const int column = c.kind == DEVINFO_IPC ? 2 : c.channel + 2;
            EXPECT_EQ(CellImage(row, column), afterChange ? c.afterChange : c.atFill)
                << c.source << " channel " << c.channel << " code " << c.code << (afterChange ? " after" : " at fill");
        }
    };
    check(false);

    fire({{"1001", 3, 5}, {"1003", 4, 0}}, 0);
    fire({{"1001", 1, 4}}, 1);
    ASSERT_EQ(site.Arm("1001", 4, 3, 1), 0);
    // The engine tells the alarm centre that the arming changed, as it does after a task's step.
    OnReport(LOGIC_CMD_ALARM_STATE_CHANGED, nullptr, 0);
    Dispatch();
    check(true);
}

TEST_F(AlarmCentreSite, GateCameraMotionAddsATopRowBlinksAndCalmsDown)
{
    Open();
    dialog->ShowWindow(SW_HIDE);
    dialog->shown = 0;
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    EXPECT_EQ(dialog->shown, 1) << "the relation's alarm page pops the window up";
    EXPECT_TRUE(dialog->IsWindowVisible());
    ASSERT_GE(dialog->alarmList.GetItemCount(), 1);
    const CString text = dialog->alarmList.GetItemText(0, 4);
    EXPECT_EQ(text.Left(22), CString(L"Alarm(Motion Detect)! ")) << std::wstring(text.GetString());
    const AlarmRowStyle* style = dialog->alarmList.FindStyle(dialog->alarmList.RowKey(0));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->textColor[0], RGB(232, 232, 0));

    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(CellImage(gate->row, 2) == 6 || CellImage(gate->row, 2) == 16) << CellImage(gate->row, 2);
    std::vector<int> phases;
    for (int i = 0; i < 3; ++i) {
        PlatformClock::Advance(500);
        ui.Pump();
        phases.push_back(CellImage(gate->row, 2));
    }
    EXPECT_NE(phases[0], phases[1]) << "timer 1 blinks the cell";
    EXPECT_EQ(phases[0], phases[2]);
    Shot("alarm-centre-alarm.png");

    const std::int64_t start = PlatformTime();
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
    Dispatch();
    EXPECT_EQ(CellImage(gate->row, 2), 12) << "armed again after the end";
    EXPECT_TRUE(dialog->blinking.empty());
    const std::filesystem::path logFolder = programFolder / "Alarm" / "admin";
    EXPECT_FALSE(std::filesystem::exists(logFolder)) << "nothing is written before the confirmation";
    std::vector<tagAlarmLogRecord> open;
    dialog->GetPendingLogRecords("1003", 0, 3, open);
    ASSERT_EQ(open.size(), 1u);
    dialog->LogAlarmEvent(2, "1003", 0, 3, PlatformTime(), 0, open[0].appearTime);
    ASSERT_TRUE(std::filesystem::exists(logFolder));
    (void)start;
}

// The alarm centre's tree beside the tree that a whole fill of the same view makes (every device's
// children placed at once, one item at a time), compared item for item in the tree's order.
class AlarmCentreTreeSite : public AlarmCentreSite {
protected:
    void TearDown() override
    {
        if (reference.GetSafeHwnd() != nullptr)
            reference.DestroyWindow();
        AlarmCentreSite::TearDown();
    }

    void FillReference(int armedOnly)
    {
        if (reference.GetSafeHwnd() == nullptr) {
            const DWORD styles = WS_CHILD | (dialog->tree.GetStyle() & 0xFFFF);
            ASSERT_TRUE(reference.Create(styles, CRect(0, 0, 200, 400), dialog.get(), 9999));
        }
        reference.DeleteAllItems();
        reference.ClearItemMaps();
        FillOrganizationTree({.tree = &reference,
                              .purpose = ORG_TREE_PURPOSE_ALARM,
                              .kinds = 2,
                              .streamMask = 256,
                              .family = 0,
                              .armedOnly = armedOnly,
                              .searched = false});
    }

    // Text, icon, node and the states a person sees besides expansion (check, bold, overlay); with
    // marks, each item's expand mark, else the children too.
    void Compare(HTREEITEM mine, HTREEITEM theirs, bool marks)
    {
        CMyTreeCtrl& tree = dialog->tree;
        constexpr UINT kSeen = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK | TVIS_BOLD | TVIS_CUT;
        for (; mine != nullptr && theirs != nullptr;
             mine = tree.GetNextSiblingItem(mine), theirs = reference.GetNextSiblingItem(theirs)) {
            const std::wstring text(reference.GetItemText(theirs).GetString());
            EXPECT_EQ(std::wstring(tree.GetItemText(mine).GetString()), text);
            int image = -1, theirImage = -1, selected = -1, theirSelected = -1;
            tree.GetItemImage(mine, image, selected);
            reference.GetItemImage(theirs, theirImage, theirSelected);
            EXPECT_EQ(image, theirImage) << text;
            EXPECT_EQ(selected, theirSelected) << text;
            EXPECT_EQ(tree.GetItemData(mine), reference.GetItemData(theirs)) << text;
            EXPECT_EQ(tree.GetItemState(mine, kSeen), reference.GetItemState(theirs, kSeen)) << text;
            if (marks)
                EXPECT_EQ(tree.ItemHasChildren(mine) != FALSE, reference.ItemHasChildren(theirs) != FALSE) << text;
            else
                Compare(tree.GetChildItem(mine), reference.GetChildItem(theirs), false);
        }
        EXPECT_EQ(mine == nullptr, theirs == nullptr) << "as many items";
    }

    // Every item down to the devices, and the devices' expand marks.
    void CompareDeviceMarks()
    {
        std::function<void(HTREEITEM, HTREEITEM)> walk = [&](HTREEITEM mine, HTREEITEM theirs) {
            Compare(mine, theirs, true);
            for (; mine != nullptr && theirs != nullptr;
                 mine = dialog->tree.GetNextSiblingItem(mine), theirs = reference.GetNextSiblingItem(theirs))
                if (dialog->tree.TreeNode(mine) != nullptr &&
                    dialog->tree.TreeNode(mine)->GetNodeType() != FL_NODE_DEVICE)
                    walk(dialog->tree.GetChildItem(mine), reference.GetChildItem(theirs));
        };
        walk(dialog->tree.GetRootItem(), reference.GetRootItem());
    }

    // Every item expanded from the keyboard, top to bottom, as a person would.
    void ExpandEveryItemFromTheKeyboard()
    {
        CMyTreeCtrl& tree = dialog->tree;
        auto press = [&](UINT key) {
            ui.PressKey(key);
            ui.Pump();
        };
        ::SetFocus(tree.GetSafeHwnd());
        press(VK_HOME);
        ASSERT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
        for (int step = 0; step < 1000; ++step) {
            HTREEITEM at = tree.GetSelectedItem();
            if (tree.ItemHasChildren(at) && !(tree.GetItemState(at, TVIS_EXPANDED) & TVIS_EXPANDED)) {
                press(VK_RIGHT);
                continue;
            }
            press(VK_DOWN);
            if (tree.GetSelectedItem() == at)
                return;
        }
        ADD_FAILURE() << "the walk did not reach the last item";
    }

    // A double click on the alarm at the top of the list selects its channel in the tree.
    void DoubleClickTheFirstAlarmAndExpectItsChannel(const char* source, int channel)
    {
        ASSERT_GE(dialog->alarmList.GetItemCount(), 1);
        CRect row;
        dialog->alarmList.GetItemRect(0, &row, LVIR_BOUNDS);
        dialog->alarmList.ClientToScreen(&row);
        ui.DoubleClick(row.CenterPoint());
        ui.Pump();
        CFLDevice* device = cache.FindDevice(source);
        ASSERT_NE(device, nullptr);
        HTREEITEM selected = dialog->tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(reinterpret_cast<CFLXmlNode*>(dialog->tree.GetItemData(selected)),
                  cache.FindDeviceChannel(device, channel))
            << "the alarm's channel selected";
    }

    // The views in turn, each as the toggle of the armed-only view leaves it, compared with the whole
    // fill's: first each device's mark, then every item once the keyboard has expanded them all.
    // The tree is filled again at each toggle over the items of the view before.
    void CompareViews(std::initializer_list<int> views)
    {
        for (int armedOnly : views) {
            SCOPED_TRACE(armedOnly);
            if (dialog->panelMode != armedOnly) {
                ui.Click(ui.Control(dialog->GetSafeHwnd(), 5676));
                ui.Pump();
                ASSERT_EQ(dialog->panelMode, armedOnly);
            }
            FillReference(armedOnly);
            CompareDeviceMarks();
            ExpandEveryItemFromTheKeyboard();
            Compare(dialog->tree.GetRootItem(), reference.GetRootItem(), false);
        }
    }

    CMyTreeCtrl reference;
};

// The tree places a device's channels and inputs when the device is first expanded: before, each
// item shows the expand mark a fill of all of them gives it; expanded, the tree is the one that
// fill makes, item for item (text, icon, node), in the view of every source and in the armed-only
// one. A double click on an alarm selects its channel in a device never expanded.
TEST_F(AlarmCentreTreeSite, ADevicesChannelsAndInputsComeWhenItIsExpandedAsTheWholeFillPlacesThem)
{
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1002", 1, 3, 1), 0);
    Dispatch();
    Open();
    const tagDeviceInfoList* aisle = Entry("1002", DEVINFO_CHANNEL, 3);
    ASSERT_NE(aisle, nullptr);
    DoubleClickTheFirstAlarmAndExpectItsChannel("1002", 3);
    CompareViews({0, 1, 0});
}

// Departments of several recorders and cameras each, some of them armed: their device items are
// new at the first show and appended together, and at each toggle the tree takes its own items
// again before it appends the rest. An alarm's double click selects its channel in a device of
// such a department.
class AlarmCentreDepartmentsSite : public AlarmCentreTreeSite {
protected:
    void SetUp() override
    {
        // Ten recorders of two channels and twenty cameras, in ten departments and two below them.
        ASSERT_TRUE(
            LoadGeneratedSite(site, GeneratedSite{.devices = 30, .channels = 40, .departments = 12, .alarmInputs = 1}));
        AlarmCentreTreeSite::SetUp();
    }
};

TEST_F(AlarmCentreDepartmentsSite, DeviceItemsAppendedTogetherShowWhatTheWholeFillShows)
{
    struct Armed {
        const char* source;
        int channel;
    } armed[] = {{"100003", 1}, {"100013", 0}, {"100015", 0}, {"100025", 0}};
    for (const Armed& a : armed)
        ASSERT_EQ(site.Arm(a.source, a.channel, 3, 1), 0) << a.source;
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100003", 3, 1, 1), 0);
    Dispatch();
    Open();
    DoubleClickTheFirstAlarmAndExpectItsChannel("100003", 1);
    CompareViews({0, 1, 0, 1});
}

// Twelve departments of ten recorders each, far more rows than the tree shows at once. At the
// first show only the departments on the page hold their recorders, yet the tree scrolls over all
// of them; an alarm's double click, the End key, a walk of the whole tree from the keyboard and the
// refills of the view's toggle find what a whole fill places.
class AlarmCentreLargeDepartmentsSite : public AlarmCentreTreeSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadGeneratedSite(
            site, GeneratedSite{.devices = 120, .channels = 240, .departments = 12, .alarmInputs = 1}));
        AlarmCentreTreeSite::SetUp();
    }

    // The item the reference tree shows last, and how many rows it shows.
    std::pair<HTREEITEM, int> ReferenceRows()
    {
        int rows = 0;
        HTREEITEM last = nullptr;
        for (HTREEITEM item = reference.GetRootItem(); item != nullptr; item = reference.GetNextVisibleItem(item)) {
            last = item;
            ++rows;
        }
        return {last, rows};
    }
};

TEST_F(AlarmCentreLargeDepartmentsSite, DepartmentsOffThePageComeWhenReachedAsTheWholeFillPlacesThem)
{
    // Recorder 101 is in the fifth region, far below the first page.
    ASSERT_EQ(site.Arm("100100", 1, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100100", 3, 1, 1), 0);
    Dispatch();
    Open();
    FillReference(0);
    CMyTreeCtrl& tree = dialog->tree;
    EXPECT_LT(tree.GetCount(), reference.GetCount() / 2) << "the departments off the page wait";
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(tree.GetSafeHwnd(), SB_VERT, &range));
    EXPECT_EQ(range.nMax + 1, ReferenceRows().second) << "the tree scrolls over every row from the start";

    DoubleClickTheFirstAlarmAndExpectItsChannel("100100", 1);

    // To the end, as a person clicks the channel selected and presses End.
    CRect selected;
    ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &selected, TRUE));
    tree.ClientToScreen(&selected);
    ui.Click(selected.CenterPoint());
    ui.PressKey(VK_END);
    ui.Pump();
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), reference.GetItemData(ReferenceRows().first));

    CompareViews({0, 1, 0});
}

// Cameras among the recorders, in departments off the page. At a show that makes the tree and the
// list both, the tree counts its devices in the list's walk, each by its own rule: a camera the list
// lists without the rights the tree shows it by, a recorder with nothing granted that neither shows,
// one granted its input alone that both show. The tree scrolls over the rows its own fill gives and
// shows what a whole fill shows; the list lists the camera.
class AlarmCentreMixedDepartmentsSite : public AlarmCentreLargeDepartmentsSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadGeneratedSite(
            site, GeneratedSite{.devices = 120, .channels = 180, .departments = 12, .alarmInputs = 1}));
        AlarmCentreTreeSite::SetUp();
    }
};

TEST_F(AlarmCentreMixedDepartmentsSite, TheTreeCountsItsDevicesByItsOwnRuleInTheListsWalk)
{
    // Region 10, the last department of the tree: recorders 100045 and 100057, camera 100117.
    source.edits["100117"] = [](CFLDevice& camera) {
        for (int flag : {RIGHT_FLAG_LIVE, RIGHT_FLAG_CAMERA_OTHER, RIGHT_FLAG_CAMERA_PLAYBACK})
            camera.rights.flags[flag - 1] = 0;
    };
    source.edits["100057"] = [](CFLDevice& withheld) {
        std::memset(withheld.rights.blocks, 0, sizeof withheld.rights.blocks);
    };
    source.edits["100045"] = [](CFLDevice& inputOnly) {
        std::memset(inputOnly.rights.blocks, 0, sizeof inputOnly.rights.blocks);
        inputOnly.rights.blocks[RIGHT_BLOCK_ALARM - 1][0] = 1;
    };
    cache.Rebuild();
    CFLDevice* camera = cache.FindDevice("100117");
    CFLDevice* withheld = cache.FindDevice("100057");
    CFLDevice* inputOnly = cache.FindDevice("100045");
    ASSERT_TRUE(camera != nullptr && withheld != nullptr && inputOnly != nullptr);
    ASSERT_TRUE(camera->IsCamera() && !withheld->IsCamera() && !inputOnly->IsCamera());
    ASSERT_EQ(camera->rights.Flag(RIGHT_FLAG_LIVE), 0) << "the rights the library gives now";

    Open();
    FillReference(0);
    CMyTreeCtrl& tree = dialog->tree;
    EXPECT_LT(tree.GetCount(), reference.GetCount() / 2) << "the departments off the page wait";
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(tree.GetSafeHwnd(), SB_VERT, &range));
    EXPECT_EQ(range.nMax + 1, ReferenceRows().second) << "the tree scrolls over the rows of its own fill";
    EXPECT_EQ(dialog->deviceInfoList.GetItemCount(), 4 * 119) << "every device but the withheld recorder";
    EXPECT_FALSE(dialog->EntriesOf(camera->deviceId).empty());
    EXPECT_FALSE(dialog->EntriesOf(inputOnly->deviceId).empty());
    EXPECT_TRUE(dialog->EntriesOf(withheld->deviceId).empty());

    CompareViews({0});
}

// The tiles name each source by its device and department, read from the organisation: at the first
// show, in every order, after a view listed nothing and the list was made again, and at the second
// and third show.
TEST_F(AlarmCentreLargeDepartmentsSite, TilesNameTheirDeviceAndDepartmentInEveryOrderAndShow)
{
    Open();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5071));  // the board
    ui.Pump();
    ASSERT_EQ(dialog->tileBoard, 1);
    auto expectNames = [&](const char* when) {
        SCOPED_TRACE(when);
        std::set<std::string> departments;
        std::size_t listed = 0;
        for (const tagDeviceInfoList& entry : dialog->AllSources()) {
            CFLDevice* device = cache.FindDevice(entry.id);
            const std::unique_ptr<CFLDepartment> department = cache.CopyDeviceDepartment(entry.id);
            ASSERT_TRUE(device != nullptr && department != nullptr) << entry.id;
            EXPECT_EQ(dialog->OwnerName(entry), CString(device->name)) << entry.id << " kind " << entry.kind;
            EXPECT_EQ(dialog->DeptName(entry), CString(department->name)) << entry.id << " kind " << entry.kind;
            departments.insert(department->name);
            ++listed;
        }
        EXPECT_EQ(listed, 120u * (1 + 2 + 1)) << "each recorder, its two channels and its input";
        EXPECT_GE(departments.size(), 10u);
        // What the board shows: a summary tile its device and department, a kind tile its own
        // source's name, its device and department.
        ASSERT_FALSE(dialog->boardTiles.empty());
        for (const CAlarmDlg::tagBoardTile& tile : dialog->boardTiles) {
            const tagDeviceInfoList& entry = dialog->SourceAt(tile.at);
            const CString owner(cache.FindDevice(entry.id)->name);
            const CString department(cache.CopyDeviceDepartment(entry.id)->name);
            const bool summary = tile.window->kind == CAlarmShowBtn::kSummary;
            EXPECT_EQ(tile.window->second, summary ? department : owner) << tile.id;
            EXPECT_EQ(tile.window->third, summary ? owner : department) << tile.id;
        }
    };
    expectNames("first show");
    const struct {
        UINT button;
        const char* what;
    } steps[] = {{1188, "by name"}, {1189, "by state"},    {1198, "alarm hosts"}, {1197, "devices"},
                 {1187, "by tree"}, {1099, "second show"}, {1099, "third show"}};
    for (const auto& step : steps) {
        ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(step.button)));
        ui.Pump();
        if (step.button == 1099) {
            ASSERT_FALSE(dialog->IsWindowVisible()) << "hidden";
            Open();
        }
        if (step.button == 1198) {
            EXPECT_TRUE(dialog->entries.empty()) << "a site without alarm hosts lists none";
            continue;
        }
        expectNames(step.what);
    }
}

// Twelve recorders of four channels and an input, in one department: 48 rows, more than the
// list shows at once.
class AlarmCentreRowsSite : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            LoadGeneratedSite(site, GeneratedSite{.devices = 12, .channels = 48, .departments = 1, .alarmInputs = 1}));
        AlarmCentreSite::SetUp();
    }

    void WheelOverList(int notches)
    {
        CRect list;
        dialog->deviceInfoList.GetWindowRect(&list);
        ui.Wheel(list.CenterPoint(), notches);
        ui.Pump();
    }
};

// A department's recorders are listed in the byte order of their names (a name beginning with a
// byte above 0x7f after every plain one, capitals before small letters); equal names keep the
// organisation's order.
TEST_F(AlarmCentreRowsSite, RecordersAreListedInTheByteOrderOfTheirNames)
{
    std::vector<std::string> walked;
    for (int i = 0; i < 12; ++i) {
        static const char* const names[12] = {"NVR",   "\xc3\x84rea", "alpha", "Alpha", "Zed",   "NVR",
                                              "Alpha", "\xc3\x84",    "NVR B", "NVR",   "NVR A", "Alpha"};
        source.edits[std::to_string(100000 + i)] = [name = names[i]](CFLDevice& recorder) {
            CopyFixedText(recorder.name, 32, name);
        };
    }
    cache.Rebuild();
    // The organisation's own order of the department's recorders, which equal names keep.
    std::function<void(CFLXmlNode*)> walk = [&](CFLXmlNode* node) {
        for (CFLDepartment* dept : DepartmentsOf(node)) {
            walk(dept);
            for (CFLDevice* device : DevicesOf(dept))
                if (FieldText(device->name) == "Alpha" || FieldText(device->name) == "NVR")
                    walked.push_back(device->deviceId);
        }
    };
    walk(&cache);
    ASSERT_EQ(walked.size(), 6u);
    Open();
    std::vector<std::string> listed;
    int row = 0;
    for (const tagDeviceInfoList& entry : dialog->AllSources())
        if (entry.kind == DEVINFO_DEVICE) {
            EXPECT_EQ(entry.row, row);
            row += 4;
            listed.push_back(std::string(FieldText(cache.FindDevice(entry.id)->name)) + "/" + entry.id);
        }
    std::vector<std::string> alpha, nvr;
    for (const std::string& id : walked)
        (FieldText(cache.FindDevice(id.c_str())->name) == "Alpha" ? alpha : nvr).push_back(id);
    const std::vector<std::string> expected = {"Alpha/" + alpha[0], "Alpha/" + alpha[1], "Alpha/" + alpha[2],
                                               "NVR/" + nvr[0],     "NVR/" + nvr[1],     "NVR/" + nvr[2],
                                               "NVR A/100010",      "NVR B/100008",      "Zed/100004",
                                               "alpha/100002",      "\xc3\x84/100007",   "\xc3\x84rea/100001"};
    EXPECT_EQ(listed, expected);
}

// Each entry carries its source's name, converted from the organisation's 8-bit text whatever its
// characters, and the cells of its kind.
// The order by name is the names' byte order wherever they differ: within their first eight bytes,
// after them, or one name being the other's start; equal names, long ones too, keep the
// organisation's order.
TEST_F(AlarmCentreRowsSite, RecordersAreListedInTheByteOrderOfTheirWholeNames)
{
    const std::vector<std::vector<std::string>> sites = {
        {"NVR 1000", "NVR 10000", "NVR 100", "NVR 1001", "NVR 999", "NVR 10", "NVR 1000 ", "NVR 1", "NVR 100A",
         "NVR 10001", "NVR 1000", "NVR"},
        {"Building 7 cam 2", "Building 7 cam 10", "Building 7", "Building 7 cam 1", "Building", "Buildin",
         "Building 7 cam 1", "Building 7 cam", "Building 70", "Building 7 cam 1", "Building 7 cam 01", ""},
        {"Camera \xc3\x84", "Camera A", "Camera \x7f", "Camera\xff", "Camera 1", "Camera\x01", "Camera 10",
         "Camera \xc3\x84x", "Camera", "Camera a", "Camera \xc3", "Camera\xff"},
    };
    for (const std::vector<std::string>& names : sites) {
        SCOPED_TRACE(names.front());
        for (int i = 0; i < 12; ++i)
            source.edits[std::to_string(100000 + i)] = [name = names[i]](CFLDevice& recorder) {
                CopyFixedText(recorder.name, 32, name.c_str());
            };
        cache.Rebuild();
        Open();
        // The organisation's own order, sorted by name as bytes: equal names stay in it.
        std::vector<std::pair<std::string, std::string>> expected;
        for (CFLDepartment* department : DepartmentsOf(&cache))
            for (CFLDevice* device : DevicesOf(department))
                expected.emplace_back(FieldText(device->name), device->deviceId);
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return std::string_view(a.first) < std::string_view(b.first);
        });
        std::vector<std::pair<std::string, std::string>> listed;
        for (const tagDeviceInfoList& entry : dialog->AllSources())
            if (entry.kind == DEVINFO_DEVICE)
                listed.emplace_back(FieldText(cache.FindDevice(entry.id)->name), entry.id);
        EXPECT_EQ(listed, expected);
    }
}

TEST_F(AlarmCentreRowsSite, EntriesCarryTheNamesAndCellsOfTheirSources)
{
    CFLDevice* recorder = cache.FindDevice("100000");
    ASSERT_NE(recorder, nullptr);
    CFLChannel* gate = cache.FindDeviceChannel(recorder, 1);
    CFLChannel* yard = cache.FindDeviceChannel(recorder, 2);
    CFLChannel* hall = cache.FindDeviceChannel(recorder, 3);
    CFLAlarm* door = cache.FindDeviceAlarm(recorder, 0);
    ASSERT_TRUE(gate != nullptr && yard != nullptr && hall != nullptr && door != nullptr);
    const struct {
        char* field;
        const char* name;
        int kind;
        int channel;
        const wchar_t* shown;
    } renamed[] = {
        {recorder->name, "Recorder \xc3\xa9\xe5\x8c\x97", DEVINFO_DEVICE, 0, L"Recorder \u00e9\u5317"},
        {gate->name, "Gate \xf0\x9f\x9a\xaa", DEVINFO_CHANNEL, 1, L"Gate \U0001F6AA"},
        {yard->name, "Yard \xff end", DEVINFO_CHANNEL, 2, L"Yard \ufffd end"},
        {hall->name, "", DEVINFO_CHANNEL, 3, L""},
        {door->name, "Door 01234567890123456789012345", DEVINFO_INPUT, 0, L"Door 01234567890123456789012345"},
    };
    for (const auto& r : renamed)
        CopyFixedText(r.field, 32, r.name);
    Open();
    for (const auto& r : renamed) {
        const tagDeviceInfoList* entry = Entry("100000", r.kind, r.channel);
        ASSERT_NE(entry, nullptr) << r.name;
        EXPECT_EQ(std::wstring(dialog->EntryName(*entry).GetString()), r.shown) << r.name;
    }

    // Every entry against its source; its cells by key, each with its alarm code.
    const std::map<int, std::vector<std::pair<int, int>>> cellsOfKind = {
        {DEVINFO_DEVICE, {{kCellKeyOwner, 7}}},
        {DEVINFO_CHANNEL, {{kCellKeyMotion, 3}, {kCellKeyLoss, 1}, {kCellKeyCover, 4}}},
        {DEVINFO_INPUT, {{kCellKeyExternal, 2}}},
    };
    std::map<int, int> kinds;
    for (const tagDeviceInfoList& entry : dialog->AllSources()) {
        ++kinds[entry.kind];
        CFLDevice* device = cache.FindDevice(entry.id);
        ASSERT_NE(device, nullptr) << entry.id;
        const char* name = entry.kind == DEVINFO_CHANNEL ? cache.FindDeviceChannel(device, entry.channel)->name
                           : entry.kind == DEVINFO_INPUT ? cache.FindDeviceAlarm(device, entry.channel)->name
                                                         : device->name;
        EXPECT_EQ(dialog->EntryName(entry), CString(name))
            << entry.id << " kind " << entry.kind << " " << entry.channel;
        std::vector<std::pair<int, int>> cells;
        for (const auto& [key, cell] : entry.cells)
            cells.emplace_back(key, cell.alarmCode);
        EXPECT_EQ(cells, cellsOfKind.at(entry.kind)) << entry.id << " kind " << entry.kind;
    }
    EXPECT_EQ(kinds, (std::map<int, int>{{DEVINFO_DEVICE, 12}, {DEVINFO_CHANNEL, 48}, {DEVINFO_INPUT, 12}}));
}

// A group's name and on-line state are looked up when one of its rows is first drawn or read: every
// group's first row names its recorder and shows its state, in view at the show, below the view
// once scrolled to, and after a reorder; a state that changed while the group was not drawn yet
// shows too.
TEST_F(AlarmCentreRowsSite, GroupsNameTheirRecordersAndShowTheirStatesWhenFirstDrawn)
{
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "100000", 0), 0);  // the first group
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_EQ(list.GetItemCount(), 48);
    ASSERT_LT(list.GetCountPerPage(), 40) << "the last groups start out of view";
    const tagDeviceInfoList* last = Entry("100008", DEVINFO_DEVICE);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(list.IsNameToAsk(last->row)) << "a group out of view is not looked up at the show";
    // While out of view: the last group's recorder goes off line, the one before it off and on again.
    for (auto [id, online] : {std::pair{"100008", 0}, {"100007", 0}, {"100007", 1}})
        ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", id, online), 0);
    Dispatch();

    const std::map<std::string, int> expectedImage = {{"100000", 14}, {"100007", 0}, {"100008", 14}};
    auto check = [&](bool inView, const char* when) {
        SCOPED_TRACE(when);
        int groups = 0;
        for (const tagDeviceInfoList& entry : dialog->Sources()) {
            if (entry.kind != DEVINFO_DEVICE)
                continue;
            const int row = entry.row;
            if (inView && !(row >= list.GetTopIndex() && row < list.GetTopIndex() + list.GetCountPerPage()))
                continue;
            ++groups;
            CFLDevice* device = cache.FindDevice(entry.id);
            ASSERT_NE(device, nullptr) << entry.id;
            EXPECT_EQ(std::wstring(list.GetItemText(row, 0).GetString()), CString(device->name).GetString())
                << entry.id;
            for (int offset = 1; offset < 4; ++offset)
                EXPECT_EQ(std::wstring(list.GetItemText(row + offset, 0).GetString()), L"")
                    << entry.id << " row " << row + offset;
            const auto fixed = expectedImage.find(entry.id);
            EXPECT_EQ(CellImage(row, 0), fixed != expectedImage.end() ? fixed->second : 0) << entry.id;
        }
        EXPECT_GT(groups, inView ? 1 : 11);
    };
    check(true, "in view at the show");
    WheelOverList(-20);
    ASSERT_EQ(list.GetTopIndex() + list.GetCountPerPage(), 48) << "scrolled to the end";
    check(true, "scrolled down");
    check(false, "all read");
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1188));  // by name
    ui.Pump();
    check(false, "by name");
}

// The first row of the group that names the recorder (read: the group is drawn then).
int GroupRowOf(CAlarmDevInfoListCtrl& list, COrganizationCache& cache, const char* id)
{
    CFLDevice* device = cache.FindDevice(id);
    if (device == nullptr)
        return -1;
    for (int row = 0; row < list.GetItemCount(); row += 4)
        if (list.GetItemText(row, 0) == CString(device->name))
            return row;
    return -1;
}

// A recorder's channels and inputs are made when its group is needed: an alarm that comes before
// the show or while the group was never drawn blinks its cell once the group is scrolled to.
TEST_F(AlarmCentreRowsSite, AlarmsOfGroupsNeverDrawnBlinkWhenScrolledTo)
{
    for (auto [source, channel] : {std::pair{"100007", 1}, {"100008", 2}})
        ASSERT_EQ(site.Arm(source, channel, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100007", 3, 1, 1), 0);  // before the first show
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_EQ(list.GetItemCount(), 48);
    ASSERT_LT(list.GetCountPerPage(), 40);
    ASSERT_TRUE(list.IsNameToAsk(44)) << "the last group is not drawn at the show";
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100008", 3, 2, 1), 0);  // shown, the group not drawn
    Dispatch();
    WheelOverList(-20);
    ASSERT_EQ(list.GetTopIndex() + list.GetCountPerPage(), 48) << "scrolled to the end";
    const struct {
        const char* id;
        int channel;
    } alarmed[] = {{"100007", 1}, {"100008", 2}};
    for (const auto& a : alarmed) {
        SCOPED_TRACE(a.id);
        const int row = GroupRowOf(list, cache, a.id);
        ASSERT_GE(row, list.GetTopIndex());
        std::vector<int> phases;
        for (int i = 0; i < 3; ++i) {
            PlatformClock::Advance(500);
            ui.Pump();
            phases.push_back(CellImage(row, a.channel + 2));
        }
        EXPECT_EQ(std::set<int>(phases.begin(), phases.end()), (std::set<int>{6, 16})) << "the motion cell blinks";
        EXPECT_EQ(phases[0], phases[2]);
    }
}

// The order by state counts the armed kinds of every group, also of those not drawn yet.
TEST_F(AlarmCentreRowsSite, TheOrderByStateCountsGroupsNotDrawnYet)
{
    for (auto [source, channel, code] :
         {std::tuple{"100008", 0, 3}, {"100008", 1, 3}, {"100008", 2, 1}, {"100007", 3, 4}})
        ASSERT_EQ(site.Arm(source, channel, code, 1), 0);
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_TRUE(list.IsNameToAsk(40) && list.IsNameToAsk(44)) << "the armed groups are not drawn at the show";
    dialog->SendMessage(WM_COMMAND, ID_ALARM_BY_STATE);
    ui.Pump();
    EXPECT_EQ(GroupRowOf(list, cache, "100008"), 0) << "three armed kinds first";
    EXPECT_EQ(GroupRowOf(list, cache, "100007"), 4) << "one armed kind next";
    EXPECT_EQ(GroupRowOf(list, cache, "100000"), 8) << "the others keep their order";
}

// A group made on its own (by an alarm, before it was ever drawn) and the groups made after it
// move with their heads when the list is ordered again: each channel's cells are drawn on its
// group's new rows. Listed again from the organisation (another view and back), the groups are
// made anew and the cells still follow.
TEST_F(AlarmCentreRowsSite, GroupsMadeBeforeANewOrderDrawTheirCellsOnTheirNewRows)
{
    for (auto [source, channel] : {std::pair{"100008", 2}, {"100007", 1}, {"100007", 3}})
        ASSERT_EQ(site.Arm(source, channel, 3, 1), 0);
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_TRUE(list.IsNameToAsk(40) && list.IsNameToAsk(44)) << "the armed groups are not drawn at the show";
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100008", 3, 2, 1), 0);
    Dispatch();
    auto expectCells = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(GroupRowOf(list, cache, "100007"), 0) << "two armed kinds first";
        ASSERT_EQ(GroupRowOf(list, cache, "100008"), 4) << "one armed kind next";
        // The recorder at 0: motion armed on channels 1 and 3 only.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(CellImage(0, channel + 2), channel == 1 || channel == 3 ? 12 : 7) << "channel " << channel;
        std::vector<int> phases;
        for (int i = 0; i < 3; ++i) {
            PlatformClock::Advance(500);
            ui.Pump();
            phases.push_back(CellImage(4, 2 + 2));
        }
        EXPECT_EQ(std::set<int>(phases.begin(), phases.end()), (std::set<int>{6, 16})) << "channel 2's motion blinks";
        EXPECT_EQ(CellImage(4, 1 + 2), 7) << "channel 1 of the alarmed recorder is disarmed";
    };
    dialog->SendMessage(WM_COMMAND, ID_ALARM_BY_STATE);
    ui.Pump();
    expectCells("ordered by state");
    for (UINT button : {1198u, 1197u}) {  // alarm hosts, then devices again
        ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(button)));
        ui.Pump();
    }
    ASSERT_EQ(dialog->order, 2);
    expectCells("listed again");
}

// The order by name in a view that lists a recorder's members with it (the armed sources only):
// each group moves whole, its members drawn on its new rows.
TEST_F(AlarmCentreSite, TheOrderByNameMovesEachGroupWithItsMembers)
{
    for (auto [source, channel] : {std::pair{"1004", 0}, {"1001", 5}})
        ASSERT_EQ(site.Arm(source, channel, 3, 1), 0);
    Dispatch();
    Open();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5676));  // the armed sources only
    ui.Pump();
    ASSERT_EQ(dialog->panelMode, 1);
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    const int lobbyBefore = GroupRowOf(list, cache, "1001");
    ASSERT_LT(lobbyBefore, GroupRowOf(list, cache, "1004")) << "by tree the lobby's department comes first";
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1188));  // by name
    ui.Pump();
    ASSERT_EQ(dialog->order, 1);
    const int dock = GroupRowOf(list, cache, "1004");
    const int lobby = GroupRowOf(list, cache, "1001");
    ASSERT_GE(dock, 0);
    ASSERT_GT(lobby, dock) << "Dock camera before Lobby DVR";
    ASSERT_NE(lobby, lobbyBefore);
    EXPECT_EQ(CellImage(dock, 2), 12) << "the camera's motion, armed";
    EXPECT_EQ(CellImage(lobby, 5 + 2), 12) << "the recorder's channel 5 motion, armed, on its new rows";
    const tagDeviceInfoList* head = nullptr;
    for (const tagDeviceInfoList& entry : dialog->AllSources()) {
        if (IsGroupHead(entry.kind)) {
            head = &entry;
            continue;
        }
        ASSERT_NE(head, nullptr);
        EXPECT_STREQ(entry.id, head->id) << "a member follows its own head";
        EXPECT_EQ(entry.row, head->row) << entry.id << " " << entry.channel;
    }
}

// A recorder lists the channels and inputs its login may see, whichever right grants them; one
// that may see none takes no rows.
TEST_F(AlarmCentreRowsSite, RecordersListOnlyTheirGrantedChannelsAndInputs)
{
    const struct {
        const char* id;
        int block;  // the one right left, on one channel or input; 0 none
        int channel;
        std::vector<std::pair<int, int>> members;  // kind, channel
    } cases[] = {
        {"100001", 0, 0, {}},
        {"100002", RIGHT_BLOCK_PLAYBACK, 3, {{DEVINFO_CHANNEL, 3}}},
        {"100003", RIGHT_BLOCK_ALARM, 0, {{DEVINFO_INPUT, 0}}},
        {"100004", RIGHT_BLOCK_OTHER, 2, {{DEVINFO_CHANNEL, 2}}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(cache.FindDevice(c.id), nullptr) << c.id;
        source.edits[c.id] = [block = c.block, channel = c.channel](CFLDevice& device) {
            std::memset(device.rights.blocks, 0, sizeof device.rights.blocks);
            if (block != 0)
                device.rights.blocks[block - 1][channel] = 1;
        };
    }
    cache.Rebuild();
    Open();
    EXPECT_EQ(dialog->deviceInfoList.GetItemCount(), 44) << "one recorder fewer";
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> members;
        for (const tagDeviceInfoList* entry : dialog->EntriesOf(c.id))
            if (entry->kind == DEVINFO_CHANNEL || entry->kind == DEVINFO_INPUT)
                members.emplace_back(entry->kind, entry->channel);
        EXPECT_EQ(members, c.members) << c.id;
        EXPECT_EQ(Entry(c.id, DEVINFO_DEVICE) != nullptr, !c.members.empty()) << c.id;
    }
}

// A task saved from the list holds the armed sources of every group, also of those not drawn.
TEST_F(AlarmCentreRowsSite, ASavedTaskHoldsTheArmedSourcesOfGroupsNotDrawn)
{
    ASSERT_EQ(site.Arm("100008", 2, 3, 1), 0);
    ASSERT_EQ(site.Arm("100000", 1, 3, 1), 0);
    Dispatch();
    Open();
    ASSERT_TRUE(dialog->deviceInfoList.IsNameToAsk(44)) << "the last group is not drawn at the show";
    ui.AnswerMessageBoxes(IDOK);
    dialog->SendMessage(WM_COMMAND, ID_ALARM_SAVE_TO_CONFIG);
    ui.Pump();
    ASSERT_NE(dialog->saveToConfigDlg, nullptr);
    CSaveToConfig& save = *dialog->saveToConfigDlg;
    save.SetDlgItemText(IDC_SAVE_CONFIG_NAME, L"Far recorders");
    ui.Click(ui.Control(save.GetSafeHwnd(), IDC_SAVE_CONFIG_SAVE));
    ui.Pump();
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    std::set<std::pair<std::string, int>> saved;
    for (const auto& [id, task] : tasks)
        if (std::wstring(task.name) == L"Far recorders")
            for (const tagAlarmParam& param : task.channels)
                if (param.devtype == DEVINFO_CHANNEL)
                    saved.emplace(param.devid, param.chlindex);
    EXPECT_EQ(saved, (std::set<std::pair<std::string, int>>{{"100000", 1}, {"100008", 2}}));
}

// Enough recorders that their ids fill more than one of the window's id blocks.
class AlarmCentreManyDevicesSite : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadGeneratedSite(
            site, GeneratedSite{.devices = 2500, .channels = 2500, .departments = 1, .alarmInputs = 0}));
        AlarmCentreSite::SetUp();
    }

    // Every entry names its own device: its id finds the device whose name its group shows.
    void ExpectEveryEntryNamesItsDevice(const char* when)
    {
        SCOPED_TRACE(when);
        std::set<std::string> ids;
        for (const tagDeviceInfoList& entry : dialog->Sources()) {
            CFLDevice* device = cache.FindDevice(entry.id);
            ASSERT_NE(device, nullptr) << entry.id;
            ASSERT_EQ(dialog->OwnerName(entry), CString(device->name)) << entry.id << " kind " << entry.kind;
            ids.insert(entry.id);
        }
        EXPECT_EQ(ids.size(), 2500u);
    }
};

// The ids outlast a reorder, which copies the entries, and a list made again after a view that
// listed nothing, which takes the blocks of the ids before.
TEST_F(AlarmCentreManyDevicesSite, EntriesKeepTheirDevicesIdsThroughOrdersAndViews)
{
    Open();
    ExpectEveryEntryNamesItsDevice("first show");
    const struct {
        UINT button;
        const char* what;
    } steps[] = {{1188, "by name"}, {1198, "alarm hosts"}, {1197, "devices"}, {1187, "by tree"}};
    for (const auto& step : steps) {
        ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(step.button)));
        ui.Pump();
        if (step.button == 1198) {
            EXPECT_TRUE(dialog->entries.empty()) << "a site without alarm hosts lists none";
            continue;
        }
        ExpectEveryEntryNamesItsDevice(step.what);
    }
}

// Every cell of a source shows its state and no other cell shows an image: in view at the show,
// out of view when read, and again after a change of arming marked the sources' cells anew.
TEST_F(AlarmCentreRowsSite, OnlyTheCellsOfSourcesShowAnImage)
{
    ASSERT_EQ(site.Arm("100005", 2, 3, 1), 0);
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_EQ(list.GetItemCount(), 48);
    std::set<std::pair<int, int>> sourceCells;
    for (const tagDeviceInfoList& entry : dialog->AllSources()) {
        ASSERT_TRUE(entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_CHANNEL || entry.kind == DEVINFO_INPUT);
        for (int offset = 0; offset < 4; ++offset)
            if ((offset == 3) == (entry.kind == DEVINFO_INPUT) && entry.kind != DEVINFO_DEVICE)
                sourceCells.emplace(entry.row + offset, entry.channel + 2);
    }
    ASSERT_EQ(sourceCells.size(), 12u * (4 * 3 + 1));
    auto check = [&](const char* when) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            for (int column = 2; column < CAlarmDevInfoListCtrl::kColumns; ++column) {
                const int image = CellImage(row, column);
                if (sourceCells.count({row, column}) != 0)
                    EXPECT_GE(image, 2) << "row " << row << " column " << column << " " << when;
                else
                    EXPECT_EQ(image, -1) << "row " << row << " column " << column << " " << when;
                EXPECT_FALSE(list.IsCellToAsk(row, column)) << "row " << row << " column " << column << " " << when;
            }
    };
    check("at the show");
    ASSERT_EQ(site.Arm("100005", 1, 3, 1), 0);
    Dispatch();
    check("after an arming");
}

// The list asks the device logic for a row's cells when the row is first drawn: the rows in view
// show their states at the show, the rows below them when they are scrolled into view, and a change
// that comes while a row is out of view (an alarm, an arming) shows when it is scrolled back.
TEST_F(AlarmCentreRowsSite, RowsShowTheirStatesWhenScrolledIntoViewAndTheChangesMadeWhileAway)
{
    // In name order "NVR 1" (100000) is the first group, "NVR 8" (100007) and "NVR 9" (100008)
    // the last two.
    for (auto [source, channel, code, target] : {std::tuple{"100000", 1, 3, 1},
                                                 {"100000", 3, 1, 1},
                                                 {"100007", 0, 3, 1},
                                                 {"100008", 2, 3, 1},
                                                 {"100008", 0, 2, 1}})
        ASSERT_EQ(site.Arm(source, channel, code, target), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100008", 3, 2, 1), 0);
    Dispatch();
    Open();
    CAlarmDevInfoListCtrl& list = dialog->deviceInfoList;
    ASSERT_EQ(list.GetItemCount(), 48);
    ASSERT_EQ(list.GetTopIndex(), 0);
    ASSERT_LT(list.GetCountPerPage(), 40) << "the last groups start out of view";

    struct Cell {
        const char* source;
        int kind;
        int channel;
        int code;
        int atShow;
        int afterChange;
    };
    const Cell top[] = {
        {"100000", DEVINFO_CHANNEL, 1, 3, 12, 6},  // armed; then an alarm while scrolled away
        {"100000", DEVINFO_CHANNEL, 0, 3, 7, 7},  {"100000", DEVINFO_CHANNEL, 3, 1, 10, 10},
        {"100000", DEVINFO_CHANNEL, 2, 4, 9, 13},  // armed while scrolled away
        {"100000", DEVINFO_INPUT, 0, 2, 5, 5},
    };
    const Cell bottom[] = {
        {"100008", DEVINFO_CHANNEL, 2, 3, 6, 12},  // in alarm before the show; it ends while away
        {"100008", DEVINFO_CHANNEL, 3, 3, 7, 7},  {"100008", DEVINFO_INPUT, 0, 2, 11, 11},
        {"100007", DEVINFO_CHANNEL, 0, 3, 6, 6},  // an alarm after the show, before it was drawn
        {"100007", DEVINFO_CHANNEL, 1, 3, 7, 7},
    };
    auto place = [&](const Cell& c) {
        const tagDeviceInfoList* entry = Entry(c.source, c.kind, c.channel);
        EXPECT_NE(entry, nullptr) << c.source << " " << c.channel;
        const int offset = c.code == 3 ? 0 : c.code == 1 ? 1 : c.code == 4 ? 2 : 3;
        return entry == nullptr ? std::pair{-1, -1} : std::pair{entry->row + offset, c.channel + 2};
    };
    auto check = [&](const auto& cells, bool afterChange, const char* when) {
        for (const Cell& c : cells) {
            const auto [row, column] = place(c);
            EXPECT_TRUE(row >= list.GetTopIndex() && row < list.GetTopIndex() + list.GetCountPerPage())
                << c.source << " row " << row << " is not in view " << when;
            EXPECT_FALSE(list.IsCellToAsk(row, column)) << "drawn " << when;
            // A motion alarm blinks: either phase.
            const int image = CellImage(row, column);
            EXPECT_EQ(image == 16 ? 6 : image, afterChange ? c.afterChange : c.atShow)
                << c.source << " channel " << c.channel << " code " << c.code << " " << when;
        }
    };
    check(top, false, "at the show");
    for (const Cell& c : bottom) {
        const auto [row, column] = place(c);
        EXPECT_TRUE(list.IsCellToAsk(row, column)) << c.source << " row " << row << ": not asked before it is drawn";
    }
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100007", 3, 0, 1), 0);
    Dispatch();

    WheelOverList(-20);
    ASSERT_EQ(list.GetTopIndex() + list.GetCountPerPage(), 48) << "scrolled to the end";
    check(bottom, false, "scrolled down");

    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100000", 3, 1, 1), 0);
    Dispatch();
    ASSERT_EQ(site.Arm("100000", 2, 4, 1), 0);
    OnReport(LOGIC_CMD_ALARM_STATE_CHANGED, nullptr, 0);
    Dispatch();
    WheelOverList(20);
    ASSERT_EQ(list.GetTopIndex(), 0);
    check(top, true, "scrolled back up");

    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "100008", 3, 2, 0), 0);
    Dispatch();
    WheelOverList(-20);
    check(bottom, true, "scrolled down again");
}

}  // namespace
