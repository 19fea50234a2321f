#pragma once
// The playback module's local-recording page (dialog 213): the organisation tree and the search
// controls at the left, the picture area and the player's buttons, the found files in a list at
// the bottom. A search walks the day folders of the chosen user under the file type's root on
// its own thread (CLocalSearchWorker), which hands its rows to this page; only the page's thread
// fills the list, the result store and the captions. Files are deleted with their voice-talk
// partners. The page reaches the program only through IPlaybackHost.

#include "LocalFSearchBmp.h"
#include "LocalSearchWorker.h"
#include "PlaybackHost.h"
#include "TreeFindIndex.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

#include <cstdint>
#include <map>
#include <string>

class CFLXmlNode;

class CLocalFileSearchDlg : public CDialog {
public:
    explicit CLocalFileSearchDlg(IPlaybackHost& host);
    ~CLocalFileSearchDlg() override;

    BOOL Create(CWnd* parent);

    // From the container before the module closes: 0 the page has closed down, 1 it stays.
    int CanClose();
    // From the container each time the module opens: the logged-in user, and for a user with
    // every right the other users' folders.
    void FillUserList();
    void RebuildSearchIndex();

    afx_msg void OnSearch();
    afx_msg void OnDeleteFile();
    afx_msg void OnFindNext();

    // What tests and the container read.
    CMyTreeCtrl& Tree() { return tree; }
    CProcessListCtrl& ResultList() { return resultList; }
    CLocalFSearchBmp& Skin() { return skin; }
    CMenu& PopupMenu() { return popupMenu; }
    CDateTimeCtrl& StartDate() { return startDate; }
    CDateTimeCtrl& StartTime() { return startTime; }
    CDateTimeCtrl& EndDate() { return endDate; }
    CDateTimeCtrl& EndTime() { return endTime; }
    bool IsSearching() const { return searching != 0; }
    const tagLocalSearchParams& SearchParams() const { return params; }
    // The stored path of a row's file; empty when the row has none.
    std::wstring RowPath(int row);
    std::wstring MessageText();
    // Waits for the running search to end by itself (tests) and takes its rows.
    bool WaitForSearch(DWORD waitMs);

    static constexpr UINT kSearchRowsMessage = WM_USER + 1401;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnDestroy();
    afx_msg void OnFindDropDown();
    afx_msg void OnListRClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* notify, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnDeviceStateText(WPARAM, LPARAM);
    afx_msg LRESULT OnChannelIconsRefresh(WPARAM, LPARAM);
    afx_msg LRESULT OnSearchRows(WPARAM, LPARAM);
    afx_msg LRESULT OnIgnoredTrue(WPARAM, LPARAM) { return 1; }
    afx_msg LRESULT OnIgnoredFalse(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void InitList();
    void ShowMessage(const std::wstring& text);
    void SetSearchCaption(const wchar_t* key);
    void AddRows();
    void EndSearch();
    std::wstring RootFolder(int fileType);
    std::int64_t ComposeTime(CDateTimeCtrl& date, CDateTimeCtrl& time);
    void CollectDepartmentIds(CFLXmlNode* department);
    void RenumberRows();
    int NextRowKey();

    IPlaybackHost& host;
    CLocalFSearchBmp skin;
    CMyTreeCtrl tree;
    CProcessListCtrl resultList;
    CDateTimeCtrl startDate, startTime, endDate, endTime;
    CMenu menu;
    CMenu popupMenu;
    CLocalSearchWorker worker;
    tagLocalSearchParams params;
    std::wstring searchUser;
    int searching = 0;
    std::map<int, std::wstring> resultStore;
    int rowKey = 0;
    CTreeFindIndex findIndex;
    int playAll = 0;
    int playAllRow = -1;
    HBRUSH searchBrush = nullptr;
    HBRUSH darkBrush = nullptr;
};
