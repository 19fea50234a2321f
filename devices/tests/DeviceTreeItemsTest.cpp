#include <cstring>

#include "devices/DeviceTreeItems.h"
#include "devices/tests/OrgTreeFixture.h"
#include "model/FLChannel.h"

namespace {

// A recorder with three live channels and two alarm inputs, a camera and a server.
void ItemsSite(CFLOrganization* root)
{
    CFLDepartment* site = Department(1, "Site");
    CFLDevice* recorder = Device("10", "DVR", "Recorder", {0, 1, 2}, 100);
    auto* input = new CFLAlarm();
    input->number = 1;
    recorder->AddAlarm(1, input);
    site->AddDevice(0, recorder);
    site->AddDevice(0, Device("20", "IPC", "Camera", {0}, 200));
    site->AddServer(0, Server("S1", "Storage", {0}));
    root->AddDepartment(0, site);
}

class DeviceTreeItemsTest : public OrgTreeFixture {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        library.fill = ItemsSite;
        library.online = {{"10", 1}, {"20", 1}, {"S1", 1}};
        Fill();
    }

    LogicCommand Record(const char* deviceId, int channel, int result)
    {
        LogicCommand record;
        std::memset(&record, 0, sizeof record);
        std::strcpy(record.deviceId, deviceId);
        record.channel = channel;
        record.value = result;
        return record;
    }
};

TEST_F(DeviceTreeItemsTest, ChannelsAndAlarmInputsAreFoundByNumberThroughTheMaps)
{
    CFLDevice* recorder = cache.FindDevice("10");
    EXPECT_EQ(FindChannelItem(tree, recorder, 2, FL_NODE_CHANNEL), ChannelItem(102));
    EXPECT_EQ(FindChannelItem(tree, recorder, 7, FL_NODE_CHANNEL), nullptr);
    EXPECT_EQ(FindChannelItem(tree, nullptr, 0, FL_NODE_CHANNEL), nullptr);
    // Alarm inputs are looked up as "device|number"; this tree does not list them.
    EXPECT_EQ(FindChannelItem(tree, recorder, 1, FL_NODE_ALARM), nullptr);
    const auto fake = reinterpret_cast<HTREEITEM>(std::uintptr_t{77});
    tree.ItemMaps().alarmInputs[L"10|1"] = fake;
    EXPECT_EQ(FindChannelItem(tree, recorder, 1, FL_NODE_ALARM), fake);
    EXPECT_EQ(FindChannelItem(tree, recorder, 3, FL_NODE_ALARM), nullptr);  // no such input
}

HTREEITEM Item(std::uintptr_t n)
{
    return reinterpret_cast<HTREEITEM>(n);
}

TEST(OrgTreeChannelItemMap, TheLastItemSetForAnIdIsFoundWhetherSetBeforeOrAfterALookUp)
{
    OrgTreeChannelItemMap map;
    for (auto [id, item] : {std::pair{30, 1}, {10, 2}, {20, 3}, {10, 4}, {-5, 5}})
        map.Set(id, Item(item));
    EXPECT_EQ(map.Find(10), Item(4));
    EXPECT_EQ(map.Find(20), Item(3));
    EXPECT_EQ(map.Find(30), Item(1));
    EXPECT_EQ(map.Find(-5), Item(5));
    EXPECT_EQ(map.Find(15), nullptr);
    EXPECT_EQ(map.Find(31), nullptr);

    map.Set(20, Item(6));
    map.Set(5, Item(7));
    EXPECT_EQ(map.Find(20), Item(6));
    EXPECT_EQ(map.Find(5), Item(7));
    EXPECT_EQ(map.Find(10), Item(4));

    // Three refills without a clear and without a look-up between them, as a hidden tree may have.
    auto refillThreeTimes = [&] {
        for (int fill = 1; fill <= 3; ++fill)
            for (int id = 0; id < 10000; ++id)
                map.Set(id * 7 % 10000, Item(fill * 100000 + id * 7 % 10000));
        for (int id : {0, 1, 5, 20, 4095, 4096, 9999})
            EXPECT_EQ(map.Find(id), Item(300000 + id)) << id;
    };
    refillThreeTimes();
    EXPECT_EQ(map.Find(30), Item(300030));
    EXPECT_EQ(map.Find(-5), Item(5));

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find(10), nullptr);

    // The same after a first fill's room was reserved for one fill's entries.
    map.reserve(10000);
    refillThreeTimes();
    EXPECT_EQ(map.Find(-5), nullptr);
}

