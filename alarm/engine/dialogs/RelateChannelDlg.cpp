/*
 * Edits the cameras linked to one relation in a list with a fixed number of rows, plus a pop-up
 * tree to pick a camera from. LoadChannels must come first: it builds the rows, the records in
 * slots and the slotTaken flags, where list row r belongs to slot r + 1. A double click in the
 * tree stores the picked nodes and sends WM_CHANNELS_PICKED to the editor, which writes them into
 * the row that opened the tree. Preset text and check boxes live only in the list cells until
 * OnConfirm copies them into the records, drops the untaken slots and notifies the owner;
 * GetChannels then hands out the result.
 */
#include "alarm/engine/dialogs/RelateChannelDlg.h"

#include <string>

#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// The values index kCameraColumns and the cell arrays read back in OnConfirm, so the order here
// and in that table must change together. OnItemClick and OnButtonCell also rely on the name
// columns and the preset being adjacent.
enum CameraColumn {
    kCameraColSlot,
    kCameraColDepartment,
    kCameraColDevice,
    kCameraColChannel,
    kCameraColPreset,
    kCameraColLight,
    kCameraColAssist1,
    kCameraColAssist2,
    kCameraColRecord,
    kCameraColOper,
    kCameraColumnCount
};

// The three name columns are narrower than 110 so that "Oper" fits the 704-pixel list unscrolled,
// with room for its title; an id needs less than its 70.
constexpr DialogListColumn kCameraColumns[kCameraColumnCount] = {
    {L"ID", 62, LVCFMT_CENTER},      {L"Histology", 94, LVCFMT_LEFT}, {L"Device", 94, LVCFMT_LEFT},
    {L"Channel", 94, LVCFMT_LEFT},   {L"Preset", 70, LVCFMT_CENTER},  {L"light", 50, LVCFMT_CENTER},
    {L"Assist1", 60, LVCFMT_CENTER}, {L"Assist2", 60, LVCFMT_CENTER}, {L"Record", 60, LVCFMT_CENTER},
    {L"Oper", 58, LVCFMT_CENTER}};

// Ties a check-box column to its bit in nparam2. SetSlotCells draws from this table and OnConfirm
// reads back through it.
struct CameraActionColumn {
    int column;
    std::int32_t bit;
};
constexpr CameraActionColumn kCameraActions[] = {{kCameraColLight, RELATE_CAMERA_LIGHT},
                                                 {kCameraColAssist1, RELATE_CAMERA_ASSIST1},
                                                 {kCameraColAssist2, RELATE_CAMERA_ASSIST2},
                                                 {kCameraColRecord, RELATE_CAMERA_RECORD}};
// Must cover each bit of kCameraActions: OnConfirm clears these bits before setting the checked
// ones, so a bit left out here could never be switched off again.
constexpr std::int32_t kCameraActionMask =
    RELATE_CAMERA_LIGHT | RELATE_CAMERA_ASSIST1 | RELATE_CAMERA_ASSIST2 | RELATE_CAMERA_RECORD;

// The preset cell takes digits only, values 1 to 128.
constexpr int kCameraPresetInputMode = 128;

// Gives a name for department nodes only; null or another node kind yields an empty string, so a
// device with a different kind of parent shows a blank first name column.
CString CameraNodeName(CFLXmlNode* node)
{
    if (node == nullptr)
        return CString();
    if (node->GetNodeType() == FL_NODE_DEPARTMENT)
        return AnsiText(static_cast<CFLDepartment*>(node)->name);
    return CString();
}

}  // namespace

// ---- the channel tree ----

BEGIN_MESSAGE_MAP(CRelateChlTreeDlg, CDialog)
ON_WM_ACTIVATE()
ON_WM_WINDOWPOSCHANGED()
ON_NOTIFY(NM_DBLCLK, IDC_RELATE_CHANNEL_TREE, &CRelateChlTreeDlg::OnTreeDblClick)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_RELATE_CHANNEL_TREE, &CRelateChlTreeDlg::OnTreeInfoTip)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CRelateChlTreeDlg::OnDeviceListChanged)
END_MESSAGE_MAP()

