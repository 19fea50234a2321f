/*
 * Drives the plugin through its SDK_ functions and checks both sides of it: what the host gets
 * back as return codes, filled structures, callback events and stderr lines, and which arguments
 * reach the vendor test double. A test usually logs in, starts something through P(), and then
 * compares host::Events and Vendor().Calls with exact values. Frames and timed events are waited
 * for by advancing PlatformClock. Failures are planted with Vendor().Script just before the call
 * that should meet them, so the order of script, capture and call matters.
 */
#include "PluginHost.h"

#include "VendorSim.h"
#include "vendor/FinchDev.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kInitUser = 5;
// This id comes back in the callback events, which is how the tests tell that an event was tied to
// the right host device.
constexpr std::int32_t kHostId = 60;

vendor_sim::TestDouble& Vendor()
{
    return finchdev_test::Double();
}

class FinchPlusTest : public PluginTest {
protected:
    // The host id, address and port given here are the same ones the tests repeat when they call
    // SDK_Login directly.
    FinchPlusTest() : PluginTest({PLUGIN_PATH, &finchdev_test::Reset, kInitUser, kHostId, "192.168.1.70", 6036}) {}

    // The block starts zeroed, so fields other than these three cannot carry stray values into the
    // plugin. Both state bytes are set because which of them the plugin reports depends on the
    // type.
    static FinchDevAlarmBlock Alarm(std::int32_t type, std::uint8_t state, std::uint8_t diskState)
    {
        FinchDevAlarmBlock block{};
        block.type = type;
        block.state = state;
        block.diskState = diskState;
        return block;
    }
};

// A plain TEST, so the fixture's constructor does not run and these calls are made without its
// setup.
TEST(FinchPlusContract, ExportsExactlyTheSixtyTwoFunctionsAndAnswersBeforeInit)
{
    // A fatal failure inside a helper only leaves that helper; the macro makes it end this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSdkExports(PLUGIN_PATH));
    EXPECT_EQ(P().SDK_GetTypeNum(), 14);
    EXPECT_EQ(P().SDK_GetVideoHeadSize(), 40);
}

TEST_F(FinchPlusTest, LoginRefusalsMapToTheirCodesAndLogLines)
{
    // The lock has to be in place before the second login, which gives a separate refusal code
    // although its password is not the reason.
    finchdev_test::Device().LockUser("guest");
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.70", 6036, "admin", "bad", nullptr, 0), -9932);
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.70", 6036, "guest", "guest", nullptr, 0), -9931);
    finchdev_test::Device().SetReachable(false);
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.70", 6036, "admin", "admin123", nullptr, 0), -9979);
    // All three refusals are captured together, so the order of the lines counts too. The locked
    // user has its own wording, without the ret = -1 that the other two carry.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]Username or password fail, ret = -1, error = 1, msg = user name or password error\n"
              "[KVNNET]NET_SDK_Login fail, error = 50, str = user locked\n"
              "[KVNNET]NET_SDK_Login fail, ret = -1, error = 3, msg = network unreachable\n");
}

TEST_F(FinchPlusTest, LoginFillsOnlyTheCountsTheVendorGives)
{
    SdkDeviceInfo info;
    // The 0xEE fill makes untouched bytes visible: a field still holding 0xEE afterwards was not
    // written by the plugin, while a zero fill could not tell "left alone" from "set to 0".
    std::memset(&info, 0xEE, sizeof info);
    std::int32_t login = P().SDK_Login(kHostId, "192.168.1.70", 6036, "admin", "admin123", &info, 0);
    ASSERT_GE(login, 0);
    EXPECT_EQ(info.size, 60);
    EXPECT_EQ(info.counts[0], 16);
    EXPECT_EQ(info.counts[1], 4);
    EXPECT_EQ(info.counts[2], 0xEE);
    EXPECT_EQ(info.counts[3], 16);
    EXPECT_EQ(info.counts[4], 4);
    EXPECT_EQ(info.zero, 0xEE);
    // The cast matters where char is signed, since the byte 0xEE would then read as -18 and never
    // equal 238.
    EXPECT_EQ(static_cast<std::uint8_t>(info.identity[0]), 0xEE);
}

