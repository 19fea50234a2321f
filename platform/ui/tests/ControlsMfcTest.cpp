// MFC's control wrappers over the standard controls, in a dialog made from a template.

#include "ControlsTestSupport.h"

#include "mfc/Controls.h"
#include "mfc/Dialog.h"

using namespace vela::automation;

namespace {

// The template, the dialog's constructor and the DDX calls share these ids; a control id that
// differs between template and DDX leaves its wrapper without a window.
constexpr int kControlsDialogId = 9301;
constexpr int kOwnerButton = 301;
constexpr int kCombo = 302;
constexpr int kList = 303;
constexpr int kTree = 304;
constexpr int kSlider = 305;
constexpr int kDate = 306;

// Keeps the item state of each paint and fills the button with one flat colour, blue when pressed
// and green otherwise, so a test can check the state and the pixels separately.
class COwnerButton : public CButton {
public:
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        states.push_back(dis->itemState);
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 200, 0));
    }
};

// The wrapper members own no windows of their own at first; they are attached to the template's
// controls while the dialog is being created, and can be used only after Create has succeeded.
class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(static_cast<UINT>(kControlsDialogId)) {}
    COwnerButton button;
    CComboBox combo;
    CListCtrl list;
    CTreeCtrl tree;
    CSliderCtrl slider;
    CDateTimeCtrl date;
    int clicks = 0;

protected:
    // Runs during dialog initialisation, when DDX_Control attaches each member to the control with
    // its id. For the button this subclassing is also what lets the overridden DrawItem be
    // reached.
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kOwnerButton, button);
        DDX_Control(dx, kCombo, combo);
        DDX_Control(dx, kList, list);
        DDX_Control(dx, kTree, tree);
        DDX_Control(dx, kSlider, slider);
        DDX_Control(dx, kDate, date);
    }
    afx_msg void OnOwnerButton() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
    ON_BN_CLICKED(kOwnerButton, &CControlsDlg::OnOwnerButton)
END_MESSAGE_MAP()

class ControlsMfcTest : public ::testing::Test {
protected:
    // The template has to be registered before a test calls Create with its id.
    void SetUp() override
    {
        // The clock setting is not tied to the fixture object, so TearDown has to put the real
        // clock back or later tests would run on virtual time.
        PlatformClock::SetVirtual(0, 1000);
        DialogTemplate t;
        t.id = kControlsDialogId;
        t.caption = L"Wrappers";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 300;
        t.cy = 240;
        // BS_OWNERDRAW leaves the painting to WM_DRAWITEM, which goes to the parent and not to the
        // button.
        t.items.push_back(DialogItemTemplate{L"Button", kOwnerButton, L"Owner", 5, 5, 60, 16, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0});
        t.items.push_back(DialogItemTemplate{L"ComboBox", kCombo, L"", 80, 5, 80, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0});
        t.items.push_back(DialogItemTemplate{L"SysListView32", kList, L"", 5, 30, 150, 80, WS_VISIBLE | WS_BORDER | LVS_REPORT, 0});
        // TVS_CHECKBOXES is needed for the SetCheck and GetCheck calls on tree items.
        t.items.push_back(DialogItemTemplate{L"SysTreeView32", kTree, L"", 160, 30, 130, 100, WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES, 0});
        t.items.push_back(DialogItemTemplate{L"msctls_trackbar32", kSlider, L"", 5, 120, 150, 20, WS_VISIBLE, 0});
        t.items.push_back(DialogItemTemplate{L"SysDateTimePick32", kDate, L"", 5, 150, 90, 14, WS_VISIBLE, 0});
        RegisterDialogTemplate(t);
    }
    void TearDown() override
    {
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
    }
};

TEST_F(ControlsMfcTest, OwnerDrawnButtonDrawsItselfThroughTheParentsNotification)
{
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kControlsDialogId));
    // The template has no WS_VISIBLE, so without this call nothing would be painted and states
    // would stay empty.
    dlg.ShowWindow(SW_SHOW);
    Session ui;
    ui.Pump();
    ASSERT_FALSE(dlg.button.states.empty()) << "the dialog passes WM_DRAWITEM on to the button object";
    const POINT centre = Session::CentreOf(dlg.button.m_hWnd);
    // Press and release are posted separately, with a pump after each, so that the pressed look
    // can be examined in between. The click is counted only after the release.
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, centre);
    ui.Pump();
    EXPECT_TRUE(dlg.button.states.back() & ODS_SELECTED);
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(screen, centre.x, centre.y), RGB(0, 0, 255));
    DeleteDC(screen);
    vela::ui::PostMouseInput(WM_LBUTTONUP, centre);
    ui.Pump();
    screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr); // a copy of the screen as it is now
    EXPECT_EQ(GetPixel(screen, centre.x, centre.y), RGB(0, 200, 0));
    DeleteDC(screen);
    EXPECT_EQ(dlg.clicks, 1);
}

