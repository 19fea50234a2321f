/*
 * Drives the plug-in's SDK exports through P() while a simulated vendor library stands behind
 * them. The tests check both sides of a call: the code, events and log text the host gets, and the
 * arguments the simulation recorded. Many also count the vendor contexts still alive, which shows
 * whether an export ended the ones it opened, on failure as well as success. Stream and search
 * timing depends on a platform clock that the tests advance themselves. Results can be scripted
 * per vendor function to force a failure.
 */
#include "PluginHost.h"

#include "VendorSim.h"
#include "vendor/RookDev.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Comes back as the last word of the disconnect event, which shows that the user value given at
// init reaches the host's callback.
constexpr DWORD kInitUser = 12;
constexpr std::int32_t kHostId = 77;

vendor_sim::TestDouble& Vendor()
{
    return rookdev_test::Double();
}

// Hands the base fixture the plug-in's path, the simulation's reset function and the values that
// the tests later expect back in events and vendor calls.
class RookPlusTest : public PluginTest {
protected:
    RookPlusTest() : PluginTest({PLUGIN_PATH, &rookdev_test::Reset, kInitUser, kHostId, "192.168.1.90", 6002}) {}

    // Builds one search answer. The entry starts zeroed and the mask is fixed, so answers differ
    // only by address, model and port.
    static RookDevLanEntry Lan(const std::string& address, std::int32_t model, std::uint16_t port)
    {
        RookDevLanEntry entry{};
        CopyFixedText(entry.address, sizeof entry.address, address);
        CopyFixedText(entry.mask, sizeof entry.mask, "255.255.0.0");
        entry.model = model;
        entry.port = port;
        return entry;
    }
};

// A plain TEST, so the RookPlusTest fixture does not run its set-up for it. The 326 is also the
// length of the header block that the live stream test receives.
TEST(RookPlusContract, ExportsExactlyTheSixtyTwoFunctionsAndAnswersBeforeInit)
{
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSdkExports(PLUGIN_PATH));
    EXPECT_EQ(P().SDK_GetTypeNum(), 15);
    EXPECT_EQ(P().SDK_GetVideoHeadSize(), 326);
}

TEST_F(RookPlusTest, LoginConnectsAContextWithTheConnectBlock)
{
    std::int32_t login = Login();
    ASSERT_GT(login, 0);
    auto connect = Vendor().Calls("Connect").back();
    // The first argument is the login handle itself, so the handle the host holds is also the one
    // the vendor's context goes by.
    EXPECT_EQ(connect.args, (std::vector<std::int64_t>{login, 236, 6002, 1, 0}));
    EXPECT_EQ(connect.texts, (std::vector<std::string>{"192.168.1.90", "admin", "admin123"}));
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);

    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_Login(kHostId, "192.168.1.90", 6002, "admin", "wrong", nullptr, 0), -9979);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]TMCC_Connect fail, error = " + std::to_string(ROOKDEV_ERROR_LOGIN) + "\n");
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);  // the refused login's context is ended

    // Two state changes are fired, yet exactly one disconnect event may reach the host.
    rookdev_test::FireConnectionState(login, 1);
    rookdev_test::FireConnectionState(login, 0);
    auto events = host::Events("disconnect");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{kHostId, 0, kInitUser}));

    EXPECT_EQ(P().SDK_Logout(login), 0);
    EXPECT_EQ(rookdev_test::LiveContexts(), 0u);
    // Logging out a login that has already ended still counts as success.
    EXPECT_EQ(P().SDK_Logout(login), 0);
}