BOOL CRelateChlTreeDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    // Stored before the window is created, because OnInitDialog runs inside Create and already
    // asks the host for the icons.
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_RELATE_CHANNEL_TREE, parent);
}

void CRelateChlTreeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RELATE_CHANNEL_TREE, tree);
}

BOOL CRelateChlTreeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (host != nullptr)
        if (CImageList* icons = host->DeviceTreeIcons())
            tree.SetImageList(icons, TVSIL_NORMAL);
    return TRUE;
}

void CRelateChlTreeDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    // Activating another window hides the tree, so clicking elsewhere abandons the pick and leaves
    // the row as it was.
    if (state == WA_INACTIVE)
        ShowWindow(SW_HIDE);
}

LRESULT CRelateChlTreeDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    if (treeFill.FillNow(*this, tree))
        FillAlarmDialogTree(tree, 1);
    return 0;
}

void CRelateChlTreeDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    // The other half of the fill in OnDeviceListChanged: when treeFill reports the window as
    // shown, the tree is filled here.
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillAlarmDialogTree(tree, 1);
}

void CRelateChlTreeDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    AnswerTreeInfoTip(tree, header, result);
}

void CRelateChlTreeDlg::SelectDevice(const char* deviceId)
{
    // Forgets the last pick first, so a null or unknown device leaves nothing picked that belongs
    // to the previous relation.
    pickedDepartment = nullptr;
    pickedDevice = nullptr;
    pickedChannel = nullptr;
    if (deviceId == nullptr)
        return;
    if (HTREEITEM item = tree.FindDeviceItemByKey(CString(Utf8ToWide(deviceId).c_str())))
        tree.SelectItem(item);
}

// Accepts two kinds of node: a device that is itself a camera (pickedKind 1, no channel) or a
// channel directly below a device (pickedKind 0). The picked fields change only once all checks
// have passed, so a refused node returns false and keeps the earlier pick.
bool CRelateChlTreeDlg::PickItem(HTREEITEM item)
{
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    CFLXmlNode* node = item != nullptr ? tree.TreeNode(item) : nullptr;
    if (cache == nullptr || node == nullptr)
        return false;
    if (node->GetNodeType() == FL_NODE_DEVICE) {
        auto* device = static_cast<CFLDevice*>(node);
        CFLXmlNode* department = cache->GetParentNode(device);
        if (!device->IsCamera() || department == nullptr)
            return false;
        pickedDepartment = department;
        pickedDevice = device;
        pickedChannel = nullptr;
        pickedKind = 1;
    } else if (node->GetNodeType() == FL_NODE_CHANNEL) {
        CFLXmlNode* parent = cache->GetParentNode(node);
        // The parent is cast to CFLDevice below, so any other node kind has to be turned away
        // here.
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            return false;
        CFLXmlNode* department = cache->GetParentNode(parent);
        if (department == nullptr)
            return false;
        pickedDepartment = department;
        pickedDevice = static_cast<CFLDevice*>(parent);
        pickedChannel = static_cast<CFLChannel*>(node);
        pickedKind = 0;
    } else {
        return false;
    }
    // SendMessage returns only after the owner has handled the pick, so the raw node pointers are
    // read right away and need not outlive this call. The row goes back as it was set by
    // OpenChannelTree.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_CHANNELS_PICKED, static_cast<WPARAM>(row), 0);
    return true;
}

void CRelateChlTreeDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The notification carries no position, so the cursor is hit-tested instead. Double clicks on
    // the expand button, the indent or the blank area beside a label pick nothing.
    CPoint point;
    GetCursorPos(&point);
    tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (item == nullptr || (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) == 0)
        return;
    // The result is not needed: the editor hides the tree when it receives a pick, and after a
    // refused node the tree stays open for another try.
    PickItem(item);
}

// ---- the editor ----

