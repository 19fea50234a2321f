/*
 * Keeps a document of day folders and a tree view of it in step. Tree items carry bare pointers
 * into the document, which owns the entries, so a tree item must go before its document item is
 * released. LoadHistory fills both and creates the root item; until that has happened with a
 * window present, additions are refused. New entries go through TodayFolder into the folder of the
 * current date, and the change is then saved. A double-click runs a task or plan, or opens the
 * node in the grid and records that opening under today.
 */
#include "devices/UserHistoryDlg.h"

#include <cstdio>

#include "devices/DeviceTreeServices.h"
#include "devices/LiveVideoOpener.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// The position in this array serves as the icon number, and an entry's favtype is used directly as
// that position. UpdateOnlineIcons adds 6 for the offline picture, so the order and the distance
// of 6 must be kept when icons are added.
constexpr UINT kHistoryIcons[] = {220, 223, 1011, 1005, 1019, 1007, 1007, 226, 228, 1006, 1028, 1008};

// The order matters: ArrangeControls places the button at index 0 at x 11 and the other at x 89.
// The number of rows has to match the size of the buttons array.
constexpr FavoritePageButton kHistoryButtons[] = {
    {IDC_HISTORY_DELETE, L"Delete", {11, 500, 78, 520}, {11, 15, 78, 35}},
    {IDC_HISTORY_CLEAR_ALL, L"ClearAll", {89, 500, 156, 520}, {89, 15, 156, 35}},
};
constexpr const wchar_t* kHistoryButtonBitmaps[4] = {L"HistoryBg_normal.bmp", L"HistoryBg_down.bmp",
                                                     L"HistoryBg_over.bmp", L"HistoryBg_normal.bmp"};

int EntryIcon(int favtype)
{
    // A favtype outside the icon table, such as -1 or 12 with its twelve icons, falls back to the
    // channel icon instead of indexing past the image list.
    return favtype >= 0 && favtype < static_cast<int>(std::size(kHistoryIcons)) ? favtype : FAV_CHANNEL;
}

std::string Today()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[16];
    // The remainders cap the fields at 4, 2 and 2 digits, so the text is 10 characters plus the
    // terminator and fits the buffer. 7 March 2024 gives "2024-03-07"; the zero padding keeps one
    // spelling per day, which TodayFolder relies on when it compares labels.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(now.wYear) % 10000u,
                  static_cast<unsigned>(now.wMonth) % 100u, static_cast<unsigned>(now.wDay) % 100u);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserHistoryDlg, CDialog)
ON_COMMAND(IDC_HISTORY_DELETE, &CUserHistoryDlg::OnDelete)
ON_COMMAND(IDC_HISTORY_CLEAR_ALL, &CUserHistoryDlg::OnClearAll)
ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_TREE, &CUserHistoryDlg::OnTreeDoubleClick)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CUserHistoryDlg::CUserHistoryDlg() = default;

CUserHistoryDlg::~CUserHistoryDlg()
{
    // The members are destroyed only after this body, so document and file are both still usable
    // here.
    file.Save(document);
}

BOOL CUserHistoryDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_USER_HISTORY, parent);
}

void CUserHistoryDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HISTORY_TREE, tree);
}

BOOL CUserHistoryDlg::OnInitDialog()
{
    // The base call comes first because it runs DoDataExchange, which attaches the tree member to
    // its control; the page setup below needs that window.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    PrepareFavoritePageTree(tree, images, kHistoryIcons, static_cast<int>(std::size(kHistoryIcons)), L"History");
    CreateFavoritePageButtons(this, kHistoryButtons, buttons.data(), static_cast<int>(buttons.size()),
                              kHistoryButtonBitmaps);
    return TRUE;
}

XMLHistoryBase* CUserHistoryDlg::ItemData(HTREEITEM item)
{
    // The root item is inserted without item data, so it yields null here just as a null handle
    // does. Callers use that to tell it from folders and entries.
    return item != nullptr ? reinterpret_cast<XMLHistoryBase*>(tree.GetItemData(item)) : nullptr;
}

