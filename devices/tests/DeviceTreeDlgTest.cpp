#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "automation/ControlAutomation.h"
#include "devices/tests/OrgTreeFixture.h"
#include "devices/tests/PanelHost.h"
#include "skin/SkinDraw.h"
#include "win/Time.h"

namespace {

// The demonstration site's shape: two top-level groups, recorders, cameras, a decoder group and a
// storage server, one device off line.
void DemoSite(CFLOrganization* root)
{
    CFLDepartment* head = Department(1, "Head Office");
    CFLDepartment* lobby = Department(4, "Lobby");
    lobby->AddDevice(0, Device("1001", "IPC", "Lobby Entrance", {0}, 101));
    lobby->AddDevice(0, Device("1002", "IPC", "Reception Desk", {0}, 102));
    head->AddDepartment(0, lobby);
    head->AddDevice(0, Device("1003", "DVR", "Car Park DVR", {0, 1, 2, 3}, 110));
    head->AddServer(0, Server("S1", "Storage Server", {0, 1}));
    root->AddDepartment(0, head);
    CFLDepartment* warehouse = Department(5, "Warehouse");
    warehouse->AddDevice(0, Device("2001", "NVR", "Dock NVR", {0, 1}, 200));
    warehouse->AddDevice(0, Device("2002", "IPC", "Yard Camera", {0}, 210));
    root->AddDepartment(0, warehouse);
    CFLDepartment* decoders = Department(2, "Decoders");
    decoders->AddDevice(0, Device("3001", "NVD", "Video Wall", {0}, 300));
    root->AddDepartment(0, decoders);
}

class DeviceTreeDlgTest : public OrgTreeFixture, public PanelHost {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        PlatformClock::SetVirtual(0, 1000);
        library.fill = DemoSite;
        library.online = {{"1001", 1}, {"1002", 1}, {"1003", 1}, {"2001", 1}, {"2002", 0}, {"3001", 1}, {"S1", 1}};
        cache.Rebuild();
        ASSERT_TRUE(CreatePanel());
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        panel.RebuildSearchIndex();
        ui.Pump();
    }

    void TearDown() override
    {
        panel.DestroyWindow();
        PlatformClock::SetReal();
        OrgTreeFixture::TearDown();
    }
};

TEST_F(DeviceTreeDlgTest, ShowsTheSiteWithStateIconsAndCapturesAPicture)
{
    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM lobby = vela::automation::FindTreeItem(TreeWindow(), {L"Head Office", L"Lobby", L"Lobby Entrance"});
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(ItemImage(lobby), 14);
    EXPECT_EQ(ItemImage(tree.FindNodeItem(FL_NODE_DEVICE, "2002")), 16);
    EXPECT_EQ(ItemImage(tree.FindNodeItem(FL_NODE_SERVER, "S1")), 17);
    EXPECT_NE(vela::automation::FindTreeItem(TreeWindow(), {L"Decoders", L"Video Wall"}), nullptr);

    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), ScreenshotPath("VELA_DEVICE_TREE_SCREENSHOT", "device_tree.png")));
}

