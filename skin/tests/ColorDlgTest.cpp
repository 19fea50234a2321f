/*
 * Tests the colour dialog against a simulated device site, and the colour list through its
 * custom-draw answers and its pixels. The dialog reaches the device through the installed skin
 * services, so the fixture installs them before a dialog opens and takes them away at the end.
 * Most dialog tests set values on the device, call Open, work the controls and then compare what
 * the edits show with what the device holds. The list tests need no device, only a parent window
 * to pass the notifications on.
 */
#include "ColorDlg.h"
#include "ProcessListTestSupport.h"
#include "SkinControlResources.h"
#include "SkinServices.h"
#include "automation/ControlAutomation.h"
#include "video/VideoSurface.h"

// The simulated device site of the device-logic library's own tests.
#include "../../platform/corvex/tests/site/SiteFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vela::automation::Session;

// Sliders, edits and device values share one index: entry 0 of each array belongs to the same
// setting, and so on up to 3.
constexpr int kSliders[4] = {1258, 1259, 1300, 1301};
constexpr int kEdits[4] = {1302, 1303, 1304, 1305};
constexpr int kWindow = 0x2401;

class ColorDlgTest : public ::testing::Test {
protected:
    ColorDlgTest()
    {
        RegisterSkinControlResources();
        EXPECT_TRUE(site.LoginAndConnect());
        SkinServices services;
        services.deviceLogic = [this] { return site.corvex; };
        services.colorDialogCreated = [this](CColorDlg* d) { stored = d; };
        InstallSkinServices(services);
    }
    // The installed services capture this fixture, so they must be replaced before it is gone. The
    // dialog is destroyed first, while its services still work.
    ~ColorDlgTest() override
    {
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
        InstallSkinServices({});
    }

    // The device id and channel have to be set before Create, since the dialog reads the channel's
    // values while opening. A failed ASSERT_TRUE leaves only this function, so the calling test
    // goes on.
    void Open(const char* device = "1001", int channel = 2)
    {
        std::strncpy(dialog.deviceId, device, sizeof dialog.deviceId - 1);
        dialog.channel = channel;
        ASSERT_TRUE(dialog.Create(CColorDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        ui.Pump();
    }
    // Asks the device directly and not the dialog. The start values of -1 remain if the call fills
    // nothing in, and no test expects them.
    std::array<int, 4> DeviceValues(const char* device = "1001", int channel = 2)
    {
        std::array<int, 4> v{-1, -1, -1, -1};
        site.corvex->GetVideoColor(device, channel, &v[0], &v[1], &v[2], &v[3]);
        return v;
    }
    std::array<std::wstring, 4> Shown()
    {
        std::array<std::wstring, 4> texts;
        for (int i = 0; i < 4; ++i)
            texts[i] = ui.Text(::GetDlgItem(dialog.m_hWnd, kEdits[i]));
        return texts;
    }
    HWND Slider(int i) { return ::GetDlgItem(dialog.m_hWnd, kSliders[i]); }

    SiteFixture site;
    Session ui;
    CColorDlg dialog;
    CColorDlg* stored = nullptr;
};

} // namespace

TEST_F(ColorDlgTest, OpeningReadsTheChannelsValues)
{
    // Four different values, set before opening, so that mixed-up controls would show.
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 30, 60, 45, 70), 0);
    Open();
    EXPECT_EQ(stored, &dialog);
    EXPECT_EQ(dialog.closed, 0);
    EXPECT_EQ(ui.Text(dialog.m_hWnd), L"Color");
    EXPECT_EQ(Shown(), (std::array<std::wstring, 4>{L"30", L"60", L"45", L"70"}));
    EXPECT_EQ(::SendMessageW(Slider(3), TBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(::SendMessageW(Slider(0), TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(ui.Text(::GetDlgItem(dialog.m_hWnd, 149)), L"Default");
    EXPECT_EQ(ui.Text(::GetDlgItem(dialog.m_hWnd, 150)), L"Restore");
    // The values would also match if the dialog had sent them back unchanged; what this rules out
    // is an opening that alters them.
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{30, 60, 45, 70})) << "opening sends nothing";
}

TEST_F(ColorDlgTest, SlidersShowTheirPositionButSendWithinTwentyToEighty)
{
    Open();
    ASSERT_TRUE(vela::automation::DragSlider(ui, Slider(0), 0));
    EXPECT_EQ(Shown()[0], L"0");
    // The edit shows the thumb's position 0 while the device gets 20, the lower limit. The three
    // other settings go along at their initial 50.
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{20, 50, 50, 50}));
    ASSERT_TRUE(vela::automation::DragSlider(ui, Slider(0), 100));
    EXPECT_EQ(Shown()[0], L"100");
    EXPECT_EQ(DeviceValues()[0], 80);
    // A thumb lands on the position nearest the pixel it was dropped at.
    vela::automation::DragSlider(ui, Slider(2), 65);
    const int position = static_cast<int>(::SendMessageW(Slider(2), TBM_GETPOS, 0, 0));
    ASSERT_NEAR(position, 65, 1);
    EXPECT_EQ(Shown()[2], std::to_wstring(position));
    // The first setting is still 80 from the drag before, and a position near 65 lies inside the
    // limits, so it is sent as it is.
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{80, 50, position, 50}));
}

