#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"
#include "win/Utf.h"
#include "devices/OrganizationTreeFill.h"
#include "devices/tests/FakeOrgLibrary.h"
#include "devices/tests/FakeOrgTree.h"

namespace {

class OrganizationTreeFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 0);
        Settings(ORG_TREE_PURPOSE_LIVE, 4, 5);
    }
    void TearDown() override { SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0); }

    void Settings(int purpose, int kinds, int mask, int family = -1, int armedOnly = -1)
    {
        options = {.tree = &tree,
                   .purpose = purpose,
                   .kinds = kinds,
                   .streamMask = mask,
                   .family = family,
                   .armedOnly = armedOnly};
    }

    void Fill(int showDepartment2 = 1)
    {
        cache.Rebuild();
        tree.ItemMaps().Clear();
        options.showDepartment2 = showDepartment2;
        FillOrganizationTree(options);
    }

    // The site below, some of its devices online, filled for a tree nobody searches, which takes an
    // open department's members later.
    void FillSiteWithMembersLater();

    OrgTreeFillOptions options;

    FakeLibrary library;
    COrganizationCache cache{&library};
    FakeOrgTree tree;
};

// Head office holds a recorder, a camera and a nested branch; department 2 the decoders; one
// department has only a device the user may not watch.
void FillSite(CFLOrganization* root)
{
    CFLDepartment* head = Department(1, "Head office");
    CFLDepartment* branch = Department(5, "Branch");
    branch->AddDevice(0, Device("40", "IPC", "Gate", {0}, 400));
    head->AddDepartment(0, branch);
    CFLDevice* recorder = Device("10", "DVR", "Lobby DVR", {0, 1, 2}, 100);
    recorder->rights.blocks[RIGHT_BLOCK_LIVE - 1][2] = 0;  // channel 2 is not for live view
    head->AddDevice(0, recorder);
    head->AddDevice(0, Device("20", "IPC", "Car park", {0}, 200));
    head->AddServer(0, Server("S1", "Storage", {0, 3}));
    root->AddDepartment(0, head);

    CFLDepartment* decoders = Department(2, "Decoders");
    CFLDevice* decoder = Device("30", "NVD", "Wall decoder", {0}, 300);
    decoders->AddDevice(0, decoder);
    root->AddDepartment(0, decoders);

    CFLDepartment* hidden = Department(9, "No rights");
    CFLDepartment* inner = Department(10, "Inner");
    CFLDevice* forbidden = Device("90", "DVR", "Forbidden", {0}, 900);
    std::memset(forbidden->rights.blocks, 0, sizeof forbidden->rights.blocks);
    inner->AddDevice(0, forbidden);
    hidden->AddDepartment(0, inner);
    root->AddDepartment(0, hidden);
}

void OrganizationTreeFillTest::FillSiteWithMembersLater()
{
    library.fill = FillSite;
    library.online = {{"10", 1}, {"20", 1}, {"30", 0}, {"40", 1}, {"S1", 1}};
    options.searched = false;
    options.membersLater = true;
    tree.takesRowsLater = true;
    Fill();
}

TEST(OrganizationTreeIcons, TableGivesTheIconOfEveryKindAndState)
{
    struct Case {
        bool device;
        const char* type;
        int recording, online, stream;
        int icon;
    } cases[] = {
        {true, "IPC", 0, 1, 1, 15},  {true, "IPC", 1, 1, 1, 23},  {true, "IPC", 1, 1, 0, 22},
        {true, "IPC", 0, 1, 0, 14},  {true, "IPC", 1, 1, 2, 22},  {true, "IPC", 0, 0, 1, 16},
        {true, "DVR", 0, 1, 1, 0},   {true, "DVR", 1, 1, 0, 32},  {true, "DVR", 0, 0, 0, 1},
        {true, "NVD", 1, 1, 1, 17},  {true, "NVD", 0, 0, 0, 18},  {true, "IPC ", 0, 1, 0, 0},
        {true, nullptr, 0, 1, 1, 1}, {true, "IPC", 0, 1, 3, -1},  {false, "", 0, 1, 1, 3},
        {false, "", 1, 1, 1, 25},    {false, "", 1, 1, 0, 24},    {false, "", 0, 0, 1, 2},
        {false, "2", 0, 1, 1, 11},   {false, "2", 1, 1, 2, 28},   {false, "3", 1, 1, 1, 31},
        {false, "3", 0, 0, 0, 12},   {false, nullptr, 1, 1, 1, 2}, {false, "3", 0, 1, 7, -1},
    };
    for (const Case& c : cases) {
        const int icon = c.device ? GetDeviceIconIndex(c.recording, c.online, c.stream, c.type)
                                  : GetChannelIconIndex(c.recording, c.online, c.stream, c.type);
        EXPECT_EQ(icon, c.icon) << (c.device ? "device " : "channel ") << (c.type ? c.type : "(null)") << " rec "
                                << c.recording << " online " << c.online << " stream " << c.stream;
    }
}

