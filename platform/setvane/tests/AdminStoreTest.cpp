#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SiteGenerator.h"
#include "StoreTestSupport.h"
#include "../src/store/SiteReading.h"
#include "setvane/AdminStore.h"
#include "setvane/RecordPlans.h"
#include "win/Utf.h"

using namespace setvane;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Users whose grants cover each way a grant holds: listed for the object, given by all rights, or
// not at all; the first of an object listed twice; a grant told apart by its kind.
const char* const kGrantUsers = R"(<?xml version="1.0" encoding="UTF-8" ?>
<Users>
  <User name="chief" password="x" all="1" >
    <Grant kind="device" id="1005" live="1" playback="1" talk="0" />
  </User>
  <User name="guard" password="x" >
    <Grant kind="device" id="1002" live="1" playback="0" />
    <Grant kind="device" id="1006" live="0" playback="1" talk="1" />
    <Grant kind="device" id="1002" live="0" playback="1" talk="1" />
    <Grant kind="host" id="1001" alarms="1" />
    <Grant kind="server" id="5001" outputs="0,2" />
  </User>
  <User name="idle" password="x" />
</Users>
)";

// The answer to one question, "-" for no grant, else the live, playback and talk rights as 1 and 0.
std::string Rights(const std::optional<Grant>& grant)
{
    if (!grant)
        return "-";
    return std::to_string(grant->live) + std::to_string(grant->playback) + std::to_string(grant->talk);
}

std::vector<int> DeviceNumbers(const AdminStore& store, const char* user)
{
    std::vector<int> numbers;
    for (const DeviceInfo* d : store.DevicesOf(*store.FindUser(user)))
        numbers.push_back(d->number);
    return numbers;
}

}  // namespace

TEST(AdminStore, DemonstrationSiteLoadsWithItsDevicesAndUsers)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    const DeviceInfo* dvr = store.Site().FindDevice(1001);
    const DeviceInfo* nvr = store.Site().FindDevice(1002);
    ASSERT_NE(dvr, nullptr);
    ASSERT_NE(nvr, nullptr);
    EXPECT_EQ(dvr->channels.size(), 8u);
    EXPECT_EQ(nvr->channels.size(), 16u);
    int cameras = 0, decoders = 0;
    for (const DeviceInfo& d : store.Site().devices) {
        cameras += d.deviceType == "IPC";
        decoders += d.deviceType == "NVD" && d.departmentId == 2;
        EXPECT_NE(DeviceKindNumber(d.protocol), 0) << d.name;
    }
    EXPECT_EQ(cameras, 4);
    EXPECT_EQ(decoders, 1);
    ASSERT_EQ(store.Site().alarmHosts.size(), 1u);
    EXPECT_EQ(store.Site().alarmHosts[0].zones.size(), 8u);
    EXPECT_EQ(store.Site().idms.size(), 1u);
    ASSERT_EQ(store.Site().servers.size(), 2u);
    EXPECT_EQ(store.Site().servers[1].serverType, "CDS") << "the alarm report centre";
    EXPECT_EQ(store.CheckUser("admin", "admin"), USER_OK);
    EXPECT_EQ(store.CheckUser("operator", "operator"), USER_OK);
    EXPECT_EQ(store.DevicesOf(*store.FindUser("admin")).size(), store.Site().devices.size());
    EXPECT_EQ(store.DevicesOf(*store.FindUser("operator")).size(), 4u);
}

TEST(AdminStore, AUsersGrantIsTheFirstListedForTheObjectElseAllRightsElseNone)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    ASSERT_EQ(ParseUsers(kGrantUsers, store.users), STORE_OK);
    // The chief's listed grant narrows all rights on 1005, and only on the device of that id; the
    // guard's first grant of 1002 holds; the guard's 1001 is the alarm host's, not the device's.
    const struct {
        const char* user;
        const char* kind;
        const char* id;
        const char* rights;
    } cases[] = {
        {"chief", "device", "1005", "110"}, {"chief", "device", "1002", "111"}, {"chief", "server", "1005", "111"},
        {"guard", "device", "1002", "100"}, {"guard", "device", "1006", "011"}, {"guard", "device", "1001", "-"},
        {"guard", "host", "1001", "100"},   {"guard", "device", "100", "-"},    {"guard", "device", "10021", "-"},
        {"guard", "server", "5001", "100"}, {"idle", "device", "1001", "-"},    {"idle", "server", "5001", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rights(store.GrantOf(*store.FindUser(c.user), c.kind, c.id)), c.rights)
            << c.user << " " << c.kind << " " << c.id;
    EXPECT_EQ(store.GrantOf(*store.FindUser("guard"), "server", "5001")->outputs, "0,2");

    EXPECT_EQ(DeviceNumbers(store, "chief"), (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    EXPECT_EQ(DeviceNumbers(store, "guard"), (std::vector<int>{1002, 1006})) << "in store order, once each";
    EXPECT_EQ(DeviceNumbers(store, "idle"), std::vector<int>{});
}

// Grants added, changed and removed while the store is open are answered at once, and the same
// after they were saved and read again.
TEST(AdminStore, GrantsChangedAtRunTimeAreSeenAtOnceAndAfterALoad)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    ASSERT_EQ(ParseUsers(kGrantUsers, store.users), STORE_OK);
    UserInfo& guard = *store.FindUser("guard");
    ASSERT_EQ(Rights(store.GrantOf(guard, "device", "1003")), "-");

    Grant added;
    added.kind = "device";
    added.id = "1003";
    added.talk = true;
    guard.grants.push_back(added);
    // The first grant of 1002 removed (its second now holds), 1006 changed, the host's removed.
    std::vector<Grant> changed;
    for (std::size_t i = 1; i < guard.grants.size(); ++i)
        if (guard.grants[i].kind != "host")
            changed.push_back(guard.grants[i]);
    changed[0].live = true;
    changed[0].playback = false;
    guard.grants = GrantList(changed);

    const struct {
        const char* kind;
        const char* id;
        const char* rights;
    } cases[] = {
        {"device", "1003", "101"}, {"device", "1002", "011"}, {"device", "1006", "101"},
        {"host", "1001", "-"},     {"server", "5001", "100"},
    };
    AdminStore again;
    for (AdminStore* s : {&store, &again}) {
        if (s == &again) {
            ASSERT_EQ(store.Save(), STORE_OK);
            ASSERT_EQ(again.Load(folder.Path()), STORE_OK);
        }
        const UserInfo& user = *s->FindUser("guard");
        for (const auto& c : cases)
            EXPECT_EQ(Rights(s->GrantOf(user, c.kind, c.id)), c.rights)
                << (s == &store ? "open: " : "read again: ") << c.kind << " " << c.id;
        EXPECT_EQ(DeviceNumbers(*s, "guard"), (std::vector<int>{1002, 1003, 1006}));
    }
}

TEST(AdminStore, UserCheckGivesEachResultCode)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    store.FindUser("operator")->locked = true;
    UserInfo broken;
    broken.name = "broken";
    broken.passwordHash = "not a hash";
    store.users.push_back(broken);
    const struct {
        const char* user;
        const char* password;
        int expected;
    } cases[] = {
        {"admin", "admin", USER_OK},
        {"admin", "Admin", USER_BAD_PASSWORD},
        {"admin", "", USER_BAD_PASSWORD},
        {"nobody", "admin", USER_NOT_FOUND},
        {"Admin", "admin", USER_NOT_FOUND},
        {"operator", "operator", USER_LOCKED},
        {"", "admin", USER_BAD_ID},
        {"a-name-much-longer-than-the-field-holds", "x", USER_BAD_ID},
        {"broken", "anything", USER_BAD_ID},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.CheckUser(c.user, c.password), c.expected) << c.user << " / " << c.password;
}