TEST_F(ColorDlgTest, DefaultSendsFiftiesAndRestoreBringsBackWhatWasRead)
{
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 30, 60, 45, 70), 0);
    Open();
    vela::automation::PressButton(ui, ::GetDlgItem(dialog.m_hWnd, 149));
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{50, 50, 50, 50}));
    EXPECT_EQ(Shown(), (std::array<std::wstring, 4>{L"50", L"50", L"50", L"50"}));
    EXPECT_EQ(::SendMessageW(Slider(1), TBM_GETPOS, 0, 0), 50);
    // Restore has to bring back the values read at opening, although the device itself now holds
    // the fifties.
    vela::automation::PressButton(ui, ::GetDlgItem(dialog.m_hWnd, 150));
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{30, 60, 45, 70}));
    EXPECT_EQ(Shown(), (std::array<std::wstring, 4>{L"30", L"60", L"45", L"70"}));
}

TEST_F(ColorDlgTest, CloseForgetsTheChannelAndTheNextOpeningReadsAnew)
{
    Open();
    dialog.OnClose();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.deviceId[0], '\0');
    EXPECT_EQ(dialog.channel, -1);
    EXPECT_EQ(dialog.closed, 1);

    ASSERT_EQ(site.corvex->SetVideoColor("1001", 3, 25, 26, 27, 28), 0);
    // Opens the same dialog object again on another channel; the old values must not show through.
    Open("1001", 3);
    EXPECT_EQ(Shown(), (std::array<std::wstring, 4>{L"25", L"26", L"27", L"28"}));
    // The caption's close box closes it the same way.
    dialog.SendMessage(WM_CLOSE);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.channel, -1);
}

TEST_F(ColorDlgTest, WithoutTheDeviceLogicNothingIsReadOrSent)
{
    // Takes the services away before opening, so the dialog finds no device logic. The test still
    // asks the site directly, which is how it sees that the drag changed nothing there.
    InstallSkinServices({});
    Open();
    EXPECT_EQ(Shown(), (std::array<std::wstring, 4>{L"0", L"0", L"0", L"0"}));
    ASSERT_TRUE(vela::automation::DragSlider(ui, Slider(1), 90));
    EXPECT_EQ(Shown()[1], L"90");
    EXPECT_EQ(DeviceValues(), (std::array<int, 4>{50, 50, 50, 50}));

    // An unterminated device id is cut to its 31 characters.
    InstallSkinServices(SkinServices{nullptr, nullptr, nullptr, [this] { return site.corvex; }});
    // Fills the whole array, leaving no terminator; LoadVideoColor has to put one in the last
    // place before it uses the id as a string.
    std::memset(dialog.deviceId, 'A', sizeof dialog.deviceId);
    dialog.LoadVideoColor();
    EXPECT_EQ(dialog.deviceId[31], '\0');
}

TEST_F(ColorDlgTest, TheChannelsPictureFollowsTheBrightness)
{
    // The surface needs its target before the video is opened, so that the channel's frames have
    // somewhere to go.
    RegisterVideoSurface(WindowFromId(kWindow), [] {});
    SetVideoSurfaceTarget(WindowFromId(kWindow), 64, 48, true);
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 2);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    // Adds up red, green and blue over a whole new frame, as a measure of how light the picture
    // is.
    auto light = [&] {
        std::uint64_t seen = 0;
        ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) { seen = f.sequence; });
        EXPECT_TRUE(PlatformClock::AdvanceUntil(
            [&] {
                std::uint64_t now = 0;
                ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) { now = f.sequence; });
                // Waits for the second frame after the one seen, as the next one may have been
                // started before the colours changed: from sequence 7 it waits for 9.
                return now > seen + 1;
            },
            10, 2000));
        double sum = 0;
        ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    // Rows are stride pixels apart, which may be more than the width.
                    const std::uint32_t p = f.pixels[y * f.stride + x];
                    sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
                }
        });
        return sum;
    };
    Open();
    const double before = light();
    ASSERT_TRUE(vela::automation::DragSlider(ui, Slider(0), 100));
    // A thumb at 100 sends 80 against the initial 50, and the sum has to grow by more than a
    // fifth, so small differences between frames do not pass.
    EXPECT_GT(light(), before * 1.2);
    UnregisterVideoSurface(WindowFromId(kWindow));
}

