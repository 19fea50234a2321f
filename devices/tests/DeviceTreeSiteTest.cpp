/*
 * Runs the device tree panel against a connected site and checks what a person would see there:
 * item texts, state icons, the selection, opened channels and messages. The fixture hands the
 * organisation cache to the tree's environment, creates the panel and keeps both for the length of
 * a test. A change at the site reaches the tree through Dispatch, which turns the site's events
 * into cache rebuilds and window messages. A test that changes the site therefore calls Dispatch
 * before it reads the tree again.
 */
#include <string>
#include <vector>

#include "automation/ControlAutomation.h"
#include "devices/tests/PanelHost.h"
#include "model/FLXmlNode.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "platform/corvex/tests/site/SiteFixture.h"

namespace {

class DeviceTreeSiteTest : public ::testing::Test, public PanelHost {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        SetOrgTreeEnvironment(&cache, site.corvex, 0);
        ASSERT_TRUE(CreatePanel());
        // Works off the events that connecting has raised, so a test body starts with a tree that
        // has already taken them in.
        Dispatch();
        ui.Pump();
    }

    void TearDown() override
    {
        // The window goes while the cache and the site still exist. The environment is cleared
        // next, because it holds a pointer to the cache, which is destroyed with the fixture.
        panel.DestroyWindow();
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
    }

    // What the program's event dispatcher does with the site's events for the device tree.
    void Dispatch()
    {
        site.Settle();
        for (const LogicCommand& event : site.TakeEvents()) {
            // The handlers get a bare pointer into this string. That holds because SendMessage
            // returns only after the message is handled; a posted message would find the string
            // gone.
            const std::string id = RecordDeviceId(event);
            switch (event.code) {
            case 402:
                // The order matters: the cache is rebuilt before the panel hears of the change,
                // and the search index is renewed last, from the tree as it then stands.
                cache.Rebuild();
                panel.SendMessage(WM_DEVICE_LIST_CHANGED);
                panel.RebuildSearchIndex();
                break;
            case 403:
                if (event.value == 1)
                    panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(id.c_str()));
                else
                    panel.SendMessage(WM_CHANNEL_ICONS_REFRESH);
                break;
            case 404:
                if (event.value == 1)
                    panel.SendMessage(WM_SERVER_STATE_TEXT, reinterpret_cast<WPARAM>(id.c_str()));
                else
                    panel.SendMessage(WM_SERVER_STATE_REFRESH);
                break;
            default:
                break;
            }
        }
        ui.Pump();
    }

    // Lists direct children only, in the tree's order; nullptr gives the top level. A device whose
    // channels are not placed yet gives an empty list.
    std::vector<std::wstring> ChildTexts(HTREEITEM parent)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM item = panel.Tree().TreeFirstChild(parent); item != nullptr;
             item = panel.Tree().TreeNextSibling(item))
            texts.push_back(panel.Tree().TreeText(item));
        return texts;
    }

    HTREEITEM Item(const std::vector<std::wstring>& path) { return vela::automation::FindTreeItem(TreeWindow(), path); }

    void DoubleClick(HTREEITEM item)
    {
        // A tree view gives no rectangle for an item that is not visible, so the item is scrolled
        // into view first. TRUE asks for the label's rectangle alone, which puts the click on the
        // text, and the point is converted because the rectangle is in client coordinates.
        panel.Tree().EnsureVisible(item);
        CRect row;
        ASSERT_TRUE(panel.Tree().GetItemRect(item, &row, TRUE));
        POINT point{row.CenterPoint().x, row.CenterPoint().y};
        ClientToScreen(TreeWindow(), &point);
        PlatformClock::Advance(1000);
        ui.DoubleClick(point);
        ui.Pump();
    }

    // Declaration order is construction order: source is built from site and cache from source, so
    // each must stand after the one it uses.
    SiteFixture site;
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
};

