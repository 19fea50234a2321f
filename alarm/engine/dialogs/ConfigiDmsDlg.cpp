/*
 * Lists alarm kinds with a check box each and hands the ticked ones back to the dialog that asked
 * for them. ShowTaskChoices or ShowRelateChoices comes first: it sets the mode, notes what the
 * request is about (a row, or an id and a channel) and fills the rows. OnConfirm then reads the
 * boxes and calls the owner that fits the mode. Confirming and discarding only hide the window, so
 * mode, request and rows stay as they are until the next request.
 */
#include "alarm/engine/dialogs/ConfigiDmsDlg.h"

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "corvex/iDmsAlarmKinds.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"

namespace {

constexpr int kChoiceColumn = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CConfigiDmsDlg, CDialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_IDMS_OK, &CConfigiDmsDlg::OnConfirm)
ON_BN_CLICKED(IDC_IDMS_CANCEL, &CConfigiDmsDlg::OnDiscard)
END_MESSAGE_MAP()

BOOL CConfigiDmsDlg::Create(CWnd* parent, CConfigAlarmDlg* task, CRelateAlarmDlg* relate)
{
    taskOwner = task;
    relateOwner = relate;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_CONFIG_IDMS, parent);
}

void CConfigiDmsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_IDMS_LIST, list);
}

BOOL CConfigiDmsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetHeaderColors(kDialogListHeaderColour, list.headerTextColor);
    list.InsertColumn(0, TranslateSkinText(L"AlarmType"), LVCFMT_CENTER, 100);
    list.InsertColumn(1, TranslateSkinText(L"choice"), LVCFMT_CENTER, 100);
    list.header.SetItemsOwnerDraw();
    list.listStyle = 4;
    return TRUE;
}

void CConfigiDmsDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is still being created, before DoDataExchange has bound
    // the list. The list gets a fixed 232 by 145, whatever cx and cy are.
    if (list.GetSafeHwnd() != nullptr)
        list.SetWindowPos(nullptr, 0, 0, 232, 145, SWP_NOMOVE | SWP_NOZORDER);
}

void CConfigiDmsDlg::FillRows(int count, const char* choices, bool relate)
{
    list.DeleteAllRows();
    for (int row = 0; row < count; ++row) {
        // Relation mode has one extra row on top, so row 0 gives kind -1 (Disconnect) and row 3
        // gives kind 2. In task mode row and kind are equal.
        const int kind = relate ? row - 1 : row;
        const CString name =
            kind < 0 ? TranslateSkinText(L"Disconnect") : TranslateSkinText(iDmsAlarmKeyByIndex(kind));
        list.InsertItem(row, name);
        // The bytes are indexed by row, not by kind: in relation mode byte 0 belongs to
        // Disconnect. A null pointer leaves every box clear.
        const bool chosen = choices != nullptr && choices[row] != 0;
        list.SetCheckCell(row, kChoiceColumn, chosen ? 1 : 0);
        list.SetCheckCellEnabled(row, kChoiceColumn, relate && chosen ? 0 : 1);
    }
}

void CConfigiDmsDlg::ShowTaskChoices(const char* choices, int row)
{
    mode = IDMS_CHOOSER_TASK;
    ownerRow = row;
    FillRows(IDMS_ALARM_TYPES, choices, false);
}

void CConfigiDmsDlg::ShowRelateChoices(const char* choices, const char* id, int idmsChannel)
{
    mode = IDMS_CHOOSER_RELATE;
    // Kept as a string of its own, because OnConfirm needs the id after this call has returned.
    idmsId = std::string(FieldText(id != nullptr ? id : "", 31));
    channel = idmsChannel;
    FillRows(IDMS_ALARM_TYPES + 1, choices, true);
}

std::vector<char> CConfigiDmsDlg::ReadChoices()
{
    std::vector<char> bytes;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        tagRowCellValues values{};
        list.GetRowCellValues(row, &values);
        bytes.push_back(values.kind[kChoiceColumn] == kCellCheck && values.value[kChoiceColumn] == 1 ? 1 : 0);
    }
    return bytes;
}

void CConfigiDmsDlg::OnConfirm()
{
    std::vector<char> bytes = ReadChoices();
    ShowWindow(SW_HIDE);
    if (mode == IDMS_CHOOSER_TASK && taskOwner != nullptr)
        taskOwner->SetIdmsChoices(bytes.data(), static_cast<int>(bytes.size()), ownerRow);
    else if (mode == IDMS_CHOOSER_RELATE && relateOwner != nullptr)
        relateOwner->CreateIdmsRelates(idmsId.c_str(), channel, bytes.data(), static_cast<int>(bytes.size()));
}

void CConfigiDmsDlg::OnDiscard()
{
    ShowWindow(SW_HIDE);
}
