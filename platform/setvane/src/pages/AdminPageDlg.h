#pragma once
// The administration window: the store's devices (recorders, cameras and decoders, VMS servers,
// alarm hosts, iDms nodes) and its users in two report lists. It is modeless, one per open
// handle, and closed by its button; reopening brings it forward with fresh lists.

#include <functional>
#include <string>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "setvane/AdminStore.h"

namespace setvane {

constexpr int IDC_ADMIN_DEVICES_LABEL = 1001;
constexpr int IDC_ADMIN_DEVICES = 1002;
constexpr int IDC_ADMIN_USERS_LABEL = 1003;
constexpr int IDC_ADMIN_USERS = 1004;
constexpr int IDC_ADMIN_CLOSE = IDCANCEL;

class CAdminPageDlg : public CDialog {
public:
    // translate gives the program's text of an English key; onClosed runs once when the window
    // has gone, after which the object deletes itself.
    CAdminPageDlg(std::function<std::wstring(const wchar_t*)> translate, std::function<void()> onClosed);

    // Creates the window (the first time), places it, fills both lists from the store and shows
    // it; the row of selectDevice (a device number, or empty) is selected and scrolled to.
    BOOL Open(const AdminStore& store, const RECT& placement, const std::string& selectDevice);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring Tr(const wchar_t* key) const;
    void AddColumns(CListCtrl& list, std::initializer_list<std::pair<const wchar_t*, int>> columns);
    void Fill(const AdminStore& store, const std::string& selectDevice);
    void Layout(int width, int height);

    std::function<std::wstring(const wchar_t*)> translate;
    std::function<void()> onClosed;
    CListCtrl devices;
    CListCtrl users;
};

}  // namespace setvane
