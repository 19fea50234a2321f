#pragma once
// The operation-log window (dialog 152, "Log"): a modeless window that lives for the whole
// process. Once a second it stores at most ten of the device-logic library's queued log records
// in the local database; shown from the configuration menu it queries the stored rows by time,
// user, object and type, lists them and exports them as CSV. At shut-down it writes the closing
// entry and closes the database.

#include "users/BoardCommands.h"
#include "users/LogHost.h"
#include "users/LogQuery.h"
#include "users/LogRecordParser.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ResizableLayout.h"

#include <memory>
#include <string>
#include <vector>

class CLogTreeDlg;
class CFLXmlNode;

// The object picked in the device picker: a device, VMS server, alarm host or iDms.
struct LogDeviceFilter {
    std::wstring id;
    std::wstring name;
    int kind = 0;  // 0 none, else the row's object kind
};

class CLogDlg : public CDialog, public CResizableLayout {
public:
    explicit CLogDlg(ILogHost& host);
    ~CLogDlg() override;

    // Creates the window hidden, owned by the given window.
    BOOL Create(CWnd* owner);

    // One drain step of the record queue (the timer's, and once at exit for the closing entry);
    // true while something is left for the next: texts beyond the step's share, or rows and
    // records the database did not take.
    bool ProcessLogQueue();
    // Stores every record still queued, at exit, while the organisation that names their objects
    // is still there; the closing entry comes later, from the last drain step.
    void StoreQueuedRecords();
    // Parses one record and stores its row; false when it names an unknown object.
    bool ParseLogText(std::string_view text);
    void StoreLogData(const LogRow& row, bool final);

    // Shows the window as the configuration menu does: centred over `over` (screen
    // coordinates), keeping its size, with a fresh view.
    void ShowLogWindow(const RECT& over);
    void InitLogView();
    void ShowLogEntries(int typeFilter);
    void FillUserCombo();
    void ShowDevicePicker();
    void OnDevicePicked(CFLXmlNode* node);
    // An organisation change: the picked object may be gone.
    void ClearDeviceFilter();

    int TypeFilter() const { return typeFilter; }
    const std::vector<tagLogEntry>& QueryResults() const { return results; }
    const LogDeviceFilter& DeviceFilter() const { return deviceFilter; }
    CLogTreeDlg* Picker() { return picker.get(); }
    ILogHost& Host() { return host; }

    // The serial control keyboard's commands run in this window (WM_BOARD_DATA, WM_BOARD_IDLE);
    // without a host its notices do nothing.
    void SetBoardHost(IBoardHost* boardHost);
    CBoardCommands* BoardCommands() { return board.get(); }

    BOOL PreTranslateMessage(MSG* msg) override;
    CWnd* GetLayoutWindow() override { return this; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Esc never confirm or close the window.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnQuery();
    afx_msg void OnClean();
    afx_msg void OnExport();
    afx_msg void OnTypeTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnDropDownTypeCombo();
    afx_msg void OnDropDownUserCombo();
    afx_msg LRESULT OnBoardData(WPARAM, LPARAM);
    afx_msg LRESULT OnBoardIdle(WPARAM, LPARAM);
    afx_msg LRESULT OnLogTextsQueued(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void StoreClosingEntry();
    void StoreRows(const std::vector<LogRow>& rows);
    // The rows of the texts worth storing; a text naming an unknown object goes to the error file.
    std::vector<LogRow> ParseTexts(const std::vector<std::string>& texts);
    void DisconnectDatabase();
    void RefreshLoginIdentity();
    void BuildTypeTree();
    void ResetPickers();
    void FitDropDownWidth(CComboBox& combo);
    void ShowDeviceFilterText();
    void KeepDraining();
    void DrainStep();

    ILogHost& host;
    CLogRecordParser parser;
    // Rows the database did not take, oldest first: stored before newer ones at the next drain.
    std::vector<tagLogData> unsaved;
    bool toldStoreFailing = false;
    // The drain timer runs: from the window's making, and from a text queued or a row not taken,
    // until a drain after the login leaves nothing.
    bool draining = false;
    std::wstring loginServer;
    std::wstring loginUser;

    CTabCtrl tab;
    CListCtrl list;
    std::vector<tagLogEntry> results;
    int typeFilter = 0;
    bool queryView = false;
    std::int32_t retentionMonths = 0;
    CDateTimeCtrl startDate;
    CDateTimeCtrl startTime;
    CDateTimeCtrl endDate;
    CDateTimeCtrl endTime;
    CComboBox typeCombo;
    CComboBox userCombo;
    LogDeviceFilter deviceFilter;
    std::unique_ptr<CLogTreeDlg> picker;
    CTreeCtrl typeTree;
    std::unique_ptr<CBoardCommands> board;
};