TEST_F(OrganizationTreeFillTest, LiveViewTreeShowsGrantedNodesSortedWithTheirStateIcons)
{
    library.fill = FillSite;
    library.online = {{"10", 1}, {"20", 1}, {"30", 0}, {"40", 1}, {"S1", 1}};
    library.playing["20/0"] = 1;          // the camera plays for the operator
    library.recording.insert("10/1");     // one recorder channel records
    library.playing["10/0"] = 8;          // alarm stream: not in the live-view mask 5
    Fill();

    EXPECT_EQ(tree.Dump(), L"Head office:6\n"
                           L"  Branch:6\n"
                           L"    Gate:14\n"
                           L"      Gate-0:2\n"
                           L"  Car park:15\n"
                           L"    Car park-0:3\n"
                           L"  Lobby DVR:32\n"
                           L"    Lobby DVR-0:2\n"
                           L"    Lobby DVR-1:24\n"
                           L"  Storage:17\n"
                           L"    Storage/0:19\n"
                           L"    Storage/3:19\n"
                           L"Decoders:6\n"
                           L"  Wall decoder:18\n"
                           L"    Wall decoder-0:2\n");

    const OrgTreeItemMaps& maps = tree.ItemMaps();
    EXPECT_EQ(maps.devices.Find("10"), tree.Find({L"Head office", L"Lobby DVR"}));
    EXPECT_EQ(maps.channels.Find(101), tree.Find({L"Head office", L"Lobby DVR", L"Lobby DVR-1"}));
    EXPECT_EQ(maps.channels.Find(102), nullptr);
    EXPECT_EQ(maps.servers.at(L"S1"), tree.Find({L"Head office", L"Storage"}));
    EXPECT_EQ(maps.serverChannels.at(L"S1|3"), tree.Find({L"Head office", L"Storage", L"Storage/3"}));
    EXPECT_EQ(tree.TreeNode(maps.devices.Find("20")), cache.FindDevice("20"));
    EXPECT_EQ(maps.devices.Find("2"), nullptr);
    EXPECT_EQ(FindOrgTreeNodeItem(maps, FL_NODE_DEVICE, "30"), tree.Find({L"Decoders", L"Wall decoder"}));
    EXPECT_EQ(FindOrgTreeNodeItem(maps, FL_NODE_CHANNEL, "100"), nullptr);
    // Servers are collapsed after every fill; departments follow the expansion level.
    EXPECT_FALSE(tree.At(maps.servers.at(L"S1")).expanded);
    EXPECT_TRUE(tree.At(tree.Find({L"Head office", L"Branch"})).expanded);

    // The TV wall's tree leaves the decoders out.
    tree.ItemMaps().Clear();
    options.showDepartment2 = 0;
    FillOrganizationTree(options);
    EXPECT_EQ(tree.Find({L"Decoders"}), nullptr);
    EXPECT_NE(tree.Find({L"Head office", L"Lobby DVR"}), nullptr);
}

// A fill that leaves the devices' children to their first expansion takes room for what it
// places, not for the children too (a large site's are ten times its devices); the children
// come when asked for. A tree that cannot show the mark gets the children, and their room, at once.
TEST_F(OrganizationTreeFillTest, ChildrenLeftForLaterTakeNoRoomUntilTheyArePlaced)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        for (int i = 0; i < 3; ++i) {
            const std::string id = std::to_string(i);
            site->AddDevice(0, Device(id.c_str(), "DVR", ("Dev " + id).c_str(), {0, 1}, 10 * i));
        }
        root->AddDepartment(0, site);
    };
    const std::wstring allPlaced = L"Site:6\n"
                                   L"  Dev 0:1\n    Dev 0-0:2\n    Dev 0-1:2\n"
                                   L"  Dev 1:1\n    Dev 1-0:2\n    Dev 1-1:2\n"
                                   L"  Dev 2:1\n    Dev 2-0:2\n    Dev 2-1:2\n";
    for (bool takesLater : {true, false}) {
        SCOPED_TRACE(takesLater);
        FakeOrgTree later;
        later.takesChildrenLater = takesLater;
        cache.Rebuild();
        const OrgTreeFillOptions options{
            .tree = &later, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = 4, .streamMask = 5, .deviceChildrenLater = true};
        FillOrganizationTree(options);
        if (!takesLater) {
            EXPECT_EQ(later.reserved, std::vector<std::size_t>{10});
            EXPECT_EQ(later.Dump(), allPlaced);
            continue;
        }
        EXPECT_EQ(later.reserved, std::vector<std::size_t>{4}) << "room for the site and its 3 devices";
        EXPECT_EQ(later.Dump(), L"Site:6\n  Dev 0:1\n  Dev 1:1\n  Dev 2:1\n");
        for (const wchar_t* device : {L"Dev 0", L"Dev 1", L"Dev 2"})
            EXPECT_TRUE(later.childrenLater[later.Find({L"Site", device})]) << "its expand mark shows";
        EXPECT_EQ(later.ItemMaps().channels.Find(11), nullptr);
        for (const wchar_t* device : {L"Dev 0", L"Dev 1", L"Dev 2"})
            PlaceDeviceChildren(options, later.Find({L"Site", device}));
        EXPECT_EQ(later.Dump(), allPlaced);
        EXPECT_EQ(later.ItemMaps().channels.Find(11), later.Find({L"Site", L"Dev 1", L"Dev 1-1"}));
        EXPECT_EQ(later.reserved.size(), 1u) << "placing children asks no room";
    }
}

// The search's record holds the department, device and channel items in the tree's order, each
// device before its channels, whether the fill appends every item or takes some again.
TEST_F(OrganizationTreeFillTest, TheSearchRecordFollowsTheTreeOrder)
{
    int devices = 3;
    library.fill = [&](CFLOrganization* root) {
        FillSite(root);
        CFLDepartment* more = Department(3, "More");
        for (int i = 0; i < devices; ++i) {
            const std::string id = std::to_string(50 + i);
            more->AddDevice(0, Device(id.c_str(), "DVR", ("Rec " + id).c_str(), {0, 1}, 500 + 10 * i));
        }
        root->AddDepartment(0, more);
    };
    auto treeOrder = [&] {
        std::vector<HTREEITEM> order;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM item = tree.TreeFirstChild(parent); item != nullptr; item = tree.TreeNextSibling(item)) {
                const int type = tree.TreeNode(item)->GetNodeType();
                if (type == FL_NODE_DEPARTMENT || type == FL_NODE_DEVICE || type == FL_NODE_CHANNEL)
                    order.push_back(item);
                walk(item);
            }
        };
        walk(nullptr);
        return order;
    };
    auto recordOrder = [&] {
        std::vector<HTREEITEM> order;
        for (const OrgTreeNamedItem& named : tree.ItemMaps().named->items)
            order.push_back(named.item);
        return order;
    };
    for (int count : {3, 5, 2}) {  // a new tree, then a refill that adds devices, then one that drops some
        SCOPED_TRACE(count);
        devices = count;
        Fill();
        const std::vector<HTREEITEM> shown = treeOrder();
        EXPECT_EQ(shown.size(), 15u + 3u * count);
        EXPECT_EQ(recordOrder(), shown);
    }
}

