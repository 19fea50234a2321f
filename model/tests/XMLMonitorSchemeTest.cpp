/*
 * Drives the monitor scheme document through loading, editing and saving, and checks what each
 * step leaves in its tasks, projects, sends and configs. The first tests use the fixture and short
 * texts for what is read, refused or written back, and the middle ones edit records in memory to
 * fix the rules for ids, removal, windows and channel lifetime. The last two save over an existing
 * plan while the process is killed or the disk is full, and accept only a whole plan afterwards.
 * Walks rely on a position kept inside the walked object, so First has to come before Next.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "model/XMLMonitorScheme.h"
#include "model/XmlReading.h"
#include "platform/core/tests/SaveFaults.h"

namespace {

// FirstChannel and NextChannel take no position, so the window itself remembers the place; a
// second walk of the same window inside this loop would disturb it.
std::vector<std::uint32_t> ChannelIds(XMLWindow* window)
{
    std::vector<std::uint32_t> ids;
    for (XMLChannel* c = window->FirstChannel(); c; c = window->NextChannel())
        ids.push_back(c->id);
    return ids;
}

TEST(XMLMonitorScheme, LoadsTheFileAsWritten)
{
    XMLMonitorScheme scheme;
    ASSERT_EQ(scheme.LoadFile(ScratchFolder::Fixture("monitor_scheme.vplan").c_str()), 0);

    XMLTask* task = scheme.FindTask("Lobby & gate");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->id, 4u);
    EXPECT_EQ(task->windowCount, 4);
    ASSERT_NE(task->windows[0], nullptr);
    XMLChannel* first = task->windows[0]->FirstChannel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->presetPos, 2147483647u);  // 4294967295 reads back as the largest signed value
    EXPECT_STREQ(first->deviceId, "0012");
    EXPECT_EQ(first->no, 0);
    EXPECT_EQ(first->devType, 2);
    EXPECT_STREQ(first->chlTitle, "Front <door>");
    // Continues the walk that FirstChannel began above, so nothing may walk window 0 in between.
    XMLChannel* second = task->windows[0]->NextChannel();
    EXPECT_EQ(second->no, -1);
    EXPECT_EQ(second->devType, 0);
    // Windows 0, 65 and 5 (above the count) are skipped, and so is the empty window 3.
    EXPECT_TRUE(ChannelIds(task->windows[1]).empty());
    EXPECT_TRUE(ChannelIds(task->windows[2]).empty());
    EXPECT_TRUE(ChannelIds(task->windows[3]).empty());
    // The array has slots past the count; index 4 is the first one beyond windowCount and holds no
    // window.
    EXPECT_EQ(task->windows[4], nullptr);

    XMLTask* wide = scheme.FindTaskById(9);
    ASSERT_NE(wide, nullptr);
    // A count of 70 is above what a task accepts, so the number is kept as read but no windows are
    // made for it.
    EXPECT_EQ(wide->windowCount, 70);
    EXPECT_EQ(wide->windows[0], nullptr);

    // Projects are numbered afresh in file order; tasks and configs keep their ids.
    XMLProject* day = scheme.FindProject("Day");
    XMLProject* night = scheme.FindProject("Night");
    ASSERT_TRUE(day && night);
    EXPECT_EQ(day->id, 1u);
    EXPECT_EQ(night->id, 2u);
    XMLITask* entry = day->FirstITask();
    EXPECT_EQ(entry->taskId, 4u);
    EXPECT_EQ(entry->endTime, 1700003600u);

    XMLSend* send = scheme.FindSend("Wall");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->id, 1u);
    EXPECT_EQ(send->tvid, 6);
    EXPECT_STREQ(send->FirstServer()->serverid, "VMS-1");

    XMLConfig* config = scheme.FirstConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->id, 2u);
    EXPECT_EQ(config->wndNO, 4);
    EXPECT_EQ(config->num, 9);
    XMLChannel* configChannel = config->windows[1]->FirstChannel();
    ASSERT_NE(configChannel, nullptr);
    EXPECT_STREQ(configChannel->chlTitle, "");  // config channels carry no title
}

// The fixture is not the yardstick, since loading drops what the scheme does not know. The first
// saved text is: loading it and saving it again has to give the same bytes.
TEST(XMLMonitorScheme, SaveAndLoadGiveTheSameDocument)
{
    ScratchFolder scratch;
    XMLMonitorScheme scheme;
    ASSERT_EQ(scheme.LoadFile(ScratchFolder::Fixture("monitor_scheme.vplan").c_str()), 0);
    std::string first = scratch.Path("first.vplan");
    ASSERT_EQ(scheme.SaveFile(first.c_str()), 0);
    std::string text = ScratchFolder::Read(first);
    // The count that got no windows is still written back as 70, so loading and saving does not
    // alter it.
    EXPECT_NE(text.find("<Task id=\"9\" name=\"Wide\" windows=\"70\" />"), std::string::npos);
    // This channel ends after presetPos: no device attributes and no title are written for it.
    EXPECT_NE(text.find("<Channel id=\"1235\" subStream=\"0\" timeSpan=\"20\" presetPos=\"3\" />"), std::string::npos);
    EXPECT_NE(text.find("name=\"Lobby &amp; gate\""), std::string::npos);
    EXPECT_EQ(text.find("ignored"), std::string::npos);

    XMLMonitorScheme again;
    ASSERT_EQ(again.LoadFile(first.c_str()), 0);
    std::string second = scratch.Path("second.vplan");
    ASSERT_EQ(again.SaveFile(second.c_str()), 0);
    EXPECT_EQ(ScratchFolder::Read(second), text);
}

TEST(XMLMonitorScheme, EmptyDocumentSavesOnlyTheRoot)
{
    ScratchFolder scratch;
    XMLMonitorScheme scheme;
    std::string path = scratch.Path("empty.vplan");
    ASSERT_EQ(scheme.SaveFile(path.c_str()), 0);
    // An empty list writes no element of its own, so the root closes itself, and loading this text
    // gives four empty lists again.
    EXPECT_EQ(ScratchFolder::Read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme />\n");
    ASSERT_EQ(scheme.LoadFile(path.c_str()), 0);
    EXPECT_EQ(scheme.FirstTask(), nullptr);
    EXPECT_EQ(scheme.FirstProject(), nullptr);
    EXPECT_EQ(scheme.FirstSend(), nullptr);
    EXPECT_EQ(scheme.FirstConfig(), nullptr);
}

TEST(XMLMonitorScheme, LoadFailuresKeepTheirCodesAndTexts)
{
    ScratchFolder scratch;
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* error;
    } cases[] = {
        {"not xml", "\x01\x02 not xml", XML_ERR_FILE, "Load File Failed"},
        {"other root", "<Plan />", XML_ERR_NO_ROOT, "Not Found Root Node"},
        {"channel without presetPos",
         "<MonitorScheme><Tasks><Task id=\"1\" name=\"a\" windows=\"1\"><Window wndNO=\"1\">"
         "<Channel id=\"1\" subStream=\"0\" timeSpan=\"1\"/></Window></Task></Tasks></MonitorScheme>",
         XML_ERR_NO_ATTRIBUTE, "Not Found Attribute=[presetPos]"},
        {"send without tvid",
         "<MonitorScheme><Servers><Send id=\"1\" name=\"a\" type=\"1\" oper=\"1\" time=\"1\"/></Servers></MonitorScheme>",
         XML_ERR_NO_ATTRIBUTE, "Not Found Attribute=[tvid]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so that an error text left by one case cannot pass for the
        // next one's.
        XMLMonitorScheme scheme;
        EXPECT_EQ(scheme.LoadFile(scratch.Write("case.vplan", c.text).c_str()), c.result);
        EXPECT_STREQ(scheme.GetErrorText(), c.error);
    }
    // One object now takes several failures in a row, so each call has to replace the error text
    // of the one before.
    XMLMonitorScheme scheme;
    EXPECT_EQ(scheme.LoadFile(nullptr), XML_ERR_INVALID_PARAM);
    EXPECT_STREQ(scheme.GetErrorText(), "Invalid Param");
    EXPECT_EQ(scheme.LoadFile(scratch.Path("missing.vplan").c_str()), XML_ERR_FILE);
    EXPECT_EQ(scheme.SaveFile(nullptr), XML_ERR_INVALID_PARAM);
    // The folder does not exist, and a save reports that as a file error instead of creating it.
    EXPECT_EQ(scheme.SaveFile(scratch.Path("no/such/folder/x.vplan").c_str()), XML_ERR_FILE);
    EXPECT_STREQ(scheme.GetErrorText(), "Save File Failed");

    // What was read before a missing attribute stays.
    EXPECT_EQ(scheme.LoadFile(scratch.Write("partial.vplan",
                                            "<MonitorScheme><Tasks><Task id=\"1\" name=\"kept\" windows=\"1\"/>"
                                            "<Task id=\"2\" windows=\"1\"/></Tasks></MonitorScheme>")
                                  .c_str()),
              XML_ERR_NO_ATTRIBUTE);
    EXPECT_NE(scheme.FindTask("kept"), nullptr);
    EXPECT_STREQ(scheme.GetErrorText(), "Not Found Attribute=[name]");
}

// Tasks a to d take ids 1 to 4, and removing c frees 3, which e then gets. The 96 fillers take 5
// to 100, so the next task gets 101.
TEST(XMLMonitorScheme, NewRecordsTakeTheLowestFreeId)
{
    XMLMonitorScheme scheme;
    for (const char* name : {"a", "b", "c", "d"})
        scheme.AddTask(name, 1);
    scheme.RemoveTask("c");
    EXPECT_EQ(scheme.AddTask("e", 1)->id, 3u);
    // Names need not be unique: every one of these calls makes a task of its own.
    for (int i = 0; i < 96; ++i)
        scheme.AddTask("filler", 1);
    EXPECT_EQ(scheme.AddTask("full", 1)->id, 101u);
    // Configs count their ids apart from tasks, hence 1 here. The fifth argument is the wanted id:
    // 0 asks for a free one, while 55 is taken as given.
    EXPECT_EQ(scheme.AddConfig(0, 0, "cfg", 1, 0, 0)->id, 1u);
    EXPECT_EQ(scheme.AddConfig(0, 0, "cfg", 1, 55, 0)->id, 55u);
    EXPECT_EQ(scheme.AddProject(nullptr), nullptr);
    EXPECT_EQ(scheme.AddTask(nullptr, 1), nullptr);
}

// Project one lists the task twice and loses just the first entry, so the one beginning at 3
// remains. Project two keeps its entry for 99, an id that belongs to no task.
TEST(XMLMonitorScheme, RemovingATaskRemovesOneEntryFromEveryProject)
{
    XMLMonitorScheme scheme;
    XMLTask* task = scheme.AddTask("patrol", 4);
    XMLProject* one = scheme.AddProject("one");
    XMLProject* two = scheme.AddProject("two");
    one->AddITask(task->id, 1, 2);
    one->AddITask(task->id, 3, 4);
    two->AddITask(task->id, 5, 6);
    two->AddITask(99, 7, 8);
    EXPECT_EQ(scheme.RemoveTask("patrol"), 0);
    // A name that is no longer there gives -1, while a null name counts as nothing to do and gives
    // 0.
    EXPECT_EQ(scheme.RemoveTask("patrol"), -1);
    EXPECT_EQ(scheme.RemoveTask(nullptr), 0);
    EXPECT_EQ(one->FirstITask()->beginTime, 3u);
    EXPECT_EQ(one->NextITask(), nullptr);
    EXPECT_EQ(two->FirstITask()->taskId, 99u);
}

TEST(XMLMonitorScheme, WindowCountsAndLongNames)
{
    XMLMonitorScheme scheme;
    std::string longName(80, 'x');
    XMLTask* task = scheme.AddTask(longName.c_str(), 0);
    EXPECT_EQ(std::string(task->name), std::string(63, 'x'));
    // The search succeeds with all 80 characters although 63 are stored, so the lookup has to
    // compare no more than the stored length.
    EXPECT_EQ(scheme.FindTask(longName.c_str()), task);
    XMLSend* send = scheme.AddSend("s", 0, 0, 0, 0);
    EXPECT_EQ(std::string(send->AddServer(std::string(40, 'v').c_str(), 1, 1)->serverid), std::string(31, 'v'));

    EXPECT_EQ(task->SetWindowCount(65), -1);
    EXPECT_EQ(task->SetWindowCount(4), 0);
    // Puts a channel in the last window, so that the shrink to 2 has to drop a window with
    // content.
    task->windows[3]->AddChannel(1, 0, 10, 0, 0);
    EXPECT_EQ(task->ResizeWindows(2), 0);
    EXPECT_EQ(task->windows[2], nullptr);
    EXPECT_EQ(task->windows[3], nullptr);
    EXPECT_EQ(task->ResizeWindows(3), 0);
    ASSERT_NE(task->windows[2], nullptr);
    // Growing again makes a new window in the slot, with the zero-based slot number as its index.
    EXPECT_EQ(task->windows[2]->index, 2);
    EXPECT_EQ(task->ResizeWindows(70), -1);
    // A refused resize changes nothing, so the count stays at 3.
    EXPECT_EQ(task->windowCount, 3);

    // A channel outlives its window while someone holds it.
    XMLChannel* held = task->windows[0]->AddChannel(7, 1, 2, 3, 4);
    held->AddRef();
    // Clone hands the new window to the caller, which has to delete it.
    std::unique_ptr<XMLWindow> copy(task->windows[0]->Clone());
    task->ClearWindows();
    EXPECT_EQ(held->id, 7u);
    ASSERT_NE(copy->FirstChannel(), nullptr);
    EXPECT_EQ(copy->FirstChannel()->devType, 4);
    EXPECT_TRUE(copy->HasChannel(7));
    // The copy is still alive here, so a result of 0 also shows that Clone made its own channel
    // instead of sharing this one.
    EXPECT_EQ(held->Release(), 0);
}

}  // namespace

namespace {

// A plan of its own size for each version, so that a torn or an older file is told from the new.
int TaskCountOf(int version)
{
    // Gives 300, 450 or 600 tasks: version 4, for example, has remainder 1 and so 300 + 150 = 450.
    return 300 + (version % 3) * 150;
}

void FillPlan(XMLMonitorScheme& scheme, int version)
{
    for (int i = 0; i < TaskCountOf(version); ++i)
        scheme.AddTask(("task " + std::to_string(i) + " of version " + std::to_string(version % 3)).c_str(), 4);
}

int TasksIn(const std::string& path)
{
    XMLMonitorScheme scheme;
    // A file that does not load counts as -1, which equals no version's task count.
    if (scheme.LoadFile(path.c_str()) != 0)
        return -1;
    int count = 0;
    for (XMLTask* task = scheme.FirstTask(); task != nullptr; task = scheme.NextTask())
        ++count;
    return count;
}

}  // namespace

TEST(XMLMonitorScheme, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewPlan)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path("127.0.0.1_admin.vplan");
    XMLMonitorScheme first;
    FillPlan(first, 0);
    // Written before the first kill, so that a save stopped before it has any effect still leaves
    // a whole plan to find.
    ASSERT_EQ(first.SaveFile(path.c_str()), 0);
    auto result = save_faults::KillDuringSaves(
        20,
        [&](int n) {
            XMLMonitorScheme scheme;
            FillPlan(scheme, n);
            scheme.SaveFile(path.c_str());
        },
        [&] {
            const int tasks = TasksIn(path);
            // A kill can fall before or after a save takes effect, so any of the three counts
            // passes. A file cut short would give -1 or a number between, such as 310.
            return tasks == TaskCountOf(0) || tasks == TaskCountOf(1) || tasks == TaskCountOf(2);
        });
    EXPECT_EQ(result.whole, 20) << "of " << result.kills << " kills";
}

TEST(XMLMonitorScheme, ASaveOnAFullDiskFailsAndKeepsTheOldPlan)
{
    int outcome = save_faults::OnFullDisk([](const std::string& folder, const std::function<bool()>& fill) {
        const std::string path = folder + "/127.0.0.1_admin.vplan";
        XMLMonitorScheme old;
        FillPlan(old, 0);
        // The old plan has to be on the disk before fill() uses up the room that is left.
        if (old.SaveFile(path.c_str()) != 0 || !fill())
            return save_faults::kFullDiskNoRoom;
        const std::string before = save_faults::ReadAll(path);
        // One task needs far less room than the old 300. A save that first emptied the old file
        // could therefore succeed, and the test refuses that: the old text has to stay until the
        // new one is complete.
        XMLMonitorScheme small;
        small.AddTask("one", 1);
        if (small.SaveFile(path.c_str()) == 0)
            return 1;
        if (save_faults::ReadAll(path) != before)
            return 2;
        // The failed save also has to clear up after itself, so the plan must be the only file in
        // the folder.
        return save_faults::StrayFiles(folder, {"127.0.0.1_admin.vplan"}) == 0 ? save_faults::kFullDiskPassed : 3;
    });
    EXPECT_EQ(outcome, save_faults::kFullDiskPassed)
        << "1 reported success, 2 changed the plan, 3 left a temporary file";
}