// Inserts the folder and then its content, calling itself for nested folders. If the folder's own
// item cannot be made, its content is left out of the tree but stays in the document.
void CUserHistoryDlg::InsertFolder(XMLDirectory* folder, HTREEITEM parent, HTREEITEM after)
{
    HTREEITEM folderItem = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                           FavoriteLabel(folder->name).GetString(), kFolderIcon, kFolderIcon, 0, 0,
                                           reinterpret_cast<LPARAM>(folder), parent, after);
    if (folderItem == nullptr)
        return;
    for (XMLHistoryBase* child : folder->Items()) {
        if (child->IsFavorite())
            AppendEntry(static_cast<XMLFavorite*>(child), folderItem, EntryIcon(static_cast<XMLFavorite*>(child)->favtype));
        else
            InsertFolder(static_cast<XMLDirectory*>(child), folderItem, TVI_LAST);
    }
    // Expanding waits until the children are in, since a tree item without children has nothing to
    // expand.
    tree.Expand(folderItem, TVE_EXPAND);
}

HTREEITEM CUserHistoryDlg::AppendEntry(XMLFavorite* entry, HTREEITEM folderItem, int icon)
{
    return tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                           FavoriteLabel(entry->name).GetString(), icon, icon, 0, 0, reinterpret_cast<LPARAM>(entry),
                           folderItem, TVI_LAST);
}

void CUserHistoryDlg::LoadHistory(const CString& programFolder, const CString& user, const CString& server)
{
    // The document is loaded even without a tree window; in that case rootItem is not set here and
    // no items are shown.
    file.Load(document, FavoritePagePath(programFolder, L"History", user, server));
    if (tree.GetSafeHwnd() != nullptr) {
        // A second login shows the new document only: the old items were freed by the load.
        tree.DeleteAllItems();
        rootItem = tree.InsertItem(TranslateSkinText(L"History").GetString(), kRootIcon, kRootIcon);
        for (XMLHistoryBase* item = document.FirstItem(); item != nullptr; item = document.NextItem()) {
            if (item->IsFavorite())
                AppendEntry(static_cast<XMLFavorite*>(item), rootItem,
                            EntryIcon(static_cast<XMLFavorite*>(item)->favtype));
            else
                InsertFolder(static_cast<XMLDirectory*>(item), rootItem, TVI_LAST);
        }
        tree.Expand(rootItem, TVE_EXPAND);
    }
    // Set before the callback runs, so that code asking IsLoaded from inside it gets true. The
    // pending flag is likewise cleared first, which makes one request run the restore once.
    loaded = 1;
    if (restorePending != 0) {
        restorePending = 0;
        if (restoreMonitorState)
            restoreMonitorState();
    }
}

XMLDirectory* CUserHistoryDlg::TodayFolder(HTREEITEM& folderItem)
{
    folderItem = nullptr;
    if (rootItem == nullptr)
        return nullptr;
    const std::string today = Today();
    const CString label = Utf8ToWide(today).c_str();
    // The day is looked up by its label in the tree, and an entry that merely bears the date as
    // its name is passed over because only folders qualify.
    for (HTREEITEM child = tree.GetChildItem(rootItem); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        XMLHistoryBase* item = ItemData(child);
        if (tree.GetItemText(child) == label && item != nullptr && !item->IsFavorite()) {
            folderItem = child;
            return static_cast<XMLDirectory*>(item);
        }
    }
    // The new day goes first in the document and, with TVI_FIRST, first in the tree, so both keep
    // the same order and the newest day stays on top.
    XMLDirectory* folder = document.AddFolderFirst(today.c_str());
    if (folder == nullptr)
        return nullptr;
    folderItem = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label.GetString(),
                                 kFolderIcon, kFolderIcon, 0, 0, reinterpret_cast<LPARAM>(folder), rootItem, TVI_FIRST);
    tree.Expand(rootItem, TVE_EXPAND);
    return folder;
}

