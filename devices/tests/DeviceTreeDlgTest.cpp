#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeServices.h"
#include "devices/DeviceTreeSkin.h"
#include "devices/tests/OrgTreeFixture.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Time.h"

namespace {

using vela::automation::Session;

// The resource ids of the 16x16 device-tree icon list, index 0 first, as the application builds it.
constexpr UINT kTreeIconIds[] = {
    1005, 1006, 1007, 1034, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020,
    1028, 1029, 1030, 1031, 1032, 1033, 152,  151,  155,  156,  153,  154,  158,  159,  141,  140,
    143,  142,  1005, 1006, 1027, 1021, 1022, 1023, 1024, 1025, 1026, 1019, 1020, 1028, 144,  1007,
};

std::string ProgramFile(const std::string& relative)
{
    return std::string(VELA_PROGRAM_DIR) + "/" + relative;
}

class RecordingLiveView : public ILiveViewHost {
public:
    int GetFirstVisibleWindow() override { return 0; }
    int GetSelectedWindow() override { return selected; }
    int GetWindowCount() override { return 4; }
    int GetWindowHandle(int index) override { return index >= 0 && index < 4 ? 1000 + index : 0; }
    int GetWindowState(int) override { return 0; }
    void SelectWindow(int index) override { selected = index; }
    int WindowIndexFromPoint(POINT) override { return -1; }
    int CountWindowsShowingChannel(const char*, int) override { return 0; }
    bool IsTaskRunning() override { return false; }
    void PostTaskStep(const tagTaskStep& step) override
    {
        opened.push_back(std::string(step.deviceId) + "/" + std::to_string(step.channel));
    }
    void AddHistoryEntry(CFLXmlNode*) override {}
    void ShowMessageByIndex(int number) override { messages.push_back(number); }
    void ShowOpenFailure(const LogicCommand&) override {}

