/*
 * Drives the plugin through its exported SDK functions while a scripted vendor double takes the
 * place of the device library. A test logs in, calls an export, then checks three sides: the
 * returned code, the arguments the double recorded, and the events the host callbacks collected.
 * Failures are scripted on the double by vendor function name, and callbacks are fired straight
 * from it. Streams and alarms run on PlatformClock, so a test has to advance that clock before
 * frames, positions or alarms appear. The double and the host's event list are shared state, which
 * is why tests clear or reset them before counting.
 */
#include "PluginHost.h"

#include "VendorSim.h"
#include "vendor/WrenDev.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Differs from kHostId and from the small user words passed to single calls, so an event that
// carries the wrong word fails its comparison.
constexpr DWORD kInitUser = 77;
constexpr std::int32_t kHostId = 41;

vendor_sim::TestDouble& Vendor()
{
    return wrendev_test::Double();
}

// The simulated device's reset function goes to the base class together with the login data, so
// Login() in the tests needs no arguments unless the host id has to differ.
class WrenPlusTest : public PluginTest {
protected:
    WrenPlusTest() : PluginTest({PLUGIN_PATH, &wrendev_test::Reset, kInitUser, kHostId, "192.168.1.64", 37777}) {}
};

// A plain TEST without the fixture, because only the library's export list is examined and no
// login is needed.
TEST(WrenPlusContract, ExportsExactlyTheSixtyTwoFunctions)
{
    // A fatal assertion inside a helper only returns from that helper; the wrapper makes it end
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSdkExports(PLUGIN_PATH));
}

// Stays outside the fixture on purpose: both calls have to answer without SDK_Init having run.
TEST(WrenPlusContract, TypeAndHeaderSizeAnswerBeforeInit)
{
    EXPECT_EQ(P().SDK_GetTypeNum(), 3);
    EXPECT_EQ(P().SDK_GetVideoHeadSize(), 0);
}

TEST_F(WrenPlusTest, InitFailureOfTheVendorGivesInitFailed)
{
    // Script takes the vendor function, its result, the vendor error and how many calls it applies
    // to. With 1, the next call behaves normally again, which later tests rely on when they script
    // one failure after another.
    Vendor().Script("Init", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_Init(&host::OnDisconnect, 0, kInitUser), -9983);
}

TEST_F(WrenPlusTest, LoginRefusalsMapToTheirCodesAndLogLines)
{
    // One refusal: the vendor error and its detail number go in, the plugin's result and the exact
    // stderr line come out. The number printed in the line is the detail, not the vendor error
    // constant.
    struct Case {
        DWORD error;
        std::int32_t detail;
        std::int32_t result;
        std::string line;
    };
    // The prefix is not uniform: the password and network rows say CLIENT_Login, the others
    // VLNET_Login. The text is compared whole, so unifying the prefixes in the plugin would break
    // these rows.
    const Case cases[] = {
        {WRENDEV_ERROR_PASSWORD, 1, -9932, "[KVNNET]CLIENT_Login fail, error = 1, str = invalid password\n"},
        {WRENDEV_ERROR_USER, 2, -9931, "[KVNNET]VLNET_Login fail, error = 2, str = invalid username\n"},
        {WRENDEV_ERROR_TIMEOUT, 3, -9930, "[KVNNET]VLNET_Login fail, error = 3, str = login timeout\n"},
        {WRENDEV_ERROR_RELOGIN, 4, -9929, "[KVNNET]VLNET_Login fail, error = 4, str = already login\n"},
        {WRENDEV_ERROR_LOCKED, 5, -9928, "[KVNNET]VLNET_Login fail, error = 5, str = user locked\n"},
        {WRENDEV_ERROR_BLACKLIST, 16, -9927, "[KVNNET]VLNET_Login fail, error = 16, str = user in black list\n"},
        {WRENDEV_ERROR_NETWORK, -19, -9979, "[KVNNET]CLIENT_Login fail, error = -19, str = host not found\n"},
    };
    for (const Case& c : cases) {
        wrendev_test::ScriptLoginRefusal(c.error, c.detail);
        // Capturing starts after the refusal is scripted and ends right after one login, so each
        // captured text holds exactly one line.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Login(), c.result) << std::hex << c.error;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // From here on the refusals come from the simulated device's own user list instead of a
    // script, which checks that both routes end in the same codes. One capture spans three logins,
    // so the order of the lines is checked too.
    wrendev_test::Device().LockUser("guest");
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.64", 37777, "admin", "wrong", nullptr, 0), -9932);
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.64", 37777, "nobody", "x", nullptr, 0), -9931);
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.64", 37777, "guest", "guest", nullptr, 0), -9928);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]CLIENT_Login fail, error = 1, str = invalid password\n"
              "[KVNNET]VLNET_Login fail, error = 2, str = invalid username\n"
              "[KVNNET]VLNET_Login fail, error = 5, str = user locked\n");
}

