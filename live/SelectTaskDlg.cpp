/*
 * Builds a window of check boxes from an already loaded plan document and reports which ones were
 * ticked. CreateCheckBoxes replaces the boxes of the previous file, stacks the two groups and the
 * OK button from top to bottom and sizes the window around them. The boxes are kept in two maps
 * keyed by task and plan id, so GetCheckedIds can answer without going back to the document. OK
 * hides the window and calls the host, which can still read the ticks because the boxes live on
 * until the next build or the destructor.
 */
#include "live/SelectTaskDlg.h"

#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

constexpr int kPerRow = 5;
constexpr int kWindowWidth = 598;

}  // namespace

BEGIN_MESSAGE_MAP(CSelectTaskDlg, CDialog)
ON_BN_CLICKED(IDC_SELECT_OK, &CSelectTaskDlg::OnConfirm)
END_MESSAGE_MAP()

CSelectTaskDlg::CSelectTaskDlg() = default;

CSelectTaskDlg::~CSelectTaskDlg()
{
    // The boxes are children of this window, so they are taken down while it still exists.
    DestroyCheckBoxes();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSelectTaskDlg::Create(CWnd* owner, ISelectTaskHost* pickerHost)
{
    host = pickerHost;
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_SELECT_TASK_DIALOG, owner);
}

BOOL CSelectTaskDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    return TRUE;
}

BOOL CSelectTaskDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape are swallowed before the dialog's own key handling, so neither key reaches
    // OnOK or OnCancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// The caller owns the returned button. Null means that its window could not be created, and the
// object is then freed here.
CButton* CSelectTaskDlg::MakeBox(const char* name, int id, const CRect& rect)
{
    auto box = std::make_unique<CButton>();
    const CString caption(Utf8ToWide(FieldText(name, 64)).c_str());
    if (!box->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, rect, this, static_cast<UINT>(id)))
        return nullptr;
    box->SetFont(GetFont());
    return box.release();
}

void CSelectTaskDlg::DestroyCheckBoxes()
{
    for (auto* boxes : {&taskBoxes, &planBoxes}) {
        for (auto& [id, box] : *boxes)
            if (box->GetSafeHwnd() != nullptr)
                box->DestroyWindow();
        boxes->clear();
    }
}

void CSelectTaskDlg::CreateCheckBoxes()
{
    DestroyCheckBoxes();
    CWnd* taskHeading = GetDlgItem(IDC_SELECT_TASKS_HEADING);
    CWnd* planHeading = GetDlgItem(IDC_SELECT_PLANS_HEADING);
    CWnd* ok = GetDlgItem(IDC_SELECT_OK);
    CRect headingRect;
    taskHeading->GetWindowRect(&headingRect);
    const int w = headingRect.Width();
    const int h = headingRect.Height();
    taskHeading->SetWindowPos(nullptr, 10, 10, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);

    int n = 0;
    int lastBottom = -1;
    for (XMLTask* task = document.FirstTask(); task != nullptr; task = document.NextTask()) {
        // Box 7, for example, is the third of the second row: x = 25 + 115 * 2 = 255 and y = 10 +
        // h + 15 + 30 = h + 55. n grows only after a box was made, so a failed one leaves no gap.
        const CRect rect(CPoint(25 + 115 * (n % kPerRow), 10 + h + 15 + 30 * (n / kPerRow)), CSize(100, 15));
        if (CButton* box = MakeBox(task->name, IDC_SELECT_FIRST_TASK_BOX + n, rect)) {
            taskBoxes[static_cast<int>(task->id)].reset(box);
            lastBottom = rect.bottom;
            ++n;
        }
    }
    int y = 10;
    if (n > 0)
        y = lastBottom + 15;
    else
        taskHeading->ShowWindow(SW_HIDE);

    planHeading->SetWindowPos(nullptr, 10, y, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    y += h;
    int m = 0;
    for (XMLProject* project = document.FirstProject(); project != nullptr; project = document.NextProject()) {
        const CRect rect(CPoint(25 + 115 * (m % kPerRow), y + 15 + 30 * (m / kPerRow)), CSize(100, 15));
        if (CButton* box = MakeBox(project->name, IDC_SELECT_FIRST_PLAN_BOX + m, rect)) {
            planBoxes[static_cast<int>(project->id)].reset(box);
            lastBottom = rect.bottom;
            ++m;
        }
    }
    if (m > 0) {
        y = lastBottom + 15;
    } else {
        planHeading->ShowWindow(SW_HIDE);
        // Takes back the height of the hidden heading, so OK moves up to where the heading stood.
        y -= h;
    }

    CRect okRect;
    ok->GetWindowRect(&okRect);
    ok->SetWindowPos(nullptr, (kWindowWidth - okRect.Width()) / 2, y, okRect.Width(), okRect.Height(),
                     SWP_NOZORDER | SWP_SHOWWINDOW);
    // The client area holds the OK button and a margin below it; the caption comes on top.
    CRect window;
    CRect client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int height = y + okRect.Height() + 20 + (window.Height() - client.Height());
    CRect over(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // Without a live main view the window is centred on the primary screen.
    if (CWnd* view = host != nullptr ? host->MainView() : nullptr; view != nullptr && view->GetSafeHwnd() != nullptr)
        view->GetWindowRect(&over);
    SetWindowPos(&CWnd::wndTop, over.left + (over.Width() - kWindowWidth) / 2, over.top + (over.Height() - height) / 2,
                 kWindowWidth, height, SWP_SHOWWINDOW);
}

void CSelectTaskDlg::GetCheckedIds(std::vector<int>& ids, bool tasks)
{
    ids.clear();
    // The maps iterate by key, which is what makes the ids come out ascending.
    for (auto& [id, box] : tasks ? taskBoxes : planBoxes)
        if (box->GetSafeHwnd() != nullptr && box->GetCheck() == BST_CHECKED)
            ids.push_back(id);
}

void CSelectTaskDlg::OnConfirm()
{
    ShowWindow(SW_HIDE);
    if (host != nullptr)
        host->ImportSchemeItems();
}
