// The playback module's window: which page the rights show, hide and exit, full screen.
#include "playback/PbToolDlg.h"
#include "PlaybackModuleSite.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

// Opens the real module window and checks it as an operator would see it. The tests call the
// module, send it messages or play mouse and keys through `ui`, and pump the queue before reading
// window state that depends on it. The fixture opens the module for each test and closes it
// through OnExit. Two more fixtures put something in place before the opening: a maker for the
// alarm-search page, or a skin that notes which bitmaps were decoded.
class VideoModule : public PlaybackModuleSite {
protected:
    void SetUp() override
    {
        PlaybackModuleSite::SetUp();
        // A fatal failure inside OpenModule only returns from OpenModule. The macro stops SetUp
        // too, so `ui` is not pumped for a module that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenModule());
        ui.Pump();
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed, when there may be no module to close.
        if (module) {
            module->OnExit();
            RunFor(100);
            module->DestroyWindow();
        }
        module.reset();
        // The monitor layout is set by a static call, outside the fixture, so a test's own layout
        // is dropped here before the next test.
        vela::automation::Session::UseHeadlessMonitors({});
        PlaybackModuleSite::TearDown();
    }
    // Gives the index of the lowest checked page button, 0 to 3, or -1 when none is checked.
    int MarkedButton()
    {
        for (int i = 0; i < 4; ++i)
            if (module->PageButton(i).checked)
                return i;
        return -1;
    }
    // IsWindowVisible also answers FALSE while a parent is hidden, so the module itself must be
    // showing for this to be true.
    bool PlaybackVisible() { return module->PlaybackPage().IsWindowVisible() != FALSE; }
};

TEST_F(VideoModule, TheFirstOpeningShowsTheFirstPermittedPage)
{
    // Rights 6 to 9 belong to buttons 0 to 3 in that order, and the lowest one granted wins: {8,
    // 9} marks button 2. With `all` set, the empty list still gives button 0.
    const struct {
        bool all;
        std::vector<int> rights;
        int marked;
        bool playbackVisible;
    } cases[] = {
        {true, {}, 0, true},       {false, {6, 7}, 0, true}, {false, {7}, 1, false},
        {false, {8, 9}, 2, false}, {false, {9}, 3, false},   {false, {}, -1, false},  // no right: no page at all
    };
    for (const auto& c : cases) {
        host.GrantOnly(c.rights);
        host.settings.allRights = c.all;
        // Marks left by the previous case would hide a missing one, above all in the last case,
        // which expects -1.
        for (int i = 0; i < 4; ++i)
            module->PageButton(i).checked = 0;
        // Leaving through OnExit makes each case a first opening. After a mere hide the module
        // would return to the page last shown. OnExit also hides the window, hence the ShowWindow
        // that follows.
        module->OnExit();
        module->ShowWindow(SW_SHOW);
        module->ShowAllowedPage();
        ui.Pump();
        EXPECT_EQ(MarkedButton(), c.marked) << c.rights.size();
        EXPECT_EQ(PlaybackVisible(), c.playbackVisible) << c.rights.size();
        // The playback page is set up on each opening, even when another page or none is shown.
        EXPECT_TRUE(module->PlaybackPage().IsInitialised());
    }
}

TEST_F(VideoModule, AfterHidingThePageLeftStaysUnlessItsRightWasWithdrawn)
{
    host.GrantOnly({6, 7});
    module->ShowAllowedPage();
    module->ShowDownloadPage();
    module->OnHide();
    EXPECT_TRUE(module->IsKept());
    module->ShowWindow(SW_SHOW);
    module->ShowAllowedPage();
    EXPECT_EQ(MarkedButton(), 1) << "the download page the operator left";

    // The page left was 1, whose right 7 is now gone, so the choice falls back to the first
    // permitted page, 0.
    host.GrantOnly({6});
    module->OnHide();
    module->ShowWindow(SW_SHOW);
    module->ShowAllowedPage();
    EXPECT_EQ(MarkedButton(), 0) << "the download right was withdrawn";
    EXPECT_TRUE(PlaybackVisible());

    module->ApplyUserRights();
    EXPECT_TRUE(module->PageButton(0).IsWindowEnabled());
    EXPECT_FALSE(module->PageButton(1).IsWindowEnabled());
    // Only right 6 is in the list, so button 3 can become enabled only through allRights.
    host.settings.allRights = true;
    module->ApplyUserRights();
    EXPECT_TRUE(module->PageButton(3).IsWindowEnabled());
}

