#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SiteFixture.h"
#include "SiteGenerator.h"
#include "win/Utf.h"
#include "model/FLChannel.h"
#include "model/FLCursorChildren.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "setvane/PasswordHash.h"

namespace {

// Every device below a department, by id, depth first.
void CollectDevices(CFLXmlNode* node, std::map<std::string, CFLDevice*>& out, std::map<std::string, int>& depts)
{
    if (int key = node->FirstDepartmentId(); key != -1) {
        for (CFLDepartment* d = node->GetDepartment(key); d != nullptr && node->IsDepartmentCursorValid();
             d = node->NextDepartment()) {
            depts[d->name] = d->departmentId;
            CollectDevices(d, out, depts);
        }
    }
    if (node->GetNodeType() != FL_NODE_DEPARTMENT)
        return;
    if (int key = node->FirstDeviceId(); key != -1)
        for (CFLDevice* d = node->GetDevice(key); d != nullptr && node->IsDeviceCursorValid(); d = node->NextDevice())
            out[d->deviceId] = d;
}

// Puts a generated site of 700 devices, one channel each, in the fixture's folder and reads it.
bool UseLargeSite(SiteFixture& site)
{
    GeneratedSite large;
    large.devices = 700;
    large.channels = 700;
    large.departments = 10;
    return WriteGeneratedSite(site.folder.string(), large) &&
           site.store.Load(site.folder.string()) == setvane::STORE_OK;
}

}  // namespace

TEST(CorvexLogin, AnswerCarriesTheResultAndASuccessBringsTheOrganisation)
{
    const struct {
        const char* user;
        const char* password;
        int programResult;
        int expected;
    } cases[] = {
        {"admin", "admin", 0, 0},
        {"admin", "nope", 0, 424},
        {"ghost", "admin", 0, 423},
        {"admin", "admin", 426, 426},  // the program refused already: passed back unchanged
    };
    for (const auto& c : cases) {
        SiteFixture site;
        site.Login(c.user, c.password, c.programResult);
        EXPECT_EQ(site.corvex->IsOperationBlocked(), 1) << "blocked while the login runs";
        ASSERT_TRUE(site.WaitFor(101)) << c.user;
        EXPECT_EQ(site.Last(101).value, c.expected) << c.user << "/" << c.password;
        EXPECT_EQ(site.corvex->IsOperationBlocked(), 0);
        PlatformClock::RunFor(500, 10);
        if (c.expected == 0) {
            EXPECT_EQ(site.Last(103).value, 2);
            EXPECT_EQ(site.Last(103).channel, 0);
            EXPECT_EQ(site.Count(402), 1);
            EXPECT_TRUE(site.corvex->IsReady());
        } else {
            EXPECT_EQ(site.Count(103) + site.Count(402) + site.Count(403), 0);
            EXPECT_FALSE(site.corvex->IsReady());
        }
    }
}

// The connect reports a large site a batch at a time: every device once, none lost or repeated at
// the edges of the batches.
TEST(CorvexLogin, ALargeSiteReportsEachDeviceOnLineOnceAtTheConnect)
{
    SiteFixture site;
    ASSERT_TRUE(UseLargeSite(site));
    site.Login("admin", "admin");
    ASSERT_TRUE(site.WaitFor(403, 700));
    std::set<std::string> reported;
    for (const LogicCommand& event : site.Events())
        if (event.code == 403)
            reported.insert(std::string(FieldText(event.deviceId)));
    EXPECT_EQ(site.Count(403), 700);
    EXPECT_EQ(reported.size(), 700u);
}

