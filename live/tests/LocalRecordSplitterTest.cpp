/*
 * Runs the splitter on a virtual clock across midnight and checks the commands it hands to its
 * host. A test fills the fake host with streams and names, StartAt sets the clock and the
 * splitter's fields and starts it, and RunFor lets the time pass. The fake answers the splitter's
 * questions and keeps each command and notice for the assertions. Real folders under the temporary
 * directory show whether the new day's folder was made. The last test needs no clock and calls the
 * path and command builders directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LocalRecordSplitter.h"
#include "win/Files.h"
#include "win/Time.h"

namespace {

// The pane's streams and the organisation's names as the splitter sees them.
class FakeHost final : public ILocalRecordHost {
public:
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        // The lock is needed because the splitter's worker asks while the test's thread reads what
        // was sent. A pane other than 77 and a pane without streams both answer -1.
        std::lock_guard<std::mutex> guard(mutex);
        if (windowId != 77 || streams.empty())
            return -1;
        out.insert(out.end(), streams.begin(), streams.end());
        return 0;
    }
    bool GetRecordNames(const char* deviceId, int channel, LocalRecordNames& out) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = names.find({deviceId, channel});
        // A device and channel without an entry answer false and leave the output as it was;
        // clearing the map is how a test makes the device unknown.
        if (found == names.end())
            return false;
        out = found->second;
        return true;
    }
    void PostCommand(const LogicCommand& record) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        sent.push_back(record);
    }
    void PostPathNotice() override { ++notices; }

    // Adds a stream in state 1 to pane 77. It takes no lock, so it has to be called before StartAt
    // brings the worker to life.
    void Play(const char* deviceId, int channel)
    {
        LogicStreamInfo info{};
        std::strcpy(info.deviceId, deviceId);
        info.channel = channel;
        info.windowId = 77;
        info.state = 1;
        streams.push_back(info);
    }
    std::vector<LogicCommand> Sent()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return sent;
    }

    std::mutex mutex;
    std::vector<LogicStreamInfo> streams;
    std::map<std::pair<std::string, int>, LocalRecordNames> names;
    std::vector<LogicCommand> sent;
    std::atomic<int> notices{0};
};

std::string PathOf(const LogicCommand& record)
{
    // The path is read at its byte offset in the record, 304, in a field of 1024 bytes. strnlen
    // keeps the read inside the field should no terminator be found.
    const char* text = reinterpret_cast<const char*>(&record) + 304;
    return std::string(text, strnlen(text, 1024));
}

class LocalRecordSplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected folder names and times of day are UTC ones; in another zone midnight, and
        // with it the split, would come at a different moment of the virtual clock.
        PlatformClock::SetTimeZone("UTC");
        // Process id and test name together give each test its own folder, also when several test
        // processes run at once. Only "operator" is created, so a day folder found later is the
        // splitter's work unless the test made it.
        folder = std::filesystem::temp_directory_path() /
                 ("daysplit-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "operator");
        host.names[{"1001", 1}] = LocalRecordNames{"HQ", 1, "Lobby DVR", "DVR", "Reception", 1};
        host.names[{"1003", 0}] = LocalRecordNames{"HQ", 1, "Gate camera", "IPC", "", 0};
        wchar_t buffer[4096];
        GetCurrentDirectoryW(4096, buffer);
        workingDirectory = buffer;
    }
    void TearDown() override
    {
        // The worker is stopped first, so that it no longer runs when the clock goes back to real
        // time and its folder is removed.
        splitter.Stop();
        PlatformClock::SetReal();
        wchar_t buffer[4096];
        GetCurrentDirectoryW(4096, buffer);
        EXPECT_EQ(std::wstring(buffer), workingDirectory) << "the working directory never moves";
        std::filesystem::remove_all(folder);
    }

    // Recording of the given channel started at hh:mm:ss on 9 December 2026.
    void StartAt(int hour, int minute, int second, const char* deviceId, int channel)
    {
        // The constant is 9 December 2026, 00:00:00 UTC, in milliseconds. For 23:59:30 the sum
        // adds 86,370 seconds, which leaves 30 until midnight.
        const std::int64_t startMs = 1796774400000LL + ((hour * 60 + minute) * 60 + second) * 1000LL;
        PlatformClock::SetVirtual(startMs, 100000);
        splitter.SetRecordPath((folder / "operator").wstring());
        // The splitter takes its start in whole seconds, hence the division. This and the fields
        // below are set before Start, while no worker reads them.
        splitter.dayTime = startMs / 1000;
        splitter.recordChannel = channel;
        splitter.recordMinutes = 30;
        std::strcpy(splitter.recordDeviceId, deviceId);
        splitter.paneWindowId = 77;
        ASSERT_TRUE(splitter.Start());
    }

    std::filesystem::path folder;
    std::wstring workingDirectory;
    // Declared before the splitter, which keeps a pointer to it: members are destroyed in reverse
    // order, so the host outlives the splitter.
    FakeHost host;
    LocalRecordSplitter splitter{&host};
};

TEST_F(LocalRecordSplitterTest, ARecordingOverMidnightMovesIntoTheNewDaysFolderAtTheFirstLook)
{
    host.Play("1001", 1);
    StartAt(23, 59, 30, "1001", 1);
    // 29 seconds lead to 23:59:59, where nothing may be sent yet; the one second after that
    // reaches 00:00:00 and must bring the split.
    PlatformClock::RunFor(29000, 1000);
    EXPECT_TRUE(host.Sent().empty());
    PlatformClock::RunFor(1000, 1000);

    ASSERT_TRUE(std::filesystem::is_directory(folder / "operator" / "20261210"));
    const auto sent = host.Sent();
    ASSERT_EQ(sent.size(), 2u);
    const std::string path = (folder / "operator").string() + "\\20261210\\HQ(1)_Lobby DVR(1001)_Reception(1)_000000.dav";
    // The whole record is compared, so bytes outside the fields filled here must be zero. Command
    // 207 comes first, then 206, both with the same channel, minutes, device and new path.
    for (int i = 0; i < 2; ++i) {
        unsigned char expected[sizeof(LogicCommand)] = {};
        const std::int32_t code = i == 0 ? 207 : 206, channel = 1;
        const std::int64_t minutes = 30;
        std::memcpy(expected, &code, 4);
        std::memcpy(expected + 8, &channel, 4);
        std::memcpy(expected + 40, &minutes, 8);
        std::memcpy(expected + 48, "1001", 4);
        std::memcpy(expected + 304, path.data(), path.size());
        EXPECT_EQ(std::memcmp(&sent[i], expected, sizeof expected), 0) << code << " " << PathOf(sent[i]);
    }

    // The day is split once.
    PlatformClock::RunFor(5000, 1000);
    EXPECT_EQ(host.Sent().size(), 2u);
}

TEST_F(LocalRecordSplitterTest, ACameraIsNamedAsItsOwnChannelZero)
{
    // The stored channel name for this device is empty, so the file name has to repeat the
    // device's name, as "Gate camera(0)".
    host.Play("1003", 0);
    StartAt(23, 59, 58, "1003", 0);
    PlatformClock::RunFor(3000, 1000);
    const auto sent = host.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value, 0);
    EXPECT_EQ(PathOf(sent[1]),
              (folder / "operator").string() + "\\20261210\\HQ(1)_Gate camera(1003)_Gate camera(0)_000000.dav");
}

TEST_F(LocalRecordSplitterTest, ARecordingStartedAfterMidnightWaitsForTheNextOne)
{
    host.Play("1001", 1);
    // From 00:00:10 the first run ends at 23:59:10 of the same day, with nothing sent. Two more
    // minutes end at 00:01:10 and cross the only midnight that counts.
    StartAt(0, 0, 10, "1001", 1);
    // Looks at a minute's pace: each advance ends one second-long wait.
    PlatformClock::RunFor((23 * 60 + 59) * 60000LL, 60000);
    EXPECT_TRUE(host.Sent().empty());
    PlatformClock::RunFor(120000, 60000);
    EXPECT_EQ(host.Sent().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "operator" / "20261210"));
}

TEST_F(LocalRecordSplitterTest, OnlyTheRecordedStreamOfAPaneMovesNamedAfterItself)
{
    host.Play("1003", 0);
    host.Play("1001", 1);
    // The copy has the recorded device and channel but state 0. Were it or the camera's stream
    // split as well, more than two commands would be sent.
    host.streams.push_back(host.streams.back());
    host.streams.back().state = 0;
    StartAt(23, 59, 59, "1001", 1);
    PlatformClock::RunFor(2000, 1000);
    const auto sent = host.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(PathOf(sent[0]).find("Lobby DVR(1001)_Reception(1)"), std::string::npos) << PathOf(sent[0]);
}

TEST_F(LocalRecordSplitterTest, AnExistingDayFolderIsUsedAsItIs)
{
    std::filesystem::create_directories(folder / "operator" / "20261210");
    host.Play("1001", 1);
    StartAt(23, 59, 59, "1001", 1);
    PlatformClock::RunFor(2000, 1000);
    EXPECT_EQ(host.Sent().size(), 2u);
    EXPECT_EQ(host.notices.load(), 0);
}

TEST_F(LocalRecordSplitterTest, AMissingRecordFolderPostsTheNoticeAndEndsTheWorker)
{
    host.Play("1001", 1);
    StartAt(23, 59, 59, "1001", 1);
    // The parent folder goes after the start, so at midnight the day folder cannot be made. The
    // splitter must neither bring the parent back nor send a command, and posts one notice
    // although the clock runs on for two seconds.
    std::filesystem::remove_all(folder / "operator");
    PlatformClock::RunFor(3000, 1000);
    EXPECT_EQ(host.notices.load(), 1);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "operator"));
    EXPECT_EQ(splitter.Stop(), 0) << "a worker that ended returns at once";
    EXPECT_EQ(splitter.Stop(), 0) << "the second stop does nothing";
}

TEST_F(LocalRecordSplitterTest, AnUnknownDeviceEndsTheWorkerWithoutANotice)
{
    host.Play("1001", 1);
    host.names.clear();
    StartAt(23, 59, 59, "1001", 1);
    PlatformClock::RunFor(3000, 1000);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.notices.load(), 0);
    // The next night finds the worker gone.
    host.names[{"1001", 1}] = LocalRecordNames{"HQ", 1, "Lobby DVR", "DVR", "Reception", 1};
    // A whole day in steps of an hour passes another midnight. The names are known again by then,
    // so a worker still alive would send its commands.
    PlatformClock::RunFor(86400000, 3600000);
    EXPECT_TRUE(host.Sent().empty());
}

TEST(LocalRecordFile, LongNamesAreCutAtACharacterBoundaryWithinTheRecordsField)
{
    // The two names of 600 bytes alone exceed the field. The cut falls among the one-byte k's, so
    // the full 1023 bytes are used and one is left for the terminator; the two-byte letters before
    // it stay whole.
    const LocalRecordNames names{std::string(600, 'd'), 2, "Gerät", "NVR", std::string(600, 'k'), 3};
    std::tm now{};
    const std::string path = LocalRecordSplitter::RecordFilePath(L"/rec/\u00e4\u00e4", names, "1002", now);
    EXPECT_EQ(path.size(), 1023u);
    const LogicCommand record = LocalRecordSplitter::BuildLocalRecordCommand(206, 3, 10, "1002", path);
    EXPECT_EQ(PathOf(record), path);
}

}  // namespace