TEST_F(FinchPlusTest, LiveFramesArriveAsHeaderThenFramedDataAndAudioIsDropped)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay(login, kHostId, 3, &host::OnRealData, 17, 0, nullptr, 9, 0);
    ASSERT_GE(play, 0);
    // The last recorded vendor call shows how the host's arguments were translated: channel 3 and
    // the value 17 pass through unchanged.
    auto start = Vendor().Calls("StartLive").back();
    EXPECT_EQ(start.args[1], 3);
    EXPECT_EQ(start.args[2], 0);  // stream type 9 goes out as 0
    EXPECT_EQ(start.args[4], 17);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("real") >= 6; }, 40, 2000));
    auto frames = host::Events("real");
    // The first event is the 40-byte stream header, the size SDK_GetVideoHeadSize also gives. The
    // 17 passed to SDK_RealPlay comes back in the last two words.
    EXPECT_EQ(frames[0].words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_HEADER, 40, 17, 17}));
    // Starts at 1 because event 0 is the header. From there each event is 56 bytes of framing
    // followed by a 1000-byte payload, hence 1056.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].words[1], SDK_STREAM_DATA);
        ASSERT_EQ(frames[i].words[2], 1056);
        FinchDevFrameInfo info;
        // Copied out rather than cast in place, because a byte vector does not promise the
        // alignment the structure needs.
        std::memcpy(&info, frames[i].bytes.data(), sizeof info);
        EXPECT_EQ(info.frameType, FINCHDEV_FRAME_VIDEO);
        EXPECT_EQ(info.length, 1000u);
        std::uint32_t number = 0;
        ASSERT_TRUE(vendor_sim::ParseFrame(frames[i].bytes.data() + 56, 1000, &number, nullptr));
        // The numbers run on without gaps: event 1 holds video frame 1, event 2 holds frame 2.
        EXPECT_EQ(number, i);  // audio frames in between never reach the host
    }
    EXPECT_EQ(P().SDK_StopRealPlay(play), 0);
    testing::internal::CaptureStderr();
    // The first stop used the handle up, so a repeated stop has to be refused by the vendor and
    // logged with that handle.
    EXPECT_EQ(P().SDK_StopRealPlay(play), -9966);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[KVNNET]NET_SDK_StopLivePlay fail, realplayHandle = " +
                                                          std::to_string(play) +
                                                          ", error = 12, msg = invalid handle\n");

    // Makes the vendor refuse the next live start, to check that its error number and text reach
    // the log and that the V30 form returns -9967.
    Vendor().Script("StartLive", -1, FINCHDEV_ERROR_NETWORK, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_RealPlay_V30(login, kHostId, 3, &host::OnRealDataV30, 0, 0, nullptr, 0, 0), -9967);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]NET_SDK_LivePlay fail, loginHandle = " + std::to_string(login) +
                  ", ret = -1, error = 3, msg = network unreachable\n");
}

// Each vendor type is turned into a host type and a single state byte. Types 0, 1 and 3 pass on
// the state field, 5 and 6 pass on diskState, and 4 reports 1 here although its state is 0x21.
TEST_F(FinchPlusTest, AlarmTypesMapAndRecordTheirStates)
{
    std::int32_t login = Login();
    ASSERT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 8), 0);
    struct Case {
        std::int32_t vendorType;
        std::int32_t hostType;
        std::uint8_t state;
    };
    // Reading one row: vendor type 5 with state 0x21 and diskState 0x42 must arrive as host type 8
    // with the byte 0x42. Giving the two fields different values shows which one was taken.
    const Case cases[] = {{0, 3, 0x21}, {1, 1, 0x21}, {3, 4, 0x21}, {4, 5, 1}, {5, 8, 0x42}, {6, 6, 0x42}};
    for (const Case& c : cases) {
        // Cleared per case, so the size check below sees only the event of this alarm.
        host::Clear();
        EXPECT_EQ(finchdev_test::FireAlarm(0, login, Alarm(c.vendorType, 0x21, 0x42)), TRUE) << c.vendorType;
        auto events = host::Events("message");
        ASSERT_EQ(events.size(), 1u) << c.vendorType;
        // In order: host type, host id, payload length 1, a zero, and the user value 8 given to
        // SDK_SetMessageCallBack.
        EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{c.hostType, kHostId, 1, 0, 8}));
        EXPECT_EQ(events[0].bytes, std::vector<std::uint8_t>{c.state});
    }
    host::Clear();
    testing::internal::CaptureStderr();
    // Types 7 and 2 have no host type, so the callback answers FALSE and the host hears nothing.
    EXPECT_EQ(finchdev_test::FireAlarm(0, login, Alarm(7, 1, 1)), FALSE);
    EXPECT_EQ(finchdev_test::FireAlarm(0, login, Alarm(2, 1, 1)), FALSE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the not-handled line is level 3
    // Here the alarm type would map, but the message kind is 3 instead of 0. The callback still
    // answers TRUE and must not pass an event on.
    EXPECT_EQ(finchdev_test::FireAlarm(3, login, Alarm(0, 1, 1)), TRUE);  // not an alarm message
    EXPECT_EQ(host::Count("message"), 0u);
}