// The tree control takes a device's children in one step; the fake tree one at a time. Filled
// alike from the same organisation, first empty, then again as recorders gain and lose channels
// and inputs, both must hold the same items, images and nodes, and map the same items.
TEST_F(DeviceTreeDlgTest, TheTreeHoldsWhatAFillPlacingItemByItemHolds)
{
    struct Recorder {
        int channels;
        int inputs;
    };
    std::vector<Recorder> recorders;
    // The last recorder in a department within the site: both departments open, as the fill opens
    // them, and the scroll bar spans their rows.
    library.fill = [&](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        CFLDepartment* annex = Department(6, "Annex");
        for (std::size_t r = 0; r < recorders.size(); ++r) {
            const std::string id = std::to_string(100 + r);
            std::vector<int> numbers;
            for (int n = 0; n < recorders[r].channels; ++n)
                numbers.push_back(n);
            CFLDevice* recorder = Device(id.c_str(), "NVR", ("Rec " + id).c_str(), numbers, 1000 * (int(r) + 1));
            AddAlarmInputs(recorder, recorders[r].inputs);
            (r + 1 == recorders.size() ? annex : site)->AddDevice(0, recorder);
        }
        site->AddDepartment(0, annex);
        root->AddDepartment(0, site);
    };
    CMyTreeCtrl& control = panel.Tree();
    // The items with their images and nodes, an open one marked with a "+", and the rows shown.
    auto dump = [](IOrgTreeTarget& target, auto imageOf, auto isOpen, int& shownRows) {
        std::wstring out;
        shownRows = 0;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM parent, int depth) {
            for (HTREEITEM item = target.TreeFirstChild(parent); item != nullptr; item = target.TreeNextSibling(item)) {
                CFLXmlNode* node = target.TreeNode(item);
                const bool open = isOpen(item);
                out += std::wstring(depth * 2, L' ') + target.TreeText(item) + L":" + std::to_wstring(imageOf(item)) +
                       L":" + std::to_wstring(reinterpret_cast<std::uintptr_t>(node)) + (open ? L"+\n" : L"\n");
                const OrgTreeItemMaps& maps = target.ItemMaps();
                if (node != nullptr && node->GetNodeType() == FL_NODE_CHANNEL) {
                    EXPECT_EQ(maps.channels.Find(static_cast<CFLChannel*>(node)->channelId), item);
                }
                if (node != nullptr && node->GetNodeType() == FL_NODE_ALARM) {
                    auto* owner = static_cast<CFLDevice*>(target.TreeNode(target.TreeParent(item)));
                    auto found = maps.alarmInputs.find(
                        std::wstring(owner->deviceId, owner->deviceId + std::strlen(owner->deviceId)) + L"|" +
                        std::to_wstring(static_cast<CFLAlarm*>(node)->number));
                    EXPECT_TRUE(found != maps.alarmInputs.end() && found->second == item);
                }
                const int rowsBefore = shownRows;
                walk(item, depth + 1);
                if (!open)
                    shownRows = rowsBefore;
                ++shownRows;
            }
        };
        walk(nullptr, 0);
        return out;
    };
    const std::vector<std::vector<Recorder>> rounds = {
        {{4, 2}, {1, 0}, {3, 3}},          // the empty tree filled
        {{6, 2}, {1, 1}, {3, 3}},          // channels and an input more: items taken again, the rest appended
        {{2, 0}, {1, 1}, {0, 2}, {5, 1}},  // fewer, and a recorder more
        {{2, 1}},
    };
    control.ClearItemMaps();
    control.DeleteAllItems();
    tree.ItemMaps().Clear();
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(round);
        recorders = rounds[round];
        cache.Rebuild();
        for (IOrgTreeTarget* target : {static_cast<IOrgTreeTarget*>(&control), static_cast<IOrgTreeTarget*>(&tree)}) {
            target->ItemMaps().Clear();
            FillOrganizationTree({.tree = target,
                                  .purpose = ORG_TREE_PURPOSE_ALARM,
                                  .kinds = 2,
                                  .streamMask = ORG_STREAM_ANY,
                                  .searched = false});
        }
        int controlRows = 0;
        int fakeRows = 0;
        const std::wstring filled = dump(
            control, [&](HTREEITEM item) { return ItemImage(item); },
            [&](HTREEITEM item) { return (control.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; },
            controlRows);
        // The fake opens what it is told to; the control opens only an item with children.
        EXPECT_EQ(filled,
                  dump(
                      tree, [&](HTREEITEM item) { return tree.At(item).image; },
                      [&](HTREEITEM item) { return tree.At(item).expanded && tree.TreeFirstChild(item) != nullptr; },
                      fakeRows));
        EXPECT_NE(filled.find(L"In 0"), std::wstring::npos);
        EXPECT_NE(filled.find(L"Annex:6:"), std::wstring::npos);
        EXPECT_EQ(controlRows, fakeRows);
        SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(control.GetSafeHwnd(), SB_VERT, &bar));
        EXPECT_EQ(bar.nMax, controlRows - 1) << "the scroll bar spans the rows the fill opened";
    }
}

TEST_F(DeviceTreeDlgTest, RefillKeepsItemsAndStateMessagesUpdateIcons)
{
    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM camera = tree.FindNodeItem(FL_NODE_DEVICE, "1001");
    panel.SendMessage(WM_DEVICE_LIST_CHANGED);
    EXPECT_EQ(tree.FindNodeItem(FL_NODE_DEVICE, "1001"), camera);

    library.online["1001"] = 0;
    panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>("1001"));
    EXPECT_EQ(ItemImage(camera), 16);
    library.online["1001"] = 1;
    library.playing["1001/0"] = 1;
    panel.SendMessage(WM_CHANNEL_ICONS_REFRESH);
    EXPECT_EQ(ItemImage(camera), 15);
    library.online["S1"] = 0;
    panel.SendMessage(WM_SERVER_STATE_REFRESH);
    EXPECT_EQ(ItemImage(tree.FindNodeItem(FL_NODE_SERVER, "S1")), 18);
}

