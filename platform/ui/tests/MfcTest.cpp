// The MFC layer: message-map dispatch with MFC's handler signatures, reflection to controls,
// commands and notifications, data exchange, modal dialogs and run-time classes.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "gdi/Surface.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "win/Controls.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <filesystem>

using vela::automation::Session;

namespace {

// Runs MFC-style dialogs and a plain window from creation to destruction and checks message maps,
// reflection, data exchange, modal and modeless running, and screenshots. The fixture registers a
// template with an edit and three buttons under kMfcDialogId; CTestDlg is built on it and counts
// or stores what its handlers receive. Tests of a modal dialog register their Session watchers
// before DoModal, because that call returns only when the dialog has closed. The modeless tests
// create the dialog and drive it themselves with clicks, keys and Pump.
constexpr int kMfcDialogId = 9101;
constexpr int kReflecting = 201;
constexpr int kPlain = 202;
constexpr int kEdit = 203;
constexpr UINT WM_LOGIN_RESULT = WM_USER + 304;
constexpr int kNotifyCode = -2; // NM_CLICK

// A button that handles its own click. The notification goes to the parent, which reflects it back
// to the control before it looks in its own message map.
class CReflectingButton : public CWnd {
public:
    int reflectedClicks = 0;

protected:
    afx_msg void OnReflectedClick() { ++reflectedClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingButton::OnReflectedClick)
END_MESSAGE_MAP()

class CTestDlg : public CDialog {
    DECLARE_DYNAMIC(CTestDlg)
public:
    CTestDlg() : CDialog(static_cast<UINT>(kMfcDialogId)) {}
    CReflectingButton reflecting;
    CString name;
    int plainClicks = 0;
    // The dialog has a map entry for the reflecting button as well, so a count of zero proves that
    // the control's handler came first.
    int parentSawReflected = 0;
    std::vector<UINT_PTR> timers;
    WPARAM loginResult = 0;
    std::vector<UINT> rangeIds;
    int notifications = 0;
    bool initCalled = false;

protected:
    // Runs in both directions: from the members to the controls when the dialog starts, and back
    // again when OK is pressed.
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        // The first exchange subclasses the button, so its messages go to the member object from
        // then on.
        DDX_Control(dx, kReflecting, reflecting);
        DDX_Text(dx, kEdit, name);
        // Must directly follow the DDX_Text of the same field: when the check fails, the focus
        // goes back to the control that was exchanged last.
        DDV_MaxChars(dx, name, 8);
    }
    BOOL OnInitDialog() override
    {
        // The base class runs the first data exchange, so after this call the reflecting button is
        // attached and the edit holds the name.
        CDialog::OnInitDialog();
        initCalled = true;
        // TRUE lets the dialog manager give the focus to the first control with a tab stop, here
        // the edit.
        return TRUE;
    }
    afx_msg void OnPlain() { ++plainClicks; }
    afx_msg void OnReflectingAtParent() { ++parentSawReflected; }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { timers.push_back(nIDEvent); }
    afx_msg LRESULT OnLoginResult(WPARAM wParam, LPARAM) { loginResult = wParam; return 0; }
    afx_msg void OnRange(UINT id) { rangeIds.push_back(id); }
    // What is written to result travels back to the sender as the return value of WM_NOTIFY, so a
    // test can see the 1 given for the plain button.
    afx_msg void OnNotifyClick(NMHDR* header, LRESULT* result)
    {
        ++notifications;
        *result = header->idFrom == kPlain ? 1 : 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Links the class to CDialog in the chain of run-time classes that IsKindOf walks.
IMPLEMENT_DYNAMIC(CTestDlg, CDialog)

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_BN_CLICKED(kPlain, &CTestDlg::OnPlain)
    ON_BN_CLICKED(kReflecting, &CTestDlg::OnReflectingAtParent)
    ON_WM_TIMER()
    ON_MESSAGE(WM_LOGIN_RESULT, &CTestDlg::OnLoginResult)
    ON_COMMAND_RANGE(5000, 5009, &CTestDlg::OnRange)
    ON_NOTIFY(kNotifyCode, kPlain, &CTestDlg::OnNotifyClick)
END_MESSAGE_MAP()

class MfcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        DialogTemplate t;
        t.id = kMfcDialogId;
        t.caption = L"Mfc Test";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 240;
        t.cy = 120;
        t.items.push_back(DialogItemTemplate{L"Edit", kEdit, L"", 10, 10, 120, 22, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0});
        t.items.push_back(DialogItemTemplate{L"Button", kReflecting, L"Reflect", 10, 50, 80, 26, WS_VISIBLE | WS_TABSTOP, 0});
        t.items.push_back(DialogItemTemplate{L"Button", kPlain, L"Plain", 100, 50, 80, 26, WS_VISIBLE | WS_TABSTOP, 0});
        // As the default button, this is the one that Enter presses while the focus is in the
        // edit.
        t.items.push_back(DialogItemTemplate{L"Button", IDOK, L"OK", 150, 85, 80, 26, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0});
        RegisterDialogTemplate(t);
    }
    void TearDown() override
    {
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
    }
};

} // namespace

