#pragma once
// The configuration menu (dialog 244): a column of skinned buttons that opens the program's
// settings, the operation log, the per-user rights and the seven pages of the administration
// library. The main working dialog creates it hidden with its other panels; it stands in the right
// column's "Setting" page in the normal layout and floats framed (182 x 542) in the full-screen
// layout. Its images come from a compiled-in table (ConfigMenuSkinTable), not from a skin INI file.

#include "mfc/AfxWin.h"
#include "skin/SkinButton.h"
#include "skin/StaticEx.h"
#include "users/LocalConfig.h"

constexpr UINT IDC_CONFIG_LOCAL_SETTING = 5044;
constexpr UINT IDC_CONFIG_PASSWORD = 5045;
constexpr UINT IDC_CONFIG_LOG = 5046;
constexpr UINT IDC_CONFIG_LICENSED_TO = 5051;
constexpr UINT IDC_CONFIG_CLOSE = 5052;
constexpr UINT IDC_CONFIG_IMPORT = 5674;
constexpr UINT IDC_CONFIG_EXPORT = 5675;
// The administration pages 0 to 6: Device, User, EMap, System, RecPlan, AlarmRecPlan, NVD.
constexpr UINT kConfigPageButtons[7] = {5680, 5681, 5682, 5683, 5684, 5689, 5690};

constexpr int kConfigFloatingWidth = 182;
constexpr int kConfigFloatingHeight = 542;

// Which buttons the user may use; the ones left unset keep their state.
struct ConfigMenuRights {
    bool localSetting = false, log = false, pages = false, licensedTo = false;
    bool password = false, importExport = false;
    bool setsLocalAndLog = true;  // with all rights; else only by their rights bytes
};
ConfigMenuRights ComputeConfigMenuRights(const CString& user, bool allRights, int level, const tagUserRights& rights);

// Where an administration page opens: centred as a 1024 x 768 area on the monitor the main window
// keeps in the full-screen layout, otherwise as a 974 x 718 area on the main working dialog.
POINT AdminPagePlace(bool fullScreen, const RECT& monitor, const RECT& mainWindow);

class CCoreContext;

class CConfigDlg : public CDialog {
public:
    // The context outlives the menu: the main dialog, the toolbar and the administration library
    // are found through it.
    explicit CConfigDlg(CCoreContext& context);
    ~CConfigDlg() override;

    BOOL Create(CWnd* parent);
    // Region and button places; e is the extra height over 768 of the embedded column (0 floating).
    void Layout(int extraHeight);
    // Enables the buttons for the logged-in user of the main working dialog's settings.
    void ApplyUserRights();
    void ApplyUserRights(const LocalSettings& settings);
    // Opens administration page 0..6 of the library beside the main view.
    void ShowAdminPage(int page);

    CxSkinButton* Button(UINT id);

    int floatingMode = 0;  // 0 in the right column, 1 floating framed
    CString programFolder;  // where the configuration is exported from and imported to; empty: the program's

    CxSkinButton localSetting, modifyPassword, log, licensedTo, closeButton;
    CStaticEx title;
    CxSkinButton importButton, exportButton;
    CxSkinButton pages[7];

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // CExport and CImport: the configuration through a folder the operator chooses.
    afx_msg void OnExportConfig();
    afx_msg void OnImportConfig();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()

private:
    CCoreContext& context;

    void UpdateRegion(int extraHeight);
    void Enable(UINT id, bool on);
    bool ChooseFolder(CString& folder);  // false when the operator cancels
    void Prompt(const wchar_t* text);
    // The failure's text, and the file that could not be copied when one is named.
    void PromptFailure(const wchar_t* text, const CString& failedFile);
    CString ProgramFolder() const;
};
