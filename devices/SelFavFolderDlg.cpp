/*
 * Asks for a favorites folder, a name and a choice of panes, then stores the chosen device or the
 * cameras playing in those panes. The window must exist before InitForAdd, which loads the folders
 * and resets the controls for each use; ShowCentred then displays it. OnOK settles the folder
 * first, because the duplicate check searches it, then the name and the pane mode. It ends by
 * adding either the single given node or, through AddPanes, one favorite at most for each pane.
 */
#include "devices/SelFavFolderDlg.h"

#include <cstring>
#include <vector>

#include "devices/DeviceTreeServices.h"
#include "devices/FavoritePages.h"
#include "devices/LiveVideoOpener.h"
#include "devices/UserFavoriteDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "model/XMLHistory.h"
#include "res/FavoritePageResources.h"
#include "win/Controls.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

// One less than the 64-byte name field, leaving room for the terminator.
constexpr int kMaxNameCharacters = 63;
// How many pane indexes, 0 to 99, are tried when all panes are chosen; those without a window are
// skipped.
constexpr int kGridPanes = 100;

int Ask(CWnd* owner, const wchar_t* key, UINT flags)
{
    return SkinPrompt(owner, key, flags);
}

}  // namespace

// The pane radio buttons need consecutive ids. This range, the loops over them and the subtraction
// that yields paneMode in OnOK all depend on it.
BEGIN_MESSAGE_MAP(CSelFavFolderDlg, CDialog)
ON_COMMAND_RANGE(IDC_FAV_CURRENT_PANE, IDC_FAV_ALL_PANES, &CSelFavFolderDlg::OnPaneRadio)
END_MESSAGE_MAP()

CSelFavFolderDlg::CSelFavFolderDlg() = default;
CSelFavFolderDlg::~CSelFavFolderDlg() = default;

BOOL CSelFavFolderDlg::Create(CWnd* parent)
{
    // The template must be registered before Create looks it up by id.
    RegisterFavoritePageResources();
    return CDialog::Create(IDD_SEL_FAV_FOLDER, parent);
}

void CSelFavFolderDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FAV_FOLDER_COMBO, folderCombo);
    DDX_Control(dx, IDC_FAV_NAME, nameEdit);
}

BOOL CSelFavFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString text;
    GetWindowText(text);
    SetWindowText(TranslateSkinText(text.GetString()).GetString());
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        // These two hold user data, not caption keys, so they must not go through the translation.
        if (child->GetDlgCtrlID() == IDC_FAV_NAME || child->GetDlgCtrlID() == IDC_FAV_FOLDER_COMBO)
            continue;
        child->GetWindowText(text);
        if (!text.IsEmpty())
            child->SetWindowText(TranslateSkinText(text.GetString()).GetString());
    }
    return TRUE;
}

// With editable 0 the edit box is cleared and disabled, but the proposed name stays in the member
// and OnOK falls back to it. A nonzero single switches the pane radio buttons off, since the node
// to save is already known.
void CSelFavFolderDlg::InitForAdd(int editable, int single, CFLXmlNode* item, const CString& proposedName)
{
    folderCombo.LoadFolders();
    folderCombo.SetCurSel(0);
    nameEditable = editable;
    singleItem = single;
    node = item;
    name = proposedName;
    paneMode = FAV_PANES_CURRENT;
    CheckRadioButton(IDC_FAV_CURRENT_PANE, IDC_FAV_ALL_PANES, IDC_FAV_CURRENT_PANE);
    nameEdit.EnableWindow(editable != 0);
    nameEdit.SetWindowText(editable != 0 ? proposedName : CString());
    for (UINT id = IDC_FAV_CURRENT_PANE; id <= IDC_FAV_ALL_PANES; ++id)
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(single == 0);
}