// Before any device opens, a live tree that places channels later looks as the tree filled at once:
// a recorder with a recording, playing channel is drawn so, and the search's record lists the same
// names in the same order, each channel under its device's item until it is placed, then under its
// own. A channel without the live right is neither shown nor listed.
TEST_F(OrganizationTreeFillTest, ChannelsLeftForLaterAreDrawnAndListedAsIfPlaced)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        site->AddDevice(0, Device("1", "IPC", "Cam", {0}, 10));
        CFLDevice* recorder = Device("2", "DVR", "Rec", {0, 1, 2}, 20);
        recorder->rights.blocks[RIGHT_BLOCK_LIVE - 1][2] = 0;
        site->AddDevice(0, recorder);
        site->AddDevice(0, Device("3", "DVR", "Quiet rec", {0}, 30));
        root->AddDepartment(0, site);
    };
    library.online = {{"1", 1}, {"2", 1}, {"3", 1}};
    library.recording = {"2/1"};
    library.playing["2/1"] = 1;
    cache.Rebuild();
    FakeOrgTree atOnce;
    FillOrganizationTree({.tree = &atOnce, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = 4, .streamMask = 5});
    FakeOrgTree later;
    later.takesChildrenLater = true;
    const OrgTreeFillOptions laterOptions{
        .tree = &later, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = 4, .streamMask = 5, .deviceChildrenLater = true};
    FillOrganizationTree(laterOptions);

    // Each name the search's record lists with its channel id, "name < text of the item it stands for".
    auto listed = [](FakeOrgTree& tree) {
        std::vector<std::pair<std::wstring, int>> out;
        const OrgTreeFillRecord& record = *tree.ItemMaps().named;
        for (const OrgTreeNamedItem& named : record.items)
            out.emplace_back(Utf8ToWide(std::string_view(record.names).substr(named.nameAt, named.nameLength)) +
                                 L" < " + tree.TreeText(named.item),
                             named.channelId);
        return out;
    };
    const std::vector<std::pair<std::wstring, int>> names = {
        {L"Site", -1},        {L"Cam", -1}, {L"Cam-0", 10}, {L"Quiet rec", -1},
        {L"Quiet rec-0", 30}, {L"Rec", -1}, {L"Rec-0", 20}, {L"Rec-1", 21},
    };
    // Under its own item, or a channel under its device's ("Rec-1" under "Rec").
    auto under = [&](bool devicesItems) {
        std::vector<std::pair<std::wstring, int>> out;
        for (const auto& [name, channelId] : names)
            out.emplace_back(name + L" < " + (devicesItems && channelId >= 0 ? name.substr(0, name.rfind(L'-')) : name),
                             channelId);
        return out;
    };
    ASSERT_EQ(listed(atOnce), under(false));
    EXPECT_EQ(listed(later), under(true));
    for (const OrgTreeNamedItem& named : later.ItemMaps().named->items)
        EXPECT_EQ(named.placedLater, named.channelId >= 0);
    for (const wchar_t* device : {L"Cam", L"Quiet rec", L"Rec"})
        EXPECT_EQ(later.At(later.Find({L"Site", device})).image, atOnce.At(atOnce.Find({L"Site", device})).image)
            << device;
    EXPECT_EQ(atOnce.At(atOnce.Find({L"Site", L"Rec"})).image, GetDeviceIconIndex(1, 1, 1, "DVR"));

    for (const wchar_t* device : {L"Cam", L"Quiet rec", L"Rec"})
        PlaceDeviceChildren(laterOptions, later.Find({L"Site", device}));
    EXPECT_EQ(later.Dump(), atOnce.Dump());
    FillOrganizationTree(laterOptions);  // a refill keeps what was placed, and lists it as placed
    EXPECT_EQ(listed(later), under(false));
}

