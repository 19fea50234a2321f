/*
 * Lets the user pick entries from the device tree into an editable list and keeps a record for
 * each row. OnAdd turns the selected tree node into one or more calls of AddEntry, which refuses
 * duplicates, takes an id, and writes both the row and the entry in the channels map. The row's
 * item data holds that id, and it is the only link between the two, so they have to change
 * together. Preset text and switches edited in the list reach the records only in OnConfirm, which
 * then notifies the owner and clears everything. The tree is filled when treeFill says so, on a
 * device list change or when the window position changes.
 */
#include "alarm/engine/dialogs/AlarmRelateChannelDlg.h"

#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

enum RelateColumn {
    kRelateColDevice,
    kRelateColChannel,
    kRelateColPreset,
    kRelateColLight,
    kRelateColAssist1,
    kRelateColAssist2,
    kRelateColumnCount
};

// The entries stand in the order of RelateColumn, because rows are written and read back by those
// values.
constexpr DialogListColumn kRelateColumns[kRelateColumnCount] = {
    {L"Device", 120, LVCFMT_CENTER}, {L"Channel", 120, LVCFMT_CENTER}, {L"Preset", 70, LVCFMT_CENTER},
    {L"light", 50, LVCFMT_CENTER},   {L"Assist1", 50, LVCFMT_CENTER},  {L"Assist2", 50, LVCFMT_CENTER}};

// Ties a check column to its bit in nparam2, so AddChannelRow and OnConfirm walk the same table
// and cannot disagree on which switch is which.
struct RelateActionColumn {
    int column;
    std::int32_t bit;
};
constexpr RelateActionColumn kRelateActions[] = {{kRelateColLight, RELATE_CAMERA_LIGHT},
                                                 {kRelateColAssist1, RELATE_CAMERA_ASSIST1},
                                                 {kRelateColAssist2, RELATE_CAMERA_ASSIST2}};
// Has to cover each bit of kRelateActions: OnConfirm clears with this mask before setting the
// ticked bits, so a bit left out here could never be switched off again.
constexpr std::int32_t kRelateActionMask = RELATE_CAMERA_LIGHT | RELATE_CAMERA_ASSIST1 | RELATE_CAMERA_ASSIST2;

// OnAdd checks this limit before it starts and again for each child of a device; its warning text
// spells out the same 4.
constexpr int kRelatePickerRows = 4;
constexpr int kRelatePresetInputMode = 128;
constexpr COLORREF kRelatePickerColour = RGB(255, 0, 0);

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmRelateChannelDlg, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_BN_CLICKED(IDC_PICKER_ADD, &CAlarmRelateChannelDlg::OnAdd)
ON_BN_CLICKED(IDC_PICKER_REMOVE, &CAlarmRelateChannelDlg::OnRemove)
ON_BN_CLICKED(IDC_PICKER_OK, &CAlarmRelateChannelDlg::OnConfirm)
ON_BN_CLICKED(IDC_PICKER_EXIT, &CAlarmRelateChannelDlg::OnExit)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_PICKER_TREE, &CAlarmRelateChannelDlg::OnTreeInfoTip)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CAlarmRelateChannelDlg::OnDeviceListChanged)
END_MESSAGE_MAP()

CAlarmRelateChannelDlg::CAlarmRelateChannelDlg() = default;

CAlarmRelateChannelDlg::~CAlarmRelateChannelDlg()
{
    // The window goes while the tree and list members still exist, since they are attached to its
    // child controls.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CAlarmRelateChannelDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    // Stored before the window is created, because OnInitDialog runs inside CDialog::Create and
    // already passes host on.
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_ALARM_RELATE_CHANNEL, parent);
}

void CAlarmRelateChannelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PICKER_TREE, tree);
    DDX_Control(dx, IDC_PICKER_LIST, list);
}

BOOL CAlarmRelateChannelDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches tree and list; neither has a window before
    // it returns.
    CDialog::OnInitDialog();
    PrepareTreeAndList(this, host, tree, list);
    list.backColor = kRelatePickerColour;
    list.SetBkColor(kRelatePickerColour);
    list.SetHeaderColors(kRelatePickerColour, RGB(0, 0, 0));
    InsertDialogListColumns(list, kRelateColumns, kRelateColumnCount, 2);
    return TRUE;
}

