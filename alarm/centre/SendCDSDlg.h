#pragma once
// The forwarding dialog of the alarm centre (template 204, "SendCDS"): one check box per CDS
// server of the organisation, disabled while the server is off line; "Send" has the alarm centre
// report its selected alarms to the ticked servers.

#include "alarm/centre/AlarmCentreHost.h"
#include "mfc/AfxWin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAlarmDlg;

enum : UINT {
    IDD_SEND_CDS = 204,
    IDC_SEND_CDS_CLOSE = 1150,
    IDC_SEND_CDS_SEND = 1151,
    IDC_SEND_CDS_FIRST_BOX = 1207,
};

class CSendCDSDlg : public CDialog {
public:
    CSendCDSDlg(IAlarmCentreHost& host, CAlarmDlg* centre);
    ~CSendCDSDlg() override;

    BOOL Create(CWnd* parent) { return CDialog::Create(IDD_SEND_CDS, parent); }
    BOOL OnInitDialog() override;

    // Builds the boxes anew from the organisation's servers, sizes the dialog and shows it.
    void FillServers();
    void ClearServers();
    // The numbers of the ticked servers, ascending.
    void GetCheckedServerIds(std::vector<std::int32_t>& out);

    // Server number to its box; a number seen twice keeps its first box.
    std::map<std::int32_t, std::unique_ptr<CButton>> boxes;
    CButton sendButton;
    CButton closeButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
    afx_msg void OnSend();
    afx_msg void OnCloseButton();

private:
    IAlarmCentreHost& host;
    CAlarmDlg* centre;
};
