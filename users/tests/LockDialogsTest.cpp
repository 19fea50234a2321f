/*
 * Runs the unlock dialog and the password dialog in real windows and checks their prompts, message
 * boxes and results against what reaches their host. One in-memory host stands behind both: it
 * hands out settings and the login password, records calls and gives the answers a test has
 * chosen. The unlock dialog is modal, so its entries are typed by a window watcher that has to be
 * registered before the dialog starts. The password dialog is modeless, so a test can fill it in
 * and then play the library's late answer itself.
 */
#include "users/LockCode.h"
#include "users/PasswordDlg.h"
#include "users/UnLockDlg.h"

#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Controls.h"
#include "win/Utf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

using namespace vela::automation;

namespace {

class LockTestHost : public ILockHost {
public:
    LockTestHost()
    {
        // The process id keeps test programs that run side by side apart, and the counter keeps
        // the hosts of one program apart: the second host of process 4711 gets "lock-4711-2".
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("lock-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
        settings.configPath = CString((folder / "VSoft_Config.ini").wstring().c_str());
        settings.userLevel = 0;
        loginPassword = L"secret";
    }
    ~LockTestHost() { std::filesystem::remove_all(folder); }

    std::wstring TranslateText(const wchar_t* key) override { return key; }
    std::wstring ProgramFolder() override { return programFolder; }
    LocalSettings& Settings() override { return settings; }
    CString& LoginPassword() override { return loginPassword; }
    bool LockCodeMode() override { return lockCodeMode; }
    void SetUnlockWindow(HWND window) override { unlockWindow = window; }
    void ScreenUnlocked() override { ++unlocked; }
    void UnlockCancelled() override { ++cancelled; }
    int ModifyUserPassword(const char* oldPassword, const char* newPassword) override
    {
        modified.push_back(std::string(oldPassword) + "->" + newPassword);
        return platformResult;
    }
    // The command is noted even when the answer is false. False stands for a missing library, and
    // the password dialog then finishes from the platform's result without waiting.
    bool PostLogicCommand(const LogicCommand& command) override
    {
        posted.push_back(command);
        return hasCorvex;
    }
    // Reads the code back from the file itself, past the copy in settings. A missing key gives
    // "-", which can't be mistaken for a code stored as empty text.
    CString StoredLicense()
    {
        wchar_t value[256] = {};
        GetPrivateProfileStringW(L"Ex", L"License", L"-", value, 256, settings.configPath);
        return CString(value);
    }

    std::filesystem::path folder;
    // The built program folder, whose "Interface" holds the dialog's skin.
    std::wstring programFolder = VELA_PROGRAM_DIR L"/";
    LocalSettings settings;
    CString loginPassword;
    bool lockCodeMode = false;
    HWND unlockWindow = nullptr;
    int unlocked = 0;
    int cancelled = 0;
    int platformResult = 0;
    bool hasCorvex = true;
    std::vector<std::string> modified;
    std::vector<LogicCommand> posted;
};

// The offset counts bytes from the start of the record and must point at text inside it that ends
// in a zero byte, because the string is read up to there.
std::string TextAt(const LogicCommand& record, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(&record) + offset);
}

// The unlock dialog runs once per list of entries: each entry is typed and confirmed with Enter
// or "Ok" (or, for "<cancel>", given up); the prompt is read after each.
class UnLockDlgTest : public ::testing::Test {
protected:
    struct Run {
        INT_PTR result = 0;
        // Starts with the prompt seen before any entry, then gets one for each entry that leaves
        // the dialog open. An accepted entry and "<cancel>" add nothing, while "<esc>" adds
        // "<open>" or "<closed>".
        std::vector<std::wstring> prompts;
    };
    // DoModal returns when the dialog has ended, so the typing is done by the watcher's action,
    // which runs while DoModal is still at work and fills run through a reference.
    Run Play(const std::vector<std::wstring>& entries, const char* picture = nullptr, bool withEnter = false)
    {
        Run run;
        CUnLockDlg dialog(host);
        const int watcher = ui.WhenWindowOpens(L"UnLock", [&](HWND window) {
            // The dialog ends when this action returns: until then its window is still there.
            bool ended = false;
            ui.Pump();
            if (inspect)
                inspect(window);
            EXPECT_EQ(host.unlockWindow, window);
            run.prompts.push_back(ReadText(GetDlgItem(window, IDC_UNLOCK_PROMPT)));
            for (const std::wstring& entry : entries) {
                if (entry == L"<cancel>") {
                    ui.Click(GetDlgItem(window, IDC_UNLOCK_CANCEL));
                    ended = true;
                    break;
                }
                if (entry == L"<esc>") {
                    const int cancelledBefore = host.cancelled;
                    ui.PressKey(VK_ESCAPE);
                    ui.Pump();
                    run.prompts.push_back(host.cancelled == cancelledBefore ? L"<open>" : L"<closed>");
                    continue;
                }
                SetEditText(ui, GetDlgItem(window, IDC_UNLOCK_EDIT), entry);
                if (picture != nullptr)
                    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
                        EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/" + picture));
                    }
                if (withEnter) {
                    SetFocus(GetDlgItem(window, IDC_UNLOCK_EDIT));
                    ui.PressKey(VK_RETURN);
                } else {
                    ui.Click(GetDlgItem(window, IDC_UNLOCK_OK));
                }
                ui.Pump();
                // A dialog that closed with OK has emptied nothing.
                if (!ReadText(GetDlgItem(window, IDC_UNLOCK_EDIT)).empty()) {
                    ended = true;
                    break;
                }
                run.prompts.push_back(ReadText(GetDlgItem(window, IDC_UNLOCK_PROMPT)));
            }
            // When the entries run out with the dialog still open, Cancel ends it with IDCANCEL.
            // Without this DoModal would go on waiting and the test would hang.
            if (!ended)
                ui.Click(GetDlgItem(window, IDC_UNLOCK_CANCEL));
            // The pumps above may have taken the wake-up of the modal loop that ending posts.
            PostMessageW(window, WM_NULL, 0, 0);
        });
        run.result = dialog.DoModal();
        // The action refers to locals of this call, so it has to be gone before Play returns and
        // another dialog opens.
        ui.RemoveWatcher(watcher);
        EXPECT_EQ(host.unlockWindow, nullptr);
        return run;
    }

