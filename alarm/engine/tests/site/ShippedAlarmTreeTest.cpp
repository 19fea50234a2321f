// The alarm trees shipped in the program folder, loaded by the engine at the demonstration site's
// login: they arm the inputs the site fires on its schedule, and every one of those alarms reaches
// the engine's linkage.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EngineOnSite.h"
#include "corvex/EventRecords.h"
#include "win/Mmsystem.h"
#include "win/Utf.h"

namespace {

const std::filesystem::path kShippedFolder = std::filesystem::path(VELA_SOURCE_DIR) / "dist";

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One input of the site's schedule, as the armed query and the linkage reports name it.
struct ScheduledInput {
    const char* source;
    int channel;         // the input, channel or zone that fires
    int code;            // the alarm code the site reports
    int sourceKind;      // 1 device, 2 alarm host, 3 iDms
    const char* camera;  // the linked camera's device, null when the relation links none
    int cameraChannel;
};

struct ShippedLogin {
    const char* user;
    const char* password;
    std::vector<ScheduledInput> inputs;
};

std::ostream& operator<<(std::ostream& out, const ShippedLogin& login) { return out << login.user; }

// The logins of the demonstration site with the inputs of dist/admin/Simulator.ini their users
// may see: the operator is granted neither the iDms nor the warehouse recorder.
const ShippedLogin kLogins[] = {
    {"admin", "admin",
     {{"1001", 0, 2, 1, "1001", 0},
      {"1003", 0, 3, 1, "1003", 0},
      {"H-01", 3, 2, 2, "1002", 0},
      {"IDMS-01", 0, 100, 3, "1001", 0}}},
    {"operator", "operator",
     {{"1001", 0, 2, 1, "1001", 0}, {"1003", 0, 3, 1, "1003", 0}, {"H-01", 3, 2, 2, nullptr, 0}}},
};

// The file the engine reads at a login on the default server address with the login dialog's
// name, server text "-" user name.
std::filesystem::path ShippedTree(const std::string& user)
{
    return kShippedFolder / "Alarm" / ("127.0.0.1-" + user + ".valarm");
}

class ShippedAlarmTree : public testing::TestWithParam<ShippedLogin> {
protected:
    ShippedAlarmTree() : site(ReadText(kShippedFolder / "admin" / "Simulator.ini")) {}

    void SetUp() override
    {
        ASSERT_FALSE(ReadText(kShippedFolder / "admin" / "Simulator.ini").empty());
        const std::string user = GetParam().user;
        std::filesystem::create_directories(site.folder / "Alarm");
        std::filesystem::copy_file(ShippedTree(user), site.folder / "Alarm" / ShippedTree(user).filename());
        ASSERT_TRUE(site.LoginAndConnect(user, GetParam().password));
        TakeReports();
        engine.Configure(Utf8ToWide((site.folder / "Alarm/").string()).c_str(), &RecordReport);
        engine.SetConfigName(Utf8ToWide("127.0.0.1-" + user).c_str());
    }

    // The login's command 201: the tree loads and the rearm it posts runs in the next cycle.
    void LoadTreeAsTheLoginDoes()
    {
        engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
        while (engine.RunCycle()) {
        }
    }

