/*
 * Drives the notice bar over a plain owner window: text, colours, position, visibility, closing
 * and the click that opens a saved picture. Time is virtual, so a test advances the clock in small
 * steps until the bar has taken up its notices, and the two-second close needs no real waiting.
 * Notices go in through AddText before or after Start, and the tests wait for the text to appear
 * before they measure or click. One separate test checks the picture path search without a window.
 */
#include "MsgBar.h"

#include "automation/Automation.h"
#include "res/MsgBarResources.h"
#include "win/Process.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int x, int y, int width, int height)
{
    // The static makes registration happen once per process; registering the same class name again
    // would fail.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.lpszClassName = L"MsgBarTestOwner";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        return RegisterClassW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"MsgBarTestOwner", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           nullptr, nullptr);
}

// An owner at (100, 100), 400 x 300, on the virtual clock.
class MsgBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(1700000000000LL, 10000);
        RegisterMsgBarResources();
        owner = MakeWindow(100, 100, 400, 300);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        // The bar is destroyed while its owner window still exists and the clock is still virtual.
        bar.reset();
        DestroyWindow(owner);
        PlatformClock::SetReal();
    }

    // Advances in the bar thread's rhythm until the condition holds, for at most budgetMs.
    bool RunUntil(const std::function<bool()>& condition, ULONGLONG budgetMs = 1000)
    {
        return PlatformClock::AdvanceUntil(
            [&] {
                // Messages for windows of this thread are handled only when pumped, so each step
                // pumps before it looks at the condition.
                ui.Pump();
                return condition();
            },
            5, budgetMs);
    }

    // Needs an existing bar dialog, which is why the waits test BarDialog() before they call
    // Text().
    HWND Edit() const { return GetDlgItem(bar->BarDialog(), IDC_MSG_BAR_TEXT); }
    std::wstring Text() const { return ui.Text(Edit()); }

    // Reads the colour of one character by selecting the range from position to position + 1 and
    // asking for the format of the selection. The control's selection is moved by this.
    COLORREF ColourAt(long position) const
    {
        CHARRANGE range{static_cast<LONG>(position), static_cast<LONG>(position + 1)};
        SendMessageW(Edit(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2 format{};
        format.cbSize = sizeof format;
        SendMessageW(Edit(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return format.crTextColor;
    }

    vela::automation::Session ui;
    HWND owner = nullptr;
    std::unique_ptr<CMsgBar> bar = std::make_unique<CMsgBar>();
};

TEST_F(MsgBarTest, NoticesShowInOrderAndColourAndTheBarClosesTwoSecondsAfterTheLast)
{
    bar->AddText(RGB(255, 0, 0), L"first");
    bar->AddText(RGB(0, 255, 0), L"second");
    bar->AddText(RGB(255, 255, 0), L"third");
    bar->Start(owner);
    bar->Reposition();
    ASSERT_TRUE(RunUntil([&] { return bar->BarDialog() != nullptr && Text().find(L"third") != std::wstring::npos; }));
    // Taken once the last notice is visible, because the two seconds count from there.
    const ULONGLONG shown = GetTickCount64();

    const std::wstring text = Text();
    const std::size_t first = text.find(L"first");
    const std::size_t second = text.find(L"second");
    const std::size_t third = text.find(L"third");
    ASSERT_EQ(first, 0u);
    ASSERT_GT(second, first);
    ASSERT_GT(third, second);
    // "first" has 5 letters, so the piece searched lies between the end of the first notice and
    // the start of the second.
    EXPECT_NE(text.substr(first + 5, second - first - 5).find_first_of(L"\r\n"), std::wstring::npos) << "one line each";
    EXPECT_EQ(ColourAt(static_cast<long>(first)), RGB(255, 0, 0));
    EXPECT_EQ(ColourAt(static_cast<long>(second)), RGB(0, 255, 0));
    EXPECT_EQ(ColourAt(static_cast<long>(third)), RGB(255, 255, 0));

    RECT rect{};
    GetWindowRect(bar->BarDialog(), &rect);
    // The bar stands in the owner's lower left corner: 100 + 5 from the left, and its 75 pixels
    // end at the owner's bottom edge, 100 + 300 = 400, so the top is 325.
    EXPECT_EQ(rect.left, 105);
    EXPECT_EQ(rect.top, 400 - 75);
    EXPECT_EQ(rect.right - rect.left, 205);
    EXPECT_EQ(rect.bottom - rect.top, 75);
    EXPECT_TRUE(IsWindowVisible(bar->BarDialog()));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(bar->BarDialog(), std::string(folder) + "/msgbar-three-notices.png"));
    }

    PlatformClock::RunFor(1900, 25);
    EXPECT_TRUE(bar->IsRunning()) << "still up before two seconds";
    // The handle is kept so that the window itself can be checked after the bar has closed.
    HWND dialog = bar->BarDialog();
    // Together with the 1900 ms above, the wait may last up to 2400 ms, which leaves room for the
    // close at two seconds.
    ASSERT_TRUE(RunUntil([&] { return !bar->IsRunning(); }, 500));
    EXPECT_GE(GetTickCount64() - shown, kMsgBarCloseMs);
    EXPECT_FALSE(IsWindow(dialog));

    // A notice added while no bar runs waits for the next start.
    bar->AddText(RGB(255, 0, 0), L"later");
    bar->Start(owner);
    // The new text must start at position 0, so the notices of the earlier run are gone.
    ASSERT_TRUE(RunUntil([&] { return bar->BarDialog() != nullptr && Text().find(L"later") == 0; }));
}

// An owner whose corner is taken by its controls gives the bar a place of its own; the bar keeps
// it when the owner moves.
TEST_F(MsgBarTest, ABarStandsWhereItsOwnerPlacesIt)
{
    // The place is relative to the owner's corner: with the owner at (100, 100), 25, 116, 275, 152
    // becomes 125, 216, 375, 252 on the screen. After the move to (150, 120) the corner is at 175,
    // 236.
    bar->SetPlace(RECT{25, 116, 275, 152});
    bar->AddText(RGB(255, 0, 0), L"placed");
    bar->Start(owner);
    bar->Reposition();
    ASSERT_TRUE(RunUntil([&] { return bar->BarDialog() != nullptr && Text().find(L"placed") == 0; }));
    RECT rect{};
    GetWindowRect(bar->BarDialog(), &rect);
    EXPECT_EQ(rect.left, 125);
    EXPECT_EQ(rect.top, 216);
    EXPECT_EQ(rect.right, 375);
    EXPECT_EQ(rect.bottom, 252);
    EXPECT_TRUE(IsWindowVisible(bar->BarDialog()));
    SetWindowPos(owner, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bar->Reposition();
    GetWindowRect(bar->BarDialog(), &rect);
    EXPECT_EQ(rect.left, 175);
    EXPECT_EQ(rect.top, 236);
}

TEST_F(MsgBarTest, ABarOverACoveredCornerStaysHiddenWhileNoticesArrive)
{
    // The cover spans 90 to 190 across and 300 to 400 down. The bar would span 105 to 310 and 325
    // to 400, so only its left part is covered, and that is enough to hide it.
    HWND cover = MakeWindow(90, 300, 100, 100);
    bar->Start(owner);
    bar->AddText(RGB(255, 0, 0), L"one");
    ASSERT_TRUE(RunUntil([&] { return bar->BarDialog() != nullptr && Text().find(L"one") != std::wstring::npos; }));
    EXPECT_FALSE(IsWindowVisible(bar->BarDialog()));
    bar->AddText(RGB(255, 0, 0), L"two");
    bar->Reposition();
    ASSERT_TRUE(RunUntil([&] { return Text().find(L"two") != std::wstring::npos; }));
    EXPECT_FALSE(IsWindowVisible(bar->BarDialog()));

    DestroyWindow(cover);
    // The check follows without advancing the clock, so Reposition itself has to show the bar
    // again.
    bar->Reposition();
    EXPECT_TRUE(IsWindowVisible(bar->BarDialog()));
}

TEST_F(MsgBarTest, AClickOpensTheLaterPictureOrOnlyClosesTheBar)
{
    const std::filesystem::path pictures =
        std::filesystem::temp_directory_path() / ("msgbar-" + std::to_string(::getpid())) / "PIC";
    std::filesystem::create_directories(pictures);
    const std::wstring folder = pictures.wstring();
    PlatformRecordExplorerRequests(true);
    const std::filesystem::path workingFolder = std::filesystem::current_path();

    // Row one opens the later of two pictures. The others open nothing: readOnly is "1", the
    // picture lies outside the folder, or the folder does not exist. The pictures are never
    // created, so the path comes from the notice text alone.
    const struct {
        const wchar_t* readOnly;
        const wchar_t* folder;
        std::wstring notices[2];
        std::wstring expected;  // empty: nothing opened
    } cases[] = {
        {L"0", folder.c_str(), {L"Saved " + folder + L"/d1/a.bmp", L"Saved " + folder + L"/d1/b.bmp"}, folder + L"/d1/b.bmp"},
        {L"1", folder.c_str(), {L"Saved " + folder + L"/d1/a.bmp", L"Saved " + folder + L"/d1/b.bmp"}, L""},
        {L"0", folder.c_str(), {L"Record started", L"Saved /elsewhere/c.bmp"}, L""},
        {L"0", L"/no/such/folder", {L"Saved /no/such/folder/a.bmp", L""}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.readOnly) + L" " + c.notices[1]);
        bar = std::make_unique<CMsgBar>();
        bar->readOnly = c.readOnly;
        bar->pictureFolder = c.folder;
        for (const std::wstring& notice : c.notices)
            if (!notice.empty())
                bar->AddText(RGB(255, 255, 255), notice.c_str());
        bar->Start(owner);
        // Clicking before the last notice has arrived could pick the earlier picture, so the wait
        // is for that notice's text.
        ASSERT_TRUE(RunUntil([&] {
            return bar->BarDialog() != nullptr && Text().find(c.notices[1].empty() ? c.notices[0] : c.notices[1]) !=
                                                      std::wstring::npos;
        }));
        ui.Click(vela::automation::Session::CentreOf(Edit()));
        // 200 ms is far below the two-second close, so only the click can have ended the bar.
        ASSERT_TRUE(RunUntil([&] { return !bar->IsRunning(); }, 200)) << "a click closes the bar";
        // Taking the requests must also empty the record, since the second row expects none after
        // the first row's one.
        const std::vector<ExplorerRequest> requests = PlatformTakeExplorerRequests();
        if (c.expected.empty()) {
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, c.expected);
            EXPECT_TRUE(requests[0].select);
        }
    }
    PlatformRecordExplorerRequests(false);
    EXPECT_EQ(std::filesystem::current_path(), workingFolder) << "the storage watch reads the working folder";
    std::filesystem::remove_all(pictures.parent_path());
}

