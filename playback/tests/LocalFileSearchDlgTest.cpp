// The local-recording page inside the playback module on the simulated site: searching the
// program's own files by tree item, file type, user and time range; the result rows; deleting
// with voice-talk partners; the user list; closing during a search.
#include "playback/VideoImplementation.h"

#include "LocalFileSite.h"
#include "PlaybackTestTime.h"
#include "model/FLOrganization.h"
#include "res/LocalFileResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Walks up the tree from channel to device to department to the top, with the same files on disk,
// and checks which of them each item finds.
TEST_F(LocalFileSite, TheChosenTreeItemDecidesWhichRecordingsAreFound)
{
    HTREEITEM device = DeviceItem("1001");
    ASSERT_NE(device, nullptr);
    HTREEITEM channel = ChannelItem("1001", 1);
    ASSERT_NE(channel, nullptr);
    // The number is taken from the tree because department searches compare it with the number in
    // the file name. A fixed number could fail to match the site's data.
    const int department = DepartmentOf(device);
    ASSERT_GE(department, 0);
    HTREEITEM departmentItem = Local().Tree().GetParentItem(device);
    HTREEITEM top = Local().Tree().GetRootItem();

    const std::string dept = std::to_string(department);
    const std::string own1 = "Office(" + dept + ")_Gate(1001)_Door(1)_101500.dav";
    const std::string own2 = "Office(" + dept + ")_Gate(1001)_Yard(2)_121500.dav";
    // A number far away from the device's department, with another device id, so that no chosen
    // item should cover this file.
    const std::string other = "Else(" + std::to_string(department + 900) + ")_Far(9999)_Cam(1)_131500.dav";
    const fs::path day = Day("Record", "20240131");
    for (const std::string& name : {own1, own2, other})
        Write(day / name);
    // Everything in this name fits the search except the extension, so only the file type can keep
    // it out.
    Write(day / ("Office(" + dept + ")_Gate(1001)_Door(1)_101500.dad"));  // not a local recording
    // The arguments are year, month, first day and last day.
    SetRange(2024, 1, 31, 31);

    // Copying char by char is a correct conversion only because these names are plain ASCII.
    const std::wstring w1(own1.begin(), own1.end()), w2(own2.begin(), own2.end());
    // The two files of the device differ in channel, so the channel item finds one where its
    // parents find both. The top item still goes by department and does not simply take every
    // file.
    const struct {
        const char* what;
        HTREEITEM item;
        std::set<std::wstring> expected;
    } cases[] = {
        {"channel", channel, {w1}},
        {"device", device, {w1, w2}},
        {"department", departmentItem, {w1, w2}},
        {"top department", top, {w1, w2}},  // not the other department's file
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Search(c.item, kLocalRecord)) << c.what;
        EXPECT_EQ(Names(), c.expected) << c.what;
        // Names is compared as a set and would hide a file listed twice. The total in the message
        // would give it away.
        EXPECT_EQ(Local().MessageText(), L"Search is over! Total " + std::to_wstring(c.expected.size()) + L" records!")
            << c.what;
        EXPECT_EQ(Local().Skin().searchButton.Caption(), CString(L"Search")) << c.what;
    }

    // The channel's row in full: number, begin from the name, the file's type and size, its path.
    ASSERT_TRUE(Search(channel, kLocalRecord));
    // With exactly one row, the cells below can be read from row 0 without knowing how the list is
    // ordered.
    ASSERT_EQ(Local().ResultList().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_EQ(Cell(0, 1), L"2024-01-31 10:15:00");
    EXPECT_EQ(Cell(0, 4), L"LocalRecord");
    EXPECT_EQ(Cell(0, 5), L"2");
    EXPECT_EQ(Local().RowPath(0), (root / "Record").wstring() + L"\\admin\\20240131\\" + w1);
    // Another file type's root has nothing of that day.
    ASSERT_TRUE(Search(channel, kLocalDownload));
    EXPECT_EQ(Local().ResultList().GetItemCount(), 0);
    EXPECT_EQ(Local().MessageText(), L"Search is over! Total 0 records!");
}