// A motion alarm is followed later by a message that clears it, without the vendor sending
// anything more. The shelter alarm must not get such a message.
TEST_F(FinchPlusTest, RecordedAlarmStatesExpireOnTheDispatcherThreadAfterFiveSeconds)
{
    std::int32_t login = Login();
    ASSERT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 8), 0);
    ASSERT_TRUE(PlatformClock::Settle());
    finchdev_test::FireAlarm(0, login, Alarm(FINCHDEV_ALARM_MOTION, 1, 0));
    finchdev_test::FireAlarm(0, login, Alarm(FINCHDEV_ALARM_SHELTER, 1, 1));  // type 8 keeps no state
    ASSERT_EQ(host::Count("message"), 2u);
    // Up to 5500 only the two original messages may be there; the clearing one has to come within
    // the next 1500.
    PlatformClock::RunFor(5500, 5);
    EXPECT_EQ(host::Count("message"), 2u);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("message") >= 3; }, 5, 1500));
    // Runs on well past the expiry to show that the clearing message is sent once and not
    // repeated.
    PlatformClock::RunFor(3000, 5);
    auto events = host::Events("message");
    ASSERT_EQ(events.size(), 3u);
    // The clearing message has a different shape from the alarm itself: 64 zero bytes instead of
    // one state byte.
    EXPECT_EQ(events[2].words, (std::vector<std::int64_t>{SDK_ALARM_MOTION, kHostId, 64, 0, 8}));
    EXPECT_EQ(events[2].bytes, std::vector<std::uint8_t>(64, 0));
}

TEST_F(FinchPlusTest, FailedLogoutKeepsTheLoginAndCleanUpForgetsEverything)
{
    std::int32_t login = Login();
    ASSERT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 8), 0);
    Vendor().Script("Logout", FALSE, FINCHDEV_ERROR_NETWORK, 1);
    testing::internal::CaptureStderr();
    // The host is told that the logout failed, yet the plugin must keep its record of the login,
    // because the vendor session is still open and can go on raising alarms. The alarm fired next
    // proves that it does.
    EXPECT_EQ(P().SDK_Logout(login), -9971);
    testing::internal::GetCapturedStderr();
    finchdev_test::FireAlarm(0, login, Alarm(FINCHDEV_ALARM_INPUT + 1, 1, 0));
    EXPECT_EQ(host::Count("message"), 1u);

    // Even when the vendor's cleanup fails, the plugin drops its logins and callbacks. The count
    // therefore stays at 1 after the next alarm, and a fresh SDK_Init succeeds.
    Vendor().Script("Cleanup", FALSE, 0, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_CleanUp(), -9982);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[KVNNET]NET_SDK_Cleanup fail, error = 0, msg = success\n");
    finchdev_test::FireAlarm(0, login, Alarm(FINCHDEV_ALARM_TAMPER, 1, 0));
    EXPECT_EQ(host::Count("message"), 1u);
    ASSERT_EQ(P().SDK_Init(&host::OnDisconnect, 0, kInitUser), 0);
    // The vendor refuses with error 0, so the plugin has to go by the FALSE result and not by the
    // error number.
    Vendor().Script("SetMessageCallback", FALSE, 0, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 8), -9984);
    testing::internal::GetCapturedStderr();
}

