// The common dialogs, driven as a user would: the open and save file dialogs (folders, filters,
// default extension, the checks with their message boxes, the read-only box) and the folder
// browser.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "mfc/Dialog.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using vela::automation::Session;
namespace fs = std::filesystem;

namespace {

// Each test works in a temporary folder of its own holding a.vplan, b.txt and plans/c.vplan, which
// the expected listings below depend on.
class DialogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        // The process id and test name keep test processes running at once out of each other's
        // folders; the removal below clears what an interrupted run with the same id may have
        // left.
        root = fs::temp_directory_path() / ("vela-filedlg-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // This makes the root as well, and must come before the files: an ofstream creates no
        // folders and would fail silently.
        fs::create_directories(root / "plans");
        for (const char* name : {"a.vplan", "b.txt", "plans/c.vplan"})
            std::ofstream(root / name) << "x";
        folder = root.wstring();
    }
    void TearDown() override
    {
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
        fs::remove_all(root);
    }

    static std::vector<std::wstring> ListItems(HWND list)
    {
        std::vector<std::wstring> out;
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXT is told no buffer size, so an entry must fit in 259 characters and its
            // terminator.
            wchar_t text[260] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // Types a name into the dialog's name edit and clicks Open (or Save), then lets the dialog act.
    // The keys answer a message box the dialog shows: they wait in the input queue for its loop.
    void Enter(Session& ui, HWND dialog, const std::wstring& name, std::initializer_list<UINT> answer = {})
    {
        Choose(ui, dialog, name, answer);
        ui.Pump();
    }
    // The same as the last step: the dialog's own loop takes the input, so that it sees its end.
    void Choose(Session& ui, HWND dialog, const std::wstring& name, std::initializer_list<UINT> answer = {})
    {
        vela::automation::SetEditText(ui, ui.Control(dialog, kFileDialogName), name);
        ui.Click(ui.Control(dialog, IDOK));
        for (UINT key : answer)
            ui.PressKey(key);
    }

    fs::path root;
    std::wstring folder;
};

// Bars separate pairs of label and pattern, and the last one ends the list. The first pattern has
// a space before it, which must not keep a.vplan from matching.
constexpr const wchar_t* kPlanFilter = L"XML Files (*.vplan) | *.vplan|All Files(*.*)|*.*|";

} // namespace

// The callback runs while DoModal is on the stack, so it only gathers listings; they are compared
// once the dialog has closed.
TEST_F(DialogFileTest, OpenDialogListsFilteredFilesEntersFoldersAndAddsTheExtension)
{
    Session ui;
    std::vector<std::wstring> shown, afterFilter, inPlans, backUp;
    bool readOnlyTicked = false;
    ui.WhenWindowOpens(L"Open", [&](HWND dialog) {
        HWND list = ui.Control(dialog, kFileDialogList);
        shown = ListItems(list);
        readOnlyTicked = vela::automation::CheckState(ui.Control(dialog, kFileDialogReadOnly)) == BST_CHECKED;
        vela::automation::ChooseComboItem(ui, ui.Control(dialog, kFileDialogFilter), L"All Files(*.*)");
        ui.Pump();
        afterFilter = ListItems(list);
        RECT item{};
        // Entry 1 is "[plans]", as "[..]" is entry 0. The rectangle is in the list's client
        // coordinates, so its centre is converted to screen coordinates for the double click.
        SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
        POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &at);
        ui.DoubleClick(at);
        ui.Pump();
        inPlans = ListItems(list);
        Enter(ui, dialog, L"..");
        backUp = ListItems(list);
        // This name ends the dialog, hence Choose and not Enter. The typed "plans/c" gets the
        // default extension and comes back as plans/c.vplan, although the filter is now the one
        // for all files.
        Choose(ui, dialog, L"plans/c");
    });
    CFileDialog dlg(TRUE, L"vplan", nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_READONLY | OFN_EXPLORER,
        kPlanFilter);
    // Only the pointer is stored here; the string is a fixture member and so lives until the
    // dialog is done.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"[..]", L"[plans]", L"a.vplan"}));
    EXPECT_EQ(afterFilter, (std::vector<std::wstring>{L"[..]", L"[plans]", L"a.vplan", L"b.txt"}));
    EXPECT_EQ(inPlans, (std::vector<std::wstring>{L"[..]", L"c.vplan"}));
    EXPECT_EQ(backUp, afterFilter);
    EXPECT_TRUE(readOnlyTicked);
    // OFN_READONLY ticks the box from the start and no step clears it, so the preference reads
    // back as true.
    EXPECT_TRUE(dlg.GetReadOnlyPref());
    EXPECT_EQ(std::wstring(dlg.GetPathName()), (root / "plans" / "c.vplan").wstring());
    EXPECT_EQ(dlg.GetFileExt(), CString(L"vplan"));
    // Filter indexes count from 1, so the second pair, chosen in the callback, is 2.
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
}

