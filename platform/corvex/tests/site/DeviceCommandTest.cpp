/*
 * Sends device requests to the simulated library and checks what comes back: a reboot, reading and
 * setting a device's clock, a matrix send kept for a test hook, the status record and a password
 * change. A test builds its own SiteFixture, logs in, posts a LogicCommand and then reads the
 * answering event from the fixture's list, mostly under the code it posted. Because that list is
 * shared by a whole test, it is cleared or taken between steps where a count or a last event has
 * to belong to one request. Longer waits run the platform clock forward instead of sleeping.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "SiteFixture.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"

namespace {

// Copies at most 31 characters of the id. strncpy fills the rest of those 31 bytes with zeros for
// a shorter id, but adds no terminator to an id of 31 or more, so keep ids shorter than that.
LogicCommand DeviceRequest(int code, const char* deviceId)
{
    LogicCommand record = SiteFixture::Command(code);
    std::strncpy(record.deviceId, deviceId, 31);
    return record;
}

}  // namespace

TEST(CorvexDeviceCommands, RebootTakesTheDeviceOffLineWithItsStreamsAndBringsItBack)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Seven devices report on line here. The clock test below switches 1006 off in its settings
    // and therefore waits for six.
    ASSERT_TRUE(site.WaitFor(403, 7));
    LogicCommand open = SiteFixture::VideoCommand(201, 0x5001, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    // Drops the seven start-up reports, so that the counts of 403 below start at zero and the
    // first one is the reboot's.
    site.ClearEvents();

    LogicCommand reboot = DeviceRequest(LOGIC_CMD_REBOOT_DEVICE, "1001");
    site.corvex->PostCommand(&reboot);
    // One 403 with value 0 reports the device going down. The 209 checked below has no wait of its
    // own, so the stream's pause must have been reported by the time this wait returns.
    ASSERT_TRUE(site.WaitFor(403));
    EXPECT_EQ(site.Last(403).value, 0);
    EXPECT_STREQ(site.Last(403).deviceId, "1001");
    EXPECT_EQ(site.Last(209).value, 1) << "its stream pauses";
    EXPECT_TRUE(site.corvex->IsDeviceRebooting("1001"));
    EXPECT_FALSE(site.corvex->IsDeviceRebooting("1002"));
    // Starts at -1, which is neither on line (1) nor off line (0), so an out value that was never
    // written fails the check.
    int state = -1;
    site.corvex->GetDeviceOnlineState("1001", &state);
    EXPECT_EQ(state, 0);

    // A second request while it restarts changes nothing.
    site.corvex->PostCommand(&reboot);
    // Runs 29 seconds in steps of 100 ms. The device must still be down at the end, and a count of
    // one shows that the second request brought no further off-line report.
    PlatformClock::RunFor(29000, 100);
    EXPECT_EQ(site.Count(403), 1);
    EXPECT_TRUE(site.corvex->IsDeviceRebooting("1001"));

    // The count includes the off-line report, so the second 403 is the device's return. The
    // stream's 209 has to be there by then too, now with 2 for resumed.
    ASSERT_TRUE(site.WaitFor(403, 2));
    EXPECT_EQ(site.Last(403).value, 1);
    EXPECT_EQ(site.Last(209).value, 2);
    EXPECT_FALSE(site.corvex->IsDeviceRebooting("1001"));
    site.corvex->GetDeviceOnlineState("1001", &state);
    EXPECT_EQ(state, 1);
}

TEST(CorvexDeviceCommands, DeviceClockRunsByItsOffsetUntilATimeSyncSetsItRight)
{
    // Device 1001 runs 95 seconds ahead of the platform clock and 1006 stays off line, which
    // leaves six devices to report 403.
    SiteFixture site("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Device 1001]\nClockOffset=95\n"
                     "[Device 1006]\nOnline=0\n");
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_TRUE(site.WaitFor(403, 6));
    site.ClearEvents();

    const struct {
        const char* device;
        int result;
        std::int64_t offset;
    } before[] = {{"1001", 0, 95}, {"1002", 0, 0}};
    for (const auto& c : before) {
        LogicCommand ask = DeviceRequest(LOGIC_CMD_GET_DEVICE_TIME, c.device);
        site.corvex->PostCommand(&ask);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_GET_DEVICE_TIME));
        // Reads the answer as the last event in the list, so nothing else may arrive between the
        // answer and this line.
        const LogicCommand answer = site.TakeEvents().back();
        EXPECT_EQ(answer.value, c.result) << c.device;
        // The device's time comes in whole Unix seconds: with the platform clock at 1700000000 s,
        // device 1001 answers 1700000095. The comparison is exact, so the clock must not pass into
        // another second between the answer and this check.
        EXPECT_EQ(answer.wide32, PlatformClock::NowUnixMs() / 1000 + c.offset) << c.device;
        EXPECT_STREQ(answer.deviceId, c.device);
    }

    // Off line or unknown: a failure word, and the id comes back so the program can tell whose.
    for (const char* device : {"1006", "4242"}) {
        LogicCommand ask = DeviceRequest(LOGIC_CMD_GET_DEVICE_TIME, device);
        site.corvex->PostCommand(&ask);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_GET_DEVICE_TIME));
        const LogicCommand answer = site.TakeEvents().back();
        EXPECT_NE(answer.value, 0) << device;
        EXPECT_STREQ(answer.deviceId, device);
        // Setting the clock has to fail for the same two devices as reading it, again with an
        // answer and not with silence.
        LogicCommand sync = DeviceRequest(LOGIC_CMD_TIME_SYNC, device);
        site.corvex->PostCommand(&sync);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TIME_SYNC));
        EXPECT_NE(site.TakeEvents().back().value, 0) << device;
    }

    LogicCommand sync = DeviceRequest(LOGIC_CMD_TIME_SYNC, "1001");
    site.corvex->PostCommand(&sync);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TIME_SYNC));
    EXPECT_EQ(site.TakeEvents().back().value, 0);
    LogicCommand ask = DeviceRequest(LOGIC_CMD_GET_DEVICE_TIME, "1001");
    site.corvex->PostCommand(&ask);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_GET_DEVICE_TIME));
    // The offset of 95 is gone: the device's time now equals the platform clock's.
    EXPECT_EQ(site.Last(LOGIC_CMD_GET_DEVICE_TIME).wide32, PlatformClock::NowUnixMs() / 1000);

    // The program's sync interval and bound (418 without a device) get no answer.
    site.ClearEvents();
    LogicCommand settings = SiteFixture::Command(LOGIC_CMD_TIME_SYNC);
    settings.value = 60;
    site.corvex->PostCommand(&settings);
    // Gives an unwanted answer time to arrive. Without this wait the count of zero would prove
    // nothing.
    site.Settle();
    EXPECT_EQ(site.Count(LOGIC_CMD_TIME_SYNC), 0);
}

TEST(CorvexDeviceCommands, StopLinkageRequestIsKeptForTheHook)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Before any request the hook reports no sends; it is asked for the count alone, with no
    // buffers to fill.
    EXPECT_EQ(CorvexMatrixSends(site.corvex, nullptr, 0, nullptr), 0);
    LogicCommand stop = DeviceRequest(LOGIC_CMD_SEND_TO_MATRIX, "5001");
    // Marks byte 5 of the mask. The hook must hand the same 32 bytes back, and they are compared
    // as a whole, so a shifted or additional mark fails as well.
    stop.secondText[5] = 1;
    site.corvex->PostCommand(&stop);
    site.Settle();
    char server[32] = {};
    std::array<BYTE, 32> mask{};
    EXPECT_EQ(CorvexMatrixSends(site.corvex, server, sizeof server, mask.data()), 1);
    EXPECT_STREQ(server, "5001");
    std::array<BYTE, 32> expected{};
    expected[5] = 1;
    EXPECT_EQ(mask, expected);
}

TEST(CorvexDeviceCommands, StatusRecordTellsRecordingAlarmInputsDisksAndTalk)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Device 1002]\nDiskFull=1\n");
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_TRUE(site.WaitFor(403, 7));
    EXPECT_FALSE(site.corvex->RequestDeviceStatus(nullptr)) << "no device, no record";
    EXPECT_FALSE(site.corvex->RequestDeviceStatus("4242"));
    // These two alarms show up in the record of 1001 as the 1 entries at 288 + 4 * 2 = 296 and 672
    // + 4 * 1 = 676, while the neighbouring entries checked there stay 2.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 1, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 3, 2, 1), 0);
    // A plan recording of channel 4.
    LogicCommand record = SiteFixture::Command(LOGIC_CMD_START_PLAN_RECORD);
    record.value = 4;
    record.channel = 4;
    record.wide40 = 3;
    std::strcpy(record.deviceId, "1001");
    const std::string file = (site.folder / "status.dav").string();
    std::strcpy(record.secondText, file.c_str());
    std::strcpy(record.thirdText, "2023-11-14 22:13:20");
    site.corvex->PostCommand(&record);
    // Lets the recording start and the alarm events arrive before they are cleared, so they can't
    // mix with the status answers.
    site.Settle();
    site.ClearEvents();
    // Counted once the recording is running and before the first successful status request, so
    // that the comparison at the end concerns the status blocks.
    const int blocks = CorvexLiveMemoryBlocks();

    // Expected 32-bit values by byte offset in the record. In the arrays 1 means yes, 2 means no,
    // and 0 marks an entry the device does not have: 160 + 4 * 8 = 192 would be channel 8 of a
    // recorder whose channels are 0 to 7. The recording of channel 4 is the 1 at 160 + 4 * 4 =
    // 176, and the full disk of 1002 the 1 at 804.
    const struct {
        const char* device;
        const char* text;
        std::vector<std::pair<int, std::int32_t>> fields;  // offset, value
    } cases[] = {
        {"1001",
         "Lobby DVR",
         {{160 + 4 * 0, 2},
          {160 + 4 * 4, 1},
          {288 + 4 * 2, 1},
          {288 + 4 * 1, 2},
          {416, 2},
          {544, 2},
          {672 + 4 * 1, 1},
          {672 + 4 * 0, 2},
          {672 + 4 * 4, 0},
          {160 + 4 * 8, 0},
          {800, 2},
          {804, 2},
          {808, 2}}},
        {"1002", "Warehouse NVR", {{160 + 4 * 15, 2}, {804, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(site.corvex->RequestDeviceStatus(c.device));
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_DEVICE_STATUS));
        LogicCommand event = site.TakeEvents().back();
        ASSERT_EQ(event.code, LOGIC_CMD_DEVICE_STATUS);
        // The last field starts at 808 and takes four bytes, which makes 812.
        EXPECT_EQ(event.part2, 812);
        // Taking the block releases its handle and makes the test its owner, hence the
        // DeleteMemory at the end of the loop.
        auto* status = static_cast<char*>(TakeHeapPart(event.part1));
        ASSERT_NE(status, nullptr);
        EXPECT_STREQ(status, c.text);
        for (const auto& [offset, value] : c.fields) {
            std::int32_t read = -1;
            std::memcpy(&read, status + offset, 4);
            EXPECT_EQ(read, value) << c.device << " at " << offset;
        }
        DeleteMemory(status);
    }
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks);
}

// The request carries the store's result in its value, and the library must pass it on unchanged
// in exactly one answer, for success as for failure.
TEST(CorvexDeviceCommands, PasswordChangeIsAnsweredWithTheStoresResultAndNoPasswords)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect("operator", "operator"));
    // Success, the store's wrong old password and a store that could not be written.
    for (int result : {0, static_cast<int>(0x81000014), -1}) {
        SCOPED_TRACE(result);
        site.ClearEvents();
        LogicCommand change = SiteFixture::Command(LOGIC_CMD_CHANGE_PASSWORD);
        change.value = result;
        std::strcpy(reinterpret_cast<char*>(&change) + 48, "operator");
        // Byte 304 is where secondText begins. This text occurs nowhere else in the test, so
        // finding it in the answer or a log would mean it was copied from this request.
        std::strcpy(reinterpret_cast<char*>(&change) + 304, "night-shift");
        site.corvex->PostCommand(&change);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_CHANGE_PASSWORD));
        // Waits beyond the first answer so that a second one would be counted.
        site.Settle();
        EXPECT_EQ(site.Count(LOGIC_CMD_CHANGE_PASSWORD), 1);
        const LogicCommand answer = site.Last(LOGIC_CMD_CHANGE_PASSWORD);
        EXPECT_EQ(answer.value, result);
        // Built with an explicit length, so the search runs over the whole record and does not
        // stop at the first zero byte.
        const std::string bytes(reinterpret_cast<const char*>(&answer), sizeof answer);
        EXPECT_EQ(bytes.find("night-shift"), std::string::npos);
        for (const std::string& log : site.Logs())
            EXPECT_EQ(log.find("night-shift"), std::string::npos) << log;
    }
}