// Follows two streams on one login through start, delivery and stop, and counts contexts at the
// end to show that logout leaves none behind.
TEST_F(RookPlusTest, LiveStreamDeliversTheHeaderThenFramesAndEndsItsContext)
{
    std::int32_t login = Login();
    std::int32_t stream = P().SDK_RealPlay(login, kHostId, 9, &host::OnRealData, 44, 0, nullptr, 1, 0);
    ASSERT_GT(stream, 0);
    auto open = Vendor().Calls("OpenStream").back();
    EXPECT_EQ(open.args, (std::vector<std::int64_t>{stream, 152, 6002, 1, 3, 1000, 0}));
    EXPECT_EQ(Vendor().Calls("SetTimeout").back().args, (std::vector<std::int64_t>{stream, 5000}));
    EXPECT_EQ(Vendor().Calls("SetStreamBufferTime").back().args, (std::vector<std::int64_t>{stream, 0}));
    EXPECT_EQ(Vendor().Calls("SetAutoReconnect").back().args, (std::vector<std::int64_t>{stream, 0}));
    // Frames come only as the clock moves, so the test advances it until the header and two frames
    // have arrived.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("real") >= 3; }, 40, 400));
    auto frames = host::Events("real");
    // The header comes before any data, and the 44 given to SDK_RealPlay returns as the last word
    // of each event.
    EXPECT_EQ(frames[0].words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_HEADER, 326, 0, 44}));
    EXPECT_EQ(frames[1].words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_DATA, 1200, 0, 44}));
    EXPECT_TRUE(vendor_sim::ParseFrame(frames[1].bytes.data(), frames[1].bytes.size(), nullptr, nullptr));

    // A second stream on the login takes the record's place; the first runs until stopped.
    std::int32_t second = P().SDK_RealPlay_V30(login, kHostId, 0, &host::OnRealDataV30, 0, 0, nullptr, 0, 0);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(rookdev_test::IsStreaming(stream));
    EXPECT_EQ(P().SDK_StopRealPlay(stream), 0);
    EXPECT_FALSE(rookdev_test::IsStreaming(stream));
    EXPECT_TRUE(rookdev_test::IsStreaming(second));
    // One context belongs to the login and one to the second stream; the stopped stream's context
    // is gone.
    EXPECT_EQ(rookdev_test::LiveContexts(), 2u);
    EXPECT_EQ(P().SDK_Logout(login), 0);  // closes the stream the login still holds
    EXPECT_EQ(rookdev_test::LiveContexts(), 0u);

    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_StopRealPlay(0), -9966);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[KVNNET]TMCC_Init fail\n");
}

TEST_F(RookPlusTest, FailedStreamsEndTheirContexts)
{
    std::int32_t login = Login();
    testing::internal::CaptureStderr();
    // Neither a zero handle nor one that was never given out can start a stream. Both give the
    // same code, but the log below holds just one line for the two calls.
    EXPECT_EQ(P().SDK_RealPlay(0, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9967);
    EXPECT_EQ(P().SDK_RealPlay(login + 100, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9967);
    // A nonzero result from OpenStream is a failure, and both that 7 and the scripted error must
    // appear in the log. A context that cannot be created gives the login's code, -9979, instead
    // of -9967.
    Vendor().Script("OpenStream", 7, ROOKDEV_ERROR_NETWORK, 1);
    EXPECT_EQ(P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9967);
    Vendor().Script("CreateContext", 0, ROOKDEV_ERROR_CONTEXT, 1);
    EXPECT_EQ(P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9979);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]TMCC_Init fail\n"
              "[KVNNET]TMCC_ConnectStream fail, ret = 7, error = " + std::to_string(ROOKDEV_ERROR_NETWORK) + "\n"
              "[KVNNET]TMCC_Init fail, error = " + std::to_string(ROOKDEV_ERROR_CONTEXT) + "\n");
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);  // only the login's
}

TEST_F(RookPlusTest, PtzCommandsUseAContextOfTheirOwnThatIsEnded)
{
    std::int32_t login = Login();
    // Indexed by host command, so command 1 must reach the vendor as 21 and command 15 as 102.
    // Entry 0 only fills the place before command 1, where the loop starts.
    const std::int32_t expected[19] = {-1, 21, 22, 23, 24, 27, 28, 25, 26, 11, 12, 13, 14, 15, 16, 102, 100, 101, -1};
    for (std::int32_t command = 1; command <= 18; ++command) {
        std::int32_t result = P().SDK_PtzControl(login, 2, command, 1, 5, 6, 7);
        auto call = Vendor().Calls("PtzCommand").back();
        // Command 18 has no vendor match: the vendor is still called, with -1, and the export
        // answers -1.
        EXPECT_EQ(call.args[1], expected[command]) << command;
        EXPECT_EQ(call.args[2], 1);
        // Of the three parameters 5, 6 and 7, the second is the one expected here.
        EXPECT_EQ(call.args[3], 6);
        EXPECT_EQ(Vendor().Calls("OpenPtz").back().args[1], 2);
        EXPECT_EQ(result, expected[command] < 0 ? -1 : 0) << command;
    }
    // Eighteen commands, the refused one included, leave only the login's context alive.
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);
    testing::internal::CaptureStderr();
    // A channel the device refuses and a context that cannot be created give the same code.
    EXPECT_EQ(P().SDK_PtzControl(login, 99, 1, 0, 0, 0, 0), -9999);
    Vendor().Script("CreateContext", 0, 0, 1);
    EXPECT_EQ(P().SDK_PtzControl(login, 1, 1, 0, 0, 0, 0), -9999);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // level 3
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);
}