// The library tells of the organisation more than once for one change (at the login, twice): a
// notice that changed nothing leaves the tree as the person left it, and a real change refills it,
// search included.
TEST_F(DeviceTreeDlgTest, ANoticeThatChangedNothingLeavesTheTreeAsItWasAndAChangeRefillsIt)
{
    HWND box = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX);
    ASSERT_NE(box, nullptr);
    HTREEITEM warehouse = vela::automation::FindTreeItem(TreeWindow(), {L"Warehouse"});
    ASSERT_NE(warehouse, nullptr);
    ASSERT_TRUE(vela::automation::IsTreeItemExpanded(TreeWindow(), warehouse));
    vela::automation::ExpandTreeItem(ui, TreeWindow(), warehouse, false);
    ASSERT_FALSE(vela::automation::IsTreeItemExpanded(TreeWindow(), warehouse));
    ui.Click(box);
    ui.Type(L"dvr");
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    ASSERT_EQ(SelectedText(), L"Car Park DVR");

    auto notice = [&] {
        cache.Rebuild();
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        panel.RebuildSearchIndex();
        ui.Pump();
    };
    notice();
    EXPECT_FALSE(vela::automation::IsTreeItemExpanded(TreeWindow(), warehouse)) << "refilled without a change";
    // The search goes on from where it was.
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    EXPECT_EQ(SelectedText(), L"Car Park DVR-0");

    library.fill = [](CFLOrganization* root) {
        DemoSite(root);
        CFLDepartment* warehouse = root->GetDepartment(root->FirstDepartmentId() + 1);
        std::strcpy(warehouse->GetDevice(warehouse->FirstDeviceId())->name, "Dock Recorder");
    };
    notice();
    EXPECT_NE(vela::automation::FindTreeItem(TreeWindow(), {L"Warehouse", L"Dock Recorder"}), nullptr);
    EXPECT_EQ(vela::automation::FindTreeItem(TreeWindow(), {L"Warehouse", L"Dock NVR"}), nullptr);
    EXPECT_TRUE(vela::automation::IsTreeItemExpanded(TreeWindow(), warehouse));
    // The refill is on the screen: the tree as painted is the tree painted afresh.
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        CRect client;
        ::GetClientRect(TreeWindow(), &client);
        HDC dc = ::GetDC(TreeWindow());
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(::GetPixel(dc, x, y));
        ::ReleaseDC(TreeWindow(), dc);
        return pixels;
    };
    const std::vector<COLORREF> shown = picture();
    ::SendMessageW(TreeWindow(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(TreeWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(shown == picture()) << "the refilled tree was not repainted";
    SetWindowTextW(box, L"");
    ui.Click(box);
    ui.Type(L"dock rec");
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    EXPECT_EQ(SelectedText(), L"Dock Recorder");
}

TEST_F(DeviceTreeDlgTest, OfflineDevicesDoNotExpand)
{
    HTREEITEM offline = panel.Tree().FindNodeItem(FL_NODE_DEVICE, "2002");
    HTREEITEM online = panel.Tree().FindNodeItem(FL_NODE_DEVICE, "1003");
    EXPECT_FALSE(vela::automation::ExpandTreeItem(ui, TreeWindow(), offline));
    EXPECT_FALSE(vela::automation::IsTreeItemExpanded(TreeWindow(), offline));
    vela::automation::ExpandTreeItem(ui, TreeWindow(), online);
    EXPECT_TRUE(vela::automation::IsTreeItemExpanded(TreeWindow(), online));
}

TEST_F(DeviceTreeDlgTest, EnterAndQuickSearchButtonPressesStepThroughTheMatches)
{
    HWND box = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX);
    HWND button = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    ui.Click(box);
    ui.Type(L"dvr");
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    EXPECT_TRUE(IsWindowVisible(panel.GetSafeHwnd()));  // Enter searched and did not close the panel
    EXPECT_EQ(SelectedText(), L"Car Park DVR");
    EXPECT_EQ(ui.Text(box), L"dvr");
    EXPECT_EQ(panel.SearchState().History(), (std::deque<std::wstring>{L"dvr"}));

    // Two presses in quick succession come as a click and a double click: both search.
    ui.Click(button);
    PumpAsTheProgram();
    EXPECT_EQ(SelectedText(), L"Car Park DVR-0");
    ui.Click(button);
    PumpAsTheProgram();
    EXPECT_EQ(SelectedText(), L"Car Park DVR-1");
    EXPECT_EQ(ui.Text(box), L"dvr");
    EXPECT_EQ(panel.SearchState().History().size(), 1u);

    ui.AnswerMessageBoxes(IDOK);
    SetWindowTextW(box, L"");
    PlatformClock::Advance(1000);
    ui.Click(button);
    PumpAsTheProgram();
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Can't find next!");
    EXPECT_EQ(SelectedText(), L"Car Park DVR-1");
}

// Luminance of a pixel, 0..255.
int Brightness(COLORREF c)
{
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

// A search result is selected while the focus stays in the search box: its bar and its text must
// still stand apart. Opening and closing the box's list leaves the typed text.
TEST_F(DeviceTreeDlgTest, SearchResultReadsClearlyAndTheListKeepsTheTypedText)
{
    HWND box = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX);
    ASSERT_NE(box, nullptr);
    ui.Click(box);
    ui.Type(L"dvr");
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    ASSERT_EQ(SelectedText(), L"Car Park DVR");
    ASSERT_NE(GetFocus(), TreeWindow());

    CMyTreeCtrl& tree = panel.Tree();
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &label, TRUE));
    ::RedrawWindow(TreeWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(TreeWindow());
    const int bar = Brightness(::GetPixel(dc, label.left + 1, label.top + 1));
    int farthest = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            farthest = std::max(farthest, std::abs(Brightness(::GetPixel(dc, x, y)) - bar));
    ::ReleaseDC(TreeWindow(), dc);
    EXPECT_GE(farthest, 128) << "the text of the selected item against its bar";
    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), ScreenshotPath("VELA_DEVICE_TREE_SEARCH_SCREENSHOT", "device_tree_search.png")));

    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    PumpAsTheProgram();
    EXPECT_EQ(ui.Text(box), L"dvr");
}

