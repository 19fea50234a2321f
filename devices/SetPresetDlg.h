#pragma once
// The preset list (dialog 161): lists the presets of the selected pane's camera and adds,
// overwrites and deletes them. Each change is sent as one 603 record and at once applied to the
// PTZ panel's preset map and the channel's ".Preset" file; when the device refuses it, the change
// is taken back.

#include <string>

#include "devices/PtzRecords.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"

class CPTZControlDlg;

class CSetPreset : public CDialog {
public:
    static constexpr int kMaxNameLength = 15;

    explicit CSetPreset(CPTZControlDlg* panel);
    ~CSetPreset() override;

    BOOL Create(CWnd* parent);

    // What the panel calls.
    void ResetForShow();
    void ClearRows();
    void AppendRow(int number, const CString& name);
    int GetRowCount();
    CString GetRowText(int row, int column);
    void SortRows();
    bool HasPreset(int number);
    bool GetPendingPreset(int& number, CString& name);
    void ShowOperateFailed();
    void AppendPendingRow();
    void ReplacePendingRow();
    void RemoveMarkedRow();
    // Puts the preset map, the file and the lists back as they were before the last send.
    void RevertLastChange();

    void OnSet();
    void OnDelete();
    void OnListClick();

    BOOL OnInitDialog() override;

    int pendingRow = -1;
    int editKind = 0;
    int pendingNumber = 0;
    CString pendingName;
    CListCtrl list;

protected:
    void OnOK() override;
    afx_msg void OnSetButton();
    afx_msg void OnDeleteButton();
    afx_msg void OnListClickNotify(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    struct LastChange {
        bool valid = false;
        std::string deviceId;
        int channel = 0;
        int number = 0;
        bool existed = false;
        tagPresetEntry before{};
    };

    void SendPreset(int operation);
    CString Text(const wchar_t* key);
    void Warn(const wchar_t* key);
    void SetNumberReadOnly(bool readOnly);
    bool NumberReadOnly();
    void EnableButtons(bool enable);
    void ClearEdits();
    int FindRow(const CString& numberText);

    CPTZControlDlg* panel = nullptr;
    LastChange last;
};
