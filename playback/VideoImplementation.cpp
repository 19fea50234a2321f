/*
 * Holds the playback module's pages in one window under a header with a button for each of four
 * pages, and shows one page at a time by hiding the others. The slice-analysis page has no button:
 * it shares the playback page's place and is tied to it by callbacks. The pages are created hidden
 * with the window; ShowAllowedPage then picks one by the user's rights whenever the module opens.
 * Hiding keeps the current page for the next opening, while exiting first asks the pages that may
 * refuse. The full-screen flag decides both the layout and whether the header is painted.
 */
#include "VideoImplementation.h"

#include "res/PlaybackResources.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"

#include <algorithm>

namespace {

constexpr int kHeadBitmapEntry = 1;  // "videoimp_head_01.bmp"
constexpr int kExitEntry = 21;
constexpr int kHideEntry = 30;

// A row's position is the page number used by MarkPageButton, SwitchToPage and IsPageVisible, so
// rows can't be reordered on their own. Row 2, for example, is the local-file page, with right 8.
struct PageButtonPlace {
    int entry;
    const wchar_t* caption;
    int rightByte;
};
constexpr PageButtonPlace kPageButtons[] = {
    {0, L"PlaybackType", 6},
    {1, L"Download", 7},
    {2, L"LocalFile Search", 8},
    {3, L"SearchAlarm", 9},
};

}  // namespace

BEGIN_MESSAGE_MAP(CVideoImplementation, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_CLOSE()
ON_COMMAND(IDC_VI_PLAYBACK_PAGE, &CVideoImplementation::ShowPlaybackPage)
ON_COMMAND(IDC_VI_DOWNLOAD_PAGE, &CVideoImplementation::ShowDownloadPage)
ON_COMMAND(IDC_VI_LOCAL_FILE_PAGE, &CVideoImplementation::ShowLocalFilePage)
ON_COMMAND(IDC_VI_ALARM_SEARCH_PAGE, &CVideoImplementation::ShowAlarmSearchPage)
ON_COMMAND(IDC_VI_HIDE, &CVideoImplementation::OnHide)
ON_COMMAND(IDC_VI_EXIT, &CVideoImplementation::OnExit)
END_MESSAGE_MAP()

CVideoImplementation::CVideoImplementation(IPlaybackHost& host)
    : host(host), playbackPage(host), downloadPage(host), localFilePage(host), slicePage(host)
{
    // The page can ask for full screen, but the module window is the one that has to change its
    // size.
    playbackPage.toggleFullScreen = [this] { ToggleFullScreen(); };
    // The slice-analysis page stands in for the playback page while the playback page's mark is
    // set: it searches with the page's source and type, and Exit brings the playback page back.
    playbackPage.openSliceAnalysis = [this](const char* deviceId, int channel, std::int64_t time) {
        // The slice window exists from OnCreate on; a request before that is dropped.
        if (slicePage.GetSafeHwnd() != nullptr)
            slicePage.OpenForChannel(deviceId, channel, time);
    };
    slicePage.recordSource = [this] { return playbackPage.GetSelectedSource(); };
    slicePage.recordType = [this] { return playbackPage.GetSelectedRecordType(); };
    slicePage.sliceClosed = [this] { playbackPage.ClearSliceAnalysisMark(); };
    slicePage.showPlaybackPage = [this] { ShowPlaybackPage(); };
}

// The window is destroyed while the page members still exist. After this body they are destructed,
// and a window destroyed later would send its messages to dead objects.
CVideoImplementation::~CVideoImplementation()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Registration comes first because creating the dialog runs OnCreate, which creates the pages and
// loads skin bitmaps.
BOOL CVideoImplementation::Create(CWnd* owner)
{
    RegisterPlaybackResources();
    return CDialog::Create(IDD_PLAYBACK_MODULE, owner);
}

// Creates the pages and hides them again, leaving the choice of the visible one to
// ShowAllowedPage. The download page is given the playback page before its own window is created.
int CVideoImplementation::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    playbackPage.Create(this);
    playbackPage.ShowWindow(SW_HIDE);
    downloadPage.SetPlaybackPage(&playbackPage);
    downloadPage.Create(this);
    downloadPage.ShowWindow(SW_HIDE);
    slicePage.Create(this);
    slicePage.ShowWindow(SW_HIDE);
    // The alarm-search page comes from a registered maker. Without one the pointer stays null,
    // which is why its other uses test it first.
    if (const PlaybackModulePageMaker& maker = AlarmSearchPageMaker())
        alarmSearchPage = maker(this);
    ShowAlarmSearch(false);
    localFilePage.Create(this);
    localFilePage.ShowWindow(SW_HIDE);
    background = GetPlaybackSkinBitmap(kHeadBitmapEntry);
    CClientDC dc(this);
    CreatePlaybackSkinButton(&exitButton, kExitEntry, this, &dc);
    for (std::size_t i = 0; i < pageButtons.size(); ++i) {
        const std::wstring caption = host.TranslateText(kPageButtons[i].caption);
        CreatePlaybackSkinButton(&pageButtons[i], kPageButtons[i].entry, this, &dc, caption.c_str(),
                                 RGB(255, 255, 255));
    }
    CreatePlaybackSkinButton(&hideButton, kHideEntry, this, &dc);
    return 0;
}

