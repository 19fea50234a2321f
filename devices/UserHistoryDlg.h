#pragma once
// The "History" page of the device tree panel: per day, the nodes the operator opened and the
// tasks and plans started, kept per user and server in the folder "History"; a double-click
// opens an entry again.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "devices/FavoritePages.h"
#include "devices/LiveVideoOpener.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "model/XMLHistory.h"
#include "skin/SkinButton.h"

class CFLXmlNode;

enum : UINT {
    IDD_USER_HISTORY = 221,
    IDC_HISTORY_TREE = 1247,
    IDC_HISTORY_DELETE = 145,
    IDC_HISTORY_CLEAR_ALL = 1228,
};

class CUserHistoryDlg : public CDialog, public IOpenedNodeHistory {
public:
    CUserHistoryDlg();
    // Writes the document back to its file: the only place it is written.
    ~CUserHistoryDlg() override;

    BOOL Create(CWnd* parent);
    void SetLiveView(ILiveGridView* grid, ITaskStepSink* stepSink)
    {
        liveGrid = grid;
        steps = stepSink;
    }
    // What starts a task (is plan 0) or plan (1) entry: the bottom tool bar's run, after the
    // monitor scheme was loaded.
    using RunTaskOrPlan = std::function<void(int number, int isPlan, const CString& name)>;
    void SetTaskRunner(RunTaskOrPlan run) { runTaskOrPlan = std::move(run); }
    // What the main view restores once the page is loaded: its monitor state.
    void SetRestoreMonitorState(std::function<void()> restore) { restoreMonitorState = std::move(restore); }

    void LoadHistory(const CString& programFolder, const CString& user, const CString& server);
    // -1 for a null node, an entry already there (refreshed) or a channel without its device.
    int AddNodeEntry(CFLXmlNode* node);
    void AddHistoryEntry(CFLXmlNode* node) override { AddNodeEntry(node); }
    // A task (7) or plan (8) entry: -1 for an empty name or one today already holds.
    int AddNamedEntry(const CString& name, int favtype, int id);
    void UpdateOnlineIcons(const char* deviceId);
    void ArrangeControls(int heightChange, BOOL framed);
    void OpenEntry(XMLFavorite* entry);

    // The main view asks for its restore before the page is loaded: it runs after the load.
    bool IsLoaded() const { return loaded != 0; }
    void SetRestorePending() { restorePending = 1; }

    XMLHistory& Document() { return document; }
    const CString& FilePath() const { return file.Path(); }
    CMyTreeCtrl& Tree() { return tree; }
    HTREEITEM RootItem() const { return rootItem; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

    void OnDelete();
    void OnClearAll();
    void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

private:
    XMLHistoryBase* ItemData(HTREEITEM item);
    // Today's day folder and its tree item, made as the first of all when it is not there.
    XMLDirectory* TodayFolder(HTREEITEM& folderItem);
    HTREEITEM AppendEntry(XMLFavorite* entry, HTREEITEM folderItem, int icon);
    void InsertFolder(XMLDirectory* folder, HTREEITEM parent, HTREEITEM after);

    XMLHistory document;
    CFavoriteFile file;
    CMyTreeCtrl tree;
    CImageList images;
    std::array<CxSkinButton, 2> buttons;
    std::vector<std::wstring> deviceIds;
    std::vector<int> channels;
    BYTE loaded = 0;
    BYTE restorePending = 0;
    HTREEITEM rootItem = nullptr;
    ILiveGridView* liveGrid = nullptr;
    ITaskStepSink* steps = nullptr;
    RunTaskOrPlan runTaskOrPlan;
    std::function<void()> restoreMonitorState;
};
