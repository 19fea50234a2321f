/*
 * Edits alarm relations in a working copy, relateMap, keyed by relation id, and shows them as list
 * rows whose item data is that id. Opening loads the copy from the engine, and SaveRelates alone
 * writes it back. The switch ticks live in the list cells until saving, while cameras and outputs
 * enter the map as soon as a part editor reports. A new relation starts at a tree node, which
 * SourceOfNode turns into kind, id and object; after a check for free types, a chooser or a forced
 * box leads to MakeRelate.
 */
#include "alarm/engine/dialogs/RelateAlarmDlg.h"

#include <algorithm>
#include <string>

#include "alarm/engine/AlarmConfigPrompt.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "corvex/iDmsAlarmKinds.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "res/AlarmConfigResources.h"
#include "skin/OperatorDialogs.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// The order must match kRelationColumns. The numbers also travel in the cell messages, and the
// camera and output columns, 7 and 8, equal the values kept in currentPart.
enum RelationColumn {
    kRelationColDevice,
    kRelationColChannel,
    kRelationColType,
    kRelationColSound,
    kRelationColTvWall,
    kRelationColPage,
    kRelationColMap,
    kRelationColCamera,
    kRelationColOutput,
    kRelationColumnCount
};

// The alarm kind is a word of the program, shown whole ("Something pasted on"); the device and
// channel names are the site's, which a narrower column ends in an ellipsis.
constexpr DialogListColumn kRelationColumns[kRelationColumnCount] = {
    {L"Device", 75, LVCFMT_LEFT},           {L"Channel", 75, LVCFMT_LEFT},        {L"AlarmType", 126, LVCFMT_CENTER},
    {L"SoundForPrompt", 60, LVCFMT_CENTER}, {L"TvWall", 60, LVCFMT_CENTER},       {L"AlarmPage", 70, LVCFMT_CENTER},
    {L"ElectricMap", 70, LVCFMT_CENTER},    {L"RelateCamera", 80, LVCFMT_CENTER}, {L"AlarmOutput", 70, LVCFMT_CENTER}};

// The switch bit of each check column.
struct RelationSwitchColumn {
    int column;
    std::int32_t bit;
};
// Used in both directions: AddRelateRow draws the ticks from nparam2 with it, and SaveRelates
// rebuilds the bits from the ticks. A new switch needs an entry here and its bit in the mask
// below.
constexpr RelationSwitchColumn kRelationSwitchColumns[] = {{kRelationColSound, RELATE_SWITCH_SOUND},
                                                           {kRelationColTvWall, RELATE_SWITCH_TVWALL},
                                                           {kRelationColPage, RELATE_SWITCH_PAGE},
                                                           {kRelationColMap, RELATE_SWITCH_MAP}};
// The part of nparam2 that saving replaces; bits outside it keep their stored value.
constexpr std::int32_t kRelationSwitchMask =
    RELATE_SWITCH_SOUND | RELATE_SWITCH_PAGE | RELATE_SWITCH_MAP | RELATE_SWITCH_TVWALL;

constexpr int kRelationListWidth = 695;

// Alarm type of a device alarm code; 0 for a code without one.
int TypeOfAlarmCode(int code)
{
    // Device codes and alarm types are numbered differently: code 2 is type 4 and code 4 is type
    // 2, while codes 1 and 3 happen to keep their number.
    switch (code) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    case 7: return 5;
    default: return 0;
    }
}

CString TypeText(const tagAlarmRelate& relate)
{
    const wchar_t* key = nullptr;
    switch (relate.devtype) {
    case RELATE_SOURCE_DEVICE:
    case RELATE_SOURCE_HOST:
    case RELATE_SOURCE_IDMS: key = L"Disconnect"; break;
    case RELATE_SOURCE_CAMERA:
    case RELATE_SOURCE_CHANNEL:
        switch (relate.alarmtype) {
        case 3: key = L"Detect"; break;
        case 2: key = L"Cover"; break;
        case 1: key = L"Lose"; break;
        case 5: key = L"Disconnect"; break;
        default: break;
        }
        break;
    case RELATE_SOURCE_INPUT: key = L"External"; break;
    case RELATE_SOURCE_HOST_CHANNEL: key = L"Host"; break;
    case RELATE_SOURCE_IDMS_CHANNEL:
        // The iDms kinds start at type 7, so type 7 asks for index 0 and type 12 for index 5. Type
        // 5 is the disconnection here as well.
        key = relate.alarmtype == 5 ? L"Disconnect" : iDmsAlarmKeyByIndex(relate.alarmtype - 7);
        break;
    default: break;
    }
    if (key != nullptr)
        return TranslateSkinText(key);
    // A type the kind does not have: its number, so that the row still says something.
    CString number;
    number.Format(L"%d", relate.alarmtype);
    return number;
}

bool SameSource(const tagAlarmRelate& relate, const char* sourceId, int object, int kind)
{
    // Id, object and kind must all agree, since the same number can name a channel and an input of
    // one device.
    return SameId(relate.devid, sourceId) && relate.chlindex == object && relate.devtype == kind;
}

bool SameRelation(const tagAlarmRelate& a, const tagAlarmRelate& b)
{
    // The relation id is left out on purpose of the comparison: two entries with different ids but
    // the same source and type count as twins when saving.
    return FieldText(a.devid) == FieldText(b.devid) && a.chlindex == b.chlindex && a.devtype == b.devtype &&
           a.alarmtype == b.alarmtype;
}

bool SameCameras(const std::vector<tagRelateChannel>& a, const std::vector<tagRelateChannel>& b)
{
    // The order counts, and the form with both end iterators returns false when the lengths
    // differ, so an added or removed camera is a change too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const tagRelateChannel& x, const tagRelateChannel& y) {
        return x.id == y.id && FieldText(x.devid) == FieldText(y.devid) && x.chlindex == y.chlindex &&
               x.devtype == y.devtype && FieldText(x.point) == FieldText(y.point) && x.nparam2 == y.nparam2;
    });
}