// Both refusals must come before a search begins: the message changes, but IsSearching stays false
// and the button keeps its caption.
TEST_F(LocalFileSite, ASearchNeedsATreeItemAndARangeThatIsNotEmpty)
{
    Write(Day("Record", "20240131") / "A(1)_B(1003)_C(1)_101500.dav");
    SetRange(2024, 1, 31, 31);
    // This has to come before any SelectItem call, as it checks the state with no tree item
    // chosen.
    Local().OnSearch();
    EXPECT_EQ(Local().MessageText(), L"Please select tree item first!");
    EXPECT_FALSE(Local().IsSearching());

    Local().Tree().SelectItem(DeviceItem("1003"));
    SetPicker(Local().EndDate(), 2024, 1, 31, 0, 0, 0);
    // The message speaks of a start later than the end, but an equal start and end is refused as
    // well.
    SetPicker(Local().EndTime(), 2024, 1, 31, 0, 0, 0);  // equal to the start
    Local().OnSearch();
    EXPECT_EQ(Local().MessageText(), L"Start time can't be more than end time!");
    EXPECT_FALSE(Local().IsSearching());
    EXPECT_EQ(Local().Skin().searchButton.Caption(), CString(L"Search"));
}

// Covers a complete talk of three files, a pair without ".dat" and a single ".des", first in the
// list and then in deletion.
TEST_F(LocalFileSite, VoiceTalkFilesGiveOneRowAndAreDeletedWithTheirPartners)
{
    const fs::path day = Day("Talk", "20240131");
    for (const char* name :
         {"A(1)_B(1003)_C(1)_101500.src", "A(1)_B(1003)_C(1)_101500.des", "A(1)_B(1003)_C(1)_101500.dat",
          "A(1)_B(1003)_C(1)_111500.src", "A(1)_B(1003)_C(1)_111500.des", "A(1)_B(1003)_C(1)_121500.des"})
        Write(day / name);
    SetRange(2024, 1, 31, 31);
    ASSERT_TRUE(Search(Local().Tree().GetRootItem(), kLocalVoiceTalk));
    // A talk with a ".dat" and a ".src" and ".des" pair each give one row without an extension. A
    // ".des" on its own is listed under its full name.
    ASSERT_EQ(Names(), (std::set<std::wstring>{L"A(1)_B(1003)_C(1)_101500", L"A(1)_B(1003)_C(1)_111500",
                                               L"A(1)_B(1003)_C(1)_121500.des"}));
    // The rows are looked up by name, so the test does not depend on the order in which the files
    // were found.
    int talkRow = -1;
    for (int row = 0; row < 3; ++row)
        if (Cell(row, 3) == L"A(1)_B(1003)_C(1)_101500")
            talkRow = row;
    ASSERT_GE(talkRow, 0);
    EXPECT_EQ(Local().RowPath(talkRow), (root / "Talk").wstring() + L"\\admin\\20240131\\A(1)_B(1003)_C(1)_101500.dat");
    EXPECT_EQ(Cell(talkRow, 4), L"VoiceTalk");

    // Nothing selected, then No: nothing goes.
    SelectRows({});
    Local().OnDeleteFile();
    EXPECT_EQ(Local().MessageText(), L"Select file first!");
    SelectRows({0, 1, 2});
    // The answer has to be arranged before OnDeleteFile, because the message box is modal and the
    // call does not return until it is closed. The watcher is removed afterwards so that it does
    // not answer No to the next question.
    const int no = ui.AnswerMessageBoxes(IDNO);
    Local().OnDeleteFile();
    ui.RemoveWatcher(no);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Are you to delete selected file on disk?");
    // After No, the list and the disk are both checked: three rows, and still all six files.
    EXPECT_EQ(Local().ResultList().GetItemCount(), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(day), fs::directory_iterator()), 6);

    // The ".dat" row takes all three files, a ".src" row its ".des"; the rest is renumbered.
    const int yes = ui.AnswerMessageBoxes(IDYES);
    int lone = -1;
    for (int row = 0; row < 3; ++row)
        if (Cell(row, 3) == L"A(1)_B(1003)_C(1)_121500.des")
            lone = row;
    std::vector<int> others;
    for (int row = 0; row < 3; ++row)
        if (row != lone)
            others.push_back(row);
    // These two rows stand for five files, three of the complete talk and two of the pair, so one
    // of the six must be left.
    SelectRows({others[0], others[1]});
    Local().OnDeleteFile();
    ui.RemoveWatcher(yes);
    EXPECT_EQ(Names(), (std::set<std::wstring>{L"A(1)_B(1003)_C(1)_121500.des"}));
    // The remaining row now has number 1, whichever number it had before.
    EXPECT_EQ(Cell(0, 0), L"1");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(day))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"A(1)_B(1003)_C(1)_121500.des"}));
}