TEST_F(FinchPlusTest, RecordQueryCollectsUpToTheMaximumAndClosesTheSearch)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 0, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 23, 0, 0);
    std::vector<SdkRecordFile> records(4);
    std::memset(records.data(), 0, records.size() * sizeof(SdkRecordFile));
    // The first byte of recordText is an input: a slot gets the readable time range only if the
    // host left something there. Slot 1 is marked and receives the text, slot 0 stays zero and
    // remains empty.
    records[1].recordText[0] = 'x';
    std::int32_t count = 0;
    ASSERT_EQ(P().SDK_QueryRecordFile(login, 2, 1, &start, &end, 4, records.data(), &count, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(count, 4);
    // The query stops as soon as the array is full, without a fifth read that would have no slot
    // to go to. The search must still be closed, which the next check covers.
    EXPECT_EQ(Vendor().CallCount("FindNextRecord"), 4u);
    EXPECT_EQ(finchdev_test::OpenFinds(), 0u);
    std::vector<std::int32_t> types;
    for (const auto& r : records)
        types.push_back(r.recordType);
    EXPECT_EQ(types, (std::vector<std::int32_t>{1, 2, 4, 1}));
    EXPECT_EQ(records[1].size, 276);
    EXPECT_EQ(records[1].channel, 2);
    EXPECT_EQ(records[1].start.size, 0);  // the size words stay the host's
    EXPECT_EQ(records[1].start.year, 2024);
    EXPECT_EQ(records[1].start.hour, 1);
    EXPECT_EQ(records[1].end.hour, 2);
    EXPECT_STREQ(records[1].recordText, "2024_06_01 01:00:00 ~ 2024_06_01 02:00:00");
    EXPECT_STREQ(records[0].recordText, "");

    // When the search cannot even be opened, the call returns -9953 and logs the channel it asked
    // for.
    Vendor().Script("FindRecords", -1, FINCHDEV_ERROR_INVALID_ARGUMENT, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_QueryRecordFile(login, 2, 1, &start, &end, 4, records.data(), &count, 0, 0, 0, nullptr), -9953);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]NET_SDK_FindFile fail, lChannelID = 2, error = 17, msg = invalid argument\n");
}

TEST_F(FinchPlusTest, TimePlaybackAndSeekForms)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 8, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 8, 12, 0);
    std::int32_t handle = P().SDK_PlayBackByTime_V30(kHostId, login, 1, &start, &end, nullptr, &host::OnPlayPosV30, 0,
                                                     &host::OnPlayDataV30, 2);
    // The handle is used by the seeks below, so the test cannot go on without a valid one.
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("playDataV30") >= 6; }, 40, 2000));
    auto data = host::Events("playDataV30");
    EXPECT_EQ(data[0].words, (std::vector<std::int64_t>{3, 20, kHostId, SDK_STREAM_HEADER, 40, 2}));
    EXPECT_EQ(data[1].words, (std::vector<std::int64_t>{3, 20, kHostId, SDK_STREAM_DATA, 1056, 2}));
    EXPECT_EQ(host::Count("playPosV30"), 0u);  // the vendor gives no positions

    // The pairs -1, -1 and 0, 0 ask for no move: the same handle comes back and playback goes on.
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, -1, -1), handle);
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, 0, 0), handle);
    // A time together with a second value of 5 is refused with -9999, and the 5 alone with -9957.
    // Neither refusal may disturb the running playback, as the streaming check shows.
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, 1717229160, 5), -9999);
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, 0, 5), -9957);
    EXPECT_TRUE(finchdev_test::IsStreaming(handle));
    // Seeking to a time means starting a new playback and stopping the old one, so the host has to
    // go on with the returned handle.
    std::int32_t restarted = P().SDK_SeekPlayBack(kHostId, handle, 1717229160, -1);  // 08:06
    ASSERT_GE(restarted, 0);
    EXPECT_NE(restarted, handle);
    EXPECT_FALSE(finchdev_test::IsStreaming(handle));
    auto call = Vendor().Calls("PlaybackByTime").back();
    // The new playback runs from the seek time to the original end: 1717229160 is 08:06 UTC and
    // 1717229520 is 08:12 UTC, 360 seconds later. The plugin therefore has to remember the end,
    // login and channel of the first request.
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 1, 1, 1717229160, 1717229520, 0}));

    EXPECT_EQ(P().SDK_PausePlayBack(restarted, 1), 0);
    EXPECT_TRUE(finchdev_test::IsPaused(restarted));
    EXPECT_EQ(P().SDK_PausePlayBack(restarted, 0), 0);
    // Resuming goes through the same vendor control call as pausing, with command 3.
    EXPECT_EQ(Vendor().Calls("PlaybackControl").back().args[1], 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_PausePlayBack(9999, 1), -9956);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]NET_SDK_PlayBackControl pause fail, playbackHandle = 9999, error = 12, msg = invalid handle\n");
    EXPECT_EQ(P().SDK_PlayBackByRecordFile(kHostId, login, "x", nullptr, nullptr, 0, nullptr, 0), -9959);

    // Playback itself starts here and only the step that attaches the data callback fails; the
    // whole call must still report an error.
    Vendor().Script("SetPlaybackDataCallback", FALSE, 0, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_PlayBackByTime(kHostId, login, 1, &start, &end, nullptr, &host::OnPlayPos, 0, &host::OnPlayData,
                                     0),
              -9954);
    testing::internal::GetCapturedStderr();
}