    LockTestHost host;
    Session ui;
    // Looks at the dialog's window once it is shown.
    std::function<void(HWND)> inspect;
};

}  // namespace

// With its skin and the program's skin pictures the dialog wears the skin: skinned buttons and
// texts in the template's places, and the same answers as the plain dialog.
TEST_F(UnLockDlgTest, TheSkinnedDialogAnswersAsThePlainOne)
{
    // The skin services outlive this test, so the last line puts back empty ones for the tests
    // that expect the plain dialog. The checks in between are EXPECTs, which carry on after a
    // failure and so reach it.
    InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
    int looked = 0;
    inspect = [&](HWND window) {
        ++looked;
        RECT own{};
        GetWindowRect(window, &own);
        EXPECT_EQ(own.right - own.left, 244);
        EXPECT_EQ(own.bottom - own.top, 124);
        // FromHandlePermanent finds a window when a C++ object is attached to it. A plain template
        // button gives null, so the cast proves that the skinned class has taken over.
        EXPECT_NE(dynamic_cast<CxSkinButton*>(CWnd::FromHandlePermanent(GetDlgItem(window, IDC_UNLOCK_OK))), nullptr);
        EXPECT_NE(dynamic_cast<CStaticEx*>(CWnd::FromHandlePermanent(GetDlgItem(window, IDC_UNLOCK_PROMPT))), nullptr);
        EXPECT_NE(GetDlgItem(window, IDC_UNLOCK_EDIT), nullptr);
        // The skin's magenta corners are cut out of the window, not shown.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(window, region), ERROR);
        EXPECT_FALSE(PtInRegion(region, 0, 0));
        EXPECT_TRUE(PtInRegion(region, 122, 62));
        DeleteObject(region);
    };
    Run wrong = Play({L"guess", L"<cancel>"}, "unlock-skinned.png");
    EXPECT_EQ(wrong.prompts, (std::vector<std::wstring>{L"TextOutPassword", L"PasswordWrong"}));
    Run right = Play({L"secret"}, nullptr, true);
    EXPECT_EQ(right.result, IDOK);
    EXPECT_EQ(looked, 2);
    InstallSkinServices(SkinServices{});
}