TEST(MsgBarRules, PicturePathIsTheLastOneUnderTheFolder)
{
    // Doubled backslashes count as single ones in both text and folder. In row three the last
    // mention has no .bmp name, so the earlier picture is used. A path with "..", one broken by a
    // line end, one outside the folder and one with another extension are all refused.
    const struct {
        const wchar_t* text;
        const wchar_t* folder;
        const wchar_t* path;
    } cases[] = {
        {L"C:\\\\PIC\\\\a.bmp", L"C:\\PIC", L"C:\\PIC\\a.bmp"},
        {L"C:\\PIC\\a.bmp\r\nC:\\PIC\\b.bmp", L"C:\\\\PIC", L"C:\\PIC\\b.bmp"},
        {L"C:\\PIC\\a.bmp\r\nC:\\PIC\\ and then text", L"C:\\PIC", L"C:\\PIC\\a.bmp"},
        {L"C:\\PIC\\..\\secret.bmp", L"C:\\PIC", L""},
        {L"C:\\PIC\\x\r\nother.bmp", L"C:\\PIC", L""},
        {L"D:\\other\\a.bmp", L"C:\\PIC", L""},
        {L"C:\\PIC\\a.jpg", L"C:\\PIC", L""},
        {L"anything.bmp", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindPicturePath(c.text, c.folder), c.path);
    }
}

TEST_F(MsgBarTest, LongNoticesAreCutAtACharacterAndNoBarOutlivesTheObject)
{
    // The pair takes units 255 and 256. A plain cut after 255 units would keep half of it, so the
    // notice must end after the 254 x characters.
    std::wstring longText(254, L'x');
    longText += L"\xD83D\xDE00";  // a pair across the 255th character
    longText += std::wstring(40, L'y');
    bar->AddText(RGB(255, 0, 0), longText.c_str());
    bar->Start(owner);
    ASSERT_TRUE(RunUntil([&] { return bar->BarDialog() != nullptr && !Text().empty(); }));
    const std::wstring text = Text();
    EXPECT_EQ(text.substr(0, text.find_first_of(L"\r\n")), std::wstring(254, L'x'));

    HWND dialog = bar->BarDialog();
    // The window is checked directly after the reset with no clock step between, so the destructor
    // has to finish the bar before it returns.
    bar.reset();
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