    int selected = 0;
    std::vector<std::string> opened;
    std::vector<int> messages;
};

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

int ItemImage(CMyTreeCtrl& tree, HTREEITEM item)
{
    int image = -1;
    int selected = -1;
    tree.GetItemImage(item, image, selected);
    return image;
}

class DeviceTreeDlgTest : public OrgTreeFixture {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        PlatformClock::SetVirtual(0, 1000);
        InstallSkinServices(SkinServices{[this](const CString& key) {
                                             const std::wstring name = key.GetString();
                                             auto it = bitmaps.find(name);
                                             if (it != bitmaps.end())
                                                 return it->second;
                                             const std::string path =
                                                 ProgramFile("bmp/" + std::string(name.begin(), name.end()));
                                             auto bitmap = static_cast<HBITMAP>(
                                                 LoadImageW(nullptr, std::wstring(path.begin(), path.end()).c_str(),
                                                            IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
                                             bitmaps[name] = bitmap;
                                             return bitmap;
                                         },
                                         nullptr});
        icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        for (UINT id : kTreeIconIds) {
            const std::string path = ProgramFile("res/icons/" + std::to_string(id) + ".ico");
            auto icon = static_cast<HICON>(LoadImageW(nullptr, std::wstring(path.begin(), path.end()).c_str(),
                                                      IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
            if (icon == nullptr || icons.Add(icon) < 0)
                icons.SetImageCount(static_cast<UINT>(icons.GetImageCount() + 1));
        }

        SetDeviceTreeColourReader([](const wchar_t* key, COLORREF& colour) {
            const std::wstring name = key;
            colour = name.find(L"TextColor") != std::wstring::npos ? RGB(220, 220, 220) : RGB(37, 37, 40);
            return true;
        });
        library.fill = DemoSite;
        library.online = {{"1001", 1}, {"1002", 1}, {"1003", 1}, {"2001", 1}, {"2002", 0}, {"3001", 1}, {"S1", 1}};
        cache.Rebuild();

        frame = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr,
                                nullptr, nullptr);
        parent.Attach(frame);
        ASSERT_TRUE(panel.Create(&parent));
        panel.SetLiveViewHost(&view);
        panel.Tree().SetImageList(&icons, TVSIL_NORMAL);
        panel.ResizePanel(0);
        panel.MoveWindow(0, 0, 167, 500);
        panel.ShowWindow(SW_SHOW);
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        panel.RebuildSearchIndex();
        ui.Pump();
    }

    void TearDown() override
    {
        panel.DestroyWindow();
        parent.Detach();
        DestroyWindow(frame);
        InstallSkinServices(SkinServices{});
        SetDeviceTreeColourReader(nullptr);
        for (auto& [name, bitmap] : bitmaps)
            if (bitmap != nullptr)
                DeleteObject(bitmap);
        PlatformClock::SetReal();
        OrgTreeFixture::TearDown();
    }

    HWND TreeWindow() { return panel.Tree().GetSafeHwnd(); }
    std::wstring SelectedText()
    {
        return panel.Tree().GetItemText(panel.Tree().GetSelectedItem()).GetString();
    }

    // As the program's message loop does: keys reach the panel's PreTranslateMessage first.
    void PumpAsTheProgram()
    {
        MSG msg;
        for (int round = 0; round < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++round) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        ui.Pump();
    }

    Session ui;
    RecordingLiveView view;
    CImageList icons;
    std::map<std::wstring, HBITMAP> bitmaps;
    HWND frame = nullptr;
    CWnd parent;
    CDeviceTreeDlg panel;
};

TEST_F(DeviceTreeDlgTest, ShowsTheSiteWithStateIconsAndCapturesAPicture)
{
    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM lobby = vela::automation::FindTreeItem(TreeWindow(), {L"Head Office", L"Lobby", L"Lobby Entrance"});
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(ItemImage(tree, lobby), 14);
    EXPECT_EQ(ItemImage(tree, tree.FindNodeItem(FL_NODE_DEVICE, "2002")), 16);
    EXPECT_EQ(ItemImage(tree, tree.FindNodeItem(FL_NODE_SERVER, "S1")), 17);
    EXPECT_NE(vela::automation::FindTreeItem(TreeWindow(), {L"Decoders", L"Video Wall"}), nullptr);

    const char* shot = std::getenv("VELA_DEVICE_TREE_SCREENSHOT");
    const std::string path = shot != nullptr ? shot : (std::filesystem::temp_directory_path() / "device_tree.png").string();
    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), path));
}

TEST_F(DeviceTreeDlgTest, RefillKeepsItemsAndStateMessagesUpdateIcons)
{
    CMyTreeCtrl& tree = panel.Tree();
    HTREEITEM camera = tree.FindNodeItem(FL_NODE_DEVICE, "1001");
    panel.SendMessage(WM_DEVICE_LIST_CHANGED);
    EXPECT_EQ(tree.FindNodeItem(FL_NODE_DEVICE, "1001"), camera);

    library.online["1001"] = 0;
    panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>("1001"));
    EXPECT_EQ(ItemImage(tree, camera), 16);
    library.online["1001"] = 1;
    library.playing["1001/0"] = 1;
    panel.SendMessage(WM_CHANNEL_ICONS_REFRESH);
    EXPECT_EQ(ItemImage(tree, camera), 15);
    library.online["S1"] = 0;
    panel.SendMessage(WM_SERVER_STATE_REFRESH);
    EXPECT_EQ(ItemImage(tree, tree.FindNodeItem(FL_NODE_SERVER, "S1")), 18);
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

TEST_F(DeviceTreeDlgTest, EnterInTheTreeDoesNotSearch)
{
    SetWindowTextW(ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX), L"dvr");
    ::SetFocus(TreeWindow());
    ui.PressKey(VK_RETURN);
    PumpAsTheProgram();
    EXPECT_TRUE(panel.SearchState().History().empty());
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