TEST(AdminStore, SavedFilesHoldOnlyHashesAreOwnerOnlyAndLoadBackTheSame)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    ASSERT_EQ(store.SetPassword("operator", "new-secret-7"), STORE_OK);
    std::string users = ReadFile(folder.File(kUsersFileName));
    EXPECT_EQ(users.find("new-secret-7"), std::string::npos);
    EXPECT_NE(users.find("pbkdf2-sha256$"), std::string::npos);
    for (const char* name : {kUsersFileName, kSiteFileName}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.File(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "no temporary file is left";

    AdminStore again;
    ASSERT_EQ(again.Load(folder.Path()), STORE_OK);
    EXPECT_EQ(again.CheckUser("operator", "new-secret-7"), USER_OK);
    EXPECT_EQ(again.CheckUser("operator", "operator"), USER_BAD_PASSWORD);
    EXPECT_EQ(PrintSite(again.Site()), PrintSite(store.Site()));
}

// The program's session and the simulated server read one site file: one parse serves both, and
// each keeps its own edits, as two processes reading the file would.
TEST(AdminStore, StoresReadingOneSiteTextShareItsParseAndKeepTheirEditsApart)
{
    TempAdminFolder folder;
    AdminStore session, server;
    ASSERT_EQ(session.Load(folder.Path()), STORE_OK);
    ASSERT_EQ(server.Load(folder.Path()), STORE_OK);
    EXPECT_EQ(&session.Site(), &server.Site()) << "the second load takes the first's parse";

    session.EditSite().FindDevice(1001)->loginResult = -7;
    EXPECT_EQ(session.Site().FindDevice(1001)->loginResult, -7);
    EXPECT_EQ(server.Site().FindDevice(1001)->loginResult, 0) << "an edit stays in the store that made it";

    // A changed file is parsed again; a store that has not loaded it still sees the old text.
    session.EditSite().FindDevice(1002)->decoderWindows = 9;
    ASSERT_EQ(session.Save(), STORE_OK);
    AdminStore later;
    ASSERT_EQ(later.Load(folder.Path()), STORE_OK);
    EXPECT_EQ(later.Site().FindDevice(1002)->decoderWindows, 9);
    EXPECT_NE(server.Site().FindDevice(1002)->decoderWindows, 9);

    // The same length and a different text, written in place a moment after the last read.
    std::string text = ReadFile(folder.File(kSiteFileName));
    const auto at = text.find("windows=\"9\"");
    ASSERT_NE(at, std::string::npos);
    text[at + 9] = '8';
    std::ofstream(folder.File(kSiteFileName), std::ios::binary) << text;
    ASSERT_EQ(later.Load(folder.Path()), STORE_OK);
    EXPECT_EQ(later.Site().FindDevice(1002)->decoderWindows, 8);
}

// A store that loads a site file unchanged since another store read it takes that parse without
// reading the file; a file changed in any way the file system can tell is read again. A write keeps
// the file's time when it falls in the same tick of the file system's clock as the last read, so
// the time of a file written just before its read does not vouch for its text.
TEST(AdminStore, ASiteFileChangedSinceAnotherStoreReadItIsReadAgain)
{
    enum class Write { None, InPlace, Renamed };
    const struct Case {
        const char* what;
        bool writtenLongAgo;  // else just before the first read
        Write write;
        const char* name;  // device 1002's new name; the original is "Warehouse NVR"
        bool timeKept;     // the file's time set back to what the first read saw
        bool shared;       // the second store takes the first's parse
    } cases[] = {
        {"unchanged", true, Write::None, nullptr, false, true},
        {"same length, written in place", true, Write::InPlace, "Warehouse NVX", false, false},
        {"same length and time, a new file renamed over it", true, Write::Renamed, "Warehouse NVX", true, false},
        {"longer, time kept", true, Write::InPlace, "Warehouse NVRs", true, false},
        {"same length and time, written in the tick of the read", false, Write::InPlace, "Warehouse NVX", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAdminFolder folder;
        const std::string site = folder.File(kSiteFileName);
        // Just written: stamped a little ahead, so that the read surely falls in the write's tick.
        struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + (c.writtenLongAgo ? -3600 : 5), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, site.c_str(), times, 0), 0);
        AdminStore first;
        ASSERT_EQ(first.Load(folder.Path()), STORE_OK);
        ASSERT_EQ(first.Site().FindDevice(1002)->name, "Warehouse NVR");

        if (c.write != Write::None) {
            std::string text = ReadFile(site);
            const auto at = text.find("Warehouse NVR");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::strlen("Warehouse NVR"), c.name);
            const std::string written = c.write == Write::Renamed ? site + ".new" : site;
            std::ofstream(written, std::ios::binary) << text;
            if (c.timeKept) {
                ASSERT_EQ(::utimensat(AT_FDCWD, written.c_str(), times, 0), 0);
            }
            if (c.write == Write::Renamed) {
                ASSERT_EQ(std::rename(written.c_str(), site.c_str()), 0);
            }
        }
        AdminStore second;
        ASSERT_EQ(second.Load(folder.Path()), STORE_OK);
        EXPECT_EQ(&second.Site() == &first.Site(), c.shared);
        EXPECT_EQ(second.Site().FindDevice(1002)->name, c.name ? c.name : "Warehouse NVR");
    }
}