bool SameOutputs(const tagAlarmRelate& relate, const std::vector<std::int32_t>& cds,
                 const std::vector<tagRelateTts>& tts, const std::vector<tagRelateSend>& sends,
                 const std::vector<tagRelateTv>& tvs)
{
    const auto sameTts = [](const tagRelateTts& x, const tagRelateTts& y) {
        return FieldText(x.ip) == FieldText(y.ip) && x.port == y.port && x.language == y.language;
    };
    const auto sameSend = [](const tagRelateSend& x, const tagRelateSend& y) {
        return FieldText(x.ip) == FieldText(y.ip) && x.port == y.port &&
               FieldText(x.telephone) == FieldText(y.telephone);
    };
    const auto sameTv = [](const tagRelateTv& x, const tagRelateTv& y) {
        return x.devid == y.devid && x.chlindex == y.chlindex;
    };
    // Lists are compared in order and with their lengths. The linkState of a TV entry takes no
    // part, as MergeOutputs carries it over from the old entry.
    return relate.cds == cds && std::equal(relate.tts.begin(), relate.tts.end(), tts.begin(), tts.end(), sameTts) &&
           std::equal(relate.sends.begin(), relate.sends.end(), sends.begin(), sends.end(), sameSend) &&
           std::equal(relate.tvs.begin(), relate.tvs.end(), tvs.begin(), tvs.end(), sameTv);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRelateAlarmDlg, CDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_BN_CLICKED(IDC_RELATE_ADD, &CRelateAlarmDlg::OnAdd)
ON_BN_CLICKED(IDC_RELATE_DELETE, &CRelateAlarmDlg::OnDelete)
ON_BN_CLICKED(IDC_RELATE_SAVE, &CRelateAlarmDlg::OnSave)
ON_BN_CLICKED(IDC_RELATE_OK, &CRelateAlarmDlg::OnSaveAndClose)
ON_BN_CLICKED(IDC_RELATE_EXIT, &CRelateAlarmDlg::OnExit)
ON_NOTIFY(NM_CLICK, IDC_RELATE_TREE, &CRelateAlarmDlg::OnTreeClick)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_RELATE_TREE, &CRelateAlarmDlg::OnTreeInfoTip)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CRelateAlarmDlg::OnDeviceListChanged)
ON_MESSAGE(WM_PLIST_CHECK_CHANGED, &CRelateAlarmDlg::OnCheckChanged)
ON_MESSAGE(WM_LINKAGE_TYPES_CHOSEN, &CRelateAlarmDlg::OnTypesChosen)
ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CRelateAlarmDlg::OnButtonCell)
ON_MESSAGE(WM_LINKAGE_PART_CHANGED, &CRelateAlarmDlg::OnPartChanged)
END_MESSAGE_MAP()

CRelateAlarmDlg::CRelateAlarmDlg() = default;

CRelateAlarmDlg::~CRelateAlarmDlg()
{
    // The windows of the member dialogs go before this one, and the channel tree before the camera
    // editor that holds it. Destroying an owner also destroys the windows it owns, so each handle
    // is checked at its turn.
    for (CWnd* child : {static_cast<CWnd*>(&idmsChooser), static_cast<CWnd*>(&typeChooser),
                        static_cast<CWnd*>(&cameraEditor.channelTree), static_cast<CWnd*>(&cameraEditor),
                        static_cast<CWnd*>(&outputEditor), static_cast<CWnd*>(&channelPicker)})
        if (child->GetSafeHwnd() != nullptr)
            child->DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CRelateAlarmDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    // Has to be set before CDialog::Create, because OnInitDialog runs inside that call and hands
    // host on to the list, the tree and the part editors.
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_RELATE_ALARM, parent);
}

void CRelateAlarmDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RELATE_TREE, tree);
    DDX_Control(dx, IDC_RELATE_LIST, list);
}

int CRelateAlarmDlg::OnCreate(LPCREATESTRUCT create)
{
    return CDialog::OnCreate(create);
}

BOOL CRelateAlarmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    PrepareTreeAndList(this, host, tree, list);
    list.SetHeaderColors(kDialogListHeaderColour, list.headerTextColor);
    InsertDialogListColumns(list, kRelationColumns, kRelationColumnCount, 4);
    // These helper dialogs are made once and reused. The iDms chooser is created only when
    // ShowIdmsChooser first needs it, and the opening functions try again if a window is absent.
    typeChooser.Create(this);
    cameraEditor.Create(this, host);
    cameraEditor.ShowWindow(SW_HIDE);
    outputEditor.Create(this, host);
    outputEditor.ShowWindow(SW_HIDE);
    channelPicker.Create(this, host);
    channelPicker.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CRelateAlarmDlg::PreTranslateMessage(MSG* message)
{
    // Only the buttons close the editor.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CRelateAlarmDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    FitListToTree(list, tree, kRelationListWidth, 0);
}

void CRelateAlarmDlg::MarkChanged()
{
    // The mark makes CloseEditor ask before it drops the copy. The Save button follows it: enabled
    // here, disabled again by SaveRelates.
    changeMark = 1;
    if (CWnd* save = GetDlgItem(IDC_RELATE_SAVE))
        save->EnableWindow(TRUE);
}

// ---- opening and the list ----

void CRelateAlarmDlg::OpenEditor()
{
    OpenOrRaise(GetSafeHwnd(), [this] {
        if (host != nullptr)
            host->HidePopupWindows();
        // The map must be loaded before the list is filled, since the rows are drawn from
        // relateMap and not from the engine.
        LoadRelates();
        FillRelateList();
        PlaceDialogOver(this, host != nullptr ? host->CentreWindow() : nullptr, 994, 460);
        ShowWindow(SW_SHOW);
        if (host != nullptr)
            host->RegisterPopupWindow(GetSafeHwnd());
    });
}