TEST_F(WrenPlusTest, LoginFillsDeviceInfoAndPassesModeAndPort)
{
    SdkDeviceInfo info;
    // Filling with 0xEE tells a field the plugin set to zero from one it never touched: zero must
    // read 0, while notWritten must still hold 0xEE.
    std::memset(&info, 0xEE, sizeof info);
    // Both odd values test narrowing. Port 0x12345 keeps only its low 16 bits and reaches the
    // vendor as 0x2345; flag 0x100 has a low byte of 0 and so selects mode 1.
    std::int32_t login = P().SDK_Login(kHostId, "192.168.1.64", 0x12345, "admin", "admin123", &info, 0x100);
    ASSERT_GT(login, 0);
    EXPECT_EQ(info.size, 60);
    EXPECT_STREQ(info.identity, "WREN-NVR-0016");
    EXPECT_EQ(info.counts[0], 4);
    EXPECT_EQ(info.counts[4], 16);
    EXPECT_EQ(info.zero, 0);
    EXPECT_EQ(info.notWritten[0], 0xEE);
    auto call = Vendor().Calls("LoginEx").back();
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{0x2345, 1}));  // flag low byte 0: mode 1
    // A null info pointer is accepted here, and flag 1 selects vendor mode 6. A null address, by
    // contrast, is refused with -1 further down.
    P().SDK_Login(kHostId, "192.168.1.64", 37777, "admin", "admin123", nullptr, 1);
    EXPECT_EQ(Vendor().Calls("LoginEx").back().args[1], 6);
    EXPECT_EQ(P().SDK_Login(kHostId, nullptr, 37777, "admin", "admin123", nullptr, 1), -1);
}

TEST_F(WrenPlusTest, DisconnectFromAVendorThreadReachesTheHostWithItsId)
{
    std::int32_t login = Login();
    // A second login under host id 0, which the plugin treats as having nobody to report to.
    std::int32_t other = Login(0);
    wrendev_test::FireDisconnect(login);
    wrendev_test::FireDisconnect(other);  // host id 0: not reported
    // Once this callback is set, a disconnect arrives through it with its own user word 5 in place
    // of the init callback and kInitUser. Three disconnects are fired before the count, yet two
    // events are expected: the one for host id 0 is dropped.
    P().SDK_SetMessCallback_V30(login, &host::OnMessV30, 5);
    wrendev_test::FireDisconnect(login);
    auto events = host::Events("disconnect");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{kHostId, 0, kInitUser}));
    EXPECT_EQ(events[1].words, (std::vector<std::int64_t>{kHostId, 1, 5}));
    EXPECT_EQ(P().SDK_Logout(login), 0);
    // Firing for a login that has been logged out must not reach the host, so the count stays at
    // 2. The second logout of the same id is then refused with -9971, as is a negative id.
    wrendev_test::FireDisconnect(login);
    EXPECT_EQ(host::Count("disconnect"), 2u);
    EXPECT_EQ(P().SDK_Logout(login), -9971);
    EXPECT_EQ(P().SDK_Logout(-1), -9971);
}

TEST_F(WrenPlusTest, LiveStreamDeliversNumberedFramesAtASteadyRateUntilStopped)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay(login, kHostId, 2, &host::OnRealData, 9, 0, nullptr, 1, 0);
    ASSERT_GT(play, 0);
    // Stream number 1 becomes vendor stream type 3. The V30 test below covers the other cases: 0
    // becomes 2, and an unknown number such as 7 falls back to 0.
    EXPECT_EQ(Vendor().Calls("StartLive").back().args, (std::vector<std::int64_t>{login, 2, 0, 3}));
    // Advances in steps of 40 ms for at most 1000 ms, so a stalled stream fails the test instead
    // of hanging it.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("real") >= 5; }, 40, 1000));
    auto frames = host::Events("real");
    // Frames need not begin at a given number; only the step of one between neighbours matters, so
    // the first frame just sets the starting point.
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].words[0], kHostId);
        EXPECT_EQ(frames[i].words[1], SDK_STREAM_DATA);
        EXPECT_EQ(frames[i].words[3], 9);  // the stream's vendor user word is the host's
        EXPECT_EQ(frames[i].words[4], 9);
        std::uint32_t number = 0;
        ASSERT_TRUE(vendor_sim::ParseFrame(frames[i].bytes.data(), frames[i].bytes.size(), &number, nullptr));
        if (i > 0) {
            EXPECT_EQ(number, previous + 1);
        }
        previous = number;
    }
    // 400 ms at one frame per 40 ms makes about 10 frames; asking for 9 leaves room for one that
    // falls on the edge of the interval.
    PlatformClock::RunFor(400, 40);
    EXPECT_GE(host::Count("real"), frames.size() + 9);
    EXPECT_EQ(P().SDK_StopRealPlay(play), 0);
    // The count is taken after the stop returns. Another 400 ms, enough for about ten frames, must
    // then add nothing.
    std::size_t stopped = host::Count("real");
    PlatformClock::RunFor(400, 40);
    EXPECT_EQ(host::Count("real"), stopped);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_StopRealPlay(play), -9966);
    // The vendor error is printed as a signed int, so a code with the top bit set shows up as a
    // negative number; the expected text makes the same cast.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]CLIENT_StopRealPlay fail, ret = 0, error = " +
                  std::to_string(static_cast<int>(WRENDEV_ERROR_INVALID_HANDLE)) + "\n");
}