TEST_F(DeviceTreeDlgTest, EnterInTheTreeDoesNotSearch)
{
    SetWindowTextW(ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX), L"dvr");
    ::SetFocus(TreeWindow());
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    EXPECT_TRUE(panel.SearchState().History().empty());
}

int leaveFullScreenRequests = 0;
WNDPROC frameProc = nullptr;

LRESULT CALLBACK CountingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 554)
        ++leaveFullScreenRequests;
    return CallWindowProcW(frameProc, window, message, wParam, lParam);
}

TEST_F(DeviceTreeDlgTest, EscapeAsksTheMainViewToLeaveFullScreen)
{
    frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingFrameProc)));
    leaveFullScreenRequests = 0;
    ui.Click(ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX));
    ui.PressKey(VK_ESCAPE);
    PumpAsTheProgram();
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameProc));
    EXPECT_EQ(leaveFullScreenRequests, 1);
    EXPECT_TRUE(IsWindowVisible(panel.GetSafeHwnd()));  // the key went no further
}

// The tree places a device's channels when someone first looks for them: nothing below a recorder
// nobody opened, yet its expand button shows; opening it shows its channels, and a channel of
// another recorder nobody opened is selected when a window asks for it, or opened by its number.
TEST_F(DeviceTreeDlgTest, ChannelsOfARecorderNobodyOpenedComeWhenLookedFor)
{
    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM carPark = tree.FindNodeItem(FL_NODE_DEVICE, "1003");
    HTREEITEM dock = tree.FindNodeItem(FL_NODE_DEVICE, "2001");
    ASSERT_NE(carPark, nullptr);
    ASSERT_NE(dock, nullptr);
    for (HTREEITEM recorder : {carPark, dock}) {
        EXPECT_EQ(tree.GetChildItem(recorder), nullptr);
        EXPECT_TRUE(tree.ItemHasChildren(recorder));
    }

    ASSERT_TRUE(vela::automation::ExpandTreeItem(ui, TreeWindow(), carPark));
    std::vector<std::wstring> shown;
    for (HTREEITEM child = tree.GetChildItem(carPark); child != nullptr; child = tree.GetNextSiblingItem(child))
        shown.push_back(tree.GetItemText(child).GetString());
    EXPECT_EQ(shown,
              (std::vector<std::wstring>{L"Car Park DVR-0", L"Car Park DVR-1", L"Car Park DVR-2", L"Car Park DVR-3"}));

    panel.SelectChannelItem("2001", 1);
    EXPECT_EQ(SelectedText(), L"Dock NVR-1");
    EXPECT_EQ(tree.GetParentItem(tree.GetSelectedItem()), dock);

    library.fill = [](CFLOrganization* root) {
        DemoSite(root);
        root->GetDepartment(root->FirstDepartmentId() + 1)
            ->AddDevice(0, Device("2003", "NVR", "Gate NVR", {0, 1}, 220));
    };
    library.online["2003"] = 1;
    cache.Rebuild();
    panel.SendMessage(WM_DEVICE_LIST_CHANGED);
    ASSERT_EQ(tree.GetChildItem(tree.FindNodeItem(FL_NODE_DEVICE, "2003")), nullptr);
    panel.OpenVideoById(221);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"2003/1"}));
    EXPECT_EQ(tree.GetItemText(tree.FindChannelItemByKey(L"221")), L"Gate NVR-1");
}

