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

// Gives each test a real main frame with a panel in it, a fake library behind the core context,
// and a session that drives mouse and keyboard.
class AppDialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.coreContext = &context;
        // The password dialog's test types this as the right old password; another text there
        // brings up the message box.
        app.loginPassword = L"pw";
        // Points the settings at the temporary folder, so that a test does not work on a
        // configuration file of the machine.
        app.settings.configPath = folder.Path() + L"VSoft_Config.ini";
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP));
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        // Stands for the main working dialog: a panel inside the frame, which owns the dialogs.
        panel = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24,
                                frame->GetSafeHwnd(), nullptr, nullptr, nullptr);
        // Message boxes are answered with OK, so none waits for a person; their texts can still be
        // read afterwards from MessageBoxes().
        ui.AnswerMessageBoxes(IDOK);
        ui.Pump();
    }
    void TearDown() override
    {
        // The application lets go of the frame before the window is destroyed, so it never points
        // to a dead one. The panel is a child window and goes with the frame.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        ui.Pump();
    }

    // The panel's rectangle in screen coordinates, which the dialogs are given when they are
    // opened.
    RECT Over() const
    {
        RECT r{};
        GetWindowRect(panel, &r);
        return r;
    }

    // The order of these members matters: the context is built on the fake, and the application
    // holds a pointer to the context. Members are destroyed in reverse, so each outlives what uses
    // it.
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
    // The click puts the focus in the panel; the keys that follow are then typed inside the frame
    // with no dialog open.
    ui.Click(panel);
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        ui.PressKey(key);
        ui.Pump();
        EXPECT_TRUE(IsWindowVisible(panel)) << "key " << key;
        EXPECT_TRUE(frame->IsWindowVisible()) << "key " << key;
    }
}

// What a favourites page does with its tree's label: a rename ended with a text is taken.
struct LabelEnds {
    std::vector<std::wstring> texts;  // "(cancelled)" for an end without a text
};
// The window procedure gets no object, so it finds the running test's record here. It must be set
// before a label edit can end.
LabelEnds* labelEnds = nullptr;

// A tree reports the end of a label edit to its parent. The text is null when the edit was
// cancelled; otherwise a nonzero answer makes the tree keep the new text, and zero would leave the
// old one.
LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_ENDLABELEDITW) {
        const auto* info = reinterpret_cast<NMTVDISPINFOW*>(lParam);
        labelEnds->texts.push_back(info->item.pszText != nullptr ? info->item.pszText : L"(cancelled)");
        return info->item.pszText != nullptr;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(AppDialogKeys, ALabelEditedInsideTheFrameTakesItsOwnEnterAndEscape)
{
    LabelEnds ends;
    labelEnds = &ends;
    WNDCLASSW page{};
    page.lpfnWndProc = &PageProc;
    page.lpszClassName = L"FavouritesPageStandIn";
    RegisterClassW(&page);
    HWND pageWindow = CreateWindowExW(0, L"FavouritesPageStandIn", L"", WS_CHILD | WS_VISIBLE, 10, 40, 300, 200,
                                      frame->GetSafeHwnd(), nullptr, nullptr, nullptr);
    // The tree is a direct child of the page so that its notifications arrive in PageProc. Without
    // TVS_EDITLABELS it would refuse to open an editor.
    HWND tree = CreateWindowExW(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, 0, 0, 300, 200, pageWindow,
                                nullptr, nullptr, nullptr);
    TVINSERTSTRUCTW insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(L"Car park east");
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ui.Pump();
    // Asks the tree itself for the item's text, so the tests see what was really kept and not only
    // what the notification said.
    auto label = [&] {
        wchar_t text[64]{};
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = text;
        query.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
        return std::wstring(text);
    };
    // The rows share one item and depend on their order: Escape comes first and must leave "Car
    // park east", then Enter changes it to "Car park west". Turned round, the Escape row would
    // find the wrong label.
    const struct {
        UINT key;
        const wchar_t* typed;
        const wchar_t* ended;
        const wchar_t* label;
    } cases[] = {
        {VK_ESCAPE, L"XYZ", L"(cancelled)", L"Car park east"},
        {VK_RETURN, L"Car park west", L"Car park west", L"Car park west"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ends.texts.clear();
        // The page's Rename: the label's editor opens with the focus.
        SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
        ui.Pump();
        // The tree has an editor control only while a label is being edited, so a handle here
        // means the edit has begun and zero after the key means it is over.
        HWND editor = reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0));
        ASSERT_TRUE(editor);
        // Selects the whole old label, so the typed text replaces it and is not added to it.
        ui.Chord({VK_CONTROL}, 'A');
        ui.Type(c.typed);
        ui.PressKey(c.key);
        ui.Pump();
        EXPECT_EQ(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0), 0) << "the key ended the edit";
        EXPECT_EQ(ends.texts, std::vector<std::wstring>{c.ended});
        EXPECT_EQ(label(), c.label);
        // A click elsewhere afterwards commits nothing.
        ui.Click(panel);
        ui.Pump();
        // The click takes the focus away, which would end an edit still open and add a second
        // entry. The count staying at one shows that the key had already finished it.
        EXPECT_EQ(ends.texts.size(), 1u);
        EXPECT_EQ(label(), c.label);
    }
    // The page goes while the record is still set, since PageProc follows the pointer without a
    // check; the record itself is a local of this test.
    DestroyWindow(pageWindow);
    labelEnds = nullptr;
}

TEST_F(AppDialogKeys, EscapeHidesTheLocalSettingsAndThePasswordDialogOverTheFrame)
{
    struct Case {
        const char* what;
        // Opens the dialog and only then reads its handle, so the loop can treat both dialogs
        // alike.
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
        // Puts the focus in one of the dialog's own edit fields, so Escape is typed in the dialog
        // and not in the panel beneath.
        ui.Click(ui.ControlOfClass(dialog, L"Edit"));
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
        EXPECT_FALSE(IsWindowVisible(dialog)) << "Escape closes " << c.what;
        // Escape must stop at the dialog: the panel below stays as it was.
        EXPECT_TRUE(IsWindowVisible(panel));
    }
}

TEST_F(AppDialogKeys, EnterInThePasswordDialogChangesThePasswordAsItsOkDoes)
{
    app.passwordDialog->Open(CWnd::FromHandle(panel), Over());
    HWND dialog = app.passwordDialog->GetSafeHwnd();
    ASSERT_TRUE(dialog);
    // The first round uses a wrong old password: the message box proves that Enter ran the check,
    // and the dialog is then filled in again without being reopened.
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"wrong");
    ui.Click(GetDlgItem(dialog, IDC_PASSWORD_OLD));
    ui.PressKey(VK_RETURN);
    ui.Pump();
    ASSERT_FALSE(ui.MessageBoxes().empty()) << "Enter checked the form";
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Old Password is wrong!");

    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"pw");
    // The new password and its copy get the same text, so with the right old password nothing in
    // the form stands against the change.
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_NEW), L"next");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_COPY), L"next");
    ui.Click(GetDlgItem(dialog, IDC_PASSWORD_COPY));
    ui.PressKey(VK_RETURN);
    ui.Pump();
    ASSERT_FALSE(corvex.posted.empty()) << "Enter sent the change";
    // The fake keeps the requests posted to it. The last one is checked by its command code alone,
    // not by the passwords it carries.
    EXPECT_EQ(corvex.posted.back().code, LOGIC_CMD_CHANGE_PASSWORD);
}