BOOL CAlarmRelateChannelDlg::PreTranslateMessage(MSG* message)
{
    // Swallows both keys for the whole dialog, so they reach neither the default dialog handling
    // nor the control that has the focus.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CAlarmRelateChannelDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    FitListToTree(list, tree, 480, 4);
}

LRESULT CAlarmRelateChannelDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // FillNow decides whether the tree is filled at once; OnWindowPosChanged puts the matching
    // question to the same treeFill later.
    if (treeFill.FillNow(*this, tree))
        FillAlarmDialogTree(tree, 1);
    return 0;
}

void CAlarmRelateChannelDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillAlarmDialogTree(tree, 1);
}

void CAlarmRelateChannelDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    AnswerTreeInfoTip(tree, header, result);
}

void CAlarmRelateChannelDlg::Warn(const wchar_t* text)
{
    SkinPrompt(this, text, MB_OK | MB_ICONEXCLAMATION);
}

// An entry is the same when device id, number and kind all agree; names, preset and switches do
// not count. Channel 1 (kind 3) and alarm input 1 (kind 4) of one device can therefore both be
// listed.
bool CAlarmRelateChannelDlg::IsChannelListed(const tagRelateChannel& channel) const
{
    for (const auto& [id, listed] : channels)
        if (FieldText(listed.devid) == FieldText(channel.devid) && listed.chlindex == channel.chlindex &&
            listed.devtype == channel.devtype)
            return true;
    return false;
}

// Appends the row at the end and stores the record's id as item data, by which OnRemove and
// OnConfirm find the record again whatever the row's position is.
void CAlarmRelateChannelDlg::AddChannelRow(const tagRelateChannel& channel)
{
    const int row = list.GetItemCount();
    list.InsertItem(row, AnsiText(channel.devname));
    list.SetItemText(row, kRelateColChannel, AnsiText(channel.chlname));
    list.SetEditCell(row, kRelateColPreset, AnsiText(channel.point), kRelatePresetInputMode);
    for (const RelateActionColumn& action : kRelateActions) {
        list.SetCheckCell(row, action.column, (channel.nparam2 & action.bit) != 0 ? 1 : 0);
        list.SetCheckCellEnabled(row, action.column, 1);
    }
    list.SetItemData(row, static_cast<DWORD_PTR>(channel.id));
}

bool CAlarmRelateChannelDlg::AddEntry(CFLDevice* device, int number, int kind, CString objectName)
{
    tagRelateChannel channel = MakeRelateChannel();
    CopyFixedText(channel.devid, FieldText(device->deviceId));
    CopyFixedText(channel.devname, FieldText(device->name));
    CopyFixedText(channel.chlname, WideToUtf8(objectName.GetString()));
    channel.chlindex = number;
    channel.devtype = kind;
    // A duplicate counts as success, so adding a whole device passes over the channels already
    // listed and goes on with the rest. The check comes before an id is taken, so a duplicate uses
    // none up.
    if (IsChannelListed(channel))
        return true;
    channel.id = AllocRelateChannelId();
    if (channel.id < 0)
        return false;
    // A new entry starts with its three switches off, while the other bits set by
    // MakeRelateChannel stay.
    channel.nparam2 &= ~kRelateActionMask;
    AddChannelRow(channel);
    channels[channel.id] = channel;
    return true;
}

