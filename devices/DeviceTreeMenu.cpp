// The device tree's context menu and the device commands it reaches: talk, favourites, playback,
// the map, the device clock, reboot, login and logout, remote configuration, the decoders' plans
// and windows, and the stop of a VMS server's alarm linkage.

#include <cstdio>
#include <cstring>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeHost.h"
#include "devices/DeviceTreeServices.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Menus.h"
#include "win/Resources.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

// The pop-ups of menu 148, by position.
enum : int { POPUP_DEPARTMENT = 0, POPUP_CHANNEL = 1, POPUP_IPC = 2, POPUP_DEVICE = 3, POPUP_DECODER = 4 };

// A plain entry: flags 0 and no children.
MenuItemTemplate Command(const wchar_t* text, UINT id)
{
    return MenuItemTemplate{text, id, 0, {}};
}

// A pop-up has no command id of its own; MF_POPUP marks it and the children follow in order.
MenuItemTemplate Popup(const wchar_t* text, std::vector<MenuItemTemplate> children)
{
    return MenuItemTemplate{text, 0, MF_POPUP, std::move(children)};
}

}  // namespace

// The order of the pop-ups must match the POPUP_ values, and the order of entries within each must
// match the positions used when the menu is prepared, since both are addressed by position. The
// texts here are replaced before a menu is shown, while the command ids stay. A new entry in the
// middle shifts every position after it.
void RegisterDeviceTreeMenu()
{
    RegisterMenuTemplate(MenuTemplate{
        IDR_DEVICE_TREE_MENU,
        L"",
        {Popup(L"Record", {Command(L"AddToFavorite", ID_TREE_ADD_FAVORITE)}),
         Popup(L"Device", {Command(L"Start VoiceTalk", ID_TREE_TALK), Command(L"AddToFavorite", ID_TREE_ADD_FAVORITE),
                           Command(L"GoToPlayback", ID_TREE_PLAYBACK), Command(L"GoToEMap", ID_TREE_EMAP),
                           Command(L"PlayBySub", ID_TREE_PLAY_SUB)}),
         Popup(L"IPC", {Command(L"Start VoiceTalk", ID_TREE_TALK), Command(L"AddToFavorite", ID_TREE_ADD_FAVORITE),
                        Command(L"DevVerifyTime", ID_TREE_IPC_TIME), Command(L"Reboot", ID_TREE_IPC_REBOOT),
                        Command(L"Login", ID_TREE_IPC_LOGIN), Command(L"Config", ID_TREE_REMOTE_CONFIG),
                        Command(L"GoToPlayback", ID_TREE_PLAYBACK), Command(L"GoToEMap", ID_TREE_EMAP)}),
         Popup(L"Depart", {Command(L"AddToFavorite", ID_TREE_ADD_FAVORITE), Command(L"DevVerifyTime", ID_TREE_TIME),
                           Command(L"Reboot", ID_TREE_REBOOT), Command(L"OpenSubframe", ID_TREE_OPEN_SUB),
                           Command(L"Login", ID_TREE_LOGIN)}),
         Popup(L"Nvd",
               {Command(L"Start plan", ID_TREE_START_PLAN), Command(L"Stop plan", ID_TREE_STOP_PLAN),
                Command(L"Stop Manual", ID_TREE_STOP_ALL_MANUAL), Command(L"Stop Channel", ID_TREE_STOP_CHANNEL),
                Command(L"Single window", ID_TREE_SINGLE_WINDOW), Command(L"Multi window", ID_TREE_MULTI_WINDOW)})}});
}