TEST_F(UnLockDlgTest, PasswordModeUnlocksOnlyWithTheLoginPassword)
{
    Run wrong = Play({L"guess", L"<esc>", L"<cancel>"}, "unlock-password.png", true);
    EXPECT_EQ(wrong.result, IDCANCEL);
    EXPECT_EQ(wrong.prompts, (std::vector<std::wstring>{L"TextOutPassword", L"PasswordWrong", L"<open>"}));
    EXPECT_EQ(host.unlocked, 0);
    EXPECT_EQ(host.cancelled, 1);

    Run right = Play({L"secret"});
    EXPECT_EQ(right.result, IDOK);
    EXPECT_EQ(host.unlocked, 1);
}

TEST_F(UnLockDlgTest, LockCodeModeFollowsItsStates)
{
    host.lockCodeMode = true;
    struct Case {
        const char* what;
        int level;
        CString stored;
        std::vector<std::wstring> entries;
        INT_PTR result;
        std::vector<std::wstring> prompts;  // after the first, TextOutLicense
    };
    // Level and stored code decide each case. With level 0 and no code, "one" asks for a
    // confirmation, "two" is refused but leaves "one" waiting, and the second "one" sets the code.
    // At level 2 with no code both entries are refused. Keep the last case last: the checks after
    // the loop read the code it sets.
    const Case cases[] = {
        {"a code confirms", 1, HashLockCode(L"abc"), {L"abc"}, IDOK, {}},
        {"a wrong code", 1, HashLockCode(L"abc"), {L"abd"}, IDCANCEL, {L"PasswordWrong"}},
        {"an old code of digit pairs", 2, L"616263", {L"abc"}, IDOK, {}},
        {"a first code may not be empty", 0, L"", {L""}, IDCANCEL, {L"License can\x2018t empty"}},
        {"a kind that may not set the code", 2, L"", {L"one", L"one"}, IDCANCEL, {L"PasswordWrong", L"PasswordWrong"}},
        {"a malformed value matches nothing", 0, L"zz", {L"zz"}, IDCANCEL, {L"PasswordWrong"}},
        {"a mismatch keeps waiting, the match sets the code",
         0,
         L"",
         {L"one", L"two", L"one"},
         IDOK,
         {L"ConfirmLicense", L"PasswordWrong"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings.userLevel = c.level;
        host.settings.lockCode = c.stored;
        Run run = Play(c.entries);
        EXPECT_EQ(run.result, c.result);
        std::vector<std::wstring> expected{L"TextOutLicense"};
        expected.insert(expected.end(), c.prompts.begin(), c.prompts.end());
        EXPECT_EQ(run.prompts, expected);
    }
    // The code set by the typed pair is kept hashed, in memory and in the file at once.
    EXPECT_EQ(host.StoredLicense(), host.settings.lockCode);
    EXPECT_TRUE(LockCodeMatches(host.settings.lockCode, L"one"));
    EXPECT_EQ(host.settings.lockCode.Find(L"one"), -1);
}

TEST_F(UnLockDlgTest, ANewDialogForgetsAHalfSetCode)
{
    host.lockCodeMode = true;
    // The first half of the pair lives in the dialog object, and Play makes a new one each time.
    // "second" is therefore asked for a confirmation; had "first" been kept, it would be refused
    // as a mismatch.
    Play({L"first", L"<cancel>"}, "unlock-license.png");
    Run again = Play({L"second"});
    EXPECT_EQ(again.prompts, (std::vector<std::wstring>{L"TextOutLicense", L"ConfirmLicense"}));
    EXPECT_TRUE(host.settings.lockCode.IsEmpty());
}

TEST(PasswordCommand, CarriesTheResultAndBothPasswordsCutAtACharacterBoundary)
{
    struct Case {
        int platform;
        int mapped;
    };
    // The results -9, -6 and -5 are translated, the last two to the same code, while -1 and 0 pass
    // through unchanged.
    for (const Case c : {Case{-9, static_cast<int>(0x81000014)}, Case{-6, static_cast<int>(0x81000004)},
                         Case{-5, static_cast<int>(0x81000004)}, Case{-1, -1}, Case{0, 0}})
        EXPECT_EQ(MapModifyPasswordResult(c.platform), c.mapped) << c.platform;

    // The old password's place runs from byte 48 to 304, which is 256 bytes with the end mark. In
    // UTF-8 its last letter takes two bytes, so 254 + 2 leaves no room for the mark, and the whole
    // letter is dropped instead of being split. The new password ends in a three-byte character
    // that is dropped in the same way.
    const CString oldText = CString(std::wstring(254, L'a').c_str()) + L"\x00E9";
    const CString newText = CString(std::wstring(1533, L'b').c_str()) + L"\x4E2D";
    const LogicCommand record = MakePasswordCommand(-1, oldText, newText);
    EXPECT_EQ(record.code, 408);
    EXPECT_EQ(record.value, -1);
    EXPECT_EQ(TextAt(record, 48), std::string(254, 'a'));
    EXPECT_EQ(TextAt(record, 304), std::string(1533, 'b'));
    const LogicCommand small = MakePasswordCommand(0, L"old", L"");
    EXPECT_EQ(TextAt(small, 48), "old");
    EXPECT_EQ(TextAt(small, 304), "");
}

namespace {

class PasswordDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything is entered: a message box waits for an answer, and the test would
        // stand still at the first one.
        ui.AnswerMessageBoxes(IDOK);
        dialog.Open(nullptr, RECT{0, 0, 1024, 768});
        ui.Pump();
    }
    void TearDown() override { dialog.DestroyWindow(); }
    HWND Control(int id) { return GetDlgItem(dialog.GetSafeHwnd(), id); }
    void Enter(const std::wstring& oldText, const std::wstring& newText, const std::wstring& copyText)
    {
        SetEditText(ui, Control(IDC_PASSWORD_OLD), oldText);
        SetEditText(ui, Control(IDC_PASSWORD_NEW), newText);
        SetEditText(ui, Control(IDC_PASSWORD_COPY), copyText);
        PressButton(ui, Control(IDC_PASSWORD_OK));
        ui.Pump();
    }
    // The session keeps the boxes of the whole test, so an earlier box with the same text can
    // satisfy a check again. Compare the number of boxes where it matters that no new one
    // appeared.
    std::wstring LastMessage() const
    {
        return ui.MessageBoxes().empty() ? std::wstring() : ui.MessageBoxes().back().text;
    }

    LockTestHost host;
    CPasswordDlg dialog{host};
    Session ui;
};

}  // namespace