// The windows keep a channel as its id's text (history, playback's jump): only that text finds it.
TEST_F(DeviceTreeItemsTest, AChannelKeyTextFindsItsChannelOnlyWhenItIsTheIdsOwnDecimal)
{
    const struct {
        const wchar_t* key;
        bool found;
    } cases[] = {
        {L"101", true},   {L"0101", false}, {L"+101", false}, {L"101 ", false},        {L" 101", false},
        {L"101x", false}, {L"", false},     {L"-101", false}, {L"99999999999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindItemByKey(tree.ItemMaps().channels, c.key), c.found ? ChannelItem(101) : nullptr)
            << std::string(c.key, c.key + std::wcslen(c.key));
}

TEST_F(DeviceTreeItemsTest, RefreshAllFollowsStatesNamesAndRights)
{
    HTREEITEM camera = DeviceItem(L"20");
    HTREEITEM recorder = DeviceItem(L"10");
    tree.TreeExpand(camera, true);
    tree.TreeExpand(recorder, true);
    library.playing["20/0"] = 1;
    library.recording.insert("20/0");
    library.online["10"] = 0;
    cache.FindDevice("20")->name[0] = 'K';  // renamed without a rebuild

    RefreshAllDeviceTreeItems(&tree, ORG_TREE_PURPOSE_LIVE, 5);
    EXPECT_EQ(Image(camera), 23);
    EXPECT_EQ(tree.TreeText(camera), L"Kamera");
    EXPECT_TRUE(tree.At(camera).expanded);
    EXPECT_EQ(Image(recorder), 1);
    EXPECT_FALSE(tree.At(recorder).expanded);

    // Purpose 2 draws the camera on line and without marks, whatever its state.
    library.online["20"] = 0;
    RefreshAllDeviceTreeItems(&tree, ORG_TREE_PURPOSE_ALARM, 5);
    EXPECT_EQ(Image(camera), 14);

    // An on-line device without the live-view right is collapsed too.
    tree.TreeExpand(recorder, true);
    library.online["10"] = 1;
    cache.FindDevice("10")->rights.flags[RIGHT_FLAG_LIVE - 1] = 0;
    RefreshAllDeviceTreeItems(&tree, ORG_TREE_PURPOSE_LIVE, 5);
    EXPECT_EQ(Image(recorder), 0);
    EXPECT_FALSE(tree.At(recorder).expanded);

    HTREEITEM server = tree.ItemMaps().servers.at(L"S1");
    tree.TreeExpand(server, true);
    library.online["S1"] = 0;
    RefreshAllServerTreeItems(&tree);
    EXPECT_EQ(Image(server), 18);
    EXPECT_FALSE(tree.At(server).expanded);
}

// Whole lines: the tip breaks them at spaces, never inside a word.
TEST(DeviceInfoTip, HoldsFiveWholeLinesWithTheTranslatedMaker)
{
    CFLDevice device;
    std::strcpy(device.address, "10.0.0.8");  // "IP:10.0.0.8" is 11 characters wide
    std::strcpy(device.name, "Gate");
    std::strcpy(device.description, "North gate camera here");
    std::strcpy(device.deviceType, "IPC");
    std::strcpy(device.protocol, "hik");
    TranslateFunc translate = [](const std::wstring& key) { return key == L"hik" ? std::wstring(L"Maker H") : key; };
    EXPECT_EQ(BuildDeviceInfoTip(device, translate),
              L"IP:10.0.0.8\r\nTitle:Gate\r\nManuFac:Maker H\r\nDev Desc:North gate camera here\r\nDev Type:IPC");

    std::strcpy(device.protocol, "hikvision");
    EXPECT_EQ(BuildDeviceInfoTip(device, translate),
              L"IP:10.0.0.8\r\nTitle:Gate\r\n\r\nDev Desc:North gate camera here\r\nDev Type:IPC");
}

TEST_F(DeviceTreeItemsTest, ExpansionNeedsAnOnlineDeviceAndTheRight)
{
    CFLDevice* recorder = cache.FindDevice("10");
    CFLChannel* channel = cache.FindDeviceChannel(recorder, 1);
    EXPECT_TRUE(MayExpandOrgTreeItem(recorder));
    EXPECT_TRUE(MayExpandOrgTreeItem(channel));
    EXPECT_TRUE(MayExpandOrgTreeItem(cache.FindServer("S1")));
    EXPECT_TRUE(MayExpandOrgTreeItem(cache.FindDepartment(1)));

    recorder->rights.blocks[RIGHT_BLOCK_LIVE - 1][1] = 0;
    EXPECT_FALSE(MayExpandOrgTreeItem(channel));
    library.online["10"] = 0;
    library.online["S1"] = 0;
    EXPECT_FALSE(MayExpandOrgTreeItem(recorder));
    EXPECT_FALSE(MayExpandOrgTreeItem(cache.FindServer("S1")));
    EXPECT_TRUE(MayExpandOrgTreeItem(cache.FindDepartment(1)));
}

TEST_F(DeviceTreeItemsTest, DeviceKeepsTheRecordingMarkUntilItsLastChannelStops)
{
    HTREEITEM recorder = DeviceItem(L"10");
    library.recording = {"10/0", "10/1"};
    ShowRecordStarted(tree, "10", 0);
    ShowRecordStarted(tree, "10", 1);
    EXPECT_EQ(Image(recorder), 32);
    EXPECT_EQ(Image(ChannelItem(100)), 24);
    EXPECT_EQ(Image(ChannelItem(101)), 24);

    library.recording.erase("10/0");
    ShowRecordStopped(tree, "10", 0);
    EXPECT_EQ(Image(ChannelItem(100)), 2);
    EXPECT_EQ(Image(recorder), 32);

    // A record plan still records channel 1: its stop report leaves the mark.
    ShowRecordStopped(tree, "10", 1);
    EXPECT_EQ(Image(ChannelItem(101)), 24);

    library.recording.clear();
    library.playing["10/1"] = 1;
    ShowRecordStopped(tree, "10", 1);
    EXPECT_EQ(Image(ChannelItem(101)), 3);
    EXPECT_EQ(Image(recorder), 0);

    // A camera is its own channel: the device item takes the mark.
    ShowRecordStarted(tree, "20", 5);
    EXPECT_EQ(Image(DeviceItem(L"20")), 22);
    ShowRecordStarted(tree, "unknown", 0);
    ShowRecordStopped(tree, nullptr, 0);
}

TEST_F(DeviceTreeItemsTest, PlayingMarksFollowOpenAndCloseResults)
{
    library.recording.insert("10/2");
    ShowVideoOpened(tree, Record("10", 2, 0));
    EXPECT_EQ(Image(ChannelItem(102)), 25);
    ShowVideoOpened(tree, Record("10", 1, -5));  // a failed open changes nothing
    EXPECT_EQ(Image(ChannelItem(101)), 2);
    ShowVideoClosed(tree, Record("10", 2, 0));
    EXPECT_EQ(Image(ChannelItem(102)), 24);

    ShowVideoOpened(tree, Record("20", 0, 0));
    EXPECT_EQ(Image(ChannelItem(200)), 3);

    // Records naming nothing of the tree, or with a device id filling its whole field, are ignored.
    LogicCommand hostile = Record("10", 2, 0);
    std::memset(hostile.deviceId, 'A', sizeof hostile.deviceId);
    ShowVideoOpened(tree, hostile);
    ShowVideoClosed(tree, Record("99", 0, 0));
    ShowVideoClosed(tree, Record("10", -1, 0));
    EXPECT_EQ(Image(ChannelItem(102)), 24);
}

}  // namespace