TEST_F(WrenPlusTest, V30LiveStreamCarriesAStreamRecordAndOnlyVendorTypeZero)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay_V30(login, kHostId, 0, &host::OnRealDataV30, 3, 0, nullptr, 0, 0);
    ASSERT_GT(play, 0);
    EXPECT_EQ(Vendor().Calls("StartLive").back().args[3], 2);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("realV30") >= 1; }, 40, 400));
    P().SDK_StopRealPlay(play);
    auto frames = host::Events("realV30");
    ASSERT_FALSE(frames.empty());
    // The first two words come from the stream record that only the V30 callback receives. The
    // first is 2 for live data and 3 in the V30 playback test; the last word is the host's user
    // word.
    EXPECT_EQ(frames[0].words, (std::vector<std::int64_t>{2, 20, kHostId, SDK_STREAM_DATA, 1024, 3}));
    EXPECT_TRUE(vendor_sim::ParseFrame(frames[0].bytes.data(), frames[0].bytes.size(), nullptr, nullptr));

    play = P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 3, 0, nullptr, 7, 0);
    EXPECT_EQ(Vendor().Calls("StartLive").back().args[3], 0);
    // Drops frames already delivered, so the count below covers only the two fired by hand. Of
    // those, type 1 is filtered out and type 0 passes with its bytes unchanged.
    host::Clear();
    wrendev_test::FireLiveData(play, 1, {1, 2, 3});
    wrendev_test::FireLiveData(play, 0, {1, 2, 3});
    auto events = host::Events("real");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(WrenPlusTest, LiveStartFailuresGiveTheirCodes)
{
    std::int32_t login = Login();
    Vendor().Script("StartLive", 0, 0x80000017u, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9967);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[KVNNET]CLIENT_RealPlay fail, ret = 0, error = " + std::to_string(static_cast<int>(0x80000017u)) +
                  "\n");
    // The second way to fail comes later: the stream has already started when its callback is
    // refused, so the plugin has to stop it again before returning -9964.
    Vendor().Script("SetLiveDataCallback", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9964);
    auto started = Vendor().Calls("StartLive");
    auto stopped = Vendor().Calls("StopLive");
    // Exactly one stop over both failures: the first attempt never got a handle, so there was
    // nothing to stop.
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_FALSE(wrendev_test::IsStreaming(static_cast<std::int32_t>(stopped[0].args[0])));
}

TEST_F(WrenPlusTest, RecordQueryCapsAtMaximumAndWritesIdTexts)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 0, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 23, 59, 59);
    std::vector<SdkRecordFile> records(5);
    std::int32_t count = 0;
    // The fifth-from-last arguments matter here: room for 5 records limits the result, and the
    // vendor gets a buffer of 5 * 196 = 980 bytes, while each host record is 276 bytes and has to
    // be converted.
    ASSERT_EQ(P().SDK_QueryRecordFile(login, 1, 7, &start, &end, 5, records.data(), &count, 500, 1, 0, nullptr), 0);
    EXPECT_EQ(count, 5);  // the device found 24
    auto call = Vendor().Calls("QueryRecords").back();
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 1, 0, 5 * 196, 500, 1}));
    const SdkRecordFile& r = records[1];
    EXPECT_EQ(r.size, 276);
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.start.size, 28);
    EXPECT_EQ(r.start.hour, 1);
    EXPECT_EQ(r.end.hour, 2);
    // Record 1 covers 01:00 to 02:00, so its text ends in 1717203600 and 1717207200. The text has
    // the form channel, two vendor words, file length, start and end, joined by hyphens, and has
    // the same six-field shape that playback by record file parses.
    std::int64_t from = 1717203600;  // 2024-06-01 01:00 UTC
    char expected[128];
    std::snprintf(expected, sizeof expected, "1-%u-%u-%u-%lld-%lld", r.vendorWord1, r.vendorWord2, r.fileLength,
                  static_cast<long long>(from), static_cast<long long>(from + 3600));
    EXPECT_STREQ(r.recordText, expected);
    std::vector<std::int32_t> types;
    for (const auto& rec : records)
        types.push_back(rec.recordType);
    EXPECT_EQ(types, (std::vector<std::int32_t>{1, 2, 4, 1, 2}));

    // Zero and negative maxima are refused, and so is 20000000: at 196 bytes a record it would
    // need 3920000000 bytes, more than a signed 32-bit size can hold.
    for (std::int32_t bad : {0, -3, 20000000}) {
        EXPECT_EQ(P().SDK_QueryRecordFile(login, 1, 7, &start, &end, bad, records.data(), &count, 0, 0, 0, nullptr),
                  -1)
            << bad;
    }
    Vendor().Script("QueryRecords", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_QueryRecordFile(login, 1, 7, &start, &end, 5, records.data(), &count, 0, 0, 0, nullptr), -9953);
}