TEST_F(ColorDlgTest, Screenshot)
{
    Open();
    ASSERT_TRUE(ui.Screenshot(dialog.m_hWnd, ScreenshotPath("color-dialog.png")));
}

namespace {

// A report list with three rows and columns inside a parent window. The parent is declared before
// the list, so it outlives it.
class ColorListTest : public ::testing::Test {
protected:
    ColorListTest() : owner(360, 160)
    {
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 360, 160), &owner, 700);
        for (int c = 0; c < 3; ++c)
            list.InsertColumn(c, (L"Column " + std::to_wstring(c)).c_str(), LVCFMT_LEFT, 110);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, L"WWWWWWWW");
            for (int c = 1; c < 3; ++c)
                list.SetItemText(r, c, L"WWWWWWWW");
        }
    }
    // The answer the list gives to one custom-draw stage.
    LRESULT Answer(DWORD stage, DWORD_PTR row, int column, COLORREF* text = nullptr, COLORREF* back = nullptr)
    {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.hwndFrom = list.m_hWnd;
        draw.nmcd.hdr.idFrom = 700;
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = stage;
        draw.nmcd.dwItemSpec = row;
        draw.iSubItem = column;
        // Start colours that no case expects: a handler that leaves either field untouched fails
        // the comparison.
        draw.clrText = RGB(1, 2, 3);
        draw.clrTextBk = RGB(4, 5, 6);
        const LRESULT result = owner.SendMessage(WM_NOTIFY, 700, reinterpret_cast<LPARAM>(&draw));
        if (text)
            *text = draw.clrText;
        if (back)
            *back = draw.clrTextBk;
        return result;
    }

    Session ui;
    ListOwner owner;
    CColorListCtrl list;
};

} // namespace

TEST_F(ColorListTest, CustomDrawColoursCellsOfTheTableOnly)
{
    // Only these two cells get a colour, one of them at the high indices 127 and 63 to reach the
    // far corner of the table.
    list.colorTable[1][2] = RGB(200, 0, 0);
    list.colorTable[127][63] = RGB(0, 0, 200);
    list.cellBackground = RGB(255, 255, 0);
    EXPECT_EQ(Answer(CDDS_PREPAINT, 0, 0), CDRF_NOTIFYITEMDRAW);
    // CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW have the same value, so at the item stage
    // this answer asks for a notification per cell.
    EXPECT_EQ(Answer(CDDS_ITEMPREPAINT, 0, 0), CDRF_NOTIFYITEMDRAW);
    struct Case {
        DWORD_PTR row;
        int column;
        COLORREF text, back;
    };
    // A cell without an entry, a row of 130 and a column of 70 all get black on white. The last
    // two would index beyond the table if they were looked up.
    const Case cases[] = {
        {1, 2, RGB(200, 0, 0), RGB(255, 255, 0)},
        {127, 63, RGB(0, 0, 200), RGB(255, 255, 0)},
        {1, 1, RGB(0, 0, 0), RGB(255, 255, 255)},
        {130, 2, RGB(0, 0, 0), RGB(255, 255, 255)},
        {1, 70, RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        COLORREF text = 0, back = 0;
        // The answer 0 is CDRF_DODEFAULT: the list draws the cell itself, with the colours just
        // filled in.
        EXPECT_EQ(Answer(CDDS_ITEMPREPAINT | CDDS_SUBITEM, c.row, c.column, &text, &back), 0);
        EXPECT_EQ(text, c.text) << c.row << "," << c.column;
        EXPECT_EQ(back, c.back) << c.row << "," << c.column;
    }

    list.Invalidate();
    ScreenPixels screen;
    CRect coloured, plain;
    list.GetSubItemRect(1, 2, LVIR_BOUNDS, coloured);
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, plain);
    // The cell rectangles are in the list's client area and must be moved to screen coordinates
    // before pixels are counted.
    list.ClientToScreen(&coloured);
    list.ClientToScreen(&plain);
    EXPECT_GT(screen.CountNear(coloured, RGB(200, 0, 0), 30), 10);
    // The neighbour in the same row must hold no such pixel, so the colour belongs to the cell and
    // not to the row.
    EXPECT_EQ(screen.CountNear(plain, RGB(200, 0, 0), 30), 0);
    ASSERT_TRUE(ui.Screenshot(owner.m_hWnd, ScreenshotPath("color-list.png")));
}
