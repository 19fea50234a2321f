/*
 * Drives the built plug-in through its exported functions, with a simulated vendor SDK below it
 * and a recording host above it. A typical test logs in, calls an export, checks the arguments the
 * vendor double recorded, and then checks the events that reached the host callbacks. Scripted
 * vendor results produce the failure paths, and the platform clock is advanced by hand so that
 * streams deliver their blocks. Expected codes and sizes are written as plain numbers, so a change
 * to the plug-in's constants or struct layouts shows up here.
 */
#include "PluginHost.h"

#include "VendorSim.h"
#include "vendor/LarkDev.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Comes back as the last word of the disconnect event, which proves that the value given at
// initialisation is kept.
constexpr DWORD kInitUser = 31;
constexpr std::int32_t kHostId = 8;

// The double both records vendor calls by name, without the LarkDev_ prefix, and lets a test
// script their results.
vendor_sim::TestDouble& Vendor()
{
    return larkdev_test::Double();
}

class LarkPlusTest : public PluginTest {
protected:
    LarkPlusTest() : PluginTest({PLUGIN_PATH, &larkdev_test::Reset, kInitUser, kHostId, "192.168.1.80", 37777}) {}
};

// Uses no fixture, so these two answers must be available without SDK_Init or a login.
TEST(LarkPlusContract, ExportsExactlyTheSixtyTwoFunctionsAndAnswersBeforeInit)
{
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSdkExports(PLUGIN_PATH));
    EXPECT_EQ(P().SDK_GetTypeNum(), 4);
    EXPECT_EQ(P().SDK_GetVideoHeadSize(), 0);
}

TEST_F(LarkPlusTest, LoginRefusalsMapToTheirCodesAndLogNothing)
{
    struct Case {
        std::int32_t error;
        std::int32_t result;
    };
    // Each pair is a vendor error and the host code it must become. The last two errors have no
    // case of their own and share the general failure, -9979.
    const Case cases[] = {{-11301, -9932}, {-11302, -9931}, {-10005, -9930}, {-11305, -9929},
                          {-11303, -9928}, {-1, -9979},     {-10001, -9979}};
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        // Makes the vendor login return 0 with the given last error.
        Vendor().Script("Login", 0, static_cast<std::uint32_t>(c.error), 1);
        EXPECT_EQ(Login(), c.result) << c.error;
    }
    // This refusal is not scripted: the simulated device itself rejects the password. The null
    // info also shows that the argument is optional.
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.80", 1, "admin", "nope", nullptr, 0), -9932);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A refused login registers nothing: its handle never reaches the host.
    larkdev_test::FireDisconnect(0);
    EXPECT_EQ(host::Count("disconnect"), 0u);
}

TEST_F(LarkPlusTest, LoginFillsDeviceInfoFromTheDeviceBlock)
{
    SdkDeviceInfo info;
    // The nonzero fill makes a field that the login forgets to write show up, above all those that
    // must become 0.
    std::memset(&info, 0xEE, sizeof info);
    std::int32_t login = P().SDK_Login(kHostId, "192.168.1.80", 37777, "admin", "admin123", &info, 0);
    ASSERT_GT(login, 0);
    EXPECT_EQ(info.size, 60);
    EXPECT_STREQ(info.identity, std::string("LARK-NVR-8CH-2024060100017").c_str());
    // Eight alarm inputs, three outputs, two entries that are fixed at zero, and two disks.
    // Comparing five bytes also pins each count to one byte.
    const std::uint8_t expected[] = {8, 3, 0, 0, 2};
    EXPECT_EQ(std::memcmp(info.counts, expected, 5), 0);
    EXPECT_EQ(info.zero, 0);
    larkdev_test::FireDisconnect(login);
    auto events = host::Events("disconnect");
    ASSERT_EQ(events.size(), 1u);
    // The vendor reports a login handle, but the host must receive its own id, 8, which works only
    // if the login was registered.
    EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{kHostId, 0, kInitUser}));
}