// A site whose first department fills more than the tree's page: the members of the one after it
// are placed only when the tree reaches them or someone looks for them.
void SiteBeyondThePage(CFLOrganization* root)
{
    CFLDepartment* near = Department(1, "Near");
    for (int n = 0; n < 60; ++n)
        near->AddDevice(
            0, Device(std::to_string(100 + n).c_str(), "IPC", ("Near cam " + std::to_string(n)).c_str(), {}, 0));
    root->AddDepartment(0, near);
    CFLDepartment* far = Department(5, "Far");
    far->AddDevice(0, Device("2001", "NVR", "Gate NVR", {0, 1}, 200));
    far->AddDevice(0, Device("2002", "IPC", "Far camera", {}, 0));
    root->AddDepartment(0, far);
    CFLDepartment* farther = Department(6, "Farther");
    farther->AddDevice(0, Device("2101", "NVR", "Dock NVR", {0, 1}, 300));
    root->AddDepartment(0, farther);
    CFLDepartment* farthest = Department(7, "Farthest");
    farthest->AddDevice(0, Device("2201", "IPC", "Back door", {}, 0));
    root->AddDepartment(0, farthest);
}

class DeviceTreeBeyondThePageTest : public DeviceTreeDlgTest {
protected:
    void SetUp() override
    {
        DeviceTreeDlgTest::SetUp();
        library.fill = SiteBeyondThePage;
        for (int n = 0; n < 60; ++n)
            library.online[std::to_string(100 + n)] = 1;
        for (const char* id : {"2001", "2002", "2101", "2201"})
            library.online[id] = 1;
        cache.Rebuild();
        // A first fill, as at the login: a refill keeps the members of the items it takes again.
        panel.Tree().DeleteAllItems();
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        panel.RebuildSearchIndex();
        ui.Pump();
        ui.AnswerMessageBoxes(IDOK);  // a search that finds nothing says so
        ASSERT_NE(panel.Tree().FindNodeItem(FL_NODE_DEVICE, "100"), nullptr) << "the first page is placed";
        for (const char* id : {"2001", "2002", "2101", "2201"})
            ASSERT_EQ(panel.Tree().FindNodeItem(FL_NODE_DEVICE, id), nullptr) << "the departments below it are not";
    }

    void Search(const wchar_t* text)
    {
        HWND box = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX);
        if (ui.Text(box) != text) {
            SetWindowTextW(box, L"");
            ui.Click(box);
            ui.Type(text);
        }
        ui.PressKey(VK_RETURN);
        PumpAsTheProgram();
    }

    // The selected item's texts from the top level down.
    std::wstring SelectedPath()
    {
        CMyTreeCtrl& tree = panel.Tree();
        std::wstring path;
        for (HTREEITEM item = tree.GetSelectedItem(); item != nullptr; item = tree.GetParentItem(item))
            path = std::wstring(tree.GetItemText(item).GetString()) + (path.empty() ? L"" : L" > ") + path;
        return path;
    }
};

// The search box finds a channel of a department the tree has not reached: the first press selects
// it, the next the second match, the third wraps to the first, each the tree's own item.
TEST_F(DeviceTreeBeyondThePageTest, SearchFindsAndSelectsChannelsOfADepartmentNotPlacedYet)
{
    Search(L"gate nvr-");
    EXPECT_EQ(SelectedPath(), L"Far > Gate NVR > Gate NVR-0");
    Search(L"gate nvr-");
    EXPECT_EQ(SelectedPath(), L"Far > Gate NVR > Gate NVR-1");
    Search(L"gate nvr-");
    EXPECT_EQ(SelectedPath(), L"Far > Gate NVR > Gate NVR-0");
    EXPECT_EQ(panel.Tree().GetSelectedItem(), panel.Tree().FindChannelItemByKey(L"200"));
}