void CRelateAlarmDlg::LoadRelates()
{
    // Cleared first, so without an engine the editor shows an empty list rather than the entries
    // of an earlier opening.
    relateMap.clear();
    if (host == nullptr || host->AlarmEngine() == nullptr)
        return;
    AlarmRelateList relates;
    host->AlarmEngine()->GetRelates(relates);
    // Keyed by id: if two records carried the same id, the later one would replace the earlier.
    for (const tagAlarmRelate& relate : relates)
        relateMap[relate.id] = relate;
}

void CRelateAlarmDlg::FillRelateList()
{
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_REBUILD_RELATE_IDS, 0, 0);
    list.DeleteAllRows();
    int row = 0;
    // A relation whose source is not in the cache gets no row, and the row counter then stays put
    // to keep the rows contiguous. The relation itself remains in the map and is saved again with
    // its stored switches.
    for (auto& [id, relate] : relateMap)
        if (AddRelateRow(row, relate, false))
            ++row;
}

// Looks the source up in the organization cache and writes to relate only after every lookup has
// succeeded, so a false result leaves it untouched. Stricter than AddRelateRow: a missing channel,
// zone or input is a failure here, because a new relation must not point at nothing.
bool CRelateAlarmDlg::FindSourceNames(int kind, const char* sourceId, int object, tagAlarmRelate& relate) const
{
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    if (cache == nullptr || sourceId == nullptr)
        return false;
    std::string sourceName;
    std::string objectName;
    switch (kind) {
    case RELATE_SOURCE_HOST:
    case RELATE_SOURCE_HOST_CHANNEL: {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(sourceId);
        if (alarmHost == nullptr)
            return false;
        sourceName = FieldText(alarmHost->name);
        // The host as a whole has no object of its own, so its name serves for both columns unless
        // a zone is found below.
        objectName = sourceName;
        if (kind == RELATE_SOURCE_HOST_CHANNEL) {
            CFLHostChannel* zone = cache->FindHostChannel(alarmHost, object);
            if (zone == nullptr)
                return false;
            objectName = FieldText(zone->name);
        }
        break;
    }
    case RELATE_SOURCE_IDMS:
    case RELATE_SOURCE_IDMS_CHANNEL: {
        CFLiDms* idms = cache->FindIDms(sourceId);
        if (idms == nullptr)
            return false;
        sourceName = FieldText(idms->name);
        objectName = sourceName;
        if (kind == RELATE_SOURCE_IDMS_CHANNEL) {
            CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, object);
            if (channel == nullptr)
                return false;
            objectName = FieldText(channel->name);
        }
        break;
    }
    default: {
        CFLDevice* device = cache->FindDevice(sourceId);
        if (device == nullptr)
            return false;
        sourceName = FieldText(device->name);
        objectName = sourceName;
        if (kind == RELATE_SOURCE_CHANNEL) {
            CFLChannel* channel = cache->FindDeviceChannel(device, object);
            if (channel == nullptr)
                return false;
            objectName = FieldText(channel->name);
        } else if (kind == RELATE_SOURCE_INPUT) {
            CFLAlarm* input = cache->FindDeviceAlarm(device, object);
            if (input == nullptr)
                return false;
            objectName = FieldText(input->name);
        }
        break;
    }
    }
    CopyFixedText(relate.devid, FieldText(sourceId, 32));
    CopyFixedText(relate.devname, sourceName);
    CopyFixedText(relate.chlname, objectName);
    relate.devtype = kind;
    // Sources without an object get a fixed index: 0 for a device, camera or host, -1 for an iDms.
    // SourceOfNode hands out the same values; if the two differed, SameSource would no longer find
    // the relations made here.
    switch (kind) {
    case RELATE_SOURCE_DEVICE:
    case RELATE_SOURCE_CAMERA:
    case RELATE_SOURCE_HOST: relate.chlindex = 0; break;
    case RELATE_SOURCE_IDMS: relate.chlindex = -1; break;
    default: relate.chlindex = object; break;
    }
    return true;
}

// Resolves the names afresh and inserts the row. It returns false when the device, host or iDms is
// unknown; when only the channel, zone or input is missing, the row still appears with the name
// stored in the relation.
bool CRelateAlarmDlg::AddRelateRow(int row, tagAlarmRelate& relate, bool select)
{
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    if (cache == nullptr)
        return false;
    std::string sourceName;
    std::string objectName = std::string(FieldText(relate.chlname));
    const int kind = relate.devtype;
    if (kind == RELATE_SOURCE_HOST || kind == RELATE_SOURCE_HOST_CHANNEL) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(relate.devid);
        if (alarmHost == nullptr)
            return false;
        sourceName = FieldText(alarmHost->name);
        if (kind == RELATE_SOURCE_HOST)
            objectName = sourceName;
        else if (CFLHostChannel* zone = cache->FindHostChannel(alarmHost, relate.chlindex))
            objectName = FieldText(zone->name);
    } else if (kind == RELATE_SOURCE_IDMS || kind == RELATE_SOURCE_IDMS_CHANNEL) {
        CFLiDms* idms = cache->FindIDms(relate.devid);
        if (idms == nullptr)
            return false;
        sourceName = FieldText(idms->name);
        if (kind == RELATE_SOURCE_IDMS)
            objectName = sourceName;
        else if (CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, relate.chlindex))
            objectName = FieldText(channel->name);
    } else {
        CFLDevice* device = cache->FindDevice(relate.devid);
        if (device == nullptr)
            return false;
        sourceName = FieldText(device->name);
        if (kind == RELATE_SOURCE_DEVICE || kind == RELATE_SOURCE_CAMERA)
            objectName = sourceName;
        else if (kind == RELATE_SOURCE_CHANNEL) {
            if (CFLChannel* channel = cache->FindDeviceChannel(device, relate.chlindex))
                objectName = FieldText(channel->name);
        } else if (kind == RELATE_SOURCE_INPUT) {
            if (CFLAlarm* input = cache->FindDeviceAlarm(device, relate.chlindex))
                objectName = FieldText(input->name);
        }
    }
    // The current names are written back into the relation, so for callers that pass a map entry a
    // later save stores them after a renaming.
    CopyFixedText(relate.devname, sourceName);
    CopyFixedText(relate.chlname, objectName);

    list.InsertItem(row, AnsiText(relate.devname));
    list.SetItemText(row, kRelationColChannel, AnsiText(relate.chlname));
    list.SetItemText(row, kRelationColType, TypeText(relate));
    // The ticks start from the bits of nparam2. From here on the cell is what counts, because
    // saving reads the switches from the list.
    for (const RelationSwitchColumn& entry : kRelationSwitchColumns) {
        list.SetCheckCell(row, entry.column, (relate.nparam2 & entry.bit) != 0 ? 1 : 0);
        list.SetCheckCellEnabled(row, entry.column, 1);
    }
    CString cameras;
    cameras.Format(L"%d", static_cast<int>(relate.channels.size()));
    list.SetButtonCell(row, kRelationColCamera, TranslateSkinText(L"Config"), cameras);
    // This cell's button is all value box, so the label is its value too, or it would not show.
    list.SetButtonCell(row, kRelationColOutput, TranslateSkinText(L"Output"), TranslateSkinText(L"Output"));
    // The id ties the row to its map entry. Row numbers shift when rows are deleted, so every
    // lookup goes through this value.
    list.SetItemData(row, static_cast<DWORD_PTR>(relate.id));
    if (select)
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    return true;
}

