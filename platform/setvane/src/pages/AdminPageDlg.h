#pragma once
// The administration window: a read-only view of one page of the store, under the page's title in
// up to two report lists. Device: every device, server, alarm host and iDms node, and the
// departments; its "Test Login" button has the program try the selected device's login and the
// device's row shows the answer; User: the users and what each is granted; EMap: the map folder's files; System: the
// system parameters' servers; NVD: the decoders with their outputs and windows. It is modeless, one
// per open handle, and closed by its button; opening another page shows that page in it.

#include <functional>
#include <string>
#include <vector>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "setvane/AdminStore.h"

namespace setvane {

constexpr int IDC_ADMIN_DEVICES_LABEL = 1001;
constexpr int IDC_ADMIN_DEVICES = 1002;
constexpr int IDC_ADMIN_USERS_LABEL = 1003;
constexpr int IDC_ADMIN_USERS = 1004;
constexpr int IDC_ADMIN_TITLE = 1005;
constexpr int IDC_ADMIN_TEST_LOGIN = 1006;
constexpr int IDC_ADMIN_CLOSE = IDCANCEL;

// The pages a view can show (the record-plan pages have windows of their own).
enum class AdminView { Device = 0, User = 1, EMap = 2, System = 3, Nvd = 6 };

class CAdminPageDlg : public CDialog {
public:
    // translate gives the program's text of an English key; onClosed runs once when the window
    // has gone, after which the object deletes itself.
    CAdminPageDlg(std::function<std::wstring(const wchar_t*)> translate, std::function<void()> onClosed);

    // Creates the window (the first time), places it, fills the page's lists from the store and
    // shows it; on the device page the row of selectDevice (a device number, or empty) is selected
    // and scrolled to.
    BOOL Open(const AdminStore& store, const RECT& placement, AdminView view, const std::string& selectDevice);
    AdminView View() const { return view; }
    // What the "Test Login" button calls with the selected device's number.
    void SetLoginTest(std::function<void(int deviceNumber)> test) { loginTest = std::move(test); }
    // Shows the state of a device's login test in its row of the device page.
    void ShowLoginTest(const DeviceInfo& device);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTestLogin();
    afx_msg void OnDeviceSelected(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring Tr(const wchar_t* key) const;
    std::wstring LoginTestText(const DeviceInfo& device) const;
    // The device number of a row of the device page; -1 for servers, hosts, iDms nodes and none.
    int RowDevice(int row) const;
    void SetColumns(CListCtrl& list, std::initializer_list<std::pair<const wchar_t*, int>> columns);
    void FillDevices(const AdminStore& store, const std::string& selectDevice);
    void FillUsers(const AdminStore& store);
    void FillMaps(const AdminStore& store);
    void FillSystem(const AdminStore& store);
    void FillDecoders(const AdminStore& store);
    void Layout(int width, int height);

    std::function<std::wstring(const wchar_t*)> translate;
    std::function<void()> onClosed;
    std::function<void(int)> loginTest;
    std::vector<int> rowDevices;  // the device number of each row of the device page, -1 for others
    CListCtrl devices;  // the page's first list
    CListCtrl users;    // its second list, hidden on pages with one
    CFont titleFont;
    AdminView view = AdminView::Device;
    bool secondList = true;
};

}  // namespace setvane