// A device's state changes while its department waits to be placed: its icon shows the state of
// now once the tree reaches it, and later changes show on it as on any item.
TEST_F(DeviceTreeBeyondThePageTest, StateChangesOfDevicesNotPlacedYetShowOnceTheyArePlaced)
{
    library.online["2002"] = 0;
    panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>("2002"));
    Search(L"far camera");
    ASSERT_EQ(SelectedPath(), L"Far > Far camera");
    HTREEITEM camera = panel.Tree().GetSelectedItem();
    EXPECT_EQ(ItemImage(camera), 16);
    library.online["2002"] = 1;
    panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>("2002"));
    EXPECT_EQ(ItemImage(camera), 14);
}

// The alarm centre selects a channel, the keyboard opens a channel or a camera by number, each in a
// department the tree has not reached: each finds its item.
TEST_F(DeviceTreeBeyondThePageTest, ChannelsSelectedOrOpenedByNumberInDepartmentsNotPlacedYet)
{
    panel.SelectChannelItem("2001", 1);
    EXPECT_EQ(SelectedPath(), L"Far > Gate NVR > Gate NVR-1");
    panel.OpenVideoById(301);
    panel.OpenVideoById(2201);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"2101/1", "2201/0"}));
}

TEST_F(DeviceTreeDlgTest, DoubleClickOnAChannelQueuesItsOpen)
{
    HTREEITEM recorder = panel.Tree().FindNodeItem(FL_NODE_DEVICE, "1003");
    vela::automation::ExpandTreeItem(ui, TreeWindow(), recorder);
    HTREEITEM channel = panel.Tree().FindChannelItemByKey(L"112");
    ASSERT_NE(channel, nullptr);
    panel.Tree().EnsureVisible(channel);
    CRect row;
    ASSERT_TRUE(panel.Tree().GetItemRect(channel, &row, TRUE));
    POINT point{row.CenterPoint().x, row.CenterPoint().y};
    ClientToScreen(TreeWindow(), &point);
    ui.DoubleClick(point);
    ui.Pump();
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1003/2"}));
    EXPECT_EQ(view.selected, 1);
}

TEST_F(DeviceTreeDlgTest, DraggingAChannelCarriesItsImageAndOpensItOnThePaneDroppedOn)
{
    const struct {
        bool refillDuringDrag;
        std::vector<std::string> opened;
    } cases[] = {
        {false, {"1003/2"}},
        {true, {}},  // the dragged item may be gone: the drop is ignored
    };
    view.paneAt = [](POINT screen) { return screen.x >= 300 ? 2 : -1; };
    HTREEITEM recorder = panel.Tree().FindNodeItem(FL_NODE_DEVICE, "1003");
    vela::automation::ExpandTreeItem(ui, TreeWindow(), recorder);
    for (const auto& c : cases) {
        view.opened.clear();
        HTREEITEM channel = panel.Tree().FindChannelItemByKey(L"112");
        ASSERT_NE(channel, nullptr);
        CRect row;
        ASSERT_TRUE(panel.Tree().GetItemRect(channel, &row, TRUE));
        POINT from{row.CenterPoint().x, row.CenterPoint().y};
        ClientToScreen(TreeWindow(), &from);
        PlatformClock::Advance(1000);
        ui.Drag(from, POINT{350, from.y}, 4);

        // Message by message, to see the drag while it runs.
        int movesWithImage = 0;
        MSG msg;
        for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message != WM_MOUSEMOVE || msg.hwnd != panel.GetSafeHwnd())
                continue;
            POINT hotspot{};
            if (ImageList_GetDragImage(nullptr, &hotspot) != nullptr && hotspot.y == -24)
                ++movesWithImage;
            if (c.refillDuringDrag) {
                library.fill = [](CFLOrganization* root) {
                    DemoSite(root);
                    root->AddDepartment(0, Department(6, "Annex"));
                };
                cache.Rebuild();
                panel.SendMessage(WM_DEVICE_LIST_CHANGED);
            }
        }
        ui.Pump();
        EXPECT_GT(movesWithImage, 0) << c.refillDuringDrag;
        EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr) << "the drag ended";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(panel.Tree().GetDropHilightItem(), nullptr);
        EXPECT_EQ(view.opened, c.opened) << c.refillDuringDrag;
    }
    EXPECT_EQ(view.selected, 3);  // the pane dropped on was chosen, then the one after it
}