int CRelateAlarmDlg::RowOfRelate(int id) const
{
    // A relation can be in the map without a row, when its source was not found; callers must
    // expect -1 for it.
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (static_cast<int>(list.GetItemData(row)) == id)
            return row;
    return -1;
}

std::vector<int> CRelateAlarmDlg::SelectedRelateIds()
{
    std::vector<int> ids;
    for (int row = 0; row < list.GetItemCount(); ++row)
        if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0)
            ids.push_back(static_cast<int>(list.GetItemData(row)));
    return ids;
}

void CRelateAlarmDlg::DeselectAllRows()
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        list.SetItemState(row, 0, LVIS_SELECTED);
}

void CRelateAlarmDlg::SelectAndScrollTo(int row)
{
    // A negative row, as RowOfRelate returns for a relation without one, therefore just clears the
    // selection.
    DeselectAllRows();
    if (row < 0)
        return;
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Scrolled so that the row is the top row, as far as the list can scroll.
    const int top = list.GetTopIndex();
    CRect rect;
    if (row != top && list.GetItemRect(row, &rect, LVIR_BOUNDS)) {
        CRect first;
        list.GetItemRect(top, &first, LVIR_BOUNDS);
        // The distance is in pixels, taken from the two row rectangles: with rows 20 high, row 10
        // selected and row 4 on top, the list scrolls by 120.
        list.Scroll(CSize(0, rect.top - first.top));
    }
    // Covers the case where the list could not scroll that far or no rectangle was obtained.
    list.EnsureVisible(row, FALSE);
}

// ---- list changes ----

void CRelateAlarmDlg::OnDelete()
{
    // Runs from the bottom because removing a row moves up those below it. With rows 2 and 3
    // selected, a loop from the top would remove row 2, find the old row 3 at index 2 and step
    // past it.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        // The map entry goes first, while the row still exists to supply the id.
        relateMap.erase(static_cast<int>(list.GetItemData(row)));
        list.RemoveRow(row, 1);
    }
    MarkChanged();
}

LRESULT CRelateAlarmDlg::OnCheckChanged(WPARAM cell, LPARAM state)
{
    MarkChanged();
    // The low word is the row and the high word the column: 0x00040003 is the TV-wall cell of row
    // 3.
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    // Unticking the TV wall empties the relation's TV list at once, so ticking it again does not
    // bring the old entries back. The switch bits themselves are not touched here; SaveRelates
    // takes them from the cells.
    if (column == kRelationColTvWall && state == 0 && row < list.GetItemCount()) {
        auto found = relateMap.find(static_cast<int>(list.GetItemData(row)));
        if (found != relateMap.end())
            found->second.tvs.clear();
    }
    return 0;
}

LRESULT CRelateAlarmDlg::OnButtonCell(WPARAM cell, LPARAM)
{
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    if (row >= list.GetItemCount())
        return 0;
    // Packed as in OnCheckChanged, so 0x00070002 opens the camera editor for row 2. Buttons of
    // other columns would be ignored.
    if (column == kRelationColCamera)
        OpenCameraEditor(row);
    else if (column == kRelationColOutput)
        OpenOutputEditor(row);
    return 0;
}

void CRelateAlarmDlg::OpenCameraEditor(int row)
{
    if (cameraEditor.GetSafeHwnd() == nullptr && !cameraEditor.Create(this, host))
        return;
    // The relation is looked up before anything is shown, so a row without a map entry opens no
    // editor. The relation id goes along with the cameras and comes back in MergeCameras.
    auto found = relateMap.find(static_cast<int>(list.GetItemData(row)));
    if (found == relateMap.end())
        return;
    cameraEditor.LoadChannels(found->second.channels, found->second.id, found->second.devid);
    PlaceDialogOver(&cameraEditor, GetSafeHwnd(), 734, 215);
    cameraEditor.ShowWindow(SW_SHOW);
    if (host != nullptr)
        host->RegisterPopupWindow(cameraEditor.GetSafeHwnd());
    currentRow = row;
    // Tells OnPartChanged whose result to fetch, as the report itself does not say which part it
    // concerns.
    currentPart = 7;
}

void CRelateAlarmDlg::OpenOutputEditor(int row)
{
    if (outputEditor.GetSafeHwnd() == nullptr && !outputEditor.Create(this, host))
        return;
    auto found = relateMap.find(static_cast<int>(list.GetItemData(row)));
    if (found != relateMap.end())
        outputEditor.LoadOutputs(found->second, found->second.id);
    if (host != nullptr)
        host->RegisterPopupWindow(outputEditor.GetSafeHwnd());
    // Any value other than 7 leads OnPartChanged to the outputs; 8 is the one set for them.
    currentPart = 8;
    currentRow = row;
}