TEST_F(PasswordDlgTest, ChecksComeInOrderAndKeepWhatIsStillRight)
{
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(dialog.GetSafeHwnd(), std::string(folder) + "/password.png"));
    }
    EXPECT_EQ(ReadText(dialog.GetSafeHwnd()), L"Login Password Config");
    // This entry is wrong twice over, with a bad old password and a copy that differs; the old
    // password is the one reported.
    Enter(L"wrong", L"new", L"other");
    EXPECT_EQ(LastMessage(), L"Old Password is wrong!");
    EXPECT_EQ(ReadText(Control(IDC_PASSWORD_OLD)), L"");
    EXPECT_EQ(GetFocus(), Control(IDC_PASSWORD_OLD));

    Enter(L"secret", L"new", L"other");
    EXPECT_EQ(LastMessage(), L"New Password is wrong!");
    EXPECT_EQ(ReadText(Control(IDC_PASSWORD_OLD)), L"secret");
    EXPECT_EQ(ReadText(Control(IDC_PASSWORD_NEW)), L"");
    EXPECT_EQ(GetFocus(), Control(IDC_PASSWORD_NEW));
    EXPECT_TRUE(host.modified.empty());
}

TEST_F(PasswordDlgTest, ALoginPasswordChangeWaitsForTheLibrarysAnswer)
{
    Enter(L"secret", L"fresh", L"fresh");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.modified, std::vector<std::string>{"secret->fresh"});
    EXPECT_EQ(host.posted[0].code, 408);
    EXPECT_EQ(TextAt(host.posted[0], 304), "fresh");
    // The platform has been called by now, but the library's answer is still out. Until it comes,
    // OK stays disabled and the host keeps the old login password. A failure code frees the button
    // again, and 0 takes over the new password.
    EXPECT_TRUE(dialog.WaitingForResult());
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_PASSWORD_OK)));
    EXPECT_EQ(host.loginPassword, L"secret");

    dialog.OnModifyResult(0x81000014);
    EXPECT_EQ(LastMessage(), L"Modify Password Failed!");
    EXPECT_EQ(host.loginPassword, L"secret");
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_PASSWORD_OK)));

    Enter(L"secret", L"fresh", L"fresh");
    dialog.OnModifyResult(0);
    EXPECT_EQ(LastMessage(), L"Modify Password Success!");
    EXPECT_EQ(host.loginPassword, L"fresh");
    EXPECT_FALSE(dialog.IsWindowVisible());

    // An answer nobody waits for changes nothing.
    const std::size_t boxes = ui.MessageBoxes().size();
    dialog.OnModifyResult(0);
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);
}