TEST_F(FinchPlusTest, PlaybackWhoseDataCallbackIsRefusedIsStoppedAndForgotten)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 8, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 8, 12, 0);
    // The refusal comes after the vendor has opened the playback, so the plugin already holds a
    // handle that the host will never learn of. It must stop it itself or it would go on running.
    Vendor().Script("SetPlaybackDataCallback", FALSE, FINCHDEV_ERROR_NETWORK, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_PlayBackByTime(kHostId, login, 1, &start, &end, nullptr, &host::OnPlayPos, 0, &host::OnPlayData,
                                     6),
              -9954);
    std::string log = testing::internal::GetCapturedStderr();
    auto refused = Vendor().Calls("SetPlaybackDataCallback");
    ASSERT_EQ(refused.size(), 1u);
    // The host received only -9954, so the handle is taken from the recorded vendor call.
    auto handle = static_cast<std::int32_t>(refused[0].args[0]);
    EXPECT_EQ(log, "[KVNNET]NET_SDK_SetPlayDataCallBack fail, playbackHandle = " + std::to_string(handle) +
                       ", error = 3, msg = network unreachable\n");
    auto stops = Vendor().Calls("StopPlayback");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].args, std::vector<std::int64_t>{handle});
    EXPECT_FALSE(finchdev_test::IsStreaming(handle));

    // A frame the vendor still had on its way for that playback finds no host to go to.
    auto callback = reinterpret_cast<FinchDevFrameCallback>(refused[0].args[1]);
    ASSERT_NE(callback, nullptr);
    FinchDevFrameInfo info{};
    info.frameType = FINCHDEV_FRAME_HEADER;
    info.length = 4;
    BYTE header[4] = {1, 2, 3, 4};
    testing::internal::CaptureStderr();
    // Run on a vendor thread, as a real frame would be. The plugin looks the handle up, finds no
    // entry and logs that instead of calling the host.
    vendor_sim::RunOnVendorThread([&] { callback(handle, info, header, 6); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]OnPlayBackData fail to find playbackHandle = " + std::to_string(handle) + "\n");
    EXPECT_EQ(host::Count("playData"), 0u);
}

// The table gives, for each host command, the vendor function, the vendor's command number and
// which host parameter goes along. Host command 9, for example, becomes PtzControl 12 with the
// second parameter, 22.
TEST_F(FinchPlusTest, PtzCommandsGoToTheirVendorGroups)
{
    std::int32_t login = Login();
    struct Case {
        std::int32_t command;
        const char* function;
        std::int32_t vendorCommand;
        std::int32_t value;
    };
    const Case cases[] = {
        {1, "PtzControl", 3, 11},  {2, "PtzControl", 4, 11},   {3, "PtzControl", 1, 11},  {4, "PtzControl", 2, 11},
        {5, "PtzControl", 5, 11},  {8, "PtzControl", 8, 11},   {9, "PtzControl", 12, 22}, {10, "PtzControl", 11, 22},
        {11, "PtzControl", 9, 22}, {12, "PtzControl", 10, 22}, {14, "PtzControl", 14, 22}, {15, "PtzPreset", 16, 22},
        {16, "PtzPreset", 15, 22}, {17, "PtzPreset", 17, 22},  {18, "PtzControl", 22, 11}, {19, "PtzCruise", -1, 11},
        {21, "PtzControl", 240, 11}, {26, "PtzControl", -1, 11},
    };
    for (const Case& c : cases) {
        // Calls are counted per function, so earlier rows must be wiped for the size of 1 to hold.
        // The login stays usable across this reset.
        Vendor().Reset();
        std::int32_t result = P().SDK_PtzControl(login, 1, c.command, 0, 11, 22, 33);
        auto calls = Vendor().Calls(c.function);
        ASSERT_EQ(calls.size(), 1u) << c.command;
        EXPECT_EQ(calls[0].args, (std::vector<std::int64_t>{login, 1, c.vendorCommand, c.value})) << c.command;
        EXPECT_EQ(result, c.vendorCommand < 0 ? -9940 : 0) << c.command;
    }
    Vendor().Reset();
    // With 0x101 as the fourth argument, command 16 no longer goes out as PtzPreset 15 with 22 but
    // as PtzControl 0 with 11.
    EXPECT_EQ(P().SDK_PtzControl(login, 1, 16, 0x101, 11, 22, 33), 0);
    EXPECT_EQ(Vendor().Calls("PtzControl").back().args, (std::vector<std::int64_t>{login, 1, 0, 11}));
}