BOOL CVideoImplementation::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // Sizes the pages once at the start, now that they exist and the client area is known.
    LayoutPages(client.Width(), client.Height());
    return TRUE;
}

BOOL CVideoImplementation::PreTranslateMessage(MSG* msg)
{
    // Nothing closes the module by a key. Escape leaves full screen wherever the focus is: in full
    // screen the page's controls are hidden, so the focus is seldom on the page.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        if (msg->wParam == VK_ESCAPE && playbackPage.GetSafeHwnd() != nullptr && playbackPage.fullScreen)
            playbackPage.OnFullScreen();
        // Returning TRUE swallows both keys, so the dialog does not turn them into its OK or
        // Cancel command.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CVideoImplementation::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutPages(cx, cy);
}

// May run before the pages exist, since WM_SIZE can arrive during creation; hence the window test
// in front of each one. Outside full screen the pages get the area below the header: full width,
// and the height less kVideoImpHeaderHeight.
void CVideoImplementation::LayoutPages(int width, int height)
{
    if (playbackPage.GetSafeHwnd() != nullptr) {
        // The slice-analysis page keeps the playback page's place while it is open.
        const UINT show = playbackPage.IsSliceAnalysisOpen() && !fullScreen ? 0 : SWP_SHOWWINDOW;
        // In full screen the playback page starts at 0 and covers the header's strip too. It is
        // shown there even while the slice analysis is open.
        if (fullScreen)
            playbackPage.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | show);
        else
            playbackPage.SetWindowPos(nullptr, 0, kVideoImpHeaderHeight, width, height - kVideoImpHeaderHeight,
                                      SWP_NOZORDER | show);
    }
    // The remaining pages are placed without being shown or activated, so a resize does not bring
    // a hidden one to the front.
    if (downloadPage.GetSafeHwnd() != nullptr)
        downloadPage.SetWindowPos(nullptr, 0, kVideoImpHeaderHeight, width, height - kVideoImpHeaderHeight,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
    if (slicePage.GetSafeHwnd() != nullptr)
        slicePage.SetWindowPos(nullptr, 0, kVideoImpHeaderHeight, width, height - kVideoImpHeaderHeight,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    if (alarmSearchPage != nullptr && alarmSearchPage->PageWindow()->GetSafeHwnd() != nullptr)
        alarmSearchPage->PageWindow()->SetWindowPos(nullptr, 0, kVideoImpHeaderHeight, width,
                                                    height - kVideoImpHeaderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (localFilePage.GetSafeHwnd() != nullptr)
        localFilePage.SetWindowPos(nullptr, 0, kVideoImpHeaderHeight, width, height - kVideoImpHeaderHeight,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    // In full screen the playback page fills the window, so the header buttons are hidden with the
    // header.
    for (CxSkinButton* button :
         {&pageButtons[0], &pageButtons[1], &pageButtons[2], &pageButtons[3], &hideButton, &exitButton})
        if (button->GetSafeHwnd() != nullptr)
            button->ShowWindow(fullScreen ? SW_HIDE : SW_SHOW);
}

// Windows sends no WM_MOVE to child windows when their parent moves, because their place within it
// is unchanged. The module therefore passes its own move on to these two pages.
void CVideoImplementation::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    if (playbackPage.GetSafeHwnd() != nullptr)
        playbackPage.SendMessage(WM_MOVE, 0, MAKELPARAM(x, y));
    if (downloadPage.GetSafeHwnd() != nullptr)
        downloadPage.SendMessage(WM_MOVE, 0, MAKELPARAM(x, y));
}

BOOL CVideoImplementation::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids a flash before OnPaint draws the header
    // bitmap.
    return TRUE;
}

void CVideoImplementation::OnPaint()
{
    // The paint DC is made before the early return: it marks the area as painted, and without it
    // Windows would keep sending WM_PAINT.
    CPaintDC paint(this);
    if (fullScreen || background == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const HDC dc = paint.GetSafeHdc();
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, background);
    BitBlt(dc, 0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
    // The old bitmap goes back first, so the background is not still selected when the DC is
    // deleted and can be selected again at the next paint.
    SelectObject(source, old);
    DeleteDC(source);
}

// Reports the client area as caption, so the window can be dragged by any spot its child windows
// don't cover.
LRESULT CVideoImplementation::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CVideoImplementation::OnClose()
{
    // Closing takes the same path as the exit button: the pages may refuse, and the window is
    // hidden, not destroyed.
    OnExit();
}

// Sets one mark and clears the others. The mark is kept even without a button window, as
// IsPageVisible reads it for the alarm-search page.
void CVideoImplementation::MarkPageButton(int index)
{
    for (std::size_t i = 0; i < pageButtons.size(); ++i) {
        pageButtons[i].checked = static_cast<int>(i) == index ? 1 : 0;
        if (pageButtons[i].GetSafeHwnd() != nullptr)
            pageButtons[i].Invalidate(FALSE);
    }
}

void CVideoImplementation::ShowAlarmSearch(bool show)
{
    if (alarmSearchPage != nullptr && alarmSearchPage->PageWindow()->GetSafeHwnd() != nullptr)
        alarmSearchPage->PageWindow()->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CVideoImplementation::ShowPlaybackPage()
{
    MarkPageButton(0);
    HideDownloadPage();
    HideLocalFilePage();
    // Decides which of the two pages sharing this place is shown. With the mark set but no slice
    // window, the playback page appears, so the place is not left empty.
    const bool slicing = playbackPage.IsSliceAnalysisOpen() && slicePage.GetSafeHwnd() != nullptr;
    ShowAlarmSearch(false);
    if (playbackPage.GetSafeHwnd() != nullptr)
        playbackPage.ShowWindow(slicing ? SW_HIDE : SW_SHOW);
    if (slicePage.GetSafeHwnd() != nullptr)
        slicePage.ShowWindow(slicing ? SW_SHOW : SW_HIDE);
}

// The download page takes over the channel the playback page's current pane shows.
void CVideoImplementation::ShowDownloadPage()
{
    MarkPageButton(1);
    ShowAlarmSearch(false);
    HideLocalFilePage();
    if (playbackPage.GetSafeHwnd() != nullptr)
        playbackPage.ShowWindow(SW_HIDE);
    if (slicePage.GetSafeHwnd() != nullptr)
        slicePage.ShowWindow(SW_HIDE);
    if (downloadPage.GetSafeHwnd() == nullptr)
        return;
    // The selection is read from the playback page, which still holds it although it is hidden by
    // now. The download page is filled before it is shown.
    tagPlaybackSelection selection;
    playbackPage.GetPlaybackSelection(selection);
    downloadPage.OnActivatePage(selection);
    downloadPage.ShowWindow(SW_SHOW);
}

void CVideoImplementation::HideDownloadPage()
{
    if (downloadPage.GetSafeHwnd() != nullptr)
        downloadPage.ShowWindow(SW_HIDE);
}

void CVideoImplementation::HideLocalFilePage()
{
    if (localFilePage.GetSafeHwnd() != nullptr)
        localFilePage.ShowWindow(SW_HIDE);
}

void CVideoImplementation::ShowLocalFilePage()
{
    MarkPageButton(2);
    HideDownloadPage();
    ShowAlarmSearch(false);
    if (playbackPage.GetSafeHwnd() != nullptr)
        playbackPage.ShowWindow(SW_HIDE);
    if (slicePage.GetSafeHwnd() != nullptr)
        slicePage.ShowWindow(SW_HIDE);
    if (localFilePage.GetSafeHwnd() != nullptr)
        localFilePage.ShowWindow(SW_SHOW);
}

void CVideoImplementation::ShowAlarmSearchPage()
{
    MarkPageButton(3);
    HideDownloadPage();
    HideLocalFilePage();
    if (playbackPage.GetSafeHwnd() != nullptr)
        playbackPage.ShowWindow(SW_HIDE);
    if (slicePage.GetSafeHwnd() != nullptr)
        slicePage.ShowWindow(SW_HIDE);
    ShowAlarmSearch(true);
}

void CVideoImplementation::SwitchToPage(int index)
{
    switch (index) {
    case 0:
        ShowPlaybackPage();
        break;
    case 1:
        ShowDownloadPage();
        break;
    case 2:
        ShowLocalFilePage();
        break;
    case 3:
        ShowAlarmSearchPage();
        break;
    default:
        break;
    }
}

// Goes through the table in page order: a user with rights 8 and 9 alone gets 2, the local-file
// page. It returns -1 when no page is permitted. Having all rights is tested separately by the
// caller.
int CVideoImplementation::FirstPermittedPage()
{
    for (std::size_t i = 0; i < std::size(kPageButtons); ++i)
        if (host.HasRight(kPageButtons[i].rightByte))
            return static_cast<int>(i);
    return -1;
}

// The slice-analysis page counts as page 0, whose place it takes. IsWindowVisible also needs the
// module window itself to be shown. The alarm-search page is judged by its button mark instead.
// The index must be 0 to 3, as it goes straight into the button array.
bool CVideoImplementation::IsPageVisible(int index)
{
    if (index == 0)
        return (playbackPage.GetSafeHwnd() != nullptr && playbackPage.IsWindowVisible()) ||
               (slicePage.GetSafeHwnd() != nullptr && slicePage.IsWindowVisible());
    if (index == 1)
        return downloadPage.GetSafeHwnd() != nullptr && downloadPage.IsWindowVisible();
    if (index == 2)
        return localFilePage.GetSafeHwnd() != nullptr && localFilePage.IsWindowVisible();
    return pageButtons[static_cast<std::size_t>(index)].checked != 0;
}

// Called to open the module. It prepares the pages first and then chooses one: after an exit it
// starts with the first permitted page, after a mere hiding it leaves the current page if the user
// may still see it.
void CVideoImplementation::ShowAllowedPage()
{
    fullScreen = 0;
    if (alarmSearchPage != nullptr)
        alarmSearchPage->OnModuleOpened();
    if (!playbackPage.IsInitialised())
        playbackPage.Activate();
    if (downloadPage.GetSafeHwnd() != nullptr) {
        // Activates the download page as a first opening, with no channel taken over from the
        // playback page.
        tagPlaybackSelection first;
        first.mode = kSelectionFirst;
        downloadPage.OnActivatePage(first);
    }
    if (localFilePage.GetSafeHwnd() != nullptr)
        localFilePage.FillUserList();
    const int permitted = FirstPermittedPage();
    if (!kept) {
        if (host.HasAllRights())
            SwitchToPage(0);
        else if (permitted >= 0)
            SwitchToPage(permitted);
        else if (playbackPage.GetSafeHwnd() != nullptr)
            playbackPage.ShowWindow(SW_HIDE);  // no page may be seen
        return;
    }
    if (host.HasAllRights())
        return;
    // The rights may differ from those in force when the module was hidden, so a page still
    // showing from then is checked again and replaced when it is no longer permitted.
    for (std::size_t i = 0; i < std::size(kPageButtons); ++i)
        if (IsPageVisible(static_cast<int>(i)) && !host.HasRight(kPageButtons[i].rightByte)) {
            if (permitted >= 0)
                SwitchToPage(permitted);
            else if (playbackPage.GetSafeHwnd() != nullptr)
                playbackPage.ShowWindow(SW_HIDE);
            return;
        }
}

// Enables the buttons by right but does not leave a page that is already open; ShowAllowedPage
// takes care of that.
void CVideoImplementation::ApplyUserRights()
{
    const bool all = host.HasAllRights();
    for (std::size_t i = 0; i < pageButtons.size(); ++i)
        if (pageButtons[i].GetSafeHwnd() != nullptr)
            pageButtons[i].EnableWindow(all || host.HasRight(kPageButtons[i].rightByte));
}

// Asks nothing and stops nothing: the pages keep their state, and the kept flag tells
// ShowAllowedPage not to choose a page anew.
void CVideoImplementation::OnHide()
{
    ShowWindow(SW_HIDE);
    // The zoom windows have no owner: they would stay on the screen without the module.
    playbackPage.HideZoomWindows();
    kept = 1;
}

// The download page is asked first, then the local-recording page, the slice-analysis page and
// the alarm-search page; the playback page never
// refuses.
void CVideoImplementation::OnExit()
{
    // Exit on the slice-analysis page only leaves it for the playback page.
    if (slicePage.GetSafeHwnd() != nullptr && slicePage.IsWindowVisible()) {
        // CloseAnalysis gives 1 when the analysis has closed. On a refusal the slice page stays,
        // and in both cases the module remains open.
        if (slicePage.CloseAnalysis() == 1)
            ShowPlaybackPage();
        return;
    }
    // The answers differ in meaning. The download page refuses with 1, the local-file and
    // alarm-search pages with any value but 0, and the slice page with 0.
    if (downloadPage.GetSafeHwnd() != nullptr && downloadPage.ConfirmClose() == 1)
        return;
    if (localFilePage.GetSafeHwnd() != nullptr && localFilePage.CanClose() != 0)
        return;
    // Reached when the analysis is open but hidden behind another page, as the visible case was
    // dealt with above.
    if (slicePage.GetSafeHwnd() != nullptr && slicePage.IsOpen() && slicePage.CloseAnalysis() == 0)
        return;
    if (alarmSearchPage != nullptr && alarmSearchPage->ConfirmLeave() != 0)
        return;
    ShowWindow(SW_HIDE);
    playbackPage.Deactivate();
    kept = 0;
}

void CVideoImplementation::ToggleFullScreen()
{
    if (!fullScreen) {
        // Set before the window is resized, because the resulting WM_SIZE runs LayoutPages, which
        // reads this flag.
        fullScreen = 1;
        GetWindowRect(&savedRect);
        // The monitor under the window's centre is the one filled: a window from 100 to 1124 has
        // its centre at 612. If that point lies on no monitor, the primary screen's size from
        // above is used.
        const POINT centre{(savedRect.left + savedRect.right) / 2, (savedRect.top + savedRect.bottom) / 2};
        RECT target{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (HMONITOR monitor = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL)) {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info))
                target = info.rcMonitor;
        }
        SetWindowPos(nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                     SWP_NOZORDER);
        Invalidate(FALSE);
    } else {
        fullScreen = 0;
        // A width of 0 means there is no saved place to return to, so a 1024 by 768 window is
        // placed on the main screen. On 1920 by 1080 the differences are 896 and 312, which puts
        // it 448 and 156 in from the corner. On a narrower screen the difference is not halved:
        // 800 gives -224, so the right edges meet.
        if (savedRect.right - savedRect.left == 0) {
            const RECT screen = host.MainScreenRect();
            const int dx = (screen.right - screen.left) - 1024;
            const int dy = (screen.bottom - screen.top) - 768;
            SetWindowPos(nullptr, screen.left + (dx > 0 ? dx / 2 : dx), screen.top + (dy > 0 ? dy / 2 : dy), 1024, 768,
                         SWP_NOZORDER | SWP_SHOWWINDOW);
        } else {
            SetWindowPos(nullptr, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                         savedRect.bottom - savedRect.top, SWP_NOZORDER | SWP_SHOWWINDOW);
        }
    }
    CRect client;
    GetClientRect(&client);
    // The page learns its state before the last layout. That layout is done explicitly because no
    // WM_SIZE comes when the window's size has not changed.
    playbackPage.SetFullScreenState(fullScreen);
    LayoutPages(client.Width(), client.Height());
}
