/*
 * Checks the XML messages of the tunnel protocol in both directions: a record is filled in and
 * turned into text by BuildXml, and ParseXml reads such text into a fresh record whose fields are
 * then compared. Some tests feed hand-written XML instead, to fix what happens with missing
 * attributes, overlong texts, odd numbers and a wrong root element. PeekCmdType is checked beside
 * them as the way to learn a message's number from the text alone. GetXmlText is read only after
 * BuildXml has succeeded. The tests share a UTC time zone, because alarm times travel as calendar
 * text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "model/TNLAlarm.h"
#include "model/TNLVMSOperate.h"
#include "win/Time.h"

namespace {

// Sets the process clock to UTC around each test. The expected strings hold wall-clock times, so
// 1700000000 must print as 2023-11-14 22:13:20 whatever zone the machine runs in.
class TunnelTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetTimeZone("UTC"); }
    void TearDown() override { PlatformClock::SetTimeZone(nullptr); }
};

// Pins the exact text of an untouched operation. The 63 channel flags are written as '0'
// characters, an empty alarm id still gets its element, and a window count of 0 leaves LinkCfg
// without any Window element.
TEST_F(TunnelTest, NewVmsOperationBuildsItsDefaults)
{
    CTNLVMSOperate operate;
    ASSERT_TRUE(operate.BuildXml());
    EXPECT_EQ(std::string(operate.GetXmlText()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Tunnel>\n    <CmdType>1500</CmdType>\n"
              "    <SendType>0</SendType>\n    <Alarm>0</Alarm>\n    <ChannelIndex>" +
                  std::string(63, '0') +
                  "</ChannelIndex>\n    <AlarmId></AlarmId>\n    <LinkCfg>\n        <WindowNum>0</WindowNum>\n"
                  "    </LinkCfg>\n</Tunnel>\n");
    EXPECT_EQ(PeekCmdType(operate.GetXmlText()), 1500);
}

TEST_F(TunnelTest, VmsOperationRoundTrip)
{
    CTNLVMSOperate operate;
    operate.sendType = 2;
    operate.alarm = 1;
    operate.channelFlags[3] = '1';
    operate.channelFlags[5] = '\0';  // a zero byte travels as '0'
    std::strcpy(operate.alarmId, "A&1");
    // The count has to be set before a window is used: three windows occupy indexes 0 to 2, so
    // windows[2] below is the last one.
    ASSERT_EQ(operate.SetWindowNum(3), 0);
    // The returned pointer refers to the channel the window keeps, so the fields set through it
    // afterwards appear in the text. The preset position is the largest unsigned 32-bit number,
    // chosen to show the limit on reading.
    XMLProtocalChannel* channel = operate.windows[2]->AddChannel(1234, 1, 10, 4294967295u, 2);
    std::strcpy(channel->deviceId, "0012");
    channel->no = 0;
    std::strcpy(channel->chlTitle, "Gate <north>");
    ASSERT_TRUE(operate.BuildXml());

    CTNLVMSOperate read;
    ASSERT_TRUE(read.ParseXml(operate.GetXmlText()));
    EXPECT_EQ(read.sendType, 2);
    EXPECT_EQ(read.alarm, 1);
    // All 63 flags come back: index 3 holds the '1', and the zero byte at index 5 did not end the
    // text early.
    EXPECT_EQ(std::string(read.channelFlags), "0001" + std::string(59, '0'));
    EXPECT_STREQ(read.alarmId, "A&1");
    EXPECT_EQ(read.windowNum, 3);
    ASSERT_NE(read.windows[2], nullptr);
    XMLProtocalChannel* back = read.windows[2]->FirstChannel();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, 1234u);
    // 4294967295 was sent, but reading stops at the largest signed 32-bit value, so this field
    // does not survive the round trip unchanged.
    EXPECT_EQ(back->presetPos, 2147483647u);
    // The device id is text, so its leading zeros must be kept; a detour through a number would
    // give "12".
    EXPECT_STREQ(back->deviceId, "0012");
    EXPECT_EQ(back->no, 0);
    EXPECT_EQ(back->devType, 2);
    EXPECT_STREQ(back->chlTitle, "Gate <north>");
    // ParseXml can return true and still leave a message here, as the next test shows, so a good
    // read needs this check as well as the return value.
    EXPECT_STREQ(read.errorText, "");
}

TEST_F(TunnelTest, VmsWindowCountsAndMissingAttributes)
{
    // A count of 70 is above the limit of 64 windows. The number itself is kept as read, but no
    // window is created, so the Window element in the text has nowhere to go and code walking the
    // windows must expect null entries.
    CTNLVMSOperate wide;
    ASSERT_TRUE(wide.ParseXml("<Tunnel><CmdType>1500</CmdType><LinkCfg><WindowNum>70</WindowNum>"
                              "<Window wndNO=\"1\"><Channel id=\"1\" subStream=\"0\" timeSpan=\"1\" presetPos=\"1\"/>"
                              "</Window></LinkCfg></Tunnel>"));
    EXPECT_EQ(wide.windowNum, 70);
    for (XMLProtocalWindow* window : wide.windows)
        EXPECT_EQ(window, nullptr);
    // 65 is the first refused count; ALongMessageIsPrintedAtTheThirdTry shows that 64 is accepted.
    EXPECT_EQ(wide.SetWindowNum(65), -1);

    // A channel without timeSpan ends the reading of windows, yet ParseXml still returns true.
    // What came before the gap stays: window 1 keeps its first channel, while window 2 exists
    // because the count was already applied, but its channel is never reached.
    CTNLVMSOperate broken;
    EXPECT_TRUE(broken.ParseXml("<Tunnel><LinkCfg><WindowNum>2</WindowNum>"
                                "<Window wndNO=\"1\"><Channel id=\"1\" subStream=\"0\" timeSpan=\"1\" presetPos=\"1\"/>"
                                "<Channel id=\"2\" subStream=\"0\" presetPos=\"1\"/></Window>"
                                "<Window wndNO=\"2\"><Channel id=\"3\" subStream=\"0\" timeSpan=\"1\" presetPos=\"1\"/>"
                                "</Window></LinkCfg></Tunnel>"));
    EXPECT_STREQ(broken.errorText, "Not Found Attribute=[timeSpan]");
    EXPECT_TRUE(broken.windows[0]->Channels().Size() == 1);
    EXPECT_TRUE(broken.windows[1]->Channels().Empty());

    // The window number is required too, and its absence is reported the same way: a true result
    // with the attribute named in errorText.
    CTNLVMSOperate noWindowNumber;
    EXPECT_TRUE(noWindowNumber.ParseXml("<Tunnel><LinkCfg><WindowNum>1</WindowNum><Window/></LinkCfg></Tunnel>"));
    EXPECT_STREQ(noWindowNumber.errorText, "Not Found Attribute=[wndNO]");

    // Overlong values are cut, not refused: 100 flags become 63 and an alarm id of 400 characters
    // becomes 255.
    CTNLVMSOperate longFlags;
    ASSERT_TRUE(longFlags.ParseXml(("<Tunnel><ChannelIndex>" + std::string(100, '1') + "</ChannelIndex><AlarmId>" +
                                    std::string(400, 'z') + "</AlarmId></Tunnel>")
                                       .c_str()));
    EXPECT_EQ(std::string(longFlags.channelFlags), std::string(63, '1'));
    EXPECT_EQ(std::string(longFlags.alarmId), std::string(255, 'z'));
}

// The declared count and the carried entries are separate numbers. With a count of 20 the text
// still says 20, but only sixteen Channel elements follow, so loops over linkedChannels should be
// bounded by LinkedChannelCount and not by videoChannelNum.
TEST_F(TunnelTest, AlarmKeepsItsLinkedChannelCountButCarriesSixteen)
{
    CTNLAlarm alarm;
    std::strcpy(alarm.reportUserName, "operator");
    alarm.alarmTime = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    alarm.alarmLevel = 3;
    std::strcpy(alarm.deviceId, "100");
    std::strcpy(alarm.channelName, "Gate & yard");
    alarm.videoChannelNum = 20;
    for (int i = 0; i < TNL_MAX_LINKED_CHANNELS; ++i) {
        alarm.linkedChannels[i].wndIndex = i;
        std::snprintf(alarm.linkedChannels[i].deviceId, 32, "dev%d", i);
        // Seven characters is the longest manufacturer that survives reading;
        // ReadingCutsTextsAndOddTimes shows a longer one being cut there.
        std::strcpy(alarm.linkedChannels[i].manufacturer, "vendor7");
        alarm.linkedChannels[i].prePos = i + 100;
    }
    ASSERT_TRUE(alarm.BuildXml());
    std::string text = alarm.GetXmlText();
    EXPECT_NE(text.find("<AlarmTime>2023-11-14 22:13:20</AlarmTime>"), std::string::npos);
    EXPECT_NE(text.find("<VideoChannelNum>20</VideoChannelNum>"), std::string::npos);
    // A text field that was never set is written as an empty element, not left out.
    EXPECT_NE(text.find("<DeviceName></DeviceName>"), std::string::npos);
    std::size_t channels = 0;
    // The closing bracket in the search text keeps ChannelID, ChannelName and ChannelIndex
    // elements from being counted. Each search starts one character past the last hit, so the same
    // element is not found twice.
    for (std::size_t at = text.find("<Channel>"); at != std::string::npos; at = text.find("<Channel>", at + 1))
        ++channels;
    EXPECT_EQ(channels, 16u);

    CTNLAlarm read;
    ASSERT_TRUE(read.ParseXml(text.c_str()));
    EXPECT_EQ(read.videoChannelNum, 20);
    EXPECT_EQ(read.LinkedChannelCount(), 16);
    EXPECT_EQ(read.alarmTime, 1'700'000'000);
    EXPECT_STREQ(read.channelName, "Gate & yard");
    EXPECT_STREQ(read.linkedChannels[15].deviceId, "dev15");
    EXPECT_STREQ(read.linkedChannels[15].manufacturer, "vendor7");
    // The last carried entry has index 15, hence 15 + 100 = 115.
    EXPECT_EQ(read.linkedChannels[15].prePos, 115);
    EXPECT_EQ(PeekCmdType(text.c_str()), 1001);
}

// Every field of both alarm messages with a value of its own: the text carries each in its element
// and place, and reading it back gives the same record.
TEST_F(TunnelTest, EveryAlarmFieldIsWrittenInItsPlaceAndReadBack)
{
    CTNLAlarm alarm;
    std::strcpy(alarm.reportUserName, "reporter");
    alarm.alarmTime = 1'700'000'001;
    alarm.alarmLevel = 2;
    std::strcpy(alarm.deviceId, "dev-1");
    std::strcpy(alarm.deviceName, "Gate");
    std::strcpy(alarm.channelId, "ch-1");
    std::strcpy(alarm.channelName, "Yard");
    std::strcpy(alarm.deviceType, "DVR");
    std::strcpy(alarm.organiseName, "North");
    alarm.channelIndex = 5;
    alarm.alarmType = 7;
    alarm.devClass = 9;
    // Two linked entries are used, so a third one is left to show that reading does not go past
    // the count.
    alarm.videoChannelNum = 2;
    for (int i = 0; i < 2; ++i) {
        tagTNLLinkChannel& entry = alarm.linkedChannels[i];
        // The numeric fields start at 10, 20, 30 and 40, so two swapped elements would show up as
        // a wrong value.
        entry.wndIndex = 10 + i;
        std::snprintf(entry.deviceId, sizeof entry.deviceId, "link-dev-%d", i);
        std::snprintf(entry.channelId, sizeof entry.channelId, "link-ch-%d", i);
        entry.channelIndex = 20 + i;
        std::snprintf(entry.manufacturer, sizeof entry.manufacturer, "mk%d", i);
        entry.timeSpan = 30 + i;
        entry.prePos = 40 + i;
    }
    ASSERT_TRUE(alarm.BuildXml());
    // The whole text is compared, which makes element order, indentation and the final line break
    // part of the check. Adding or moving an element in BuildXml means changing this string too.
    EXPECT_STREQ(alarm.GetXmlText(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                     "<Tunnel>\n"
                                     "    <CmdType>1001</CmdType>\n"
                                     "    <ReportUserName>reporter</ReportUserName>\n"
                                     "    <AlarmTime>2023-11-14 22:13:21</AlarmTime>\n"
                                     "    <AlarmLevel>2</AlarmLevel>\n"
                                     "    <DeviceID>dev-1</DeviceID>\n"
                                     "    <DeviceName>Gate</DeviceName>\n"
                                     "    <ChannelID>ch-1</ChannelID>\n"
                                     "    <ChannelName>Yard</ChannelName>\n"
                                     "    <DeviceType>DVR</DeviceType>\n"
                                     "    <OrganiseName>North</OrganiseName>\n"
                                     "    <ChannelIndex>5</ChannelIndex>\n"
                                     "    <AlarmType>7</AlarmType>\n"
                                     "    <DevClass>9</DevClass>\n"
                                     "    <LinkCfg>\n"
                                     "        <VideoChannelNum>2</VideoChannelNum>\n"
                                     "        <Channel>\n"
                                     "            <WndIndex>10</WndIndex>\n"
                                     "            <DeviceID>link-dev-0</DeviceID>\n"
                                     "            <ChannelID>link-ch-0</ChannelID>\n"
                                     "            <ChannelIndex>20</ChannelIndex>\n"
                                     "            <Manufacturer>mk0</Manufacturer>\n"
                                     "            <TimeSpan>30</TimeSpan>\n"
                                     "            <PrePos>40</PrePos>\n"
                                     "        </Channel>\n"
                                     "        <Channel>\n"
                                     "            <WndIndex>11</WndIndex>\n"
                                     "            <DeviceID>link-dev-1</DeviceID>\n"
                                     "            <ChannelID>link-ch-1</ChannelID>\n"
                                     "            <ChannelIndex>21</ChannelIndex>\n"
                                     "            <Manufacturer>mk1</Manufacturer>\n"
                                     "            <TimeSpan>31</TimeSpan>\n"
                                     "            <PrePos>41</PrePos>\n"
                                     "        </Channel>\n"
                                     "    </LinkCfg>\n"
                                     "</Tunnel>\n");

    CTNLAlarm read;
    ASSERT_TRUE(read.ParseXml(alarm.GetXmlText()));
    // The first entry names std::pair so that the bare braces after it convert to the same type.
    // The pairs hold pointers to the characters, which EXPECT_STREQ compares as text.
    for (auto [got, sent] : {std::pair{read.reportUserName, alarm.reportUserName},
                             {read.deviceId, alarm.deviceId},
                             {read.deviceName, alarm.deviceName},
                             {read.channelId, alarm.channelId},
                             {read.channelName, alarm.channelName},
                             {read.deviceType, alarm.deviceType},
                             {read.organiseName, alarm.organiseName}})
        EXPECT_STREQ(got, sent);
    EXPECT_EQ(read.alarmTime, alarm.alarmTime);
    EXPECT_EQ(read.alarmLevel, alarm.alarmLevel);
    EXPECT_EQ(read.channelIndex, alarm.channelIndex);
    EXPECT_EQ(read.alarmType, alarm.alarmType);
    EXPECT_EQ(read.devClass, alarm.devClass);
    EXPECT_EQ(read.videoChannelNum, alarm.videoChannelNum);
    for (int i = 0; i < 2; ++i) {
        const tagTNLLinkChannel& got = read.linkedChannels[i];
        const tagTNLLinkChannel& sent = alarm.linkedChannels[i];
        EXPECT_EQ(got.wndIndex, sent.wndIndex);
        EXPECT_STREQ(got.deviceId, sent.deviceId);
        EXPECT_STREQ(got.channelId, sent.channelId);
        EXPECT_EQ(got.channelIndex, sent.channelIndex);
        EXPECT_STREQ(got.manufacturer, sent.manufacturer);
        EXPECT_EQ(got.timeSpan, sent.timeSpan);
        EXPECT_EQ(got.prePos, sent.prePos);
    }
    EXPECT_EQ(read.linkedChannels[2].wndIndex, 0) << "entries past the count stay untouched";

    // The verify message has its own number, 1002, and a shorter set of elements: no device,
    // channel or organisation name and no LinkCfg block.
    CTNLAlarmVerify verify;
    std::strcpy(verify.reportUserName, "checker");
    verify.alarmTime = 1'700'000'002;
    verify.alarmLevel = 4;
    std::strcpy(verify.deviceId, "dev-2");
    std::strcpy(verify.channelId, "ch-2");
    std::strcpy(verify.deviceType, "IPC");
    verify.channelIndex = 6;
    verify.alarmType = 8;
    verify.devClass = 3;
    ASSERT_TRUE(verify.BuildXml());
    EXPECT_STREQ(verify.GetXmlText(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                      "<Tunnel>\n"
                                      "    <CmdType>1002</CmdType>\n"
                                      "    <ReportUserName>checker</ReportUserName>\n"
                                      "    <AlarmTime>2023-11-14 22:13:22</AlarmTime>\n"
                                      "    <AlarmLevel>4</AlarmLevel>\n"
                                      "    <DeviceID>dev-2</DeviceID>\n"
                                      "    <ChannelID>ch-2</ChannelID>\n"
                                      "    <DeviceType>IPC</DeviceType>\n"
                                      "    <ChannelIndex>6</ChannelIndex>\n"
                                      "    <AlarmType>8</AlarmType>\n"
                                      "    <DevClass>3</DevClass>\n"
                                      "</Tunnel>\n");

    CTNLAlarmVerify back;
    ASSERT_TRUE(back.ParseXml(verify.GetXmlText()));
    for (auto [got, sent] : {std::pair{back.reportUserName, verify.reportUserName},
                             {back.deviceId, verify.deviceId},
                             {back.channelId, verify.channelId},
                             {back.deviceType, verify.deviceType}})
        EXPECT_STREQ(got, sent);
    EXPECT_EQ(back.alarmTime, verify.alarmTime);
    EXPECT_EQ(back.alarmLevel, verify.alarmLevel);
    EXPECT_EQ(back.channelIndex, verify.channelIndex);
    EXPECT_EQ(back.alarmType, verify.alarmType);
    EXPECT_EQ(back.devClass, verify.devClass);
}

TEST_F(TunnelTest, ReadingCutsTextsAndOddTimes)
{
    // An AlarmTime that is not a calendar text reads as 0. Fifty characters of device id are cut
    // to 31 and "manufacturer" to its first seven.
    CTNLAlarm alarm;
    ASSERT_TRUE(alarm.ParseXml(("<Tunnel><CmdType>1001</CmdType><AlarmTime>0</AlarmTime><DeviceID>" +
                                std::string(50, 'd') +
                                "</DeviceID><LinkCfg><VideoChannelNum>2</VideoChannelNum><Channel><Manufacturer>"
                                "manufacturer</Manufacturer></Channel></LinkCfg></Tunnel>")
                                   .c_str()));
    EXPECT_EQ(alarm.alarmTime, 0);
    EXPECT_EQ(std::string(alarm.deviceId), std::string(31, 'd'));
    EXPECT_STREQ(alarm.linkedChannels[0].manufacturer, "manufac");
    // The count comes from its own element: it stays 2 although only one Channel follows.
    EXPECT_EQ(alarm.videoChannelNum, 2);

    // Bad values do not make ParseXml fail. February 30th 2024 rolls over to March 1st at 10:00
    // UTC, and a level that is not a number becomes 0.
    CTNLAlarmVerify verify;
    ASSERT_TRUE(verify.ParseXml("<Tunnel><CmdType>1002</CmdType><AlarmTime>2024-02-30 10:00:00</AlarmTime>"
                                "<AlarmLevel>abc</AlarmLevel><ChannelIndex>4294967295</ChannelIndex></Tunnel>"));
    EXPECT_EQ(verify.alarmTime, 1'709'287'200);  // the day after February 29th, as the calendar turns it
    EXPECT_EQ(verify.alarmLevel, 0);
    // The same number sent as a preset position in VmsOperationRoundTrip is held at 2147483647,
    // but here it wraps to -1, so the two fields must not be assumed to share one conversion.
    EXPECT_EQ(verify.channelIndex, -1);
    ASSERT_TRUE(verify.BuildXml());
    EXPECT_EQ(PeekCmdType(verify.GetXmlText()), 1002);
}

TEST_F(TunnelTest, TextsWithoutATunnelAreRefused)
{
    // The list type is spelled out because string literals mixed with nullptr give no common type
    // to deduce. Null, empty, malformed and wrongly rooted texts all yield 0.
    for (const char* text : std::initializer_list<const char*>{"", "no xml", "<Other><CmdType>1001</CmdType></Other>", "<Tunnel", nullptr})
        EXPECT_EQ(PeekCmdType(text), 0) << (text ? text : "(null)");
    // Zero also covers a proper Tunnel whose CmdType is absent or not a number, so 0 cannot tell
    // these cases from a text that is no tunnel message.
    EXPECT_EQ(PeekCmdType("<Tunnel/>"), 0);
    EXPECT_EQ(PeekCmdType("<Tunnel><CmdType>abc</CmdType></Tunnel>"), 0);
    CTNLAlarm alarm;
    EXPECT_FALSE(alarm.ParseXml("<Other/>"));
    // The root element is enough for ParseXml; a missing CmdType or missing fields do not make it
    // return false.
    EXPECT_TRUE(alarm.ParseXml("<Tunnel/>"));
}

TEST_F(TunnelTest, ALongMessageIsPrintedAtTheThirdTry)
{
    CTNLVMSOperate operate;
    ASSERT_EQ(operate.SetWindowNum(64), 0);
    // About 40000 bytes of channels: more than 8192 and 32768, less than 131072.
    for (int w = 0; w < 64; ++w) {
        // 64 windows with 4 channels each give 256 channels, at very roughly 150 bytes apiece.
        for (int c = 0; c < 4; ++c) {
            XMLProtocalChannel* channel = operate.windows[w]->AddChannel(w * 10 + c, 0, 10, 0, 2);
            std::strcpy(channel->deviceId, "100");
            std::strcpy(channel->chlTitle, "title");
        }
    }
    ASSERT_TRUE(operate.BuildXml());
    std::size_t length = std::strlen(operate.GetXmlText());
    EXPECT_GT(length, 32768u);
    EXPECT_LT(length, 131072u);
    // The reported size is that of the buffer, not of the text: it steps from 8192 to 32768 to
    // 131072 until the message fits.
    EXPECT_EQ(operate.GetXmlBufferSize(), 131072);
    CTNLVMSOperate read;
    ASSERT_TRUE(read.ParseXml(operate.GetXmlText()));
    // The last window is checked because a text cut at a smaller buffer would lose its channels
    // first.
    EXPECT_EQ(read.windows[63]->Channels().Size(), 4u);
}

}  // namespace