TEST_F(FinchPlusTest, TalkSendsPcmUnchangedAndHearsTheDevice)
{
    std::int32_t login = Login();
    // The second argument simply comes back as the result.
    EXPECT_EQ(P().SDK_ApplyTalk(login, 7, nullptr), 7);
    SdkTalkFormat format{80, 1, 8000, 16, {}};
    std::int32_t talk = P().SDK_StartTalk(kHostId, login, 0, &format, &host::OnTalkData, 4);
    ASSERT_GE(talk, 0);
    std::vector<char> pcm(5000, 3);
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm.data(), 5000), 5000);
    // The last vendor call holds all 5000 bytes, so the buffer was neither split nor re-encoded.
    EXPECT_EQ(Vendor().Calls("SendVoice").back().texts[0], std::string(pcm.begin(), pcm.end()));
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("talk") >= 1; }, 40, 400));
    EXPECT_EQ(host::Events("talk")[0].words, (std::vector<std::int64_t>{kHostId, 320, 4}));
    EXPECT_EQ(P().SDK_StopTalk(talk), 0);
    testing::internal::CaptureStderr();
    // Once the talk is stopped its handle is dead for both sending and stopping, each with its own
    // code.
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm.data(), 10), -9944);
    EXPECT_EQ(P().SDK_StopTalk(talk), -9947);
    testing::internal::GetCapturedStderr();
}

TEST_F(FinchPlusTest, LanDiscoveryKeepsAnsweringDevicesUpToTheCount)
{
    std::vector<FinchDevLanEntry> answers(4);
    std::memset(answers.data(), 0, answers.size() * sizeof(FinchDevLanEntry));
    auto fill = [](FinchDevLanEntry& e, const char* address, std::uint16_t port) {
        CopyFixedText(e.address, sizeof e.address, address);
        CopyFixedText(e.name, sizeof e.name, "Cam");
        e.port = port;
    };
    fill(answers[0], "", 8000);             // no address: skipped
    fill(answers[1], "10.0.0.2", 0);         // no port: skipped
    fill(answers[2], "10.0.0.3", 6036);
    // Filling the whole entry with 'A' leaves no terminator in any text, so a copy that relied on
    // one would run past its field. The port is set afterwards to keep the entry eligible.
    std::memset(&answers[3], 'A', sizeof answers[3]);  // texts without terminators
    answers[3].port = 7000;
    finchdev_test::SetDiscoveryAnswers(answers);

    SdkNetDevice devices[3];
    // The 0xEE fill shows which slots were written: with two usable answers, slot 2 must keep it.
    std::memset(devices, 0xEE, sizeof devices);
    std::int32_t count = 3;
    ASSERT_EQ(P().SDK_GetNetDevInfo(devices, &count, 3000), 0);
    // The host's 3000 goes out as 1000, and the 3 is the room in the host's array.
    EXPECT_EQ(Vendor().Calls("Discover").back().args, (std::vector<std::int64_t>{1000, 3}));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(devices[0].type, 14);
    EXPECT_STREQ(devices[0].address, "10.0.0.3");
    EXPECT_EQ(devices[0].port, 6036);
    EXPECT_STREQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[0].zero[67], 0);
    // At most 15 characters of the address are taken, followed by a terminator.
    EXPECT_EQ(std::string(devices[1].address), std::string(15, 'A'));
    EXPECT_EQ(std::string(devices[1].deviceText).size(), 20u);  // bounded by the entry's end
    EXPECT_EQ(static_cast<std::uint8_t>(devices[2].address[0]), 0xEE);

    // The count is both input and output: with room for 1, the second usable device is left out.
    // Zero room is an error, as is finding no device.
    count = 1;
    ASSERT_EQ(P().SDK_GetNetDevInfo(devices, &count, 3000), 0);
    EXPECT_EQ(count, 1);
    count = 0;
    EXPECT_EQ(P().SDK_GetNetDevInfo(devices, &count, 3000), -1);
    // Both the scripted answers and the simulated device's own list are emptied, so that the
    // search finds nothing.
    finchdev_test::SetDiscoveryAnswers({});
    finchdev_test::Device().SetLanDevices({});
    count = 2;
    EXPECT_EQ(P().SDK_GetNetDevInfo(devices, &count, 3000), -1);
}