int CUserHistoryDlg::AddNodeEntry(CFLXmlNode* node)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr)
        return -1;
    std::string name;
    std::string id;
    int favtype = 0;
    int chlnum = 0;
    switch (node->GetNodeType()) {
    case FL_NODE_DEPARTMENT: {
        auto* department = static_cast<CFLDepartment*>(node);
        name = std::string(FieldText(department->name));
        id = std::to_string(department->departmentId);
        favtype = FAV_DEPARTMENT;
        break;
    }
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        name = std::string(FieldText(device->name));
        id = std::string(FieldText(device->deviceId));
        favtype = device->IsCamera() ? FAV_CAMERA : FAV_RECORDER;
        break;
    }
    case FL_NODE_CHANNEL: {
        // A channel is stored as its device's id plus the channel number, so the owning device has
        // to be found. Without one the entry could not be resolved later.
        CFLXmlNode* owner = cache->GetParentNode(node);
        if (owner == nullptr || owner->GetNodeType() != FL_NODE_DEVICE)
            return -1;
        name = std::string(FieldText(static_cast<CFLChannel*>(node)->name));
        id = std::string(FieldText(static_cast<CFLDevice*>(owner)->deviceId));
        favtype = FAV_CHANNEL;
        chlnum = static_cast<CFLChannel*>(node)->number;
        break;
    }
    default:
        // Other node types are ignored without an error, before TodayFolder could create a day
        // folder for them.
        return 0;
    }
    HTREEITEM folderItem = nullptr;
    XMLDirectory* folder = TodayFolder(folderItem);
    if (folder == nullptr || name.empty())
        return -1;
    // The name is the key within a day. Opening a node whose name is already there refreshes the
    // stored id and type in place rather than adding a second line, and the caller still gets -1.
    if (XMLHistoryBase* same = folder->FindItem(name.c_str()); same != nullptr) {
        if (same->IsFavorite()) {
            auto* entry = static_cast<XMLFavorite*>(same);
            CopyFixedText(entry->id, id);
            entry->favtype = favtype;
            if (favtype == FAV_CHANNEL)
                entry->chlnum = chlnum;
            file.Save(document);
        }
        return -1;
    }
    XMLFavorite* entry = folder->AddFavorite(name.c_str(), favtype, id.c_str(), chlnum);
    if (entry == nullptr)
        return -1;
    AppendEntry(entry, folderItem, favtype);
    tree.Expand(folderItem, TVE_EXPAND);
    file.Save(document);
    return 0;
}

int CUserHistoryDlg::AddNamedEntry(const CString& name, int favtype, int id)
{
    const std::string text = FavoriteName(name);
    // Tested before TodayFolder, so an empty name does not leave an empty day folder behind.
    if (text.empty())
        return -1;
    HTREEITEM folderItem = nullptr;
    XMLDirectory* folder = TodayFolder(folderItem);
    if (folder == nullptr || folder->ItemExists(text.c_str()))
        return -1;
    // The number is stored as text, 12 as "12", and OpenEntry turns it back with atoi before
    // running the task or plan.
    XMLFavorite* entry = folder->AddFavorite(text.c_str(), favtype, std::to_string(id).c_str(), 0);
    if (entry == nullptr)
        return -1;
    AppendEntry(entry, folderItem, EntryIcon(favtype));
    tree.Expand(folderItem, TVE_EXPAND);
    file.Save(document);
    return 0;
}

