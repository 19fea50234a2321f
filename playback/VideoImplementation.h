#pragma once
// The playback module's window (dialog 110): a header strip with the page buttons, the hide and
// the exit button, and the module's pages below it. It shows the page the user's rights allow,
// asks the pages before it closes, keeps everything running while hidden and puts the playback
// page on the whole monitor in full screen. The download page (VideoDownloadDlg.*) takes over the
// playback page's channel when switched to and is asked before the module closes, the
// local-recording page (LocalFileSearchDlg.*) after it, then the slice-analysis and the
// alarm-search pages.

#include "ModulePage.h"
#include "PlaybackDlg.h"
#include "PlaybackHost.h"
#include "LocalFileSearchDlg.h"
#include "VideoDownloadDlg.h"
#include "SliceAnalyseDlg.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/SkinButton.h"

constexpr UINT IDC_VI_PLAYBACK_PAGE = 1119;
constexpr UINT IDC_VI_DOWNLOAD_PAGE = 1120;
constexpr UINT IDC_VI_LOCAL_FILE_PAGE = 1121;
constexpr UINT IDC_VI_ALARM_SEARCH_PAGE = 1122;
constexpr UINT IDC_VI_HIDE = 1051;
constexpr UINT IDC_VI_EXIT = 1019;
constexpr int kVideoImpHeaderHeight = 34;

class CVideoImplementation : public CDialog {
public:
    explicit CVideoImplementation(IPlaybackHost& host);
    ~CVideoImplementation() override;

    BOOL Create(CWnd* owner);

    // After the owner has placed and shown the window: the page the rights allow.
    void ShowAllowedPage();
    // After every change of the rights: the page buttons enabled by them.
    void ApplyUserRights();
    void ToggleFullScreen();
    bool IsFullScreen() const { return fullScreen != 0; }
    bool IsKept() const { return kept != 0; }

    afx_msg void ShowPlaybackPage();
    afx_msg void ShowDownloadPage();
    afx_msg void ShowLocalFilePage();
    afx_msg void ShowAlarmSearchPage();
    afx_msg void OnHide();
    afx_msg void OnExit();

    CPlaybackDlg& PlaybackPage() { return playbackPage; }
    CVideoDownloadDlg& DownloadPage() { return downloadPage; }
    CLocalFileSearchDlg& LocalFilePage() { return localFilePage; }
    CSliceAnalyseDlg& SliceAnalysePage() { return slicePage; }
    // Null when no maker was registered.
    IPlaybackModulePage* AlarmSearchPage() { return alarmSearchPage.get(); }
    CxSkinButton& PageButton(int index) { return pageButtons[static_cast<std::size_t>(index)]; }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { OnExit(); }
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void LayoutPages(int width, int height);
    void MarkPageButton(int index);
    void HideDownloadPage();
    void ShowAlarmSearch(bool show);
    void HideLocalFilePage();
    // The first of the four pages whose right is granted, -1 when none.
    int FirstPermittedPage();
    void SwitchToPage(int index);
    bool IsPageVisible(int index);

    IPlaybackHost& host;
    CPlaybackDlg playbackPage;
    CVideoDownloadDlg downloadPage;
    CLocalFileSearchDlg localFilePage;
    CSliceAnalyseDlg slicePage;
    std::unique_ptr<IPlaybackModulePage> alarmSearchPage;
    std::array<CxSkinButton, 4> pageButtons;
    CxSkinButton hideButton;
    CxSkinButton exitButton;
    HBITMAP background = nullptr;
    int kept = 0;
    std::uint8_t fullScreen = 0;
    RECT savedRect{};
};
