#pragma once
// The "Favorite" page of the device tree panel: the operator's folders of favourite cameras and
// channels, kept per user and server in the folder "Favorite", reorganised by drag and drop and
// opened in the grid by double-click or by a drop on a pane.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/FavoritePages.h"
#include "mfc/AfxWin.h"
#include "model/XMLHistory.h"
#include "devices/MyTreeCtrl.h"
#include "skin/SkinButton.h"

class CFLXmlNode;
class CUserHistoryDlg;
class ILiveGridView;
class ITaskStepSink;

enum : UINT {
    IDD_USER_FAVORITE = 219,
    IDC_FAVORITE_TREE = 1246,
    IDC_FAVORITE_NEW_FOLDER = 145,
    IDC_FAVORITE_RENAME = 1245,
    IDC_FAVORITE_DELETE = 1228,
};

class CUserFavoriteDlg : public CDialog {
public:
    CUserFavoriteDlg();
    // Writes the document back to its file: the only place it is written.
    ~CUserFavoriteDlg() override;

    BOOL Create(CWnd* parent);
    // The grid favourites open in and the history page their openings go to.
    void SetLiveView(ILiveGridView* grid, ITaskStepSink* stepSink)
    {
        liveGrid = grid;
        steps = stepSink;
    }
    void SetHistoryPage(CUserHistoryDlg* page) { history = page; }

    // Once after login: the file of this user on this server, in the program's folder.
    void LoadFavorites(const CString& programFolder, const CString& user, const CString& server);
    // -1 for a null node, else 0. folder null: the top level.
    int AddToFavorites(CFLXmlNode* node, XMLDirectory* folder, const CString& name);
    void UpdateOnlineIcons(const char* deviceId);
    void OpenFavorite(XMLFavorite* favourite);
    void ArrangeControls(int heightChange, BOOL framed);

    XMLHistory& Document() { return document; }
    const CString& FilePath() const { return file.Path(); }
    CMyTreeCtrl& Tree() { return tree; }
    HTREEITEM RootItem() const { return rootItem; }
    HTREEITEM ItemOf(XMLHistoryBase* item) const;
    std::size_t MapSize() const { return itemMap.size(); }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

    void OnNewFolder();
    void OnRename();
    void OnDelete();
    void OnTreeBeginDrag(NMHDR* header, LRESULT* result);
    void OnTreeEndLabelEdit(NMHDR* header, LRESULT* result);
    void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

private:
    XMLHistoryBase* ItemData(HTREEITEM item) const;
    // The list an item lives in, with the folder (null at the top level) that owns it.
    XMLHistoryList& ListOf(XMLDirectory* folder);
    int OfflineIcon(int favtype) const { return favtype == FAV_CAMERA ? 7 : 6; }
    int StateIcon(const XMLFavorite& favourite) const;
    HTREEITEM InsertDocumentItem(XMLHistoryBase* item, HTREEITEM parent, HTREEITEM after, bool stateIcon);
    void InsertFolderContent(XMLDirectory* folder, HTREEITEM folderItem);
    void ForgetSubtree(HTREEITEM item);
    void AddEntry(CFLXmlNode* node, const CString& givenName, XMLDirectory* folder, HTREEITEM target);
    void AddDeviceEntries(CFLXmlNode* device, XMLDirectory* folder, HTREEITEM target);
    void AddDepartmentEntries(CFLXmlNode* department, XMLDirectory* folder, HTREEITEM target);
    void EndDrag(CPoint point);
    void MoveItem(HTREEITEM dragged, HTREEITEM target);

    CMyTreeCtrl tree;
    std::vector<std::wstring> deviceIds;
    std::vector<int> channels;
    XMLHistory document;
    CFavoriteFile file;
    HTREEITEM dragItem = nullptr;
    HTREEITEM dropItem = nullptr;
    bool dragging = false;
    std::unique_ptr<CImageList> dragImage;
    CImageList images;
    std::map<XMLHistoryBase*, HTREEITEM> itemMap;
    std::array<CxSkinButton, 3> buttons;
    HTREEITEM rootItem = nullptr;
    ILiveGridView* liveGrid = nullptr;
    ITaskStepSink* steps = nullptr;
    CUserHistoryDlg* history = nullptr;
};
