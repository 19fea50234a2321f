#pragma once
// What the device tree control and its owners do with the items of an organisation tree apart
// from filling it: finding items by id, refreshing the state icons of every device or server item,
// the device info tip, the expansion rule, and the recording and playing marks.
// GUI thread only; the organisation comes from the fill's cache (SetOrgTreeEnvironment).

#include <functional>
#include <string>

#include "corvex/Corvex.h"
#include "devices/OrgTreeTarget.h"
#include "win/Types.h"

class CFLXmlNode;
class CFLDevice;
class CFLAlarmHost;

// Kind 3: the device's channel of that number, through the channel map; any other kind: its alarm
// input of that number, through the alarm-input map. Null when anything is missing.
HTREEITEM FindChannelItem(IOrgTreeTarget& tree, CFLDevice* device, int number, int kind);
HTREEITEM FindHostChannelItem(IOrgTreeTarget& tree, CFLAlarmHost* host, int number);
HTREEITEM FindItemByKey(const OrgTreeItemMap& map, const std::wstring& key);
HTREEITEM FindItemByKey(const OrgTreeIdItemMap& map, const std::wstring& key);
// A channel's item by its id's decimal text, as the windows keep it (any other spelling of the
// number finds nothing); null when the tree shows no such channel.
HTREEITEM FindItemByKey(const OrgTreeChannelItemMap& map, const std::wstring& key);

// Icons, names and collapse state of every device (server) item of the tree.
void RefreshAllDeviceTreeItems(IOrgTreeTarget* tree, int purpose, int streamMask);
void RefreshAllServerTreeItems(IOrgTreeTarget* tree);

using TranslateFunc = std::function<std::wstring(const std::wstring& key)>;

// The five-line tip of a device: address, name, maker, description and type.
std::wstring BuildDeviceInfoTip(const CFLDevice& device, const TranslateFunc& translate);

// The tree's expansion rule: devices, channels and servers expand only when they are on line and
// the user may watch them; everything else expands freely.
bool MayExpandOrgTreeItem(CFLXmlNode* node);

// Recording marks of a channel and its device after local or plan recording started or stopped.
void ShowRecordStarted(IOrgTreeTarget& tree, const char* deviceId, int channel);
void ShowRecordStopped(IOrgTreeTarget& tree, const char* deviceId, int channel);

// Playing marks after an open (success only) or a close result of live video. The device id of the
// record is read within its field.
void ShowVideoOpened(IOrgTreeTarget& tree, const LogicCommand& record);
void ShowVideoClosed(IOrgTreeTarget& tree, const LogicCommand& record);

// The device id of an event record as text, never read past its field.
std::string RecordDeviceId(const LogicCommand& record);