// Whatever the tree's purpose and kinds, a device shows its expand mark exactly where its first
// expansion places children, and the tree expanded everywhere is the tree filled at once.
TEST_F(OrganizationTreeFillTest, ExpandMarksShowWhereExpansionPlacesChildren)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        site->AddDevice(0, Device("1", "IPC", "Bare cam", {}, 0));
        site->AddDevice(0, Device("2", "IPC", "Cam", {0}, 10));
        CFLDevice* recorder = Device("3", "DVR", "Rec", {0, 1}, 20);
        AddAlarmInputs(recorder, 2);
        site->AddDevice(0, recorder);
        CFLDevice* inputsOnly = Device("4", "DVR", "Inputs only", {0}, 30);
        inputsOnly->rights.blocks[RIGHT_BLOCK_LIVE - 1][0] = 0;
        AddAlarmInputs(inputsOnly, 1);
        site->AddDevice(0, inputsOnly);
        CFLDevice* playback = Device("5", "DVR", "Playback rec", {0, 1}, 40);
        playback->rights.blocks[RIGHT_BLOCK_LIVE - 1][1] = 0;
        playback->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][1] = 1;
        site->AddDevice(0, playback);
        root->AddDepartment(0, site);
    };
    library.armedSources = {"2/0/3/1", "3/1/4/1", "4/0/2/1"};
    const struct {
        int purpose;
        int kinds;
        int armedOnly;
    } cases[] = {
        {ORG_TREE_PURPOSE_LIVE, 4, -1},        {ORG_TREE_PURPOSE_LIVE, 1, 1},      {ORG_TREE_PURPOSE_ALARM, 2, -1},
        {ORG_TREE_PURPOSE_ALARM, 2, 1},        {ORG_TREE_PURPOSE_ALARM, 8, -1},    {ORG_TREE_PURPOSE_ALARM, 1, -1},
        {ORG_TREE_PURPOSE_LOCAL_FILES, 4, -1}, {ORG_TREE_PURPOSE_PLAYBACK, 1, -1}, {ORG_TREE_PURPOSE_LOG, 16, -1},
    };
    const std::vector<std::wstring> devices = {L"Bare cam", L"Cam", L"Inputs only", L"Playback rec", L"Rec"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "purpose " << c.purpose << ", kinds " << c.kinds << ", armed only "
                                        << c.armedOnly);
        cache.Rebuild();
        FakeOrgTree atOnce;
        FillOrganizationTree(
            {.tree = &atOnce, .purpose = c.purpose, .kinds = c.kinds, .armedOnly = c.armedOnly, .showDepartment2 = 1});
        FakeOrgTree later;
        later.takesChildrenLater = true;
        const OrgTreeFillOptions laterOptions{.tree = &later,
                                              .purpose = c.purpose,
                                              .kinds = c.kinds,
                                              .armedOnly = c.armedOnly,
                                              .showDepartment2 = 1,
                                              .deviceChildrenLater = true};
        FillOrganizationTree(laterOptions);
        int shown = 0;
        for (const std::wstring& device : devices) {
            HTREEITEM item = later.Find({L"Site", device});
            if (item == nullptr)
                continue;
            ++shown;
            EXPECT_EQ(later.TreeFirstChild(item), nullptr) << "nothing below " << device << " before it opens";
            const bool marked = later.childrenLater[item];
            PlaceDeviceChildren(laterOptions, item);
            EXPECT_EQ(marked, later.TreeFirstChild(item) != nullptr) << device;
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(later.Dump(), atOnce.Dump());
    }
}

TEST_F(OrganizationTreeFillTest, RefillReusesItemsAndDeletesWhatIsGone)
{
    int devices = 3;
    library.fill = [&](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        for (int i = 0; i < devices; ++i) {
            const std::string id = std::to_string(i);
            site->AddDevice(0, Device(id.c_str(), "DVR", ("Dev " + id).c_str(), {0, 1}, 10 * i));
        }
        root->AddDepartment(0, site);
    };
    Fill();
    EXPECT_EQ(tree.reserved, std::vector<std::size_t>{10}) << "room for the site, 3 devices and 6 channels";
    HTREEITEM site = tree.Find({L"Site"});
    HTREEITEM second = tree.Find({L"Site", L"Dev 1"});
    HTREEITEM channel = tree.Find({L"Site", L"Dev 1", L"Dev 1-1"});
    ASSERT_NE(channel, nullptr);

    // One more device: the items there are reused, the new one is appended after them.
    devices = 4;
    Fill();
    EXPECT_EQ(tree.Find({L"Site"}), site);
    EXPECT_EQ(tree.Find({L"Site", L"Dev 1"}), second);
    EXPECT_EQ(tree.Find({L"Site", L"Dev 1", L"Dev 1-1"}), channel);
    EXPECT_EQ(tree.deletes, 0);
    // Item data follow the new nodes of the rebuilt cache.
    EXPECT_EQ(tree.TreeNode(second), cache.FindDevice("1"));
    EXPECT_EQ(tree.TreeNode(tree.Find({L"Site", L"Dev 3", L"Dev 3-1"})), cache.FindChannelById(31));
    EXPECT_EQ(tree.Dump(), L"Site:6\n"
                           L"  Dev 0:1\n    Dev 0-0:2\n    Dev 0-1:2\n"
                           L"  Dev 1:1\n    Dev 1-0:2\n    Dev 1-1:2\n"
                           L"  Dev 2:1\n    Dev 2-0:2\n    Dev 2-1:2\n"
                           L"  Dev 3:1\n    Dev 3-0:2\n    Dev 3-1:2\n");

    devices = 1;
    Fill();
    EXPECT_EQ(tree.Dump(), L"Site:6\n  Dev 0:1\n    Dev 0-0:2\n    Dev 0-1:2\n");

    devices = 0;
    Fill();
    EXPECT_EQ(tree.Dump(), L"");
    EXPECT_EQ(tree.reserved, std::vector<std::size_t>{10}) << "a fill that reuses items asks no room";
    devices = 2;
    Fill();
    EXPECT_EQ(tree.reserved, (std::vector<std::size_t>{10, 7})) << "the emptied tree is filled anew";
    library.fill = nullptr;
    Fill();
    EXPECT_EQ(tree.Dump(), L"");
}

TEST_F(OrganizationTreeFillTest, ItemsTheTreeRefusesAreSkipped)
{
    library.fill = FillSite;
    tree.appendBudget = 2;  // the first department and its nested branch only
    Fill();
    EXPECT_EQ(tree.Dump(), L"Head office:6\n  Branch:6\n");
    EXPECT_TRUE(tree.ItemMaps().devices.empty());
}