TEST_F(DeviceTreeDlgTest, PageButtonsShowTheirPageWithItsTitleAndPressedMark)
{
    HWND dialog = panel.GetSafeHwnd();
    auto visible = [&](const std::wstring& text) {
        HWND control = ui.ControlWithText(dialog, text);
        return control != nullptr && IsWindowVisible(control) != FALSE;
    };
    auto pressed = [&](UINT id) {
        auto* button = dynamic_cast<CxSkinButton*>(CWnd::FromHandlePermanent(ui.Control(dialog, id)));
        return button != nullptr && button->checked != 0;
    };
    const struct {
        UINT button;
        int page;
        const wchar_t* title;
        bool treeShown;
    } presses[] = {
        {IDC_PAGE_FAVORITE, 1, L"Favorite", false},
        {IDC_PAGE_HISTORY, 2, L"History", false},
        {IDC_PAGE_DEVICE, 0, L"DeviceList", true},
    };
    EXPECT_TRUE(pressed(IDC_PAGE_DEVICE));
    EXPECT_TRUE(pressed(IDC_PAGE_DEVICE_FLOAT));
    for (const auto& press : presses) {
        PlatformClock::Advance(1000);
        ui.Click(ui.Control(dialog, press.button));
        ui.Pump();
        EXPECT_EQ(panel.CurrentPage(), press.page);
        EXPECT_TRUE(visible(press.title)) << press.title;
        for (const wchar_t* title : {L"DeviceList", L"Favorite", L"History"}) {
            if (std::wstring(title) != press.title) {
                EXPECT_FALSE(visible(title)) << title;
            }
        }
        EXPECT_EQ(IsWindowVisible(TreeWindow()) != FALSE, press.treeShown);
        EXPECT_EQ(IsWindowVisible(ui.Control(dialog, IDC_DEVICE_TREE_SEARCH_BOX)) != FALSE, press.treeShown);
        for (int page = 0; page < 3; ++page) {
            const UINT docked[] = {IDC_PAGE_DEVICE, IDC_PAGE_FAVORITE, IDC_PAGE_HISTORY};
            const UINT floating[] = {IDC_PAGE_DEVICE_FLOAT, IDC_PAGE_FAVORITE_FLOAT, IDC_PAGE_HISTORY_FLOAT};
            EXPECT_EQ(pressed(docked[page]), page == press.page);
            EXPECT_EQ(pressed(floating[page]), page == press.page);
        }
    }

    // The floating layout swaps the page buttons and offers the close button, which only hides.
    panel.SetFloatingLayout(true);
    panel.MoveWindow(0, 0, 182, 509);
    panel.ResizePanel(0);
    EXPECT_FALSE(IsWindowVisible(ui.Control(dialog, IDC_PAGE_DEVICE)));
    EXPECT_TRUE(IsWindowVisible(ui.Control(dialog, IDC_PAGE_HISTORY_FLOAT)));
    CRect tree;
    GetWindowRect(TreeWindow(), &tree);
    ScreenToClient(dialog, reinterpret_cast<POINT*>(&tree.left));
    ScreenToClient(dialog, reinterpret_cast<POINT*>(&tree.right));
    EXPECT_EQ(tree, CRect(9, 32, 176, 457));
    HWND close = ui.Control(dialog, IDC_DEVICE_TREE_CLOSE);
    ASSERT_TRUE(IsWindowVisible(close));
    PlatformClock::Advance(1000);
    ui.Click(close);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindow(dialog));
}