TEST_F(RookPlusTest, TalkContextsEndWithTheTalk)
{
    SdkTalkFormat format{80, 1, 8000, 16, {}};
    std::int32_t talk = P().SDK_StartTalk(kHostId, Login(), 0, &format, &host::OnTalkData, 0);
    ASSERT_GT(talk, 0);
    // The talk runs on a context of its own beside the login's.
    EXPECT_EQ(rookdev_test::LiveContexts(), 2u);
    EXPECT_EQ(P().SDK_SendTalkData(talk, "ab", 2), 0);
    EXPECT_EQ(P().SDK_StopTalk(talk), 0);
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);
    // A nonzero StartTalk result must fail the export and also end the context opened for the
    // talk, so the count stays at one.
    Vendor().Script("StartTalk", 5, 0, 1);
    EXPECT_EQ(P().SDK_StartTalk(kHostId, 1, 0, &format, &host::OnTalkData, 0), -9948);
    EXPECT_EQ(rookdev_test::LiveContexts(), 1u);
    // The requested encoding is returned as it is, and a null format is accepted.
    EXPECT_EQ(P().SDK_ApplyTalk(1, 3, nullptr), 3);
}

TEST_F(RookPlusTest, ChannelTitlesGoThroughTheConfigurationRequest)
{
    std::int32_t login = Login();
    EXPECT_EQ(P().SDK_SetChannelName(login, 5, "Hall"), 0);
    EXPECT_EQ(rookdev_test::Device().ChannelName(5), "Hall");
    // Only the setter has run so far, so this GetConfig call is its own: it reads the channel's
    // block before the title is written.
    EXPECT_EQ(Vendor().Calls("GetConfig").back().args, (std::vector<std::int64_t>{login, 260, 5, 1192, 1192}));
    EXPECT_EQ(Vendor().CallCount("SaveConfig"), 1u);
    char name[32];
    ASSERT_EQ(P().SDK_GetChannelName(login, 5, name, sizeof name), 0);
    EXPECT_STREQ(name, "Hall");
    // The buffer must hold 32 bytes whatever the title's length: 31 is refused although "Hall"
    // would fit.
    EXPECT_EQ(P().SDK_GetChannelName(login, 5, name, 31), -1);
    // The limit is 31 characters, which with the closing zero fill 32 bytes; 32 characters are
    // refused.
    EXPECT_EQ(P().SDK_SetChannelName(login, 5, std::string(32, 'x').c_str()), -1);
    EXPECT_EQ(P().SDK_SetChannelName(login, 5, std::string(31, 'x').c_str()), 0);
    EXPECT_EQ(P().SDK_GetChannelName(login + 50, 5, name, sizeof name), -1);
}

TEST_F(RookPlusTest, LanSearchEndsAtTheFirstRepeatAndEmptiesItsBuffer)
{
    SdkNetDevice devices[4];
    // The filler marks entries the search did not write: with three devices found, the fourth must
    // still hold 0xEE.
    std::memset(devices, 0xEE, sizeof devices);
    std::int32_t count = 4;
    ASSERT_EQ(P().SDK_GetNetDevInfo(devices, &count, 1), 0);  // no clock advanced: ended by the repeat
    ASSERT_EQ(count, 3);
    EXPECT_EQ(devices[0].type, 15);
    EXPECT_STREQ(devices[0].address, "192.168.1.64");
    EXPECT_EQ(devices[0].port, 8000);
    // The second address field carries the device's network mask.
    EXPECT_STREQ(devices[0].secondAddress, "255.255.255.0");
    EXPECT_STREQ(devices[0].name, "1080P IPCamera");
    EXPECT_STREQ(devices[1].name, "720P IPCamera");
    EXPECT_STREQ(devices[2].name, "D1 IPCamera");
    EXPECT_EQ(static_cast<std::uint8_t>(devices[3].address[0]), 0xEE);
    EXPECT_EQ(rookdev_test::LiveContexts(), 0u);

    // The count is the array's capacity on the way in and the number of devices on the way out, so
    // one place yields one of the three devices.
    count = 1;
    ASSERT_EQ(P().SDK_GetNetDevInfo(devices, &count, 0), 0);
    EXPECT_EQ(count, 1);
    count = 4;
    ASSERT_EQ(P().SDK_GetNetDevInfo(devices, &count, 0), 0);
    EXPECT_EQ(count, 3);  // nothing left over from the search before
    // A capacity of zero is refused and not answered with an empty list.
    count = 0;
    EXPECT_EQ(P().SDK_GetNetDevInfo(devices, &count, 0), -1);
    EXPECT_EQ(P().SDK_GetNetDevInfo(nullptr, &count, 0), -1);
}