TEST_F(FinchPlusTest, DisksConfigAndChannelNames)
{
    std::int32_t login = Login();
    finchdev_test::Device().SetDisks({{1000, 0, 1}, {2000, 50, 0}, {3000, 60, 9}});
    // Starting from -1 shows that both flags were really written.
    std::int32_t full = -1, fault = -1;
    ASSERT_EQ(P().SDK_GetDevDiskState(login, &full, &fault), 0);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(fault, 1);
    SdkDiskInfo info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(P().SDK_GetDiskInfo(login, &info), 0);
    EXPECT_EQ(info.count, 3u);
    // Vendor state 1 becomes 2 and state 0 becomes 1. State 9 has no translation, but the rest of
    // that disk's entry is still filled, with a number that counts from 1.
    EXPECT_EQ(info.disks[0].state, 2);
    EXPECT_EQ(info.disks[1].state, 1);
    EXPECT_EQ(info.disks[2].state, 0xEE);  // an unknown vendor state leaves the byte alone
    EXPECT_EQ(info.disks[2].diskNumber, 3);
    EXPECT_EQ(info.disks[2].capacity, 3000u);
    finchdev_test::Device().SetDisks({});
    EXPECT_EQ(P().SDK_GetDiskInfo(login, &info), -1);

    SdkDevConfig config{};
    ASSERT_EQ(P().SDK_GetDevConfig(login, &config, 0, 0, 0), 0);
    EXPECT_EQ(config.version1, 241);       // "V2.4.1T1"
    EXPECT_EQ(config.version2, 20240115);  // "2024-01-15AB"
    EXPECT_EQ(config.deviceByte, 7);

    EXPECT_EQ(P().SDK_SetChannelName(login, 4, "Stairs"), 0);
    EXPECT_EQ(finchdev_test::Device().ChannelName(4), "Stairs");
    std::vector<std::string> sequence;
    // Changing a name is a whole configuration session with the vendor: enter, set, save and exit,
    // each called once. The counts are read before the later renames add to them.
    for (const char* name : {"EnterConfig", "SetConfig", "SaveConfig", "ExitConfig"})
        EXPECT_EQ(Vendor().CallCount(name), 1u) << name;
    char name[16];
    EXPECT_EQ(P().SDK_GetChannelName(login, 4, name, sizeof name), 0);
    EXPECT_STREQ(name, "Stairs");
    // The limit is 131 characters; 132 is refused.
    EXPECT_EQ(P().SDK_SetChannelName(login, 4, std::string(132, 'n').c_str()), -1);
    EXPECT_EQ(P().SDK_SetChannelName(login, 4, std::string(131, 'n').c_str()), 0);
    // The 131-character name does not fit the 16-byte buffer, so the call fails instead of
    // returning a shortened name.
    EXPECT_EQ(P().SDK_GetChannelName(login, 4, name, sizeof name), -1);
}