TEST_F(LarkPlusTest, LiveStreamForwardsEveryVendorTypeAsDataAndStopsCleanly)
{
    std::int32_t login = Login();
    std::int32_t play = P().SDK_RealPlay(login, kHostId, 5, &host::OnRealData, 14, 0, nullptr, 1, 0);
    ASSERT_GT(play, 0);
    // Channel 5 and stream type 1 pass through unchanged, and the two remaining request fields are
    // zero.
    EXPECT_EQ(Vendor().Calls("StartLive").back().args, (std::vector<std::int64_t>{login, 5, 1, 0, 0}));
    EXPECT_EQ(Vendor().Calls("SetLiveDataCallback").back().args, (std::vector<std::int64_t>{play, 1, 14}));
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("real") >= 3; }, 40, 400));
    auto frame = host::Events("real")[0];
    // The user value 14 goes both into the registration and to the vendor callback, and the event
    // ends with it twice.
    EXPECT_EQ(frame.words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_DATA, 800, 14, 14}));
    EXPECT_EQ(P().SDK_StopRealPlay(play), 0);
    // Stopping sets the data callback once more with user 0 before the stream ends.
    EXPECT_EQ(Vendor().Calls("SetStreamDataCallback").back().args, (std::vector<std::int64_t>{play, 1, 0}));
    EXPECT_FALSE(larkdev_test::IsStreaming(play));
    EXPECT_EQ(P().SDK_StopRealPlay(play), -9966);

    // The two scripted failures keep the codes apart: no stream at all gives -9967, while a stream
    // whose data callback is refused gives -9964.
    Vendor().Script("StartLive", 0, 0, 1);
    EXPECT_EQ(P().SDK_RealPlay_V30(login, kHostId, 5, &host::OnRealDataV30, 0, 0, nullptr, 0, 0), -9967);
    Vendor().Script("SetLiveDataCallback", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_RealPlay_V30(login, kHostId, 5, &host::OnRealDataV30, 0, 0, nullptr, 0, 0), -9964);
}

TEST_F(LarkPlusTest, RecordQueryMapsTypesAndCopiesFileNames)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 0, 0, 0);
    SdkTime end = MakeTime(2024, 6, 2, 0, 0, 0);
    struct Case {
        std::int32_t hostType;
        std::int32_t queryType;
        std::int32_t recordType;
    };
    // Each case is host type, vendor query type and reported type. Type 7 stands for the unlisted
    // ones: it queries with 0 and is reported as 4.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{4, 3, 4}, Case{7, 0, 4}}) {
        std::vector<SdkRecordFile> records(3);
        // The fill shows which bytes the conversion leaves alone: tail[2] and notWritten must
        // still read 0xEE afterwards.
        std::memset(records.data(), 0xEE, records.size() * sizeof(SdkRecordFile));
        std::int32_t count = 0;
        ASSERT_EQ(P().SDK_QueryRecordFile(login, 3, c.hostType, &start, &end, 3, records.data(), &count, 0, 0, 0,
                                          nullptr),
                  0);
        EXPECT_EQ(Vendor().Calls("QueryRecords").back().args[2], c.queryType);
        ASSERT_EQ(count, 3);
        const SdkRecordFile& r = records[0];
        EXPECT_EQ(r.recordType, c.recordType);
        EXPECT_EQ(r.size, 276);
        EXPECT_EQ(r.channel, 3);
        EXPECT_EQ(r.start.size, 28);
        EXPECT_EQ(r.end.size, 28);
        // The expected name is rebuilt from the channel and the returned start time, so the name
        // and the time must belong to the same entry.
        EXPECT_EQ(std::string(r.recordText), vendor_sim::RecordFileName(
                                              3, vendor_sim::FromLocalFields({r.start.year, r.start.month, r.start.day,
                                                                              r.start.hour, r.start.minute,
                                                                              r.start.second})));
        EXPECT_EQ(r.vendorWord1, 0u);
        EXPECT_EQ(r.tail[0], 0);
        EXPECT_EQ(r.tail[2], 0xEE);
        EXPECT_EQ(r.tail[3], 0);
        EXPECT_EQ(r.notWritten[0], 0xEE);
    }
    std::vector<SdkRecordFile> records(2);
    std::int32_t count = 0;
    // A maximum of zero is refused as an argument error.
    EXPECT_EQ(P().SDK_QueryRecordFile(login, 3, 1, &start, &end, 0, records.data(), &count, 0, 0, 0, nullptr), -1);
    // The end equals the start, so the range holds no recording and the query reports failure
    // instead of an empty success.
    SdkTime empty = MakeTime(2024, 6, 1, 0, 0, 0);
    EXPECT_EQ(P().SDK_QueryRecordFile(login, 3, 1, &start, &empty, 2, records.data(), &count, 0, 0, 0, nullptr), -9953);
}