TEST_F(RookPlusTest, LanSearchWithoutRepeatsWaitsTenSecondsAndKeepsAThousand)
{
    std::vector<RookDevLanEntry> answers;
    for (int i = 0; i < 1200; ++i)
        answers.push_back(Lan("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), 16, 80));
    rookdev_test::SetDiscoveryAnswers(answers);
    // With no repeated answer to end the search, only its time limit can.
    rookdev_test::SetDiscoveryRepeats(false);
    std::vector<SdkNetDevice> devices(1500);
    std::int32_t count = 1500;
    // The host's thread is a platform thread, so the clock's helpers see when it waits.
    std::atomic<std::int32_t> result{1};
    // Timed from inside the host's thread: on a loaded machine the thread may start well after the
    // clock has begun to move.
    std::atomic<ULONGLONG> before{0}, after{0};
    HANDLE search = PlatformCreateThread(
        [&]() -> DWORD {
            before = GetTickCount64();
            std::int32_t answer = P().SDK_GetNetDevInfo(devices.data(), &count, 0);
            after = GetTickCount64();
            // Stored last, so once the test sees the result, both times have been written.
            result = answer;
            return 0;
        },
        0, 0, nullptr);
    ASSERT_NE(search, nullptr);
    bool ended = PlatformClock::AdvanceUntil([&] { return result.load() != 1; }, 10, 20000);
    // Waited for before any ASSERT on the outcome, since an ASSERT returns from the test and would
    // destroy the locals the thread still uses by reference.
    WaitForSingleObject(search, INFINITE);
    CloseHandle(search);
    ASSERT_TRUE(ended);
    EXPECT_GE(after - before, 10000u);
    EXPECT_LE(after - before, 10100u);
    ASSERT_EQ(result.load(), 0);
    EXPECT_EQ(count, 1000);
    EXPECT_STREQ(devices[999].address, "10.1.3.249");
    EXPECT_STREQ(devices[0].name, "1080P 30f IPCamera");
}

// Exports without a function behind them answer with constants. Many report success, so the host
// cannot tell from the code alone that nothing was done.
TEST_F(RookPlusTest, ExportsNotOfferedGiveTheirFixedResults)
{
    std::int32_t login = Login();
    SdkTime time = MakeTime(2024, 1, 1, 0, 0, 0);
    std::int32_t count = 0;
    std::int64_t seconds = 0;
    int out = 0;
    EXPECT_EQ(P().SDK_QueryRecordFile(login, 0, 0, &time, &time, 1, nullptr, &count, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(P().SDK_PlayBackByTime(1, login, 0, &time, &time, nullptr, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(P().SDK_PlayBackByRecordFile_V30(1, login, "x", nullptr, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(P().SDK_StopPlayBack(3), 0);
    EXPECT_EQ(P().SDK_PausePlayBack(3, 1), 0);
    EXPECT_EQ(P().SDK_SeekPlayBack(1, 3, 100, -1), -9957);
    EXPECT_EQ(P().SDK_GetDVRIPByResolveSvr("a", 1, "b", nullptr, 0, nullptr, 0), -9980);
    EXPECT_EQ(P().SDK_StartListen(login), -1);
    EXPECT_EQ(P().SDK_StopListen(login, 1), 0);
    EXPECT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 0), 0);
    EXPECT_EQ(P().SDK_GetDeviceTime(login, &seconds), 0);
    EXPECT_EQ(P().SDK_RebootDev(login), 0);
    EXPECT_EQ(P().SDK_SetNetLevel(1), 0);
    EXPECT_EQ(P().SDK_GetDevAlarmInfo(login, &out), 0);
    // Even here a negative login is refused, as it is by SDK_SetMessCallback_V30 below.
    EXPECT_EQ(P().SDK_GetDevAlarmInfo(-1, &out), -1);
    EXPECT_EQ(P().SDK_SetMessCallback_V30(login, &host::OnMessV30, 0), 0);
    EXPECT_EQ(P().SDK_SetMessCallback_V30(-3, &host::OnMessV30, 0), -1);
    EXPECT_EQ(P().SDK_MakeKeyFrame(login, 0, 0), 0);
    // Key frames do reach a real check: a login that does not exist gives the error code.
    EXPECT_EQ(P().SDK_MakeKeyFrame(login + 9, 0, 0), -9963);
    EXPECT_EQ(P().SDK_DownByTime(0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(Vendor().CallCount("StartDiscovery"), 0u);
}

}  // namespace