TEST_F(OrganizationTreeFillTest, ExpansionFollowsTheTreeLevelSetting)
{
    library.fill = FillSite;
    SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 2);
    Fill();
    EXPECT_TRUE(tree.At(tree.Find({L"Head office"})).expanded);
    EXPECT_FALSE(tree.At(tree.Find({L"Head office", L"Branch"})).expanded);

    FakeOrgTree fresh;
    options.tree = &fresh;
    SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 0);
    FillOrganizationTree(options);
    EXPECT_TRUE(fresh.At(fresh.Find({L"Head office", L"Branch"})).expanded);
}

// A department lists its devices in the byte order of their names. Of equal names the tree keeps
// the arrangement it has always shown: an exchange sort's, which is not the order they came in.
TEST_F(OrganizationTreeFillTest, DevicesAreListedInTheByteOrderOfTheirNames)
{
    struct Named {
        const char* id;
        const char* type;  // an IPC draws icon 14 in an alarm tree, a recorder 0: equal names told apart
        const char* name;
    };
    struct Case {
        std::vector<Named> given;
        const wchar_t* listed;
    } cases[] = {
        {{{"1", "DVR", "Z"}, {"2", "DVR", "a"}, {"3", "DVR", "\xC3\x84"}, {"4", "DVR", "9"}, {"5", "DVR", "10"}},
         L"Site:6\n  10:0\n  9:0\n  Z:0\n  a:0\n  \u00c4:0\n"},
        {{{"1", "DVR", "b"}, {"2", "IPC", "b"}, {"3", "IPC", "a"}}, L"Site:6\n  a:14\n  b:14\n  b:0\n"},
        {{{"1", "DVR", "c"}, {"2", "IPC", "a"}, {"3", "DVR", "a"}, {"4", "IPC", "b"}},
         L"Site:6\n  a:14\n  a:0\n  b:14\n  c:0\n"},
        {{{"1", "IPC", "a"}, {"2", "DVR", "b"}, {"3", "IPC", "c"}}, L"Site:6\n  a:14\n  b:0\n  c:14\n"},
    };
    for (const Case& c : cases) {
        library.fill = [&c](CFLOrganization* root) {
            CFLDepartment* site = Department(1, "Site");
            for (const Named& device : c.given)
                site->AddDevice(0, Device(device.id, device.type, device.name, {0}, 10 * std::atoi(device.id)));
            root->AddDepartment(0, site);
        };
        Settings(ORG_TREE_PURPOSE_ALARM, 16, ORG_STREAM_ANY);
        tree = FakeOrgTree();
        Fill();
        EXPECT_EQ(tree.Dump(), c.listed) << c.given.size() << " devices, the first named " << c.given[0].name;
    }
}

TEST_F(OrganizationTreeFillTest, PurposeDecidesRightsAndMarks)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        CFLDevice* recorder = Device("10", "DVR", "Rec", {0, 1}, 100);
        recorder->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][1] = 1;  // playback of channel 1 only
        site->AddDevice(0, recorder);
        CFLDevice* camera = Device("20", "IPC", "Cam", {}, 0);
        camera->rights.flags[RIGHT_FLAG_LIVE - 1] = 0;  // no live view, playback only
        camera->rights.flags[RIGHT_FLAG_CAMERA_PLAYBACK - 1] = 1;
        site->AddDevice(0, camera);
        root->AddDepartment(0, site);
    };
    library.online = {{"10", 1}, {"20", 0}};
    library.recording = {"10/0", "20/0"};
    library.playing["20/0"] = 1;

    Settings(ORG_TREE_PURPOSE_PLAYBACK, 1, ORG_STREAM_ANY);
    Fill();
    EXPECT_EQ(tree.Dump(), L"Site:6\n  Cam:16\n  Rec:0\n    Rec-1:2\n");

    FakeOrgTree alarms;
    Settings(ORG_TREE_PURPOSE_ALARM, 1, ORG_STREAM_ANY);
    options.tree = &alarms;
    options.showDepartment2 = 1;
    FillOrganizationTree(options);
    // Alarm trees draw every device on line, without stream or recording marks.
    EXPECT_EQ(alarms.Dump(), L"Site:6\n  Cam:14\n  Rec:0\n    Rec-0:2\n    Rec-1:2\n");

    FakeOrgTree live;
    Settings(ORG_TREE_PURPOSE_LIVE, 4, 5);
    options.tree = &live;
    options.showDepartment2 = 1;
    FillOrganizationTree(options);
    EXPECT_EQ(live.Dump(), L"Site:6\n  Rec:32\n    Rec-0:24\n    Rec-1:2\n");
}

TEST_F(OrganizationTreeFillTest, KindsSixteenListsServersOnlyBesideOtherContent)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* withDevice = Department(1, "With device");
        withDevice->AddDevice(0, Device("10", "DVR", "Rec", {0}, 100));
        withDevice->AddServer(0, Server("S1", "Srv one", {0}));
        root->AddDepartment(0, withDevice);
        CFLDepartment* serversOnly = Department(3, "Servers only");
        serversOnly->AddServer(0, Server("S2", "Srv two", {0}));
        root->AddDepartment(0, serversOnly);
    };
    library.online = {{"10", 1}, {"S1", 0}};
    Settings(ORG_TREE_PURPOSE_LOG, 16, ORG_STREAM_ANY);
    Fill();
    EXPECT_EQ(tree.Dump(), L"With device:6\n  Rec:0\n  Srv one:17\n");

    // A server whose state query fails is left out.
    library.serverFails.insert("S1");
    Fill();
    EXPECT_EQ(tree.Dump(), L"With device:6\n  Rec:0\n");
}