namespace {

// Changing an item's text enables it again: the graying comes after the text.
void SetItem(CMenu* popup, int position, const wchar_t* key, bool enabled = true)
{
    // ModifyMenu replaces the id along with the text, so the present id is read first and handed
    // back; otherwise the entry would lose its command.
    const UINT id = popup->GetMenuItemID(position);
    popup->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, id, TranslateSkinText(key).GetString());
    popup->EnableMenuItem(static_cast<UINT>(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Compares the whole text within the field's size, so a field filled to its last byte is not
// overrun. "IPC" matches only "IPC", not "IPC2" or "ipc".
bool IsTypeText(const CFLDevice* device, const char* type)
{
    return std::strncmp(device->deviceType, type, sizeof device->deviceType) == 0;
}

// Without a cache every device counts as off line.
bool IsDeviceOnline(const CFLDevice* device)
{
    COrganizationCache* cache = GetOrgTreeCache();
    return cache != nullptr && cache->GetDeviceState(device->deviceId) == 1;
}

// Builds a record that carries only the code and an id. The id is read and written within 32
// bytes. Server ids travel the same way when a linkage is stopped.
LogicCommand DeviceRecord(int code, const char* deviceId)
{
    LogicCommand record = MakeLogicCommand(code);
    CopyFixedText(record.deviceId, 32, FieldText(deviceId, 32));
    return record;
}

}  // namespace

// The dialog only borrows the host: its protected destructor rules out deletion through this
// pointer. Null is allowed, and the commands check for it before each use.
void CDeviceTreeDlg::SetDeviceTreeHost(IDeviceTreeHost* host)
{
    treeHost = host;
}

// The template has to be registered before LoadMenu can find it. The server menu is built by hand,
// the inner pop-up first, because its handle is what the outer menu takes.
void CDeviceTreeDlg::LoadContextMenus()
{
    RegisterDeviceTreeMenu();
    contextMenu.LoadMenu(IDR_DEVICE_TREE_MENU);
    serverMenu.CreatePopupMenu();
    serverAlarmMenu.CreatePopupMenu();
    serverAlarmMenu.AppendMenu(MF_STRING, ID_TREE_STOP_LINKAGE, TranslateSkinText(L"Stop").GetString());
    serverMenu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(serverAlarmMenu.GetSafeHmenu()), L"&ALARM");
}

// Asks with channel -1, whichever item the menu belongs to. Without a host the answer is 0, no
// talk.
int CDeviceTreeDlg::TalkState(const char* deviceId)
{
    return treeHost != nullptr ? treeHost->GetTalkState(deviceId, -1) : 0;
}

// Sets entry 0, so it suits only the pop-ups whose first entry is the talk command. State 0 offers
// the start, 1 shows a gray connecting text, 2 or more offers the end. The command id is the same
// in each case; the host's toggle decides what happens.
void CDeviceTreeDlg::SetTalkItem(CMenu* popup, CFLDevice* device)
{
    if (device->rights.Flag(RIGHT_FLAG_TALK) == 0) {
        SetItem(popup, 0, L"StartVoiceTalk", false);
        return;
    }
    const int state = TalkState(device->deviceId);
    if (state < 1)
        SetItem(popup, 0, L"Start VoiceTalk");
    else if (state == 1)
        SetItem(popup, 0, L"VoiceTalkConning", false);
    else
        SetItem(popup, 0, L"End VoiceTalk");
}

// Picks the pop-up for the item and rewrites its entries, or gives null when no menu should
// appear. The pop-ups are shared by all items of a kind and keep the state of the last use, so
// each branch sets every entry it has. The returned menu belongs to the dialog and must not be
// destroyed by the caller.
CMenu* CDeviceTreeDlg::PrepareContextMenu(HTREEITEM item)
{
    CFLXmlNode* node = item != nullptr ? tree.TreeNode(item) : nullptr;
    ICorvex* corvex = treeHost != nullptr ? treeHost->Corvex() : nullptr;
    if (node == nullptr || contextMenu.GetSafeHmenu() == nullptr)
        return nullptr;
    // While the library reports operations as blocked there is no menu at all. Without a library
    // this test is passed over.
    if (corvex != nullptr && corvex->IsOperationBlocked() != 0)
        return nullptr;
    // Without a library a device counts as neither rebooting nor logged in, so the entries read
    // Reboot and Login.
    const auto rebooting = [&](const char* id) { return corvex != nullptr && corvex->IsDeviceRebooting(id); };
    const auto loggedIn = [&](const char* id) { return corvex != nullptr && corvex->IsDeviceLoggedIn(id); };
    const auto mayPlayback = [&] { return treeHost != nullptr && treeHost->HasUserRight(USER_RIGHT_PLAYBACK); };
    // The right is tested first, so the maps are not searched for an operator who may not open
    // them.
    const auto onMap = [&](const char* id, int channel) {
        return treeHost != nullptr && treeHost->HasUserRight(USER_RIGHT_EMAP) &&
               treeHost->FindCameraOnMaps(id, channel);
    };
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        if (IsTypeText(device, "IPC")) {
            // An IPC needs both to be on line and to grant live view; otherwise it has no menu,
            // and so no login entry either.
            if (!IsDeviceOnline(device) || device->rights.Flag(RIGHT_FLAG_LIVE) == 0)
                return nullptr;
            CMenu* popup = contextMenu.GetSubMenu(POPUP_IPC);
            SetTalkItem(popup, device);
            SetItem(popup, 1, L"AddToFavorite");
            SetItem(popup, 2, L"DevVerifyTime");
            if (rebooting(device->deviceId))
                SetItem(popup, 3, L"Rebooting", false);
            else
                SetItem(popup, 3, L"Reboot");
            SetItem(popup, 4, loggedIn(device->deviceId) ? L"Loginout" : L"Login");
            const bool talkRight = device->rights.Flag(RIGHT_FLAG_TALK) != 0;
            SetItem(popup, 5, L"ConfigControl",
                    !talkRight && std::strncmp(device->protocol, "vl", sizeof device->protocol) == 0);
            // Playback needs the operator's right as well as the device's own flag.
            SetItem(popup, 6, L"send_to_playback",
                    mayPlayback() && device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) != 0);
            // An IPC is looked up on the maps as its channel 0, the same number the map command
            // uses later.
            SetItem(popup, 7, L"GoToEMap", onMap(device->deviceId, 0));
            // While a talk is being opened the device must not restart or log out under it.
            if (talkRight && TalkState(device->deviceId) == 1) {
                // These have to follow the settings above, which would otherwise enable the two
                // entries again.
                SetItem(popup, 3, L"Reboot", false);
                SetItem(popup, 4, L"Loginout", false);
            }
            return popup;
        }
        if (IsTypeText(device, "NVD")) {
            if (!IsDeviceOnline(device))
                return nullptr;
            CMenu* popup = contextMenu.GetSubMenu(POPUP_DECODER);
            // The decoder pop-up serves the device and its channels. On the device, the plan
            // commands, the stop of all manual work and the multi window are enabled; the two
            // entries that need a channel are gray.
            SetItem(popup, 0, L"StartPlan");
            SetItem(popup, 1, L"StopPlan");
            SetItem(popup, 2, L"StopAllManual");
            SetItem(popup, 3, L"StopManual", false);
            SetItem(popup, 4, L"SingleWindow", false);
            SetItem(popup, 5, L"MultiWindow");
            return popup;
        }
        // There is no on-line test here: this menu, with its login entry, also appears for a
        // device that is off line.
        CMenu* popup = contextMenu.GetSubMenu(POPUP_DEVICE);
        SetItem(popup, 0, L"AddToFavorite");
        SetItem(popup, 1, L"DevVerifyTime");
        if (rebooting(device->deviceId))
            SetItem(popup, 2, L"Rebooting", false);
        else
            SetItem(popup, 2, L"Reboot");
        SetItem(popup, 3, L"playbysub");
        SetItem(popup, 4, loggedIn(device->deviceId) ? L"Loginout" : L"Login");
        return popup;
    }
    case FL_NODE_CHANNEL: {
        // A channel is judged by its parent item, which holds the rights and the on-line state.
        // The same lookup tells a device's channel from a server's.
        HTREEITEM parentItem = tree.GetParentItem(item);
        CFLXmlNode* parent = parentItem != nullptr ? tree.TreeNode(parentItem) : nullptr;
        if (parent == nullptr)
            return nullptr;
        // A channel of a server gets the server's menu. The linkage command later reads the
        // selected item again to tell whether the whole server or one channel is meant.
        if (parent->GetNodeType() == FL_NODE_SERVER)
            return PrepareServerMenu(static_cast<CFLServer*>(parent));
        if (parent->GetNodeType() != FL_NODE_DEVICE)
            return nullptr;
        auto* device = static_cast<CFLDevice*>(parent);
        const int number = static_cast<CFLChannel*>(node)->number;
        if (!IsDeviceOnline(device) || !device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number))
            return nullptr;
        if (IsTypeText(device, "NVD")) {
            CMenu* popup = contextMenu.GetSubMenu(POPUP_DECODER);
            // The reverse of the device case: only the commands that act on one decoder channel
            // are enabled.
            SetItem(popup, 0, L"StartPlan", false);
            SetItem(popup, 1, L"StopPlan", false);
            SetItem(popup, 2, L"StopAllManual", false);
            SetItem(popup, 3, L"StopManual");
            SetItem(popup, 4, L"SingleWindow");
            SetItem(popup, 5, L"MultiWindow", false);
            return popup;
        }
        CMenu* popup = contextMenu.GetSubMenu(POPUP_CHANNEL);
        SetTalkItem(popup, device);
        SetItem(popup, 1, L"AddToFavorite");
        // Three rights must agree: the operator's playback right, the device's playback flag and
        // the playback right for this channel number.
        SetItem(popup, 2, L"send_to_playback",
                mayPlayback() && device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) != 0 &&
                    device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, number));
        SetItem(popup, 3, L"GoToEMap", onMap(device->deviceId, number));
        SetItem(popup, 4, L"playbysub");
        return popup;
    }
    case FL_NODE_DEPARTMENT: {
        CMenu* popup = contextMenu.GetSubMenu(POPUP_DEPARTMENT);
        SetItem(popup, 0, L"AddToFavorite");
        return popup;
    }
    case FL_NODE_SERVER:
        return PrepareServerMenu(static_cast<CFLServer*>(node));
    default:
        return nullptr;
    }
}