TEST_F(MfcTest, MessageMapDispatchesWithReflectionFirst)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kMfcDialogId));
    EXPECT_TRUE(dlg.initCalled);
    dlg.ShowWindow(SW_SHOW);
    // The permanent map holds only objects really attached to a window, so this finds the dialog
    // itself and not a temporary made for its handle.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    EXPECT_EQ(CWnd::FromHandle(dlg.GetDlgItem(kReflecting)->m_hWnd), &dlg.reflecting);
    // Controls the dialog does not subclass come back as temporaries of their own class, so the
    // usual typed casts of what GetDlgItem gives are casts to what the object is.
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(kEdit)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(kPlain)), nullptr);
    Session ui;
    ui.Pump();
    ui.Click(dlg.reflecting.m_hWnd);
    ui.Click(ui.Control(dlg.m_hWnd, kPlain));
    ui.Pump();
    // The reflecting control took its own click; the parent handled only the plain one.
    EXPECT_EQ(dlg.reflecting.reflectedClicks, 1);
    EXPECT_EQ(dlg.parentSawReflected, 0);
    EXPECT_EQ(dlg.plainClicks, 1);

    dlg.PostMessage(WM_LOGIN_RESULT, 5, 0);
    dlg.SetTimer(77, 100, nullptr);
    // One run covers both steps: the posted login result is taken along the way, and the 100 ms
    // timer has 500 ms to fire.
    ui.PumpUntil([&] { return !dlg.timers.empty(); }, 500);
    EXPECT_EQ(dlg.loginResult, 5u);
    ASSERT_FALSE(dlg.timers.empty());
    EXPECT_EQ(dlg.timers.front(), 77u);

    // 5003 lies in the range 5000 to 5009 and is recorded; 5010 is one past its end and is not.
    dlg.SendMessage(WM_COMMAND, 5003, 0);
    dlg.SendMessage(WM_COMMAND, 5010, 0);
    EXPECT_EQ(dlg.rangeIds, std::vector<UINT>{5003});

    // Built by hand as the button would send it: window, id and code. The code is negative but its
    // field is unsigned, hence the cast.
    NMHDR header{ui.Control(dlg.m_hWnd, kPlain), static_cast<UINT_PTR>(kPlain), static_cast<UINT>(kNotifyCode)};
    EXPECT_EQ(dlg.SendMessage(WM_NOTIFY, kPlain, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(dlg.notifications, 1);

    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CWnd)));
    // The button derives straight from CWnd, so it is not a dialog.
    EXPECT_FALSE(dlg.reflecting.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CTestDlg");
    dlg.DestroyWindow();
    // Destroying the window detaches the C++ objects, the dialog's and the subclassed button's, so
    // neither keeps a dead handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.reflecting.m_hWnd, nullptr);
}