TEST_F(VideoModule, HidingKeepsPlaybackRunningAndExitStopsIt)
{
    module->ShowAllowedPage();
    CPlaybackDlg& playback = module->PlaybackPage();
    // SendMessage returns after the page has handled the message, so the tree can be searched on
    // the next line.
    playback.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    HTREEITEM item = playback.Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId("1001", 0)).c_str()));
    ASSERT_NE(item, nullptr);
    playback.Tree().SelectItem(item);
    // Plays the host's part: lets the site finish its work, then hands each reply to the page's
    // handler for its code. Events with other codes are dropped. Without these rounds the page
    // would get no answer to its requests.
    auto dispatch = [&] {
        site.Settle();
        for (LogicCommand& event : site.TakeEvents()) {
            if (event.code == LOGIC_CMD_QUERY_RECORDS)
                playback.OnSearchRecordsReply(event);
            else if (event.code == LOGIC_CMD_START_PLAYBACK)
                playback.OnPlayRecordReply(event);
            else if (event.code == LOGIC_CMD_STOP_PLAYBACK)
                playback.OnStopPlayReply(event);
        }
        ui.Pump();
    };
    // Bounded, so a page that never gets ready ends in a failed check and not in a hang.
    for (int i = 0; i < 200 && !playback.IsReady(); ++i)
        dispatch();
    playback.OnPlay();
    for (int i = 0; i < 20; ++i)
        dispatch();
    // The handle is copied now, because the same playback is asked about again after the exit,
    // when the page has been reset.
    const int window = playback.SelectedWindow();
    const long handle = playback.PaneHandle(window);
    std::int64_t before = -1;
    ASSERT_EQ(CorvexGetPlaybackState(site.corvex, handle, &before, nullptr, nullptr), 0);

    module->OnHide();
    for (int i = 0; i < 50; ++i)
        dispatch();
    std::int64_t after = -1;
    ASSERT_EQ(CorvexGetPlaybackState(site.corvex, handle, &after, nullptr, nullptr), 0);
    EXPECT_GT(after, before) << "the hidden module plays on";

    module->OnExit();
    for (int i = 0; i < 20; ++i)
        dispatch();
    // -1 means the handle no longer names a running playback, so the exit really stopped it and
    // did not only hide the window.
    EXPECT_EQ(CorvexGetPlaybackState(site.corvex, handle, nullptr, nullptr, nullptr), -1);
    EXPECT_FALSE(playback.IsInitialised());
    EXPECT_TRUE(playback.Window(window).recordFiles.empty());
}

TEST_F(VideoModule, FullScreenFillsTheMonitorOfTheWindowAndComesBack)
{
    // Two monitors side by side. The window is placed at x 1400 to 2424, wholly on the second one,
    // so filling the first monitor would show up as a wrong rectangle.
    vela::automation::Session::UseHeadlessMonitors({RECT{0, 0, 1280, 1024}, RECT{1280, 0, 3200, 1080}});
    module->ShowAllowedPage();
    module->SetWindowPos(nullptr, 1400, 100, 1024, 768, SWP_NOZORDER);
    ui.Pump();
    module->PlaybackPage().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_FULL_SCREEN, BN_CLICKED), 0);
    ui.Pump();
    CRect rect;
    module->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(1280, 0, 3200, 1080));
    EXPECT_TRUE(module->IsFullScreen());
    CRect pageRect;
    module->PlaybackPage().GetWindowRect(&pageRect);
    EXPECT_EQ(pageRect, rect) << "the page covers the monitor";
    EXPECT_FALSE(module->PageButton(0).IsWindowVisible());

    // The mouse in the top strip over the picture brings the tool bar, elsewhere it goes again.
    CPbToolDlg* bar = module->PlaybackPage().ToolBar();
    ui.MoveTo(POINT{rect.left + rect.Width() / 2, rect.top + 10});
    ui.Pump();
    EXPECT_TRUE(bar->IsWindowVisible());
    // Pictures are written only when the variable names a folder. RDW_UPDATENOW paints both
    // windows before the picture is taken.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ::RedrawWindow(module->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::RedrawWindow(bar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/playback-full-screen.png"));
    }
    CRect barRect;
    bar->GetWindowRect(&barRect);
    // The bar is 706 by 32, centred at the top edge: (1920 - 706) / 2 = 607, so it runs from x
    // 1887 to 2593. The mouse at x 2240, 10 below the top, was inside it.
    EXPECT_EQ(barRect, CRect(rect.left + (rect.Width() - 706) / 2, rect.top, rect.left + (rect.Width() - 706) / 2 + 706,
                             rect.top + 32));
    ui.MoveTo(POINT{rect.left + rect.Width() / 2, rect.top + 400});
    ui.Pump();
    EXPECT_FALSE(bar->IsWindowVisible());
    ui.MoveTo(POINT{rect.left + rect.Width() / 2, rect.bottom - 10});
    ui.Pump();
    EXPECT_TRUE(module->PlaybackPage().TimeBar().IsWindowVisible()) << "the bars along the bottom";

    // Escape leaves full screen.
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    module->GetWindowRect(&rect);
    // The placement from before full screen: 1400 + 1024 = 2424 and 100 + 768 = 868.
    EXPECT_EQ(rect, CRect(1400, 100, 2424, 868));
    EXPECT_FALSE(module->IsFullScreen());
    EXPECT_TRUE(module->PageButton(0).IsWindowVisible());
}

