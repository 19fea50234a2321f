/*
 * Opens the real rights dialog, plays the user's clicks and checks the tree, the settings and the
 * files written. Each host works in a temporary folder of its own, created with it and removed
 * with it. Run sets the granted rights and starts the modal dialog; a watcher then carries out the
 * test's action from inside the dialog's loop, and that action has to end with OK or Cancel, or
 * Run does not return. One number identifies a right everywhere: as index into the flags, as tree
 * item and as byte position in the file.
 */
#include "users/LicensedToDlg.h"
#include "users/LoginIdentity.h"

#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/Controls.h"
#include "win/Utf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace vela::automation;

namespace {

class RightsTestHost : public IRightsHost {
public:
    RightsTestHost()
    {
        // The process id separates test programs running side by side, the serial the hosts within
        // one program.
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("rights-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // A process id can come round again, so leftovers under the same name are cleared first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~RightsTestHost() { std::filesystem::remove_all(folder); }

    std::wstring TranslateText(const wchar_t* key) override { return key; }
    LocalSettings& Settings() override { return settings; }
    std::wstring ProgramFolder() override { return Utf8ToWide(folder.string() + "/"); }
    void GetUserAndServer(std::wstring& serverAddress, std::wstring& userName) override
    {
        LoginIdentityWide(login, serverAddress, userName);
    }
    // Stores a copy of the rights at the moment of the call, so tests can check both how often
    // they were applied and with which values.
    void ApplyUserRights() override { applied.push_back(settings.rights); }

    std::filesystem::path folder;
    LocalSettings settings;
    LoginIdentity login{L"127.0.0.1", L"operator"};
    std::vector<tagUserRights> applied;
};

// The rights dialog of an operator. Its picture (rights-tree.png) comes from
//   VELA_SCREENSHOT_DIR=<folder> build/test/tests/users_tests --gtest_filter='LicensedToDlgTest.*'
class LicensedToDlgTest : public ::testing::Test {
protected:
    // Message boxes are answered with OK automatically; an open one would otherwise hold up the
    // test.
    void SetUp() override { ui.AnswerMessageBoxes(IDOK); }

    // Runs the dialog with the given rights granted; the action plays the user's part.
    INT_PTR Run(const std::set<int>& granted, const std::function<void(CLicensedToDlg&, HWND)>& action,
                BYTE grantedValue = 1)
    {
        // The settings outlive a single run, so rights from an earlier one are cleared before the
        // new set is granted.
        std::memset(host.settings.rights.flags, 0, sizeof(host.settings.rights.flags));
        for (int right : granted)
            host.settings.rights.flags[right] = grantedValue;
        CLicensedToDlg dialog(host);
        // Registered before DoModal, which blocks until the dialog ends.
        const int watcher = ui.WhenWindowOpens(L"Licensed To", [&](HWND window) {
            ui.Pump();
            action(dialog, window);
        });
        const INT_PTR result = dialog.DoModal();
        // The watcher refers to this call's dialog and action, and the next run opens a window
        // with the same title, so it has to go before both are destroyed.
        ui.RemoveWatcher(watcher);
        return result;
    }
    // Reads the tree itself, not the settings, so it needs the dialog still open. State image 2 is
    // the ticked box of a tree view, 1 the empty one. Rights 0 to 26 are asked for; the flags have
    // one more byte, 27.
    static std::set<int> Checked(CLicensedToDlg& dialog, HWND window)
    {
        HWND tree = GetDlgItem(window, IDC_LICENSED_TREE);
        std::set<int> checked;
        for (int right = 0; right < 27; ++right) {
            const auto state = SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(dialog.ItemOfRight(right)),
                                            TVIS_STATEIMAGEMASK);
            if (state == static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)))
                checked.insert(right);
        }
        return checked;
    }
    // A missing file gives an empty vector, so callers check the size or use at(), which throws,
    // before relying on a byte.
    std::vector<unsigned char> FileBytes(const std::string& name)
    {
        std::ifstream file(host.folder / "Right" / name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
    }

    RightsTestHost host;
    Session ui;
};

}  // namespace