TEST_F(DialogFileTest, SaveDialogAsksBeforeReplacingAndRefusesMissingFolders)
{
    Session ui;
    ui.WhenWindowOpens(L"Save As", [&](HWND dialog) {
        // The name becomes a.vplan, which exists, so the dialog asks. Right moves from Yes to No
        // and Return presses it; the dialog stays open for the next name.
        Enter(ui, dialog, L"a", {VK_RIGHT, VK_RETURN}); // "No" to replacing
        Enter(ui, dialog, L"missing/x", {VK_RETURN});
        Choose(ui, dialog, L"new");
    });
    CFileDialog dlg(FALSE, L"vplan", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER, kPlanFilter);
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"Confirm Save As");
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"a.vplan already exists.\nDo you want to replace it?");
    // The refusal quotes the name as typed, without the default extension, whereas the question
    // about replacing names a.vplan.
    EXPECT_EQ(ui.MessageBoxes()[1].text, L"missing/x\nPath does not exist.\nCheck the path and try again.");
    EXPECT_EQ(std::wstring(dlg.GetPathName()), (root / "new.vplan").wstring());
    EXPECT_EQ(dlg.GetFileName(), CString(L"new.vplan"));
}

TEST_F(DialogFileTest, MissingFileIsRefusedAndCancelReportsNoError)
{
    Session ui;
    ui.WhenWindowOpens(L"Pick a plan", [&](HWND dialog) {
        Enter(ui, dialog, L"nothere.vplan", {VK_RETURN});
        // The refused name leaves the dialog open, so it takes Cancel to end it.
        ui.Click(ui.Control(dialog, IDCANCEL));
    });
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Pick a plan";
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // GetOpenFileNameW returns FALSE for a cancel and for a failure alike; an extended error of 0
    // is what tells the cancel apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"nothere.vplan\nFile not found.\nCheck the file name and try again.");
}

TEST_F(DialogFileTest, ABufferTooSmallForThePathIsAnErrorNotATruncatedPath)
{
    Session ui;
    ui.WhenWindowOpens(L"Open", [&](HWND dialog) { Choose(ui, dialog, L"a.vplan"); });
    // Eight characters leave room for seven and the terminator, fewer than the "vela-filedlg-" in
    // the folder's name alone, so the full path cannot fit.
    wchar_t file[8] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 8;
    ofn.lpstrInitialDir = folder.c_str();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(DialogFileTest, FolderBrowserReturnsTheChosenFolderOrNothing)
{
    Session ui;
    const int choose = ui.WhenWindowOpens(L"Browse For Folder", [&](HWND dialog) {
        HWND list = ui.Control(dialog, kFileDialogList);
        // Only folders are listed: a.vplan and b.txt lie in the same place but do not appear.
        EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{L"[..]", L"[plans]"}));
        // The entry is selected and not entered, so OK returns plans itself.
        vela::automation::ChooseListBoxItem(ui, list, L"[plans]");
        ui.Pump();
        ui.Click(ui.Control(dialog, IDOK));
    });
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    // This item list serves both browses below and is freed only after the second.
    info.pidlRoot = ILCreateFromPathW(folder.c_str());
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(std::wstring(path), (root / "plans").wstring());
    EXPECT_STREQ(name, L"plans");
    // The returned item list belongs to the caller and is separate from the root's.
    CoTaskMemFree(chosen);

    // Both watchers wait for the same title. Left in place, the first would act on the second
    // dialog too and choose a folder where the test wants a cancel.
    ui.RemoveWatcher(choose);
    ui.WhenWindowOpens(L"Browse For Folder", [&](HWND dialog) { ui.Click(ui.Control(dialog, IDCANCEL)); });
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    ILFree(const_cast<PIDLIST_ABSOLUTE>(info.pidlRoot));
}
