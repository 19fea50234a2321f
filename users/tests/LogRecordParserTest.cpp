/*
 * Feeds key=value log texts and single values through the parsing code and compares the results
 * with hand-written expectations. The vocabulary tests call the lookup and formatting functions
 * directly, without a host. The parser tests go through one fixture, whose host supplies devices,
 * translations and window grids, and whose single parser remembers things between texts, so the
 * order of Parse calls inside a test matters. The last part takes rows on to the fixed-size
 * database record and checks the folder names made from user names.
 */
#include "users/LogRecordParser.h"
#include "users/LogStore.h"
#include "users/LogVocabulary.h"

#include "LogTestHost.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// gtest builds a new fixture for each test, so host settings and whatever the parser remembers
// last for one test and no longer.
class LogRecordParserTest : public ::testing::Test {
protected:
    // Parses and hands back the row; `known` and `stored` say what the parser answered.
    LogRow Parse(const std::string& text)
    {
        // The row starts empty on each call, so anything that carries over from an earlier text
        // must come from the parser or the host.
        LogRow row;
        known = parser.Parse(text, row, stored);
        return row;
    }

    LogTestHost host;
    // Holds on to the host above, which therefore has to be declared first: members are built in
    // that order and destroyed in reverse.
    CLogRecordParser parser{host};
    bool known = false;
    bool stored = false;
};

// The full-width colon between label and value, the same character the expectation tables below
// write literally.
const std::wstring kColon = L"\xFF1A";

}  // namespace

TEST(LogVocabulary, EveryOperationMapsToItsTextCategoryAndType)
{
    struct Case {
        const char* code;
        const wchar_t* text;
        int category;
        int type;
    };
    // A sample that touches each type from 11 to 18. "CapturePic" appears twice, once with type 12
    // and once with 15, so the text alone does not identify an operation; the code does.
    const Case cases[] = {
        {"CMS_Login", L"Start up CMS", 1, 11},
        {"User_Locked", L"Lock user", 1, 11},
        {"RealPlay_Start", L"Open video", 2, 12},
        {"RealPlay_StreamStop", L"Stop stream", 2, 12},
        {"EPic_DownMapXml", L"Download map xml file", 1, 13},
        {"VMS_Packet", L"Packet tvwall", 1, 13},
        {"RealPlay_RecordError", L"Error record", 2, 14},
        {"PlayBack_QueryRecord", L"Query playback", 2, 15},
        {"PlayBack_StreamStop", L"Stop playback stream", 2, 15},
        {"AudioTalk_Close", L"Hide talk", 2, 16},
        {"Alarm_Generate", L"Alarm appear", 3, 17},
        {"Alarm_Confirm", L"Alarm confirm", 3, 17},
        {"AppUpdate_Progress", L"Progress update", 1, 18},
        {"Real Capture Pic", L"CapturePic", 2, 12},
        {"Face_Stop", L"FaceStop", 2, 12},
        {"Pb Capture Pic", L"CapturePic", 2, 15},
    };
    for (const Case& c : cases) {
        const LogOperation* operation = FindLogOperation(c.code);
        ASSERT_NE(operation, nullptr) << c.code;
        EXPECT_STREQ(operation->text, c.text) << c.code;
        EXPECT_EQ(operation->category, c.category) << c.code;
        EXPECT_EQ(operation->type, c.type) << c.code;
    }
    // The table as a whole: 89 codes, none twice, every category and type in range.
    std::set<std::string> codes;
    // The insert reports false for a code already in the set. Together with the size check after
    // the loop this pins the table to exactly 89 entries, so adding or removing an operation means
    // changing that number too.
    for (const LogOperation* it = LogOperationsBegin(); it != LogOperationsEnd(); ++it) {
        EXPECT_TRUE(codes.insert(it->code).second) << it->code;
        EXPECT_GE(it->category, 1);
        EXPECT_LE(it->category, 3);
        EXPECT_GE(it->type, 11);
        EXPECT_LE(it->type, 18);
    }
    EXPECT_EQ(codes.size(), 89u);
    // The lookup is case-sensitive: RealPlay_Start is found above, its lower-case spelling is not.
    EXPECT_EQ(FindLogOperation("realplay_start"), nullptr);
    for (const char* dropped : {"Corvex_Uninit", "CorvexObj_Uninit", "Corvex_Init", "CorvexObj_Init"})
        EXPECT_TRUE(IsDroppedLogOperation(dropped)) << dropped;
    EXPECT_FALSE(IsDroppedLogOperation("CMS_Login"));
}