TEST(AdminStore, LoadingMadeFilesOwnerOnly)
{
    TempAdminFolder folder;
    ::chmod(folder.File(kSiteFileName).c_str(), 0644);
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    struct stat info {};
    ASSERT_EQ(::stat(folder.File(kSiteFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(AdminStore, MalformedSiteFilesAreRefusedWithoutPartialData)
{
    const char* bad[] = {
        "",
        "<Site><Department id='1' name='a'/>",
        "<Other/>",
        "<Site><Department id='x' name='a'/></Site>",
        "<Site><Department id='1' name='a'/><Department id='1' name='b'/></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='9' name='d' type='DVR'/></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='1' name='d' type='DVR'/>"
        "<Device number='6' department='1' name='e' type='DVR'/><Device number='5' department='1' name='f' "
        "type='DVR'/></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='1' name='d' type='DVR'>"
        "<Channel number='32' id='1'/></Device></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='1' name='d' type='DVR'>"
        "<Channel number='1' id='1'/><Channel number='1' id='2'/></Device></Site>",
        "<Site><System><Server index='6'/></System></Site>",
        "<Site><Department id='99999999999' name='a'/></Site>",
        // The parser's own refusals, in the root's tag and in a child of it.
        "<Site a='1' a='2'><Department id='1' name='a'/></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='1' name='d' type='DVR' type='NVR'/></Site>",
        "<Site><Department id='1' name='a'/><Device number='5' department='1' name='d' type='DVR'><Channel "
        "number='0' id='1' name='x' name='y'/></Device></Site>",
    };
    for (const char* xml : bad) {
        SiteData site;
        site.departments.push_back({7, 0, "", "stale"});
        EXPECT_EQ(ParseSite(xml, site), STORE_MALFORMED) << xml;
        EXPECT_TRUE(site.departments.empty()) << xml;
    }
    std::vector<UserInfo> users;
    EXPECT_EQ(ParseUsers("<Users><User name='a' password='x'/><User name='a' password='y'/></Users>", users),
              STORE_MALFORMED);
    EXPECT_EQ(ParseUsers("<Users><User name='a'/></Users>", users), STORE_MALFORMED);
}

// A large site's store: 10,000 devices of ten channels each are read whole; an element with more
// children than the store takes is refused rather than read in part.
// A client that lists servers after the session's store has read the site takes them from that
// read while the file is the one read; a file changed as the file system can tell is read again,
// and so is a file no store holds a read of.
TEST(AdminStore, ServersOfASiteFileAStoreHasReadAreTakenFromThatRead)
{
    TempAdminFolder folder;
    const std::string site = folder.File(kSiteFileName);
    struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, site.c_str(), times, 0), 0);
    auto store = std::make_unique<AdminStore>();
    ASSERT_EQ(store->Load(folder.Path()), STORE_OK);
    auto serverAddress = [&](const SiteData& servers) {
        for (const ServerInfo& server : servers.servers)
            if (server.id == "5001")
                return server.address;
        return std::string("(none)");
    };
    SiteData servers;
    ASSERT_EQ(LoadSiteServers(folder.Path(), servers), STORE_OK);
    EXPECT_TRUE(servers.devices.empty());
    SiteData expected;
    expected.system = store->Site().system;
    expected.servers = store->Site().servers;
    EXPECT_EQ(PrintSite(servers), PrintSite(expected));
    ASSERT_EQ(serverAddress(servers), "192.0.2.50");

    // The server's address changed in place, the file's length and time kept: to the file system
    // the file is the one read, and the servers are the read's.
    std::string text = ReadFile(site);
    const auto at = text.find("address=\"192.0.2.50\" >");
    ASSERT_NE(at, std::string::npos);
    text[at + std::strlen("address=\"192.0.2.5")] = '1';
    std::ofstream(site, std::ios::binary) << text;
    ASSERT_EQ(::utimensat(AT_FDCWD, site.c_str(), times, 0), 0);
    ASSERT_EQ(LoadSiteServers(folder.Path(), servers), STORE_OK);
    EXPECT_EQ(serverAddress(servers), "192.0.2.50");

    // The same text as a new file renamed over the old one is another file: it is read.
    std::ofstream(site + ".new", std::ios::binary) << text;
    ASSERT_EQ(::utimensat(AT_FDCWD, (site + ".new").c_str(), times, 0), 0);
    ASSERT_EQ(std::rename((site + ".new").c_str(), site.c_str()), 0);
    ASSERT_EQ(LoadSiteServers(folder.Path(), servers), STORE_OK);
    EXPECT_EQ(serverAddress(servers), "192.0.2.51");

    // With no store holding a read of it, the file itself is read.
    ASSERT_EQ(store->Load(folder.Path()), STORE_OK);
    text[at + std::strlen("address=\"192.0.2.5")] = '2';
    std::ofstream(site, std::ios::binary) << text;
    ASSERT_EQ(::utimensat(AT_FDCWD, site.c_str(), times, 0), 0);
    store.reset();
    ASSERT_EQ(LoadSiteServers(folder.Path(), servers), STORE_OK);
    EXPECT_EQ(serverAddress(servers), "192.0.2.52");
}

TEST(AdminStore, ALargeSiteIsReadAndAnElementBeyondTheLimitRefused)
{
    std::string xml = "<Site><Department id='1' name='a'/>";
    for (int d = 0; d < 10000; ++d) {
        xml += "<Device number='" + std::to_string(100000 + d) + "' department='1' name='d' type='NVR'>";
        for (int c = 0; c < 10; ++c)
            xml += "<Channel number='" + std::to_string(c) + "' id='" + std::to_string(d * 10 + c) + "'/>";
        xml += "</Device>";
    }
    xml += "</Site>";
    SiteData site;
    ASSERT_EQ(ParseSite(xml, site), STORE_OK);
    ASSERT_EQ(site.devices.size(), 10000u);
    EXPECT_EQ(site.devices.back().number, 109999);
    EXPECT_EQ(site.devices.back().channels.size(), 10u);
    for (int d : {0, 1, 5000, 9999})
        EXPECT_EQ(site.FindDevice(100000 + d), &site.devices[d]) << d;
    EXPECT_EQ(site.FindDevice(99999), nullptr);
    EXPECT_EQ(site.FindDevice(110000), nullptr);

    // The same site as the store's file, megabytes long, is read whole from the folder.
    TempAdminFolder folder;
    std::ofstream(folder.File("Site.xml"), std::ios::binary) << xml;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    ASSERT_EQ(store.Site().devices.size(), 10000u);
    EXPECT_EQ(store.Site().devices.back().channels.back().channelId, 99999);

    std::string tooMany = "<Site><Department id='1' name='a'/><IDms id='i' department='1' name='n'>";
    for (int c = 0; c <= 100000; ++c)
        tooMany += "<Channel number='0' id='c'/>";
    tooMany += "</IDms></Site>";
    EXPECT_EQ(ParseSite(tooMany, site), STORE_MALFORMED);
    EXPECT_TRUE(site.devices.empty());
    EXPECT_EQ(site.FindDevice(100000), nullptr);
}

// A site file parsed tells how many devices it lists, once, whether they are read one after the
// other (a few) or on several threads (thousands), and a site refused for a device's fault has told
// it too; a store that takes another store's parse of the same file parses nothing and tells nothing.
TEST(AdminStore, ASiteParsedTellsHowManyDevicesItLists)
{
    for (const int devices : {3, 2000}) {
        SCOPED_TRACE(devices);
        std::string xml = "<Site><Department id='1' name='a'/>";
        for (int d = 0; d < devices; ++d)
            xml += "<Device number='" + std::to_string(100000 + d) + "' department='1' name='d' type='NVR'/>";
        std::vector<std::size_t> told;
        const DevicesListed tell = [&](std::size_t listed) { told.push_back(listed); };
        SiteData site;
        ASSERT_EQ(ParseSite(xml + "</Site>", site, nullptr, tell), STORE_OK);
        EXPECT_EQ(told, std::vector<std::size_t>{static_cast<std::size_t>(devices)});
        told.clear();
        EXPECT_EQ(ParseSite(xml + "<Device number='x' department='1' name='d'/></Site>", site, nullptr, tell),
                  STORE_MALFORMED);
        EXPECT_EQ(told, std::vector<std::size_t>{static_cast<std::size_t>(devices) + 1});

        TempAdminFolder folder;
        std::ofstream(folder.File("Site.xml"), std::ios::binary) << xml + "</Site>";
        AdminStore first, second;
        told.clear();
        ASSERT_EQ(first.Load(folder.Path(), tell), STORE_OK);
        EXPECT_EQ(told, std::vector<std::size_t>{static_cast<std::size_t>(devices)});
        ASSERT_EQ(second.Load(folder.Path(), tell), STORE_OK);
        EXPECT_EQ(&second.Site(), &first.Site());
        EXPECT_EQ(told.size(), 1u) << "the shared parse told nothing more";
    }
}

// A site of many devices has them read on several threads: each device keeps its place and all it
// holds, and of faults anywhere in the file the first is told, as one reader going down it would.
TEST(AdminStore, AManyDeviceSiteKeepsItsOrderAndTellsItsFirstFault)
{
    SiteData made;
    made.departments.push_back({1, 0, "D1", "root"});
    constexpr int kDevices = 1500;
    for (int d = 0; d < kDevices; ++d) {
        DeviceInfo device;
        device.number = 1 + (d * 7919) % 100003;  // unsorted, all different
        device.departmentId = 1;
        device.name = "Device " + std::to_string(d);
        device.deviceType = d % 2 != 0 ? "NVR" : "IPC";
        device.protocol = d % 3 != 0 ? "hik" : "dahua";
        device.address = "10.0." + std::to_string(d / 250) + "." + std::to_string(d % 250);
        device.port = 8000 + d;
        device.userName = "user" + std::to_string(d);
        device.password = "secret" + std::to_string(d % 7);
        for (int c = 0; c < d % 6; ++c)  // a channel 1 where d % 6 >= 2
            device.channels.push_back({c, d * 10 + c, "camera " + std::to_string(c), c % 2 != 0 ? "ptz" : ""});
        for (int a = 0; a < d % 3; ++a)
            device.alarmInputs.push_back({a, "input " + std::to_string(a)});
        made.AddDevice(device);
    }
    const std::string text = PrintSite(made);
    SiteData read;
    ASSERT_EQ(ParseSite(text, read), STORE_OK);
    EXPECT_EQ(PrintSite(read), text);
    ASSERT_EQ(read.devices.size(), made.devices.size());
    for (int d = 0; d < kDevices; ++d)
        ASSERT_EQ(read.FindDevice(made.devices[d].number), &read.devices[d]) << d;

    // The line of a text in the file, counted from 1.
    auto lineOf = [](const std::string& xml, std::size_t at) {
        return std::to_string(1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    };
    auto deviceAt = [&](const std::string& xml, int d) {
        const std::size_t at = xml.find("<Device number=\"" + std::to_string(made.devices[d].number) + "\"");
        EXPECT_NE(at, std::string::npos) << d;
        return at;
    };
    // Faults written into the text, last first so that the places found stay where they were.
    struct Fault {
        int device;
        enum { NumberOf, NumberZero, BadChannel, Unclosed } kind;
        int other = 0;  // NumberOf: the earlier device whose number it takes
    };
    auto withFaults = [&](std::vector<Fault> faults) {
        std::string xml = text;
        std::sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.device > b.device; });
        for (const Fault& f : faults) {
            const std::size_t at = deviceAt(xml, f.device);
            const std::string number = "number=\"" + std::to_string(made.devices[f.device].number) + "\"";
            switch (f.kind) {
            case Fault::NumberOf:
                xml.replace(at + 8, number.size(), "number=\"" + std::to_string(made.devices[f.other].number) + "\"");
                break;
            case Fault::NumberZero:
                xml.replace(at + 8, number.size(), "number=\"0\"");
                break;
            case Fault::BadChannel:
                xml.replace(xml.find("<Channel number=\"1\"", at), 19, "<Channel number=\"40\"");
                break;
            case Fault::Unclosed:
                xml.replace(xml.find("name=\"Device", at), 5, "name\"");
                break;
            }
        }
        return xml;
    };
    auto deviceLine = [&](int d) { return lineOf(text, deviceAt(text, d)); };
    auto channelLine = [&](int d) { return lineOf(text, text.find("<Channel number=\"1\"", deviceAt(text, d))); };
    const std::string repeated = "): device number not positive or repeated";
    const std::string badChannel = "): channel number out of range or repeated";
    const struct Case {
        const char* what;
        std::vector<Fault> faults;
        std::string told;  // empty: the parser's own text
    } cases[] = {
        {"a number taken", {{1000, Fault::NumberOf, 400}}, "Device (line " + deviceLine(1000) + repeated},
        {"a number not positive", {{20, Fault::NumberZero}}, "Device (line " + deviceLine(20) + repeated},
        {"a bad channel", {{1202, Fault::BadChannel}}, "Channel (line " + channelLine(1202) + badChannel},
        {"a taken number before a bad channel",
         {{1208, Fault::BadChannel}, {302, Fault::NumberOf, 100}},
         "Device (line " + deviceLine(302) + repeated},
        {"a bad channel before a taken number",
         {{302, Fault::BadChannel}, {1208, Fault::NumberOf, 2}},
         "Channel (line " + channelLine(302) + badChannel},
        {"a taken number and a bad channel in one device",
         {{1208, Fault::BadChannel}, {1208, Fault::NumberOf, 1}},
         "Device (line " + deviceLine(1208) + repeated},
        {"a device that does not parse before a taken number",
         {{700, Fault::Unclosed}, {1100, Fault::NumberOf, 5}},
         ""},
        {"the last device's number taken from the first",
         {{kDevices - 1, Fault::NumberOf, 0}},
         "Device (line " + deviceLine(kDevices - 1) + repeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = withFaults(c.faults);
        ASSERT_NE(xml, text);
        std::string error;
        EXPECT_EQ(ParseSite(xml, read, &error), STORE_MALFORMED);
        EXPECT_TRUE(read.devices.empty());
        if (!c.told.empty()) {
            EXPECT_EQ(error, c.told);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find("repeated"), std::string::npos) << error;
        }
    }
}

// A site of many devices has them parsed while the rest of its file is still being read: whether
// there are a few too few to read apart, just enough, or batches and one over, the devices keep their
// order, the first fault in the file is told at its line, a fault after the devices or a file cut
// inside its last device is told as the parser tells it for a small file, and nothing of the
// devices parsed meanwhile is kept.
TEST(AdminStore, DevicesParsedWhileTheFileIsReadTellWhatAReaderInOrderWould)
{
    // One device a line from line 3; device d has number 1000 + d and a channel.
    auto site = [](int devices, const std::string& tail) {
        std::string xml = "<Site>\n<Department id='1' name='a'/>\n";
        for (int d = 0; d < devices; ++d)
            xml += "<Device number='" + std::to_string(1000 + d) + "' department='1' name='d' type='NVR'>" +
                   "<Channel number='0' id='" + std::to_string(d) + "'/></Device>\n";
        return xml + tail;
    };
    auto parserSays = [](const std::string& xml) {
        SiteData read;
        std::string error;
        EXPECT_EQ(ParseSite(xml, read, &error), STORE_MALFORMED);
        EXPECT_FALSE(error.empty());
        return error;
    };
    // Inside the last device's name.
    auto cut = [](const std::string& xml) { return xml.substr(0, xml.rfind("name='d'") + 7); };
    const std::string cutInsideTheLast = parserSays(cut(site(1, "</Site>")));
    const std::string unclosedAfter = parserSays(site(1, "<Server id='s' department='1' name='n'></Site>"));
    for (const int devices : {255, 256, 257, 64 * 9 + 1, 3000}) {
        SCOPED_TRACE(devices);
        const std::string good = site(devices, "</Site>");
        SiteData read;
        ASSERT_EQ(ParseSite(good, read), STORE_OK);
        ASSERT_EQ(read.devices.size(), static_cast<std::size_t>(devices));
        for (int d = 0; d < devices; ++d) {
            ASSERT_EQ(read.devices[d].number, 1000 + d);
            ASSERT_EQ(read.devices[d].channels.at(0).channelId, d);
            ASSERT_EQ(read.FindDevice(1000 + d), &read.devices[d]);
        }

        auto with = [&](int device, const std::string& from, const std::string& to, std::string xml = {}) {
            if (xml.empty())
                xml = good;
            const std::size_t line = xml.find("<Device number='" + std::to_string(1000 + device) + "'");
            const std::size_t at = xml.find(from, line);
            return xml.replace(at, from.size(), to);
        };
        const std::string last = std::to_string(1000 + devices - 1);
        const std::string lastLine = std::to_string(devices + 2);
        const struct Case {
            const char* what;
            std::string xml;
            std::string told;
        } cases[] = {
            {"the last device's number taken from the first",
             with(devices - 1, "number='" + last + "'", "number='1000'"),
             "Device (line " + lastLine + "): device number not positive or repeated"},
            {"a bad channel in the last device", with(devices - 1, "<Channel number='0'", "<Channel number='-1'"),
             "Channel (line " + lastLine + "): channel number out of range or repeated"},
            {"a bad channel in the first device and a taken number in the last",
             with(0, "<Channel number='0'", "<Channel number='-1'",
                  with(devices - 1, "number='" + last + "'", "number='1001'")),
             "Channel (line 3): channel number out of range or repeated"},
            {"the file cut inside its last device", cut(good), cutInsideTheLast},
            {"an element left open after the devices", site(devices, "<Server id='s' department='1' name='n'></Site>"),
             unclosedAfter},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::string error;
            EXPECT_EQ(ParseSite(c.xml, read, &error), STORE_MALFORMED);
            EXPECT_EQ(error, c.told);
            EXPECT_TRUE(read.devices.empty());
        }
    }
}

// Texts that look like a device's start (in comments, or other elements' names) are no devices:
// the site reads as without them and keeps no room for them.
TEST(AdminStore, TextsThatLookLikeDevicesAreNoDevices)
{
    std::string xml = "<Site><Department id='1' name='a'/>";
    constexpr int kDevices = 300;
    for (int d = 0; d < kDevices; ++d) {
        xml += "<!-- <Device number='1'/> <Device number='2'/> --><DeviceGroup id='" + std::to_string(d) + "'/>";
        xml += "<Device number='" + std::to_string(1000 + d) + "' department='1' name='d' type='NVR'/>";
    }
    xml += "</Site>";
    SiteData read;
    ASSERT_EQ(ParseSite(xml, read), STORE_OK);
    ASSERT_EQ(read.devices.size(), static_cast<std::size_t>(kDevices));
    for (int d = 0; d < kDevices; ++d)
        ASSERT_EQ(read.devices[d].number, 1000 + d);
    EXPECT_LE(read.devices.capacity(), kDevices + kDevices / 8);
}

// A device's text is found in the file by its end tag and then read whole; a text that misleads
// that search (an end tag or a '>' inside a value, marks, nested devices, a nesting deeper than
// the store's files) reads, or is refused, with what is told of it, as when each device was found
// by reading it, first or last, in a site read in order or on several threads.
TEST(AdminStore, DeviceTextsThatMisleadTheSearchForTheirEndReadAsAnyOther)
{
    const auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<x>";
            close += "</x>";
        }
        return open + close;
    };
    const std::string head = "' department='1' type='NVR' ";
    const struct Case {
        const char* what;
        std::string rest;  // the device's text after its number
        std::string name;  // read; or the fault told, when it begins with '!'
        std::vector<std::string> channels;
        // The fault told instead when hundreds of elements follow the fault: a scan that stops at a
        // malformed text takes each '<' after it for one more level.
        const char* toldBeforeMany = nullptr;
    } cases[] = {
        {"an end tag in its name",
         head + "name='a</Device>b'><Channel number='0' id='7'/></Device>",
         "a</Device>b",
         {""}},
        {"an end tag in a channel's name",
         head + "name='d'><Channel number='0' id='7' name='</Device>'/></Device>",
         "d",
         {"</Device>"}},
        {"a '>' in an empty device", head + "name='a>b'/>", "a>b", {}},
        {"a '/>' in an empty device", head + "name='a/>b'/>", "a/>b", {}},
        {"an end tag in a comment",
         head + "name='d'><!-- </Device> --><Channel number='0' id='7'/></Device>",
         "d",
         {""}},
        {"a device in it, and space in its end tag",
         head + "name='d'><Device number='1'/><Channel number='0' id='7'/></Device \n>",
         "d",
         {""}},
        {"elements nested 40 deep",
         head + "name='d'>" + nested(40) + "<Channel number='0' id='7'/></Device>",
         "d",
         {""}},
        {"elements nested 300 deep",
         head + "name='d'>" + nested(300) + "</Device>",
         "!nested deeper than 256 levels",
         {}},
        {"a wrong end tag",
         head + "name='d'><Channel number='0' id='7'></Chanel></Device>",
         "!Start-end tags mismatch",
         {},
         "nested deeper than 256 levels"},
        {"a fault after an end tag in a value",
         head + "name='d'><Channel number='0' id='7' name='</Device>'/><Channel number='0' id='8'/></Device>",
         "!Channel (line LINE): channel number out of range or repeated",
         {}},
    };
    for (const int devices : {3, 300}) {
        for (const int at : {0, devices - 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", device " + std::to_string(at) + " of " + std::to_string(devices));
                std::string xml = "<?xml version='1.0'?>\n<Site>\n<Department id='1' name='a'/>\n";
                for (int d = 0; d < devices; ++d)
                    xml += "<Device number='" + std::to_string(1000 + d) +
                           (d == at ? c.rest
                                    : "' department='1' name='p' type='NVR'><Channel number='0' id='1'/></Device>") +
                           "\n";
                SiteData read;
                std::string error;
                const int result = ParseSite(xml + "</Site>", read, &error);
                if (c.name.starts_with('!')) {
                    std::string told =
                        c.toldBeforeMany != nullptr && devices - at > 100 ? c.toldBeforeMany : c.name.substr(1);
                    if (const std::size_t line = told.find("LINE"); line != std::string::npos)
                        told.replace(line, 4, std::to_string(at + 4));
                    EXPECT_EQ(result, STORE_MALFORMED);
                    EXPECT_EQ(error, told);
                    EXPECT_TRUE(read.devices.empty());
                    continue;
                }
                ASSERT_EQ(result, STORE_OK) << error;
                ASSERT_EQ(read.devices.size(), static_cast<std::size_t>(devices));
                for (int d = 0; d < devices; ++d)
                    ASSERT_EQ(read.devices[d].number, 1000 + d);
                EXPECT_EQ(read.devices[at].name, c.name);
                std::vector<std::string> channels;
                for (const ChannelInfo& channel : read.devices[at].channels)
                    channels.push_back(channel.name);
                EXPECT_EQ(channels, c.channels);
                EXPECT_EQ(read.devices[devices - 1 - at].channels.size(), 1u);
            }
        }
    }
}