TEST_F(WrenPlusTest, RecordFilePlaybackParsesTheIdTextAndScalesPositions)
{
    std::int32_t login = Login();
    // Six fields in the order the record query writes them; the last two are 06:00 and 07:00 UTC
    // on 2024-06-01. The vendor call must receive each one as a number.
    const char* id = "3-1-4001-1000003-1717221600-1717225200";
    std::int32_t handle = P().SDK_PlayBackByRecordFile(kHostId, login, id, nullptr, &host::OnPlayPos, 0,
                                                       &host::OnPlayData, 12);
    ASSERT_GT(handle, 0);
    auto call = Vendor().Calls("PlaybackByFile").back();
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 0, 3, 1, 4001, 1000003, 1717221600, 1717225200}));
    // Playback produces events of its own, so they are left to finish and then cleared before
    // positions and data are fired by hand.
    ASSERT_TRUE(PlatformClock::Settle());
    host::Clear();
    // Position 50 of 200 reaches the host as 25 of 100. The vendor's end marker, -1, becomes 100
    // of 100, so the host needs no special case for the end.
    wrendev_test::FirePlaybackPosition(handle, 200, 50);
    wrendev_test::FirePlaybackPosition(handle, 200, static_cast<DWORD>(-1));
    wrendev_test::FirePlaybackData(handle, 0, {9});
    // Data of another type is still answered with 1 to the vendor, although the host sees nothing
    // of it; only the type 0 block is counted below.
    EXPECT_EQ(wrendev_test::FirePlaybackData(handle, 5, {9}), 1);
    auto positions = host::Events("playPos");
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions[0].words, (std::vector<std::int64_t>{kHostId, 100, 25, 12}));
    EXPECT_EQ(positions[1].words, (std::vector<std::int64_t>{kHostId, 100, 100, 12}));
    auto data = host::Events("playData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_DATA, 1, 12}));

    // A field over ten characters stops the parse: what was read so far still plays.
    P().SDK_PlayBackByRecordFile(kHostId, login, "3-12345678901-9-9-9-9", nullptr, &host::OnPlayPos, 0,
                                 &host::OnPlayData, 12);
    // The second field has eleven digits, so parsing ends after the 3. The remaining fields keep 0
    // and the vendor is called all the same.
    EXPECT_EQ(Vendor().Calls("PlaybackByFile").back().args[2], 3);
    EXPECT_EQ(Vendor().Calls("PlaybackByFile").back().args[3], 0);
    Vendor().Script("PlaybackByFile", 0, 0, 1);
    EXPECT_EQ(P().SDK_PlayBackByRecordFile(kHostId, login, id, nullptr, nullptr, 0, nullptr, 0), -9959);
}

TEST_F(WrenPlusTest, V30PlaybackRunsToItsEndWithPercentPositions)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 8, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 8, 12, 0);  // 5 frames of the stand-in
    std::int32_t handle = P().SDK_PlayBackByTime_V30(kHostId, login, 0, &start, &end, nullptr, &host::OnPlayPosV30, 0,
                                                     &host::OnPlayDataV30, 4);
    ASSERT_GT(handle, 0);
    // Six positions are expected for five frames: one after each frame and a last one for the end
    // marker.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("playPosV30") >= 6; }, 40, 2000));
    // Runs on past the end to show that neither data nor positions follow the end marker.
    PlatformClock::RunFor(200, 40);
    auto data = host::Events("playDataV30");
    EXPECT_EQ(data.size(), 5u);
    EXPECT_EQ(data[0].words, (std::vector<std::int64_t>{3, 20, kHostId, SDK_STREAM_DATA, 1024, 4}));
    std::vector<std::int64_t> percents;
    for (const auto& e : host::Events("playPosV30"))
        percents.push_back(e.words[3]);
    // Five frames give steps of 20 percent; the second 100 is the end marker, so a host may see
    // 100 twice.
    EXPECT_EQ(percents, (std::vector<std::int64_t>{20, 40, 60, 80, 100, 100}));
}

TEST_F(WrenPlusTest, SeekRestartsByTimeOrMovesByOffsetAndRefusesTheRest)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 8, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 10, 0, 0);
    std::int32_t first = P().SDK_PlayBackByTime(kHostId, login, 5, &start, &end, nullptr, &host::OnPlayPos, 0,
                                                &host::OnPlayData, 8);
    ASSERT_GT(first, 0);

    // A seek needs either a time or an offset. With both at 0 it is refused, and the running
    // playback must survive the refusal.
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, first, 0, 0), -9957);
    EXPECT_TRUE(wrendev_test::IsStreaming(first));
    // Time -1 with an offset moves within the same playback, so the handle that comes back is the
    // old one.
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, first, -1, 720), first);
    EXPECT_EQ(Vendor().Calls("SeekPlayback").back().args, (std::vector<std::int64_t>{first, -1, 720}));

    // Seeking by time stops the old playback and starts a new one from 09:00 to the original end
    // at 10:00, on the same login and channel 5. The host has to go on with the returned handle,
    // since the old one is dead.
    std::int32_t second = P().SDK_SeekPlayBack(kHostId, first, 1717232400, -1);  // 09:00
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(wrendev_test::IsStreaming(first));
    auto call = Vendor().Calls("PlaybackByTime").back();
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 5, 1717232400, 1717236000, 0}));
    ASSERT_TRUE(PlatformClock::Settle());
    host::Clear();
    // Proves that the callback and user word given at the first start were carried over to the new
    // handle, although the seek call did not repeat them.
    wrendev_test::FirePlaybackPosition(second, 100, 10);
    ASSERT_EQ(host::Count("playPos"), 1u);
    EXPECT_EQ(host::Events("playPos")[0].words[3], 8);  // the stored user word

    Vendor().Script("SeekPlayback", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, second, -1, 10), -9957);
    EXPECT_EQ(P().SDK_PausePlayBack(second, 1), 0);
    EXPECT_TRUE(wrendev_test::IsPaused(second));
    EXPECT_EQ(P().SDK_PausePlayBack(second, 0), 0);
    EXPECT_FALSE(wrendev_test::IsPaused(second));
    EXPECT_EQ(P().SDK_StopPlayBack(second), 0);
    EXPECT_EQ(P().SDK_StopPlayBack(second), -9958);
    EXPECT_EQ(P().SDK_PausePlayBack(second, 1), -9956);
}