    SiteFixture site;
    SiteAlarmHost host{site.corvex};
    CAlarmEngine engine{&host};
};

TEST_P(ShippedAlarmTree, LoadsAndArmsEveryScheduledInputOfTheLogin)
{
    LoadTreeAsTheLoginDoes();
    ASSERT_EQ(engine.LastTreeLoadResult(), 0);
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(FieldText(tasks.begin()->second.name), L"Demonstration alarms");
    EXPECT_EQ(tasks.begin()->second.used, 1);

    for (const ScheduledInput& input : GetParam().inputs) {
        BYTE armed = 0;
        ASSERT_EQ(site.corvex->GetAlarmArmed(input.source, input.channel, input.code, &armed, input.sourceKind), 0)
            << input.source;
        EXPECT_EQ(armed, 1) << input.source;
    }
    // Only what the site schedules is armed: another input of the recorder stays quiet.
    BYTE armed = 1;
    site.corvex->GetAlarmArmed("1001", 1, 2, &armed, 1);
    EXPECT_EQ(armed, 0);
}

TEST_P(ShippedAlarmTree, EveryScheduledAlarmReachesTheLinkageWithItsCamera)
{
    LoadTreeAsTheLoginDoes();
    ASSERT_EQ(engine.LastTreeLoadResult(), 0);
    TakeReports();

    // The last of these inputs first fires 540 s after the login (the access-control reader); its
    // camera's video job ends 30 s later.
    for (int step = 0; step < 600 * 5; ++step) {
        PlatformClock::RunFor(200, 200);
        DispatchAlarmEvents(site, engine, OccurrenceNow());
        engine.RunCycle();
    }
    const std::vector<Report> sent = TakeReports();

    auto has = [&](int code, int value, const ScheduledInput& input, bool camera) {
        return std::any_of(sent.begin(), sent.end(), [&](const Report& report) {
            return report.code == code && (value < 0 || report.value == value) && report.source == input.source &&
                   (!camera || (report.camera == input.camera && report.cameraChannel == input.cameraChannel));
        });
    };
    for (const ScheduledInput& input : GetParam().inputs) {
        EXPECT_TRUE(has(LOGIC_CMD_ALARM_EVENT, 3, input, false)) << input.source << ": the alarm page";
        if (input.camera != nullptr) {
            EXPECT_TRUE(has(LOGIC_CMD_ALARM_EVENT, 2, input, true)) << input.source << ": its camera";
            EXPECT_TRUE(has(LOGIC_CMD_ALARM_LINKAGE_REPORT, 0, input, false)) << input.source;
            // The video job ends by its 30 s limit.
            EXPECT_TRUE(has(LOGIC_CMD_ALARM_LINKAGE_DONE, -1, input, false)) << input.source;
        } else {
            EXPECT_FALSE(has(LOGIC_CMD_ALARM_EVENT, 2, input, false)) << input.source;
        }
    }
    for (const Report& report : sent) {
        // The map comes up for the front door contact alone, at its icon; no other alarm covers
        // the operator's windows with it.
        if (report.code == LOGIC_CMD_ALARM_EVENT && report.value == ALARM_EVENT_MAP) {
            EXPECT_EQ(report.source, "1001") << "the map linkage of another relation";
        }
        if (report.code == LOGIC_CMD_ALARM_EVENT) {
            EXPECT_TRUE(std::any_of(GetParam().inputs.begin(), GetParam().inputs.end(),
                                    [&](const ScheduledInput& input) { return report.source == input.source; }))
                << report.source;
        }
    }
}

// The gate camera's motion records the gate camera, where the shipped alarm record plan allows it
// all day: the demonstration's recording linkage.
TEST_P(ShippedAlarmTree, TheGateCamerasMotionRecordsTheGateCamera)
{
    LoadTreeAsTheLoginDoes();
    ASSERT_EQ(engine.LastTreeLoadResult(), 0);
    site.ClearEvents();
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    site.Settle();
    DispatchAlarmEvents(site, engine, OccurrenceNow());
    ASSERT_TRUE(site.WaitFor(212)) << "no recording started";
    EXPECT_EQ(site.Last(212).value, 0);
    EXPECT_STREQ(site.Last(212).deviceId, "1003");
    EXPECT_EQ(site.Last(212).channel, 0);
}

// The first alarm comes within a minute of the login and sounds the chime the build puts in the
// program folder, which the sound player finds beside the program.
TEST_P(ShippedAlarmTree, TheFirstAlarmComesWithinAMinuteAndSoundsTheProgramFoldersChime)
{
    PlatformSound::SetSink(PlatformSoundSink::Silent);
    LoadTreeAsTheLoginDoes();
    ASSERT_EQ(engine.LastTreeLoadResult(), 0);
    TakeReports();
    PlatformSound::ClearHistory();
    for (int step = 0; step < 60 * 5; ++step) {
        PlatformClock::RunFor(200, 200);
        DispatchAlarmEvents(site, engine, OccurrenceNow());
        engine.RunCycle();
    }
    const std::vector<Report> sent = TakeReports();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Report& report) {
        return report.code == LOGIC_CMD_ALARM_EVENT && report.value == ALARM_EVENT_PAGE;
    }));
    std::vector<PlatformSoundEvent> played = PlatformSound::History();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().kind, PlatformSoundEvent::Kind::Play);
    EXPECT_EQ(played.front().file, L"Sound\\Alarm.wav");
    EXPECT_EQ(played.front().flags, static_cast<DWORD>(SND_FILENAME | SND_LOOP | SND_ASYNC));

    const std::wstring chime = Utf8ToWide(VELA_PROGRAM_DIR "/Sound/Alarm.wav");
    EXPECT_TRUE(PlaySoundW(chime.c_str(), nullptr, SND_FILENAME | SND_ASYNC)) << "the build's chime plays";
    EXPECT_NE(PlatformSound::Current(), L"");
    PlaySoundW(nullptr, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(DemonstrationSite, ShippedAlarmTree, testing::ValuesIn(kLogins),
                         [](const testing::TestParamInfo<ShippedLogin>& info) { return std::string(info.param.user); });

// Every attribute a shipped tree sets comes back unchanged when the engine writes out what it
// read: one the reader skips (a misspelt name, an element in the wrong place) fails here.
void ExpectWrittenBack(const TiXmlElement* shipped, const TiXmlElement* written, const std::string& where)
{
    for (const TiXmlAttribute* attribute = shipped->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const char* value = written->Attribute(attribute->Name());
        EXPECT_TRUE(value != nullptr && std::string(value) == attribute->Value())
            << where << " " << attribute->Name() << "=\"" << attribute->Value() << "\" is written as "
            << (value != nullptr ? value : "nothing");
    }
    std::map<std::string, int> seen;
    for (const TiXmlElement* child = shipped->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        const int index = seen[name]++;
        const TiXmlElement* match = written->FirstChildElement(name);
        for (int i = 0; match != nullptr && i < index; ++i)
            match = match->NextSiblingElement(name);
        const std::string path = where + "/" + name + "[" + std::to_string(index) + "]";
        if (match == nullptr) {
            ADD_FAILURE() << path << " is not written back";
            continue;
        }
        ExpectWrittenBack(child, match, path);
    }
}

TEST(ShippedAlarmTrees, HoldNothingTheEngineWouldDrop)
{
    for (const ShippedLogin& login : kLogins) {
        CAlarmXmlFile tree;
        ASSERT_EQ(tree.Load(ShippedTree(login.user).string().c_str()), 0) << login.user << ": " << tree.GetErrorText();
        TiXmlDocument written;
        tree.Build(written);
        TiXmlDocument shipped;
        ASSERT_TRUE(shipped.LoadFile(ShippedTree(login.user).string().c_str())) << login.user;
        ASSERT_NE(shipped.RootElement(), nullptr);
        ExpectWrittenBack(shipped.RootElement(), written.RootElement(), login.user);
    }
}

}  // namespace