TEST_F(MfcTest, DoModalExchangesDataAndValidatesBeforeClosing)
{
    Session ui;
    // Set by the first watcher and used by the second, which acts only on the box that the refused
    // Enter brings up.
    HWND edit = nullptr;
    ui.WhenWindowOpens(L"Mfc Test", [&](HWND dialog) {
        // Typing stops at the limit DDV_MaxChars gave the field; text set by the program does not.
        edit = ui.Control(dialog, kEdit);
        // 12 characters against a limit of 8.
        SetWindowTextW(edit, L"far too long");
        ui.PressKey(VK_RETURN); // refused: a message box, and the dialog stays
    });
    // The refusal's box: answer it, then shorten the text and press Enter again.
    ui.WhenWindowOpens(L"", [&](HWND box) {
        // The property marks message boxes. Without the check this watcher could also act on other
        // windows, such as the dialog itself.
        if (!GetPropW(box, L"#messagebox"))
            return;
        // The box has to be answered first; while it is open, Enter would not get to the dialog
        // behind it.
        ui.Click(ui.Control(box, IDOK));
        SetWindowTextW(edit, L"short");
        ui.PressKey(VK_RETURN);
    });
    CTestDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, CString(L"short"));
    // Exactly one box: the first Enter was refused, and the second passed the check with 5
    // characters.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Enter no more than 8 characters.");
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(MfcTest, EscapeCancelsWithoutExchangingData)
{
    Session ui;
    ui.WhenWindowOpens(L"Mfc Test", [&](HWND dialog) {
        ui.Click(ui.Control(dialog, kEdit));
        ui.Type(L"typed");
        ui.PressKey(VK_ESCAPE);
    });
    CTestDlg dlg;
    dlg.name = L"kept";
    // Escape ends the dialog without the exchange back to the members, so what was typed in the
    // edit is lost and the name stays as it was.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.name, CString(L"kept"));
}

// A dialog that shows itself while it starts (sized and placed first), run modally: the desktop is
// told it is modal from its first show, so a window manager never maps it as an ordinary window.
TEST_F(MfcTest, ADialogRunModallyIsModalFromItsFirstShowThoughItShowsItselfWhileItStarts)
{
    class CShowingDlg : public CTestDlg {
        BOOL OnInitDialog() override
        {
            // The base class first, so that the controls are set up by the time the dialog shows
            // itself.
            CTestDlg::OnInitDialog();
            ShowWindow(SW_SHOW);
            return TRUE;
        }
    };
    class RecordingBackend : public testsupport::QuietBackend {
    public:
        const char* Name() const override { return "recording"; }
        void WindowChanged(const vela::ui::TopLevelInfo& info) override { told.push_back(info); }
        std::vector<vela::ui::TopLevelInfo> told;
    };
    // SetBackend takes ownership; this pointer is kept only to read the list and holds until the
    // next SetBackend.
    auto* desktop = new RecordingBackend;
    vela::ui::SetBackend(std::unique_ptr<vela::ui::Backend>(desktop));
    Session ui;
    ui.WhenWindowOpens(L"Mfc Test", [&](HWND) { ui.PressKey(VK_ESCAPE); });
    CShowingDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    std::vector<bool> modalWhenShown;
    // Collects the modal flag from each report in which the dialog was visible, the first show
    // included.
    for (const vela::ui::TopLevelInfo& info : desktop->told)
        if (info.visible && info.title == L"Mfc Test")
            modalWhenShown.push_back(info.modal);
    // Replaces the recording backend, so its list must have been read before this.
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
    // Needed because an empty list would equal the empty expected one below, and the test would
    // pass without a single show.
    ASSERT_FALSE(modalWhenShown.empty());
    EXPECT_EQ(modalWhenShown, std::vector<bool>(modalWhenShown.size(), true));
}