TEST_F(WrenPlusTest, PtzCommandsFollowTheVendorTable)
{
    std::int32_t login = Login();
    // Indexed by the host's command number; entry 0 is filler because commands start at 1. For
    // example, command 5 maps to 32 and command 21 to 51, while -1 marks commands without a vendor
    // counterpart, such as 18.
    const std::int32_t expected[27] = {-1, 0,  1,  2,  3,  32, 34, 33, 35, 4,  5,  6,  7,  8,
                                       9,  10, 11, 12, -1, -1, -1, 51, 14, -1, -1, 52, 53};
    testing::internal::CaptureStderr();
    for (std::int32_t command = 1; command <= 26; ++command) {
        // Commands without a counterpart are still sent, as -1, and the vendor's refusal gives
        // -9940. The 1 passed before 4, 5 and 6 arrives behind them in the vendor call.
        std::int32_t result = P().SDK_PtzControl(login, 1, command, 1, 4, 5, 6);
        auto call = Vendor().Calls("PtzControl").back();
        EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 1, expected[command], 4, 5, 6, 1})) << command;
        // The stand-in refuses command -1, as a device refuses an unknown command.
        EXPECT_EQ(result, expected[command] < 0 ? -9940 : 0) << command;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // level 3 lines are not printed
}

TEST_F(WrenPlusTest, TalkEncodesG711FramesAndSplitsLongBlocks)
{
    std::int32_t login = Login();
    SdkTalkFormat format{};
    EXPECT_EQ(P().SDK_ApplyTalk(login, 2, &format), 2);
    EXPECT_EQ(format.size, 80);
    EXPECT_EQ(format.word2, 8000);
    EXPECT_EQ(format.extra[0], 0xA1);
    // An unknown type falls back to the first entry and fills format again, which is why
    // encodeType has to be set back to 2 before the talk starts.
    EXPECT_EQ(P().SDK_ApplyTalk(login, 99, &format), 1);  // no such type: the first entry

    format.encodeType = 2;
    std::int32_t talk = P().SDK_StartTalk(kHostId, login, 0, &format, &host::OnTalkData, 6);
    ASSERT_GT(talk, 0);
    auto params = Vendor().Calls("SetTalkParameter");
    // Starting a talk sets two parameters on the login before the stream opens: first the format,
    // then a single mode word.
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].args, (std::vector<std::int64_t>{login, 2, 2, 8000, 16, 0xA0}));
    EXPECT_EQ(params[1].args, (std::vector<std::int64_t>{login, 1}));

    std::vector<char> pcm(320, 0);
    // 320 bytes of 16-bit PCM are 160 samples, one byte each in G.711, plus an 8-byte header: 168.
    // The result is the number of bytes sent, not the number of PCM bytes taken.
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm.data(), 320), 168);
    auto sent = Vendor().Calls("SendTalk").back();
    ASSERT_EQ(sent.texts[0].size(), 168u);
    EXPECT_EQ(static_cast<unsigned char>(sent.texts[0][4]), 0x0E);
    // The payload starts at byte 8, right after the header; 0xD5 is A-law silence, which is what
    // zero samples encode to.
    EXPECT_EQ(static_cast<unsigned char>(sent.texts[0][8]), 0xD5);

    std::vector<char> longBlock(9000, 0);
    // 9000 bytes encode to 4500, split into packets of at most 2048 bytes, each with its own
    // 8-byte header: 2040 + 2040 + 420 of payload, hence 2048, 2048 and 428.
    EXPECT_EQ(P().SDK_SendTalkData(talk, longBlock.data(), 9000), 2048 + 2048 + 428);
    auto calls = Vendor().Calls("SendTalk");
    // One call from the short block and three from the long one.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].args[1], 2048);
    EXPECT_EQ(calls[3].args[1], 428);

    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("talk") >= 1; }, 40, 400));
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(host::Events("talk")[0].words, (std::vector<std::int64_t>{kHostId, 160, 6}));
    host::Clear();
    wrendev_test::FireTalkData(talk, {1, 2}, 0);
    EXPECT_EQ(host::Count("talk"), 0u);

    EXPECT_EQ(P().SDK_StopTalk(talk), 0);
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm.data(), 320), -9944);
    EXPECT_EQ(P().SDK_StopTalk(talk), -9947);
}

TEST_F(WrenPlusTest, TalkSetupFailuresGiveTheirCodes)
{
    std::int32_t login = Login();
    SdkTalkFormat format{};
    Vendor().Script("QueryDeviceState", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_ApplyTalk(login, 2, &format), -9938);
    // Success without data is a separate failure from a refused query: with no formats to choose
    // from the result is -9984, not -9938.
    Vendor().Script("QueryDeviceState", TRUE, 0, 1);  // answers without filling anything
    EXPECT_EQ(P().SDK_ApplyTalk(login, 2, &format), -9984);
    // The two failures follow the order inside SDK_StartTalk: parameters are set first, so the
    // StartTalk script is only reached once they have been accepted.
    Vendor().Script("SetTalkParameter", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_StartTalk(kHostId, login, 0, &format, &host::OnTalkData, 0), -9939);
    Vendor().Script("StartTalk", 0, 0, 1);
    EXPECT_EQ(P().SDK_StartTalk(kHostId, login, 0, &format, &host::OnTalkData, 0), -9948);
}

