/*
 * Checks how decoder plans travel between the in-memory CDecoderPlanStore and the VMS files. Tests
 * fill the store through Put or a file written to a private folder, run one library function, and
 * compare the outcome as Describe lines or as raw file text. Entries are kept per decoder address
 * in a flat list, while the file nests them as task, window and channel, so grouping and index
 * shifts are a large part of what is checked. Failures are expected to return -1 and leave the
 * earlier data in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "VmsTestFiles.h"
#include "model/FLDevice.h"
#include "model/XMLMonitorScheme.h"
#include "tvwall/VmsPlanFiles.h"
#include "win/Time.h"

namespace {

const std::string kDecoder = "192.0.2.31";

// Fills the fields the tests do not vary with fixed values. The strcpy calls do not check lengths,
// so the name passed in must fit its field.
tagVmsPlanItem Item(int id, const char* name, int windowIndex, int devId, int channel, int elapse)
{
    tagVmsPlanItem item{};
    item.id = id;
    std::strcpy(item.name, name);
    std::strcpy(item.startTime, "08:00:00");
    std::strcpy(item.endTime, "09:00:00");
    item.screenId = 1;
    item.windowNum = 4;
    item.windowIndex = windowIndex;
    item.devId = devId;
    std::strcpy(item.manul, "dahua");
    std::strcpy(item.ip, "192.0.2.13");
    item.port = 37777;
    std::strcpy(item.user, "admin");
    std::strcpy(item.password, "secret");
    item.channel = channel;
    item.elapseTime = elapse;
    return item;
}

// Replaces whatever the address held. The list owns its entries through unique_ptr, so each item
// is copied into a new allocation.
void Put(CDecoderPlanStore& store, const std::string& address, const std::vector<tagVmsPlanItem>& items)
{
    VmsPlanList& list = store.decoderPlans[address];
    list.clear();
    for (const tagVmsPlanItem& item : items)
        list.push_back(std::make_unique<tagVmsPlanItem>(item));
}

// Puts the fields into one line so that a mismatch shows the whole entry. The w marks the
// zero-based window index and the c the channel, which keeps neighbouring numbers apart.
std::string Describe(const tagVmsPlanItem& e)
{
    return std::to_string(e.id) + "|" + e.name + "|" + e.startTime + "|" + e.endTime + "|" +
           std::to_string(e.windowNum) + "|" + std::to_string(e.screenId) + "|w" + std::to_string(e.windowIndex) + "|" +
           std::to_string(e.devId) + "|" + e.ip + "|" + std::to_string(e.port) + "|" + e.user + "|" + e.password + "|" +
           e.manul + "|c" + std::to_string(e.channel) + "|" + std::to_string(e.elapseTime);
}

std::vector<std::string> Describe(CDecoderPlanStore& store, const std::string& address)
{
    std::vector<std::string> out;
    for (const tagVmsPlanItem& e : store.Entries(address))
        out.push_back(Describe(e));
    return out;
}

}  // namespace

TEST(VmsPlanFiles, SkeletonIsThreeTextsReadableByOwnerOnly)
{
    VmsTestFolder folder;
    const std::string path = folder.Path("a_vmsplan.vVms");
    ASSERT_TRUE(WriteVmsSkeleton(path));
    // The lines are parted by CRLF and nothing follows the closing tag, so the comparison is byte
    // for byte.
    EXPECT_EQ(VmsTestFolder::Read(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves the permission bits alone; 0600 is read and write for the owner and nothing
    // for group or others, which matters because plans carry device passwords.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(VmsPlanFiles, WritesTasksWindowsAndLinksGroupedAndReadsThemBack)
{
    VmsTestFolder folder;
    const std::string path = folder.Path("plan.vVms");
    ASSERT_TRUE(WriteVmsSkeleton(path));
    CDecoderPlanStore store;
    // Same task id with another name later: the task keeps its first entry's attributes.
    tagVmsPlanItem late = Item(1001, "Renamed", 0, 1004, 2, 30);
    std::strcpy(late.startTime, "10:00:00");
    // The late entry shares task 1001 and window 0 with the first one but stands last in the list,
    // so the writer has to gather entries that are not adjacent.
    Put(store, kDecoder,
        {Item(1001, "Day", 0, 1003, 1, 10), Item(1001, "Day", 2, 1005, 3, 20), Item(2002, "Night", 0, 1006, 0, 15),
         late});
    ASSERT_EQ(WriteVmsPlanFile(store, kDecoder, path, 37777, 1), 0);

    const std::string text = VmsTestFolder::Read(path);
    // The interval of 30 comes from the elapse times 10, 20, 15 and 30 of the entries, not from an
    // argument; port and screenNum are the last two arguments.
    EXPECT_NE(text.find("<VMS ip=\"192.0.2.31\" port=\"37777\" screenNum=\"1\" interval=\"30\">"), std::string::npos)
        << text;
    // Four entries make two tasks, since three of them share id 1001.
    EXPECT_NE(text.find("<Tasks count=\"2\">"), std::string::npos);
    EXPECT_NE(text.find("<Task id=\"1001\" startTime=\"08:00:00\" endTime=\"09:00:00\" windowNum=\"4\" "
                        "screenId=\"1\" name=\"Day\">"),
              std::string::npos);
    // Window ids in the file count from 1, so windowIndex 2 is written as 3 and the reader takes 1
    // off again.
    EXPECT_NE(text.find("<Window id=\"3\">"), std::string::npos);
    EXPECT_NE(text.find("<linkChannel devId=\"1003\" ip=\"192.0.2.13\" port=\"37777\" user=\"admin\" "
                        "password=\"secret\" manul=\"dahua\" channel=\"1\" elapseTime=\"10\" />"),
              std::string::npos);
    EXPECT_EQ(text.find("Renamed"), std::string::npos);

    CDecoderPlanStore reread;
    ASSERT_EQ(ParseVmsPlanXml(reread, kDecoder, path), 0);
    // Read back grouped by task and window, in file order; every entry kept.
    std::vector<std::string> expected;
    // The late entry comes back second, because it was written into window 0 of task 1001. It also
    // returns as Day from 08:00:00, since the name and times are stored once on the task, while
    // device 1004, channel 2 and elapse 30 are its own.
    for (const tagVmsPlanItem& e : {Item(1001, "Day", 0, 1003, 1, 10), Item(1001, "Day", 0, 1004, 2, 30),
                                    Item(1001, "Day", 2, 1005, 3, 20), Item(2002, "Night", 0, 1006, 0, 15)})
        expected.push_back(Describe(e));
    EXPECT_EQ(Describe(reread, kDecoder), expected);
}

TEST(VmsPlanFiles, EmptyDecoderAndForeignRootAreWrittenAsTheyShould)
{
    VmsTestFolder folder;
    CDecoderPlanStore store;
    const std::string path = folder.Path("empty.vVms");
    ASSERT_TRUE(WriteVmsSkeleton(path));
    // The store has no list for this address yet, and that still counts as success: the file gets
    // an empty Tasks element and the interval falls back to 5.
    ASSERT_EQ(WriteVmsPlanFile(store, kDecoder, path, 80, 1), 0);
    const std::string text = VmsTestFolder::Read(path);
    EXPECT_NE(text.find("interval=\"5\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Tasks count=\"0\" />"), std::string::npos) << text;
    // The space after the name matters, as without it the search would also match the Tasks
    // element.
    EXPECT_EQ(text.find("<Task "), std::string::npos);

    // Another root loses its first child and gains nothing.
    Put(store, kDecoder, {Item(1001, "Day", 0, 1003, 1, 10)});
    const std::string foreign = folder.Write("foreign.vVms", "<Other><A/><B/></Other>");
    // Success is returned although the stored entry is not written: A is removed, B stays, and the
    // file is saved again with four-space indents.
    ASSERT_EQ(WriteVmsPlanFile(store, kDecoder, foreign, 80, 1), 0);
    EXPECT_EQ(VmsTestFolder::Read(foreign), "<Other>\n    <B />\n</Other>\n");

    // Without a file nothing is written or created.
    EXPECT_EQ(WriteVmsPlanFile(store, kDecoder, folder.Path("missing.vVms"), 80, 1), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing.vVms")));
}

TEST(VmsPlanFiles, ReaderRules)
{
    // The expected lines are in the form Describe gives, one for each entry the body should
    // produce.
    struct Case {
        const char* name;
        const char* body;  // inside <MonitorScheme>
        std::vector<std::string> expected;
    };
    const std::string longName(80, 'n');
    // In the first case Window id 3 becomes w2, the next window without an id stays at w2, and the
    // window of the second task starts again at w0 while the task values carry over. In the
    // second, attribute names are ignored: the first is the id, the sixth the name, and a
    // linkChannel without attributes yields no entry. In the third, 12ab reads as 12, -3x as -3,
    // 80; as 80, +4 as 4, and text without leading digits as 0.
    const Case cases[] = {
        {"task without attributes keeps the previous values; window without attributes keeps its index",
         "<VMS><Tasks count='2'>"
         "<Task id='3001' startTime='01:02:03' endTime='04:05:06' windowNum='9' screenId='1' name='P'>"
         "<Window id='3'><linkChannel devId='7' ip='i' port='1' user='u' password='p' manul='vl' channel='2' "
         "elapseTime='5'/></Window>"
         "<Window><linkChannel devId='8' ip='j' port='2' user='v' password='q' manul='m' channel='3' "
         "elapseTime='6'/></Window></Task>"
         "<Task><Window><linkChannel devId='9' ip='k' port='3' user='w' password='r' manul='n' channel='4' "
         "elapseTime='7'/></Window></Task>"
         "</Tasks></VMS>",
         {"3001|P|01:02:03|04:05:06|9|1|w2|7|i|1|u|p|vl|c2|5", "3001|P|01:02:03|04:05:06|9|1|w2|8|j|2|v|q|m|c3|6",
          "3001|P|01:02:03|04:05:06|9|1|w0|9|k|3|w|r|n|c4|7"}},
        {"attributes by position; other children give nothing; missing ones read as 0 or empty",
         "<VMS><Tasks><T a='12' b='x' c='y' d='2' e='1' f='Q'><Other><linkChannel devId='1'/></Other>"
         "<Window id='1'><Foo devId='1' ip='a'/><linkChannel/><linkChannel d='5' i='addr'/></Window></T>"
         "</Tasks></VMS>",
         {"12|Q|x|y|2|1|w0|5|addr|0||||c0|0"}},
        {"numbers read as their leading digits",
         "<VMS><Tasks><Task id='12ab' s='' e='' w='-3x' sc='no' n=''>"
         "<Window id='2'><linkChannel d='x' i='' p='80;' u='' pw='' m='' c='1' t='+4'/></Window></Task></Tasks></VMS>",
         {"12||||-3|0|w1|0||80||||c1|4"}},
        {"a first child without Tasks empties the decoder", "<VMS><Other/><Tasks/></VMS>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VmsTestFolder folder;
        CDecoderPlanStore store;
        // The old entry shows that a successful read replaces the list and does not add to it; the
        // last case, which expects no entries, depends on this.
        Put(store, kDecoder, {Item(1, "old", 0, 1, 1, 1)});
        const std::string path = folder.Write("p.vVms", std::string("<MonitorScheme>") + c.body + "</MonitorScheme>");
        ASSERT_EQ(ParseVmsPlanXml(store, kDecoder, path), 0);
        EXPECT_EQ(Describe(store, kDecoder), c.expected);
    }

    VmsTestFolder folder;
    CDecoderPlanStore store;
    // 62 ASCII bytes and a two-byte character do not fit 63: the character is left out whole.
    const std::string name = std::string(62, 'n') + "\xC3\xA9";
    const std::string path = folder.Write(
        "long.vVms", "<MonitorScheme><VMS><Tasks><Task id='1' s='01:02:03:04:05:06:07' e='' w='1' sc='1' n='" + name +
                         "'><Window id='1'><linkChannel d='1' i='" + longName +
                         "' p='1' u='' pw='' m='' c='1' t='1'/></Window></Task></Tasks></VMS></MonitorScheme>");
    ASSERT_EQ(ParseVmsPlanXml(store, kDecoder, path), 0);
    const std::vector<tagVmsPlanItem> entries = store.Entries(kDecoder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::string(entries[0].name), std::string(62, 'n'));
    // The time in the file has 20 characters and the first 15 are kept, so over-long text is cut
    // and not refused.
    EXPECT_EQ(std::string(entries[0].startTime), "01:02:03:04:05:");
    // The address of 80 characters is cut to 63, the same bound as for the name.
    EXPECT_EQ(std::string(entries[0].ip), longName.substr(0, 63));
}

TEST(VmsPlanFiles, UnreadableFilesLeaveTheEntriesAsTheyWere)
{
    VmsTestFolder folder;
    CDecoderPlanStore store;
    Put(store, kDecoder, {Item(1001, "Day", 0, 1003, 1, 10)});
    const std::vector<std::string> before = Describe(store, kDecoder);
    const std::string big = folder.Path("big.vVms");
    // The file starts as a short text and is stretched to one byte past the limit, so its size
    // alone is enough to have it refused.
    std::filesystem::resize_file(folder.Write("big.vVms", "<MonitorScheme>"), kVmsFileLimit + 1);
    // The 100000 nested and unclosed elements would exhaust the stack of a reader that recursed
    // without a bound; the call must come back with -1 instead.
    std::string deep = "<MonitorScheme>";
    for (int i = 0; i < 100000; ++i)
        deep += "<VMS>";
    for (const std::string& path : {folder.Path("missing.vVms"), folder.Write("bad.vVms", "<MonitorScheme><VMS"),
                                    folder.Write("empty.vVms", ""), big, folder.Write("deep.vVms", deep)}) {
        SCOPED_TRACE(path);
        // The old entries must still be there after each failure, so the list may be replaced only
        // once the file has been read.
        EXPECT_EQ(ParseVmsPlanXml(store, kDecoder, path), -1);
        EXPECT_EQ(Describe(store, kDecoder), before);
    }
}

TEST(VmsPlanFiles, PlansOfADecoderAndTheirRemoval)
{
    CDecoderPlanStore store;
    // The plan number is the entry id divided by 1000: 2001 and 2999 belong to plan 2, 20001 to
    // plan 20 and 1999 to plan 1.
    Put(store, kDecoder,
        {Item(2001, "Same", 0, 1, 1, 1), Item(3001, "Same", 0, 1, 1, 1), Item(2999, "Same", 0, 1, 1, 1),
         Item(20001, "Twenty", 0, 1, 1, 1), Item(1999, "One", 0, 1, 1, 1)});
    std::map<int, std::string> plans;
    GetDecoderPlans(store, kDecoder, plans);
    // Plan 3 is absent because its name, Same, is already listed for plan 2; a name appears once.
    EXPECT_EQ(plans, (std::map<int, std::string>{{1, "One"}, {2, "Same"}, {20, "Twenty"}}));

    RemovePlanEntries(store, kDecoder, 2);
    std::vector<int> ids;
    for (const tagVmsPlanItem& e : store.Entries(kDecoder))
        ids.push_back(e.id);
    // Removal goes by number and not by name: 2001 and 2999 are gone, 3001 stays although it is
    // also called Same, and 20001 is not mistaken for plan 2. The remaining order is unchanged.
    EXPECT_EQ(ids, (std::vector<int>{3001, 20001, 1999}));

    // The map still holds the earlier plans here, so an address without entries has to clear it.
    GetDecoderPlans(store, "192.0.2.99", plans);
    EXPECT_TRUE(plans.empty());
}

TEST(VmsPlanFiles, AppendsThePlansChannelsOfKnownDevicesOnly)
{
    // A fixed zone keeps the expected clock times the same on any machine; the last line of the
    // test takes the setting back.
    PlatformClock::SetTimeZone("UTC");
    VmsTestFolder folder;
    // Project 1 refers to task 1, which exists, and to task 42, which does not and so adds
    // nothing. Of the three channels in task 1, the one on device 9999 has no known device.
    // Project 2 is there to show that other plans are left out.
    const std::string planPath = folder.Write(
        "plan.vplan",
        "<MonitorScheme><Tasks idCreator='2'>"
        "<Task id='1' name='Gate' windows='4'><Window wndNO='1'>"
        "<Channel id='100301' subStream='1' timeSpan='12' presetPos='0' deviceId='1003' no='1' devType='3'/>"
        "<Channel id='999900' subStream='1' timeSpan='10' presetPos='0' deviceId='9999' no='0' devType='3'/>"
        "</Window><Window wndNO='3'>"
        "<Channel id='100300' subStream='1' timeSpan='7' presetPos='0' deviceId='1003' no='0' devType='3'/>"
        "</Window></Task></Tasks>"
        "<Projects idCreator='2'><Project id='1' name='Weekday'>"
        "<ITask id='1' beginTime='3600' endTime='7322'/><ITask id='42' beginTime='0' endTime='60'/>"
        "</Project><Project id='2' name='Other'><ITask id='1' beginTime='0' endTime='1'/></Project></Projects>"
        "</MonitorScheme>");
    XMLMonitorScheme plan;
    ASSERT_EQ(plan.LoadFile(planPath.c_str()), 0);
    ASSERT_NE(plan.FindProjectById(1), nullptr);

    CFLDevice gate;
    std::strcpy(gate.deviceId, "1003");
    std::strcpy(gate.protocol, "dahua");
    std::strcpy(gate.address, "192.0.2.13");
    gate.port = 37777;
    std::strcpy(gate.userName, "admin");
    std::strcpy(gate.password, "gate-pw");
    CDecoderPlanStore store;
    // The callback finds a device by its id, and a null result makes the channel be passed over.
    // That leaves two of three.
    const int added = AppendPlanEntries(
        store, kDecoder, 1, plan, [&gate](const char* id) { return std::strcmp(id, "1003") == 0 ? &gate : nullptr; });
    EXPECT_EQ(added, 2);
    // Id 1001 is plan 1 times 1000 plus task 1, and the name is the project's, not the task's. The
    // times are seconds of the day: 7322 is 2 x 3600 + 2 x 60 + 2, so 02:02:02. Window numbers 1
    // and 3 become w0 and w2, and timeSpan becomes the elapse time.
    EXPECT_EQ(Describe(store, kDecoder),
              (std::vector<std::string>{
                  "1001|Weekday|01:00:00|02:02:02|4|1|w0|1003|192.0.2.13|37777|admin|gate-pw|dahua|c1|12",
                  "1001|Weekday|01:00:00|02:02:02|4|1|w2|1003|192.0.2.13|37777|admin|gate-pw|dahua|c0|7"}));
    PlatformClock::SetTimeZone(nullptr);
}

TEST(VmsServerFile, ReadsServersByPositionAndCreatesTheSkeleton)
{
    VmsTestFolder folder;
    // One entry is put in beforehand so that the empty result below proves the list was cleared.
    std::vector<tagVmsServer> servers(1);
    const std::string missing = folder.Path("127.0.0.1_admin.vVms");
    // A missing file is not an error: it is created from the skeleton and read as a list without
    // servers.
    ASSERT_EQ(ReadVmsServerFile(missing, servers), 0);
    EXPECT_TRUE(servers.empty());
    EXPECT_EQ(VmsTestFolder::Read(missing), kVmsFileSkeleton);

    const std::string path =
        folder.Write("s.vVms", "<MonitorScheme><VMS a='192.0.2.50' b='9000' c='7x' d='y' e='one' f='two' g='three'/>"
                               "<vms a='lower'/><VMS/><Other a='x'/><VMS a='192.0.2.51' b='70000'/></MonitorScheme>");
    ASSERT_EQ(ReadVmsServerFile(path, servers), 0);
    // Of the five elements two count: the lower-case tag, the VMS without attributes and the
    // foreign tag are passed over.
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_STREQ(servers[0].ip, "192.0.2.50");
    EXPECT_EQ(servers[0].port, 9000);
    // Numbers are read as their leading digits here too, so 7x gives 7 and y gives 0.
    EXPECT_EQ(servers[0].number1, 7);
    EXPECT_EQ(servers[0].number2, 0);
    EXPECT_STREQ(servers[0].text1, "one");
    EXPECT_STREQ(servers[0].text3, "three");
    EXPECT_EQ(servers[0].loginId, 0);
    EXPECT_STREQ(servers[1].ip, "192.0.2.51");
    // The port is stored as read, with no cut to the 16-bit range.
    EXPECT_EQ(servers[1].port, 70000);

    // Something unreadable is neither replaced nor read.
    const std::string bad = folder.Write("bad.vVms", "<MonitorScheme><VMS a='1'");
    EXPECT_EQ(ReadVmsServerFile(bad, servers), -1);
    // These are the two servers of the previous read, which a failed read leaves in the list.
    EXPECT_EQ(servers.size(), 2u);
    EXPECT_EQ(VmsTestFolder::Read(bad), "<MonitorScheme><VMS a='1'");
}

TEST(VmsPlanFiles, FileNamesAreSafeAndBounded)
{
    EXPECT_EQ(DecoderPlanPath("/p/", "192.0.2.31"), "/p/192.0.2.31_vmsplan.vVms");
    // The slash is replaced and the dots stay, so the result is one file name directly inside the
    // folder.
    EXPECT_EQ(DecoderPlanPath("/p/", "../x"), "/p/.._x_vmsplan.vVms");
    EXPECT_EQ(VmsUserFilePath("/p/", "127.0.0.1", "ad/min", ".velaVms"), "/p/127.0.0.1_ad_min.velaVms");
    // A name too long to use gives an empty path, which callers have to check for.
    EXPECT_EQ(DecoderPlanPath("/p/", std::string(300, 'a')), "");
}