BEGIN_MESSAGE_MAP(CRelateChannelDlg, CDialog)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_RELATE_CHANNEL_OK, &CRelateChannelDlg::OnConfirm)
ON_BN_CLICKED(IDC_RELATE_CHANNEL_CANCEL, &CRelateChannelDlg::OnDiscard)
ON_MESSAGE(WM_PLIST_ITEM_CLICK, &CRelateChannelDlg::OnItemClick)
ON_MESSAGE(WM_CHANNELS_PICKED, &CRelateChannelDlg::OnChannelsPicked)
ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CRelateChannelDlg::OnButtonCell)
ON_MESSAGE(WM_PLIST_CHECK_CHANGED, &CRelateChannelDlg::OnCheckChanged)
END_MESSAGE_MAP()

BOOL CRelateChannelDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    // OnInitDialog passes the host on to the channel tree during Create, so it has to be set by
    // then.
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_RELATE_CHANNEL, parent);
}

void CRelateChannelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RELATE_CHANNEL_LIST, list);
}

BOOL CRelateChannelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetHeaderColors(kDialogListHeaderColour, list.headerTextColor);
    InsertDialogListColumns(list, kCameraColumns, kCameraColumnCount, 3);
    channelTree.Create(this, host);
    channelTree.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CRelateChannelDlg::PreTranslateMessage(MSG* message)
{
    // Swallowed here so that Enter and Escape do not reach the default OK and Cancel handling of
    // the dialog, which would close it past OnConfirm and OnDiscard.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CRelateChannelDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive during creation, before DoDataExchange has attached the list.
    if (list.GetSafeHwnd() == nullptr)
        return;
    CRect rect;
    list.GetWindowRect(&rect);
    // Only the width is forced; position and height stay. The columns add up to 62 + 3 * 94 + 70 +
    // 50 + 3 * 60 + 58 = 702, which leaves 2 pixels.
    list.SetWindowPos(nullptr, 0, 0, 704, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CRelateChannelDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    // Passing the click on as a caption click lets the user drag the window by its client area.
    // That message expects screen coordinates, hence the conversion.
    CPoint screen = point;
    ClientToScreen(&screen);
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

// Draws the preset, check boxes, button and item data of a row from its record. The three name
// cells are left to the callers.
void CRelateChannelDlg::SetSlotCells(int row, const tagRelateChannel& camera)
{
    list.SetEditCell(row, kCameraColPreset, AnsiText(camera.point), kCameraPresetInputMode);
    for (const CameraActionColumn& action : kCameraActions) {
        list.SetCheckCell(row, action.column, (camera.nparam2 & action.bit) != 0 ? 1 : 0);
        list.SetCheckCellEnabled(row, action.column, 1);
    }
    // The list's button cells are all value box, so the label is the value too, or it would not show.
    list.SetButtonCell(row, kCameraColOper, TranslateSkinText(L"Clean"), TranslateSkinText(L"Clean"));
    list.SetItemData(row, static_cast<DWORD_PTR>(camera.id));
}

// Puts a blank record into the slot, for example row 2 gets id 3 under key 3. It leaves the name
// cells and slotTaken alone, so callers set those themselves.
void CRelateChannelDlg::ResetSlot(int row)
{
    tagRelateChannel empty = MakeRelateChannel();
    empty.id = row + 1;
    slots[row + 1] = empty;
    SetSlotCells(row, empty);
}

// The slot counts from 1 and must lie within kLinkedCameraSlots, as slotTaken is indexed
// unchecked. The camera is a copy, so names refreshed from the organisation do not alter the
// caller's entry.
void CRelateChannelDlg::FillSlot(int slot, tagRelateChannel camera)
{
    const int row = slot - 1;
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    CFLDevice* device = cache != nullptr ? cache->FindDevice(camera.devid) : nullptr;
    CFLXmlNode* department = device != nullptr ? cache->GetParentNode(device) : nullptr;
    // A camera whose device or department is not (yet) in the organisation keeps its slot with
    // its stored names, so that an OK before the organisation arrived does not drop it.
    if (device != nullptr && department != nullptr) {
        CopyFixedText(camera.depname, WideToUtf8(CameraNodeName(department).GetString()));
        CopyFixedText(camera.devname, FieldText(device->name));
        if (CFLChannel* channel = cache->FindDeviceChannel(device, camera.chlindex))
            CopyFixedText(camera.chlname, FieldText(channel->name));
    }
    list.SetItemText(row, kCameraColDepartment, AnsiText(camera.depname));
    list.SetItemText(row, kCameraColDevice, AnsiText(camera.devname));
    list.SetItemText(row, kCameraColChannel, AnsiText(camera.chlname));
    camera.id = slot;
    SetSlotCells(row, camera);
    slots[slot] = camera;
    slotTaken[row] = 1;
}

void CRelateChannelDlg::LoadChannels(std::vector<tagRelateChannel>& channels, int id, const char* source)
{
    slots.clear();
    list.DeleteAllRows();
    for (int row = 0; row < kLinkedCameraSlots; ++row) {
        CString number;
        number.Format(L"%d", row + 1);
        list.InsertItem(row, number);
        slotTaken[row] = 0;
    }
    // An id outside 1 to kLinkedCameraSlots gets the first free slot: with rows 0 and 1 taken, id
    // 0 becomes 3, and the caller's vector receives that id too. When no slot is free the camera
    // is skipped. Of two entries with the same valid id, the later one is shown.
    for (tagRelateChannel& camera : channels) {
        int slot = camera.id;
        if (slot < 1 || slot > kLinkedCameraSlots) {
            slot = 0;
            for (int row = 0; row < kLinkedCameraSlots; ++row)
                if (slotTaken[row] == 0) {
                    slot = row + 1;
                    break;
                }
            if (slot == 0)
                continue;
            camera.id = slot;
        }
        FillSlot(slot, camera);
    }
    // Unused rows get blank records as well, so after loading there is one record per row;
    // slotTaken tells the real cameras apart.
    for (int row = 0; row < kLinkedCameraSlots; ++row)
        if (slotTaken[row] == 0)
            ResetSlot(row);
    relateId = id;
    CopyFixedText(sourceId, FieldText(source != nullptr ? source : "", sizeof sourceId));
    // Makes the next opening of the tree jump to this relation's source. Later openings keep the
    // selection the user left there.
    treeRefill = 1;
}

// Returns the records as they stand. Before OnConfirm these still include the blank ones and lack
// edits of preset and check cells.
void CRelateChannelDlg::GetChannels(std::vector<tagRelateChannel>& channels, int& id) const
{
    channels.clear();
    for (const auto& [slot, camera] : slots)
        channels.push_back(camera);
    id = relateId;
}

void CRelateChannelDlg::OpenChannelTree(int row, POINT at)
{
    // Creates the tree now if OnInitDialog did not manage to.
    if (channelTree.GetSafeHwnd() == nullptr && !channelTree.Create(this, host))
        return;
    channelTree.row = row;
    channelTree.SetWindowPos(nullptr, at.x, at.y, 236, 477, SWP_NOZORDER);
    // Shown before SelectDevice, because becoming visible can fill the tree, and the device can
    // only be found among items already there.
    channelTree.ShowWindow(SW_SHOW);
    if (treeRefill != 0) {
        channelTree.SelectDevice(sourceId);
        treeRefill = 0;
    }
}

LRESULT CRelateChannelDlg::OnItemClick(WPARAM cell, LPARAM)
{
    // The low word is the row and the high word the column: 0x00020003 means row 3, column 2, the
    // device. Only the three name columns open the tree.
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    if (column < kCameraColDepartment || column > kCameraColChannel)
        return 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    OpenChannelTree(row, cursor);
    return 0;
}

LRESULT CRelateChannelDlg::OnChannelsPicked(WPARAM rowParam, LPARAM)
{
    const int row = static_cast<int>(rowParam);
    CRelateChlTreeDlg& pick = channelTree;
    // A camera device counts as complete without a channel; otherwise the channel is required,
    // since its name and number are read below.
    const bool complete = pick.pickedDepartment != nullptr && pick.pickedDevice != nullptr &&
                          (pick.pickedKind == 1 || pick.pickedChannel != nullptr);
    if (row >= 0 && row < kLinkedCameraSlots && complete) {
        changeMark = 1;
        slots.erase(row + 1);
        const CString department = CameraNodeName(pick.pickedDepartment);
        const CString device = AnsiText(pick.pickedDevice->name);
        const CString channel = pick.pickedKind == 1 ? device : AnsiText(pick.pickedChannel->name);
        list.SetItemText(row, kCameraColDepartment, department);
        list.SetItemText(row, kCameraColDevice, device);
        list.SetItemText(row, kCameraColChannel, channel);
        list.SetItemText(row, kCameraColPreset, L"");
        // Must run before the record is filled, as it replaces the whole record. The new camera
        // thus starts without the preset and switches of the one it replaces.
        ResetSlot(row);
        tagRelateChannel& camera = slots[row + 1];
        CopyFixedText(camera.depname, WideToUtf8(department.GetString()));
        CopyFixedText(camera.devid, FieldText(pick.pickedDevice->deviceId));
        CopyFixedText(camera.devname, FieldText(pick.pickedDevice->name));
        CopyFixedText(camera.chlname, WideToUtf8(channel.GetString()));
        // A camera device is stored with index 0 and devtype 2 and shows its own name as the
        // channel name; a channel is stored with its number and devtype 3.
        camera.chlindex = pick.pickedKind == 1 ? 0 : pick.pickedChannel->number;
        camera.devtype = pick.pickedKind == 1 ? 2 : 3;
        slotTaken[row] = 1;
    }
    channelTree.ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CRelateChannelDlg::OnButtonCell(WPARAM cell, LPARAM)
{
    const int row = static_cast<int>(cell & 0xFFFF);
    if (row < 0 || row >= kLinkedCameraSlots)
        return 0;
    changeMark = 1;
    slots.erase(row + 1);
    list.RemoveRow(row, 0);
    for (int column = kCameraColDepartment; column <= kCameraColPreset; ++column)
        list.SetItemText(row, column, L"");
    // The row stays usable with a blank record. Clearing slotTaken afterwards is what makes
    // OnConfirm drop it.
    ResetSlot(row);
    slotTaken[row] = 0;
    return 0;
}

LRESULT CRelateChannelDlg::OnCheckChanged(WPARAM, LPARAM)
{
    // Only notes that something changed; the check state itself is read from the cells in
    // OnConfirm.
    changeMark = 1;
    return 0;
}

void CRelateChannelDlg::OnConfirm()
{
    // Taken before the loop, which may erase each record. Clearing all the cameras of a loaded
    // relation is therefore a valid result and does not raise the error prompt.
    const bool hadEntries = !slots.empty();
    for (int row = 0; row < kLinkedCameraSlots && row < list.GetItemCount(); ++row) {
        tagRowCellValues values{};
        list.GetRowCellValues(row, &values);
        auto found = slots.find(row + 1);
        if (found == slots.end())
            continue;
        // Blank records served only the display and must not be handed out as cameras.
        if (slotTaken[row] == 0) {
            slots.erase(found);
            continue;
        }
        tagRelateChannel& camera = found->second;
        CopyFixedText(camera.point, FieldText(values.text[kCameraColPreset], sizeof values.text[kCameraColPreset]));
        std::int32_t bits = 0;
        for (const CameraActionColumn& action : kCameraActions)
            if (values.kind[action.column] == kCellCheck && values.value[action.column] == 1)
                bits |= action.bit;
        // Replaces just the four action bits. With light and record checked, those two are set,
        // both assist bits are cleared and other bits of nparam2 survive.
        camera.nparam2 = (camera.nparam2 & ~kCameraActionMask) | bits;
    }
    if (!hadEntries || host == nullptr) {
        SkinPrompt(this, L"ReChannel Info is error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowWindow(SW_HIDE);
    // The message carries no data; the records stay here for GetChannels.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_LINKAGE_PART_CHANGED, 0, 0);
}

void CRelateChannelDlg::OnDiscard()
{
    // Drops only the change mark. Cells and records keep their edits until LoadChannels rebuilds
    // them.
    changeMark = 0;
    ShowWindow(SW_HIDE);
}
