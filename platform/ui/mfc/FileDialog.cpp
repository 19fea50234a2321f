// CFileDialog: MFC's filter and result conventions over the common file dialogs.

#include "mfc/FileDialog.h"

#include <cwchar>

namespace {

// Room for a multiple selection of a long folder's files.
constexpr std::size_t kFileBuffer = 64 * 1024;

} // namespace

// Wraps the open and save dialogs around one OPENFILENAME structure whose pointers lead into
// buffers the object owns. The constructor fills that structure, DoModal shows the dialog, and the
// getters then decode the result buffer. GetFileName, GetFileExt, GetFileTitle and GetFolderPath
// all cut their part out of GetPathName's answer. GetStartPosition and GetNextPathName walk a
// multiple selection, with a POSITION being a pointer into that same buffer.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
    CWnd* parent, DWORD, BOOL)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog), file_(kFileBuffer, L'\0')
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
    if (defaultExtension) {
        defaultExtension_ = defaultExtension;
        m_ofn.lpstrDefExt = defaultExtension_.c_str();
    }
    // Stopping one short of the size keeps the last element zero, so a long name is cut but still
    // terminated.
    if (fileName)
        std::wcsncpy(file_.data(), fileName, file_.size() - 1);
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = static_cast<DWORD>(file_.size());
    m_ofn.lpstrFileTitle = title_;
    m_ofn.nMaxFileTitle = MAX_PATH;
    if (filter) {
        // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
        for (const wchar_t* p = filter; *p; ++p)
            filter_.push_back(*p == L'|' ? L'\0' : *p);
        // Two terminators close the list even when the filter lacks its trailing bars: "All|*.*"
        // becomes "All\0*.*\0\0".
        filter_.push_back(L'\0');
        filter_.push_back(L'\0');
        m_ofn.lpstrFilter = filter_.data();
        m_ofn.nFilterIndex = 1;
    }
}

INT_PTR CFileDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    // Both functions return zero for a cancel and for a failure, so IDCANCEL covers either.
    const BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    if (!m_ofn.lpstrFile)
        return CString();
    // A multiple selection names the folder first; its first file is the path.
    const std::wstring first(m_ofn.lpstrFile);
    const wchar_t* second = m_ofn.lpstrFile + first.size() + 1;
    // In "/d\0a\0b\0\0" the first string has 2 characters and nFileOffset is 3, past its end,
    // which marks a folder. For a single "/d/a" the offset 3 lies inside the 4 characters.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && *second && m_ofn.nFileOffset > first.size())
        return CString((first + L"/" + second).c_str());
    return CString(first.c_str());
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    const int slash = path.ReverseFind(L'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    const CString path = GetPathName();
    const int slash = path.ReverseFind(L'/');
    // For "/a.txt" the slash is at 0 and Left(0) would be empty, so the root is named explicitly.
    return slash <= 0 ? CString(L"/") : path.Left(slash);
}

BOOL CFileDialog::GetReadOnlyPref() const
{
    return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE;
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& position) const
{
    const wchar_t* at = reinterpret_cast<const wchar_t*>(position);
    if (!at) {
        return CString();
    }
    const std::wstring first(m_ofn.lpstrFile);
    const bool multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > first.size();
    if (!multiple) {
        position = nullptr;
        return CString(first.c_str());
    }
    if (at == m_ofn.lpstrFile)
        at += first.size() + 1;
    const std::wstring name(at);
    const wchar_t* next = at + name.size() + 1;
    // An empty string ends the list. With "/d\0a\0b\0\0" the first call returns "/d/a" and moves
    // to index 5; the second returns "/d/b", finds the zero at 7 and ends the walk.
    position = *next ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(next)) : nullptr;
    return CString((first + L"/" + name).c_str());
}