LRESULT CRelateAlarmDlg::OnPartChanged(WPARAM sender, LPARAM)
{
    // The second picker hands nothing over: its report must not merge a part editor's result
    // again.
    if (sender == kPickerPartReport)
        return 0;
    // Depends on the part editor opened last, which is why each opening function sets currentPart.
    if (currentPart == 7)
        MergeCameras();
    else
        MergeOutputs();
    return 0;
}

// A merge that changes the relation marks the editor changed: typing into a part editor's cell
// sets no mark of its own, and closing would otherwise drop what OK handed over without asking.
void CRelateAlarmDlg::MergeCameras()
{
    std::vector<tagRelateChannel> cameras;
    int id = -1;
    // The id comes from the editor and not from currentRow, because rows may have moved meanwhile.
    // If the relation has been deleted since, the lookup below fails and the result is dropped.
    cameraEditor.GetChannels(cameras, id);
    auto found = relateMap.find(id);
    if (found == relateMap.end())
        return;
    // Compared before the assignment; afterwards both sides would be equal and no change would
    // ever be seen.
    const bool changed = !SameCameras(found->second.channels, cameras);
    found->second.channels = cameras;
    if (changed)
        MarkChanged();
    // The row of the relation, found again: rows may have gone since the editor was opened.
    const int row = RowOfRelate(id);
    if (row >= 0) {
        CString count;
        count.Format(L"%d", static_cast<int>(cameras.size()));
        list.SetButtonCell(row, kRelationColCamera, TranslateSkinText(L"Config"), count);
        list.RedrawItems(row, row);
    }
}

void CRelateAlarmDlg::MergeOutputs()
{
    std::vector<std::int32_t> cds;
    std::vector<tagRelateTts> tts;
    std::vector<tagRelateSend> sends;
    std::vector<tagRelateTv> tvs;
    int id = -1;
    outputEditor.GetOutputs(cds, tts, sends, tvs, id);
    auto found = relateMap.find(id);
    if (found == relateMap.end())
        return;
    tagAlarmRelate& relate = found->second;
    // As with the cameras, this must come before the new lists are stored. An OK without any edit
    // then leaves the change mark alone.
    const bool changed = !SameOutputs(relate, cds, tts, sends, tvs);
    relate.cds = cds;
    relate.tts = tts;
    relate.sends = sends;
    // An entry that was there before, by device and channel, keeps its linkState; a new one keeps
    // what the editor delivered. This has to happen before relate.tvs is overwritten, since the
    // old states are read from it.
    for (tagRelateTv& tv : tvs)
        for (const tagRelateTv& old : relate.tvs)
            if (old.devid == tv.devid && old.chlindex == tv.chlindex)
                tv.linkState = old.linkState;
    relate.tvs = tvs;
    if (changed)
        MarkChanged();
    // Without TV entries the switch stays as the user left it; it is not cleared here.
    if (relate.tvs.empty())
        return;
    // Choosing TVs turns the TV-wall switch on. Both the bit and the cell are set: the bit alone
    // would be lost when SaveRelates rebuilds the switches from the ticks of the row.
    relate.nparam2 |= RELATE_SWITCH_TVWALL;
    const int row = RowOfRelate(id);
    if (row >= 0) {
        list.SetCheckCell(row, kRelationColTvWall, 1);
        list.SetCheckCellEnabled(row, kRelationColTvWall, 1);
        list.RedrawItems(row, row);
    }
}

// ---- the tree ----

LRESULT CRelateAlarmDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // When treeFill does not want the tree filled now, OnWindowPosChanged fills it once
    // treeFill.Shown agrees.
    if (treeFill.FillNow(*this, tree))
        FillAlarmDialogTree(tree, 2);
    if (cameraEditor.channelTree.GetSafeHwnd() != nullptr)
        cameraEditor.channelTree.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    if (channelPicker.GetSafeHwnd() != nullptr)
        channelPicker.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    return 0;
}

void CRelateAlarmDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillAlarmDialogTree(tree, 2);
}

void CRelateAlarmDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    AnswerTreeInfoTip(tree, header, result);
}

// Translates a tree node into the triple that identifies a relation's source. A channel, zone or
// input yields its parent's id with its own number and is refused under a parent of another type.
// The id is a pointer into the node, so it is valid only as long as that node exists.
bool CRelateAlarmDlg::SourceOfNode(CFLXmlNode* node, int& kind, const char*& sourceId, int& object)
{
    if (node == nullptr)
        return false;
    CFLXmlNode* parent = node->parent;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        // A camera is a device node too, but has its own kind because it offers detect, cover and
        // lose besides the disconnection.
        kind = device->IsCamera() ? RELATE_SOURCE_CAMERA : RELATE_SOURCE_DEVICE;
        sourceId = device->deviceId;
        object = 0;
        return true;
    }
    case FL_NODE_CHANNEL:
    case FL_NODE_ALARM:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            return false;
        kind = node->GetNodeType() == FL_NODE_CHANNEL ? RELATE_SOURCE_CHANNEL : RELATE_SOURCE_INPUT;
        sourceId = static_cast<CFLDevice*>(parent)->deviceId;
        object = node->GetNodeType() == FL_NODE_CHANNEL ? static_cast<CFLChannel*>(node)->number
                                                        : static_cast<CFLAlarm*>(node)->number;
        return true;
    case FL_NODE_ALARMHOST:
        kind = RELATE_SOURCE_HOST;
        sourceId = static_cast<CFLAlarmHost*>(node)->hostId;
        object = 0;
        return true;
    case FL_NODE_HOSTCHANNEL:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_ALARMHOST)
            return false;
        kind = RELATE_SOURCE_HOST_CHANNEL;
        sourceId = static_cast<CFLAlarmHost*>(parent)->hostId;
        object = static_cast<CFLHostChannel*>(node)->number;
        return true;
    case FL_NODE_IDMS:
        kind = RELATE_SOURCE_IDMS;
        sourceId = static_cast<CFLiDms*>(node)->idmsId;
        // Must equal the index FindSourceNames stores for an iDms, or its relations would not be
        // found again.
        object = -1;
        return true;
    case FL_NODE_IDMSCHANNEL:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_IDMS)
            return false;
        kind = RELATE_SOURCE_IDMS_CHANNEL;
        sourceId = static_cast<CFLiDms*>(parent)->idmsId;
        object = static_cast<CFLiDmsChannel*>(node)->number;
        return true;
    default: return false;
    }
}

void CRelateAlarmDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The click notification names no item, so the item is looked up from the cursor position in
    // tree coordinates.
    CPoint point;
    GetCursorPos(&point);
    tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    // Clicks on the expand button or beside the text leave the list selection as it is.
    if (item == nullptr || (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) == 0)
        return;
    // The rows that belong to the clicked node replace the previous selection, so Delete
    // afterwards acts on those relations.
    DeselectAllRows();
    tree.SelectItem(item);
    int kind = 0;
    const char* sourceId = nullptr;
    int object = 0;
    if (!SourceOfNode(tree.TreeNode(item), kind, sourceId, object))
        return;
    int first = -1;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        auto found = relateMap.find(static_cast<int>(list.GetItemData(row)));
        if (found == relateMap.end())
            continue;
        const tagAlarmRelate& relate = found->second;
        // A device node holds the relations of both device kinds.
        const bool belongs = kind == RELATE_SOURCE_DEVICE || kind == RELATE_SOURCE_CAMERA
                                 ? SameId(relate.devid, sourceId) && relate.chlindex == 0 &&
                                       (relate.devtype == RELATE_SOURCE_DEVICE || relate.devtype == RELATE_SOURCE_CAMERA)
                                 : SameSource(relate, sourceId, object, kind);
        if (!belongs)
            continue;
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        if (first < 0)
            first = row;
    }
    // Brings the first matching row to the top as far as the list can scroll; with no match the
    // scroll position stays.
    if (first >= 0) {
        const int top = list.GetTopIndex();
        CRect rect, topRect;
        if (list.GetItemRect(first, &rect, LVIR_BOUNDS) && list.GetItemRect(top, &topRect, LVIR_BOUNDS))
            list.Scroll(CSize(0, rect.top - topRect.top));
    }
}

// ---- creation ----

bool CRelateAlarmDlg::FindFreeAlarmTypes(const char* sourceId, int object, int kind, int used[kUsedFlagCount]) const
{
    // The order is shared with the type chooser, which indexes used by it: type 3 is flag 0, type
    // 5 is flag 4. Changing it here alone would grey the wrong boxes.
    constexpr int kTypes[kUsedFlagCount] = {3, 2, 1, 4, 5};
    for (int i = 0; i < kUsedFlagCount; ++i) {
        used[i] = 0;
        for (const auto& [id, relate] : relateMap)
            if (SameSource(relate, sourceId, object, kind) && relate.alarmtype == kTypes[i]) {
                used[i] = 1;
                break;
            }
    }
    // The result says whether the kind still has a type to offer. With detect, cover and lose
    // taken, a camera still returns true while the disconnection is free, but a channel returns
    // false. The flags are filled in either case.
    switch (kind) {
    case RELATE_SOURCE_DEVICE:
    case RELATE_SOURCE_HOST:
    case RELATE_SOURCE_IDMS: return used[4] == 0;
    case RELATE_SOURCE_CAMERA: return used[0] == 0 || used[1] == 0 || used[2] == 0 || used[4] == 0;
    case RELATE_SOURCE_CHANNEL: return used[0] == 0 || used[1] == 0 || used[2] == 0;
    case RELATE_SOURCE_INPUT:
    case RELATE_SOURCE_HOST_CHANNEL: return used[3] == 0;
    default: return false;
    }
}

bool CRelateAlarmDlg::FindFreeIdmsAlarmTypes(const char* idmsId, int channel, char used[kIdmsUsedFlagCount]) const
{
    // Flag 0 stands for the disconnection, type 5; the others are the type minus 6, so type 7 sets
    // flag 1 and type 31 sets flag 25. CreateIdmsRelates turns this round, and the two must stay
    // in step.
    std::fill(used, used + kIdmsUsedFlagCount, 0);
    for (const auto& [id, relate] : relateMap) {
        if (!SameSource(relate, idmsId, channel, RELATE_SOURCE_IDMS_CHANNEL))
            continue;
        if (relate.alarmtype == 5)
            used[0] = 1;
        else if (relate.alarmtype >= 7 && relate.alarmtype <= 31)
            used[relate.alarmtype - 6] = 1;
    }
    // True as long as at least one flag is still 0.
    return std::find(used, used + kIdmsUsedFlagCount, 0) != used + kIdmsUsedFlagCount;
}

int CRelateAlarmDlg::FindRelateId(const char* sourceId, int object, int kind, int alarmType) const
{
    // Returns -1 when the source has no relation of this type, which the Edit functions take as
    // leave to create one.
    for (const auto& [id, relate] : relateMap)
        if (SameSource(relate, sourceId, object, kind) && relate.alarmtype == alarmType)
            return id;
    return -1;
}

// Adds one relation to the map and a selected row at the end of the list. It does not set the
// change mark; that is left to the callers, which may make several in a row.
bool CRelateAlarmDlg::MakeRelate(int kind, const char* sourceId, int object, int alarmType)
{
    tagAlarmRelate relate;
    if (!FindSourceNames(kind, sourceId, object, relate))
        return false;
    // The id is taken only after the source has been found, so an unknown source uses none up. A
    // negative id means that none is left.
    relate.id = AllocRelateAlarmId();
    if (relate.id < 0)
        return false;
    relate.alarmtype = alarmType;
    // The stored entry and not the local one goes to AddRelateRow, because that writes the
    // resolved names into what it is given.
    auto [slot, added] = relateMap.insert_or_assign(relate.id, relate);
    AddRelateRow(list.GetItemCount(), slot->second, true);
    return true;
}