// One selected row fails and the other succeeds within the same delete, and neither may affect the
// other.
TEST_F(LocalFileSite, AFileThatCannotBeDeletedIsReportedAndTheOthersGo)
{
    const fs::path day = Day("PIC", "20240131");
    Write(day / "A(1)_B(1003)_C(1)_101500.bmp");
    Write(day / "A(1)_B(1003)_C(1)_111500.bmp");
    SetRange(2024, 1, 31, 31);
    ASSERT_TRUE(Search(DeviceItem("1003"), kLocalSnapshot));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 2);
    // Removing the file behind the list's back makes its deletion fail while its row can still be
    // selected.
    fs::remove(day / "A(1)_B(1003)_C(1)_101500.bmp");  // gone meanwhile
    const int yes = ui.AnswerMessageBoxes(IDYES);
    // One call to OnDeleteFile opens two boxes, the question and then the failure report, so both
    // answers must be ready before it starts.
    const int ok = ui.AnswerMessageBoxes(IDOK);
    SelectRows({0, 1});
    Local().OnDeleteFile();
    ui.RemoveWatcher(yes);
    ui.RemoveWatcher(ok);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to delete file.Please ensure file havn't being used!");
    // The row that failed stays, although its file no longer exists, and is numbered from 1. Only
    // the row whose file was deleted goes.
    ASSERT_EQ(Local().ResultList().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 3), L"A(1)_B(1003)_C(1)_101500.bmp");
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_FALSE(fs::exists(day / "A(1)_B(1003)_C(1)_111500.bmp"));
}

TEST_F(LocalFileSite, TheUserListHoldsTheOtherUsersOnlyWithEveryRight)
{
    // The user names come from the folders under "log". The plain file notes.txt beside them must
    // not turn into a user.
    const fs::path program = root / "program";
    for (const char* user : {"admin", "alice", "bob"})
        fs::create_directories(program / "log" / user);
    Write(program / "log" / "notes.txt");
    host.programFolder = CString((program.wstring() + L"\\").c_str());
    // Reads the whole combo box anew each time, so entries left over from an earlier fill would
    // show up.
    auto entries = [&] {
        std::vector<std::wstring> out;
        CSkinCbx& combo = Local().Skin().userCombo;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            out.push_back(text.GetString());
        }
        return out;
    };
    Local().FillUserList();
    EXPECT_EQ(entries(), (std::vector<std::wstring>{L"admin"}));
    host.settings.allRights = true;
    // The second fill must replace the first: appending would give four entries, with "admin"
    // twice.
    Local().FillUserList();
    auto all = entries();
    ASSERT_EQ(all.size(), 3u);
    // The own user comes first and is selected. The order of the others is left open, so they are
    // compared as a set.
    EXPECT_EQ(all[0], L"admin");
    EXPECT_EQ(std::set<std::wstring>(all.begin() + 1, all.end()), (std::set<std::wstring>{L"alice", L"bob"}));
    EXPECT_EQ(Local().Skin().userCombo.GetCurSel(), 0);

    // Another user's folders are searched when that user is chosen.
    fs::create_directories(root / "Record" / "alice" / "20240131");
    Write(root / "Record" / "alice" / "20240131" / "A(1)_B(1003)_C(1)_101500.dav");
    SetRange(2024, 1, 31, 31);
    // The start index -1 makes the search cover the whole list, and the exact match keeps a longer
    // name that begins the same from being chosen.
    Local().Skin().userCombo.SetCurSel(Local().Skin().userCombo.FindStringExact(-1, L"alice"));
    ASSERT_TRUE(Search(Local().Tree().GetRootItem(), kLocalRecord));
    EXPECT_EQ(Names(), (std::set<std::wstring>{L"A(1)_B(1003)_C(1)_101500.dav"}));
}