// Site texts changed at random read alike whether each device's text is first found by its end tag
// or by reading it: the same outcome, fault told and devices, in a site read in order and in one
// read on several threads.
TEST(AdminStore, ChangedSiteTextsReadAlikeHoweverTheirDevicesAreFound)
{
    const std::string pieces[] = {"</Device>",
                                  "</Device >",
                                  "<Device number='5'>",
                                  "<Device/>",
                                  ">",
                                  "/>",
                                  "/",
                                  "'",
                                  "\"",
                                  "<",
                                  "<!--",
                                  "-->",
                                  "<x>",
                                  "</x>",
                                  " ",
                                  "\n",
                                  "&amp;",
                                  "&#",
                                  " name='a'",
                                  "<Channel number='1' id='2'/>",
                                  "</Channel>",
                                  std::string(1, '\0')};
    std::mt19937 random(85);
    for (const int devices : {4, 300}) {
        SCOPED_TRACE(devices);
        std::string seed = "<?xml version='1.0'?>\n<Site>\n<Department id='1' name='a'/>\n";
        for (int d = 0; d < devices; ++d)
            seed += "<Device number='" + std::to_string(1000 + d) + "' department='1' name='d' type='NVR'>\n" +
                    "  <Channel number='0' id='" + std::to_string(d) + "' name='c'/>\n  <AlarmIn number='0'/>\n" +
                    "</Device>\n";
        seed += "</Site>\n";
        const int rounds = devices > 100 ? 200 : 3000;
        int read = 0;
        for (int round = 0; round < rounds; ++round) {
            std::string text = seed;
            for (int e = 0, edits = 1 + static_cast<int>(random() % 3); e < edits; ++e) {
                std::size_t at = random() % (text.size() + 1);
                const std::string& piece = pieces[random() % std::size(pieces)];
                switch (random() % 4) {
                case 0:
                    text.insert(at, piece);
                    break;
                case 1:
                    // Into a value, where marks mislead only a search.
                    at = text.find("name='", at);
                    text.insert(at == std::string::npos ? text.size() : at + 6, piece);
                    break;
                case 2:
                    text.erase(at, 1 + random() % 4);
                    break;
                default:
                    text.replace(at, 1, piece);
                    break;
                }
            }
            SiteData site, eachChild;
            std::string error, eachChildError;
            const int result = ParseSite(text, site, &error);
            ASSERT_EQ(result, ParseSiteReadingEachChild(text, eachChild, &eachChildError)) << text;
            ASSERT_EQ(error, eachChildError) << text;
            if (result == STORE_OK) {
                ASSERT_EQ(PrintSite(site), PrintSite(eachChild)) << text;
                ++read;
            }
        }
        // Changes read and changes refused both come often.
        EXPECT_GT(read, rounds / 10);
        EXPECT_LT(read, rounds - rounds / 10);
    }
}