TEST_F(OrganizationTreeFillTest, AlarmTreesShowInputsHostsAndIDmsFilteredByArming)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        CFLDevice* recorder = Device("10", "DVR", "Rec", {0, 1}, 100);
        AddAlarmInputs(recorder, 2);
        site->AddDevice(0, recorder);
        auto* host = new CFLAlarmHost();
        std::strcpy(host->hostId, "H1");
        std::strcpy(host->name, "Panel");
        host->rights.flags[0] = 1;
        auto* zone = new CFLHostChannel();
        zone->number = 4;
        std::strcpy(zone->name, "Zone 4");
        host->AddChannel(4, zone);
        site->AddAlarmHost(0, host);
        auto* idms = new CFLiDms();
        std::strcpy(idms->idmsId, "I1");
        std::strcpy(idms->name, "Doors");
        idms->rights.flag = 1;
        for (int n : {0, 1}) {
            auto* channel = new CFLiDmsChannel();
            channel->number = n;
            std::snprintf(channel->name, sizeof channel->name, "Door %d", n);
            std::snprintf(channel->channelIdText, sizeof channel->channelIdText, "I1-%d", n);
            idms->AddChannel(n, channel);
        }
        idms->rightBlocks[2][1] = 1;  // only door 1, granted in the third block
        site->AddIDms(0, idms);
        root->AddDepartment(0, site);
    };

    Settings(ORG_TREE_PURPOSE_ALARM, 2, ORG_STREAM_ANY);
    Fill();
    EXPECT_EQ(tree.Dump(), L"Site:6\n  Rec:0\n    Rec-0:2\n    Rec-1:2\n    In 0:36\n    In 1:36\n"
                           L"  Panel:0\n    Zone 4:36\n  Doors:0\n    Door 1:36\n");
    EXPECT_EQ(tree.reserved, std::vector<std::size_t>{11}) << "room for what is placed, and door 0 without rights";
    // The input map took its room before the fill: never rehashed along it.
    OrgTreeItemMap roomFor2;
    roomFor2.reserve(2);
    EXPECT_EQ(tree.ItemMaps().alarmInputs.bucket_count(), roomFor2.bucket_count());
    EXPECT_EQ(tree.ItemMaps().devices.Find("10"), tree.Find({L"Site", L"Rec"}));
    EXPECT_NE(tree.ItemMaps().alarmInputs.count(L"10|1"), 0u);
    EXPECT_NE(tree.ItemMaps().hostChannels.count(L"H1|4"), 0u);
    EXPECT_NE(tree.ItemMaps().idmsChannels.count(L"I1-1"), 0u);
    EXPECT_NE(tree.ItemMaps().alarmHosts.count(L"H1"), 0u);

    // Armed only: motion armed on channel 1, input 0 armed, the panel and door 1 not armed.
    library.armedSources = {"10/1/3/1", "10/0/2/1"};
    Settings(ORG_TREE_PURPOSE_ALARM, 2, ORG_STREAM_ANY, -1, 1);
    Fill();
    EXPECT_EQ(tree.Dump(), L"Site:6\n  Rec:0\n    Rec-1:2\n    In 0:36\n");

    // Alarm hosts only.
    library.armedSources.clear();
    Settings(ORG_TREE_PURPOSE_ALARM, 2, ORG_STREAM_ANY, 1, -1);
    Fill();
    EXPECT_EQ(tree.Dump(), L"Site:6\n  Panel:0\n    Zone 4:36\n");
}

// Devices whose ids begin alike and whose channels share numbers: each device and channel shows
// the streams of its own, under the tree's mask, in the live-view and the log trees alike.
TEST_F(OrganizationTreeFillTest, EachChannelShowsTheStreamsOfItsOwnDevice)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        site->AddDevice(0, Device("1", "DVR", "A", {0, 1}, 100));
        site->AddDevice(0, Device("10", "DVR", "B", {0, 1}, 200));
        site->AddDevice(0, Device("11", "IPC", "C", {0}, 300));
        root->AddDepartment(0, site);
    };
    library.online = {{"1", 1}, {"10", 1}, {"11", 1}};
    library.playing = {{"1/0", 8}, {"10/1", 1}, {"11/0", 4}};  // alarm, operator, task
    const struct {
        int purpose;
        int mask;
        const wchar_t* dump;
    } cases[] = {
        {ORG_TREE_PURPOSE_LIVE, 5,
         L"Site:6\n  A:0\n    A-0:2\n    A-1:2\n  B:0\n    B-0:2\n    B-1:3\n  C:15\n    C-0:3\n"},
        {ORG_TREE_PURPOSE_LIVE, 8,
         L"Site:6\n  A:0\n    A-0:3\n    A-1:2\n  B:0\n    B-0:2\n    B-1:2\n  C:14\n    C-0:2\n"},
        {ORG_TREE_PURPOSE_LIVE, ORG_STREAM_ANY,
         L"Site:6\n  A:0\n    A-0:3\n    A-1:2\n  B:0\n    B-0:2\n    B-1:3\n  C:15\n    C-0:3\n"},
        {ORG_TREE_PURPOSE_LOG, 1,
         L"Site:6\n  A:0\n    A-0:2\n    A-1:2\n  B:0\n    B-0:2\n    B-1:3\n  C:14\n    C-0:2\n"},
    };
    for (const auto& c : cases) {
        Settings(c.purpose, 4, c.mask);
        Fill();
        EXPECT_EQ(tree.Dump(), c.dump) << "purpose " << c.purpose << " mask " << c.mask;
    }
}