void CRelateAlarmDlg::CreateRelates(int kind, const char* sourceId, int object)
{
    // Serves only to test that the source exists. If it does not, the function leaves before any
    // box is looked at and no change is marked.
    tagAlarmRelate probe;
    if (!FindSourceNames(kind, sourceId, object, probe))
        return;
    bool made = false;
    for (int box = 0; box < TYPE_BOX_COUNT; ++box) {
        // Both flags are needed: a type that already has a relation is ticked but disabled (1, 0),
        // a free one left alone is 0, 1, and just the newly ticked one is 1, 1.
        if (typeChooser.checks[box] != 1 || typeChooser.enables[box] != 1)
            continue;
        // No relation id left: what was made stays, nothing more is made. What was made still
        // marks a change, so that closing asks before it is thrown away.
        if (!MakeRelate(kind, sourceId, object, RelateTypeOfBox(box))) {
            if (made)
                MarkChanged();
            return;
        }
        made = true;
    }
    MarkChanged();
}

bool CRelateAlarmDlg::CreateIdmsChannelRelate(const char* idmsId, int channel, int alarmType)
{
    if (!MakeRelate(RELATE_SOURCE_IDMS_CHANNEL, idmsId, channel, alarmType))
        return false;
    MarkChanged();
    return true;
}

void CRelateAlarmDlg::CreateIdmsRelates(const char* idmsId, int channel, const char* choices, int count)
{
    // The reverse of the flag order in FindFreeIdmsAlarmTypes: row 0 gives type 5, row 1 type 7
    // and row 25 type 31. A failed creation does not stop the remaining rows.
    for (int row = 0; row < count && row < kIdmsUsedFlagCount; ++row)
        if (choices[row] == 1)
            CreateIdmsChannelRelate(idmsId, channel, row == 0 ? 5 : row + 6);
}

void CRelateAlarmDlg::ShowIdmsChooser(const char* idmsId, int channel)
{
    char used[kIdmsUsedFlagCount];
    // With all types taken there is nothing to choose, so the chooser does not appear.
    if (!FindFreeIdmsAlarmTypes(idmsId, channel, used))
        return;
    // Created at first use and kept afterwards; if creation fails, nothing is shown and the
    // relations stay as they are.
    if (idmsChooser.GetSafeHwnd() == nullptr && !idmsChooser.Create(this, nullptr, this))
        return;
    idmsChooser.ShowRelateChoices(used, idmsId, channel);
    PlaceDialogOver(&idmsChooser, GetSafeHwnd(), 251, 223);
    idmsChooser.ShowWindow(SW_SHOW);
    if (host != nullptr)
        host->RegisterPopupWindow(idmsChooser.GetSafeHwnd());
}