// Escape leaves full screen wherever the focus is: the page's own controls are hidden there, so
// it is on the module or on the tool bar the operator clicked last.
TEST_F(VideoModule, EscapeLeavesFullScreenWhereverTheFocusIs)
{
    module->ShowAllowedPage();
    ui.Pump();
    CPlaybackDlg& playback = module->PlaybackPage();
    const struct {
        const char* focus;
        bool onToolBar;
    } cases[] = {{"where the full-screen button left it", false}, {"on the tool bar", true}};
    // Both cases use the same module, so the first must have left full screen before the second
    // can click the button again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        HWND fullScreenButton = ::GetDlgItem(playback.GetSafeHwnd(), IDC_PB_FULL_SCREEN);
        ASSERT_NE(fullScreenButton, nullptr);
        // A real click and not a WM_COMMAND, since a click also moves the focus, which is what
        // this test is about.
        ui.Click(fullScreenButton);
        ui.Pump();
        ASSERT_TRUE(module->IsFullScreen());
        if (c.onToolBar) {
            CRect rect;
            module->GetWindowRect(&rect);
            // The bar shows only while the mouse is in the top strip, and it must be visible
            // before it can be clicked.
            ui.MoveTo(POINT{rect.left + rect.Width() / 2, rect.top + 10});
            ui.Pump();
            CPbToolDlg* bar = playback.ToolBar();
            ASSERT_TRUE(bar->IsWindowVisible());
            CRect barRect;
            bar->GetWindowRect(&barRect);
            // The left edge of the bar's volume area: no sound, and the bar has the focus.
            ui.Click(POINT{barRect.left + CPbToolDlg::kVolumeRect.left,
                           barRect.top + (CPbToolDlg::kVolumeRect.top + CPbToolDlg::kVolumeRect.bottom) / 2});
            ui.Pump();
        }
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
        EXPECT_FALSE(module->IsFullScreen()) << "focus on " << ::GetFocus();
        EXPECT_TRUE(module->PageButton(0).IsWindowVisible());
    }
}

}  // namespace