// A site of more devices than the store takes is refused, however far its devices were parsed
// while its file was read.
TEST(AdminStore, ASiteOfMoreDevicesThanTheStoreTakesIsRefused)
{
    std::string xml = "<Site><Department id='1' name='a'/>";
    for (int d = 1; d <= 100001; ++d)
        xml += "<Device number='" + std::to_string(d) + "' department='1' name='d' type='T'/>";
    std::vector<std::size_t> told;
    SiteData read;
    EXPECT_EQ(ParseSite(xml + "</Site>", read, nullptr, [&](std::size_t listed) { told.push_back(listed); }),
              STORE_MALFORMED);
    EXPECT_TRUE(read.devices.empty());
    EXPECT_EQ(told, std::vector<std::size_t>{100001});
}

// The store reads a site's file one device at a time; what it tells of a fault still names the
// fault's line in the file, however the lines end, and a character reference is read in the
// encoding the declaration gives.
TEST(AdminStore, ASitesFaultIsToldAtItsLineAndItsDeclaredEncodingHolds)
{
    const std::vector<std::string> lines = {
        "<?xml version=\"1.0\"?>",
        "<Site>",
        "  <Department id='1' name='a'/>",
        "  <Device number='5' department='1' name='d' type='DVR'>",
        "    <Channel number='0' id='1'/>",
        "  </Device>",
        "  <Device number='6' department='1' name='e' type='DVR'>",
        "",
        "    <Channel number='0' id='2'/>",
        "    <Channel number='40' id='3'/>",
        "  </Device>",
        "</Site>",
    };
    for (const char* end : {"\n", "\r\n", "\r", "\n\r"}) {
        std::string xml;
        for (const std::string& line : lines)
            xml += line + end;
        SiteData site;
        std::string error;
        EXPECT_EQ(ParseSite(xml, site, &error), STORE_MALFORMED);
        EXPECT_EQ(error, "Channel (line 10): channel number out of range or repeated") << testing::PrintToString(end);
    }

    const std::pair<const char*, std::string> encodings[] = {
        {"<?xml version='1.0' encoding='UTF-8'?>", "\xC3\xA9"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>", "\xE9"},
        {"\xEF\xBB\xBF", "\xC3\xA9"},
    };
    for (const auto& [head, name] : encodings) {
        SiteData site;
        ASSERT_EQ(ParseSite(std::string(head) +
                                "<!-- the site --><Site><Department id='1' name='&#233;'/><Device number='5' "
                                "department='1' name='&#233;' type='DVR'><Channel number='0' id='1' name='&#233;'/>"
                                "</Device></Site>",
                            site),
                  STORE_OK)
            << head;
        ASSERT_EQ(site.devices.size(), 1u);
        EXPECT_EQ(site.departments[0].name, name) << head;
        EXPECT_EQ(site.devices[0].name, name) << head;
        EXPECT_EQ(site.devices[0].channels[0].name, name) << head;
    }
}

// An attribute's text is what the files' writer reads back: entities by name and by number (as
// UTF-8, or as one byte where the declaration names another encoding or there is none), spaces,
// tabs and line ends kept as they stand; a reference by number that is not one refuses the file.
// Each case's answer is what the store gave before its parser changed, but for an '&' that begins
// no entity, kept where the old parser dropped it from the text, and a number that is no character,
// read as U+FFFD where the old parser wrote bytes that are no UTF-8.
TEST(AdminStore, AnAttributesTextIsReadAsItsWriterReadsIt)
{
    const char* const utf8 = "<?xml version='1.0' encoding='UTF-8'?>";
    const char* const latin = "<?xml version='1.0' encoding='ISO-8859-1'?>";
    const struct {
        const char* head;
        std::string raw;  // between the quotes, as the file has it
        std::string read;
    } cases[] = {
        {utf8, "a &amp; b", "a & b"},
        {utf8, "&lt;&gt;&quot;&apos;", "<>\"'"},
        {utf8, "&#65;&#x42;&#x6a;", "ABj"},
        {utf8, "&#233;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {utf8, "&#xD800;&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {latin, "&#233;&#x20AC;", "\xE9\xAC"},
        {"", "&#233;", "\xE9"},
        {"<?xml version='1.0'?>", "&#233;", "\xC3\xA9"},
        {"<?xml version='1.0' encoding='utf8'?>", "&#233;", "\xC3\xA9"},
        {"<!-- the site --><?xml version='1.0' encoding='ISO-8859-1'?>", "&#233;", "\xE9"},
        {utf8, "AT&T &nbsp; &", "AT&T &nbsp; &"},
        {utf8, "  tab\there  ", "  tab\there  "},
        {utf8, "two\nlines\r\nand\rmore", "two\nlines\r\nand\rmore"},
        {utf8, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {utf8, "a > b < c", "a > b < c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head + std::string(" ") + c.raw);
        const std::string xml = std::string(c.head) + "<Site><Department id='1' name=\"" + c.raw +
                                "\"/><Device number='5' department='1' name=\"" + c.raw + "\" type='DVR'/></Site>";
        SiteData site;
        ASSERT_EQ(ParseSite(xml, site), STORE_OK);
        EXPECT_EQ(site.departments.at(0).name, c.read);
        EXPECT_EQ(site.devices.at(0).name, c.read);
        std::vector<UserInfo> users;
        ASSERT_EQ(ParseUsers(std::string(c.head) + "<Users><User name='u' password=\"" + c.raw + "\"/></Users>", users),
                  STORE_OK);
        EXPECT_EQ(users.at(0).passwordHash, c.read);
    }
    for (const char* bad : {"&#xZZ;", "&#12", "&#1a;"}) {
        SiteData site;
        EXPECT_EQ(ParseSite(std::string(utf8) + "<Site><Department id='1' name='" + bad + "'/></Site>", site),
                  STORE_MALFORMED)
            << bad;
    }
}

// A number is read as the C library reads a whole text in base 10: space ahead of it and a sign
// are taken, anything after its digits or beyond 32 bits refuses the file.
TEST(AdminStore, ANumberIsReadAsTheCLibraryReadsAWholeText)
{
    const struct {
        const char* raw;
        std::optional<int> read;
    } cases[] = {
        {"12", 12},
        {" \t\n\v\f\r12", 12},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"00000000000000000000000000000000000000001", 1},
        {"&#32;5", 5},
        {"5&#0;9", 5},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"\xC2\xA0\x31", std::nullopt},  // no-break space, "1"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.raw)));
        SiteData site;
        std::string error;
        const int read = ParseSite(std::string("<Site>\n<System mode=\"") + c.raw + "\"/></Site>", site, &error);
        if (c.read) {
            ASSERT_EQ(read, STORE_OK) << error;
            EXPECT_EQ(site.system.mode, *c.read);
        } else {
            EXPECT_EQ(read, STORE_MALFORMED);
            EXPECT_EQ(error, "System (line 2): bad number in mode");
        }
    }
}

// The demonstration site and a generated site of 10,000 devices give the store they always gave:
// what it prints of them is, to the byte, what it printed before its parser changed (a digest).
TEST(AdminStore, TheDemonstrationAndALargeSiteReadAsBefore)
{
    auto digest = [](const std::string& text) {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
        return hash;
    };
    TempAdminFolder demo;
    AdminStore store;
    ASSERT_EQ(store.Load(demo.Path()), STORE_OK);
    EXPECT_EQ(store.Site().devices.size(), 7u);
    EXPECT_EQ(digest(PrintSite(store.Site())), 16139744275031126088ull);

    TempAdminFolder large;
    GeneratedSite made;
    made.devices = 10000;
    made.channels = 100000;
    ASSERT_TRUE(WriteGeneratedSite(large.Path(), made));
    ASSERT_EQ(store.Load(large.Path()), STORE_OK);
    std::size_t channels = 0;
    for (const DeviceInfo& device : store.Site().devices)
        channels += device.channels.size();
    EXPECT_EQ(store.Site().devices.size(), 10000u);
    EXPECT_EQ(channels, 100000u);
    EXPECT_EQ(digest(PrintSite(store.Site())), 5493101704719467153ull);
}

TEST(AdminStore, DeviceRecordCarriesTheFieldsAtTheirOffsets)
{
    TempAdminFolder folder;
    AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), STORE_OK);
    AdminDeviceRecord record;
    FillDeviceRecord(*store.Site().FindDevice(1002), record);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    auto int32At = [&](std::size_t offset) {
        std::int32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    EXPECT_EQ(int32At(0), 1002);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "192.0.2.12");
    EXPECT_EQ(int32At(260), 8000);
    EXPECT_EQ(int32At(264), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 268), "admin");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 332), "nvr-store");
    const auto* login = reinterpret_cast<const AdminDeviceLogin*>(bytes + 4504);
    EXPECT_EQ(login->deviceNumber, 1002);
    EXPECT_EQ(login->channelCount, 16);
    EXPECT_STREQ(login->address, "192.0.2.12");
    EXPECT_STREQ(login->name, "Warehouse NVR");
}

