#pragma once
// MFC's file dialog over GetOpenFileName and GetSaveFileName. The filter is written with '|'
// between descriptions and patterns, as in MFC: "XML Files (*.vplan)|*.vplan|All Files(*.*)|*.*||".

#include "mfc/Collections.h"
#include "mfc/Dialog.h"
#include "win/CommonDialogs.h"

#include <vector>

class CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* parent) : CDialog(static_cast<UINT>(0), parent) {}
};

class CFileDialog : public CCommonDialog {
public:
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr, CWnd* parent = nullptr,
        DWORD size = 0, BOOL vistaStyle = TRUE);

    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const;
    // The chosen files of a multiple selection, one after the other.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    std::vector<wchar_t> filter_;
    std::wstring defaultExtension_;
    std::vector<wchar_t> file_;
    wchar_t title_[MAX_PATH] = {};
};