TEST_F(LocalFileSite, ClosingDuringASearchAsksAndNoKeepsTheModuleOpen)
{
    Write(Day("Record", "20240131") / "A(1)_B(1003)_C(1)_101500.dav");
    // The whole month, so the search has 31 days to go through.
    SetRange(2024, 1, 1, 31);
    Local().Tree().SelectItem(Local().Tree().GetRootItem());
    Local().Skin().fileTypeCombo.SetCurSel(kLocalRecord);
    // Started directly because the test needs the state while the search is on. No message is
    // dispatched before the checks below, so the page still counts as searching even if the thread
    // has already finished.
    Local().OnSearch();
    ASSERT_TRUE(Local().IsSearching()) << Local().MessageText();
    EXPECT_EQ(Local().Skin().searchButton.Caption(), CString(L"Stop"));

    // The number of boxes so far, so that exactly one new question can be proven.
    const std::size_t asked = ui.MessageBoxes().size();
    const int no = ui.AnswerMessageBoxes(IDNO);
    module->OnExit();
    ui.RemoveWatcher(no);
    ASSERT_EQ(ui.MessageBoxes().size(), asked + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Are you sure to exit while Recode is searching?");
    EXPECT_TRUE(module->IsWindowVisible()) << "No keeps the module open";

    // Yes stops the search (or finds it ended while the question was open) and closes.
    const int yes = ui.AnswerMessageBoxes(IDYES);
    module->OnExit();
    ui.RemoveWatcher(yes);
    EXPECT_FALSE(module->IsWindowVisible());
    // Closing must leave the page as it was before a search: not searching, the button back to
    // "Search" and the list empty.
    EXPECT_FALSE(Local().IsSearching());
    EXPECT_EQ(Local().Skin().searchButton.Caption(), CString(L"Search"));
    EXPECT_EQ(Local().ResultList().GetItemCount(), 0);
    ui.Pump();  // the stopped search's late messages change nothing
    EXPECT_EQ(Local().ResultList().GetItemCount(), 0);
    EXPECT_FALSE(Local().IsSearching());

    // Without a search the module closes without a question.
    module->ShowWindow(SW_SHOW);
    const std::size_t before = ui.MessageBoxes().size();
    module->OnExit();
    EXPECT_EQ(ui.MessageBoxes().size(), before);
    EXPECT_FALSE(module->IsWindowVisible());
}

// The GUI thread reads the list and the stored paths while the search thread still walks the
// folders, and the search ends by its own end message, as in the program, with nobody waiting
// for the thread.
TEST_F(LocalFileSite, TheListIsReadWhileASearchFillsItAndTheSearchEndsByItsOwnMessage)
{
    // Six days of 40 files give the 240 records expected in the end message.
    constexpr int kDays = 6;
    constexpr int kFilesPerDay = 40;
    for (int day = 1; day <= kDays; ++day) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "202401%02d", day);
        const fs::path path = Day("Record", folder);
        for (int i = 0; i < kFilesPerDay; ++i) {
            char name[64];
            // Each file gets its own minute: i = 39 gives "003900". The names must differ, or
            // files would overwrite each other and the total would fall short.
            std::snprintf(name, sizeof name, "A(1)_B(1003)_C(1)_%02d%02d00.dav", i / 60, i % 60);
            Write(path / name, 10);
        }
    }
    SetRange(2024, 1, 1, kDays);
    Local().Tree().SelectItem(Local().Tree().GetRootItem());
    Local().Skin().fileTypeCombo.SetCurSel(kLocalRecord);
    // The end message can overtake the thread's own end: several searches give it the chance.
    for (int round = 0; round < 10; ++round) {
        Local().OnSearch();
        ASSERT_TRUE(Local().IsSearching()) << Local().MessageText();
        int shown = 0;
        bool endArrived = false;
        while (!endArrived) {
            MSG msg;
            // Messages are fetched here one by one so that the list can be checked after each of
            // them. GetMessageW returns 0 on WM_QUIT and -1 on an error, and both end the test.
            ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
            // A rows message with wParam 1 marks the end. It is noted before the dispatch but
            // still dispatched, so the page handles it and the checks below run once more on the
            // final list.
            endArrived = msg.hwnd == Local().GetSafeHwnd() && msg.message == CLocalFileSearchDlg::kSearchRowsMessage &&
                         msg.wParam == 1;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            const int count = Local().ResultList().GetItemCount();
            ASSERT_GE(count, shown) << "rows are only added";
            // Only the rows added since the last message are checked. This also proves that a
            // row's path is already stored when the row becomes visible.
            for (int row = shown; row < count; ++row) {
                ASSERT_EQ(Cell(row, 0), std::to_wstring(row + 1));
                const std::wstring path = Local().RowPath(row);
                const std::wstring name = Cell(row, 3);
                // The path must end with the file name. The size is compared first, because the
                // unsigned subtraction would wrap around if the path were shorter.
                ASSERT_TRUE(!name.empty() && path.size() > name.size() &&
                            path.compare(path.size() - name.size(), name.size(), name) == 0)
                    << row;
            }
            shown = count;
        }
        EXPECT_FALSE(Local().IsSearching()) << "round " << round;
        // Holds in every round only if OnSearch empties the list first. Otherwise the second round
        // would end at 480.
        EXPECT_EQ(shown, kDays * kFilesPerDay);
        EXPECT_EQ(Local().MessageText(), L"Search is over! Total 240 records!");
        EXPECT_EQ(Local().Skin().searchButton.Caption(), CString(L"Search"));
        // The check above has already recorded the failure. Another OnSearch would meet a search
        // that is still running, so the rounds stop here.
        if (Local().IsSearching())
            break;
    }
}