TEST_F(LicensedToDlgTest, ACheckBoxClickCarriesItsParentsAndChildren)
{
    struct Case {
        const char* what;
        std::set<int> granted;
        int clicked;
        std::set<int> expected;
    };
    // The rows imply the tree: 14 lies below 10 and has the children 15 and 16. Checking 16
    // therefore adds 14 and 10 but not its sibling 15, and clearing 14 takes 15 and 16 with it but
    // leaves 10.
    const Case cases[] = {
        {"MainMonitor never changes", {0, 21}, 0, {0, 21}},
        {"clearing AlarmConfig clears its children", {0, 10, 14, 15, 16}, 14, {0, 10}},
        {"checking AlarmPlan checks its ancestors", {0}, 16, {0, 10, 14, 16}},
        {"checking MonitorProject checks its children", {0}, 1, {0, 1, 2, 3, 4}},
        {"clearing a leaf touches nothing else", {0, 5, 6, 7}, 7, {0, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int> seen;
        Run(c.granted, [&](CLicensedToDlg& dialog, HWND window) {
            ASSERT_TRUE(ToggleTreeCheck(ui, GetDlgItem(window, IDC_LICENSED_TREE), dialog.ItemOfRight(c.clicked)));
            // Read before Cancel is clicked, while the tree still exists.
            seen = Checked(dialog, window);
            ui.Click(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(LicensedToDlgTest, SelectAllTwiceLeavesOnlyMainMonitor)
{
    std::set<int> once;
    std::set<int> twice;
    std::wstring textOnce;
    std::wstring textTwice;
    Run({0, 21}, [&](CLicensedToDlg& dialog, HWND window) {
        HWND button = GetDlgItem(window, IDC_LICENSED_SELECT_ALL);
        PressButton(ui, button);
        once = Checked(dialog, window);
        textOnce = ReadText(button);
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/rights-tree.png"));
        }
        PressButton(ui, button);
        twice = Checked(dialog, window);
        textTwice = ReadText(button);
        ui.Click(GetDlgItem(window, IDCANCEL));
    });
    // All 27 items are ticked after the first press; the second leaves right 0, which cannot be
    // cleared. The captions compare as plain keys because the host returns each key untranslated.
    EXPECT_EQ(once.size(), 27u);
    EXPECT_EQ(textOnce, L"NotSelectAll");
    EXPECT_EQ(twice, std::set<int>{0});
    EXPECT_EQ(textTwice, L"SelectAll");
}

TEST_F(LicensedToDlgTest, OkAppliesAndWritesTheRightsReadAtTheNextLogin)
{
    // Bytes of another value count as granted and are written as 1; the last byte as 0.
    const INT_PTR result = Run(
        {0, 21, 23, 27},
        [&](CLicensedToDlg& dialog, HWND window) {
            // Right 25 was not granted, so this click ticks it and gives the file a byte that can
            // only come from the dialog.
            ASSERT_TRUE(ToggleTreeCheck(ui, GetDlgItem(window, IDC_LICENSED_TREE), dialog.ItemOfRight(25)));
            ui.Click(GetDlgItem(window, IDOK));
        },
        7);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].flags[25], 1);
    const std::vector<unsigned char> bytes = FileBytes("127.0.0.1_operator.pw");
    ASSERT_EQ(bytes.size(), 28u);
    // Bytes 0, 21 and 23 started as 7 and arrive as 1, 25 is the new one, and 27 started as 7 but
    // is written as 0.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(bytes[i], (i == 0 || i == 21 || i == 23 || i == 25) ? 1 : 0) << "byte " << i;

    // Fresh settings, so the rights compared below can only have come from the file.
    LocalSettings next;
    next.userLevel = 1;
    LoadUserRights(CString(host.ProgramFolder().c_str()), L"127.0.0.1", L"operator", next);
    EXPECT_EQ(std::memcmp(next.rights.flags, bytes.data(), 28), 0);

    // Another user of the server, and the same user on another server, have files of their own.
    host.login.userName = L"guard";
    Run({0}, [&](CLicensedToDlg&, HWND window) { ui.Click(GetDlgItem(window, IDOK)); });
    host.login.userName = L"operator";
    host.login.serverAddress = L"10.0.0.2";
    Run({0, 1}, [&](CLicensedToDlg&, HWND window) { ui.Click(GetDlgItem(window, IDOK)); });
    // Byte 1 tells the files apart: guard was granted right 0 alone, the operator on the second
    // server also right 1. Byte 25 of the first file shows that neither later run overwrote it.
    EXPECT_EQ(FileBytes("127.0.0.1_guard.pw").at(1), 0);
    EXPECT_EQ(FileBytes("10.0.0.2_operator.pw").at(1), 1);
    EXPECT_EQ(FileBytes("127.0.0.1_operator.pw").at(25), 1);
}

TEST_F(LicensedToDlgTest, AnUnwritableFolderIsReportedAndTheRightsStillApply)
{
    // A plain file takes the name of the folder, so the folder cannot be created whatever
    // permissions the test runs with. The temporary stream is closed at the end of the statement,
    // before the dialog opens.
    std::ofstream(host.folder / "Right") << "not a folder";
    Run({0}, [&](CLicensedToDlg& dialog, HWND window) {
        ASSERT_TRUE(ToggleTreeCheck(ui, GetDlgItem(window, IDC_LICENSED_TREE), dialog.ItemOfRight(20)));
        ui.Click(GetDlgItem(window, IDOK));
    });
    // Stops here when no box appeared, since back() on an empty list is undefined.
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to write file");
    EXPECT_EQ(host.settings.rights.flags[20], 1);
    EXPECT_EQ(host.applied.size(), 1u);
}

TEST_F(LicensedToDlgTest, CancelChangesNeitherTheBufferNorTheFile)
{
    const INT_PTR result = Run({0, 21}, [&](CLicensedToDlg& dialog, HWND window) {
        // Clears a right that was granted; the flag checked below is still 1, so the click changed
        // the tree and not the settings.
        ASSERT_TRUE(ToggleTreeCheck(ui, GetDlgItem(window, IDC_LICENSED_TREE), dialog.ItemOfRight(21)));
        ui.Click(GetDlgItem(window, IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(host.settings.rights.flags[21], 1);
    EXPECT_TRUE(host.applied.empty());
    // The host creates only the outer folder, so finding no inner one means that saving was not
    // even begun.
    EXPECT_FALSE(std::filesystem::exists(host.folder / "Right"));
}