TEST_F(WrenPlusTest, AlarmCommandsReachTheHostAsTheirTypesWithoutExpiring)
{
    std::int32_t login = Login();
    P().SDK_SetMessageCallBack(&host::OnMessage, 21);
    EXPECT_EQ(P().SDK_StartListen(login), 0);
    EXPECT_EQ(Vendor().CallCount("StartAlarmListenEx"), 1u);
    // With protocol version 4 the plugin listens through the older StartAlarmListen; before the
    // change it used StartAlarmListenEx.
    wrendev_test::SetProtocolVersion(4);
    EXPECT_EQ(P().SDK_StartListen(login), 0);
    EXPECT_EQ(Vendor().CallCount("StartAlarmListen"), 1u);

    struct Case {
        std::int32_t command;
        std::int32_t type;
        std::uint8_t firstByte;
    };
    // Each vendor command maps to one message type. The fired payload is all zeros, yet 0x2106 and
    // 0x2107 reach the host with a first byte of 1, so the plugin changes the data for those two.
    const Case cases[] = {{0x2101, 2, 0}, {0x2102, 3, 0}, {0x2103, 1, 0}, {0x2104, 4, 0}, {0x2106, 5, 1}, {0x2107, 6, 1}};
    for (const Case& c : cases) {
        host::Clear();
        EXPECT_EQ(wrendev_test::FireAlarm(c.command, login, std::vector<char>(16, 0)), TRUE);
        auto events = host::Events("message");
        ASSERT_EQ(events.size(), 1u) << c.command;
        EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{c.type, kHostId, 16, 0, 21}));
        EXPECT_EQ(events[0].bytes[0], c.firstByte);
    }
    host::Clear();
    // 0x2105 has no message type: the vendor gets FALSE and the host hears nothing.
    EXPECT_EQ(wrendev_test::FireAlarm(0x2105, login, std::vector<char>(16, 0)), FALSE);
    // Seven seconds without a further message show that the plugin sends no end-of-alarm message
    // by itself. The span has to stay under the half minute after which the simulated device
    // reports motion of its own.
    PlatformClock::RunFor(7000, 1000);
    EXPECT_EQ(host::Count("message"), 0u);

    EXPECT_EQ(P().SDK_StopListen(login, 0), 0);
    EXPECT_EQ(P().SDK_StopListen(login, 0), -9973);
    EXPECT_EQ(P().SDK_StartListen(-1), -1);
}

TEST_F(WrenPlusTest, CapturePictureReportsTheVendorsFailure)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay(login, kHostId, 0, &host::OnRealData, 0, 0, nullptr, 0, 0);
    const std::string file = testing::TempDir() + "wren_capture.jpg";
    EXPECT_EQ(P().SDK_CapturePicture(play, file.c_str()), 0);
    Vendor().Script("CapturePicture", FALSE, WRENDEV_ERROR_INVALID_HANDLE, 1);
    EXPECT_EQ(P().SDK_CapturePicture(play, file.c_str()), -1);
    // Vendor errors are reported to the host with 2000 added.
    EXPECT_EQ(P().SDK_GetLastError(), static_cast<std::int32_t>(WRENDEV_ERROR_INVALID_HANDLE + 2000));
    EXPECT_EQ(P().SDK_CapturePicture(-1, file.c_str()), -1);
    EXPECT_EQ(P().SDK_CapturePicture(play, nullptr), -1);
    std::remove(file.c_str());
}

TEST_F(WrenPlusTest, DeviceTimeGoesBothWaysInLocalTime)
{
    std::int32_t login = Login();
    std::int64_t now = 0;
    ASSERT_EQ(P().SDK_GetDeviceTime(login, &now), 0);
    // 1717243200 is 2024-06-01 12:00 UTC, so these tests expect local time to equal UTC.
    EXPECT_EQ(now, 1717243200);
    std::int64_t later = 1717250400;
    // The 64-bit time is passed as a low and a high half. It arrives at the vendor split into
    // calendar fields, here 14:00:00.
    EXPECT_EQ(P().SDK_SetDeviceTime(login, static_cast<DWORD>(later), static_cast<DWORD>(later >> 32)), 0);
    EXPECT_EQ(Vendor().Calls("SetDeviceTime").back().args, (std::vector<std::int64_t>{login, 2024, 6, 1, 14, 0, 0}));
    // The clock is not advanced between setting and reading, so the same second must come back.
    ASSERT_EQ(P().SDK_GetDeviceTime(login, &now), 0);
    EXPECT_EQ(now, later);
    Vendor().Script("GetDeviceTime", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_GetDeviceTime(login, &now), -9953);
    Vendor().Script("SetDeviceTime", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_SetDeviceTime(login, 0, 0), -9941);
}

