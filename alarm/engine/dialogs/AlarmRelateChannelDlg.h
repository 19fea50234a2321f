#pragma once
// The second linked-camera picker (dialog 115): a device tree and a list of at most four cameras,
// channels or alarm inputs with their preset and three action switches. The relation editor
// creates it hidden with itself; no path of the program shows it, and its OK reports to the
// editor without handing it anything to merge.

#include <map>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CFLDevice;

// The wParam of the picker's WM_LINKAGE_PART_CHANGED, so that the editor tells it from the
// part editors' reports.
constexpr WPARAM kPickerPartReport = 115;

class CAlarmRelateChannelDlg : public CDialog {
public:
    CAlarmRelateChannelDlg();
    ~CAlarmRelateChannelDlg() override;

    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnConfirm();
    // Exit and the close box: forgets the entries and hides the window.
    void CloseAndClear();

    bool IsChannelListed(const tagRelateChannel& channel) const;
    const std::map<int, tagRelateChannel>& Channels() const { return channels; }
    int ChangeMark() const { return changeMark; }

    CMyTreeCtrl tree;
    CProcessListCtrl list;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnClose();
    afx_msg void OnExit();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    // Adds one entry; false when no id is left, which ends the adding.
    bool AddEntry(CFLDevice* device, int number, int kind, CString objectName);
    void AddChannelRow(const tagRelateChannel& channel);
    void Warn(const wchar_t* text);

    IAlarmConfigHost* host = nullptr;
    CTreeFillWhenShown treeFill;
    std::map<int, tagRelateChannel> channels;
    int changeMark = 0;
};