void CSelFavFolderDlg::ShowCentred(const CRect& area)
{
    CRect own;
    GetWindowRect(&own);
    // Half of the spare room goes on each side: a dialog 300 wide in an area 1000 wide starts 350
    // from its left edge. The two zeros are ignored because of SWP_NOSIZE.
    SetWindowPos(nullptr, area.left + (area.Width() - own.Width()) / 2, area.top + (area.Height() - own.Height()) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

void CSelFavFolderDlg::OnPaneRadio(UINT id)
{
    // A typed name applies to the current pane only; the other choices can add several favorites,
    // and AddPanes then gets an empty name.
    nameEdit.EnableWindow(id == IDC_FAV_CURRENT_PANE);
}

// Looks only at the direct items of chosenFolder, or at the document's top level when no folder is
// chosen, so OnOK must set chosenFolder first. The walk keeps its position inside the container,
// so nothing else may iterate it meanwhile.
bool CSelFavFolderDlg::NameTaken(const std::string& ansiName)
{
    const auto same = [&](XMLHistoryBase* item) {
        // Bounded by the field size, so a name that fills the field without a terminator is not
        // read past its end. Case matters.
        return std::strncmp(item->name, ansiName.c_str(), sizeof item->name) == 0;
    };
    if (chosenFolder != nullptr) {
        for (XMLHistoryBase* item = chosenFolder->FirstItem(); item != nullptr; item = chosenFolder->NextItem())
            if (same(item))
                return true;
        return false;
    }
    if (favorites == nullptr)
        return false;
    XMLHistory& document = favorites->Document();
    for (XMLHistoryBase* item = document.FirstItem(); item != nullptr; item = document.NextItem())
        if (same(item))
            return true;
    return false;
}

void CSelFavFolderDlg::OnOK()
{
    const int selected = folderCombo.GetCurSel();
    auto* entry = selected >= 0 ? static_cast<tagFolderItem*>(folderCombo.GetItemDataPtr(selected)) : nullptr;
    // No selection, or a row without a node, leaves this null, which stands for the top level.
    chosenFolder = entry != nullptr ? entry->node : nullptr;

    // Starts as the proposed name, which stands when the edit box is disabled; the length and
    // duplicate checks are skipped in that case.
    CString entered = name;
    if (nameEdit.IsWindowEnabled()) {
        nameEdit.GetWindowText(entered);
        // The document keeps names in a 64-byte ANSI field: text of double-byte characters that
        // does not fit is refused like a name that is too long.
        if (entered.GetLength() > kMaxNameCharacters || !FavoriteNameFits(FavoriteName(entered))) {
            Ask(this, L"The length of name must between 1 - 63!", MB_ICONEXCLAMATION);
            return;
        }
        // Any answer but Yes returns with the dialog still open, so the user can choose another
        // name.
        if (NameTaken(FavoriteName(entered)) &&
            Ask(this, L"Exist same name, do you want to replace this?", MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
    }
    for (UINT id = IDC_FAV_CURRENT_PANE; id <= IDC_FAV_ALL_PANES; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            paneMode = static_cast<int>(id - IDC_FAV_CURRENT_PANE);

    if (singleItem != 0) {
        if (favorites != nullptr)
            favorites->AddToFavorites(node, chosenFolder, nameEdit.IsWindowEnabled() ? entered : name);
    } else {
        AddPanes(paneMode == FAV_PANES_CURRENT ? entered : CString());
    }
    // Closes the dialog last; the early returns above skip it and so keep the dialog open.
    CDialog::OnOK();
}

void CSelFavFolderDlg::AddPanes(const CString& paneName)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (liveGrid == nullptr || favorites == nullptr || cache == nullptr)
        return;
    std::vector<int> panes;
    if (paneMode == FAV_PANES_CURRENT) {
        panes.push_back(liveGrid->GetSelectedWindow());
    } else if (paneMode == FAV_PANES_SHOWN) {
        const int first = liveGrid->GetFirstVisibleWindow();
        // An enlarged pane is the only one on view, so the count is 1. Otherwise a first pane of 4
        // and a count of 4 give panes 4 to 7; a negative first pane adds none.
        const int count = liveGrid->IsPaneEnlarged() ? 1 : liveGrid->GetWindowCount();
        for (int i = 0; i < count && first >= 0; ++i)
            panes.push_back(first + i);
    } else {
        for (int i = 0; i < kGridPanes; ++i)
            panes.push_back(i);
    }
    for (const int pane : panes) {
        // A selected pane of -1 becomes window 0 and is skipped like a pane with no window.
        const int window = pane >= 0 ? liveGrid->GetWindowHandle(pane) : 0;
        if (window == 0)
            continue;
        std::vector<LogicStreamInfo> streams;
        cache->GetWindowStreams(window, streams);
        for (const LogicStreamInfo& stream : streams) {
            if (stream.state != 1)
                continue;
            CFLDevice* device = cache->FindDevice(std::string(FieldText(stream.deviceId, 32)).c_str());
            if (device != nullptr) {
                CFLXmlNode* saved = device;
                // A camera is saved as itself. For any other device the node of the stream's
                // channel is saved, and if there is none the pane adds nothing.
                if (!device->IsCamera())
                    saved = cache->FindDeviceChannel(device, stream.channel);
                if (saved != nullptr)
                    favorites->AddToFavorites(saved, chosenFolder, paneName);
            }
            // Stops after the first playing stream, even if its device was not found, so a pane
            // never adds two favorites.
            break;
        }
    }
}