TEST_F(WrenPlusTest, DiskAndRecordStatesAreReadFromTheDevice)
{
    std::int32_t login = Login();
    std::int32_t full = -1, fault = -1;
    ASSERT_EQ(P().SDK_GetDevDiskState(login, &full, &fault), 0);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(fault, -1);  // not written without a faulty disk
    // Two disks with no space left, the second in state 2: full turns to 1, and this time fault is
    // written as well.
    wrendev_test::Device().SetDisks({{1000, 0, 1}, {1000, 0, 2}});
    ASSERT_EQ(P().SDK_GetDevDiskState(login, &full, &fault), 0);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(fault, 1);

    SdkDiskInfo info;
    // The 0xEE filling shows where copying ends: a slot inside the copied block without a disk
    // reads zero, a slot beyond it keeps the host's bytes.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(P().SDK_GetDiskInfo(login, &info), 0);
    EXPECT_EQ(info.count, 2u);
    EXPECT_EQ(info.disks[1].state, 2);
    EXPECT_EQ(info.disks[2].capacity, 0u);       // inside the 388 copied bytes
    EXPECT_EQ(info.disks[40].capacity, 0xEEEEEEEEu);  // beyond them: the host's

    std::vector<char> states(16);
    EXPECT_EQ(P().SDK_GetDevRecordState(login, states.data(), 16), 0);
    EXPECT_EQ(states[1], 1);
    // A buffer of 8 is refused with -9934, where 16 was enough.
    EXPECT_EQ(P().SDK_GetDevRecordState(login, states.data(), 8), -9934);
    Vendor().Script("QueryDeviceState", TRUE, 0, 1);
    EXPECT_EQ(P().SDK_GetDevDiskState(login, &full, &fault), -9933);
}

TEST_F(WrenPlusTest, RecordScheduleSortsPeriodsByKindAndLeavesLastSlotsZero)
{
    std::int32_t login = Login();
    SdkRecordSchedule a, b, c;
    std::memset(&a, 0xEE, sizeof a);
    std::memset(&b, 0xEE, sizeof b);
    std::memset(&c, 0xEE, sizeof c);
    ASSERT_EQ(P().SDK_GetDvrRecordConfig(login, 2, &a, &b, &c), 0);
    // Stand-in flags per period: 4, 2, 1, 7, 0, 1.
    EXPECT_EQ(a.slots[3][0][2], 0);
    // Word 2 of period 0 is 0 anyway, so this word is what proves that the period was really
    // copied.
    EXPECT_EQ(a.slots[3][0][4], 3);
    EXPECT_EQ(c.slots[3][1][2], 4);
    EXPECT_EQ(b.slots[3][2][2], 8);
    // Flag 4 puts a period into a, 2 into c and 1 into b. Period 3 has flag 7, all three bits, and
    // so appears in each schedule. A period keeps its own slot number: period 1 sits in slot 1 of
    // c, and slot 1 of a stays zero.
    EXPECT_EQ(a.slots[3][3][2], 12);
    EXPECT_EQ(b.slots[3][3][2], 12);
    EXPECT_EQ(c.slots[3][3][2], 12);
    EXPECT_EQ(a.slots[3][1][4], 0);
    for (int d = 0; d < 7; ++d) {
        // The device gives six periods a day and the schedule has eight slots, so 6 and 7 must be
        // zeroed over the 0xEE filling.
        for (int slot = 6; slot < 8; ++slot) {
            for (int w = 0; w < 6; ++w)
                EXPECT_EQ(a.slots[d][slot][w] | b.slots[d][slot][w] | c.slots[d][slot][w], 0);
        }
    }
    Vendor().Script("GetConfig", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_GetDvrRecordConfig(login, 2, &a, &b, &c), -1);
}

TEST_F(WrenPlusTest, ChannelNamesIoAndConfigGoThroughTheirBlocks)
{
    std::int32_t login = Login();
    char name[64] = {};
    ASSERT_EQ(P().SDK_GetChannelName(login, 3, name, sizeof name), 0);
    // Channels count from 0 while the device's default names count from 1. The nine characters
    // need a buffer of ten, so a size of 9 is refused below.
    EXPECT_STREQ(name, "Camera 04");
    EXPECT_EQ(P().SDK_GetChannelName(login, 3, name, 9), -1);  // no room for the terminator
    EXPECT_EQ(P().SDK_SetChannelName(login, 3, "Back door"), 0);
    EXPECT_EQ(wrendev_test::Device().ChannelName(3), "Back door");
    // A name may be up to 32 characters long: 33 is refused outright rather than cut, and exactly
    // 32 is stored complete.
    EXPECT_EQ(P().SDK_SetChannelName(login, 3, std::string(33, 'x').c_str()), -1);
    EXPECT_EQ(P().SDK_SetChannelName(login, 3, std::string(32, 'y').c_str()), 0);
    EXPECT_EQ(wrendev_test::Device().ChannelName(3), std::string(32, 'y'));

    EXPECT_EQ(P().SDK_ControlIOData(login, 1, 1), 0);
    EXPECT_EQ(wrendev_test::Device().IoOutput(1), 1);
    EXPECT_EQ(P().SDK_ControlIOData(login, -1, 1), -1);
    std::int32_t states[32] = {};
    EXPECT_EQ(P().SDK_GetIOStateData(login, 0, states), 0);
    EXPECT_EQ(states[1], 1);

    SdkDevConfig config;
    std::memset(&config, 0xEE, sizeof config);
    ASSERT_EQ(P().SDK_GetDevConfig(login, &config, 0, 0, 0), 0);
    EXPECT_EQ(config.size, 16);
    EXPECT_EQ(config.version2, 20240115);
    EXPECT_EQ(config.deviceByte, 5);
    EXPECT_EQ(config.version1, static_cast<std::int32_t>(0xEEEEEEEE));
    EXPECT_EQ(P().SDK_RebootDev(login), 0);
    EXPECT_EQ(wrendev_test::Device().RebootCount(), 1);
    EXPECT_EQ(P().SDK_MakeKeyFrame(login, 99, 0), -9963);
}