TEST_F(LarkPlusTest, RecordFilePlaybackFindsTheRecordingByItsWholeName)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 6, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 7, 0, 0);
    SdkRecordFile record{};
    std::int32_t count = 0;
    ASSERT_EQ(P().SDK_QueryRecordFile(login, 2, 0, &start, &end, 1, &record, &count, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(count, 1);
    std::int32_t handle = P().SDK_PlayBackByRecordFile(kHostId, login, record.recordText, nullptr, &host::OnPlayPos, 0,
                                                       &host::OnPlayData, 3);
    ASSERT_GT(handle, 0);
    // The text from the query must reach the vendor unshortened, since the device looks the
    // recording up by it.
    EXPECT_EQ(Vendor().Calls("PlaybackByFile").back().texts[0], std::string(record.recordText));
    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [] {
            auto pos = host::Events("playPos");
            return !pos.empty() && pos.back().words[2] == 100;
        },
        40, 3000));
    auto data = host::Events("playData");
    // The recording arrives in 25 blocks, which fits a first position of 4 percent, 100 / 25.
    EXPECT_EQ(data.size(), 25u);
    EXPECT_EQ(data[0].words, (std::vector<std::int64_t>{kHostId, SDK_STREAM_DATA, 800, 3}));
    auto positions = host::Events("playPos");
    EXPECT_EQ(positions[0].words, (std::vector<std::int64_t>{kHostId, 100, 4, 3}));

    // A mere fragment of a name must not match any recording.
    EXPECT_EQ(P().SDK_PlayBackByRecordFile(kHostId, login, "ch0", nullptr, &host::OnPlayPos, 0, &host::OnPlayData, 3),
              -9959);
}

TEST_F(LarkPlusTest, TimePlaybackRestartsOnlyByTime)
{
    std::int32_t login = Login();
    SdkTime start = MakeTime(2024, 6, 1, 8, 0, 0);
    SdkTime end = MakeTime(2024, 6, 1, 10, 0, 0);
    std::int32_t handle = P().SDK_PlayBackByTime_V30(kHostId, login, 4, &start, &end, nullptr, &host::OnPlayPosV30, 0,
                                                     &host::OnPlayDataV30, 6);
    ASSERT_GT(handle, 0);
    auto call = Vendor().Calls("PlaybackByTime").back();
    // The two times are 8:00 and 10:00 in seconds, 7200 apart.
    EXPECT_EQ(call.args, (std::vector<std::int64_t>{login, 4, 1717228800, 1717236000, 6}));
    ASSERT_TRUE(PlatformClock::Settle());
    // Events from the running playback are cleared so that only the position fired next is
    // counted.
    host::Clear();
    larkdev_test::FirePlaybackPosition(handle, 50, 20);
    ASSERT_EQ(host::Count("playPosV30"), 1u);
    // Position 20 of 50 must arrive as 40 percent, the fourth word.
    EXPECT_EQ(host::Events("playPosV30")[0].words, (std::vector<std::int64_t>{4, 12, kHostId, 40, 6}));

    // A seek by offset and a seek without a time are both refused, and the old playback must still
    // be streaming afterwards.
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, -1, 30), -9957);
    EXPECT_EQ(P().SDK_SeekPlayBack(kHostId, handle, 0, -1), -9957);
    EXPECT_TRUE(larkdev_test::IsStreaming(handle));
    std::int32_t restarted = P().SDK_SeekPlayBack(kHostId, handle, 1717232400, -1);
    ASSERT_GT(restarted, 0);
    EXPECT_FALSE(larkdev_test::IsStreaming(handle));
    // Only the start has moved, by 3600 seconds to 9:00; login, channel, end and user value come
    // from the stored request.
    EXPECT_EQ(Vendor().Calls("PlaybackByTime").back().args,
              (std::vector<std::int64_t>{login, 4, 1717232400, 1717236000, 6}));
    EXPECT_EQ(P().SDK_PausePlayBack(restarted, 1), 0);
    // A pause request of 1 must reach the vendor as 0, and IsPaused confirms that this is the
    // direction that pauses.
    EXPECT_EQ(Vendor().Calls("PausePlayback").back().args, (std::vector<std::int64_t>{restarted, 0, 0}));
    EXPECT_TRUE(larkdev_test::IsPaused(restarted));
    EXPECT_EQ(P().SDK_PausePlayBack(restarted, 0), 0);
    EXPECT_FALSE(larkdev_test::IsPaused(restarted));
    EXPECT_EQ(P().SDK_StopPlayBack(restarted), 0);
    EXPECT_EQ(P().SDK_StopPlayBack(restarted), -9958);
}