// Asks the library, not the cache, for the state. A failed call, or any state but 1, gives no
// menu. The menu's entries are fixed, so nothing is rewritten here.
CMenu* CDeviceTreeDlg::PrepareServerMenu(CFLServer* server)
{
    ICorvex* corvex = treeHost != nullptr ? treeHost->Corvex() : nullptr;
    int state = 0;
    if (corvex == nullptr || corvex->GetServerOnlineState(server->serverId, &state) != 0 || state != 1)
        return nullptr;
    return &serverMenu;
}

void CDeviceTreeDlg::OnTreeRightClick(NMHDR*, LRESULT* result)
{
    *result = 1;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Two points are kept: the hit test needs client coordinates, while the menu is placed by
    // screen coordinates.
    CPoint inTree = cursor;
    tree.ScreenToClient(&inTree);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(inTree, &flags);
    // The blank space beside a label also reports an item; TVHT_ONITEM limits the menu to the
    // icon, the label and the state image.
    if (item == nullptr || (flags & TVHT_ONITEM) == 0)
        return;
    // The command handler works on the selected item, and a right click alone need not move the
    // selection. Without this line a command could act on another item than the one clicked.
    tree.SelectItem(item);
    CMenu* popup = PrepareContextMenu(item);
    if (popup != nullptr)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// The item is handed out even when its node turns out to be null.
CFLXmlNode* CDeviceTreeDlg::SelectedNode(HTREEITEM* itemOut)
{
    HTREEITEM item = tree.GetSelectedItem();
    if (itemOut != nullptr)
        *itemOut = item;
    return item != nullptr ? tree.TreeNode(item) : nullptr;
}

// Gives null for a root item and for a channel whose parent is not a device, such as a server's
// channel.
CFLDevice* CDeviceTreeDlg::ParentDevice(HTREEITEM item)
{
    HTREEITEM parentItem = item != nullptr ? tree.GetParentItem(item) : nullptr;
    CFLXmlNode* parent = parentItem != nullptr ? tree.TreeNode(parentItem) : nullptr;
    return parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE ? static_cast<CFLDevice*>(parent) : nullptr;
}

// Without a host or a library the record is dropped silently.
void CDeviceTreeDlg::PostDeviceRecord(const LogicCommand& record)
{
    ICorvex* corvex = treeHost != nullptr ? treeHost->Corvex() : nullptr;
    if (corvex != nullptr)
        corvex->PostCommand(&record);
}

// Acts on the selection as it stands now, not on the item the menu was prepared for. At most one
// of device and channel is set; for a department or a server both are null, so commands that need
// one of them end without effect.
void CDeviceTreeDlg::OnTreeMenuCommand(UINT id)
{
    HTREEITEM item = nullptr;
    CFLXmlNode* node = SelectedNode(&item);
    if (node == nullptr)
        return;
    const int type = node->GetNodeType();
    auto* device = type == FL_NODE_DEVICE ? static_cast<CFLDevice*>(node) : nullptr;
    auto* channel = type == FL_NODE_CHANNEL ? static_cast<CFLChannel*>(node) : nullptr;
    switch (id) {
    case ID_TREE_ADD_FAVORITE:
        AddSelectedToFavorites(node);
        return;
    case ID_TREE_TALK:
        if (treeHost == nullptr)
            return;
        // An IPC is addressed by its channel 0, any other device by -1. A channel item talks
        // through its parent device, and without a parent device nothing happens.
        if (device != nullptr)
            treeHost->ToggleTalk(device->deviceId, IsTypeText(device, "IPC") ? 0 : -1, 0);
        else if (CFLDevice* parent = channel != nullptr ? ParentDevice(item) : nullptr)
            treeHost->ToggleTalk(parent->deviceId, 0, 0);
        return;
    case ID_TREE_PLAYBACK:
        if (treeHost == nullptr)
            return;
        // The flag tells the host how to read the id: 1 with a device id, 0 with the channel's id
        // in decimal. The channel id is the organisation's own, not the number within the device.
        if (device != nullptr && IsTypeText(device, "IPC"))
            treeHost->PlayChannelAtTime(Utf8ToWide(FieldText(device->deviceId, 32)), 1, 0);
        else if (channel != nullptr)
            treeHost->PlayChannelAtTime(std::to_wstring(channel->channelId), 0, 0);
        return;
    case ID_TREE_EMAP:
        if (treeHost == nullptr)
            return;
        if (device != nullptr && IsTypeText(device, "IPC"))
            treeHost->GoToCamera(device->deviceId, 0);
        else if (CFLDevice* parent = channel != nullptr ? ParentDevice(item) : nullptr)
            treeHost->GoToCamera(parent->deviceId, channel->number);
        return;
    case ID_TREE_TIME:
    case ID_TREE_IPC_TIME:
        // This only asks for the device's clock. The operator confirms, and the clock is set, once
        // the reply reaches OnDeviceTimeReply.
        if (device != nullptr)
            PostDeviceRecord(DeviceRecord(LOGIC_CMD_GET_DEVICE_TIME, device->deviceId));
        return;
    case ID_TREE_REBOOT:
    case ID_TREE_IPC_REBOOT:
        if (SkinPrompt(this, L"Are you sure to reboot the device?", MB_ICONQUESTION | MB_YESNO) == IDYES &&
            device != nullptr)
            PostDeviceRecord(DeviceRecord(LOGIC_CMD_REBOOT_DEVICE, device->deviceId));
        return;
    case ID_TREE_IPC_LOGIN:
    case ID_TREE_LOGIN:
        if (device != nullptr)
            ToggleDeviceLogin(*device, id);
        return;
    case ID_TREE_REMOTE_CONFIG:
        if (device != nullptr && treeHost != nullptr)
            treeHost->ShowRemoteConfig(device->deviceId);
        return;
    case ID_TREE_PLAY_SUB:
        OpenChannelSubStream(item);
        return;
    case ID_TREE_OPEN_SUB:
        OpenItemInPanes(item, 1);
        return;
    case ID_TREE_START_PLAN:
    case ID_TREE_STOP_PLAN:
    case ID_TREE_STOP_ALL_MANUAL:
    case ID_TREE_MULTI_WINDOW:
        // These commands concern the whole decoder, hence channel -1. The type is tested again
        // because the command id alone does not prove which item is selected.
        if (device != nullptr && IsTypeText(device, "NVD") && treeHost != nullptr)
            treeHost->RunDecoderCommand(id, *device, -1);
        return;
    case ID_TREE_STOP_CHANNEL:
    case ID_TREE_SINGLE_WINDOW: {
        // These two need a channel whose parent is a decoder, and pass that channel's number
        // within it.
        CFLDevice* parent = channel != nullptr ? ParentDevice(item) : nullptr;
        if (parent != nullptr && IsTypeText(parent, "NVD") && treeHost != nullptr)
            treeHost->RunDecoderCommand(id, *parent, channel->number);
        return;
    }
    case ID_TREE_STOP_LINKAGE:
        StopServerLinkage(item, node);
        return;
    default:
        return;
    }
}

// Logs the device in or out depending on the text of entry 4 in the pop-up the command came from.
// Both login entries must stay at position 4 of their pop-ups.
void CDeviceTreeDlg::ToggleDeviceLogin(CFLDevice& device, UINT id)
{
    ICorvex* corvex = treeHost != nullptr ? treeHost->Corvex() : nullptr;
    // The item's own text says which way it goes, as the menu last showed it.
    CMenu* popup = contextMenu.GetSubMenu(id == ID_TREE_IPC_LOGIN ? POPUP_IPC : POPUP_DEVICE);
    CString text;
    if (popup != nullptr)
        popup->GetMenuString(4, text, MF_BYPOSITION);
    // The menu holds translated text, so the comparison uses the translation too. The Login and
    // Loginout texts must therefore differ in every language. Any other text, an empty one
    // included, leads to the logout.
    if (text == TranslateSkinText(L"Login").GetString()) {
        if (corvex != nullptr)
            corvex->SetDeviceLogin(device.deviceId, 1);
        return;
    }
    // The panes are closed before the logout is requested, and only for the entry of the general
    // device menu.
    if (id == ID_TREE_LOGIN)
        CloseDevicePanes(device.deviceId);
    if (corvex != nullptr)
        corvex->SetDeviceLogin(device.deviceId, 0);
}

// Walks through the grid's first 100 places and posts one close step for each running stream of
// the device. The steps are only queued here, so the panes may still be open when this returns.
void CDeviceTreeDlg::CloseDevicePanes(const char* deviceId)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (liveView.grid == nullptr || liveView.steps == nullptr || cache == nullptr)
        return;
    for (int index = 0; index < 100; ++index) {
        const int window = liveView.grid->GetWindowHandle(index);
        if (window == 0)
            continue;
        std::vector<LogicStreamInfo> streams;
        cache->GetWindowStreams(window, streams);
        for (const LogicStreamInfo& stream : streams) {
            // Only streams in state 1 that belong to this device count; a pane showing another
            // device is left alone.
            if (stream.state != 1 || std::strncmp(stream.deviceId, deviceId, sizeof stream.deviceId) != 0)
                continue;
            // The kind depends on the low byte of the stream number alone: 0x0100 has a low byte
            // of 0 and gives kind 1, while 0x0101 gives kind 0.
            const int kind = (stream.stream & 0xFF) != 0 ? 0 : 1;
            liveView.steps->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_CLOSE, TASK_SOURCE_OPERATOR, window,
                                                     deviceId, stream.channel, kind));
        }
    }
}