TEST_F(WrenPlusTest, NameServerResolveRetriesThreeTimes)
{
    char address[32] = {};
    std::int32_t port = 0;
    EXPECT_EQ(P().SDK_GetDVRIPByResolveSvr("10.0.0.1", 7070, "SN0002", address, sizeof address, &port, 0), 0);
    EXPECT_STREQ(address, "192.168.1.65");
    // Clears the recorded calls, so the count below covers only the failing lookup: three attempts
    // before -9980.
    Vendor().Reset();
    EXPECT_EQ(P().SDK_GetDVRIPByResolveSvr("10.0.0.1", 7070, "SN9999", address, sizeof address, &port, 0), -9980);
    EXPECT_EQ(Vendor().CallCount("ResolveByNameServer"), 3u);
}

TEST_F(WrenPlusTest, ExportsNotOfferedGiveTheirFixedResults)
{
    std::int32_t login = Login();
    int out = 0;
    SdkNetDevice devices[2];
    std::int32_t count = 2;
    // Some of these exports report 0 and others -1 although no device work is checked here; hosts
    // see exactly these values, so each one is pinned separately.
    EXPECT_EQ(P().SDK_GetNetDevInfo(devices, &count, 1000), 0);
    EXPECT_EQ(P().SDK_SetNetLevel(3), 0);
    EXPECT_EQ(P().SDK_SetRealPlayDataCallBack(0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(P().SDK_SetMessageCallBackEx(nullptr, 0), 0);
    EXPECT_EQ(P().SDK_DownByTime(0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(P().SDK_DownByFile(), -1);
    EXPECT_EQ(P().SDK_StopDown(0), -1);
    EXPECT_EQ(P().SDK_GetChannelCfg(0, 0, nullptr, 0), -1);
    EXPECT_EQ(P().SDK_RedirectDevice(0, nullptr, 0, 0), -1);
    EXPECT_EQ(P().SDK_SetRevlinkCallback(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(P().SDK_StartReverseServer(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(P().SDK_GetDevAlarmInfo(login, &out), 0);
    EXPECT_EQ(P().SDK_GetDevAlarmInfo(-1, &out), -1);
    EXPECT_EQ(P().SDK_GetVideoDate(login, nullptr), -1);
    EXPECT_EQ(P().SDK_GetPreviewConfig(0, 0, &out), 0);
    EXPECT_EQ(P().SDK_SetDevConfig(login, 0, nullptr), -1);
    EXPECT_EQ(P().SDK_GetDVRLinkChannel(-1, 0, 0, 0), -1);
    EXPECT_EQ(P().SDK_GetDVRLinkChannel(0, 0, 0, 0), 0);
    EXPECT_EQ(P().SDK_SetAirConditionInfo(1, 2, 0), -1);
    EXPECT_EQ(P().SDK_SetAirConditionInfo(1, 2, 3), 0);
    EXPECT_EQ(P().SDK_CtrlAirCondition(1, 0), -1);
    EXPECT_EQ(P().SDK_CtrlAirCondition(1, 1), 0);
    EXPECT_EQ(P().SDK_SetMessCallback_V30(0, &host::OnMessV30, 0), -1);
    EXPECT_EQ(P().SDK_SetMessCallback_V30(login, nullptr, 0), -1);
    SdkLogQuery query{};
    EXPECT_EQ(P().SDK_GetDeviceLog(login, &query, 0, 0, 0), 0);
    EXPECT_EQ(P().SDK_GetDeviceLog(login, nullptr, 0, 0, 0), -1);
}

}  // namespace

namespace {

TEST_F(WrenPlusTest, AListenedDeviceReportsItsOwnMotionEveryHalfMinute)
{
    std::int32_t login = Login();
    P().SDK_SetMessageCallBack(&host::OnMessage, 2);
    ASSERT_EQ(P().SDK_StartListen(login), 0);
    // Stops one second short of the half minute, then allows two more seconds, which brackets the
    // first report between 29 and 31 seconds.
    PlatformClock::RunFor(29000, 1000);
    EXPECT_EQ(host::Count("message"), 0u);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("message") == 1; }, 1000, 2000));
    EXPECT_EQ(host::Events("message")[0].words, (std::vector<std::int64_t>{SDK_ALARM_MOTION, kHostId, 16, 0, 2}));
    ASSERT_EQ(P().SDK_StopListen(login, 0), 0);
    // A minute would hold two more reports if listening had not really ended.
    PlatformClock::RunFor(60000, 1000);
    EXPECT_EQ(host::Count("message"), 1u);
}

}  // namespace