TEST_F(LarkPlusTest, PtzCommandsFollowTheVendorTable)
{
    std::int32_t login = Login();
    // A copy of the plug-in's table, so an intended change there has to be repeated here. Entry 0
    // is not exercised, as the loop starts at command 1.
    const std::int32_t expected[27] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  9,  8,  10, 11, 12,
                                       13, 19, 17, 18, -1, -1, -1, 30, 15, -1, -1, 32, 32};
    for (std::int32_t command = 1; command <= 26; ++command) {
        std::int32_t result = P().SDK_PtzControl(login, 2, command, 1, 4, 5, 6);
        // Commands without a match must also reach the vendor, as -1. The final 1 is the stop
        // flag, which the host passes before the three parameters.
        EXPECT_EQ(Vendor().Calls("PtzControl").back().args, (std::vector<std::int64_t>{login, 2, expected[command], 4, 5, 6, 1}))
            << command;
        EXPECT_EQ(result, expected[command] < 0 ? -9940 : 0) << command;
    }
}

TEST_F(LarkPlusTest, TalkAlwaysSendsALawFramesInChunks)
{
    std::int32_t login = Login();
    EXPECT_EQ(P().SDK_ApplyTalk(login, 9, nullptr), 9);
    SdkTalkFormat format{80, 4, 8000, 8, {}};
    std::int32_t talk = P().SDK_StartTalk(kHostId, login, 0, &format, &host::OnTalkData, 2);
    ASSERT_GT(talk, 0);
    // Three little-endian 16-bit samples: 0, 1000 and -1.
    const char pcm[6] = {0, 0, static_cast<char>(0xE8), 0x03, static_cast<char>(0xFF), static_cast<char>(0xFF)};
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm, 6), 1);
    auto sent = Vendor().Calls("SendTalk").back().texts[0];
    // The length is given explicitly because the text contains zero bytes, which would otherwise
    // end it. Three samples make 11 bytes: eight in front, then one A-law byte per sample.
    EXPECT_EQ(sent, std::string("\x00\x00\x01\xF0\x0E\x02\x03\x00\xD5\xFA\x55", 11));
    // These 4082 bytes are 2041 samples. With eight bytes in front of each chunk, the first
    // carries 2040 samples in 2048 bytes and the second carries the last one in 9.
    std::vector<char> longBlock(4082, 0);
    EXPECT_EQ(P().SDK_SendTalkData(talk, longBlock.data(), 4082), 1);
    auto calls = Vendor().Calls("SendTalk");
    // One call comes from the short block and two from the long one.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args[1], 2048);
    EXPECT_EQ(calls[2].args[1], 9);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return host::Count("talk") >= 1; }, 40, 400));
    EXPECT_EQ(host::Events("talk")[0].words, (std::vector<std::int64_t>{kHostId, 160, 2}));
    EXPECT_EQ(P().SDK_StopTalk(talk), 0);
    // The context is gone after the stop, so sending fails even though the handle was valid
    // before.
    EXPECT_EQ(P().SDK_SendTalkData(talk, pcm, 6), -9944);
    EXPECT_EQ(P().SDK_StopTalk(talk), -9947);
}

TEST_F(LarkPlusTest, AlarmEventsReachTheHostAsSixteenByteStatesThatNeverExpire)
{
    std::int32_t login = Login();
    EXPECT_EQ(P().SDK_SetMessageCallBack(&host::OnMessage, 10), 0);
    std::int32_t listen = P().SDK_StartListen(login);
    ASSERT_GE(listen, 0);
    struct Case {
        std::int32_t event;
        std::int32_t type;
    };
    // Pairs of vendor event and host alarm type; events 15 and 16 must both arrive as type 6.
    for (const Case& c : {Case{3, 2}, Case{4, 3}, Case{5, 1}, Case{6, 4}, Case{11, 5}, Case{15, 6}, Case{16, 6}}) {
        host::Clear();
        EXPECT_EQ(larkdev_test::FireAlarm(login, 2, c.event), TRUE) << c.event;
        auto events = host::Events("message");
        ASSERT_EQ(events.size(), 1u) << c.event;
        EXPECT_EQ(events[0].words, (std::vector<std::int64_t>{c.type, kHostId, 16, 0, 10}));
        std::vector<std::uint8_t> expected(16, 0);
        expected[2] = 1;
        EXPECT_EQ(events[0].bytes, expected);
    }
    host::Clear();
    EXPECT_EQ(larkdev_test::FireAlarm(login, 16, 3), FALSE);  // channel beyond the 16 states
    EXPECT_EQ(larkdev_test::FireAlarm(login, -1, 3), FALSE);
    // Event 7 has no row in the plug-in's alarm table.
    EXPECT_EQ(larkdev_test::FireAlarm(login, 0, 7), FALSE);
    // Eight seconds pass without a new event, and no message may follow to take the earlier alarms
    // back.
    PlatformClock::RunFor(8000, 1000);
    EXPECT_EQ(host::Count("message"), 0u);
    EXPECT_EQ(P().SDK_StopListen(login, listen), 0);
    EXPECT_EQ(P().SDK_StopListen(login, listen), -9936);
    EXPECT_EQ(P().SDK_StartListen(-2), -1);
    // A login that is not negative but unknown gets past the plug-in's own check and fails at the
    // vendor, hence the different code.
    EXPECT_EQ(P().SDK_StartListen(555), -9937);
}

