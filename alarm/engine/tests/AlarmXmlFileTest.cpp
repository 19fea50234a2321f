/*
 * Saves alarm trees as XML with CAlarmXmlFile, loads them again and checks what survives, what is
 * refused and what is cut or replaced. A tree is four lists: SetLists hands them in, Save or Build
 * writes them, Load reads a file, and GetLists takes the result out. Load and Save return 0 or a
 * negative code, and GetErrorText gives the matching text. Where the input itself matters, a test
 * writes the XML by hand into its temporary folder.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>

#include "AlarmTestSupport.h"
#include "alarm/engine/AlarmXmlFile.h"
#include "win/Utf.h"

namespace {

using Lists = AlarmLists;

// A tree with at least one entry in each list, filled with awkward values: markup characters, a
// control byte, a negative index, numbers above the signed 32-bit range, and run-time state that
// must not be stored.
Lists SampleLists()
{
    Lists lists;
    tagAlarmTask& task = lists.tasks[7];
    task.id = 7;
    CopyFixedText(task.name, L"\u524d\u95e8 <gate> & \"yard\"");
    task.change = 3;
    task.used = 1;
    task.show = 1;
    task.start = 1199116800;
    task.end = 3000000000;  // after 2038
    tagAlarmParam source;
    source.id = 12;
    CopyFixedText(source.devid, "192.168.1.20");
    source.chlindex = -1;
    source.chlid = 5;
    // The hex escape ends at "n", which is no hex digit, so this is byte 1 followed by "name". In
    // the file the byte appears as &#x01;.
    CopyFixedText(source.devname, "idms\x01name");
    source.devtype = 7;
    source.alarmtype = 0x10000;
    source.valid = 0x10000;
    source.idmsalarm[0] = 1;
    // Indices 0 and 24 are the two ends of the 25 stored choices, so a loop that is one short
    // would lose this one.
    source.idmsalarm[24] = 1;
    task.channels.push_back(source);
    lists.tasks[ALARM_TREE_TASK_ID].id = ALARM_TREE_TASK_ID;
    CopyFixedText(lists.tasks[ALARM_TREE_TASK_ID].name, ALARM_TREE_TASK_NAME);

    tagAlarmPlan& plan = lists.plans[2];
    plan.id = 2;
    CopyFixedText(plan.name, L"night");
    plan.used = 1;
    // The task is copied after its source was added, so the plan's entry must come back with one
    // channel of its own.
    plan.entries.push_back(task);

    tagAlarmGlobal tv;
    tv.alarmtype = GLOBAL_TV_RECORD;
    // The first three values are stored. The 3 and the map after it are run-time state and must
    // read back as 0 and empty.
    tv.tvs.push_back({5, 2, 4, 3, {{1, 2}}});
    lists.globals.push_back(tv);
    tagAlarmGlobal detect;
    detect.alarmtype = 3;
    detect.switchBits = 0x47;
    detect.Autio = {0x10001, 1, "C:\\alarm.wav"};
    detect.Video = {2, 20, 1};
    detect.Assistant = {1, 2, 0};
    detect.Record = {2, 3, 4};
    detect.nparam1 = 8;
    CopyFixedText(detect.szParam2, "x");
    lists.globals.push_back(detect);

    tagAlarmRelate relate;
    relate.id = 4;
    CopyFixedText(relate.devid, "dev");
    relate.chlindex = 2;
    relate.devtype = 3;
    relate.alarmtype = 3;
    relate.nparam2 = 0xF;
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = 1;
    CopyFixedText(camera.devid, "cam");
    CopyFixedText(camera.depname, "dept");
    CopyFixedText(camera.point, "5");
    camera.nparam2 = 9;
    relate.channels.push_back(camera);
    relate.cds = {3, 4};
    relate.tts.push_back({"10.0.0.1", 80, 2, });
    relate.sends.push_back({"10.0.0.2", 81, "12345"});
    // As a number this is 3232235796, which does not fit in a signed 32-bit integer. The trailing
    // 6 is the link state, which is not stored and reads back as 0.
    relate.tvs.push_back({0xC0A80114u, 1, 6});  // 192.168.1.20
    relate.tvs.push_back({7u, 2, 0});
    lists.relates.push_back(relate);
    return lists;
}

// GoogleTest builds a new fixture object for each test, so each one gets an empty folder of its
// own, removed when the test ends.
class AlarmXml : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder.Native(name); }
    AlarmTempFolder folder;
};

TEST_F(AlarmXml, EmptyConfigurationIsTheDeclarationAndAnEmptyRoot)
{
    // No lists are set, so what Save writes here is the bare frame of a file.
    CAlarmXmlFile file;
    ASSERT_EQ(file.Save(Path("e.valarm").c_str()), 0);
    EXPECT_EQ(folder.Read("e.valarm"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Alarm />\n");
}

TEST_F(AlarmXml, EveryStoredFieldRoundTrips)
{
    const Lists in = SampleLists();
    CAlarmXmlFile writer;
    writer.SetLists(in.tasks, in.plans, in.globals, in.relates);
    ASSERT_EQ(writer.Save(Path("a.valarm").c_str()), 0);
    const std::string text = folder.Read("a.valarm");
    // The text is checked before it is read back, since a writer and a reader with the same
    // mistake would still agree with each other.
    EXPECT_NE(text.find("end=\"3000000000\""), std::string::npos);
    EXPECT_NE(text.find("devid=\"3232235796\""), std::string::npos);
    EXPECT_NE(text.find("devid=\"7\""), std::string::npos);
    EXPECT_NE(text.find("&#x01;"), std::string::npos);

    CAlarmXmlFile reader;
    ASSERT_EQ(reader.Load(Path("a.valarm").c_str()), 0);
    Lists out;
    reader.GetLists(out.tasks, out.plans, out.globals, out.relates);

    ASSERT_EQ(out.tasks.size(), 2u);
    const tagAlarmTask& task = out.tasks.at(7);
    EXPECT_STREQ(task.name, in.tasks.at(7).name);
    EXPECT_EQ(task.change, 3);
    EXPECT_EQ(task.show, 1);
    EXPECT_EQ(task.start, 1199116800);
    EXPECT_EQ(task.end, 3000000000);
    ASSERT_EQ(task.channels.size(), 1u);
    const tagAlarmParam& source = task.channels[0];
    EXPECT_STREQ(source.devid, "192.168.1.20");
    EXPECT_STREQ(source.devname, "idms\x01name");
    EXPECT_EQ(source.chlindex, -1);
    EXPECT_EQ(source.chlid, 5);
    // Compared over a set length because the choices contain zero bytes: a C string comparison
    // would stop at index 1. The three bytes after the 25 choices must be 0 as well.
    EXPECT_EQ(std::string(source.idmsalarm, 28), std::string(in.tasks.at(7).channels[0].idmsalarm, 28));
    EXPECT_STREQ(out.tasks.at(ALARM_TREE_TASK_ID).name, ALARM_TREE_TASK_NAME);

    ASSERT_EQ(out.plans.at(2).entries.size(), 1u);
    EXPECT_EQ(out.plans.at(2).entries[0].channels.size(), 1u);
    EXPECT_EQ(out.plans.at(2).used, 1);

    ASSERT_EQ(out.globals.size(), 2u);
    ASSERT_EQ(out.globals[0].tvs.size(), 1u);
    EXPECT_EQ(out.globals[0].tvs[0].wndnum, 4);
    EXPECT_EQ(out.globals[0].tvs[0].nextWindow, 0);  // run-time state is not stored
    EXPECT_TRUE(out.globals[0].tvs[0].windowMap.empty());
    EXPECT_STREQ(out.globals[1].Autio.szParam10, "C:\\alarm.wav");
    EXPECT_EQ(out.globals[1].Autio.nparam2, 0x10001);
    EXPECT_EQ(out.globals[1].Record.nparam10, 4);
    EXPECT_EQ(out.globals[1].Assistant.nparam1, 2);
    EXPECT_EQ(out.globals[1].nparam1, 8);

    ASSERT_EQ(out.relates.size(), 1u);
    const tagAlarmRelate& relate = out.relates[0];
    EXPECT_EQ(relate.nparam2, 0xF);
    EXPECT_STREQ(relate.channels[0].depname, "dept");
    EXPECT_STREQ(relate.channels[0].point, "5");
    EXPECT_EQ(relate.cds, (std::vector<std::int32_t>{3, 4}));
    EXPECT_STREQ(relate.tts[0].ip, "10.0.0.1");
    EXPECT_STREQ(relate.sends[0].telephone, "12345");
    ASSERT_EQ(relate.tvs.size(), 2u);
    EXPECT_EQ(relate.tvs[0].devid, 0xC0A80114u);
    EXPECT_EQ(relate.tvs[0].linkState, 0);
    EXPECT_EQ(relate.tvs[1].devid, 7u);
}

TEST_F(AlarmXml, IdmsChoicesAreWrittenAsOneAndTwo)
{
    Lists in;
    in.tasks[1].id = 1;
    tagAlarmParam source;
    source.idmsalarm[0] = 1;
    in.tasks[1].channels.push_back(source);
    CAlarmXmlFile file;
    file.SetLists(in.tasks, in.plans, in.globals, in.relates);
    TiXmlDocument document;
    // Build fills the document without a file, so the attribute can be read before its control
    // bytes are escaped.
    file.Build(document);
    const char* choices = document.FirstChildElement("Alarm")->FirstChildElement("Task")->FirstChildElement("Channel")->Attribute("idmsalarm");
    ASSERT_NE(choices, nullptr);
    // A choice of 0 goes out as 2, because a zero byte would end the attribute's text. One chosen
    // type and 24 others make 25 characters.
    EXPECT_EQ(std::string(choices), "\x01" + std::string(24, '\x02'));
}

// Only code 2 stands for a type not chosen; other codes come back as they were stored, and a byte
// that is no UTF-8 still saves a loadable file.
TEST_F(AlarmXml, IdmsChoiceCodesOtherThanTwoAreKept)
{
    const std::string text = "<Alarm><Task id='1' name='t' change='0' used='1' show='0' start='0' end='0'>"
                             "<Channel id='1' chlindex='0' chlid='0' devtype='3' alarmtype='4' valid='1' "
                             "idmsalarm='&#x03;&#x01;&#x02;A'/></Task></Alarm>";
    folder.Write("codes.valarm", text);
    CAlarmXmlFile file;
    ASSERT_EQ(file.Load(Path("codes.valarm").c_str()), 0);
    Lists read;
    file.GetLists(read.tasks, read.plans, read.globals, read.relates);
    tagAlarmParam& source = read.tasks.at(1).channels.at(0);
    // Code 2 becomes 0 while 3, 1 and "A" stay as they are. Index 4 lies past the end of the
    // stored text and reads as 0.
    EXPECT_EQ(std::string(source.idmsalarm, 5), std::string("\x03\x01\x00\x41\x00", 5));

    // This byte opens a two-byte UTF-8 character, but no continuation byte follows it, so it is
    // written as "?". The unset choice before it makes the trip as 2 and comes back as 0.
    source.idmsalarm[5] = '\xc5';
    file.SetLists(read.tasks, read.plans, read.globals, read.relates);
    ASSERT_EQ(file.Save(Path("codes.valarm").c_str()), 0);
    CAlarmXmlFile again;
    ASSERT_EQ(again.Load(Path("codes.valarm").c_str()), 0);
    Lists out;
    again.GetLists(out.tasks, out.plans, out.globals, out.relates);
    // The explicit length keeps the zero bytes inside the comparison.
    EXPECT_EQ(std::string(out.tasks.at(1).channels.at(0).idmsalarm, 7), std::string("\x03\x01\x00\x41\x00?\x00", 7));
}

// Addresses from 128.0.0.0 and times after 2038 were read back signed and came back wrong.
TEST_F(AlarmXml, UnsignedValuesReadBackWhole)
{
    CAlarmXmlFile file;
    ASSERT_EQ(file.Load(VELA_FIXTURES "/legacy-signed.valarm"), 0);
    Lists out;
    file.GetLists(out.tasks, out.plans, out.globals, out.relates);
    // Read as a signed 32-bit number, the same bits would give -1294967296.
    EXPECT_EQ(out.tasks.at(3).start, 3000000000);
    EXPECT_EQ(out.tasks.at(3).end, 0xFFFFFFFF);  // a signed writer's -1 is the same 32 bits
    ASSERT_EQ(out.relates[0].tvs.size(), 3u);
    EXPECT_EQ(out.relates[0].tvs[0].devid, 0xC0A80114u);
    EXPECT_EQ(out.relates[0].tvs[1].devid, 0xFFFFFFFFu);
    EXPECT_EQ(out.relates[0].tvs[2].devid, 0xFFFFFFFFu);
}

TEST_F(AlarmXml, MissingPartsGiveTheirErrorsAndOptionalOnesStayEmpty)
{
    struct Case {
        const char* what;
        const char* document;
        // The code tells the stages apart: -101 for a bad argument, -102 when the file cannot be
        // read, parsed or written, -201 for a wrong root, and -202 for a missing attribute, which
        // the error text names.
        int result;
        const char* error;
    } cases[] = {
        {"other root", "<Other/>", -201, "Not Found Root Node"},
        {"not xml", "<Alarm><Task", -102, "Load File Failed"},
        {"channel without chlid",
         "<Alarm><Task id='1' name='a' change='1' used='0' show='0' start='0' end='0'>"
         "<Channel id='1' chlindex='0' devtype='3' alarmtype='4' valid='7'/></Task></Alarm>",
         -202, "Not Found Attribute=[chlid]"},
        {"task without name", "<Alarm><Task id='1' change='1' used='0' show='0' start='0' end='0'/></Alarm>", -202,
         "Not Found Attribute=[name]"},
        {"tv target without window count", "<Alarm><Global alarmtype='-1' switch='0' nparam1='0' nparam2='0'><AlarmTv devid='1' chlindex='1'/></Global></Alarm>",
         -202, "Not Found Attribute=[wndnum]"},
        {"nested too deep", nullptr, -102, "Load File Failed"},
    };
    // Nested far deeper than any real tree. TinyXML parses child elements by recursion, so the
    // load has to refuse such input before the call stack runs out. The case with a null document
    // uses this text.
    std::string deep = "<Alarm>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("bad.valarm", c.document != nullptr ? std::string(c.document) : deep);
        CAlarmXmlFile file;
        EXPECT_EQ(file.Load(Path("bad.valarm").c_str()), c.result);
        EXPECT_STREQ(file.GetErrorText(), c.error);
    }
    CAlarmXmlFile file;
    EXPECT_EQ(file.Load(nullptr), -101);
    EXPECT_STREQ(file.GetErrorText(), "Invalid Param");
    EXPECT_EQ(file.Save(""), -101);
    EXPECT_EQ(file.Load(Path("absent.valarm").c_str()), -102);
    // Save does not create missing folders; it reports the failure with the same code that Load
    // uses for an absent file.
    EXPECT_EQ(file.Save(Path("no/such/folder/x.valarm").c_str()), -102);
    EXPECT_STREQ(file.GetErrorText(), "Save File Failed");

    // The counterpart of the cases above: a channel may lack its devid and a global its sound
    // block, and both read back as empty or 0. The doubled Video block shows which one counts.
    folder.Write("ok.valarm",
                 "<Alarm><Task id='1' name='a' change='1' used='0' show='0' start='0' end='0'>"
                 "<Channel id='1' chlindex='0' chlid='0' devtype='3' alarmtype='4' valid='7'/></Task>"
                 "<Global alarmtype='3' switch='1' nparam1='0' nparam2='0'><Video nparam1='1' nparam2='2' nparam10='3'/>"
                 "<Video nparam1='4' nparam2='5' nparam10='6'/></Global></Alarm>");
    ASSERT_EQ(file.Load(Path("ok.valarm").c_str()), 0);
    Lists out;
    file.GetLists(out.tasks, out.plans, out.globals, out.relates);
    EXPECT_STREQ(out.tasks.at(1).channels[0].devid, "");
    EXPECT_EQ(out.globals[0].Autio.nparam1, 0);
    EXPECT_STREQ(out.globals[0].Autio.szParam10, "");
    EXPECT_EQ(out.globals[0].Video.nparam1, 4);  // the last block wins
}

TEST_F(AlarmXml, FailedLoadsLeaveWhatWasReadBefore)
{
    const Lists in = SampleLists();
    CAlarmXmlFile file;
    file.SetLists(in.tasks, in.plans, in.globals, in.relates);
    folder.Write("root.valarm", "<Other/>");
    // The root is checked before the lists are emptied, so both sample tasks are still there after
    // this failure.
    EXPECT_EQ(file.Load(Path("root.valarm").c_str()), -201);
    Lists out;
    file.GetLists(out.tasks, out.plans, out.globals, out.relates);
    EXPECT_EQ(out.tasks.size(), 2u);

    folder.Write("part.valarm",
                 "<Alarm><Task id='1' name='a' change='1' used='0' show='0' start='0' end='0'/>"
                 "<Task id='2' name='b' change='1' used='0' show='0' start='0'/></Alarm>");
    // Here the root is right, so the sample lists are dropped before reading starts. Task 1 is
    // complete and stays; task 2 lacks its end, which stops the load with what was read so far.
    EXPECT_EQ(file.Load(Path("part.valarm").c_str()), -202);
    // The same lists are filled a second time: GetLists replaces their contents, so the two tasks
    // from the first call are gone.
    file.GetLists(out.tasks, out.plans, out.globals, out.relates);
    ASSERT_EQ(out.tasks.size(), 1u);
    EXPECT_EQ(out.tasks.count(1), 1u);
    EXPECT_TRUE(out.relates.empty());
}

TEST_F(AlarmXml, LongTextsAreCutToTheirFields)
{
    const std::string longText(300, 'x');
    folder.Write("long.valarm",
                 "<Alarm><Task id='1' name='" + std::string(40, 'n') + "' change='1' used='0' show='0' start='0' end='0'>"
                 "<Channel id='1' devid='" + longText + "' chlindex='0' chlid='0' devtype='3' alarmtype='4' valid='7' idmsalarm='" +
                 std::string(40, '\x01') + "'/></Task></Alarm>");
    CAlarmXmlFile file;
    ASSERT_EQ(file.Load(Path("long.valarm").c_str()), 0);
    Lists out;
    file.GetLists(out.tasks, out.plans, out.globals, out.relates);
    // The name had 40 characters and the device id 300. Both are cut to 31, which leaves the last
    // place of a 32-character field for the terminator.
    EXPECT_EQ(std::wstring(out.tasks.at(1).name), std::wstring(31, L'n'));
    EXPECT_EQ(std::string(out.tasks.at(1).channels[0].devid), std::string(31, 'x'));
    // Of the 40 codes in the file only the first 25 are taken: index 24 is set and index 25 stays
    // 0.
    EXPECT_EQ(out.tasks.at(1).channels[0].idmsalarm[24], 1);
    EXPECT_EQ(out.tasks.at(1).channels[0].idmsalarm[25], 0);
}

// A text that is no UTF-8 (a cut in the middle of a character, or bytes of another code page)
// must not make the saved file unreadable.
TEST_F(AlarmXml, TextsThatAreNoUtf8StillSaveALoadableFile)
{
    Lists in;
    in.tasks[1].id = 1;
    tagAlarmParam source;
    // The count of 6 is two letters, three bad bytes and the terminator. None of the three is
    // followed by a continuation byte, so none forms a character.
    std::memcpy(source.chlname, "ok\xde\xde\xc5", 6);
    // The first two bytes of a three-byte character, as a cut in its middle would leave them.
    std::memcpy(source.devname, "\xe5\x89", 3);
    in.tasks[1].channels.push_back(source);
    CAlarmXmlFile file;
    file.SetLists(in.tasks, in.plans, in.globals, in.relates);
    ASSERT_EQ(file.Save(Path("bytes.valarm").c_str()), 0);
    CAlarmXmlFile again;
    ASSERT_EQ(again.Load(Path("bytes.valarm").c_str()), 0);
    Lists out;
    again.GetLists(out.tasks, out.plans, out.globals, out.relates);
    // Each bad byte becomes a question mark of its own, so the text keeps its length: three marks
    // here and two for the cut character.
    EXPECT_STREQ(out.tasks.at(1).channels[0].chlname, "ok???");
    EXPECT_STREQ(out.tasks.at(1).channels[0].devname, "??");
}

}  // namespace