TEST_F(OrganizationTreeFillTest, ItemRefreshFollowsStateAndCollapses)
{
    library.fill = FillSite;
    library.online = {{"10", 1}, {"20", 1}, {"S1", 1}};
    Fill();
    HTREEITEM camera = tree.ItemMaps().devices.Find("20");
    ASSERT_NE(camera, nullptr);
    HTREEITEM server = tree.ItemMaps().servers.at(L"S1");
    tree.TreeExpand(camera, true);
    tree.TreeExpand(server, true);

    library.playing["20/0"] = 1;
    library.recording.insert("20/0");
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, "20");
    EXPECT_EQ(tree.At(camera).image, 23);
    EXPECT_TRUE(tree.At(camera).expanded);

    library.online["20"] = 0;
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, "20");
    EXPECT_EQ(tree.At(camera).image, 16);
    EXPECT_FALSE(tree.At(camera).expanded);
    // Purpose 2 draws it on line whatever its state.
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_ALARM, 5, 4, &tree, "20");
    EXPECT_EQ(tree.At(camera).image, 14);

    // Ids that are not in the tree, a null id and a tree without a window change nothing.
    const std::wstring before = tree.Dump();
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, "90");
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, nullptr);
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, nullptr, "20");
    tree.hasWindow = false;
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, "10");
    RefreshServerTreeItem("S1", &tree);
    tree.hasWindow = true;
    EXPECT_EQ(tree.Dump(), before);

    library.serverFails.insert("S1");
    library.online["S1"] = 0;
    RefreshServerTreeItem("S1", &tree);
    EXPECT_EQ(tree.At(server).image, 17);
    EXPECT_TRUE(tree.At(server).expanded);
    library.serverFails.clear();
    RefreshServerTreeItem("S1", &tree);
    EXPECT_EQ(tree.At(server).image, 18);
    EXPECT_FALSE(tree.At(server).expanded);
}

// A tree nobody searches leaves an open department's members to come: each department counts their
// rows, and a device's state changed meanwhile is drawn when they come. Placed for a find or by
// the tree, and over refills of a tree whose departments were placed or never were, the tree is
// the one a whole fill makes.
TEST_F(OrganizationTreeFillTest, MembersLeftForLaterCountTheirRowsAndComeAsTheWholeFillPlacesThem)
{
    FillSiteWithMembersLater();
    const HTREEITEM head = tree.Find({L"Head office"});
    const HTREEITEM branch = tree.Find({L"Head office", L"Branch"});
    const HTREEITEM decoders = tree.Find({L"Decoders"});
    EXPECT_EQ(tree.Dump(), L"Head office:6\n  Branch:6\nDecoders:6\n");
    EXPECT_EQ(tree.rowsLater, (std::map<HTREEITEM, int>{{head, 3}, {branch, 1}, {decoders, 1}}));
    EXPECT_TRUE(tree.At(head).expanded);
    EXPECT_EQ(tree.ItemMaps().devices.Find("20"), nullptr) << "no item yet";

    // The camera goes off line before its department comes: its refresh finds nothing to change.
    library.online["20"] = 0;
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, "20");
    EXPECT_EQ(tree.Dump(), L"Head office:6\n  Branch:6\nDecoders:6\n");

    FakeOrgTree whole;
    OrgTreeFillOptions wholeOptions = options;
    wholeOptions.tree = &whole;
    wholeOptions.membersLater = false;
    auto wholeDump = [&] {
        whole.ItemMaps().Clear();
        FillOrganizationTree(wholeOptions);
        return whole.Dump();
    };

    // A find of the camera's item places its department, after the branch.
    PlaceDepartmentMembersOf(options, cache.FindDevice("20"));
    EXPECT_EQ(tree.rowsLater.count(head), 0u);
    EXPECT_EQ(tree.ItemMaps().devices.Find("20"), tree.Find({L"Head office", L"Car park"}));
    EXPECT_EQ(tree.At(tree.ItemMaps().devices.Find("20")).image, 16) << "drawn off line";
    PlaceDepartmentMembersOf(options, cache.FindDevice("20"));  // placed once
    PlaceDepartmentMembers(options, branch);
    PlaceDepartmentMembers(options, decoders);
    EXPECT_TRUE(tree.ItemMaps().departmentsLater.empty());
    EXPECT_EQ(tree.Dump(), wholeDump());
    EXPECT_EQ(tree.ItemMaps().servers.at(L"S1"), tree.Find({L"Head office", L"Storage"}));

    // A refill takes the placed members again; the next, over departments never placed, counts them.
    Fill();
    EXPECT_EQ(tree.Dump(), wholeDump());
    EXPECT_TRUE(tree.rowsLater.empty());
    tree.TreeDelete(head);
    tree.TreeDelete(decoders);
    Fill();
    Fill();
    EXPECT_EQ(tree.Dump(), L"Head office:6\n  Branch:6\nDecoders:6\n");
    EXPECT_EQ(tree.rowsLater.size(), 3u);
    for (const auto& [id, item] : std::vector(tree.ItemMaps().departmentsLater))
        PlaceDepartmentMembers(options, item);
    EXPECT_EQ(tree.Dump(), wholeDump());
    EXPECT_TRUE(tree.rowsLater.empty());
}

// An owner that walks the devices itself counts them by DeviceShownInTree, and its count stands for
// the fill's: the rows to come are the fill's own, a department it did not count (-1) the fill
// counts, and whatever it gives is taken (a fill that walked anyway would not show a wrong count).
TEST_F(OrganizationTreeFillTest, DevicesCountedByTheTreesOwnerStandForTheFillsCount)
{
    FillSiteWithMembersLater();
    // By department id: each case's tree has items of its own.
    auto rowsLater = [](FakeOrgTree& filled) {
        std::map<int, int> rows;
        for (const auto& [item, count] : filled.rowsLater)
            rows[static_cast<CFLDepartment*>(filled.TreeNode(item))->departmentId] = count;
        return rows;
    };
    const std::map<int, int> own = rowsLater(tree);
    ASSERT_EQ(own, (std::map<int, int>{{1, 3}, {5, 1}, {2, 1}}));
    auto shown = [&](const CFLDepartment* department) {
        int count = 0;
        for (CFLDevice* device : DevicesOf(const_cast<CFLDepartment*>(department)))
            count += DeviceShownInTree(device, options) ? 1 : 0;
        return count;
    };
    struct Case {
        const char* name;
        std::function<int(const CFLDepartment*)> counted;
        std::map<int, int> rows;
    } cases[] = {
        {"the owner's walk", shown, own},
        {"none counted", [](const CFLDepartment*) { return -1; }, own},
        {"one more each", [&](const CFLDepartment* d) { return shown(d) + 1; }, {{1, 4}, {5, 2}, {2, 2}}},
        {"none shown", [](const CFLDepartment*) { return 0; }, {{1, 1}}},  // the server alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOrgTree counted;
        counted.takesRowsLater = true;
        OrgTreeFillOptions countedOptions = options;
        countedOptions.tree = &counted;
        countedOptions.shownDevices = c.counted;
        FillOrganizationTree(countedOptions);
        EXPECT_EQ(rowsLater(counted), c.rows);
    }
}

