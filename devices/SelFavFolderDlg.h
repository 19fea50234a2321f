#pragma once
// The favourites folder chooser (dialog 222): the folder (or the top level) a node or the video of
// grid panes is saved in as favourites, and the name of a single favourite. The device tree panel
// and the main view each hold one, made once and shown again for every save.

#include "mfc/AfxWin.h"
#include "skin/FolderComboBox.h"

class CFLXmlNode;
class CUserFavoriteDlg;
class ILiveGridView;
class XMLDirectory;

enum : UINT {
    IDD_SEL_FAV_FOLDER = 222,
    IDC_FAV_FOLDER_COMBO = 1248,
    IDC_FAV_CURRENT_PANE = 1249,
    IDC_FAV_SHOWN_PANES = 1250,
    IDC_FAV_ALL_PANES = 1251,
    IDC_FAV_NAME = 1252,
};

// Which panes a save of grid panes takes.
enum : int { FAV_PANES_CURRENT = 0, FAV_PANES_SHOWN = 1, FAV_PANES_ALL = 2 };

class CSelFavFolderDlg : public CDialog {
public:
    CSelFavFolderDlg();
    ~CSelFavFolderDlg() override;

    // Made hidden, owned by the parent.
    BOOL Create(CWnd* parent);
    // Where the favourites go, and the grid whose panes a save of panes reads.
    void SetFavoritePage(CUserFavoriteDlg* page) { favorites = page; }
    void SetLiveGrid(ILiveGridView* grid) { liveGrid = grid; }

    // Before every showing: a single node (singleItem 1) or the panes chosen by the radio buttons,
    // the name editable or not, and the name proposed.
    void InitForAdd(int nameEditable, int singleItem, CFLXmlNode* node, const CString& proposedName);
    // Shows the chooser centred in the rectangle (screen).
    void ShowCentred(const CRect& area);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CFolderComboBox folderCombo;
    XMLDirectory* chosenFolder = nullptr;
    int nameEditable = 1;
    int singleItem = 1;
    CEdit nameEdit;
    CString name;
    int paneMode = FAV_PANES_CURRENT;
    CFLXmlNode* node = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
    void OnPaneRadio(UINT id);

private:
    // True when the place already holds an item of the name (ANSI, exact).
    bool NameTaken(const std::string& ansiName);
    void AddPanes(const CString& paneName);

    CUserFavoriteDlg* favorites = nullptr;
    ILiveGridView* liveGrid = nullptr;
};
