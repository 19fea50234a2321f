/*
 * Shows a five-column list to which the operator appends blank target rows. Create registers the
 * resources and makes the window, and OnInitDialog adds the columns once its base call has run
 * DoDataExchange and attached the list. OnAdd then works on the list directly, which is the sole
 * holder of the rows. OnQuit goes through WM_CLOSE, so OnClose is the one place that hides the
 * window.
 */
#include "alarm/engine/dialogs/AlarmOutDlg.h"

#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"

namespace {

// The values are list column indices and also index kOutTitles and kOutWidths, so the three must
// keep the same order.
enum OutColumn { kOutColNumber, kOutColAddress, kOutColPort, kOutColKind, kOutColCount, kOutColumnCount };

constexpr const wchar_t* kOutTitles[kOutColumnCount] = {L"NO.", L"LocationIP", L"LocationPort", L"AlarmOutType",
                                                        L"LocationNum"};
constexpr int kOutWidths[kOutColumnCount] = {40, 100, 100, 100, 100};

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmOutDlg, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_BN_CLICKED(IDC_ALARMOUT_ADD, &CAlarmOutDlg::OnAdd)
ON_BN_CLICKED(IDC_ALARMOUT_DELETE, &CAlarmOutDlg::OnDelete)
ON_BN_CLICKED(IDC_ALARMOUT_SAVE, &CAlarmOutDlg::OnSave)
ON_BN_CLICKED(IDC_ALARMOUT_QUIT, &CAlarmOutDlg::OnQuit)
END_MESSAGE_MAP()

CAlarmOutDlg::CAlarmOutDlg() = default;

CAlarmOutDlg::~CAlarmOutDlg()
{
    // The window goes while the list member attached to it still exists.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CAlarmOutDlg::Create(CWnd* parent)
{
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_ALARM_OUT, parent);
}

void CAlarmOutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARMOUT_LIST, list);
}

BOOL CAlarmOutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetHeaderColors(kDialogListHeaderColour, list.headerTextColor);
    for (int c = 0; c < kOutColumnCount; ++c)
        list.InsertColumn(c, TranslateSkinText(kOutTitles[c]), LVCFMT_CENTER, kOutWidths[c]);
    list.header.SetItemsOwnerDraw();
    return TRUE;
}

BOOL CAlarmOutDlg::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CAlarmOutDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive during creation, before DoDataExchange has attached the list.
    if (list.GetSafeHwnd() == nullptr)
        return;
    CRect window;
    GetWindowRect(&window);
    // The size comes from the whole window, frame included: 600 by 400 gives a list of 590 by 300.
    list.SetWindowPos(nullptr, 0, 0, window.Width() - 10, window.Height() - 100, SWP_NOMOVE | SWP_NOZORDER);
}

void CAlarmOutDlg::OnAdd()
{
    const int row = list.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    list.InsertItem(row, number);
    list.SetEditCell(row, kOutColAddress, L"", 0);
    list.SetEditCell(row, kOutColPort, L"", 0);
    const CString texts[2] = {TranslateSkinText(L"MsgOut"), TranslateSkinText(L"TalkOut")};
    // Paired with texts by index: MsgOut is 0, TalkOut is 1.
    const int values[2] = {0, 1};
    list.SetComboCell(row, texts, values, 0);
    list.SetEditCell(row, kOutColCount, L"", 0);
}

void CAlarmOutDlg::OnDelete()
{}

void CAlarmOutDlg::OnSave()
{}

void CAlarmOutDlg::OnQuit()
{
    PostMessage(WM_CLOSE);
}

// Quit and the close box hide the list: nothing else would ever take it away again.
void CAlarmOutDlg::OnClose()
{
    ShowWindow(SW_HIDE);
}