TEST(LogVocabulary, ResultCodesAndNumbersAsTheRecordsWriteThem)
{
    // Codes without a text of their own fall back to "Error", whether positive, negative or at the
    // very end of the range; 0 is the one listed here that gives "Par".
    const std::pair<std::int32_t, const wchar_t*> results[] = {
        {0, L"Par"},
        {1, L"Error"},
        {-1, L"Error"},
        {-2130706431, L"Error"},
        {-2130706430, L"Fail to new memory"},
        {-2130706426, L"Connect Discon"},
        {-2130706417, L"Playback video has been recorded"},
        {-2130706416, L"Palyback video has been used"},
        {-2130706414, L"Failed to write file"},
        {-2130706410, L"Invalid oper"},
        {-2130706409, L"Error"},
        {INT32_MIN, L"Error"},
    };
    for (const auto& [code, text] : results)
        EXPECT_STREQ(LogResultKey(code), text) << code;

    // Leading blanks and a sign are accepted and reading stops at the first other character, so "
    // -7x" gives -7. Without a digit right after the sign, as in "- 5", the answer is 0. Values
    // beyond 32 bits stop at the nearest limit instead of wrapping round.
    const std::pair<const wchar_t*, std::int32_t> numbers[] = {
        {L"12", 12},
        {L"  -7x", -7},
        {L"+3", 3},
        {L"abc", 0},
        {L"", 0},
        {L"2164260866", INT32_MAX},
        {L"-99999999999999999999", INT32_MIN},
        {L"- 5", 0},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ReadLogInteger(text), value) << std::string(text, text + wcslen(text));
    // Window ids are read as hexadecimal with or without the 0x prefix: 1a is 16 + 10 = 26. Too
    // large a value stops at the limit here as well.
    EXPECT_EQ(ReadLogWindowId(L"1a"), 26);
    EXPECT_EQ(ReadLogWindowId(L"0x10"), 16);
    EXPECT_EQ(ReadLogWindowId(L"FFFFFFFFFF"), INT32_MAX);
}

TEST(LogVocabulary, TimeTextsGetTheirSeparatorsOnlyWhereTheTextReaches)
{
    // The text is split at the underscore. The date part gets a dash after its 4th and 6th
    // characters and the time part a colon after its 2nd and 4th, but only if more characters
    // follow: "2014_1" gets neither. Surplus characters stay at the end of their part, and the
    // space between the parts is there even when one or both are empty.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"20140321_153000", L"2014-03-21 15:30:00"},
        {L"20140321", L"2014-03-21 "},
        {L"2014_1", L"2014 1"},
        {L"_", L" "},
        {L"", L" "},
        {L"2014032112_15300099", L"2014-03-2112 15:30:0099"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatLogTime(value), text);
}

TEST_F(LogRecordParserTest, RecordOfAKnownCameraGivesTimeOperationResultAndDetails)
{
    // "Connect Discon" has no entry here, and the result is expected to show that key unchanged.
    host.translations = {{L"Open video", L"Video opened"}, {L"Device", L"Gerät"}, {L"Channel", L"Kanal"}};
    const LogRow row = Parse("Time=20140321_153000\nOp=RealPlay_Start\nRet=-2130706426\nDevId=100\nChl=2\n");
    EXPECT_TRUE(known);
    EXPECT_TRUE(stored);
    EXPECT_EQ(row.time, L"2014-03-21 15:30:00");
    EXPECT_EQ(row.operation, L"Video opened");
    EXPECT_EQ(row.result, L"Connect Discon");
    EXPECT_EQ(row.details, L"Gerät" + kColon + L"Gate DVR Kanal" + kColon + L"Gate DVR-2");
    EXPECT_EQ(row.category, 2);
    EXPECT_EQ(row.type, 12);
    EXPECT_EQ(row.objectId, L"100");
    EXPECT_EQ(row.objectKind, LOG_OBJECT_DEVICE);
}