TEST_F(DeviceTreeSiteTest, ShowsTheSitesDepartmentsDevicesAndChannelsWithTheirStateIcons)
{
    // A device's channels are placed as it is opened, as a person opens it.
    for (const std::vector<std::wstring>& device :
         {std::vector<std::wstring>{L"Head office", L"Car park", L"Car park west"},
          std::vector<std::wstring>{L"Head office", L"Lobby DVR"},
          std::vector<std::wstring>{L"Warehouse", L"Warehouse NVR"}})
        ASSERT_TRUE(vela::automation::ExpandTreeItem(ui, TreeWindow(), Item(device)));
    // The decoder group holds only a decoder without channels to watch, so it is not listed.
    EXPECT_EQ(ChildTexts(nullptr), (std::vector<std::wstring>{L"Head office", L"Warehouse"}));
    EXPECT_EQ(ChildTexts(Item({L"Head office"})),
              (std::vector<std::wstring>{L"Car park", L"Gate camera", L"Lobby DVR", L"Video wall server"}));
    EXPECT_EQ(ChildTexts(Item({L"Head office", L"Car park"})),
              (std::vector<std::wstring>{L"Car park east", L"Car park west"}));
    EXPECT_EQ(ChildTexts(Item({L"Head office", L"Lobby DVR"})),
              (std::vector<std::wstring>{L"Main entrance", L"Reception", L"Lift hall", L"Stairs north",
                                         L"Stairs south", L"Mail room", L"Server room", L"Back door"}));
    EXPECT_EQ(ChildTexts(Item({L"Warehouse", L"Warehouse NVR"})).size(), 16u);
    // The server was not among the items expanded above, so its outputs must be there without
    // opening it.
    EXPECT_EQ(ChildTexts(Item({L"Head office", L"Video wall server"})),
              (std::vector<std::wstring>{L"Wall output 1", L"Wall output 2"}));

    // Paths run from the top level down. A camera and its channel can share a name, so "Car park
    // west" appears twice: the shorter path is the device with icon 14, the longer its channel
    // with icon 2.
    const struct {
        std::vector<std::wstring> path;
        int icon;
    } items[] = {
        {{L"Head office"}, 6},
        {{L"Head office", L"Car park"}, 6},
        {{L"Head office", L"Car park", L"Car park west"}, 14},  // camera on line, idle
        {{L"Head office", L"Car park", L"Car park west", L"Car park west"}, 2},
        {{L"Head office", L"Lobby DVR"}, 0},  // recorder on line
        {{L"Head office", L"Lobby DVR", L"Back door"}, 2},
        {{L"Head office", L"Video wall server"}, 17},
        {{L"Head office", L"Video wall server", L"Wall output 2"}, 19},
        {{L"Warehouse", L"Warehouse NVR", L"Fence west"}, 2},
        {{L"Warehouse", L"Dock camera"}, 14},
    };
    for (const auto& expected : items) {
        HTREEITEM item = Item(expected.path);
        ASSERT_NE(item, nullptr) << std::string(expected.path.back().begin(), expected.path.back().end());
        EXPECT_EQ(ItemImage(item), expected.icon) << std::string(expected.path.back().begin(), expected.path.back().end());
    }
    EXPECT_EQ(panel.Tree().FindNodeItem(FL_NODE_DEVICE, "1006"), Item({L"Head office", L"Car park", L"Car park west"}));
    EXPECT_EQ(panel.Tree().FindChannelItemByKey(L"100208"), Item({L"Warehouse", L"Warehouse NVR", L"Cold store"}));

    // Lift hall is third among the recorder's channels, and the expected entry ends in 2, as
    // channels count from 0. Comparing the whole list also shows that one double click opens it
    // once.
    DoubleClick(Item({L"Head office", L"Lobby DVR", L"Lift hall"}));
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1001/2"}));
}

TEST_F(DeviceTreeSiteTest, DeviceDroppingOffLineShowsItsStateAndCannotBeOpened)
{
    // This handle is used to the end of the test, so the state changes must update the item in
    // place and not replace it.
    HTREEITEM west = Item({L"Head office", L"Car park", L"Car park west"});
    ASSERT_NE(west, nullptr);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();
    EXPECT_EQ(ItemImage(west), 16);
    // The neighbouring camera keeps its on-line icon: the change touches one device.
    EXPECT_EQ(ItemImage(Item({L"Head office", L"Car park", L"Car park east"})), 14);
    EXPECT_FALSE(vela::automation::IsTreeItemExpanded(TreeWindow(), west));
    EXPECT_FALSE(vela::automation::ExpandTreeItem(ui, TreeWindow(), west));

    // Its channel is no longer offered by the search; the device itself still is.
    HWND box = ui.Control(panel.GetSafeHwnd(), IDC_DEVICE_TREE_SEARCH_BOX);
    // The text fits both the device and its channel, which have the same name. Were the channel
    // still a match, the second search would move on to it; instead it wraps round to the device.
    SetWindowTextW(box, L"car park west");
    panel.Search();
    EXPECT_EQ(panel.Tree().GetSelectedItem(), west);
    panel.Search();
    EXPECT_EQ(panel.Tree().GetSelectedItem(), west);

    DoubleClick(west);
    EXPECT_TRUE(view.opened.empty());
    EXPECT_EQ(view.messages, (std::vector<int>{MSG_DEVICE_NO_RIGHT}));

    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), ScreenshotPath("VELA_DEVICE_TREE_SITE_SCREENSHOT", "device_tree_site.png")));

    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 1), 0);
    Dispatch();
    EXPECT_EQ(ItemImage(west), 14);
}

}  // namespace