TEST_F(LocalFileSite, ThePagesMenuAndScreenshot)
{
    CMenu& popup = Local().PopupMenu();
    ASSERT_EQ(popup.GetMenuItemCount(), 2);
    EXPECT_EQ(popup.GetMenuItemID(0), ID_LOCAL_DELETE_FILE);
    EXPECT_EQ(popup.GetMenuItemID(1), ID_LOCAL_TO_AVI);
    CString text;
    popup.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(L"To AVI"));

    // The file types' list shows all four when it drops.
    CSkinCbx& types = Local().Skin().fileTypeCombo;
    ASSERT_NE(types.GetSafeHwnd(), nullptr);
    // The dropped rectangle includes the closed field, so the difference of the two heights is the
    // list alone. It must hold four items.
    CRect field, dropped;
    types.GetWindowRect(&field);
    types.GetDroppedControlRect(&dropped);
    EXPECT_GE(dropped.Height() - field.Height(), 4 * types.GetItemHeight(0));

    const fs::path day = Day("Download", "20240131");
    Write(day / "Office(1)_Gate(1003)_Door(1)_20240131101500-20240131103000.dad", 600000);
    Write(day / "Office(1)_Gate(1003)_Door(2)_20240131120000-20240131121000.dad", 300000);
    SetRange(2024, 1, 31, 31);
    ASSERT_TRUE(Search(Local().Tree().GetRootItem(), kLocalDownload));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 2);
    // The two downloads may be listed in either order, so the row is picked by its channel.
    const int first = Cell(0, 3).find(L"Door(1)") != std::wstring::npos ? 0 : 1;
    EXPECT_EQ(Cell(first, 1), L"2024-01-31 10:15:00");
    EXPECT_EQ(Cell(first, 2), L"2024-01-31 10:30:00") << "a download's end comes from its name";
    EXPECT_EQ(Cell(first, 4), L"DownLoad");
    // Without the variable no picture is taken and the test ends here. With it, the window and its
    // children are repainted at once, so that the picture shows the finished list.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ::RedrawWindow(module->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(module->GetSafeHwnd(), std::string(folder) + "/local-file-page.png"));
    }
}

}  // namespace