TEST_F(LogRecordParserTest, ObjectsOfEveryKindAndTheirChannels)
{
    struct Case {
        const char* text;
        const wchar_t* details;
        const wchar_t* objectId;
        int kind;
        bool known;
    };
    // Lines are taken in order, and details list their parts in that same order. One name that
    // cannot be found is enough to make `known` false, even if the device itself was found: with
    // DevId=100 and Chl=9 the row keeps object 100 and kind 2.
    const Case cases[] = {
        // A single-channel camera names itself as the channel.
        {"DevId=200\nChl=1", L"Device：Lobby camera Channel：Lobby camera", L"200", 2, true},
        // The alarm type of an earlier line picks the alarm input; after the channel it does not.
        {"DevId=100\nAlarmType=2\nChl=3", L"Device：Gate DVR AlarmType：OutAlarm Channel：Door contact", L"100", 2,
         true},
        {"DevId=100\nChl=3\nAlarmType=2", L"Device：Gate DVR Channel：Gate DVR-3 AlarmType：OutAlarm", L"100", 2, true},
        {"DevId=H-1\nChl=4", L"Device：Perimeter host Channel：Fence zone", L"H-1", 6, true},
        {"DevId=I-1\nChl=2\nAlarmType=104", L"Device：Face box Channel：Entrance face AlarmType：iDms 104", L"I-1", 8,
         true},
        {"SevId=S-1", L"VMS：VMS west", L"S-1", 5, true},
        // Unknown objects: "Nothing", still stored, and the parser says so.
        {"DevId=999\nChl=1", L"Device：Nothing Channel：Nothing", L"", 1, false},
        {"SevId=S-9", L"VMS：Nothing", L"", 1, false},
        {"DevId=100\nChl=9", L"Device：Gate DVR Channel：Nothing", L"100", 2, false},
        {"Chl=1", L"Channel：Nothing", L"", 1, false},
    };
    // All cases share one parser. The last one has a channel but no device and still expects
    // "Nothing", although the case before it named device 100: storing a record has to forget its
    // device.
    for (const Case& c : cases) {
        const LogRow row = Parse(c.text);
        EXPECT_EQ(row.details, c.details) << c.text;
        EXPECT_EQ(row.objectId, c.objectId) << c.text;
        EXPECT_EQ(row.objectKind, c.kind) << c.text;
        EXPECT_EQ(known, c.known) << c.text;
        EXPECT_TRUE(stored) << c.text;
    }
}

