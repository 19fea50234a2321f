#pragma once
// The local settings dialog (dialog 144, "LocalSet"): the workstation's own settings on six tab
// pages. Modeless and made once; every showing refills it from the application's values. "Save"
// checks the input, then updates the values, applies them to the running program and stores the
// local configuration record; "Cancel" and the close box hide it; "Return" refills the pages
// with the factory defaults without storing them.

#include "users/LocalSetHost.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

#include <string>

class CLocalSetDlg : public CDialog {
public:
    explicit CLocalSetDlg(ILocalSetHost& host);
    ~CLocalSetDlg() override;

    // Creates the window hidden, owned by the given window.
    BOOL Create(CWnd* owner);
    // Creates the window when it has none, refills it and shows it at 508x370 pixels centred over
    // `over` (screen coordinates), as the tool bar's "LocalSet" does.
    void Open(CWnd* owner, const RECT& over);

    void LoadSettings();
    void ShowPage(int page);
    int CurrentPage() const;

    COLORREF OsdBackColor() const { return backColor; }
    COLORREF OsdTextColor() const { return textColor; }

protected:
    static void FitChoiceToText(HWND control);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSave();
    afx_msg void OnClose();
    afx_msg void OnRestoreDefaults();
    afx_msg void OnBrowseRecordPath();
    afx_msg void OnBrowsePicturePath();
    afx_msg void OnBrowseTalkPath();
    afx_msg void OnBrowseDownloadPath();
    afx_msg void OnDefaultRecordPath();
    afx_msg void OnDefaultPicturePath();
    afx_msg void OnDefaultTalkPath();
    afx_msg void OnDefaultDownloadPath();
    afx_msg void OnPickOsdBackColor();
    afx_msg void OnPickOsdTextColor();
    afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    CString DefaultFolderText(const CString& folder);
    CString ControlText(int id);
    void SetControlText(int id, const CString& text);
    bool Checked(int id);
    void SetChecked(int id, bool checked);
    int Selection(int id);
    void Warn(const wchar_t* key);
    // The checks of a save, in their order; false after the first failure's message.
    bool CheckInput();
    void CommitLocalConfig();
    void BrowseFolder(int editId);
    void PickColor(COLORREF& color);
    void SetColors(COLORREF background, COLORREF text);
    void FillSerialLists();
    CString FolderFromEdit(int editId, const CString& defaultFolder);

    ILocalSetHost& host;
    COLORREF textColor = RGB(255, 255, 255);
    COLORREF backColor = RGB(50, 50, 50);
    CBrush backBrush;
    CBrush textBrush;
};