void CAlarmRelateChannelDlg::OnAdd()
{
    HTREEITEM item = tree.GetSelectedItem();
    if (item == nullptr) {
        Warn(L"Please select device");
        return;
    }
    if (list.GetItemCount() >= kRelatePickerRows) {
        Warn(L"RelateChannel can't more than 4");
        return;
    }
    CFLXmlNode* node = tree.TreeNode(item);
    if (node == nullptr)
        return;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        // A camera is entered as a whole, with number 0 and kind 2 and its own name as the channel
        // name; its child nodes are not looked at.
        if (device->IsCamera()) {
            AddEntry(device, 0, 2, AnsiText(device->name));
            break;
        }
        // Other devices add their direct children until the list is full. With 3 rows listed and a
        // device of five new channels, only the first channel is added and the loop ends without a
        // warning.
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr && list.GetItemCount() < kRelatePickerRows;
             child = tree.GetNextSiblingItem(child)) {
            CFLXmlNode* object = tree.TreeNode(child);
            if (object == nullptr)
                continue;
            // Stays true for children that are neither channel nor alarm input, so they are
            // skipped and do not end the loop; only a failed id allocation does.
            bool added = true;
            if (object->GetNodeType() == FL_NODE_CHANNEL)
                added = AddEntry(device, static_cast<CFLChannel*>(object)->number, 3,
                                 AnsiText(static_cast<CFLChannel*>(object)->name));
            else if (object->GetNodeType() == FL_NODE_ALARM)
                added = AddEntry(device, static_cast<CFLAlarm*>(object)->number, 4,
                                 AnsiText(static_cast<CFLAlarm*>(object)->name));
            if (!added)
                break;
        }
        break;
    }
    case FL_NODE_CHANNEL:
    case FL_NODE_ALARM: {
        // The entry needs the id and name of the device, so a channel or alarm input is accepted
        // only directly below a device node.
        CFLXmlNode* parent = node->parent;
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            break;
        auto* device = static_cast<CFLDevice*>(parent);
        if (node->GetNodeType() == FL_NODE_CHANNEL)
            AddEntry(device, static_cast<CFLChannel*>(node)->number, 3, AnsiText(static_cast<CFLChannel*>(node)->name));
        else
            AddEntry(device, static_cast<CFLAlarm*>(node)->number, 4, AnsiText(static_cast<CFLAlarm*>(node)->name));
        break;
    }
    default:
        break;
    }
    changeMark = 1;
}

void CAlarmRelateChannelDlg::OnRemove()
{
    // An open cell editor is put away before rows are removed and the remaining ones move.
    list.HideCellEditors();
    // Runs from the last row up, because removing a row shifts the ones below it and a forward
    // loop would skip the next selected row.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        channels.erase(static_cast<int>(list.GetItemData(row)));
        list.RemoveRow(row, 1);
    }
    changeMark = 1;
}

void CAlarmRelateChannelDlg::OnConfirm()
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        tagRowCellValues values{};
        if (!list.GetRowCellValues(row, &values))
            continue;
        auto found = channels.find(values.itemData);
        if (found == channels.end())
            continue;
        tagRelateChannel& channel = found->second;
        CopyFixedText(channel.point, FieldText(values.text[kRelateColPreset], sizeof values.text[kRelateColPreset]));
        // Rebuilds the three switches from the check cells. With light and Assist2 ticked, bits
        // becomes RELATE_CAMERA_LIGHT | RELATE_CAMERA_ASSIST2; the merge below then drops an old
        // Assist1 and keeps the bits outside the mask.
        std::int32_t bits = 0;
        for (const RelateActionColumn& action : kRelateActions)
            if (values.kind[action.column] == kCellCheck && values.value[action.column] == 1)
                bits |= action.bit;
        channel.nparam2 = (channel.nparam2 & ~kRelateActionMask) | bits;
    }
    // Sent and not posted: the call returns after the owner has handled it, so Channels() still
    // holds the entries during the handler and is emptied right afterwards.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_LINKAGE_PART_CHANGED, kPickerPartReport, 0);
    CloseAndClear();
}

void CAlarmRelateChannelDlg::CloseAndClear()
{
    // Map and rows are emptied together so that no row keeps an id without a record. The window is
    // only hidden, and its next showing starts with an empty list.
    changeMark = 0;
    channels.clear();
    list.DeleteAllRows();
    ShowWindow(SW_HIDE);
}

void CAlarmRelateChannelDlg::OnExit()
{
    CloseAndClear();
}

void CAlarmRelateChannelDlg::OnClose()
{
    CloseAndClear();
}