// Stops the alarm linkage for a whole server or for one of its channels. The mask has one byte per
// channel, 0 to 31: a server sets all 32, channel 5 sets only mask[5]. Other nodes, and channels
// not under a server, end without effect.
void CDeviceTreeDlg::StopServerLinkage(HTREEITEM item, CFLXmlNode* node)
{
    BYTE mask[32] = {};
    CFLServer* server = nullptr;
    if (node->GetNodeType() == FL_NODE_SERVER) {
        server = static_cast<CFLServer*>(node);
        std::memset(mask, 1, sizeof mask);
    } else if (node->GetNodeType() == FL_NODE_CHANNEL) {
        HTREEITEM parentItem = tree.GetParentItem(item);
        CFLXmlNode* parent = parentItem != nullptr ? tree.TreeNode(parentItem) : nullptr;
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_SERVER)
            return;
        server = static_cast<CFLServer*>(parent);
        const int number = static_cast<CFLChannel*>(node)->number;
        if (number >= 0 && number < 32)
            mask[number] = 1;
    }
    if (server == nullptr)
        return;
    // The host wants the server id as a number, while the record below carries it as text. The
    // temporary string supplies the closing zero that atoi needs; an id without leading digits
    // becomes 0.
    if (treeHost != nullptr)
        treeHost->ClearServerChannelLinkage(std::atoi(std::string(FieldText(server->serverId, 32)).c_str()), mask);
    LogicCommand record = DeviceRecord(LOGIC_CMD_SEND_TO_MATRIX, server->serverId);
    // The mask travels as 32 raw bytes in a text field. Its zeros are data, so a string copy would
    // stop at the first one.
    std::memcpy(record.secondText, mask, sizeof mask);
    PostDeviceRecord(record);
}