TEST_F(LogRecordParserTest, ParameterKeysShowTheirLabelsAndValues)
{
    // The VMS entry is there to be ignored, as the last check shows. The Goto text brings its own
    // blanks, since it is placed directly between the two times of a range.
    host.translations = {{L"VMS", L"Server"}, {L"Goto", L" to "}};
    struct Case {
        const char* text;
        const wchar_t* details;
    };
    // Sizes are divided by 1024: 6475776 gives 6324. A line splits at its first equals sign, so
    // "a=b" survives as a value, and a line without one becomes a value with an empty label. A
    // carriage return at the very end, with no newline after it, stays in the value.
    const Case cases[] = {
        // A size in bytes shows in KB, as its label says.
        {"FileLen=1024", L"filelength：1"},
        {"FileLen=6475776", L"filelength：6324"},
        {"FileLen=0", L"filelength：0"},
        {"ProjectName=Night", L"LinkProjectName：Night"},
        {"File=a.mp4\nIp=10.1.1.1\nPort=37777", L"FileName：a.mp4 IPAddress：10.1.1.1 Port：37777"},
        {"User=op\nNum=7\nUrl=rtsp://x\nCard=42", L"UserName：op Number：7 Url：rtsp://x cardNo：42"},
        {"Text=a=b", L"Text info：a=b"},
        {"TimeRange=20140321_100000-_20140321_110000", L"time：2014-03-21 10:00:00 to 2014-03-21 11:00:00"},
        {"RecordSource=2\nRecordType=8", L"Record Source：Device RecordType：Video Cover record"},
        {"StatChange=1\nAlarmType=0", L"Change info：Device recon AlarmType：Unknow"},
        {"Telephone=555\nTaskName=t\nPlanName=p\nConfigName=c",
         L"Telephone：555 TaskName：t PlanName：p ConfigName：c"},
        // Values outside their lists show as numbers, unknown keys as themselves.
        {"RecordType=9\nAlarmType=-3\nStatChange=2", L"RecordType：9 AlarmType：-3 Change info：2"},
        {"Colour=red", L"Colour：red"},
        {"no equals sign", L"：no equals sign"},
        {"Op=RealPlay_Start\r\nUser=x\r", L"UserName：x\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text).details, c.details) << c.text;
    // The server label is the same word in every language.
    EXPECT_EQ(Parse("SevId=S-1").details, L"VMS：VMS west");
}

TEST_F(LogRecordParserTest, WindowNumbersComeFromTheLastGridThatKnowsTheId)
{
    // The grid stores a position counted from 0 and the text counts from 1, so 3 shows as 4.
    host.grids[LogVideoGrid::Main] = {{0x1a, 3}};
    EXPECT_EQ(Parse("Wnd=1a").details, L"Main window number：4");
    host.grids[LogVideoGrid::AlarmCentre] = {{0x1a, 0}};
    // A grid that is present but does not know the id leaves the earlier find in place.
    host.grids[LogVideoGrid::Playback] = {};
    EXPECT_EQ(Parse("Wnd=1a").details, L"Relate window number：1");
    // Slice positions are shown without adding 1: 9 has a name of its own, and 8 below stays 8.
    host.grids[LogVideoGrid::Slice] = {{0x1a, 9}};
    EXPECT_EQ(Parse("Wnd=1a").details, L"Slice window：Play window");
    host.grids[LogVideoGrid::Slice] = {{0x1a, 8}};
    host.grids[LogVideoGrid::MapPopup] = {{0x2b, 1}};
    EXPECT_EQ(Parse("Wnd=1a").details, L"Slice window：8");
    EXPECT_EQ(Parse("Wnd=2b").details, L"Full map window number：2");
    // An id no grid knows falls back to the key and the id as written.
    EXPECT_EQ(Parse("Wnd=77").details, L"Wnd：77");
}

TEST_F(LogRecordParserTest, RecordsWithoutLinesOrResultsAndUnknownOperations)
{
    // An empty text is a valid record: it is stored, and the missing Ret line counts as success,
    // "Par". The time is empty too, not the single space that formatting an empty time would give.
    LogRow row = Parse("");
    EXPECT_TRUE(known);
    EXPECT_TRUE(stored);
    EXPECT_EQ(row.time, L"");
    EXPECT_EQ(row.operation, L"");
    EXPECT_EQ(row.details, L"");
    EXPECT_EQ(row.result, L"Par");
    EXPECT_EQ(row.category, 0);
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.objectKind, 1);
    EXPECT_EQ(Parse("\n\n\n").result, L"Par");

    // An unknown operation does not wipe out the known one found before it.
    row = Parse("Op=CMS_Login\nOp=Nobody_Knows\nRet=1");
    EXPECT_EQ(row.operation, L"Start up CMS");
    EXPECT_EQ(row.type, 11);
    EXPECT_EQ(row.result, L"Error");
    // 2164260866 is -2130706430 written without a sign. Reading stops it at the 32-bit maximum, so
    // it ends as "Error" and not as "Fail to new memory".
    row = Parse("Op=Nobody_Knows\nRet=2164260866");
    EXPECT_EQ(row.operation, L"");
    EXPECT_EQ(row.category, 0);
    EXPECT_EQ(row.result, L"Error");
}

TEST_F(LogRecordParserTest, LibraryStartAndStopRecordsAreDroppedWithoutResettingTheRecordMembers)
{
    Parse("Op=Corvex_Init");
    EXPECT_TRUE(known);
    EXPECT_FALSE(stored);
    // A dropped record keeps what it found for the next one; a stored record clears it.
    Parse("DevId=100\nAlarmType=2\nOp=CorvexObj_Init\nChl=1");
    EXPECT_FALSE(stored);
    // Device 100 and alarm type 2 come from the dropped record, which is why channel 3 resolves to
    // the alarm input. Its detail text is not carried over.
    EXPECT_EQ(Parse("Chl=3").details, L"Channel：Door contact");
    EXPECT_TRUE(known);
    EXPECT_EQ(Parse("Chl=3").details, L"Channel：Nothing");

    // During shut-down every operation is dropped.
    host.contextGone = true;
    // The same kind of operation is stored while the context exists; `known` stays true because
    // dropping says nothing about the objects.
    Parse("Time=20140321_153000\nOp=CMS_Logout");
    EXPECT_FALSE(stored);
    EXPECT_TRUE(known);
}

TEST_F(LogRecordParserTest, LongLinesAndBadBytesAreCutAndCleanedAndRowFieldsNeverOverflow)
{
    const std::string longValue(5000, 'x');
    LogRow row = Parse("Text=" + longValue);
    // The limit applies to the whole line, key included, so the 5 characters of "Text=" are taken
    // off what remains for the value.
    EXPECT_EQ(row.details.size(), std::wstring(L"Text info：").size() + kLogLineMax - 5);

    row = Parse(std::string("Text=\xff\xfe\xc3") + "\nTime=2014\x80");
    // Each byte that is not valid UTF-8 becomes one replacement character, the lone lead byte c3
    // included.
    EXPECT_EQ(row.details, L"Text info：\xFFFD\xFFFD\xFFFD");

    // A detail text of multi-byte characters ends on a whole character inside its 256 bytes.
    row.details = std::wstring(200, L'\x00e4') + std::wstring(300, L'\x4e2d');
    row.time = std::wstring(40, L'9');
    row.objectId = std::wstring(100, L'\x00e9');
    tagLogData data;
    std::memset(&data, 0x5a, sizeof(data));
    data = BuildLogData(row, std::wstring(70, L'u'), 2);
    // Each text is cut to leave room for its terminator. The object id shows the rule for two-byte
    // characters: 31 of them make 62 bytes, and a 32nd would not fit in whole.
    EXPECT_EQ(strnlen(data.time, sizeof data.time), 31u);
    EXPECT_EQ(strnlen(data.details, sizeof data.details), 254u);  // 127 two-byte characters
    EXPECT_EQ(Utf8ToWide(data.details), std::wstring(127, L'\x00e4'));
    EXPECT_EQ(strnlen(data.objectId, sizeof data.objectId), 62u);
    EXPECT_EQ(strnlen(data.user, sizeof data.user), 63u);
    // The row has no range to give, so the range fields must still come out as terminated, not
    // left unset.
    EXPECT_EQ(data.rangeBegin[0], '\0');
    EXPECT_EQ(data.rangeEnd[31], '\0');
    EXPECT_EQ(data.language, 2);
}

TEST(LogStore, FolderNamesOfUsersCannotLeaveTheLogFolder)
{
    // Separators and characters that file names may not hold each become one underscore, while
    // dots inside a longer name stay. A name made only of dots would mean the current or the
    // parent folder, so there the dots are replaced as well.
    EXPECT_EQ(SafeLogFolderName(L"admin"), L"admin");
    EXPECT_EQ(SafeLogFolderName(L"..\\..\\etc"), L".._.._etc");
    EXPECT_EQ(SafeLogFolderName(L"a/b:c*?\"<>|"), L"a_b_c______");
    EXPECT_EQ(SafeLogFolderName(L".."), L"__");
    EXPECT_EQ(SafeLogFolderName(L"."), L"_");
}
