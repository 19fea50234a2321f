/*
 * Checks COrganizationCache against a fake device-logic library. A test gives FakeSource a fill
 * function that builds a tree, calls Rebuild or the notice and copy-ahead calls, and then compares
 * the cache's lookups, parents, stream answers and copies with what that tree holds. FillSite
 * builds the small site with known ids, while FillShape generates large ones that are judged by
 * Walked, a plain walk of the same tree. The fill function must be set before the rebuild that is
 * to use it, and node pointers must be looked up again after a rebuild that brought a changed
 * tree. Some rebuilds and copies run on other threads, so state shared with a fill function is
 * locked or atomic there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"

namespace {

// The entry is zeroed first, so fields without a parameter here read as 0, and a device id longer
// than its field is cut off and still terminated.
LogicStreamInfo Stream(const char* deviceId, int channel, int windowId, int state, int purposeMask)
{
    LogicStreamInfo info{};
    std::snprintf(info.deviceId, sizeof info.deviceId, "%s", deviceId);
    info.channel = channel;
    info.windowId = windowId;
    info.state = state;
    info.purposeMask = purposeMask;
    return info;
}

// The device-logic library as the cache sees it: a tree it builds on request, online states,
// and stream lists handed out in NewMemory blocks.
class FakeSource : public IOrganizationSource {
public:
    bool IsReady() override { return ready; }
    // Counts the call before filling, so a call that leaves the tree empty is counted too. It
    // answers 0 even then, which means that the -1 Rebuild gives for an empty tree comes from the
    // tree and not from this result.
    int CopyOrganization(CFLOrganization* root) override
    {
        ++copies;
        if (fill)
            fill(root);
        return 0;
    }
    int GetDeviceOnlineState(const char* id, int* state) override { return Online(id, state); }
    int GetServerOnlineState(const char* id, int* state) override { return Online(id, state); }
    int GetAlarmHostOnlineState(const char* id, int* state) override { return Online(id, state); }
    // iDms states share the map with the other kinds under the key "id/channel". Channel -1 stands
    // for the node itself, so "I-1/-1" is the state of node I-1 and "I-1/3" that of its channel 3.
    int GetIdmsOnlineState(const char* id, int channel, int* state) override
    {
        return Online((std::string(id) + "/" + std::to_string(channel)).c_str(), state);
    }
    // Asking for an unknown window adds an empty list for it to the map, and Hand turns an empty
    // list into -1.
    int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) override
    {
        return Hand(windowStreams[windowId], list, count);
    }
    // The third parameter is ignored: a query gets the channel's whole list whatever it asks for
    // there, so any narrowing by purpose that a test sees is the cache's work.
    int GetChannelStreams(const char* deviceId, int channel, int, LogicStreamInfo** list, int* count) override
    {
        return Hand(channelStreams[std::string(deviceId) + "/" + std::to_string(channel)], list, count);
    }
    // Joins the channel lists in the order of their "device/channel" keys. Streams that a test put
    // under a window are not among them.
    int GetAllStreams(LogicStreamInfo** list, int* count) override
    {
        std::vector<LogicStreamInfo> all;
        for (const auto& [key, streams] : channelStreams)
            all.insert(all.end(), streams.begin(), streams.end());
        return Hand(all, list, count);
    }
    // Channel 1 records and no other does, whatever the device. The expected recording answers
    // rest on this.
    int GetRecordState(const char*, int channel, int) override { return channel == 1 ? 1 : 0; }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    // Accepts any channel, so a refusal seen by a test was made by the cache. The device id is not
    // kept in lastMark.
    int SetChannelMarkTime(const char*, int channel, int flag, std::int64_t time) override
    {
        lastMark = {channel, flag, time};
        return 0;
    }

    bool ready = true;
    // May run on a thread the cache started, so a function that shares data with the test thread
    // must lock it. When it is null the tree stays as it was handed over.
    std::function<void(CFLOrganization*)> fill;
    // Ids, or "id/channel" keys for iDms, with their state. One that is not listed is offline.
    std::map<std::string, int> online;
    std::map<int, std::vector<LogicStreamInfo>> windowStreams;
    std::map<std::string, std::vector<LogicStreamInfo>> channelStreams;
    std::tuple<int, int, std::int64_t> lastMark{};
    // Atomic because a copy made ahead is counted on another thread while the test thread reads
    // the number.
    std::atomic<int> copies{0};

private:
    // The call succeeds for unknown ids too, with state 0, so unknown and offline look the same to
    // the cache. The id becomes a std::string for the search, so a null pointer must be stopped
    // before it gets here.
    int Online(const char* id, int* state)
    {
        auto it = online.find(id);
        *state = it == online.end() ? 0 : it->second;
        return 0;
    }
    // Hands out a NewMemory block that the caller has to release. The block is requested for an
    // empty list as well, although the result is then -1, so a caller cannot skip the release just
    // because the call failed.
    static int Hand(const std::vector<LogicStreamInfo>& streams, LogicStreamInfo** list, int* count)
    {
        *count = static_cast<int>(streams.size());
        *list = static_cast<LogicStreamInfo*>(NewMemory(static_cast<int>(streams.size() * sizeof(LogicStreamInfo))));
        // An empty vector's data pointer may be null, which must not be passed to memcpy even for
        // zero bytes.
        if (!streams.empty())
            std::memcpy(*list, streams.data(), streams.size() * sizeof(LogicStreamInfo));
        return streams.empty() ? -1 : 0;
    }
};

// Channel ids count up in the order of the list, not of the channel numbers: {2, 0, 5} from 1234
// gives channel 2 the id 1234, channel 0 the id 1235 and channel 5 the id 1236. The channels are
// granted live view one by one. The caller gets a bare pointer and is expected to add the device
// to a tree.
CFLDevice* MakeDevice(const char* id, const char* type, std::initializer_list<int> channelNumbers, int firstChannelId)
{
    auto* device = new CFLDevice();
    std::snprintf(device->deviceId, sizeof device->deviceId, "%s", id);
    std::snprintf(device->deviceType, sizeof device->deviceType, "%s", type);
    std::snprintf(device->name, sizeof device->name, "Device %s", id);
    int channelId = firstChannelId;
    for (int number : channelNumbers) {
        auto* channel = new CFLChannel();
        channel->number = number;
        channel->channelId = channelId++;
        std::snprintf(channel->name, sizeof channel->name, "%s-%d", id, number);
        device->AddChannel(number, channel);
        // The block constants count from 1, hence the - 1. The mask keeps the index between 0 and
        // 31, so a channel number of 32 would share the entry of channel 0.
        device->rights.blocks[RIGHT_BLOCK_LIVE - 1][number & 31] = 1;
    }
    return device;
}

// The id set here is the one the cache finds the department by. It is separate from the first
// argument of AddDepartment, which is 0 throughout these tests.
CFLDepartment* MakeDepartment(int id, const char* name)
{
    auto* department = new CFLDepartment();
    department->departmentId = id;
    std::snprintf(department->name, sizeof department->name, "%s", name);
    return department;
}

// Two departments (one nested), a recorder, a camera with a leading zero in its id, decoders in
// department 2, a server, an alarm host and an iDms node; plus a device straight under the root.
void FillSite(CFLOrganization* root)
{
    CFLDepartment* main = MakeDepartment(1, "Main");
    CFLDepartment* nested = MakeDepartment(7, "Nested");
    // The channel numbers are out of order on purpose of the lookups by number and by id: the
    // first id, 1234, belongs to channel 2.
    nested->AddDevice(0, MakeDevice("100", "DVR", {2, 0, 5}, 1234));
    main->AddDepartment(0, nested);
    CFLDevice* camera = MakeDevice("0012", "IPC", {0}, 500);
    // MakeDevice grants live view per channel; the camera gets the device-wide flag on top of
    // that.
    camera->rights.flags[RIGHT_FLAG_LIVE - 1] = 1;
    main->AddDevice(0, camera);
    main->AddDevice(0, MakeDevice("200", "DVR", {1, 3}, 600));
    auto* server = new CFLServer();
    std::strcpy(server->serverId, "S-1");
    main->AddServer(0, server);
    auto* host = new CFLAlarmHost();
    std::strcpy(host->hostId, "H-1");
    auto* zone = new CFLHostChannel();
    zone->number = 4;
    zone->channelId = 900;
    host->AddChannel(4, zone);
    main->AddAlarmHost(0, host);
    auto* idms = new CFLiDms();
    std::strcpy(idms->idmsId, "I-1");
    auto* idmsChannel = new CFLiDmsChannel();
    idmsChannel->number = 3;
    std::strcpy(idmsChannel->channelIdText, "I-1-3");
    idms->AddChannel(3, idmsChannel);
    main->AddIDms(0, idms);
    root->AddDepartment(0, main);

    // Department id 2 is what GetDecoderDevices goes by. Its devices have no channels, which also
    // gives the channel counts two entries of 0, and they are added with 31 before 30 so that the
    // order of adding is not the order of ids.
    CFLDepartment* decoders = MakeDepartment(2, "Decoders");
    decoders->AddDevice(0, MakeDevice("31", "NVD", {}, 0));
    decoders->AddDevice(0, MakeDevice("30", "NVD", {}, 0));
    root->AddDepartment(0, decoders);

    // Neither this device nor its channel 9999 may turn up in a lookup, a count or a list of the
    // cache.
    root->AddDevice(0, MakeDevice("999", "DVR", {0}, 9999));
}

class OrganizationCacheTest : public ::testing::Test {
protected:
    // Tests that need another tree replace this function before their first Rebuild. That is early
    // enough because constructing the cache copies nothing.
    void SetUp() override { source.fill = FillSite; }

    // Declared before the cache, which holds a pointer to it: members are destroyed in reverse
    // order, so the source outlives the cache.
    FakeSource source;
    COrganizationCache cache{&source};
};

// A lookup on a cache that was never rebuilt has to answer "nothing" by itself. The copy count at
// the end shows that no lookup went to the library to fill the tree.
TEST_F(OrganizationCacheTest, EverythingIsEmptyBeforeTheFirstRebuild)
{
    EXPECT_EQ(cache.FindDevice("100"), nullptr);
    EXPECT_EQ(cache.FindChannelById(1234), nullptr);
    EXPECT_EQ(cache.FindDepartment(1), nullptr);
    EXPECT_EQ(cache.FindServer("S-1"), nullptr);
    // Starts at -1 so that the 0 expected below proves that the call wrote it.
    int count = -1;
    cache.GetServerList(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(source.copies, 0);
}

TEST_F(OrganizationCacheTest, RebuildIndexesEveryNodeUnderTheDepartments)
{
    EXPECT_EQ(cache.Rebuild(), 0);
    CFLDevice* recorder = cache.FindDevice("100");
    ASSERT_NE(recorder, nullptr);
    // The parent is the department that directly holds the recorder, the nested 7, and not
    // department 1 above it.
    EXPECT_EQ(cache.GetParentNode(recorder), cache.FindDepartment(7));
    EXPECT_EQ(cache.FindChannelById(1234), cache.FindDeviceChannel(recorder, 2));
    EXPECT_EQ(cache.GetParentNode(cache.FindChannelById(1235)), recorder);
    EXPECT_EQ(cache.FindDeviceChannel(recorder, 5)->channelId, 1236);
    EXPECT_EQ(cache.FindDeviceChannel(recorder, 9), nullptr);
    EXPECT_EQ(cache.FindDeviceChannel(nullptr, 0), nullptr);
    EXPECT_STREQ(cache.FindDepartment(7)->name, "Nested");
    CFLAlarmHost* host = cache.FindAlarmHost("H-1");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(cache.FindHostChannel(host, 4)->channelId, 900);
    EXPECT_EQ(cache.GetParentNode(cache.FindHostChannel(host, 4)), host);
    CFLiDms* idms = cache.FindIDms("I-1");
    ASSERT_NE(idms, nullptr);
    EXPECT_STREQ(cache.FindIDmsChannel(idms, 3)->channelIdText, "I-1-3");
    EXPECT_NE(cache.FindServer("S-1"), nullptr);
    // A mere beginning of an existing id must not match.
    EXPECT_EQ(cache.FindServer("S-"), nullptr);
    // A device straight under the root is neither indexed nor found.
    EXPECT_EQ(cache.FindDevice("999"), nullptr);
    EXPECT_EQ(cache.FindChannelById(9999), nullptr);

    // A rebuild starts from a fresh copy of the library's tree.
    source.fill = nullptr;
    // The empty copy is reported as -1 and still replaces the old tree: the devices found a moment
    // ago are gone.
    EXPECT_EQ(cache.Rebuild(), -1);
    EXPECT_EQ(cache.FindDevice("100"), nullptr);
}

TEST_F(OrganizationCacheTest, IdTextsAreMatchedExactly)
{
    cache.Rebuild();
    EXPECT_NE(cache.FindDevice("0012"), nullptr);
    EXPECT_EQ(cache.FindDevice("12"), nullptr);

    CFLXmlNode* parent = nullptr;
    CFLXmlNode* node = nullptr;
    // The result 1 means found. The id is compared as text, so the leading zeros count, and the
    // parent comes back together with the node.
    ASSERT_EQ(cache.FindNodeAndParent("0012", FL_NODE_DEVICE, &parent, &node), 1);
    EXPECT_EQ(node, cache.FindDevice("0012"));
    EXPECT_EQ(parent, cache.FindDepartment(1));
    ASSERT_EQ(cache.FindNodeAndParent("1234", FL_NODE_CHANNEL, &parent, &node), 1);
    EXPECT_EQ(parent, cache.FindDevice("100"));
    // Any other type: the device of that id first, then the channel of that channel id.
    ASSERT_EQ(cache.FindNodeAndParent("500", 0, &parent, &node), 1);
    EXPECT_EQ(node, cache.FindChannelById(500));
    ASSERT_EQ(cache.FindNodeAndParent("100", 0, &parent, &node), 1);
    EXPECT_EQ(node, cache.FindDevice("100"));

    // An address that is only compared, never followed. Texts that are not a positive number are
    // refused before the outputs are written, so both pointers must still hold this marker.
    auto* untouched = reinterpret_cast<CFLXmlNode*>(0x1);
    for (const char* bad : {"0", "abc", "-4", ""}) {
        parent = node = untouched;
        EXPECT_EQ(cache.FindNodeAndParent(bad, FL_NODE_DEVICE, &parent, &node), -1) << bad;
        EXPECT_EQ(parent, untouched);
        EXPECT_EQ(node, untouched);
    }
    EXPECT_EQ(cache.FindNodeAndParent(nullptr, FL_NODE_DEVICE, &parent, &node), -1);
    // A well-formed id that no device has also gives -1, but here the node ends up null, where the
    // malformed ids above left it alone.
    EXPECT_EQ(cache.FindNodeAndParent("77", FL_NODE_DEVICE, &parent, &node), -1);
    EXPECT_EQ(node, nullptr);
}

// Ids repeated across departments (a damaged site): the node listed last is the one found by its id
// and by its channels' ids, with its own department as its parent, as the indexes always kept it.
TEST_F(OrganizationCacheTest, ARepeatedIdFindsTheNodeListedLast)
{
    // The first device's channels get the ids 700 and 701 and the second device's only channel
    // gets 701 again. So device 100 and channel 701 are both contested and go to the second
    // department, while 700 exists once and must still be found under the first device.
    source.fill = [](CFLOrganization* root) {
        CFLDepartment* first = MakeDepartment(1, "First");
        first->AddDevice(0, MakeDevice("100", "DVR", {0, 1}, 700));
        root->AddDepartment(0, first);
        CFLDepartment* second = MakeDepartment(3, "Second");
        second->AddDevice(0, MakeDevice("100", "DVR", {4}, 701));
        root->AddDepartment(0, second);
    };
    cache.Rebuild();
    CFLDevice* found = cache.FindDevice("100");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(cache.GetParentNode(found), cache.FindDepartment(3));
    EXPECT_EQ(cache.GetParentNode(cache.FindChannelById(701)), found);
    EXPECT_EQ(cache.FindChannelById(701)->number, 4);
    CFLXmlNode* parent = nullptr;
    CFLXmlNode* node = nullptr;
    ASSERT_EQ(cache.FindNodeAndParent("700", FL_NODE_CHANNEL, &parent, &node), 1);
    EXPECT_NE(parent, found) << "the first device's channel keeps its own device";
    std::vector<DeviceChannelCount> counts;
    cache.ListDeviceChannelCounts(counts);
    // The two devices share one id and so make one entry, with the single channel of the device
    // listed last rather than the two of the first or three in all.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].channelCount, 1);
}

// Servers take the slots in the order the walk meets them, also where a large site's departments
// are indexed on two threads.
TEST_F(OrganizationCacheTest, TheThirtyThirdServerIsDroppedAndLogged)
{
    const struct {
        const char* name;
        int departments;  // top-level, the servers spread over them in turn of their numbers
        int devicesEach;
    } sites[] = {{"one department", 1, 0}, {"two large departments", 2, 1500}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.name);
        source.fill = [&site](CFLOrganization* root) {
            for (int d = 0; d < site.departments; ++d) {
                CFLDepartment* department = MakeDepartment(1 + d, "Servers");
                for (int i = 1; i <= 33; ++i) {
                    // Spreads the servers in rising order, so that walking the departments meets
                    // them as S1 to S33. With two departments (i - 1) * 2 / 33 is 0 up to i = 17
                    // and 1 from i = 18, which gives 17 servers and then 16; with one department
                    // it is always 0.
                    if ((i - 1) * site.departments / 33 != d)
                        continue;
                    auto* server = new CFLServer();
                    std::snprintf(server->serverId, sizeof server->serverId, "S%d", i);
                    department->AddServer(0, server);
                }
                // Ids start at 0 in the first department and at 10000 in the second. With 1500
                // devices each, neither device ids nor channel ids meet.
                for (int i = 0; i < site.devicesEach; ++i)
                    department->AddDevice(0,
                                          MakeDevice(std::to_string(d * 10000 + i).c_str(), "IPC", {0}, d * 10000 + i));
                root->AddDepartment(0, department);
            }
        };
        // The capture surrounds just the rebuild, so a mention of S33 in the text comes from the
        // server being dropped.
        testing::internal::CaptureStderr();
        cache.Rebuild();
        std::string log = testing::internal::GetCapturedStderr();
        int count = 0;
        CFLServer** slots = cache.GetServerList(&count);
        // Stops the test on a wrong count, since the loop below follows that many slot pointers.
        ASSERT_EQ(count, 32);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::string(slots[i]->serverId), "S" + std::to_string(i + 1));
        EXPECT_NE(cache.FindServer("S32"), nullptr);
        EXPECT_EQ(cache.FindServer("S33"), nullptr);
        EXPECT_NE(log.find("S33"), std::string::npos);
    }
}

TEST_F(OrganizationCacheTest, DecoderDevicesComeFromDepartmentTwo)
{
    source.fill = [](CFLOrganization* root) { root->AddDepartment(0, MakeDepartment(1, "Only")); };
    cache.Rebuild();
    std::map<int, std::string> decoders;
    // A site without department 2 gives -1, which is different from a count of 0.
    EXPECT_EQ(cache.GetDecoderDevices(decoders), -1);

    source.fill = FillSite;
    cache.Rebuild();
    // The result is the number of decoders, and the map is keyed by the device id read as a
    // number.
    EXPECT_EQ(cache.GetDecoderDevices(decoders), 2);
    EXPECT_EQ(decoders, (std::map<int, std::string>{{30, "Device 30"}, {31, "Device 31"}}));
}

TEST_F(OrganizationCacheTest, OnlineStatesNeedTheLibraryReady)
{
    cache.Rebuild();
    // Device 200 and channel 3 of the iDms node are left out, so they read as offline even while
    // the library is ready.
    source.online = {{"100", 1}, {"S-1", 1}, {"H-1", 1}, {"I-1/-1", 1}};
    const struct {
        const char* query;
        std::function<int()> state;
        int ready;  // the library ready; 0 whenever it is not
    } cases[] = {
        {"device 100", [&] { return cache.GetDeviceState("100"); }, 1},
        {"device 200", [&] { return cache.GetDeviceState("200"); }, 0},
        {"no device", [&] { return cache.GetDeviceState(nullptr); }, 0},
        {"server", [&] { return cache.GetServerState("S-1"); }, 1},
        {"alarm host", [&] { return cache.GetAlarmHostState("H-1"); }, 1},
        {"iDms node", [&] { return cache.GetIDmsState("I-1", -1); }, 1},
        {"iDms channel", [&] { return cache.GetIDmsState("I-1", 3); }, 0},
    };
    // The online map stays the same in both rounds. The zeros of the second round can therefore
    // only come from the cache heeding IsReady.
    for (bool ready : {true, false}) {
        source.ready = ready;
        for (const auto& c : cases)
            EXPECT_EQ(c.state(), ready ? c.ready : 0) << c.query << (ready ? ", ready" : ", not ready");
    }
}

// A window's channel list keeps a camera by its own number (the id text, leading zeros dropped) and
// a recorder's channel by the channel's id.
TEST_F(OrganizationCacheTest, AStreamIsKeptByItsCamerasNumberOrItsChannelsId)
{
    ASSERT_EQ(cache.Rebuild(), 0);
    struct Case {
        const char* deviceId;
        int channel;
        bool found;
        std::uint32_t id;
        bool camera;
    };
    // Camera 0012 has just a channel 0, yet a stream for its channel 7 is found: for a camera the
    // channel is not looked up, the key is 12 and the channel pointer is null. For recorder 100
    // the channel must exist, so 5 gives its id 1236 and 9 is not found. Device 777 does not
    // exist.
    for (const Case& c : {Case{"0012", 7, true, 12, true}, Case{"100", 5, true, 1236, false},
                          Case{"100", 9, false, 0, false}, Case{"777", 0, false, 0, false}}) {
        SCOPED_TRACE(std::string(c.deviceId) + "/" + std::to_string(c.channel));
        StreamChannelKey key;
        ASSERT_EQ(cache.FindStreamChannel(Stream(c.deviceId, c.channel, 1, 1, 1), key), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(key.id, c.id);
        EXPECT_EQ(key.device, cache.FindDevice(c.deviceId));
        EXPECT_EQ(key.channel == nullptr, c.camera);
    }
}

TEST_F(OrganizationCacheTest, StreamQueriesPickTheRightEntryAndFreeTheLists)
{
    // The last three arguments are window, state and purpose mask. Purpose 1 matches the second
    // entry (mask 1, state 1) and the third (mask 5, which is 4 + 1, state 2), and the higher
    // state, 2, is the answer. ORG_STREAM_ANY gives 3, so the last entry with its state 7 is not
    // the one picked. With no match the answer is 0.
    source.channelStreams["100/2"] = {Stream("100", 2, 1, 3, 4), Stream("100", 2, 2, 1, 1), Stream("100", 2, 3, 2, 5),
                                      Stream("100", 2, 4, 7, 8)};
    EXPECT_EQ(cache.GetChannelStreamState(ORG_STREAM_ANY, 2, "100"), 3);
    EXPECT_EQ(cache.GetChannelStreamState(1, 2, "100"), 2);
    EXPECT_EQ(cache.GetChannelStreamState(16, 2, "100"), 0);
    EXPECT_EQ(cache.GetChannelStreamState(ORG_STREAM_ANY, 9, "100"), 0);

    // The first stream of the window has state 0 and must be passed over for the second, although
    // it is listed earlier.
    source.windowStreams[77] = {Stream("100", 0, 77, 0, 1), Stream("200", 3, 77, 1, 1)};
    LogicStreamInfo active{};
    EXPECT_EQ(cache.GetWindowActiveStream(77, &active), 0);
    EXPECT_STREQ(active.deviceId, "200");
    EXPECT_EQ(active.channel, 3);
    EXPECT_EQ(cache.GetWindowActiveStream(78, &active), -1);

    std::vector<LogicStreamInfo> streams;
    EXPECT_EQ(cache.GetWindowStreams(77, streams), 0);
    EXPECT_EQ(streams.size(), 2u);
    EXPECT_EQ(cache.GetWindowStreams(78, streams), -1);
    EXPECT_EQ(cache.GetChannelStreams("100", 2, 1, streams), 0);
    // The lists are appended to what the vector already holds: 2 streams of the window, nothing
    // from the failed query for window 78, then 4 of the channel. A caller that wants one list
    // alone has to clear the vector itself.
    EXPECT_EQ(streams.size(), 6u);
    EXPECT_EQ(cache.GetChannelStreams("100", 8, 1, streams), -1);

    EXPECT_EQ(cache.IsChannelRecording(1, "100"), 1);
    EXPECT_EQ(cache.IsChannelRecording(2, "100"), 0);
    // Many channels in one question: each answered as alone, never past the shorter of the two.
    const int asked[] = {2, 1, 0, 1};
    // The 7 marks a place that was not written. Four channels are asked about, so the fifth place
    // keeps it; below, three channels meet two places and just two answers are written.
    std::vector<int> recording(5, 7);
    cache.AreChannelsRecording("100", asked, recording);
    EXPECT_EQ(recording, (std::vector<int>{0, 1, 0, 1, 7}));
    std::vector<int> two(2, 7);
    cache.AreChannelsRecording("100", std::span(asked).subspan(1), two);
    EXPECT_EQ(two, (std::vector<int>{1, 0}));
    // The cache refuses a negative channel on its own, as the fake library would have answered 0.
    EXPECT_EQ(cache.SetChannelMarkTime(-1, "100", 1, 5), -1);
    EXPECT_EQ(cache.SetChannelMarkTime(2, "100", 1, 1'700'000'000), 0);
    EXPECT_EQ(source.lastMark, std::make_tuple(2, 1, std::int64_t{1'700'000'000}));
}

TEST_F(OrganizationCacheTest, OpenableChannelsFollowStateRightsAndLimit)
{
    source.fill = [](CFLOrganization* root) {
        CFLDepartment* department = MakeDepartment(1, "Site");
        department->AddDevice(0, MakeDevice("1", "DVR", {2, 0, 5}, 10));
        department->AddDevice(0, MakeDevice("2", "DVR", {2, 0, 5}, 20));
        CFLDevice* offline = MakeDevice("3", "DVR", {0}, 30);
        // Device 3 is missing from the online list below, which is all that makes it offline.
        department->AddDevice(0, offline);
        CFLDevice* denied = MakeDevice("4", "DVR", {0, 1}, 40);
        // Takes back the live right MakeDevice gave to channel 0, so that channel 1 remains the
        // one that can be opened on device 4.
        denied->rights.blocks[RIGHT_BLOCK_LIVE - 1][0] = 0;
        CFLDevice* camera = MakeDevice("5", "IPC", {0}, 50);
        camera->rights.flags[RIGHT_FLAG_LIVE - 1] = 1;
        CFLDepartment* inner = MakeDepartment(2, "Inner");
        inner->AddDevice(0, denied);
        inner->AddDevice(0, camera);
        department->AddDepartment(0, inner);
        root->AddDepartment(0, department);
    };
    source.online = {{"1", 1}, {"2", 1}, {"4", 1}, {"5", 1}};
    cache.Rebuild();

    // Built after the rebuild because the nodes are pointers into the tree it made. A recorder's
    // channels are expected in the order of their numbers, 0, 2, 5, although they were added as 2,
    // 0, 5. Channel id 22 is the third one of device 2, hence number 5; 30 belongs to the offline
    // device and 40 is the channel without the right.
    const struct {
        const char* what;
        std::vector<CFLXmlNode*> nodes;
        std::vector<std::wstring> ids;
        std::vector<int> channels;
    } cases[] = {
        // Sub-departments come first: device 4 grants only channel 1, camera 5 its channel 0.
        {"a department", {cache.FindDepartment(1)}, {L"4", L"5", L"1", L"1"}, {1, 0, 0, 2}},
        {"two devices, up to the limit",
         {cache.FindDevice("1"), cache.FindDevice("2")},
         {L"1", L"1", L"1", L"2"},
         {0, 2, 5, 0}},
        {"channels: device 2's channel 5, an offline device's, one not granted",
         {cache.FindChannelById(22), cache.FindChannelById(30), cache.FindChannelById(40)},
         {L"2"},
         {5}},
    };
    for (const auto& c : cases) {
        // Both lists are carried on from node to node, so the limit of 4 holds for their whole
        // length and not for one call: device 1 takes three places and leaves one for device 2. An
        // entry of one list belongs to the entry at the same index of the other.
        std::vector<std::wstring> ids;
        std::vector<int> channels;
        for (CFLXmlNode* node : c.nodes)
            cache.CollectOpenableChannels(node, ids, channels, 4);
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(channels, c.channels) << c.what;
    }
}

// Walks to one node of the tree FillSite builds, for the changes below.
CFLDepartment* Main(CFLOrganization* root)
{
    // Relies on FillSite putting "Main" first under the root. A department placed before it would
    // redirect this helper and the three that build on it.
    return root->GetDepartment(root->FirstDepartmentId());
}
CFLDevice* Recorder(CFLOrganization* root)
{
    // The nested department is the first below "Main", and device 100 is the one device in it.
    CFLDepartment* nested = Main(root)->GetDepartment(Main(root)->FirstDepartmentId());
    return nested->GetDevice(nested->FirstDeviceId());
}
CFLAlarmHost* Host(CFLOrganization* root)
{
    return Main(root)->GetAlarmHost(Main(root)->FirstAlarmHostId());
}
CFLiDms* IDms(CFLOrganization* root)
{
    return Main(root)->GetIDms(Main(root)->FirstIDmsId());
}

// Each rebuild in turn, from the site with one change: every indexed device in id order, with the
// channels it has now.
TEST_F(OrganizationCacheTest, ChannelCountsListEveryIndexedDeviceAsTheLastRebuildLeftIt)
{
    using Counts = std::vector<std::pair<std::string, int>>;
    // The expected order is that of the id texts, not of the numbers: "30" comes before "300" and
    // "300" before "31". Device 999, straight under the root, is missing from the lists.
    const struct {
        const char* change;
        std::function<void(CFLOrganization*)> apply;
        Counts counts;
    } cases[] = {
        {"none", [](CFLOrganization*) {}, {{"0012", 1}, {"100", 3}, {"200", 2}, {"30", 0}, {"31", 0}}},
        {"channel added",
         [](CFLOrganization* root) {
             auto* extra = new CFLChannel();
             extra->number = 7;
             Recorder(root)->AddChannel(7, extra);
         },
         {{"0012", 1}, {"100", 4}, {"200", 2}, {"30", 0}, {"31", 0}}},
        {"channel removed",
         [](CFLOrganization* root) {
             // Fetched before the removal, because its number no longer leads to it afterwards.
             // Removing a channel takes it out of the device, and the deletion is left to the code
             // here.
             CFLChannel* gone = Recorder(root)->GetChannel(5);
             Recorder(root)->RemoveChannel(5);
             delete gone;
         },
         {{"0012", 1}, {"100", 2}, {"200", 2}, {"30", 0}, {"31", 0}}},
        {"device added",
         [](CFLOrganization* root) {
             Main(root)->AddDevice(0, MakeDevice("300", "DVR", {0, 1}, 700));
         },
         {{"0012", 1}, {"100", 3}, {"200", 2}, {"30", 0}, {"300", 2}, {"31", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        source.fill = [&c](CFLOrganization* root) {
            // The change is applied to a newly built site, so the cases do not add up from one to
            // the next.
            FillSite(root);
            c.apply(root);
        };
        cache.Rebuild();
        std::vector<DeviceChannelCount> listed;
        cache.ListDeviceChannelCounts(listed);
        Counts counts;
        for (const DeviceChannelCount& entry : listed)
            counts.emplace_back(entry.deviceId, entry.channelCount);
        EXPECT_EQ(counts, c.counts);
    }
}

// A generated site: departments nested two deep, devices spread over them in turn (so that the
// walk meets their ids in interleaved runs), an alarm host and an iDms node in each department.
struct SiteShape {
    const char* name;
    int departments;
    int devices;
    int distinctIds;  // device and channel ids repeat beyond this many devices
    bool fallingIds;
};

void FillShape(CFLOrganization* root, const SiteShape& shape)
{
    std::vector<CFLDepartment*> departments;
    for (int d = 0; d < shape.departments; ++d) {
        departments.push_back(MakeDepartment(10 + d, "Department"));
        auto* host = new CFLAlarmHost();
        // Three host ids serve all departments, so with more than three departments the hosts
        // repeat their ids and the one walked last has to win.
        std::snprintf(host->hostId, sizeof host->hostId, "H-%d", d % 3);
        for (int zone = 0; zone < 2; ++zone) {
            auto* channel = new CFLHostChannel();
            channel->number = zone;
            host->AddChannel(zone, channel);
        }
        departments.back()->AddAlarmHost(0, host);
        auto* idms = new CFLiDms();
        // These ids fall as the departments go on, from I-12 down to I-1 for 12 departments, so
        // they do not reach the index in sorted order.
        std::snprintf(idms->idmsId, sizeof idms->idmsId, "I-%d", shape.departments - d);
        idms->AddChannel(0, new CFLiDmsChannel());
        departments.back()->AddIDms(0, idms);
    }
    for (int i = 0; i < shape.devices; ++i) {
        // Brings back the same numbers after distinctIds devices: with 150 of them, device 150
        // gets number 0 again. Falling ids with 700 devices run 0, 699, 698 and so on down to 1.
        const int n = (shape.fallingIds ? shape.devices - i : i) % shape.distinctIds;
        // Gives texts of unequal length, such as "3" for 3 and "47" for 4, so that text order is
        // not number order.
        const std::string id = std::to_string(n % 3 == 0 ? n : n * 10 + 7);
        // Three channels per device and a step of 3 per number: channel ids repeat exactly where
        // the number n repeats, and otherwise do not overlap.
        CFLDevice* device = MakeDevice(id.c_str(), "DVR", {0, 1, 2}, 100000 + 3 * n);
        // Rights that differ from one device to the next, as the walk facts take them.
        device->rights.flags[RIGHT_FLAG_LISTED - 1] = i % 5 != 0 ? 1 : 0;
        device->rights.blocks[RIGHT_BLOCK_LIVE - 1][0] = i % 3 != 1 ? 1 : 0;
        // The patterns have the periods 5, 3 and 4 and line up again after 60 devices. Neighbours
        // differ at least in this entry, which helps to show facts that were stored for the wrong
        // device.
        device->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][i % 4] = 1;
        // Deals the devices out in turn: with 12 departments the first gets devices 0, 12, 24 and
        // so on, and the next 1, 13, 25.
        departments[static_cast<std::size_t>(i % shape.departments)]->AddDevice(0, device);
    }
    // The first third top-level, the rest below them in turn.
    const int top = std::max(1, shape.departments / 3);
    // With 12 departments 4 are top-level, and department 4 goes below 0, 5 below 1, up to 11
    // below 3. With 5 departments one is top-level and holds the other four. The cast gives both
    // branches the common base type.
    for (int d = 0; d < shape.departments; ++d)
        (d < top ? static_cast<CFLXmlNode*>(root) : departments[static_cast<std::size_t>(d % top)])
            ->AddDepartment(0, departments[static_cast<std::size_t>(d)]);
}

// What the indexes must answer, from a walk of the tree held: departments each before those below
// them, a department's members after those of the departments below it; of nodes with one id the
// one walked last.
struct Walked {
    // The maps are written by plain assignment, so a node with a repeated id replaces the one
    // walked before it. That is the rule the cache's lookups are held to.
    std::map<std::string, CFLDevice*> devices;
    std::map<int, CFLChannel*> channels;
    std::map<std::string, CFLAlarmHost*> hosts;
    std::map<std::string, CFLiDms*> idms;
    std::map<int, CFLDepartment*> departments;
    // A list and not a map by id, so nodes whose id was taken over by a later one are in it too:
    // they are no longer found by id but must still know their own parent.
    std::vector<std::pair<CFLXmlNode*, CFLXmlNode*>> parents;  // (child, parent) of every indexed node
    std::vector<std::pair<CFLDepartment*, std::vector<CFLDevice*>>> departmentDevices;

    void Walk(CFLXmlNode* node)
    {
        for (CFLDepartment* department : DepartmentsOf(node)) {
            departments[department->departmentId] = department;
            // Going down before the members are taken makes a department's own devices overwrite
            // those of the departments below it when ids repeat. Moved behind the loops, it would
            // make the other node win.
            Walk(department);
            departmentDevices.emplace_back(department, DevicesOf(department));
            for (CFLDevice* device : DevicesOf(department)) {
                devices[device->deviceId] = device;
                parents.emplace_back(device, department);
                for (CFLChannel* channel : ChannelsOf(device)) {
                    channels[channel->channelId] = channel;
                    parents.emplace_back(channel, device);
                }
            }
            for (CFLAlarmHost* host : AlarmHostsOf(department)) {
                hosts[host->hostId] = host;
                parents.emplace_back(host, department);
                for (CFLHostChannel* zone : ChannelsOf(host))
                    parents.emplace_back(zone, host);
            }
            for (CFLiDms* node : IDmsOf(department)) {
                idms[node->idmsId] = node;
                parents.emplace_back(node, department);
                for (CFLiDmsChannel* channel : ChannelsOf(node))
                    parents.emplace_back(channel, node);
            }
        }
    }
};

TEST_F(OrganizationCacheTest, LookupsFindTheNodesAWalkOfTheTreeFindsOnEverySiteAndAfterEveryRebuild)
{
    const SiteShape shapes[] = {
        {"interleaved departments", 12, 3000, 3000, false},
        {"ids repeated across departments", 7, 1000, 150, false},
        // Large enough that the later departments are indexed on a thread of their own.
        {"ids repeated across departments on a large site", 7, 2800, 150, false},
        {"falling ids", 5, 700, 700, true},
        // Large enough that the parents' index is sorted on a thread of its own.
        {"thirteen thousand devices", 40, 13000, 13000, false},
        // Again, as a second login brings it: new nodes in the old nodes' places.
        {"interleaved departments again", 12, 3000, 3000, false},
    };
    for (const SiteShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // One cache goes through all the shapes, so each rebuild also has to clear away what a
        // larger or smaller site before it left in the indexes.
        source.fill = [&shape](CFLOrganization* root) { FillShape(root, shape); };
        ASSERT_NE(cache.Rebuild(), -1);
        Walked walked;
        // The cache is itself the root of the tree it holds, so the walk starts at it. It has to
        // come after the rebuild, as it collects pointers to the present nodes.
        walked.Walk(&cache);
        // With nothing walked, the loops below would pass without having compared anything.
        ASSERT_FALSE(walked.channels.empty());
        for (const auto& [id, device] : walked.devices)
            ASSERT_EQ(cache.FindDevice(id.c_str()), device) << id;
        for (const auto& [id, channel] : walked.channels)
            ASSERT_EQ(cache.FindChannelById(id), channel) << id;
        for (const auto& [id, host] : walked.hosts)
            EXPECT_EQ(cache.FindAlarmHost(id.c_str()), host) << id;
        for (const auto& [id, node] : walked.idms)
            EXPECT_EQ(cache.FindIDms(id.c_str()), node) << id;
        for (const auto& [id, department] : walked.departments)
            EXPECT_EQ(cache.FindDepartment(id), department) << id;
        for (const auto& [child, parent] : walked.parents)
            ASSERT_EQ(cache.GetParentNode(child), parent);
        // Each department's walk facts: its devices in the walk's order, each with its own facts.
        for (const auto& [department, devices] : walked.departmentDevices) {
            const std::span<const DeviceWalkFacts> facts = cache.DeviceFactsOf(department);
            ASSERT_EQ(facts.size(), devices.size()) << department->departmentId;
            for (std::size_t i = 0; i < devices.size(); ++i)
                ASSERT_EQ(facts[i], devices[i]->WalkFacts()) << department->departmentId << " " << i;
        }
        // A department that is not part of the tree has no facts, and asking for them gives an
        // empty span.
        CFLDepartment elsewhere;
        EXPECT_TRUE(cache.DeviceFactsOf(&elsewhere).empty());
        // No generated id can be "8": the texts are either multiples of 3 or end in 7. Channel ids
        // start at 100000, which rules out 99999 as well.
        EXPECT_EQ(cache.FindDevice("8"), nullptr);
        EXPECT_EQ(cache.FindChannelById(99999), nullptr);
        EXPECT_EQ(cache.GetParentNode(&cache), nullptr);
        std::vector<DeviceChannelCount> counts;
        cache.ListDeviceChannelCounts(counts);
        ASSERT_EQ(counts.size(), walked.devices.size());
        // Both sides are in text order of the ids, so they are compared in step. The sizes were
        // asserted equal first, which keeps this iterator from running past the end.
        auto device = walked.devices.begin();
        for (const DeviceChannelCount& entry : counts) {
            EXPECT_EQ(entry.deviceId, device->first);
            EXPECT_EQ(entry.channelCount, 3);
            ++device;
        }
    }
}

TEST_F(OrganizationCacheTest, ARebuildOfTheSameTreeKeepsItsNodesAndAnyChangeReplacesThem)
{
    // 0 means that nothing was built yet; the first rebuild must move away from it.
    EXPECT_EQ(cache.Generation(), 0u);
    ASSERT_EQ(cache.Rebuild(), 0);
    const std::uint64_t first = cache.Generation();
    EXPECT_NE(first, 0u);
    CFLDevice* recorder = cache.FindDevice("100");
    CFLChannel* channel = cache.FindChannelById(1234);

    // The same tree again: the nodes the windows hold stay valid, and the generation says so.
    EXPECT_EQ(cache.Rebuild(), 0);
    EXPECT_EQ(cache.Generation(), first);
    EXPECT_EQ(cache.FindDevice("100"), recorder);
    EXPECT_EQ(cache.FindChannelById(1234), channel);
    EXPECT_EQ(cache.GetParentNode(recorder), cache.FindDepartment(7));
    // The library was asked both times. That the tree is the same is found out from a second copy,
    // and the nodes held are kept in place of the new ones.
    EXPECT_EQ(source.copies, 2);

    // Each case changes one thing, covering texts, rights, links and members of the various node
    // kinds. The last one adds a device that no lookup can find, and it still has to count as a
    // change.
    const struct {
        const char* change;
        std::function<void(CFLOrganization*)> apply;
    } changes[] = {
        {"device renamed", [](CFLOrganization* root) { std::strcpy(Recorder(root)->name, "Renamed"); }},
        {"device address", [](CFLOrganization* root) { std::strcpy(Recorder(root)->address, "10.0.0.9"); }},
        {"live right of one channel",
         [](CFLOrganization* root) { Recorder(root)->rights.blocks[RIGHT_BLOCK_LIVE - 1][2] = 0; }},
        {"device flag", [](CFLOrganization* root) { Recorder(root)->rights.flags[RIGHT_FLAG_LIVE - 1] = 1; }},
        {"channel renamed", [](CFLOrganization* root) { std::strcpy(Recorder(root)->GetChannel(5)->name, "Gate"); }},
        {"channel added",
         [](CFLOrganization* root) {
             auto* extra = new CFLChannel();
             extra->number = 7;
             Recorder(root)->AddChannel(7, extra);
         }},
        {"channel removed",
         [](CFLOrganization* root) {
             CFLChannel* gone = Recorder(root)->GetChannel(5);
             Recorder(root)->RemoveChannel(5);
             delete gone;
         }},
        {"alarm input added",
         [](CFLOrganization* root) {
             auto* input = new CFLAlarm();
             input->number = 1;
             Recorder(root)->AddAlarm(1, input);
         }},
        {"alarm output added",
         [](CFLOrganization* root) {
             auto* output = new CFLAlarmOut();
             output->number = 2;
             Recorder(root)->AddAlarmOut(2, output);
         }},
        {"department renamed", [](CFLOrganization* root) { std::strcpy(Main(root)->name, "Head office"); }},
        {"device added at the end",
         [](CFLOrganization* root) { Main(root)->AddDevice(0, MakeDevice("300", "DVR", {0}, 700)); }},
        {"zone text", [](CFLOrganization* root) { std::strcpy(Host(root)->GetChannel(4)->extraText, "door"); }},
        {"alarm host right", [](CFLOrganization* root) { Host(root)->rights.blocks[0][4] = 1; }},
        {"iDms channel linked to another video channel",
         [](CFLOrganization* root) { IDms(root)->GetChannel(3)->linkedChannelId = 600; }},
        {"iDms right", [](CFLOrganization* root) { IDms(root)->rightBlocks[2][3] = 1; }},
        {"server renamed",
         [](CFLOrganization* root) { std::strcpy(Main(root)->GetServer(Main(root)->FirstServerId())->name, "S"); }},
        {"device straight under the root",
         [](CFLOrganization* root) { root->AddDevice(0, MakeDevice("998", "DVR", {}, 0)); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        source.fill = [&](CFLOrganization* root) {
            FillSite(root);
            change.apply(root);
        };
        // At this point the cache holds the plain site, from the first rebuild or from the end of
        // the previous round, so the single change is all that differs.
        const std::uint64_t before = cache.Generation();
        cache.Rebuild();
        EXPECT_GT(cache.Generation(), before);
        // The changed tree is the one indexed.
        ASSERT_NE(cache.FindDevice("100"), nullptr);
        EXPECT_EQ(cache.GetParentNode(cache.FindDevice("100")), cache.FindDepartment(7));
        // A top-level department must have the cache itself as its parent, also right after the
        // nodes were replaced.
        EXPECT_EQ(cache.FindDepartment(1)->parent, &cache);

        source.fill = FillSite;
        cache.Rebuild();
        // Going back to the plain site is a change as well. The generation has risen at least
        // twice since before was read, once for the change and once for its undoing.
        EXPECT_GT(cache.Generation(), before + 1);
        EXPECT_STREQ(cache.FindDevice("100")->name, "Device 100");
        EXPECT_EQ(cache.FindDeviceChannel(cache.FindDevice("100"), 5)->channelId, 1236);
    }

    // A tree that empties is a change, and one that stays empty is not.
    source.fill = nullptr;
    EXPECT_EQ(cache.Rebuild(), -1);
    const std::uint64_t empty = cache.Generation();
    EXPECT_EQ(cache.FindDevice("100"), nullptr);
    EXPECT_EQ(cache.Rebuild(), -1);
    EXPECT_EQ(cache.Generation(), empty);
}

// Each notice is queued after a change of the library's tree ('q'); the GUI thread rebuilds for
// each notice it dispatches ('r'), in their order. A copy taken after a notice was queued answers
// it, so no copy is taken for it; every change is seen once its notice is dispatched. A notice
// dispatched before it was counted (the queuing thread counts after queuing) is copied for.
TEST_F(OrganizationCacheTest, ANoticeQueuedBeforeACopyWasTakenIsAnsweredByThatCopy)
{
    // In "qqrqrr" the first rebuild's copy was taken after two notices, so the second rebuild
    // needs none, and the third copies for the notice queued in between: 2 copies. In "rr" nothing
    // was counted yet, so both rebuilds copy.
    const struct {
        const char* steps;
        int copies;
    } cases[] = {
        {"qqrr", 1}, {"qqqrrr", 1}, {"qrqr", 2}, {"qqrqrr", 2}, {"rr", 2}, {"rqqr", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Each case has its own library and cache, so the counts of copies and notices start from
        // zero.
        FakeSource library;
        int changes = 0;
        library.fill = [&](CFLOrganization* root) {
            FillSite(root);
            // Writes the number of changes into the tree, so the name found at the end tells which
            // state of the library the cache took over.
            std::snprintf(Main(root)->name, sizeof Main(root)->name, "Main %d", changes);
        };
        COrganizationCache notified(&library);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == 'q') {
                // The change comes before its notice; counted the other way round, a copy could
                // pass for an answer to a change it does not hold.
                ++changes;
                notified.NoticeQueued();
            } else {
                EXPECT_NE(notified.RebuildForNotice(), -1);
            }
        }
        EXPECT_EQ(library.copies, c.copies);
        ASSERT_NE(notified.FindDepartment(1), nullptr);
        EXPECT_EQ(std::string(notified.FindDepartment(1)->name), "Main " + std::to_string(changes));
    }
}

// Notices are queued ('q': the library's tree changed, then the notice); the GUI thread starts a
// copy ahead ('a') as it dispatches an event, and 'w' waits until that copy was taken. Its rebuild
// for a notice ('r') takes in a copy made ahead after the notice was queued, indexes and all, and
// copies nothing itself; until then the tree held stays. A copy begun before a notice was queued
// does not answer it, nor does one that a rebuild of its own ('R', after a change 'c') has
// overtaken; none is begun when the tree held answers every notice queued.
TEST_F(OrganizationCacheTest, ACopyMadeAheadAnswersTheNoticesQueuedBeforeIt)
{
    // In "qawqrr" the copy ahead answers the first notice, and the second, queued after it, needs
    // a copy on this thread. In "qawcRr" the copy ahead holds "Main 1", while the rebuild after
    // the change holds "Main 2", so the late notice must not bring the older tree back.
    const struct {
        const char* steps;
        int copies;
        int copiesOnThisThread;
    } cases[] = {
        {"qawr", 1, 0},   {"qqawrr", 1, 0}, {"qqawrrqr", 2, 1}, {"qawqrr", 2, 1},
        {"qawcRr", 2, 1}, {"qrqawr", 2, 1}, {"qqawrra", 1, 0},
    };
    const std::thread::id gui = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        FakeSource library;
        // Guards changes and both counts, because the fill function runs on the cache's thread for
        // a copy made ahead and on this one for a rebuild that copies itself.
        std::mutex copied;
        std::condition_variable copiedSignal;
        int changes = 0;
        int copies = 0;
        int copiesOnThisThread = 0;
        library.fill = [&](CFLOrganization* root) {
            FillSite(root);
            std::lock_guard<std::mutex> guard(copied);
            std::snprintf(Main(root)->name, sizeof Main(root)->name, "Main %d", changes);
            ++copies;
            copiesOnThisThread += std::this_thread::get_id() == gui ? 1 : 0;
            // Sent while the copy is still being filled. A rebuild that follows 'w' may therefore
            // find the copy unfinished, and it has to wait for it instead of copying again, or the
            // counts would not match.
            copiedSignal.notify_all();
        };
        COrganizationCache notified(&library);
        // The department's name in the tree the cache holds now, or an empty text while there is
        // no tree yet.
        const auto held = [&notified] {
            CFLDepartment* main = notified.FindDepartment(1);
            return main != nullptr ? std::string(main->name) : std::string();
        };
        int copiesBeforeAhead = 0;
        std::string heldBeforeAhead;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
            case 'q':
            case 'c': {
                // Change and notice happen under one lock, so no fill can run between the two.
                // NoticeQueued must therefore not wait for a copy in progress, since that copy's
                // fill waits for this lock.
                std::lock_guard<std::mutex> guard(copied);
                ++changes;
                if (*step == 'q')
                    notified.NoticeQueued();
                break;
            }
            // The count is read under its lock, the cache asked without it: the cache copies from
            // the library under its own lock, and the library's fill takes the count's.
            case 'a': {
                {
                    std::lock_guard<std::mutex> guard(copied);
                    // Noted before the copy is started, so that 'w' recognises the new copy even
                    // if it was taken before the waiting began.
                    copiesBeforeAhead = copies;
                }
                heldBeforeAhead = held();
                notified.CopyAhead();
                break;
            }
            case 'w': {
                {
                    std::unique_lock<std::mutex> guard(copied);
                    // The time limit turns a copy that was never begun into a failed test instead
                    // of one that hangs.
                    ASSERT_TRUE(copiedSignal.wait_for(guard, std::chrono::seconds(10),
                                                      [&] { return copies > copiesBeforeAhead; }));
                }
                // The copy exists by now, but lookups must still answer from the old tree until a
                // rebuild takes the new one in.
                EXPECT_EQ(held(), heldBeforeAhead);
                break;
            }
            case 'r':
                EXPECT_NE(notified.RebuildForNotice(), -1);
                break;
            case 'R':
                EXPECT_NE(notified.Rebuild(), -1);
                break;
            default:
                FAIL() << *step;
            }
        }
        {
            std::lock_guard<std::mutex> guard(copied);
            EXPECT_EQ(copies, c.copies);
            EXPECT_EQ(copiesOnThisThread, c.copiesOnThisThread);
        }
        EXPECT_EQ(held(), "Main " + std::to_string(changes));
        // The indexes came with the tree they point into.
        CFLDevice* recorder = notified.FindDevice("100");
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(notified.GetParentNode(recorder), notified.FindDepartment(7));
        EXPECT_EQ(notified.GetParentNode(notified.FindChannelById(1236)), recorder);
        EXPECT_EQ(notified.FindDeviceChannel(recorder, 5), notified.FindChannelById(1236));
        EXPECT_NE(notified.FindServer("S-1"), nullptr);
        std::vector<DeviceChannelCount> counts;
        notified.ListDeviceChannelCounts(counts);
        // The five devices below the departments; 999 under the root is not counted.
        EXPECT_EQ(counts.size(), 5u);
    }
}

// The copy made ahead asks the source it was started with: a cache given another source (the
// library going at the end) waits for it, and never takes it in.
TEST_F(OrganizationCacheTest, ACopyMadeAheadIsNotTakenInFromASourceTheCacheNoLongerHas)
{
    FakeSource later;
    later.fill = [](CFLOrganization* root) {
        FillSite(root);
        std::snprintf(Main(root)->name, sizeof Main(root)->name, "Later");
    };
    // Without a queued notice CopyAhead would have nothing to answer and would not start a copy.
    cache.NoticeQueued();
    cache.CopyAhead();
    cache.SetSource(&later);
    // There is no waiting in the test: SetSource must not return before the copy under way is
    // done, so the count is settled here.
    EXPECT_EQ(source.copies, 1);
    // The name checked below comes from the later source, so the finished copy of the first one
    // was dropped and a new one taken.
    EXPECT_NE(cache.RebuildForNotice(), -1);
    ASSERT_NE(cache.FindDepartment(1), nullptr);
    EXPECT_STREQ(cache.FindDepartment(1)->name, "Later");
    // Without a source CopyAhead must start nothing, as the unchanged count below shows. It also
    // detaches the cache from the local source, which is destroyed before the fixture's cache.
    cache.SetSource(nullptr);
    cache.NoticeQueued();
    cache.CopyAhead();
    EXPECT_EQ(later.copies, 1);
}

TEST_F(OrganizationCacheTest, WorkerCopiesStayValidAcrossRebuilds)
{
    // Each rebuild brings a changed tree, so that each one replaces the nodes.
    int rebuilds = 0;
    // The counter needs no lock: the first rebuild ends before the thread is started, and the
    // later ones all run on that thread.
    source.fill = [&](CFLOrganization* root) {
        FillSite(root);
        std::snprintf(Main(root)->name, sizeof Main(root)->name, "Main %d", rebuilds++);
    };
    cache.Rebuild();
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 200; ++i)
            cache.Rebuild();
        done = true;
    });
    int seen = 0;
    // Goes on until the rebuilds are over, so that copies are taken while nodes are being
    // replaced, and for at least 50 rounds in case they finish early.
    while (!done || seen < 50) {
        // Each copy is a call of its own, so the six may come from different trees. Each is
        // therefore checked by itself and not against the others.
        std::unique_ptr<CFLDevice> device = cache.CopyDevice("100");
        std::unique_ptr<CFLDepartment> department = cache.CopyDeviceDepartment("100");
        std::unique_ptr<CFLChannel> channel = cache.CopyChannelById(1236);
        std::unique_ptr<CFLAlarmHost> host = cache.CopyAlarmHost("H-1");
        std::unique_ptr<CFLiDms> idms = cache.CopyIDms("I-1");
        std::unique_ptr<CFLServer> server = cache.CopyServer("S-1");
        // A rebuild runs under the lock: a copy is taken from the old tree or the new one, never between.
        bool complete = device && department && channel && host && idms && server;
        // Not an ASSERT, which would leave the test at once: destroying the thread object before
        // it was joined ends the whole program. The break leads to the join instead.
        EXPECT_TRUE(complete);
        if (!complete)
            break;
        ++seen;
        EXPECT_STREQ(device->name, "Device 100");
        // A copy stands alone. With a parent pointer it would lead back into a tree that the next
        // rebuild may delete.
        EXPECT_EQ(device->parent, nullptr);
        EXPECT_EQ(device->GetChannelCount(), 3);
        EXPECT_STREQ(device->GetChannel(5)->name, "100-5");
        // The copy is of the department that directly holds device 100, not of "Main" above it.
        EXPECT_STREQ(department->name, "Nested");
        EXPECT_EQ(channel->number, 5);
        EXPECT_EQ(channel->parent, nullptr);
        EXPECT_EQ(host->GetChannelCount(), 1);
        EXPECT_EQ(idms->GetChannelCount(), 1);
        EXPECT_STREQ(server->serverId, "S-1");
    }
    // The thread uses the cache and the local counter, so it must have ended before the test does.
    gui.join();
    EXPECT_GE(seen, 50);
    EXPECT_EQ(cache.CopyDevice("nope"), nullptr);
}

}  // namespace