TEST_F(ControlsMfcTest, ListTreeComboSliderAndDateWrappersReadBackWhatTheyWrote)
{
    CControlsDlg dlg;
    // The dialog is created but not shown; the wrappers need a window to send messages to, not one
    // on the screen.
    ASSERT_TRUE(dlg.Create(kControlsDialogId));

    dlg.combo.AddString(L"One");
    dlg.combo.AddString(L"Two");
    dlg.combo.SetCurSel(1);
    CString text;
    dlg.combo.GetLBText(dlg.combo.GetCurSel(), text);
    EXPECT_EQ(text, CString(L"Two"));

    dlg.list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    dlg.list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80);
    dlg.list.InsertColumn(1, L"State", LVCFMT_LEFT, 60);
    // Rows 0 to 3 read off, on, off, on and carry 100 to 103, so row 3 has the text "on" and row 2
    // the data 102.
    for (int i = 0; i < 4; ++i) {
        const int row = dlg.list.InsertItem(i, L"row");
        dlg.list.SetItemText(row, 1, i % 2 ? L"on" : L"off");
        dlg.list.SetItemData(row, static_cast<DWORD_PTR>(100 + i));
    }
    // The list was made without LVS_SINGLESEL, so selecting row 3 leaves row 1 selected.
    dlg.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem moves p on and leaves it null after the last selected row, so the loop
    // has no step of its own.
    for (POSITION p = dlg.list.GetFirstSelectedItemPosition(); p;)
        selected.push_back(dlg.list.GetNextSelectedItem(p));
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(dlg.list.GetItemText(3, 1), CString(L"on"));
    EXPECT_EQ(dlg.list.GetItemData(2), 102u);
    dlg.list.SetCheck(2);
    EXPECT_TRUE(dlg.list.GetCheck(2));
    EXPECT_FALSE(dlg.list.GetCheck(1));
    EXPECT_EQ(dlg.list.GetHeaderCtrl()->GetItemCount(), 2);

    HTREEITEM root = dlg.tree.InsertItem(L"Site");
    HTREEITEM a = dlg.tree.InsertItem(L"Camera A", root);
    HTREEITEM b = dlg.tree.InsertItem(L"Camera B", root);
    dlg.tree.SetItemData(b, 42);
    // The parent must be expanded before the rectangle of Camera B is asked for, as an item inside
    // a collapsed branch has none.
    dlg.tree.Expand(root, TVE_EXPAND);
    EXPECT_EQ(dlg.tree.GetChildItem(root), a);
    EXPECT_EQ(dlg.tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(dlg.tree.GetItemText(b), CString(L"Camera B"));
    EXPECT_EQ(dlg.tree.GetItemData(b), 42u);
    EXPECT_TRUE(dlg.tree.ItemHasChildren(root));
    dlg.tree.SetCheck(a);
    EXPECT_TRUE(dlg.tree.GetCheck(a));
    CRect r;
    // TRUE limits the rectangle to the label, so its centre must hit the text and not the indent,
    // button or check box.
    ASSERT_TRUE(dlg.tree.GetItemRect(b, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(dlg.tree.HitTest(r.CenterPoint(), &flags), b);
    EXPECT_TRUE(flags & TVHT_ONITEMLABEL);

    dlg.slider.SetRange(0, 10, TRUE);
    dlg.slider.SetPos(7);
    EXPECT_EQ(dlg.slider.GetPos(), 7);
    // A position beyond the range is cut to its upper end, 70 to 10.
    dlg.slider.SetPos(70);
    EXPECT_EQ(dlg.slider.GetPos(), 10);

    // The third field is the day of the week, so the day is the 31: 31 December 2023, 22:15.
    SYSTEMTIME st{2023, 12, 0, 31, 22, 15, 0, 0};
    ASSERT_TRUE(dlg.date.SetTime(&st));
    CTime read;
    ASSERT_EQ(dlg.date.GetTime(read), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(read.GetYear(), 2023);
    EXPECT_EQ(read.GetDay(), 31);

    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&dlg));
    // The slider's window identifies the tool, so GetText finds the text again through the same
    // window.
    EXPECT_TRUE(tip.AddTool(&dlg.slider, L"Brightness"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.GetText(text, &dlg.slider);
    EXPECT_EQ(text, CString(L"Brightness"));
    tip.DestroyWindow();
}

} // namespace