TEST_F(PasswordDlgTest, WithoutTheLibraryThePlatformsResultFinishesTheChange)
{
    // The host now turns the command down, so the platform's own result decides at once and
    // OnModifyResult isn't needed. An empty new password is accepted here, unlike an empty lock
    // code.
    host.hasCorvex = false;
    host.platformResult = -9;
    Enter(L"secret", L"", L"");
    EXPECT_EQ(LastMessage(), L"Modify Password Failed!");
    EXPECT_EQ(host.modified, std::vector<std::string>{"secret->"});
    host.platformResult = 0;
    Enter(L"secret", L"", L"");
    EXPECT_EQ(LastMessage(), L"Modify Password Success!");
    EXPECT_EQ(host.loginPassword, L"");
}

TEST_F(PasswordDlgTest, LockCodeModeChangesTheCodeOnlyForAConfirmedKindOne)
{
    host.settings.lockCode = HashLockCode(L"abc");
    // With allRights set, userLevel picks the form: 2 still shows the login password and 1 the
    // lock code. ResetForm is called after each change so that the form is chosen anew.
    host.settings.allRights = true;
    host.settings.userLevel = 2;
    dialog.ResetForm();
    EXPECT_EQ(ReadText(dialog.GetSafeHwnd()), L"Login Password Config");

    host.settings.userLevel = 1;
    dialog.ResetForm();
    EXPECT_EQ(ReadText(dialog.GetSafeHwnd()), L"License Password Config");
    Enter(L"abc", L"", L"");
    EXPECT_EQ(LastMessage(), L"New Password can not empty!");
    Enter(L"abc", L"\x4E2D\x6587", L"\x4E2D\x6587");
    EXPECT_EQ(LastMessage(), L"Modify Password Success!");
    EXPECT_TRUE(LockCodeMatches(host.settings.lockCode, L"\x4E2D\x6587"));
    EXPECT_EQ(host.StoredLicense(), host.settings.lockCode);
    EXPECT_TRUE(host.posted.empty());
}