void CRelateAlarmDlg::OnAdd()
{
    HTREEITEM item = tree.GetSelectedItem();
    if (item == nullptr) {
        SkinPrompt(this, L"Please select device", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int kind = 0;
    const char* sourceId = nullptr;
    int object = 0;
    if (!SourceOfNode(tree.TreeNode(item), kind, sourceId, object))
        return;
    // An iDms channel has far more alarm types than the six boxes can show, so it gets a chooser
    // of its own.
    if (kind == RELATE_SOURCE_IDMS_CHANNEL) {
        ShowIdmsChooser(sourceId, object);
        return;
    }
    int used[kUsedFlagCount];
    // No type is free for this source: Add does nothing, which keeps a second relation of the same
    // type out.
    if (!FindFreeAlarmTypes(sourceId, object, kind, used))
        return;
    if (typeChooser.GetSafeHwnd() == nullptr && !typeChooser.Create(this))
        return;
    // These kinds offer several types, so creation has to wait for the user and goes on in
    // OnTypesChosen. The kinds below have a single type and get their relation at once.
    if (kind == RELATE_SOURCE_CAMERA || kind == RELATE_SOURCE_CHANNEL) {
        PlaceDialogOver(&typeChooser, GetSafeHwnd(), 300, 80);
        typeChooser.ShowWindow(SW_SHOW);
        typeChooser.Setup(sourceId, used, object, kind);
        if (host != nullptr)
            host->RegisterPopupWindow(typeChooser.GetSafeHwnd());
        return;
    }
    // Setup resets the boxes and ForceSingleType then ticks and enables the single one, so
    // CreateRelates finds exactly one box with both flags set.
    typeChooser.Setup(sourceId, used, object, kind);
    typeChooser.ForceSingleType(kind);
    CreateRelates(kind, sourceId, object);
}

LRESULT CRelateAlarmDlg::OnTypesChosen(WPARAM wParam, LPARAM lParam)
{
    const int kind = static_cast<int>((wParam >> 16) & 0xFFFF);
    // Only 16 bits of the object number travel in the message. The signed cast restores a negative
    // one: 0xFFFF becomes -1 again instead of 65535.
    const int object = static_cast<std::int16_t>(wParam & 0xFFFF);
    // Points at the chooser's own sourceId, so it may be used during this call but not kept.
    const auto* sourceId = reinterpret_cast<const char*>(lParam);
    if (sourceId != nullptr)
        CreateRelates(kind, sourceId, object);
    return 0;
}

void CRelateAlarmDlg::EditChannelRelate(const char* sourceId, int object, int kind, int alarmCode)
{
    const int alarmType = TypeOfAlarmCode(alarmCode);
    // Opening loads relateMap, so it must come before the searches below. An editor already in
    // view is not reloaded, which keeps its unsaved edits.
    if (!IsWindowVisible())
        OpenEditor();
    int used[kUsedFlagCount];
    FindFreeAlarmTypes(sourceId, object, kind, used);
    const int id = FindRelateId(sourceId, object, kind, alarmType);
    // An existing relation is shown instead of being made a second time.
    if (id >= 0) {
        SelectAndScrollTo(RowOfRelate(id));
        return;
    }
    DeselectAllRows();
    typeChooser.Setup(sourceId, used, object, kind);
    // Takes the device code and not alarmType: code 4 forces the cover box, whose type is 2, the
    // same type TypeOfAlarmCode gives. Boxes that Setup offered are unticked and used ones are
    // disabled, so only the forced box leads to a new relation.
    typeChooser.ForceType(kind, alarmCode);
    CreateRelates(kind, sourceId, object);
}

void CRelateAlarmDlg::EditIdmsRelate(int channel, int idmsCode, const char* idmsId)
{
    // Codes below 100 other than a disconnection name no iDms alarm kind: a relation made for
    // them could never match an alarm.
    if (idmsCode < 100 && idmsCode != 7)
        return;
    // Code 7 is the disconnection, stored as type 5 as for the other sources; the remaining codes
    // are converted by the iDms table.
    const int alarmType = idmsCode == 7 ? 5 : iDmsCodeToAlarmTypeIndex(idmsCode);
    if (!IsWindowVisible())
        OpenEditor();
    // The same search-or-create path as in EditChannelRelate, but the type is already settled, so
    // no chooser state is involved.
    const int id = FindRelateId(idmsId, channel, RELATE_SOURCE_IDMS_CHANNEL, alarmType);
    if (id >= 0) {
        SelectAndScrollTo(RowOfRelate(id));
        return;
    }
    DeselectAllRows();
    CreateIdmsChannelRelate(idmsId, channel, alarmType);
}

// ---- save and close ----

void CRelateAlarmDlg::SaveRelates()
{
    // First the ticks are brought from the rows into the map, as nothing else has stored them.
    // Relations without a row are not visited and keep their bits.
    for (int row = 0; row < list.GetItemCount(); ++row) {
        tagRowCellValues values{};
        if (!list.GetRowCellValues(row, &values))
            continue;
        auto found = relateMap.find(values.itemData);
        if (found == relateMap.end())
            continue;
        std::int32_t bits = 0;
        for (const RelationSwitchColumn& entry : kRelationSwitchColumns)
            if (values.kind[entry.column] == kCellCheck && values.value[entry.column] == 1)
                bits |= entry.bit;
        // Replaces the four switch bits together, so an unticked cell really clears its bit, and
        // keeps the rest of nparam2. With just sound and map ticked, page and TV wall end up as 0.
        found->second.nparam2 = (found->second.nparam2 & ~kRelationSwitchMask) | bits;
    }
    AlarmRelateList collected;
    for (const auto& entry : relateMap) {
        // Not a structured binding: clang before 16 cannot capture one in the lambda.
        const tagAlarmRelate& relate = entry.second;
        // Of several relations with the same source and type, only the first one met goes to the
        // engine; the others are left out of the saved list.
        const bool twin = std::any_of(collected.begin(), collected.end(),
                                      [&relate](const tagAlarmRelate& kept) { return SameRelation(kept, relate); });
        if (!twin)
            collected.push_back(relate);
    }
    // Disabled until the next change enables it again.
    if (CWnd* save = GetDlgItem(IDC_RELATE_SAVE))
        save->EnableWindow(FALSE);
    // All marks are reset, those of the part editors too, so that ChangePending reports nothing
    // until the next edit and OnSaveAndClose can close without a question.
    changeMark = 0;
    cameraEditor.changeMark = 0;
    outputEditor.editMark = 0;
    outputEditor.loadedMark = 0;
    if (host == nullptr)
        return;
    if (CAlarmEngine* engine = host->AlarmEngine()) {
        // The engine's list is replaced as a whole under its configuration lock. The save command
        // is posted after the copy and outside the lock, so it cannot be handled before the new
        // relations are in place.
        engine->LockConfig();
        CopyAlarmRelates(collected, engine->RelatesLocked());
        engine->UnlockConfig();
        engine->PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_RELATES, 0);
    }
    // Every save with a host present also posts an entry for the operation log, whether or not an
    // engine was there.
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_LOG_MODIFY_RELATE);
    SetOperationLogText(record, WideToUtf8(TranslateSkinText(L"Modify relate").GetString()));
    host->PostLogicCommand(record);
}

bool CRelateAlarmDlg::ChangePending() const
{
    // Edits still open in a part editor count too, although they have not been merged into the map
    // yet.
    if (changeMark != 0 || cameraEditor.changeMark != 0 || outputEditor.editMark != 0)
        return true;
    // These two comparisons are made only when outputs have been loaded; loadedMark is tested
    // first, so they are skipped otherwise.
    return outputEditor.loadedMark != 0 && (outputEditor.IsCdsChanged() || outputEditor.picture.IsSelectionChanged());
}

void CRelateAlarmDlg::CloseEditor()
{
    // When all dialogs are being closed there is no question, and unsaved edits are not written.
    if (ChangePending() && !g_bClosingDialogs) {
        CAlarmConfigPrompt prompt;
        if (SkinPrompt(this, L"Do you save the contents?", MB_YESNO | MB_ICONQUESTION) == IDYES)
            SaveRelates();
    }
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_REBUILD_RELATE_IDS, 0, 0);
    // The working copy is emptied in each case, so after No the edits are gone. The window is
    // merely hidden, and the next OpenEditor loads the relations from the engine again.
    relateMap.clear();
    cameraEditor.changeMark = 0;
    list.DeleteAllRows();
    ShowWindow(SW_HIDE);
}

void CRelateAlarmDlg::OnSave()
{
    SaveRelates();
}

void CRelateAlarmDlg::OnSaveAndClose()
{
    // Has to come first: it clears the marks, so CloseEditor neither asks nor saves twice, and it
    // reads the rows that CloseEditor deletes.
    SaveRelates();
    CloseEditor();
}

void CRelateAlarmDlg::OnExit()
{
    CloseEditor();
}

void CRelateAlarmDlg::OnClose()
{
    // The base handler is not called, so the close box hides the editor like the Exit button and
    // the window stays available for the next opening.
    CloseEditor();
}