TEST_F(FinchPlusTest, DeviceLogQueryWritesSizesAndConvertsDates)
{
    std::int32_t login = Login();
    SdkLogQuery query{};
    query.start = MakeTime(2024, 5, 1, 0, 0, 0);
    query.end = MakeTime(2024, 5, 2, 0, 0, 0);
    // The sizes are cleared so that the 28 found after the call can only come from the plugin,
    // which writes into the host's own query.
    query.start.size = 0;
    query.end.size = 0;
    ASSERT_EQ(P().SDK_GetDeviceLog(login, &query, 0, 0, 0), 0);
    EXPECT_EQ(query.start.size, 28);
    EXPECT_EQ(query.end.size, 28);
    // The dates go out as UTC seconds: 1714521600 is midnight on 1 May 2024, and 1714608000 is
    // 86400 later, midnight on 2 May.
    EXPECT_EQ(Vendor().Calls("FindLog").back().args, (std::vector<std::int64_t>{login, 0, 1714521600, 1714608000}));
    Vendor().Script("FindLog", -1, 0, 1);
    EXPECT_EQ(P().SDK_GetDeviceLog(login, &query, 0, 0, 0), -1);
}

TEST_F(FinchPlusTest, CapturePictureReportsTheVendorsFailure)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0);
    const std::string file = testing::TempDir() + "finch_capture.bmp";
    EXPECT_EQ(P().SDK_CapturePicture(play, file.c_str()), 0);
    Vendor().Script("CapturePicture", FALSE, FINCHDEV_ERROR_INVALID_HANDLE, 1);
    EXPECT_EQ(P().SDK_CapturePicture(play, file.c_str()), -1);
    // The return value is a plain -1; the reason is fetched separately and is the vendor's own
    // error number, not a plugin code.
    EXPECT_EQ(P().SDK_GetLastError(), static_cast<std::int32_t>(FINCHDEV_ERROR_INVALID_HANDLE));
    std::remove(file.c_str());
}

// These functions answer with a constant, some 0 and some -1, so a 0 here does not mean that the
// output argument was filled.
TEST_F(FinchPlusTest, ExportsNotOfferedGiveTheirFixedResults)
{
    std::int32_t login = Login();
    int out = 0;
    std::int64_t time = 0;
    char buffer[4];
    EXPECT_EQ(P().SDK_GetDevAlarmInfo(login, &out), -1);
    EXPECT_EQ(P().SDK_GetVideoDate(login, &out), -1);
    EXPECT_EQ(P().SDK_SetDevConfig(login, 0, &out), -1);
    EXPECT_EQ(P().SDK_GetDVRIPByResolveSvr("a", 1, "b", nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(P().SDK_GetDeviceTime(login, &time), 0);
    EXPECT_EQ(P().SDK_ControlIOData(login, 1, 1), 0);
    EXPECT_EQ(P().SDK_GetIOStateData(login, 1, &out), 0);
    EXPECT_EQ(P().SDK_GetDevRecordState(login, buffer, 4), 0);
    EXPECT_EQ(P().SDK_SetNetLevel(2), 0);
    EXPECT_EQ(P().SDK_GetPreviewConfig(login, 0, nullptr), -1);
    SdkRecordSchedule schedule;
    EXPECT_EQ(P().SDK_GetDvrRecordConfig(login, 0, &schedule, &schedule, &schedule), 0);
    // All three schedule pointers must be given; one null turns the result from 0 into -1.
    EXPECT_EQ(P().SDK_GetDvrRecordConfig(login, 0, &schedule, nullptr, &schedule), -1);
    EXPECT_EQ(P().SDK_DownByFile(), -1);
    EXPECT_EQ(P().SDK_StartReverseServer(nullptr, 0, 0, 0), -1);
    // Confirms that none of the calls above asked the device for its configuration.
    EXPECT_EQ(Vendor().CallCount("GetConfig"), 0u);
}

TEST_F(FinchPlusTest, ListenOpensAndClosesTheAlarmChannel)
{
    std::int32_t login = Login();
    std::int32_t listen = P().SDK_StartListen(login);
    ASSERT_GE(listen, 0);
    EXPECT_EQ(P().SDK_StopListen(login, listen), 0);
    // The first stop closed the channel, so the same pair of handles is now refused.
    EXPECT_EQ(P().SDK_StopListen(login, listen), -9936);
    testing::internal::CaptureStderr();
    // 999 is not a login the vendor knows, so the refusal and its error 12 come from the vendor.
    EXPECT_EQ(P().SDK_StartListen(999), -9937);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]NET_SDK_SetupAlarmChan fail, error = 12, msg = invalid handle\n");
}

}  // namespace