// A null deviceId refreshes the entries of all devices, otherwise only those with that id. It
// looks at the entries directly inside the day folders.
void CUserHistoryDlg::UpdateOnlineIcons(const char* deviceId)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (rootItem == nullptr || cache == nullptr)
        return;
    for (HTREEITEM day = tree.GetChildItem(rootItem); day != nullptr; day = tree.GetNextSiblingItem(day)) {
        for (HTREEITEM item = tree.GetChildItem(day); item != nullptr; item = tree.GetNextSiblingItem(item)) {
            XMLHistoryBase* data = ItemData(item);
            if (data == nullptr || !data->IsFavorite())
                continue;
            const auto* entry = static_cast<XMLFavorite*>(data);
            // Only recorders, cameras and channels have a device state; departments, tasks and
            // plans keep their icon.
            if (entry->favtype < FAV_RECORDER || entry->favtype > FAV_CHANNEL)
                continue;
            const std::string id(FieldText(entry->id));
            if (deviceId != nullptr && id != deviceId)
                continue;
            // State 1 shows the icon numbered favtype, and any other state the one 6 places
            // further on. A channel entry holds its device's id, so it follows the state of that
            // device.
            const int icon = cache->GetDeviceState(id.c_str()) == 1 ? entry->favtype : entry->favtype + 6;
            tree.SetItemImage(item, icon, icon);
        }
    }
}

void CUserHistoryDlg::OnDelete()
{
    HTREEITEM selected = tree.GetSelectedItem();
    XMLHistoryBase* item = ItemData(selected);
    if (item == nullptr || selected == rootItem)
        return;
    // The tree item goes first: releasing the document item frees what the tree points at.
    tree.DeleteItem(selected);
    // The name is copied because RemoveItem frees the item that holds it. An entry is removed
    // through its day folder, while a day folder has no parent and is removed from the document
    // itself.
    const std::string name(FieldText(item->name));
    if (item->parent != nullptr)
        item->parent->RemoveItem(name.c_str());
    else
        document.RemoveItem(name.c_str());
    file.Save(document);
}

void CUserHistoryDlg::OnClearAll()
{
    if (rootItem == nullptr)
        return;
    // Takes the first child until none is left. The root item stays, because TodayFolder needs it
    // to add the next entry.
    while (HTREEITEM child = tree.GetChildItem(rootItem))
        tree.DeleteItem(child);
    document.Clear();
    file.Save(document);
}

void CUserHistoryDlg::OpenEntry(XMLFavorite* entry)
{
    if (entry == nullptr)
        return;
    // Tasks and plans are handled before the grid check, as they run through the callback and need
    // no grid.
    if (entry->favtype == FAV_TASK || entry->favtype == FAV_PLAN) {
        const std::string id(FieldText(entry->id));
        if (runTaskOrPlan)
            runTaskOrPlan(std::atoi(id.c_str()), entry->favtype == FAV_PLAN ? 1 : 0, FavoriteLabel(entry->name));
        return;
    }
    if (liveGrid == nullptr)
        return;
    CFLXmlNode* node = ResolveFavorite(*entry);
    // Only a successful opening is recorded. The entry goes to today's folder, even when the one
    // clicked belongs to an earlier day.
    if (node != nullptr && OpenNodeInPanes(*liveGrid, steps, node, false, deviceIds, channels))
        AddNodeEntry(node);
}

void CUserHistoryDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A double-click on the root or a day folder opens nothing; the zero result leaves the tree's
    // own expanding and collapsing in effect.
    XMLHistoryBase* item = ItemData(tree.GetSelectedItem());
    if (item != nullptr && item->IsFavorite())
        OpenEntry(static_cast<XMLFavorite*>(item));
}

void CUserHistoryDlg::ArrangeControls(int heightChange, BOOL framed)
{
    int h = heightChange;
    // An unframed page is 2 pixels taller. With heightChange 0 the tree is 425 high and the
    // buttons start at 440 when framed, and 427 and 442 when not, so the gap of 15 stays the same.
    if (!framed)
        h += 2;
    if (tree.GetSafeHwnd() != nullptr)
        tree.MoveWindow(0, 0, 167, h + 425);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].GetSafeHwnd() != nullptr)
            buttons[i].MoveWindow(i == 0 ? 11 : 89, h + 440, 67, 20);
    Invalidate();
}

void CUserHistoryDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintFavoritePage(&dc, client.Height());
}

BOOL CUserHistoryDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased so that Windows does not fill it first, which would flicker
    // before OnPaint draws the page.
    return TRUE;
}