namespace {

// The alarm-search page as the module sees it: a plain child window that counts the openings and
// answers the closing question as the test says.
class FakeSearchPage final : public IPlaybackModulePage {
public:
    explicit FakeSearchPage(CWnd* module)
    {
        // Created without WS_VISIBLE and only 10 by 10, so both its showing and its final size
        // must come from the module.
        window.Create(L"Static", L"search", WS_CHILD, CRect(0, 0, 10, 10), module, 4321);
    }
    CWnd* PageWindow() override { return &window; }
    void OnModuleOpened() override { ++openings; }
    // A nonzero answer keeps the module open. The questions are counted so a test can tell that it
    // was asked just once.
    int ConfirmLeave() override
    {
        ++questions;
        return keepOpen;
    }
    CWnd window;
    int openings = 0;
    int questions = 0;
    int keepOpen = 0;
};

class VideoModuleWithSearchPage : public VideoModule {
protected:
    void SetUp() override
    {
        // Must be registered before the base SetUp, because the module makes its page while it
        // opens. The raw pointer is taken before ownership passes to the caller, so `search` is
        // valid only as long as the module keeps the page.
        RegisterAlarmSearchPageMaker([this](CWnd* owner) {
            auto made = std::make_unique<FakeSearchPage>(owner);
            search = made.get();
            return made;
        });
        VideoModule::SetUp();
    }
    void TearDown() override
    {
        // A page still answering "keep open" would refuse the OnExit of the base TearDown.
        if (search != nullptr)
            search->keepOpen = 0;
        VideoModule::TearDown();
        // The maker captures this fixture, so it must not stay registered after the fixture is
        // gone.
        RegisterAlarmSearchPageMaker(nullptr);
    }
    FakeSearchPage* search = nullptr;
};

TEST_F(VideoModuleWithSearchPage, TheRegisteredPageIsShownOpenedAndAskedBeforeClosing)
{
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(module->AlarmSearchPage(), search);
    EXPECT_FALSE(search->window.IsWindowVisible());
    module->ShowAllowedPage();
    // The page hears of the opening although the playback page is the one shown.
    EXPECT_EQ(search->openings, 1);

    ui.Click(module->PageButton(3).GetSafeHwnd());
    ui.Pump();
    EXPECT_TRUE(search->window.IsWindowVisible());
    EXPECT_FALSE(PlaybackVisible());
    CRect place;
    search->window.GetWindowRect(&place);
    module->ScreenToClient(&place);
    // In client coordinates the page takes the full width and everything below the header of the
    // 1024 by 768 module.
    EXPECT_EQ(place, CRect(0, kVideoImpHeaderHeight, 1024, 768));

    search->keepOpen = 1;
    module->OnExit();
    EXPECT_EQ(search->questions, 1);
    EXPECT_TRUE(module->IsWindowVisible()) << "the page keeps the module open";
    search->keepOpen = 0;
    module->OnExit();
    EXPECT_FALSE(module->IsWindowVisible());

    module->ShowWindow(SW_SHOW);
    module->ShowAllowedPage();
    EXPECT_EQ(search->openings, 2);
    ui.Click(module->PageButton(0).GetSafeHwnd());
    ui.Pump();
    EXPECT_FALSE(search->window.IsWindowVisible());
    EXPECT_TRUE(PlaybackVisible());
}

// The skin's bitmaps as the program keeps them: each is read and decoded at the first use of its
// pixels, which is noted.
class WaitingSkin {
public:
    // Hands out one bitmap per name and keeps it. The size comes from the program's own skin
    // bitmap, so callers can measure the picture without causing a decode. An unknown name is kept
    // as nullptr and not looked up again.
    HBITMAP Find(const CString& name)
    {
        const std::wstring key = name.GetString();
        if (auto found = bitmaps.find(key); found != bitmaps.end())
            return found->second;
        BITMAP info{};
        HBITMAP sizeOf = ProgramSkinBitmap(name);
        if (sizeOf == nullptr || GetObjectW(sizeOf, sizeof info, &info) == 0)
            return bitmaps[key] = nullptr;
        // The maker runs later, possibly on another thread, so it holds its own copy of the key.
        // It also uses `this`, so the skin must outlive every use of its bitmaps.
        return bitmaps[key] = CreateDeferredBitmap(info.bmWidth, info.bmHeight, [this, key] {
                   std::lock_guard guard(lock);
                   made.insert(key);
                   const std::wstring path = std::wstring(VELA_PROGRAM_DIR L"/bmp/") + key;
                   return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
               });
    }
    // The name must be spelled exactly as it was passed to Find, extension included.
    bool Made(const wchar_t* name)
    {
        std::lock_guard guard(lock);
        return made.count(name) != 0;
    }
    ~WaitingSkin()
    {
        for (auto& [name, bitmap] : bitmaps)
            if (bitmap != nullptr)
                DeleteObject(bitmap);
    }

private:
    std::map<std::wstring, HBITMAP> bitmaps;
    std::mutex lock;
    std::set<std::wstring> made;  // under lock: a bitmap is made by whichever thread first uses it
};

class VideoModuleOnWaitingSkin : public PlaybackModuleSite {
protected:
    void SetUp() override
    {
        PlaybackModuleSite::SetUp();
        // Installed after the base SetUp and before the test itself calls OpenModule, so the
        // bitmaps asked for during the opening come from `skin`.
        InstallSkinServices(SkinServices{[this](const CString& name) { return skin.Find(name); }, nullptr});
    }
    void TearDown() override
    {
        if (module) {
            module->OnExit();
            module->DestroyWindow();
        }
        // The module must go before the fixture's destructor runs, since `skin` deletes the
        // bitmaps the module's windows draw with.
        module.reset();
        PlaybackModuleSite::TearDown();
    }
    WaitingSkin skin;
};

// Opening the module reads and decodes only what its shown page draws: a page that is not shown
// costs the opening nothing, and takes its shape when first shown.
TEST_F(VideoModuleOnWaitingSkin, OpeningDecodesNoPictureOfAHiddenPage)
{
    ASSERT_NO_FATAL_FAILURE(OpenModule());
    module->ShowAllowedPage();
    ui.Pump();
    ASSERT_TRUE(module->PlaybackPage().IsWindowVisible());
    for (const wchar_t* hidden : {L"lfSearch_up.bmp", L"SliceAnalyse_normal.bmp"})
        EXPECT_FALSE(skin.Made(hidden)) << hidden;

    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns ERROR for a window without a region, which is how a missing shape would show.
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    ui.Click(module->PageButton(2).GetSafeHwnd());
    ui.Pump();
    ASSERT_TRUE(module->LocalFilePage().IsWindowVisible());
    EXPECT_TRUE(skin.Made(L"lfSearch_up.bmp"));
    EXPECT_NE(GetWindowRgn(module->LocalFilePage().GetSafeHwnd(), static_cast<HRGN>(shape.GetSafeHandle())), ERROR)
        << "the page's shape, cut from its background";
    // Showing one page decodes that page's pictures and leaves this one untouched.
    EXPECT_FALSE(skin.Made(L"SliceAnalyse_normal.bmp"));
}

}  // namespace
