// Escape and Enter in the program: a panel inside the main frame never takes them (the frame
// does), while a dialog over the frame does what its own keys do: the local settings and the
// password dialog hide on Escape, and Enter saves or changes as their OK does.

#include "CoreContext.h"
#include "MainFrame.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCodes.h"
#include "users/LocalSetDlg.h"
#include "users/PasswordDlg.h"

#include "../../tests/FakeCorvex.h"
#include "../../tests/TempFolder.h"
#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/Controls.h"

#include <gtest/gtest.h>

using namespace vela::automation;

namespace {

class AppDialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.coreContext = &context;
        app.loginPassword = L"pw";
        app.settings.configPath = folder.Path() + L"VSoft_Config.ini";
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP));
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        // Stands for the main working dialog: a panel inside the frame, which owns the dialogs.
        panel = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24,
                                frame->GetSafeHwnd(), nullptr, nullptr, nullptr);
        ui.AnswerMessageBoxes(IDOK);
        ui.Pump();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        ui.Pump();
    }

    RECT Over() const
    {
        RECT r{};
        GetWindowRect(panel, &r);
        return r;
    }

    TempFolder folder;
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    CMainFrame* frame = nullptr;
    HWND panel = nullptr;
    Session ui;
};

}  // namespace

TEST_F(AppDialogKeys, APanelInsideTheFrameKeepsItsPlaceOnEscapeAndEnter)
{
    ui.Click(panel);
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        ui.PressKey(key);
        ui.Pump();
        EXPECT_TRUE(IsWindowVisible(panel)) << "key " << key;
        EXPECT_TRUE(frame->IsWindowVisible()) << "key " << key;
    }
}

TEST_F(AppDialogKeys, EscapeHidesTheLocalSettingsAndThePasswordDialogOverTheFrame)
{
    struct Case {
        const char* what;
        std::function<HWND()> open;
    };
    const Case cases[] = {
        {"the local settings",
         [&] {
             app.localSetDialog->Open(CWnd::FromHandle(panel), Over());
             return app.localSetDialog->GetSafeHwnd();
         }},
        {"the password dialog",
         [&] {
             app.passwordDialog->Open(CWnd::FromHandle(panel), Over());
             return app.passwordDialog->GetSafeHwnd();
         }},
    };
    for (const Case& c : cases) {
        HWND dialog = c.open();
        ASSERT_TRUE(dialog) << c.what;
        ui.Pump();
        ASSERT_TRUE(IsWindowVisible(dialog)) << c.what;
        ui.Click(ui.ControlOfClass(dialog, L"Edit"));
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
        EXPECT_FALSE(IsWindowVisible(dialog)) << "Escape closes " << c.what;
        EXPECT_TRUE(IsWindowVisible(panel));
    }
}

TEST_F(AppDialogKeys, EnterInThePasswordDialogChangesThePasswordAsItsOkDoes)
{
    app.passwordDialog->Open(CWnd::FromHandle(panel), Over());
    HWND dialog = app.passwordDialog->GetSafeHwnd();
    ASSERT_TRUE(dialog);
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"wrong");
    ui.Click(GetDlgItem(dialog, IDC_PASSWORD_OLD));
    ui.PressKey(VK_RETURN);
    ui.Pump();
    ASSERT_FALSE(ui.MessageBoxes().empty()) << "Enter checked the form";
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Old Password is wrong!");

    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"pw");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_NEW), L"next");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_COPY), L"next");
    ui.Click(GetDlgItem(dialog, IDC_PASSWORD_COPY));
    ui.PressKey(VK_RETURN);
    ui.Pump();
    ASSERT_FALSE(corvex.posted.empty()) << "Enter sent the change";
    EXPECT_EQ(corvex.posted.back().code, LOGIC_CMD_CHANGE_PASSWORD);
}