// The alarm centre counts a department's devices the tree shows by their walk facts: for every
// purpose and kind of tree, the devices the facts show are those the devices themselves show, the
// armed-only tree's too (it reads the device for the arming).
TEST_F(OrganizationTreeFillTest, DevicesShownByTheirWalkFactsAreThoseTheirNodesShow)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        CFLDevice* playbackOnly = Device("10", "DVR", "Playback only", {0, 1}, 100);
        std::memset(playbackOnly->rights.blocks, 0, sizeof playbackOnly->rights.blocks);
        playbackOnly->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][1] = 1;
        site->AddDevice(0, playbackOnly);
        CFLDevice* otherOnly = Device("11", "DVR", "Other only", {0, 1, 2}, 110);
        std::memset(otherOnly->rights.blocks, 0, sizeof otherOnly->rights.blocks);
        otherOnly->rights.blocks[RIGHT_BLOCK_OTHER - 1][2] = 1;
        site->AddDevice(0, otherOnly);
        CFLDevice* inputsOnly = Device("12", "DVR", "Inputs only", {0}, 120);
        std::memset(inputsOnly->rights.blocks, 0, sizeof inputsOnly->rights.blocks);
        AddAlarmInputs(inputsOnly, 2);
        site->AddDevice(0, inputsOnly);
        CFLDevice* nothing = Device("13", "DVR", "Nothing", {0}, 130);
        std::memset(nothing->rights.blocks, 0, sizeof nothing->rights.blocks);
        site->AddDevice(0, nothing);
        CFLDevice* unlisted = Device("14", "DVR", "Unlisted", {0}, 140);
        unlisted->rights.flags[RIGHT_FLAG_LISTED - 1] = 0;
        site->AddDevice(0, unlisted);
        CFLDevice* liveCamera = Device("20", "IPC", "Live camera", {}, 0);
        AddAlarmInputs(liveCamera, 1);
        site->AddDevice(0, liveCamera);
        for (const auto& [id, flag] : {std::pair{"21", RIGHT_FLAG_CAMERA_PLAYBACK}, {"22", RIGHT_FLAG_CAMERA_OTHER}}) {
            CFLDevice* camera = Device(id, "IPC", id, {}, 0);
            camera->rights.flags[RIGHT_FLAG_LIVE - 1] = 0;
            camera->rights.flags[flag - 1] = 1;
            site->AddDevice(0, camera);
        }
        root->AddDepartment(0, site);
    };
    library.armedSources = {"10/1/3/1", "12/1/2/1", "20/0/1/1"};
    cache.Rebuild();
    CFLDepartment* site = cache.FindDepartment(1);
    ASSERT_NE(site, nullptr);
    const std::span<const DeviceWalkFacts> facts = cache.DeviceFactsOf(site);
    ASSERT_EQ(facts.size(), 8u);
    std::set<bool> answers;
    for (int purpose : {ORG_TREE_PURPOSE_LIVE, ORG_TREE_PURPOSE_PLAYBACK, ORG_TREE_PURPOSE_ALARM})
        for (int kinds : {1, 2, 4, 8, 16})
            for (int armedOnly : {-1, 1}) {
                Settings(purpose, kinds, ORG_STREAM_ANY, -1, armedOnly);
                for (const DeviceWalkFacts& device : facts) {
                    const bool shown = DeviceShownInTree(device.device, options);
                    EXPECT_EQ(DeviceShownInTree(device, options), shown)
                        << device.device->deviceId << " purpose " << purpose << " kinds " << kinds << " armed only "
                        << armedOnly;
                    answers.insert(shown);
                }
            }
    EXPECT_EQ(answers.size(), 2u) << "some shown, some not";
    Settings(ORG_TREE_PURPOSE_ALARM, 2, ORG_STREAM_ANY);
    ASSERT_TRUE(DeviceShownInTree(facts[0], options));
    SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0);
    EXPECT_FALSE(DeviceShownInTree(facts[0], options)) << "no tree without the cache";
}

TEST_F(OrganizationTreeFillTest, LongAndMalformedNamesAreShownSafely)
{
    library.fill = [](CFLOrganization* root) {
        CFLDepartment* site = Department(1, "Site");
        CFLDevice* device = Device("10", "DVR", "x", {0}, 100);
        std::memset(device->name, 'A', sizeof device->name);  // no terminator in the field
        device->name[0] = static_cast<char>(0xC3);              // a cut UTF-8 sequence
        site->AddDevice(0, device);
        root->AddDepartment(0, site);
    };
    library.online = {{"10", 1}};
    Fill();
    HTREEITEM item = tree.ItemMaps().devices.Find("10");
    ASSERT_NE(item, nullptr);
    const std::wstring text = tree.TreeText(item);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(text.substr(1), std::wstring(31, L'A'));
}

}  // namespace
