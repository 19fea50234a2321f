// Record downloads from a device on the simulated site: 509 starts one per device channel, 511
// reports the KB received each second and the end, 510 stops and keeps what arrived.
#include <gtest/gtest.h>

#include <filesystem>

#include "SiteFixture.h"
#include "recording/RecordingFile.h"
#include "win/Handles.h"

namespace {

constexpr std::int64_t kBegin = 1699956000;  // 2023-11-14 10:00:00 UTC, before the fixture's clock

class DownloadSiteTest : public ::testing::Test {
protected:
    // Ten times real time: a ten-minute record arrives in a minute.
    SiteFixture site{"[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\nDownloadSpeed=10\n"};

    void SetUp() override
    {
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        site.ClearEvents();
    }
    // A start request as the download page sends it: key 77 in the low half of the word, the
    // record in a block of the library's memory, the local name at 304.
    LogicCommand Start(const char* device, int channel, const std::string& path, std::int64_t lengthSec,
                       std::int32_t word = 77)
    {
        LogicCommand request = SiteFixture::Command(509);
        request.kind = word;
        request.channel = channel;
        std::strcpy(request.deviceId, device);
        auto* file = static_cast<LogicRecordFile*>(NewMemory(sizeof(LogicRecordFile)));
        file->source = 2;
        file->recordType = 6;
        file->beginTime = static_cast<std::int32_t>(kBegin);
        file->endTime = static_cast<std::int32_t>(kBegin + lengthSec);
        blocks.push_back(file);
        request.part1 = static_cast<std::int32_t>(PtrToHandle32(file));
        std::strcpy(request.secondText, path.c_str());
        return request;
    }
    std::vector<LogicCommand> Of(int code)
    {
        std::vector<LogicCommand> found;
        for (const LogicCommand& event : site.Events())
            if (event.code == code)
                found.push_back(event);
        return found;
    }
    void TearDown() override
    {
        for (void* block : blocks) {
            ReleaseHandle32(PtrToHandle32(block));
            DeleteMemory(block);
        }
    }

    std::vector<void*> blocks;
};

TEST_F(DownloadSiteTest, ARecordArrivesSecondBySecondAndIsWrittenWhole)
{
    const std::string path = (site.folder / "download.dad").string();
    LogicCommand request = Start("1003", 0, path, 600);
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(509));
    const LogicCommand started = Of(509).front();
    EXPECT_EQ(started.value, 0);
    EXPECT_EQ(started.kind, 77);
    EXPECT_EQ(started.part1, request.part1) << "the record block comes back";

    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            for (const LogicCommand& e : Of(511))
                if (e.value == 1)
                    return true;
            return false;
        },
        100, 120000));
    const std::vector<LogicCommand> progress = Of(511);
    ASSERT_GE(progress.size(), 5u);
    int previous = 0;
    for (const LogicCommand& e : progress) {
        EXPECT_EQ(e.kind, 77);
        EXPECT_GE(e.channel, previous) << "the KB received only grow";
        previous = e.channel;
    }
    const int totalKb = static_cast<int>(recording::RecordedSpanSize(25, 600000) / 1024);
    EXPECT_EQ(progress.back().channel, totalKb);
    // About ten seconds of transfer per hundred seconds of record.
    EXPECT_NEAR(static_cast<double>(progress.size()), 60.0, 3.0);

    recording::RecordingReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Frames().size(), 600u * 25u);
    EXPECT_EQ(reader.Info().beginUnixMs, kBegin * 1000);
    EXPECT_EQ(reader.Info().recordKind, recording::RecordKindOfVendor("dahua"));

    // Finishing is followed by the program's stop, which finds nothing running and says so.
    LogicCommand stop = SiteFixture::Command(510);
    stop.kind = 77;
    std::strcpy(stop.deviceId, "1003");
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(510));
    EXPECT_EQ(Of(510).front().value, 0);
}

TEST_F(DownloadSiteTest, AStoppedDownloadLeavesAShorterValidRecording)
{
    const std::string path = (site.folder / "stopped.dad").string();
    LogicCommand request = Start("1003", 0, path, 600);
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Of(511).size() >= 3; }, 100, 20000));
    LogicCommand stop = SiteFixture::Command(510);
    stop.kind = 77;
    std::strcpy(stop.deviceId, "1003");
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(510));
    EXPECT_EQ(Of(510).front().value, 0);
    const std::size_t reports = Of(511).size();
    PlatformClock::RunFor(5000, 100);
    EXPECT_EQ(Of(511).size(), reports) << "nothing more is reported";

    recording::RecordingReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.Complete());
    EXPECT_GT(reader.Frames().size(), 0u);
    EXPECT_LT(reader.Frames().size(), 600u * 25u);
}

TEST_F(DownloadSiteTest, RefusalsAnswerTheStartWithTheSearchsCodes)
{
    const std::string path = (site.folder / "x.dad").string();
    LogicCommand first = Start("1003", 0, path, 600);
    site.corvex->PostCommand(&first);
    ASSERT_TRUE(site.WaitFor(509));
    const struct {
        const char* device;
        int channel;
        std::string path;
        bool emptyBlock;
        int result;
    } cases[] = {
        {"1003", 0, path + "2", false, static_cast<int>(0x81000011u)},  // one per device channel
        {"9999", 0, path, false, 432},                                  // unknown device
        {"1003", 7, path, false, 431},                                  // no such channel
        {"1001", 0, "", false, static_cast<int>(0x81000004u)},          // no local name
        {"1001", 0, path, true, static_cast<int>(0x81000004u)},         // no record
    };
    for (const auto& c : cases) {
        site.ClearEvents();
        LogicCommand request = Start(c.device, c.channel, c.path, 600, 78);
        if (c.emptyBlock)
            request.part1 = 0;
        site.corvex->PostCommand(&request);
        ASSERT_TRUE(site.WaitFor(509)) << c.device;
        EXPECT_EQ(Of(509).front().value, c.result) << c.device << " " << c.channel;
        EXPECT_EQ(Of(509).front().part1, c.emptyBlock ? 0 : request.part1);
    }
}

}  // namespace