// The panel's rounded corners are cut where the skin's head and foot pictures hold the key colour,
// in both layouts and at any extra height: each corner's ten by ten pixels, read from the picture.
TEST_F(DeviceTreeDlgTest, CornersAreCutWhereTheSkinPicturesHoldTheKeyColour)
{
    struct Case {
        bool floating;
        int extra;
        int head, foot, footTop;  // pieces, and where the foot is placed at this height
    } cases[] = {{false, 0, 0, 2, 461}, {false, 37, 0, 2, 461 + 37}, {true, 0, 3, 4, 496}};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    int cut[2] = {}, kept[2] = {};  // head, foot
    for (const Case& c : cases) {
        panel.SetFloatingLayout(c.floating);
        panel.ResizePanel(c.extra);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(panel.GetSafeHwnd(), shape), ERROR);
        for (const bool foot : {false, true}) {
            HBITMAP picture = GetDeviceTreeBitmap(foot ? c.foot : c.head);
            BITMAP size{};
            ASSERT_NE(GetObjectW(picture, sizeof size, &size), 0);
            HGDIOBJ old = SelectObject(memory, picture);
            const int rowFrom = foot ? size.bmHeight - 10 : 0;
            for (const int columnFrom : {0, size.bmWidth - 10}) {
                for (int y = rowFrom; y < rowFrom + 10; ++y) {
                    for (int x = columnFrom; x < columnFrom + 10; ++x) {
                        const bool keyed = GetPixel(memory, x, y) == kSkinMaskColor;
                        const int windowY = y + (foot ? c.footTop : 0);
                        EXPECT_EQ(PtInRegion(shape, x, windowY) != FALSE, !keyed)
                            << "floating " << c.floating << " extra " << c.extra << " at " << x << "," << windowY;
                        ++(keyed ? cut : kept)[foot];
                    }
                }
            }
            SelectObject(memory, old);
        }
        DeleteObject(shape);
    }
    // The docked layout's pictures round their corners; the floating one's are square.
    for (const bool foot : {false, true}) {
        EXPECT_GT(cut[foot], 0);
        EXPECT_GT(kept[foot], 0);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(DeviceTreeDlgTest, SearchDialogFindsCaseSensitiveMatchesOfTheCheckedKinds)
{
    CSearchDLg& dialog = panel.SearchDialog();
    HWND window = dialog.GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_SEARCH_BY_NAME), BST_CHECKED);

    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM recorder = tree.FindNodeItem(FL_NODE_DEVICE, "1003");
    HTREEITEM camera = tree.FindNodeItem(FL_NODE_DEVICE, "1001");
    HTREEITEM yard = tree.FindNodeItem(FL_NODE_DEVICE, "2002");
    dialog.Index() = {{1, recorder, L"1003"},
                      {2, recorder, L"Car Park DVR"},
                      {2, camera, L"Lobby Entrance"},
                      {3, camera, L"10.0.0.3"},
                      {2, yard, L"Yard Camera"}};
    ui.AnswerMessageBoxes(IDOK);
    auto findNext = [&](const wchar_t* text, bool id, bool name, bool ip) {
        SetDlgItemTextW(window, IDC_SEARCH_TEXT, text);
        CheckDlgButton(window, IDC_SEARCH_BY_ID, id ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_SEARCH_BY_NAME, name ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_SEARCH_BY_IP, ip ? BST_CHECKED : BST_UNCHECKED);
        const std::size_t shown = ui.MessageBoxes().size();
        tree.SelectItem(nullptr);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_FIND_NEXT, BN_CLICKED), 0);
        ui.Pump();
        if (ui.MessageBoxes().size() > shown)
            return ui.MessageBoxes().back().text;
        return std::wstring(tree.GetItemText(tree.GetSelectedItem()).GetString());
    };
    EXPECT_EQ(findNext(L"Ca", false, true, false), L"Car Park DVR");
    EXPECT_EQ(findNext(L"Ca", false, true, false), L"Yard Camera");
    EXPECT_EQ(findNext(L"Ca", false, true, false), L"Car Park DVR");
    EXPECT_EQ(findNext(L"ca", false, true, false), L"Can't find next!");  // case counts here
    EXPECT_EQ(findNext(L"3", true, false, false), L"Car Park DVR");      // only ids
    EXPECT_EQ(findNext(L"3", true, false, true), L"Car Park DVR");       // the kinds changed: from the start
    EXPECT_EQ(findNext(L"3", true, false, true), L"Lobby Entrance");
    EXPECT_EQ(findNext(L"Ca", false, false, false), L"Please select search type!");
    EXPECT_EQ(findNext(L"", false, true, false), L"SearchName cann't empty!");
}

TEST(DeviceTreeLayout, PlacesControlsForBothLayouts)
{
    DeviceTreeLayout floating = ComputeDeviceTreeLayout(0, true);
    EXPECT_EQ(floating.tree, CRect(9, 32, 176, 457));
    EXPECT_EQ(floating.searchButton.top, 475);
    DeviceTreeLayout docked = ComputeDeviceTreeLayout(232, false);
    EXPECT_EQ(docked.tree, CRect(0, 34, 167, 693));
    EXPECT_EQ(docked.searchBox, CRect(2, 708, 144, 727));
    EXPECT_EQ(docked.pages, CRect(0, 34, 167, 732));
}

}  // namespace