TEST(AdminStore, FieldTextIsCutAtACharacterBoundary)
{
    char field[6];
    CopyFixedText(field, sizeof field, "abcd\xC3\xA9");  // "abcdé": the é does not fit whole
    EXPECT_STREQ(field, "abcd");
    CopyFixedText(field, sizeof field, "ab");
    EXPECT_STREQ(field, "ab");
    EXPECT_EQ(field[5], '\0');
    CopyFixedText(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
}

// A file nested far deeper than any store file makes the XML library recurse until its stack runs
// out, after minutes of walking its parents: it is refused before the library sees it, named, and
// never written over by the empty store that a failed read leaves.
TEST(AdminStore, FilesNestedTooDeepAreRefusedAndNeverWrittenOver)
{
    auto nested = [](const char* root, int depth) {
        std::string text = std::string("<?xml version=\"1.0\"?><") + root + ">";
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        return text;
    };
    for (const char* name : {kSiteFileName, kUsersFileName}) {
        SCOPED_TRACE(name);
        TempAdminFolder folder;
        const std::string deep = nested(std::string(name) == kSiteFileName ? "Site" : "Users", 100000);
        std::ofstream(folder.File(name), std::ios::binary | std::ios::trunc) << deep;
        const std::string siteBefore = ReadFile(folder.File(kSiteFileName));
        const std::string usersBefore = ReadFile(folder.File(kUsersFileName));
        AdminStore store;
        EXPECT_EQ(store.Load(folder.Path()), STORE_MALFORMED);
        EXPECT_EQ(store.UnreadableFile(), folder.File(name));
        EXPECT_EQ(store.Save(), STORE_MALFORMED);
        EXPECT_EQ(ReadFile(folder.File(kSiteFileName)), siteBefore);
        EXPECT_EQ(ReadFile(folder.File(kUsersFileName)), usersBefore);
    }
    std::string error;
    SiteData site;
    EXPECT_EQ(ParseSite(nested("Site", 300), site, &error), STORE_MALFORMED);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

    TempAdminFolder folder;
    std::ofstream(folder.File("RecordPlan.xml"), std::ios::binary) << nested("RecordPlan", 100000);
    RecordPlans plans;
    EXPECT_FALSE(LoadRecordPlans(folder.File("RecordPlan.xml"), false, plans));
}

// A client that lists servers reads the system parameters and the servers of the site and nothing
// else: what it reads is what the whole load reads of them, whatever stands around them in the file
// (texts that look like servers inside comments, character data, quotes or devices are not
// servers), and a file the whole load refuses for its shape is refused too.
TEST(AdminStore, ServersAloneAreReadAsTheWholeLoadReadsThem)
{
    const std::string site =
        "<?xml version=\"1.0\"?>\n<!-- <Server id='comment' department='1' name='c' type='VMS'/> -->\n"
        "<Site mode='x'>\n"
        "  <System mode='2'><Server index='0' address='10.0.0.5' first='7000' second='7001'/>"
        "<Server index='3' address='10.0.0.6' first='7100'/></System>\n"
        "  <Department id='1' name='root'/>\n"
        "  <![CDATA[ <Server id='cdata' department='1' name='d' type='VMS'/> ]]>\n"
        "  <Device number='5' department='1' name='a &gt; &lt;Server/&gt;' type='DVR' description=\"</Device>\">"
        "<Channel number='0' id='1' name='x/>'/><Server id='inner' department='1' name='i' type='VMS'/>"
        "<!-- </Device> --></Device>\n"
        "  <Server id='vms-1' department='1' name='Wall server' type='VMS' address='10.0.0.5'>"
        "<Channel number='0' id='11' name='one'/><Channel number='1' id='12' name='two'/>"
        "<Wall id='3' name='Hall' picture='hall.bmp'><Screen output='1' x='0' y='0' width='2' height='1'/></Wall>"
        "</Server>\n"
        "  <AlarmHost id='h' department='1' name='host'><Zone number='0' id='1'/></AlarmHost>\n"
        "  <Server id='cds-1' department='1' name='Store' type='CDS' address='10.0.0.6'/>\n"
        "</Site>\n<!-- <Server id='after' department='1' name='z' type='VMS'/> -->\n";
    TempAdminFolder folder;
    std::ofstream(folder.File("Site.xml"), std::ios::binary) << site;

    SiteData whole;
    ASSERT_EQ(ParseSite(site, whole), STORE_OK);
    ASSERT_EQ(whole.devices.size(), 1u);
    SiteData servers;
    ASSERT_EQ(LoadSiteServers(folder.Path(), servers), STORE_OK);
    EXPECT_TRUE(servers.devices.empty());
    EXPECT_TRUE(servers.departments.empty());
    EXPECT_TRUE(servers.alarmHosts.empty());
    ASSERT_EQ(servers.servers.size(), 2u);
    EXPECT_EQ(servers.servers[0].id, "vms-1");
    SiteData wholeServers;
    wholeServers.system = whole.system;
    wholeServers.servers = whole.servers;
    EXPECT_EQ(PrintSite(servers), PrintSite(wholeServers));

    const std::pair<const char*, int> cases[] = {
        {"<Site><Server id='s' department='1' name='n' type='VMS'/><Device number='1'></Devise></Site>",
         STORE_MALFORMED},
        {"<Site><Server id='s' department='1' name='n' type='VMS'/><Device number='1'>", STORE_MALFORMED},
        {"<Site><Server id='s' department='1' name='n' type='VMS'/><Device number='1'/>", STORE_MALFORMED},
        {"<Site><Server id='s' department='1' type='VMS'/></Site>", STORE_MALFORMED},
        {"<Other><Server id='s' department='1' name='n' type='VMS'/></Other>", STORE_MALFORMED},
        {"", STORE_MALFORMED},
        {"<Site/>", STORE_OK},
    };
    for (const auto& [text, result] : cases) {
        std::ofstream(folder.File("Site.xml"), std::ios::binary | std::ios::trunc) << text;
        servers.servers.push_back({});
        EXPECT_EQ(LoadSiteServers(folder.Path(), servers), result) << text;
        EXPECT_TRUE(servers.servers.empty()) << text;
    }
    std::filesystem::remove(folder.File("Site.xml"));
    EXPECT_EQ(LoadSiteServers(folder.Path(), servers), STORE_NO_FILE);
}
