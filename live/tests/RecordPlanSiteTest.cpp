/*
 * Drives the record plan service from start to stop against the simulated site. SiteHost sits
 * between the two: it answers the service's questions from the organisation cache and passes its
 * commands on to corvex, and the test then reads the outcome from the site's events and the
 * cache's recording marks. The order matters: the plan files are copied and the site is connected
 * before the cache is built, and the service starts last. An edit of the plan file in mid-run then
 * checks that just the removed channel stops.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "RecordPlanService.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "platform/corvex/tests/site/SiteFixture.h"

namespace {

// The service as the program runs it, over the organisation cache and the simulated site.
class SiteHost final : public IRecordPlanHost {
public:
    SiteHost(ICorvex* corvex, COrganizationCache& cache) : corvex(corvex), cache(cache) {}

    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out) override { cache.ListDeviceChannelCounts(out); }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        return cache.GetChannelStreamStatus(deviceId, channel, 1, status);
    }
    int GetDeviceState(const char* deviceId) override { return cache.GetDeviceState(deviceId); }
    void PostCommand(const LogicCommand& record) override { corvex->PostCommand(&record); }
    bool IsRecordPlanEditing() override { return editing.load(); }
    void SetStorageFull(bool) override {}
    // Returns false and leaves both sizes untouched, so the service gets no volume figures here.
    bool QueryVolumeSpace(const std::wstring&, std::uint64_t&, std::uint64_t&) override { return false; }

    std::atomic<bool> editing{false};

private:
    ICorvex* corvex;
    COrganizationCache& cache;
};

// Keeps events of the given code whose value is 0, as "device/channel": device 1001, channel 1
// gives "1001/1". Being a set, it ignores order and repeats. The test uses it with 212 for starts
// and with 213 for the stop.
std::set<std::string> StartedChannels(const std::vector<LogicCommand>& events, int code)
{
    std::set<std::string> channels;
    for (const LogicCommand& e : events)
        if (e.code == code && e.value == 0)
            channels.insert(std::string(e.deviceId) + "/" + std::to_string(e.channel));
    return channels;
}

// Tuesday 14 November 2023, 22:13:20 UTC: the lobby records all day, the yard in the evening.
TEST(RecordPlanOnSite, TheShippedPlansRecordTheirChannelsWithinOnePassAndFollowAnEditedPlan)
{
    SiteFixture site;
    const std::filesystem::path program = site.folder / "program";
    std::filesystem::create_directories(program / "admin" / "xml");
    for (const char* name : {"RecordPlan.xml", "AlarmRecordPlan.xml"})
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/xml/" + name,
                                   program / "admin" / "xml" / name);
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_TRUE(site.WaitFor(403, 7));
    CorvexOrganizationSource source(site.corvex);
    // Each object below holds a pointer or reference to one above it, so the declaration order
    // also makes the service go first and the source last.
    COrganizationCache cache(&source);
    cache.Rebuild();

    SiteHost host(site.corvex, cache);
    RecordPlanService service(&host, RecordPlanPaths{program.wstring() + L"/", (program / "vssconfig.ini").wstring()});
    service.Start();
    ASSERT_TRUE(site.WaitFor(212, 4));
    // Time for any further start to arrive, so that the comparison below also catches a channel
    // that should have stayed idle.
    PlatformClock::RunFor(500, 10);
    const std::set<std::string> expected{"1001/0", "1001/1", "1002/12", "1002/13"};
    EXPECT_EQ(StartedChannels(site.Events(), 212), expected);
    for (const auto& [device, channel] : {std::pair{"1001", 0}, {"1001", 1}, {"1002", 12}, {"1002", 13}})
        EXPECT_EQ(cache.IsChannelRecording(channel, device), 1) << device << "/" << channel << ": the tree's mark";
    EXPECT_EQ(cache.IsChannelRecording(2, "1001"), 0);

    // The gate camera's motion (the administration's alarm type 1) may record; its loss may not.
    EXPECT_EQ(service.IsAlarmRecordTime("1003", 1, 0), 1);
    EXPECT_EQ(service.IsAlarmRecordTime("1003", 2, 0), 0);

    // The operator takes the lobby's second channel out of the plan in the administration page;
    // the program tells the service when the page opens and closes.
    host.editing = true;
    // The flag is set before the call, so a service that asks the host at once already gets the
    // new answer.
    service.EditingChanged();
    std::ifstream in(program / "admin" / "xml" / "RecordPlan.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ChannelNum counts from 1 and the events from 0: the entry with ChannelNum 2 is the channel
    // "1001/1" expected to stop below.
    const std::size_t from = text.find("<RecordTaskInfo DeviceNum=\"1001\" ChannelNum=\"2\">");
    const std::size_t to = text.find("</RecordTaskInfo>", from) + std::string("</RecordTaskInfo>").size();
    ASSERT_NE(from, std::string::npos);
    text.erase(from, to - from);
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the page is reported closed.
    std::ofstream(program / "admin" / "xml" / "RecordPlan.xml") << text;
    site.ClearEvents();
    PlatformClock::RunFor(2000, 50);
    EXPECT_TRUE(site.Events().empty()) << "nothing is decided while the page is open";
    host.editing = false;
    service.EditingChanged();
    ASSERT_TRUE(site.WaitFor(213));
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(StartedChannels(site.Events(), 213), std::set<std::string>{"1001/1"});
    EXPECT_EQ(cache.IsChannelRecording(1, "1001"), 0);
    service.Stop();
}

}  // namespace