TEST(CorvexLogin, DevicesReportOnLineAfterConnectingAndAnswerStateQueries)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Device 1006]\nOnline=0\n");
    site.Login("admin", "admin");
    ASSERT_TRUE(site.WaitFor(402));
    int state = -1;
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("1001", &state), 0);
    EXPECT_EQ(state, 0) << "not connected yet";
    ASSERT_TRUE(site.WaitFor(403, 6));
    EXPECT_EQ(site.Count(403), 6) << "seven devices, one of them off line";
    EXPECT_EQ(site.Count(404), 2) << "the VMS and the CDS server";
    EXPECT_EQ(site.Count(405), 1);
    EXPECT_EQ(site.Count(413), 1);
    EXPECT_EQ(site.Last(413).channel, -1);
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("1001", &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("1006", &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("4242", &state), -1);
    EXPECT_EQ(site.corvex->GetServerOnlineState("5001", &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(site.corvex->GetAlarmHostOnlineState("H-01", &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(site.corvex->GetIdmsOnlineState("IDMS-01", 2, &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(site.corvex->GetIdmsOnlineState("IDMS-01", 9, &state), -1);
}

TEST(CorvexOrganization, CopiedTreeHoldsTheSiteWithTheUsersRights)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    CFLOrganization root;
    ASSERT_EQ(site.corvex->CopyOrganization(&root), 0);
    std::map<std::string, CFLDevice*> devices;
    std::map<std::string, int> departments;
    CollectDevices(&root, devices, departments);
    EXPECT_EQ(departments.size(), 4u);
    EXPECT_EQ(departments["Decoders"], 2);
    ASSERT_EQ(devices.size(), 7u);
    CFLDevice* nvr = devices["1002"];
    ASSERT_NE(nvr, nullptr);
    EXPECT_EQ(nvr->GetChannelCount(), 16);
    EXPECT_STREQ(nvr->GetChannel(8)->name, "Cold store");
    EXPECT_EQ(nvr->GetChannel(8)->channelId, 100208);
    EXPECT_STREQ(nvr->protocol, "hik");
    EXPECT_EQ(nvr->rights.Flag(RIGHT_FLAG_LIVE), 1);
    EXPECT_TRUE(nvr->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, 15));
    EXPECT_FALSE(nvr->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, 16));
    EXPECT_TRUE(devices["1003"]->IsCamera());
    EXPECT_EQ(devices["1003"]->rights.Flag(RIGHT_FLAG_TALK), 1);
    // The one camera whose remote configuration the tree offers: kind "vl", no one may talk to it,
    // not even the user with all rights.
    EXPECT_STREQ(devices["1005"]->protocol, "vl");
    EXPECT_EQ(devices["1005"]->rights.Flag(RIGHT_FLAG_TALK), 0);
    EXPECT_EQ(devices["1005"]->rights.Flag(RIGHT_FLAG_LIVE), 1);
    EXPECT_TRUE(devices["1007"]->IsDecoder());
    EXPECT_EQ(devices["1001"]->GetAlarmCount(), 4);
    EXPECT_EQ(root.GetDepartment(root.FirstDepartmentId())->GetAlarmHostCount(), 1);
}

// The program copies the organisation on a thread of its own while its login goes on (its
// settings, the main window's first paint): what it asks the library meanwhile is answered at once,
// not once the copy is made.
TEST(CorvexOrganization, CallsWhileACopyIsMadeAreAnsweredWithoutWaitingForIt)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // A tree that holds the copy at its first department until the test lets it go on.
    struct HeldTree : CFLOrganization {
        std::promise<void> reached;
        std::shared_future<void> goOn;
        bool first = true;
        int AddDepartment(int key, CFLDepartment* child) override
        {
            if (std::exchange(first, false)) {
                reached.set_value();
                goOn.wait_for(std::chrono::seconds(10));
            }
            return CFLOrganization::AddDepartment(key, child);
        }
    };
    std::promise<void> goOn;
    HeldTree root;
    root.goOn = goOn.get_future().share();
    std::future<void> reached = root.reached.get_future();
    std::thread copier([&] { EXPECT_EQ(site.corvex->CopyOrganization(&root), 0); });
    ASSERT_EQ(reached.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    int state = -1;
    std::future<int> answer =
        std::async(std::launch::async, [&] { return site.corvex->GetDeviceOnlineState("1001", &state); });
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the call waited for the copy";
    goOn.set_value();
    copier.join();
    EXPECT_EQ(answer.get(), 0);
    EXPECT_EQ(state, 1);
    std::map<std::string, CFLDevice*> devices;
    std::map<std::string, int> departments;
    CollectDevices(&root, devices, departments);
    EXPECT_EQ(departments.size(), 4u);
    EXPECT_EQ(devices.size(), 7u);
}

TEST(CorvexOrganization, OperatorSeesOnlyGrantedDevicesWithTheirOwnRights)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect("operator", "operator"));
    CFLOrganization root;
    ASSERT_EQ(site.corvex->CopyOrganization(&root), 0);
    std::map<std::string, CFLDevice*> devices;
    std::map<std::string, int> departments;
    CollectDevices(&root, devices, departments);
    EXPECT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices.count("1002"), 0u);
    EXPECT_EQ(devices["1001"]->rights.Flag(RIGHT_FLAG_TALK), 0);
    EXPECT_EQ(devices["1003"]->rights.Flag(RIGHT_FLAG_TALK), 1);
    EXPECT_FALSE(devices["1005"]->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, 0));
    int state = -1;
    EXPECT_EQ(site.corvex->GetServerOnlineState("5001", &state), 0) << "a grant on one output of the wall server";
    EXPECT_EQ(site.corvex->GetServerOnlineState("9001", &state), -1) << "no grant on the report centre";
}

