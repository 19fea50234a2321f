// The device-logic operations the alarm views, the TV wall, the map and the settings rely on,
// each answered on the simulated site as those windows read it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SiteFixture.h"
#include "corvex/CorvexSimulator.h"

TEST(CorvexInterfaceContract, EveryOperationOfTheTableAnswersAsItsCallersReadIt)
{
    SiteFixture site;
    int state = -1;
    EXPECT_FALSE(site.corvex->IsReady()) << "4: no on-line states before the login";
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_TRUE(site.WaitFor(403, 7));
    EXPECT_TRUE(site.corvex->IsReady()) << "4";

    // 3: a request by copy, answered later by an event of the same code.
    LogicCommand open = SiteFixture::VideoCommand(201, 0x5001, "1003", 0);
    site.corvex->PostCommand(&open);
    open.code = 0;  // the library holds its own copy
    ASSERT_TRUE(site.WaitFor(201));

    // 9 and 11: 0 when answered, the out value non-zero on line.
    EXPECT_EQ(site.corvex->GetServerOnlineState("5001", &state), 0);
    EXPECT_NE(state, 0) << "9";
    state = -1;
    EXPECT_EQ(site.corvex->GetAlarmHostOnlineState("H-01", &state), 0);
    EXPECT_NE(state, 0) << "11";

    // 16: the window's streams in a NewMemory list of 52-byte records.
    static_assert(sizeof(LogicStreamInfo) == 52);
    LogicStreamInfo* list = nullptr;
    int count = 0;
    site.corvex->GetWindowStreams(0x5001, &list, &count);
    ASSERT_EQ(count, 1) << "16";
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0].deviceId, "1003");
    EXPECT_EQ(list[0].windowId, 0x5001);
    EXPECT_EQ(list[0].state, 1);
    DeleteMemory(list);

    // 24 and 25: 1 UDP, 2 TCP, anything else automatic.
    for (int mode : {1, 2, 0}) {
        site.corvex->SetTransportMode(mode);
        const int read = site.corvex->GetTransportMode();
        EXPECT_TRUE(mode == 0 ? read != 1 && read != 2 : read == mode) << "24/25 mode " << mode;
    }

    // 41, 42, 44: arming, armed and active of a device input; 46 an alarm host's zone request.
    BYTE armed = 0;
    BYTE active = 1;
    ASSERT_EQ(site.Arm("1001", 3, 2, 1), 0);
    EXPECT_EQ(site.corvex->GetAlarmArmed("1001", 3, 2, &armed, 1), 0);
    EXPECT_NE(armed, 0) << "41/42";
    EXPECT_EQ(site.corvex->GetAlarmActive("1001", 3, 2, &active, 1), 0);
    EXPECT_EQ(active, 0) << "44: quiet";
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 3, 1), 0);
    site.Settle();
    EXPECT_EQ(site.corvex->GetAlarmActive("1001", 3, 2, &active, 1), 0);
    EXPECT_NE(active, 0) << "44: in alarm";
    AlarmArmRequest host{};
    std::strcpy(host.sourceId, "H-01");
    host.channel = 5;
    host.alarmCode = -1;
    host.target = 2;
    host.enable = 1;
    EXPECT_EQ(site.corvex->SetAlarmHostArming(&host, 1), 0) << "46";
    BYTE bypassed = 0;
    EXPECT_EQ(site.corvex->GetAlarmHostArmed("H-01", 5, 2, &bypassed), 0);
    EXPECT_NE(bypassed, 0) << "46 took the zone";

    // 69 and 72: a decoder message, and a query whose reply is zero-terminated JSON.
    EXPECT_EQ(site.corvex->SendDecoderText(
                  "1007", R"({"Request":{"Name":"VMS_TASK","OperateType":"SetConfig","SubType":"control"},"nCmd":6})"),
              0);
    const char query[] = R"({"Request":{"Name":"VMS_TASK","OperateType":"GetConfig","SubType":"state"}})";
    char reply[102400];
    std::memset(reply, 'x', sizeof reply);
    const int replied = site.corvex->QueryDecoder("1007", query, 81920, reply, sizeof reply);
    ASSERT_GE(replied, 0) << "72";
    EXPECT_EQ(std::strlen(reply), static_cast<std::size_t>(replied));
    EXPECT_EQ(reply[0], '{');

    // The exported functions: zero-filled blocks, none for a negative size, and the log texts.
    auto* block = static_cast<unsigned char*>(NewMemory(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], 0);
    DeleteMemory(block);
    EXPECT_EQ(NewMemory(-1), nullptr);
    EXPECT_FALSE(site.Logs().empty()) << "the log-text callback delivers the login's records";
}