TEST_F(LarkPlusTest, DeviceTimeAndChannelNames)
{
    std::int32_t login = Login();
    std::int64_t now = 0;
    ASSERT_EQ(P().SDK_GetDeviceTime(login, &now), 0);
    EXPECT_EQ(now, 1717243200);
    // The 192 is the size of the time block, which the reply has to match exactly.
    EXPECT_EQ(Vendor().Calls("GetConfig").back().args, (std::vector<std::int64_t>{login, 18, 0, 192, 10000}));
    Vendor().Script("GetConfig", FALSE, 0, 1);
    EXPECT_EQ(P().SDK_GetDeviceTime(login, &now), -9953);

    EXPECT_EQ(P().SDK_SetChannelName(login, 6, "Garage"), 0);
    EXPECT_EQ(larkdev_test::Device().ChannelName(6), "Garage");
    char name[64];
    ASSERT_EQ(P().SDK_GetChannelName(login, 6, name, sizeof name), 0);
    EXPECT_STREQ(name, "Garage");
    // Six bytes hold the letters of the name but not its terminator.
    EXPECT_EQ(P().SDK_GetChannelName(login, 6, name, 6), -1);
    // The nearest values outside the valid range of 0 to 31.
    for (std::int32_t channel : {-1, 32})
        EXPECT_EQ(P().SDK_SetChannelName(login, channel, "x"), -1) << channel;
    // With the terminator, 64 characters would overrun the 64-byte slot, while 63 just fit.
    EXPECT_EQ(P().SDK_SetChannelName(login, 6, std::string(64, 'n').c_str()), -1);
    EXPECT_EQ(P().SDK_SetChannelName(login, 6, std::string(63, 'n').c_str()), 0);
}

TEST_F(LarkPlusTest, NetLevelAndExportsNotOffered)
{
    std::int32_t login = Login();
    // Whatever level is asked for, the vendor must receive the same pair.
    for (std::int32_t level : {0, 1, 9})
        EXPECT_EQ(P().SDK_SetNetLevel(level), 0);
    auto calls = Vendor().Calls("SetConnectTimeout");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].args, (std::vector<std::int64_t>{5000, 3}));
    int out = 0;
    // From here on the exports give fixed answers. Several report success without doing anything
    // on the device, and the Reboot call count of zero at the end proves it for SDK_RebootDev.
    EXPECT_EQ(P().SDK_GetDVRIPByResolveSvr("a", 1, "b", nullptr, 0, nullptr, 0), -9980);
    EXPECT_EQ(P().SDK_RebootDev(login), 0);
    EXPECT_EQ(P().SDK_SetDeviceTime(login, 1, 0), 0);
    EXPECT_EQ(P().SDK_GetDevDiskState(login, nullptr, nullptr), 0);
    EXPECT_EQ(P().SDK_GetNetDevInfo(nullptr, nullptr, 0), 0);
    EXPECT_EQ(P().SDK_ControlIOData(login, -1, 0), -1);
    EXPECT_EQ(P().SDK_ControlIOData(login, 2, 0), 0);
    EXPECT_EQ(P().SDK_CapturePicture(1, "x.jpg"), 0);
    EXPECT_EQ(P().SDK_CapturePicture(-1, "x.jpg"), -1);
    EXPECT_EQ(P().SDK_GetDevConfig(login, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(P().SDK_GetDiskInfo(-1, reinterpret_cast<SdkDiskInfo*>(&out)), -1);
    EXPECT_EQ(P().SDK_GetIOStateData(login, 0, &out), 0);
    EXPECT_EQ(P().SDK_StopDown(0), -1);
    EXPECT_EQ(Vendor().CallCount("Reboot"), 0u);
}

}  // namespace