TEST_F(MfcTest, ModelessDialogGetsKeysThroughThePreTranslationChainOfTheAutomationPump)
{
    // A panel that keeps Escape for itself and leaves Enter to the dialog manager.
    class CPanelDlg : public CTestDlg {
    public:
        int escapes = 0;
        int oks = 0;
        BOOL PreTranslateMessage(MSG* msg) override
        {
            // Returning TRUE stops the key here. Passed on, Escape would be taken by the dialog
            // manager as Cancel.
            if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
                ++escapes;
                return TRUE;
            }
            return CTestDlg::PreTranslateMessage(msg);
        }
        // Does not call the base class, so Enter is counted but the dialog stays open.
        void OnOK() override { ++oks; }
    };
    CPanelDlg panel;
    ASSERT_TRUE(panel.Create(kMfcDialogId));
    panel.ShowWindow(SW_SHOW);
    Session ui;
    ui.Click(ui.Control(panel.m_hWnd, kEdit));
    ui.Pump();
    // The walk up the parents starts at the focused window, so the keys below prove something only
    // if the edit has the focus.
    ASSERT_EQ(::GetFocus(), ui.Control(panel.m_hWnd, kEdit));

    // The key goes to the focused edit; the walk up to the dialog offers it there first.
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_EQ(panel.escapes, 1);
    EXPECT_TRUE(::IsWindow(panel.m_hWnd));
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_EQ(panel.oks, 1);
    // Enter went through the same function without being counted as an Escape.
    EXPECT_EQ(panel.escapes, 1);
    // The panel is a local object, so its window goes while the object that handles its messages
    // still exists.
    panel.DestroyWindow();
}

TEST_F(MfcTest, ScreenshotOfASmallWindowHoldsItsPixels)
{
    // Paints only the top left 20 by 10 pixels red. The rest of the window keeps the blue class
    // background, so a picture shows whether both erasing and painting were captured.
    struct Red {
        static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                RECT r{0, 0, 20, 10};
                HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
                FillRect(dc, &r, b);
                DeleteObject(b);
                EndPaint(h, &ps);
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        }
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Red::Proc;
    wc.lpszClassName = L"TestRedWindow";
    // Not deleted by the test: a background brush belongs to the class once that is registered.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"TestRedWindow", L"", WS_POPUP | WS_VISIBLE, 300, 200, 40, 30, nullptr, nullptr,
        nullptr, nullptr);
    Session ui;
    // The window has to be painted before the picture is taken.
    ui.Pump();
    const auto path = (std::filesystem::temp_directory_path() / "vela_window_shot.png").string();
    ASSERT_TRUE(ui.Screenshot(h, path));
    vela::ui::Surface shot;
    ASSERT_TRUE(vela::ui::ReadPng(path, shot));
    ASSERT_EQ(shot.Width(), 40);
    ASSERT_EQ(shot.Height(), 30);
    // Point 5,5 is inside the red rectangle; 30,20 is outside it and shows the background.
    EXPECT_EQ(vela::ui::ColorRefFromPixel(shot.At(5, 5)), RGB(255, 0, 0));
    EXPECT_EQ(vela::ui::ColorRefFromPixel(shot.At(30, 20)), RGB(0, 0, 255));
    // The whole screen holds the window at its place.
    const auto screenPath = (std::filesystem::temp_directory_path() / "vela_screen_shot.png").string();
    ASSERT_TRUE(ui.Screenshot(nullptr, screenPath));
    ASSERT_TRUE(vela::ui::ReadPng(screenPath, shot));
    EXPECT_EQ(shot.Width(), 1920);
    // The window stands at 300,200, so its pixel 5,5 is at 305,205 on the screen.
    EXPECT_EQ(vela::ui::ColorRefFromPixel(shot.At(305, 205)), RGB(255, 0, 0));
    std::filesystem::remove(path);
    std::filesystem::remove(screenPath);
    DestroyWindow(h);
}