// An operator granted device by device on a large site sees exactly those devices, each with the
// rights of its first grant, and is answered for no other.
TEST(CorvexOrganization, AnOperatorGrantedDeviceByDeviceSeesExactlyThoseDevices)
{
    SiteFixture site;
    ASSERT_TRUE(UseLargeSite(site));
    setvane::UserInfo guard;
    guard.name = "guard";
    guard.passwordHash = setvane::HashPassword("guard");
    std::map<std::string, int> expectedTalk;
    const auto grant = [&](const char* kind, int number, bool talk) {
        setvane::Grant g;
        g.kind = kind;
        g.id = std::to_string(number);
        g.talk = talk;
        guard.grants.push_back(g);
    };
    for (int i = 699; i >= 0; i -= 3) {  // listed in another order than the site's
        grant("device", 100000 + i, i % 2 == 0);
        expectedTalk.emplace(std::to_string(100000 + i), i % 2 == 0);
    }
    grant("device", 100003, true);  // listed again: the first grant holds
    grant("host", 100001, true);    // an alarm host's id, not the device's
    site.store.users.push_back(guard);
    ASSERT_EQ(site.store.Save(), setvane::STORE_OK);

    ASSERT_TRUE(site.LoginAndConnect("guard", "guard"));
    CFLOrganization root;
    ASSERT_EQ(site.corvex->CopyOrganization(&root), 0);
    std::map<std::string, CFLDevice*> devices;
    std::map<std::string, int> departments;
    CollectDevices(&root, devices, departments);
    std::map<std::string, int> talk;
    for (const auto& [id, device] : devices)
        talk[id] = device->rights.Flag(RIGHT_FLAG_TALK);
    EXPECT_EQ(talk, expectedTalk);
    int state = -1;
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("100001", &state), -1);
    EXPECT_EQ(site.corvex->GetDeviceOnlineState("100699", &state), 0);
}

// A site large enough that its devices' nodes are made on two threads: each department lists its
// devices in the site's order, and each node holds its own device's data and channels.
TEST(CorvexOrganization, ALargeSiteCopiesEveryDeviceWholeInTheSitesOrder)
{
    SiteFixture site;
    GeneratedSite large;
    large.devices = 3000;
    large.channels = 9000;
    large.departments = 30;
    ASSERT_TRUE(WriteGeneratedSite(site.folder.string(), large));
    ASSERT_EQ(site.store.Load(site.folder.string()), setvane::STORE_OK);
    ASSERT_TRUE(site.LoginAndConnect());
    CFLOrganization root;
    ASSERT_EQ(site.corvex->CopyOrganization(&root), 0);

    std::map<int, std::vector<const setvane::DeviceInfo*>> expected;  // by department, in the site's order
    for (const setvane::DeviceInfo& d : site.store.Site().devices)
        expected[d.departmentId].push_back(&d);
    std::map<int, std::vector<CFLDevice*>> listed;
    std::vector<CFLXmlNode*> below{&root};
    while (!below.empty()) {
        CFLXmlNode* node = below.back();
        below.pop_back();
        for (CFLDepartment* d : DepartmentsOf(node)) {
            below.push_back(d);
            listed[d->departmentId] = DevicesOf(d);
        }
    }
    std::size_t devices = 0;
    for (const auto& [department, sited] : expected) {
        const std::vector<CFLDevice*>& nodes = listed[department];
        ASSERT_EQ(nodes.size(), sited.size()) << "department " << department;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const setvane::DeviceInfo& d = *sited[i];
            CFLDevice* node = nodes[i];
            ASSERT_EQ(std::string(node->deviceId), std::to_string(d.number)) << "department " << department;
            EXPECT_EQ(std::string(node->name), d.name);
            EXPECT_EQ(std::string(node->address), d.address);
            EXPECT_EQ(node->GetAlarmCount(), static_cast<int>(d.alarmInputs.size()));
            const std::vector<CFLChannel*> channels = ChannelsOf(node);
            ASSERT_EQ(channels.size(), d.channels.size()) << node->deviceId;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                EXPECT_EQ(channels[c]->parent, node);
                EXPECT_EQ(channels[c]->channelId, d.channels[c].channelId);
                EXPECT_EQ(std::string(channels[c]->name), d.channels[c].name);
            }
        }
        devices += nodes.size();
    }
    EXPECT_EQ(devices, 3000u);
}

// Each login makes the session's objects anew: the state queries and the copied organisation answer
// for the devices of the user now logged in, with their own states, and for none of the last user's.
TEST(CorvexLogin, ALoginAsAnotherUserAnswersForItsDevicesOnly)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Device 1006]\nOnline=0\n");
    const struct {
        const char* user;
        std::size_t devices;
        int nvrAnswer;  // 1002 is not granted to the operator
    } logins[] = {{"admin", 7, 0}, {"operator", 4, -1}, {"admin", 7, 0}};
    for (const auto& login : logins) {
        site.ClearEvents();
        ASSERT_TRUE(site.LoginAndConnect(login.user, login.user)) << login.user;
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return site.Count(403) >= static_cast<int>(login.devices) - 1; },
                                                10, 5000));
        int state = -1;
        EXPECT_EQ(site.corvex->GetDeviceOnlineState("1002", &state), login.nvrAnswer) << login.user;
        EXPECT_EQ(state, login.nvrAnswer == 0 ? 1 : 0) << login.user;
        EXPECT_EQ(site.corvex->GetDeviceOnlineState("1001", &state), 0) << login.user;
        EXPECT_EQ(state, 1) << login.user;
        EXPECT_EQ(site.corvex->GetDeviceOnlineState("1006", &state), 0) << login.user;
        EXPECT_EQ(state, 0) << login.user << ": its own state, off line";
        CFLOrganization root;
        ASSERT_EQ(site.corvex->CopyOrganization(&root), 0);
        std::map<std::string, CFLDevice*> devices;
        std::map<std::string, int> departments;
        CollectDevices(&root, devices, departments);
        EXPECT_EQ(devices.size(), login.devices) << login.user;
    }
}
