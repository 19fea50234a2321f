/*
 * Checks how a task's window records become a flat list of channel entries and back, and how new
 * names are proposed. Entries number windows from 1, while the task's array starts at 0. The calls
 * run on an in-memory scheme without any window.
 */
#include "live/TaskChannels.h"

#include <gtest/gtest.h>

#include <set>

#include "model/XMLMonitorScheme.h"

TEST(TaskChannels, ATaskWithMissingOrTooManyWindowRecordsLoadsWhatIsValid)
{
    XMLMonitorScheme scheme;
    XMLTask* task = scheme.AddTask("Lobby", 4);
    task->SetWindowCount(4);
    task->windows[0]->AddChannel(11, 0, 20, 5, 3);
    task->windows[3]->AddChannel(44, 0, 20, 0, 3);
    delete task->windows[2];
    // Cleared after the delete, so the loader meets a null record and not a dangling pointer.
    task->windows[2] = nullptr;
    task->windowCount = 100;  // as a damaged file could say

    const std::vector<TaskChannelEntry> entries = LoadTaskEntries(*task, nullptr);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].window, 1);
    EXPECT_EQ(entries[0].preset, 5);
    // Without a name source the channel id serves as the name.
    EXPECT_EQ(entries[0].deviceName, L"11");
    EXPECT_EQ(entries[1].window, 4);
    // A stored preset of 0 is loaded as -1, meaning none.
    EXPECT_EQ(entries[1].preset, -1);

    // Writing back skips the window without a record and everything above the 64 a task holds.
    std::vector<TaskChannelEntry> rows = entries;
    rows.push_back(TaskChannelEntry{3, L"", L"", 33});
    rows.push_back(TaskChannelEntry{65, L"", L"", 65});
    WriteTaskEntries(*task, rows);
    EXPECT_TRUE(task->windows[0]->HasChannel(11));
    EXPECT_TRUE(task->windows[3]->HasChannel(44));
}

TEST(TaskChannels, NamesAreProposedFromTheFirstFreeNumber)
{
    const std::set<std::string> taken = {"NewTask1", "NewTask3"};
    EXPECT_EQ(SuggestNumberedName(L"NewTask", [&](const std::string& n) { return taken.count(n) != 0; }), L"NewTask2");
    CString text = L"  a b  ";
    TrimLeadingSpaces(text);
    EXPECT_EQ(text, L"a b  ");
    CString tab = L"\tx";
    // Only spaces are trimmed, and only at the front: a leading tab stays.
    TrimLeadingSpaces(tab);
    EXPECT_EQ(tab, L"\tx");
}