// Second step of setting a device's clock: shows the time the device reported and, if the operator
// agrees, posts the sync command for the same device. A non-zero value means the query failed.
void CDeviceTreeDlg::OnDeviceTimeReply(const LogicCommand& record)
{
    std::tm local{};
    // A clock the local calendar cannot show is as good as none.
    if (record.value != 0 || !PlatformLocalTime(static_cast<std::time_t>(record.wide32), &local)) {
        SkinPrompt(this, L"Failed to get device time!", MB_ICONEXCLAMATION);
        return;
    }
    wchar_t time[64] = {};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. The usual result
    // is 19 characters, well within the buffer.
    swprintf(time, 64, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    const CString question = TranslateSkinText(L"Device Time:") + time + L"\r\n" +
                             TranslateSkinText(L"Are you sure to verify the device time?");
    if (MessageBoxW(m_hWnd, question.GetString(), TranslateSkinText(L"System Prompt").GetString(),
                    MB_ICONQUESTION | MB_YESNO) == IDYES)
        PostDeviceRecord(DeviceRecord(LOGIC_CMD_TIME_SYNC, record.deviceId));
}

// Reports how the clock setting ended; a value of 0 is success.
void CDeviceTreeDlg::OnVerifyTimeReply(const LogicCommand& record)
{
    const wchar_t* key =
        record.value == 0 ? L"Success to verify the device time!" : L"Failed to verify the device time!";
    SkinPrompt(this, key, MB_ICONEXCLAMATION);
}

// Opens the favourites chooser for the node; the adding itself is left to the chooser. Nothing
// happens until the chooser's window has been created.
void CDeviceTreeDlg::AddSelectedToFavorites(CFLXmlNode* node)
{
    if (favoriteChooser.GetSafeHwnd() == nullptr)
        return;
    // Only a channel proposes a name of its own; a department or device adds its channels under
    // their names.
    const bool channel = node->GetNodeType() == FL_NODE_CHANNEL;
    const CString proposed =
        channel ? CString(Utf8ToWide(FieldText(static_cast<CFLChannel*>(node)->name, 32)).c_str()) : CString();
    // The first argument is 1 for a channel and 0 for any other node. The proposed name is empty
    // unless the node is a channel, whose name is read within 32 bytes.
    favoriteChooser.InitForAdd(channel ? 1 : 0, 1, node, proposed);
    CRect area;
    if (treeHost != nullptr) {
        area = treeHost->ChooserArea();
    } else {
        // Without a host the chooser is centred on the top-level window, or on this dialog if
        // there is none.
        CWnd* top = GetTopLevelParent();
        (top != nullptr ? top : this)->GetWindowRect(&area);
    }
    favoriteChooser.ShowCentred(area);
}
