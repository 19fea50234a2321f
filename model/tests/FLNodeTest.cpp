/*
 * Checks the tree of organization nodes: the keys handed to children, the cursor that walks them,
 * who deletes them, and what copies carry over. The child kinds of the common node run through one
 * table of functions, so the same steps are asserted for each of them. Deletions are counted by a
 * wrapper class, and deep copies are checked after their source is gone. The later tests build two
 * equal nodes, read one by the cursor walk and the other by a direct listing, and require the same
 * children and the same cursor afterwards. The rights tests probe the edges of the granted blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLCursorChildren.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

namespace {

// Shared by the tests that count deletions, so each of them sets it back to 0 before building its
// tree.
int g_deletions = 0;

// Wraps a node class to count its destruction. The override compiles only if T's destructor is
// virtual, which is also what lets a parent holding the node by a base pointer reach this one. An
// object adds one, however deep its class hierarchy.
template <class T>
class Counted : public T {
public:
    ~Counted() override { ++g_deletions; }
};

// The five child kinds of every node, driven through one table.
struct Kind {
    const char* name;
    // Makes a new child, gives it to the node and returns the key it got.
    std::function<int(CFLXmlNode&)> add;
    // Returns the removed key, or -1 for an absent one. The child is unlinked but not deleted, so
    // the caller has to fetch its pointer beforehand.
    std::function<int(CFLXmlNode&, int)> remove;
    // Also moves the cursor to the child it finds, so a look-up during a walk changes where the
    // walk goes on.
    std::function<CFLXmlNode*(CFLXmlNode&, int)> get;
    std::function<int(CFLXmlNode&)> count;
    // Returns the lowest key and sets the cursor there, or -1 when there are no children.
    std::function<int(CFLXmlNode&)> first;
    std::function<CFLXmlNode*(CFLXmlNode&)> next;
    std::function<int(CFLXmlNode&)> valid;
    // Whether a get of an absent key invalidates the cursor; false for departments, which stay
    // where they were.
    bool getForgetsCursor;
};

// The 0 passed to the add functions is not the key: the node hands out 0, 1, 2 by itself. The
// table is a static built once, so its entries keep their addresses and a test can tell one kind
// from the others by comparing them.
const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"department", [](CFLXmlNode& n) { return n.AddDepartment(0, new CFLDepartment()); },
         [](CFLXmlNode& n, int k) { return n.RemoveDepartment(k); }, [](CFLXmlNode& n, int k) -> CFLXmlNode* { return n.GetDepartment(k); },
         [](CFLXmlNode& n) { return n.GetDepartmentCount(); }, [](CFLXmlNode& n) { return n.FirstDepartmentId(); },
         [](CFLXmlNode& n) -> CFLXmlNode* { return n.NextDepartment(); }, [](CFLXmlNode& n) { return n.IsDepartmentCursorValid(); },
         false},
        {"device", [](CFLXmlNode& n) { return n.AddDevice(0, new CFLDevice()); },
         [](CFLXmlNode& n, int k) { return n.RemoveDevice(k); }, [](CFLXmlNode& n, int k) -> CFLXmlNode* { return n.GetDevice(k); },
         [](CFLXmlNode& n) { return n.GetDeviceCount(); }, [](CFLXmlNode& n) { return n.FirstDeviceId(); },
         [](CFLXmlNode& n) -> CFLXmlNode* { return n.NextDevice(); }, [](CFLXmlNode& n) { return n.IsDeviceCursorValid(); }, true},
        {"server", [](CFLXmlNode& n) { return n.AddServer(0, new CFLServer()); },
         [](CFLXmlNode& n, int k) { return n.RemoveServer(k); }, [](CFLXmlNode& n, int k) -> CFLXmlNode* { return n.GetServer(k); },
         [](CFLXmlNode& n) { return n.GetServerCount(); }, [](CFLXmlNode& n) { return n.FirstServerId(); },
         [](CFLXmlNode& n) -> CFLXmlNode* { return n.NextServer(); }, [](CFLXmlNode& n) { return n.IsServerCursorValid(); }, true},
        {"alarm host", [](CFLXmlNode& n) { return n.AddAlarmHost(0, new CFLAlarmHost()); },
         [](CFLXmlNode& n, int k) { return n.RemoveAlarmHost(k); }, [](CFLXmlNode& n, int k) -> CFLXmlNode* { return n.GetAlarmHost(k); },
         [](CFLXmlNode& n) { return n.GetAlarmHostCount(); }, [](CFLXmlNode& n) { return n.FirstAlarmHostId(); },
         [](CFLXmlNode& n) -> CFLXmlNode* { return n.NextAlarmHost(); }, [](CFLXmlNode& n) { return n.IsAlarmHostCursorValid(); }, true},
        {"iDms", [](CFLXmlNode& n) { return n.AddIDms(0, new CFLiDms()); },
         [](CFLXmlNode& n, int k) { return n.RemoveIDms(k); }, [](CFLXmlNode& n, int k) -> CFLXmlNode* { return n.GetIDms(k); },
         [](CFLXmlNode& n) { return n.GetIDmsCount(); }, [](CFLXmlNode& n) { return n.FirstIDmsId(); },
         [](CFLXmlNode& n) -> CFLXmlNode* { return n.NextIDms(); }, [](CFLXmlNode& n) { return n.IsIDmsCursorValid(); }, true},
    };
    return kinds;
}

// Runs one life of a child group for each kind: empty, three added, one removed, walked, then the
// cursor lost in two ways. The keys left after the removal and the last add are 0, 2 and 3.
TEST(FLXmlNode, ChildMapsHandOutKeysAndWalkThemInOrder)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        CFLDepartment node;
        EXPECT_EQ(kind.first(node), -1);
        EXPECT_EQ(kind.count(node), 0);
        EXPECT_EQ(kind.valid(node), 0);
        EXPECT_EQ(kind.next(node), nullptr);

        EXPECT_EQ(kind.add(node), 0);
        EXPECT_EQ(kind.add(node), 1);
        EXPECT_EQ(kind.add(node), 2);
        EXPECT_EQ(kind.count(node), 3);
        // The kinds have separate maps: three children of one kind leave the counts of the others
        // at 0.
        for (const Kind& other : Kinds()) {
            if (&other != &kind) {
                EXPECT_EQ(other.count(node), 0) << other.name;
            }
        }
        EXPECT_EQ(kind.get(node, 1)->parent, &node);

        // A removed key is never handed out again.
        CFLXmlNode* removed = kind.get(node, 1);
        EXPECT_EQ(kind.remove(node, 1), 1);
        delete removed;
        EXPECT_EQ(kind.remove(node, 1), -1);
        // Key 1 is free again, yet the counter goes on from 2 to 3, so a key kept elsewhere can't
        // come to mean another child.
        EXPECT_EQ(kind.add(node), 3);

        std::vector<int> walked;
        int key = kind.first(node);
        // Steps by the cursor and stops when it runs out. Only the number of steps matters here:
        // the first key is recorded, then -2 as a filler for each later child.
        for (CFLXmlNode* child = kind.get(node, key); child != nullptr && kind.valid(node); child = kind.next(node))
            walked.push_back(key), key = -2;
        EXPECT_EQ(walked.size(), 3u);
        EXPECT_EQ(kind.valid(node), 0);  // the walk ended at -1

        // Removing the child under the cursor ends a walk there.
        ASSERT_NE(kind.get(node, 2), nullptr);
        // This get puts the cursor on key 2, so the removal takes away the very child the cursor
        // names.
        CFLXmlNode* current = kind.get(node, 2);
        EXPECT_EQ(kind.remove(node, 2), 2);
        delete current;
        EXPECT_EQ(kind.valid(node), 0);
        EXPECT_EQ(kind.next(node), nullptr);

        // Get of an absent key: the department keeps its cursor, the other kinds forget theirs.
        ASSERT_NE(kind.get(node, 0), nullptr);
        EXPECT_EQ(kind.get(node, 42), nullptr);
        EXPECT_EQ(kind.valid(node), kind.getForgetsCursor ? 0 : 1);
    }
}

// ClearChildren empties the maps and deletes what they held at all depths, but a node's key
// counters survive it.
TEST(FLXmlNode, ClearChildrenDeletesTheSubtreeAndKeepsTheCounters)
{
    // Seven counted nodes follow: two departments, the device inside them with its channel and its
    // alarm, and two devices directly under the root.
    g_deletions = 0;
    CFLOrganization root;
    auto* department = new Counted<CFLDepartment>();
    auto* inner = new Counted<CFLDepartment>();
    auto* device = new Counted<CFLDevice>();
    device->AddChannel(0, new Counted<CFLChannel>());
    device->AddAlarm(0, new Counted<CFLAlarm>());
    inner->AddDevice(0, device);
    department->AddDepartment(0, inner);
    root.AddDepartment(0, department);
    root.AddDevice(0, new Counted<CFLDevice>());
    root.AddDevice(0, new Counted<CFLDevice>());

    root.ClearChildren();
    EXPECT_EQ(g_deletions, 7);
    EXPECT_EQ(root.GetDepartmentCount(), 0);
    EXPECT_EQ(root.GetDeviceCount(), 0);
    EXPECT_EQ(root.IsDepartmentCursorValid(), 0);
    EXPECT_EQ(root.FirstDeviceId(), -1);
    // The root's devices had keys 0 and 1, so the first one added after the clearing gets 2, not
    // 0.
    EXPECT_EQ(root.AddDevice(0, new CFLDevice()), 2);
}

// Deleting a node must take its whole subtree along, through each kind of child. The outer
// department is a plain one and not counted, which leaves nine: a department, a device with two
// channels, a server, a host with its channel and output, and an iDms.
TEST(FLDepartment, DestructionDeletesEveryNodeBelow)
{
    g_deletions = 0;
    auto* department = new CFLDepartment();
    department->AddDepartment(0, new Counted<CFLDepartment>());
    auto* device = new Counted<CFLDevice>();
    device->AddChannel(1, new Counted<CFLChannel>());
    device->AddChannel(2, new Counted<CFLChannel>());
    department->AddDevice(0, device);
    department->AddServer(0, new Counted<CFLServer>());
    auto* host = new Counted<CFLAlarmHost>();
    host->AddChannel(0, new Counted<CFLHostChannel>());
    host->AddAlarmOut(0, new Counted<CFLAlarmOut>());
    department->AddAlarmHost(0, host);
    department->AddIDms(0, new Counted<CFLiDms>());
    delete department;
    EXPECT_EQ(g_deletions, 9);
}

// CopyTo hands the target the source's key counter, and the copies are keyed from there on.
TEST(FLXmlNode, CopyToContinuesTheSourceCounters)
{
    CFLDepartment source;
    for (int i = 0; i < 5; ++i) {
        // Five adds give the keys 0 to 4 and bring the counter to 5; the first three are deleted
        // again, so 3 and 4 remain. Remove does not delete, hence the separate delete.
        source.AddDevice(0, new CFLDevice());
        if (i < 3)
            delete source.GetDevice(i), source.RemoveDevice(i);
    }
    ASSERT_EQ(source.GetDeviceCount(), 2);
    CFLDepartment target;
    source.CopyTo(&target);
    // The two copies get the counter's next keys, 5 and 6, not the 3 and 4 they have in the
    // source, and the following add gets 7.
    EXPECT_NE(target.GetDevice(5), nullptr);
    EXPECT_NE(target.GetDevice(6), nullptr);
    EXPECT_EQ(target.GetDeviceCount(), 2);
    EXPECT_EQ(target.AddDevice(0, new CFLDevice()), 7);
    // A null target and the node itself are both accepted and change nothing; copying onto itself
    // must not double the devices.
    source.CopyTo(nullptr);
    source.CopyTo(&source);
    EXPECT_EQ(source.GetDeviceCount(), 2);

    // A node that never held a child has no cursor and counts from 0, and gives the target so.
    CFLDepartment empty;
    // The source has held devices but never a server, so for servers it counts as empty too. Both
    // nodes are copied onto a target whose server counter is at 3 and whose cursor stands on
    // server 2.
    for (CFLXmlNode* node : std::initializer_list<CFLXmlNode*>{&empty, &source}) {
        CFLDepartment emptied;
        for (int i = 0; i < 3; ++i)
            emptied.AddServer(0, new CFLServer());
        for (int i = 0; i < 2; ++i)
            delete emptied.GetServer(i), emptied.RemoveServer(i);
        ASSERT_NE(emptied.GetServer(2), nullptr);
        ASSERT_EQ(emptied.IsServerCursorValid(), 1);
        node->CopyTo(&emptied);
        // The source's unused cursor and counter replace the target's: the cursor is no longer
        // valid and the next server gets key 0 instead of 3.
        EXPECT_EQ(emptied.IsServerCursorValid(), 0);
        EXPECT_EQ(emptied.AddServer(0, new CFLServer()), 0);
    }
}

// Clone differs from CopyTo in its keys: it numbers the copied children from 0, but still takes
// over the source's counter for later adds.
TEST(FLDepartment, CloneRenumbersChildrenAndKeepsCountersCursorsAndTexts)
{
    CFLDepartment source;
    for (int i = 0; i < 8; ++i)
        source.AddDevice(0, new CFLDevice());
    // Leaves the devices with keys 3 and 7, while the counter stays at 8.
    for (int i = 0; i < 8; ++i)
        if (i != 3 && i != 7)
            delete source.GetDevice(i), source.RemoveDevice(i);
    std::strcpy(source.GetDevice(7)->deviceId, "77");
    source.GetDevice(3);
    source.departmentId = 42;
    std::strcpy(source.code, "C-01");
    // Fills 31 bytes and leaves the zero after them, so the copy has to read back as a text of
    // exactly 31 characters.
    std::memset(source.name, 'n', 31);

    std::unique_ptr<CFLDepartment> copy(source.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDeviceCount(), 2);
    // Keys 3 and 7 have become 0 and 1 in the copy, so the device marked "77" is found under 1 and
    // nothing is left under 7.
    ASSERT_NE(copy->GetDevice(1), nullptr);
    EXPECT_STREQ(copy->GetDevice(1)->deviceId, "77");
    EXPECT_EQ(copy->GetDevice(7), nullptr);
    copy->GetDevice(0);
    // With two devices under 0 and 1 the next key is still 8, because the counter came along with
    // them.
    EXPECT_EQ(copy->AddDevice(0, new CFLDevice()), 8);
    EXPECT_EQ(copy->departmentId, 42);
    EXPECT_STREQ(copy->code, "C-01");
    EXPECT_EQ(std::string(copy->name), std::string(31, 'n'));
}

// A three-level tree with one node of every kind, to check that deep copies carry everything.
std::unique_ptr<CFLDepartment> ThreeLevelTree()
{
    auto top = std::make_unique<CFLDepartment>();
    top->departmentId = 1;
    std::strcpy(top->name, "Top");
    auto* middle = new CFLDepartment();
    middle->departmentId = 11;
    std::strcpy(middle->name, "Middle");
    top->AddDepartment(0, middle);

    auto* camera = new CFLDevice();
    std::strcpy(camera->deviceId, "0012");
    std::strcpy(camera->deviceType, "IPC");
    std::strcpy(camera->address, "10.0.0.7");
    camera->port = 37777;
    std::strcpy(camera->userName, "admin");
    std::strcpy(camera->password, "secret");
    camera->extraNumber1 = 5;
    camera->extraNumber2 = 6;
    // The arrays count from 0 and the right numbers from 1, so flags[2] is what Flag(3) reads and
    // blocks[6][31] is block 7, number 31. The first and the last cell of the blocks are set, to
    // catch a copy that stops short.
    camera->rights.flags[2] = 1;
    camera->rights.blocks[0][0] = 1;
    camera->rights.blocks[6][31] = 1;
    auto* channel = new CFLChannel();
    channel->number = 0;
    channel->channelId = 1234;
    std::strcpy(channel->name, "Gate");
    std::strcpy(channel->channelType, "2");
    std::strcpy(channel->extraText, "ab");
    camera->AddChannel(0, channel);
    for (int n : {1, 2}) {
        auto* alarm = new CFLAlarm();
        alarm->number = n;
        std::snprintf(alarm->name, sizeof alarm->name, "Input %d", n);
        camera->AddAlarm(n, alarm);
    }
    auto* out = new CFLAlarmOut();
    out->number = 3;
    out->extraNumber = 9;
    std::strcpy(out->extraText, "siren");
    camera->AddAlarmOut(3, out);
    middle->AddDevice(0, camera);

    auto* server = new CFLServer();
    std::strcpy(server->serverId, "S1");
    std::strcpy(server->serverType, "CDS");
    server->rights.flags[9] = 1;
    server->rights.blocks[5][5] = 1;
    auto* serverChannel = new CFLChannel();
    serverChannel->number = 4;
    serverChannel->channelId = 99;
    server->AddChannel(4, serverChannel);
    middle->AddServer(0, server);

    auto* host = new CFLAlarmHost();
    std::strcpy(host->hostId, "H1");
    host->extraNumber3 = 8;
    // The last cell of a host's rights: block 5, number 255.
    host->rights.blocks[4][255] = 1;
    auto* zone = new CFLHostChannel();
    zone->number = 7;
    zone->channelId = 700;
    std::strcpy(zone->extraText, "zone text");
    host->AddChannel(7, zone);
    auto* hostOut = new CFLAlarmOut();
    hostOut->number = 7;
    host->AddAlarmOut(7, hostOut);
    middle->AddAlarmHost(0, host);

    auto* idms = new CFLiDms();
    std::strcpy(idms->idmsId, "I1");
    std::strcpy(idms->detailText, "detail");
    idms->rights.flag = 1;
    // A fill that is not zero, so a block the copy misses can't pass for one that was copied.
    std::memset(idms->rightBlocks, 0x5a, sizeof idms->rightBlocks);
    auto* idmsChannel = new CFLiDmsChannel();
    idmsChannel->number = 2;
    std::strcpy(idmsChannel->channelIdText, "I1-2");
    idmsChannel->linkedChannelId = 1234;
    idms->AddChannel(2, idmsChannel);
    middle->AddIDms(0, idms);
    return top;
}

// Each parent must be the copied node and not the source's, which no longer exists when the checks
// run; a shared child or pointer would show as a stale read.
TEST(FLDepartment, DeepCopyOfAThreeLevelTreeIsCompleteAndIndependent)
{
    auto source = ThreeLevelTree();
    std::unique_ptr<CFLDepartment> copy(source->Clone());
    source.reset();  // the copy must not share anything with the source
    ASSERT_NE(copy, nullptr);

    CFLDepartment* middle = copy->GetDepartment(0);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->parent, copy.get());
    EXPECT_STREQ(middle->name, "Middle");

    CFLDevice* camera = middle->GetDevice(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parent, middle);
    EXPECT_STREQ(camera->deviceType, "IPC");
    EXPECT_STREQ(camera->address, "10.0.0.7");
    EXPECT_EQ(camera->port, 37777);
    EXPECT_STREQ(camera->userName, "admin");
    EXPECT_STREQ(camera->password, "secret");
    EXPECT_EQ(camera->extraNumber1, 5);
    EXPECT_EQ(camera->extraNumber2, 6);
    EXPECT_EQ(camera->rights.Flag(RIGHT_FLAG_LIVE), 1);
    // Reads the cell the tree set as blocks[6][31].
    EXPECT_TRUE(camera->rights.IsChannelGranted(7, 31));
    ASSERT_NE(camera->GetChannel(0), nullptr);
    EXPECT_EQ(camera->GetChannel(0)->parent, camera);
    EXPECT_EQ(camera->GetChannel(0)->channelId, 1234);
    EXPECT_STREQ(camera->GetChannel(0)->extraText, "ab");
    EXPECT_TRUE(camera->GetChannel(0)->IsChannelType("2"));
    EXPECT_EQ(camera->GetAlarmCount(), 2);
    EXPECT_STREQ(camera->GetAlarm(2)->name, "Input 2");
    EXPECT_EQ(camera->GetAlarm(2)->parent, camera);
    ASSERT_NE(camera->GetAlarmOut(3), nullptr);
    EXPECT_STREQ(camera->GetAlarmOut(3)->extraText, "siren");
    EXPECT_EQ(camera->GetAlarmOut(3)->extraNumber, 9);

    CFLServer* server = middle->GetServer(0);
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server->serverType, "CDS");
    EXPECT_TRUE(server->rights.IsChannelGranted(RIGHT_BLOCK_SERVER, 5));
    EXPECT_EQ(server->rights.Flag(RIGHT_FLAG_SERVER), 1);
    EXPECT_EQ(server->GetChannel(4)->channelId, 99);

    CFLAlarmHost* host = middle->GetAlarmHost(0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->extraNumber3, 8);
    EXPECT_TRUE(host->rights.IsChannelGranted(5, 255));
    EXPECT_STREQ(host->GetChannel(7)->extraText, "zone text");
    EXPECT_EQ(host->GetAlarmOutCount(), 1);
    EXPECT_EQ(host->GetChannelCount(), 1);

    CFLiDms* idms = middle->GetIDms(0);
    ASSERT_NE(idms, nullptr);
    // The tree never sets this text, so it comes from the class itself and has to be present in
    // the copy as well.
    EXPECT_STREQ(idms->idmsType, "iDms");
    EXPECT_STREQ(idms->detailText, "detail");
    for (const auto& block : idms->rightBlocks)
        for (BYTE b : block)
            ASSERT_EQ(b, 0x5a);
    EXPECT_EQ(idms->GetChannel(2)->linkedChannelId, 1234);
    EXPECT_STREQ(idms->GetChannel(2)->channelIdText, "I1-2");
}

// Unlike the node's own children, a device's channels are stored under the key the caller gives. A
// key already in use is refused with -1 and the caller keeps the refused channel, which is why the
// test deletes it.
TEST(FLDevice, ChannelGroupTakesCallerKeysAndLeavesTheCursorAlone)
{
    CFLDevice device;
    EXPECT_EQ(device.IsChannelCursorValid(), 0);
    auto* zero = new CFLChannel();
    EXPECT_EQ(device.AddChannel(0, zero), 0);
    EXPECT_EQ(device.IsChannelCursorValid(), 1);  // cursor 0 now names a channel

    auto* first = new CFLChannel();
    auto* second = new CFLChannel();
    EXPECT_EQ(device.AddChannel(3, first), 3);
    EXPECT_EQ(device.AddChannel(3, second), -1);
    delete second;
    EXPECT_EQ(device.GetChannel(3), first);
    // A channel get that finds nothing leaves the cursor on 3, as the next step shows by running
    // off the end.
    EXPECT_EQ(device.GetChannel(9), nullptr);
    EXPECT_EQ(device.NextChannel(), nullptr);  // cursor still on 3, the last key
    // Sets the cursor back to key 0, so the step after it reaches key 3 across the gap.
    EXPECT_EQ(device.FirstChannelId(), 0);
    EXPECT_EQ(device.NextChannel(), first);
}

// Channel keys a device's list and its cursor walk are compared over: none, one, in order, with
// gaps, negative.
const std::vector<int> kChannelKeySets[] = {
    {}, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 7, 100}, {-1, 2, 5}, {-5, -1, 3}, {-7, -2},
};

// Channels numbered as they are keyed, and the cursor left on one of them before a walk.
void AddChannels(CFLDevice& device, const std::vector<int>& keys, int cursorAt)
{
    for (int key : keys) {
        auto* channel = new CFLChannel();
        channel->number = key;
        device.AddChannel(key, channel);
    }
    // Sets the cursor the test starts from. For an empty key set the look-up finds nothing.
    device.GetChannel(cursorAt);
}

// What a reader sees of the channel cursor afterwards.
std::vector<int> ChannelCursor(CFLDevice& device)
{
    // Steps the cursor once and reports whether it is valid after the step and which channel it
    // reached. -100 stands for no channel and is not a number in the key sets. The step moves the
    // cursor, so call this once on both devices being compared.
    CFLChannel* next = device.NextChannel();
    return {device.IsChannelCursorValid(), next != nullptr ? next->number : -100};
}

// The fill reads a device's channels from its map at once: the same channels in the same order as
// the cursor walk every other reader makes, and the cursor left where that walk leaves it.
TEST(FLDevice, ChannelsOfListsWhatTheCursorWalkListsAndLeavesItsCursor)
{
    // The two devices hold different channel objects, so lists are compared by number and not by
    // pointer.
    auto numbers = [](const std::vector<CFLChannel*>& channels) {
        std::vector<int> out;
        for (CFLChannel* channel : channels)
            out.push_back(channel->number);
        return out;
    };
    // In the set {-1, 2, 5} the first key equals the cursor's end mark, so the walk reaches
    // nothing. A listing read from the map must come out just as empty, though it could see three
    // channels.
    for (const std::vector<int>& keys : kChannelKeySets) {
        CFLDevice walked;
        CFLDevice listed;
        for (CFLDevice* device : {&walked, &listed})
            AddChannels(*device, keys, keys.empty() ? 0 : keys.front());
        const std::vector<CFLChannel*> byWalk =
            CursorChildren(&walked, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel, &CFLDevice::NextChannel,
                           &CFLDevice::IsChannelCursorValid);
        std::vector<CFLChannel*> byList{nullptr};  // what the list held before is not kept
        ChannelsOf(&listed, byList);
        const std::string what =
            std::to_string(keys.size()) + " keys from " + (keys.empty() ? "-" : std::to_string(keys[0]));
        EXPECT_EQ(numbers(byList), numbers(byWalk)) << what;
        EXPECT_EQ(ChannelCursor(listed), ChannelCursor(walked)) << what;
        // Lists the device again after ChannelCursor has moved its cursor: where the cursor stands
        // must not change the result.
        EXPECT_EQ(numbers(ChannelsOf(&listed)), numbers(byWalk)) << what;
    }
}

// The fill and the alarm centre ask a device for the first channel that decides, read from its list
// without the cursor's look-ups: the channel and the cursor afterwards are those of the cursor walk.
TEST(FLDevice, FirstChannelWhereFindsWhatTheCursorWalkFindsAndLeavesItsCursor)
{
    // Taken: none, the first, the third (or none), numbers from 5 on.
    const std::function<bool(CFLChannel*)> takes[] = {
        [](CFLChannel*) { return false; },
        [](CFLChannel*) { return true; },
        [seen = 0](CFLChannel*) mutable { return ++seen == 3; },
        [](CFLChannel* channel) { return channel->number >= 5; },
    };
    for (const std::vector<int>& keys : kChannelKeySets)
        for (std::size_t t = 0; t < std::size(takes); ++t) {
            CFLDevice walked;
            CFLDevice listed;
            // Starts from the last key, where the list test starts from the first, so a search
            // that went on from the old cursor would miss channels.
            for (CFLDevice* device : {&walked, &listed})
                AddChannels(*device, keys, keys.empty() ? 0 : keys.back());
            // Takes a fresh copy for each search, because the third choice counts its calls. With
            // a shared count the second search would start at 3 and never match.
            auto take = takes[t];
            CFLChannel* byWalk = FirstCursorChild(&walked, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel,
                                                  &CFLDevice::NextChannel, &CFLDevice::IsChannelCursorValid, take);
            take = takes[t];
            CFLChannel* byList = listed.FirstChannelWhere(take);
            const std::string what = std::to_string(keys.size()) + " keys from " +
                                     (keys.empty() ? "-" : std::to_string(keys[0])) + ", taken " + std::to_string(t);
            // Compares numbers, as the devices hold separate channels; -100 on both sides means
            // that neither search found one.
            EXPECT_EQ(byList != nullptr ? byList->number : -100, byWalk != nullptr ? byWalk->number : -100) << what;
            EXPECT_EQ(ChannelCursor(listed), ChannelCursor(walked)) << what;
        }
}

// What a walk over many devices reads of each: the flags as the rights and type give them, and the
// place of the first channel granted in each block among those the channels' walk reaches (none
// where the first key is -1, none for a number outside the blocks), of the first alarm input granted;
// both cursors are left where they were.
TEST(FLDevice, WalkFactsHoldWhatTheWalksFindAndLeaveTheCursors)
{
    using F = DeviceWalkFacts;
    constexpr std::uint16_t none = F::kNoPlace;
    // A block counted from 1 and a channel or input number counted from 0, as IsChannelGranted
    // takes them.
    struct Grant {
        int block;
        int number;
    };
    struct Case {
        const char* what;
        const char* type;
        std::vector<int> rightFlags;  // set to 1
        std::vector<Grant> grants;
        std::vector<int> channelKeys;  // numbered as keyed
        std::vector<int> inputKeys;
        std::uint8_t flags;
        // Places are positions in the walk, not channel numbers. With the keys 3, 7 and 100 and a
        // grant for number 7, firstGranted is 1, since 7 comes second. Where the keys run 0, 1, 2
        // and so on, place and number agree: grants for 7 and 4 give 4, the earlier in the walk.
        std::uint16_t live, playback, granted, input;
    };
    const Case cases[] = {
        {"a camera with its input",
         "IPC",
         {RIGHT_FLAG_LISTED, RIGHT_FLAG_LIVE},
         {{RIGHT_BLOCK_ALARM, 0}},
         {},
         {0},
         F::kListed | F::kCamera | F::kLiveFlag | F::kInputZeroGranted,
         none,
         none,
         none,
         0},
        {"a camera's other flags, unlisted",
         "IPC",
         {RIGHT_FLAG_CAMERA_OTHER, RIGHT_FLAG_CAMERA_PLAYBACK},
         {},
         {},
         {},
         F::kCamera | F::kOtherFlag | F::kPlaybackFlag,
         none,
         none,
         none,
         none},
        {"each block's first",
         "NVR",
         {RIGHT_FLAG_LISTED},
         {{RIGHT_BLOCK_LIVE, 7}, {RIGHT_BLOCK_LIVE, 4}, {RIGHT_BLOCK_PLAYBACK, 9}, {RIGHT_BLOCK_OTHER, 2}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 1, 2},
         F::kListed,
         4,
         9,
         2,
         none},
        {"a first key of -1 reaches none",
         "NVR",
         {RIGHT_FLAG_LISTED},
         {{RIGHT_BLOCK_LIVE, 2}, {RIGHT_BLOCK_PLAYBACK, 5}, {RIGHT_BLOCK_ALARM, 5}},
         {-1, 2, 5},
         {-1, 5},
         F::kListed,
         none,
         none,
         none,
         none},
        {"a number past the blocks is never granted",
         "NVR",
         {RIGHT_FLAG_LISTED},
         {{RIGHT_BLOCK_OTHER, 7}},
         {3, 7, 100},
         {},
         F::kListed,
         none,
         none,
         1,
         none},
        {"the inputs' first granted",
         "NVR",
         {RIGHT_FLAG_LISTED},
         {{RIGHT_BLOCK_ALARM, 2}, {RIGHT_BLOCK_ALARM, 3}},
         {},
         {0, 1, 2, 3},
         F::kListed,
         none,
         none,
         none,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFLDevice walked;
        CFLDevice untouched;
        // Both devices are built alike and only one is asked for its facts; the other shows where
        // the cursors would stand without the call.
        for (CFLDevice* device : {&walked, &untouched}) {
            std::strncpy(device->deviceType, c.type, sizeof device->deviceType - 1);
            std::strncpy(device->deviceId, "100042", sizeof device->deviceId);
            std::memset(device->name, 'n', sizeof device->name);  // no zero: all 32 bytes
            // The text is copied with its zero if that fits in 32 bytes. "a camera's other flags,
            // unlisted" is exactly 32 characters long, so it fills the field and leaves no zero,
            // and the name must then be read by the field's size.
            std::memcpy(device->name, c.what, std::min(std::strlen(c.what) + 1, sizeof device->name));
            // Flags and blocks are named from 1 and stored from 0, hence the - 1; channel numbers
            // are used as they are.
            for (int flag : c.rightFlags)
                device->rights.flags[flag - 1] = 1;
            for (const Grant& grant : c.grants)
                device->rights.blocks[grant.block - 1][grant.number] = 1;
            AddChannels(*device, c.channelKeys, c.channelKeys.empty() ? 0 : c.channelKeys.back());
            for (int key : c.inputKeys) {
                auto* input = new CFLAlarm();
                input->number = key;
                device->AddAlarm(key, input);
            }
            if (!c.inputKeys.empty())
                device->GetAlarm(c.inputKeys.front());
        }
        const DeviceWalkFacts facts = walked.WalkFacts();
        EXPECT_EQ(facts.device, &walked);
        EXPECT_STREQ(facts.deviceId, "100042");
        // Bounded by the field, because the longer case names fill it without a zero; strlen would
        // read on into the next member.
        const std::string_view name(walked.name, strnlen(walked.name, sizeof walked.name));
        EXPECT_EQ(facts.nameLength, name.size());
        EXPECT_EQ(facts.nameHead, NameHead(name));
        EXPECT_EQ(facts.flags, c.flags);
        // Counts all channels, also those the walk doesn't reach: with the keys -1, 2 and 5 it is
        // 3 although the places are all none.
        EXPECT_EQ(facts.channelCount, c.channelKeys.size());
        EXPECT_EQ(facts.alarmCount, c.inputKeys.size());
        EXPECT_EQ(facts.firstLive, c.live);
        EXPECT_EQ(facts.firstPlayback, c.playback);
        EXPECT_EQ(facts.firstGranted, c.granted);
        EXPECT_EQ(facts.firstInput, c.input);
        EXPECT_EQ(ChannelCursor(walked), ChannelCursor(untouched));
        // Steps the input cursor of both devices. It was left on the first input, so a facts call
        // that moved it would give a different next one.
        CFLAlarm* nextWalked = walked.NextAlarm();
        CFLAlarm* nextUntouched = untouched.NextAlarm();
        EXPECT_EQ(nextWalked != nullptr ? nextWalked->number : -100,
                  nextUntouched != nullptr ? nextUntouched->number : -100);
    }
}

// A department's devices are read from its map at once, as a device's channels are: the same
// devices in the same order as the cursor walk, and the cursor left where that walk leaves it, with
// keys removed between and the cursor left anywhere before.
TEST(FLXmlNode, DevicesOfListsWhatTheCursorWalkListsAndLeavesItsCursor)
{
    // Devices are added in order to a new department, so they get the keys 0, 1, 2 and so on. The
    // cases cover an empty group, keys missing at the start, the middle and the end, and a group
    // emptied after use.
    struct Case {
        int added;
        std::vector<int> removed;
        int cursorAt;  // a Get before the walk; -1 for none
    };
    const Case cases[] = {
        {0, {}, -1}, {1, {}, 0}, {5, {}, 3}, {5, {0}, 2}, {6, {1, 4}, 4}, {4, {3}, 9}, {3, {0, 1, 2}, 1},
    };
    // Steps once, then reports the cursor's validity and the device reached by its port. Ports
    // here are 0 or more, so -100 can't be mistaken for one.
    auto cursor = [](CFLXmlNode& node) {
        CFLDevice* next = node.NextDevice();
        return std::vector<int>{node.IsDeviceCursorValid(), next != nullptr ? next->port : -100};
    };
    for (const Case& c : cases) {
        CFLDepartment walked;
        CFLDepartment listed;
        for (CFLDepartment* department : {&walked, &listed}) {
            for (int i = 0; i < c.added; ++i) {
                auto* device = new CFLDevice();
                // The port repeats the key the device gets, which lets devices of two departments
                // be compared by value.
                device->port = i;
                department->AddDevice(0, device);
            }
            for (int key : c.removed) {
                // The look-up moves the cursor onto the device being deleted, so the removal also
                // leaves a lost cursor behind unless a later get sets it.
                delete department->GetDevice(key);
                department->RemoveDevice(key);
            }
            // Key 9 in one case is absent, and such a get makes the device cursor invalid before
            // the walk starts.
            if (c.cursorAt >= 0)
                department->GetDevice(c.cursorAt);
        }
        auto ports = [](const std::vector<CFLDevice*>& devices) {
            std::vector<int> out;
            for (CFLDevice* device : devices)
                out.push_back(device->port);
            return out;
        };
        // The functions passed are members of CFLXmlNode, so the department is handed over as that
        // base.
        const std::vector<CFLDevice*> byWalk =
            CursorChildren(static_cast<CFLXmlNode*>(&walked), &CFLXmlNode::FirstDeviceId, &CFLXmlNode::GetDevice,
                           &CFLXmlNode::NextDevice, &CFLXmlNode::IsDeviceCursorValid);
        const std::string what = std::to_string(c.added) + " added, " + std::to_string(c.removed.size()) + " removed";
        EXPECT_EQ(ports(DevicesOf(&listed)), ports(byWalk)) << what;
        EXPECT_EQ(cursor(listed), cursor(walked)) << what;
    }
}

// A channel and an output both use key 1 on the same host; each look-up must return its own object
// and each count stay at 1.
TEST(FLAlarmHost, AlarmOutputsGoToTheirOwnMap)
{
    CFLAlarmHost host;
    auto* zone = new CFLHostChannel();
    auto* out = new CFLAlarmOut();
    EXPECT_EQ(host.AddChannel(1, zone), 1);
    EXPECT_EQ(host.AddAlarmOut(1, out), 1);
    EXPECT_EQ(host.GetChannel(1), zone);
    EXPECT_EQ(host.GetAlarmOut(1), out);
    EXPECT_EQ(host.GetChannelCount(), 1);
    EXPECT_EQ(host.GetAlarmOutCount(), 1);
}

// The clone points to the same device as its original, but the device does not hold it: the count
// stays 1 and key 2 still gives the original. The caller therefore owns the clone and has to
// delete it, as the unique_ptr does here.
TEST(FLChannel, CloneKeepsTheParentButIsNotAdded)
{
    CFLDevice device;
    auto* channel = new CFLChannel();
    channel->number = 2;
    channel->channelId = 5;
    std::strcpy(channel->name, "Door");
    device.AddChannel(2, channel);
    std::unique_ptr<CFLChannel> copy(channel->Clone());
    EXPECT_EQ(copy->parent, &device);
    EXPECT_EQ(copy->channelId, 5);
    EXPECT_STREQ(copy->name, "Door");
    EXPECT_EQ(device.GetChannelCount(), 1);
    EXPECT_EQ(device.GetChannel(2), channel);
}

// A comparison of the given characters alone would take "23" for type "2"; including the
// terminator rules out such prefixes.
TEST(FLChannel, ChannelTypesCompareWithTheirTerminator)
{
    CFLChannel channel;
    std::strcpy(channel.channelType, "23");
    EXPECT_FALSE(channel.IsChannelType("2"));
    std::strcpy(channel.channelType, "3");
    EXPECT_TRUE(channel.IsChannelType("3"));
}

// The blocks asked about are filled with grants, so a refusal can only come from the range check
// and not from a zero cell.
TEST(Rights, NumbersOutsideABlockAreNotGranted)
{
    CFLRights device;
    std::memset(device.blocks, 1, sizeof device.blocks);
    CFLHostRights host;
    std::memset(host.blocks, 1, sizeof host.blocks);
    CFLiDms idms;
    std::memset(idms.rightBlocks[2], 1, sizeof idms.rightBlocks[2]);

    // The numbers are the highest valid block and the count of channels in a block: a device has 7
    // blocks of 32, a host 5 of 256, an iDms 3 of 1024.
    struct Case {
        std::function<bool(int, int)> granted;
        int blocks;
        int channels;
    } cases[] = {
        {[&](int b, int c) { return device.IsChannelGranted(b, c); }, 7, 32},
        {[&](int b, int c) { return host.IsChannelGranted(b, c); }, 5, 256},
        {[&](int b, int c) { return idms.IsChannelGranted(b, c); }, 3, 1024},
    };
    for (const Case& c : cases) {
        // The last cell is granted, so the refusals after it show that the limit sits exactly
        // there: for a device 31 is granted and 32 is not.
        EXPECT_TRUE(c.granted(c.blocks, c.channels - 1));
        for (int channel : {-1, c.channels, c.channels + 1, 1 << 20})
            EXPECT_FALSE(c.granted(c.blocks, channel)) << channel;
        // Blocks count from 1, so 0 lies below the first and blocks + 1 above the last.
        EXPECT_FALSE(c.granted(0, 0));
        EXPECT_FALSE(c.granted(c.blocks + 1, 0));
    }
    // Block 1 of the iDms was not filled, so number 5 is refused there although the third block
    // grants it.
    EXPECT_FALSE(idms.IsChannelGranted(1, 5));
    EXPECT_TRUE(idms.IsChannelGrantedInAnyBlock(5));  // granted in the third block only
    EXPECT_FALSE(idms.IsChannelGrantedInAnyBlock(1024));
    // Flag numbers start at 1; 0 and 13 must read as not set.
    EXPECT_EQ(device.Flag(0), 0);
    EXPECT_EQ(device.Flag(13), 0);
}

}  // namespace
