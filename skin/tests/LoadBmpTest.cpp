/*
 * Loads skins from INI text written to a temporary folder and checks the resulting window,
 * controls and message boxes, mostly by reading pixels back from the screen. Bitmaps are looked up
 * by name in a fake map, so a test picks its pictures by adding them under the names its INI text
 * mentions. LoadSkin drives the rest: it reads the backgrounds, sizes the window and runs
 * CreateControls, whose controls take their place and images from their own keys. Because the Up
 * picture encodes each pixel's own coordinate, one pixel shows which part of the background was
 * cut out.
 */
#include "LoadBmp.h"
#include "SkinButton.h"
#include "SkinCbx.h"
#include "SkinDraw.h"
#include "SkinSlider.h"
#include "SkinWindowTestSupport.h"
#include "StaticEx.h"

#include "win/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace {

// Solid colours that differ from the Up picture, so a single pixel tells which background a button
// state was cut from.
constexpr COLORREF kOver = RGB(0, 0, 255);
constexpr COLORREF kDown = RGB(0, 255, 0);

// The controls of a small skinned window, each taking its keys from the test's INI file.
class TestSkin : public CLoadBmp {
public:
    // Runs inside LoadSkin, after the backgrounds are loaded: a missing background is reported
    // before the slider's failure. The statics are given no id, while the other controls get 1001
    // to 1004.
    void CreateControls() override
    {
        const CString ini = IniFilePath();
        LoadButton(L"Play", L"MainButtons", ini, &play, 1001);
        LoadButton(L"Stop", L"MainButtons", ini, &stop, 1002);
        LoadStatic(L"Title", L"StaticText", ini, &title);
        LoadStatic(L"Plain", L"StaticText", ini, &plain);
        LoadComboBox(&kind, L"Kind", L"Combo", ini, 1003, TRUE);
        LoadSlider(&volume, L"Volume", L"PlayControl", ini, 1004);
    }
    CxSkinButton play;
    CxSkinButton stop;
    CStaticEx title, plain;
    CSkinCbx kind;
    CSkinSlider volume;
};

// Starts as a 50 by 50 popup at the host position; LoadSkin then moves it to the screen's corner
// and gives it the size named by MainWindow_Size.
class SkinnedWindow : public CWnd {
public:
    SkinnedWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Skinned", WS_POPUP | WS_VISIBLE, CRect(kHostX, kHostY, kHostX + 50, kHostY + 50),
                 nullptr, 0);
    }
    // The window is destroyed in the body because members are destroyed afterwards: skin and its
    // control objects still exist while the child windows go away.
    ~SkinnedWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    TestSkin skin;

protected:
    afx_msg void OnPaint()
    {
        // CPaintDC also validates the update region; without it WM_PAINT would keep coming and
        // pumping messages would not settle.
        CPaintDC dc(this);
        skin.DrawBackground(&dc);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SkinnedWindow, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

const char* kFullIni = R"([MainSettings]
BackImage_Up=up.bmp
BackImage_Over=over.bmp
BackImage_Down=down.bmp
BackImage_Disable=
MainWindow_Size=400,300
[MainButtons]
Play_IsVisible=1
Play_Position=10,20,110,44
Play_TipText=Play video
Stop_IsVisible=0
Stop_Position=120,20,150,44
[StaticText]
Title_IsVisible=1
Title_Position=10,60,110,80
Title_TextColor=255,0,0
Plain_IsVisible=1
Plain_Position=10,90,110,110
[Combo]
Kind_IsVisible=1
Kind_Position=0,0,100,20
[PlayControl]
Volume_IsVisible=1
Volume_Position=10,200,210,220
[Slider]
BackImage_Normal=thumb.bmp
BackImage_Over=thumb.bmp
BackImage_Down=thumb.bmp
)";

// Each test gets its own bitmaps, folder and window, so a test may replace a picture or write
// another INI text without disturbing the next one.
class LoadBmpTest : public ::testing::Test {
protected:
    LoadBmpTest()
    {
        map.Add(L"up.bmp", MakeSkinBitmap(400, 300, Coordinate));
        map.Add(L"over.bmp", MakeSolidBitmap(400, 300, kOver));
        map.Add(L"down.bmp", MakeSolidBitmap(400, 300, kDown));
        map.Add(L"thumb.bmp", MakeSolidBitmap(10, 20, RGB(1, 1, 1)));
        // A failed image load opens a modal message box; the automatic answer keeps LoadSkin from
        // waiting for a user and still records the box for the test.
        ui.AnswerMessageBoxes(IDOK);
    }
    // Writes the INI text first, since LoadSkin reads it from disk by a path relative to the
    // application directory. A logo value of 1 turns on the logo strip; the default 0 leaves it
    // out.
    void Load(const std::string& ini, int logo = 0)
    {
        folder.WriteIni("test_config.ini", ini);
        window.skin.LoadSkin(&window, L"\\Interface\\test_config.ini", L"\\Interface", folder.ApplicationDirectory(),
                             logo);
        // Lets the paint messages through, so the tests can read finished pixels from the screen.
        ui.Pump();
    }

    // The order matters: members are destroyed from last to first, so the window goes before the
    // folder, the bitmaps and the session it was working with.
    vela::automation::Session ui;
    FakeSkinMap map;
    SkinFolder folder;
    SkinnedWindow window;
};

// Gives a control's rectangle in its parent's client coordinates, the same coordinates the
// Position keys use.
CRect ClientPlace(CWnd& control)
{
    CRect r;
    control.GetWindowRect(&r);
    control.GetParent()->ScreenToClient(&r);
    return r;
}

} // namespace

TEST_F(LoadBmpTest, ControlsArePlacedFromTheirKeysAndCutFromTheBackgrounds)
{
    Load(kFullIni);
    EXPECT_TRUE(ui.MessageBoxes().size() == 1) << "only the slider's missing thumb is reported";
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 400, 300));
    EXPECT_EQ(ScreenRect(window).TopLeft(), CPoint(0, 0));

    EXPECT_EQ(ClientPlace(window.skin.play), CRect(10, 20, 110, 44));
    // Stop_Position names 120,20,150,44, but with IsVisible=0 the control is created with an empty
    // rectangle instead, so code that uses its window handle still works.
    EXPECT_EQ(ClientPlace(window.skin.stop), CRect(0, 0, 0, 0)) << "an invisible control still exists";
    EXPECT_TRUE(IsWindow(window.skin.stop));
    EXPECT_EQ(window.skin.play.GetDlgCtrlID(), 1001);

    ScreenPixels screen;
    const CPoint origin = ScreenRect(window.skin.play).TopLeft();
    EXPECT_EQ(screen.At(origin.x, origin.y), Coordinate(10, 20)) << "the normal image is the Up background's pixels";
    // Right and bottom are exclusive: 10,20,110,44 is 100 by 24 pixels, so the last pixel is at
    // offset 99,23 and comes from 10+99=109 and 20+23=43 of the background.
    EXPECT_EQ(screen.At(origin.x + 99, origin.y + 23), Coordinate(109, 43));
    EXPECT_EQ(screen.At(ScreenRect(window).TopLeft() + CPoint(5, 5)), Coordinate(5, 5)) << "the background";
}

TEST_F(LoadBmpTest, ButtonImagesComeFromTheMatchingBackgroundsAndItsTipIsTranslated)
{
    Load(kFullIni);
    ui.MoveTo(ScreenRect(window.skin.play).CenterPoint());
    ui.Pump();
    ScreenPixels screen;
    // The centre of the button is 60,32 in the window; without the hover it would show the Up
    // picture's coordinate colour there instead of solid blue.
    EXPECT_EQ(screen.At(ScreenRect(window.skin.play).CenterPoint()), kOver);

    EXPECT_EQ(window.skin.play.ToolTipText(), CString(L"[Play video]"));
    window.skin.play.EnableWindow(FALSE);
    ScreenPixels disabled;
    EXPECT_EQ(disabled.At(ScreenRect(window.skin.play).TopLeft()), Coordinate(10, 20))
        << "without a Disable background the normal image stands in";
}

TEST_F(LoadBmpTest, StaticColoursComboRoomAndSliderFailure)
{
    Load(kFullIni);
    EXPECT_EQ(window.skin.title.textColor, RGB(255, 0, 0));
    // Plain has no TextColor key, so its colour falls back to black.
    EXPECT_EQ(window.skin.plain.textColor, RGB(0, 0, 0));
    // LoadStatic takes no id, so the static keeps 0xFFFF, the default id of CStatic::Create.
    EXPECT_EQ(window.skin.title.GetDlgCtrlID(), 0xFFFF);
    EXPECT_EQ(ClientPlace(window.skin.title), CRect(10, 60, 110, 80));

    CRect combo;
    window.skin.kind.GetWindowRect(&combo);
    window.ScreenToClient(&combo);
    // Only the corner is compared: a drop-down combo box settles its own closed height, so the
    // window need not be the 20 pixels high that Kind_Position asks for.
    EXPECT_EQ(combo.TopLeft(), CPoint(0, 0));
    // The two lowest style bits hold the combo box type, and CBS_DROPDOWNLIST is 3, so both must
    // be set.
    EXPECT_EQ(window.skin.kind.GetStyle() & 0x3, static_cast<DWORD>(CBS_DROPDOWNLIST));

    EXPECT_EQ(window.skin.volume.m_hWnd, nullptr) << "a missing thumb image stops the slider";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"[System Prompt]");
    // The two spaces surround an empty file name: the INI text has no BackImage_Disable key for
    // the slider.
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"[Load background image]:  [failed]!");
}

TEST_F(LoadBmpTest, SliderWithAllFourThumbsIsCreatedOverItsTrack)
{
    // The extra key lands in [Slider] because that is the last section of kFullIni; appended after
    // another section it would not reach the slider.
    Load(std::string(kFullIni) + "BackImage_Disable=thumb.bmp\n");
    ASSERT_NE(window.skin.volume.m_hWnd, nullptr);
    EXPECT_EQ(ClientPlace(window.skin.volume), CRect(10, 200, 210, 220));
    EXPECT_EQ(window.skin.volume.GetDlgCtrlID(), 1004);
    CString text;
    window.skin.volume.GetWindowText(text);
    EXPECT_EQ(text, CString(L"StepLen"));
    EXPECT_EQ(window.skin.volume.GetExStyle() & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    // The track is cut from the Up background at the slider's own top left corner, 10,200, so the
    // slider blends into the window.
    EXPECT_EQ(PixelOf(window.skin.volume.trackImage, 0, 0), Coordinate(10, 200));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(LoadBmpTest, WithoutAnUpImageTheWindowHasNoBackgroundButItsControlsAndNoMessage)
{
    Load("[MainButtons]\nPlay_IsVisible=1\nPlay_Position=10,20,110,44\n");
    // Asking again still fails without a message: an absent Up name is no error to report, so the
    // count below stays at one.
    EXPECT_FALSE(window.skin.LoadBackgroundImages());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "only the slider without thumbs complains";
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"[Load background image]:  [failed]!");
    EXPECT_TRUE(IsWindow(window.skin.play));
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 0, 0)) << "a missing size gives an empty window";
    CRgn region;
    // Without an Up picture there is nothing to scan, so the call returns false and leaves the
    // region without a handle.
    EXPECT_FALSE(window.skin.CreateMaskRegion(kSkinMaskColor, region));
    EXPECT_EQ(region.m_hObject, nullptr);
}

TEST_F(LoadBmpTest, AnUpNameTheMapLacksIsReportedWithTheName)
{
    // Unlike an absent key, a name that cannot be found is reported, and the text carries the
    // name.
    Load("[MainSettings]\nBackImage_Up=missing.bmp\n");
    ASSERT_EQ(ui.MessageBoxes().size(), 2u) << "the missing background, then the slider without thumbs";
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"[Load background image]: missing.bmp [failed]!");
    // MB_ICONEXCLAMATION is made of two bits, so the masked value is compared with the whole
    // constant rather than tested for being nonzero.
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    EXPECT_EQ(window.skin.backgroundUp, nullptr);
}

TEST_F(LoadBmpTest, MaskRegionLeavesOutTheMagentaPixels)
{
    // Adding up.bmp again replaces the fixture's picture. The magenta corner covers x and y from 0
    // to 4, so 4,4 is the last point left out and 5,4 the first one kept in that row.
    map.Add(L"up.bmp", MakeSkinBitmap(40, 30, [](int x, int y) { return x < 5 && y < 5 ? kSkinMaskColor : RGB(1, 2, 3); }));
    Load("[MainSettings]\nBackImage_Up=up.bmp\nMainWindow_Size=40,30\n");
    CRgn region;
    ASSERT_TRUE(window.skin.CreateMaskRegion(kSkinMaskColor, region));
    EXPECT_FALSE(region.PtInRegion(4, 4));
    EXPECT_TRUE(region.PtInRegion(5, 4));
    EXPECT_TRUE(region.PtInRegion(39, 29));
    EXPECT_FALSE(region.PtInRegion(40, 29));

    // A wholly magenta picture still succeeds, but with an empty region, unlike the false returned
    // when there is no picture. The region object already holds the first result, which the call
    // has to replace.
    map.Add(L"up.bmp", MakeSolidBitmap(40, 30, kSkinMaskColor));
    window.skin.LoadBackgroundImages();
    ASSERT_TRUE(window.skin.CreateMaskRegion(kSkinMaskColor, region));
    RECT box{};
    EXPECT_EQ(region.GetRgnBox(&box), NULLREGION);
}

TEST_F(LoadBmpTest, LogoStripRepeatsColumn398AndTheLogoSitsAt391FromTheRight)
{
    // Column 398 carries its row number in the blue part, so a copied pixel shows both that it
    // came from this column and that it kept its row.
    map.Add(L"up.bmp", MakeSkinBitmap(1100, 100, [](int x, int y) { return x == 398 ? RGB(0, 200, y) : RGB(9, 9, 9); }));
    map.Add(L"logo.bmp", MakeSolidBitmap(221, 100, RGB(250, 250, 0)));
    // The logo starts at 1024-391=633 and is 221 wide, so it covers 633 to 853. The strip fills
    // 400 to 632 between the background's left part and the logo, in rows 0 to 71.
    Load("[MainSettings]\nBackImage_Up=up.bmp\nBackImage_Log=logo.bmp\nMainWindow_Size=1024,100\n", 1);
    ScreenPixels screen;
    const CPoint o = ScreenRect(window).TopLeft();
    EXPECT_EQ(screen.At(o.x + 399, o.y + 10), RGB(9, 9, 9));
    EXPECT_EQ(screen.At(o.x + 400, o.y + 10), RGB(0, 200, 10));
    EXPECT_EQ(screen.At(o.x + 632, o.y + 71), RGB(0, 200, 71));
    EXPECT_EQ(screen.At(o.x + 632, o.y + 72), RGB(9, 9, 9)) << "the strip is 72 pixels high";
    EXPECT_EQ(screen.At(o.x + 633, o.y + 10), RGB(250, 250, 0));
    EXPECT_EQ(screen.At(o.x + 853, o.y + 99), RGB(250, 250, 0));
    EXPECT_EQ(screen.At(o.x + 854, o.y + 99), RGB(9, 9, 9));
}

// The backgrounds a skin file names are made on another thread before its window is made (as the
// start does for the login dialog): each once, nothing else of the map, and the window made after
// draws them without making them again.
TEST_F(LoadBmpTest, TheBackgroundsASkinFileNamesAreMadeOnAnotherThreadOnceEach)
{
    // The counters are atomic because the makers run on another thread. The loop inserts each name
    // beforehand, so the makers only look entries up and never change the map's structure.
    std::map<std::wstring, std::atomic<int>> made;
    for (const wchar_t* name : {L"up.bmp", L"over.bmp", L"down.bmp", L"disable.bmp", L"unnamed.bmp"}) {
        made[name] = 0;
        // A deferred bitmap knows its size at once but runs this function only when its pixels are
        // needed, which is what the counters observe.
        map.Add(name, CreateDeferredBitmap(400, 300, [&made, name] {
                    ++made[name];
                    return MakeSkinBitmap(400, 300, Coordinate);
                }));
    }
    folder.WriteIni("test_config.ini", "[MainSettings]\nBackImage_Up=up.bmp\nBackImage_Over=over.bmp\n"
                                       "BackImage_Down=down.bmp\nBackImage_Disable=disable.bmp\n"
                                       "MainWindow_Size=50,50\n");
    // The path is worked out on this thread and moved into the lambda. Joining at once makes the
    // counts final before they are read.
    std::thread([ini = folder.IniFile("test_config.ini")] { CLoadBmp::MakeBackgroundPixels(ini); }).join();
    for (const wchar_t* name : {L"up.bmp", L"over.bmp", L"down.bmp", L"disable.bmp"})
        EXPECT_EQ(made[name], 1) << WideToUtf8(name);
    EXPECT_EQ(made[L"unnamed.bmp"], 0);

    Load("[MainSettings]\nBackImage_Up=up.bmp\nBackImage_Over=over.bmp\nBackImage_Down=down.bmp\n"
         "BackImage_Disable=disable.bmp\nMainWindow_Size=50,50\n");
    // Forces the paint to happen before the call returns, so the pixel read below is certain to
    // come from a drawn background.
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(window.m_hWnd);
    EXPECT_EQ(::GetPixel(dc, 7, 5), Coordinate(7, 5));
    ::ReleaseDC(window.m_hWnd, dc);
    EXPECT_EQ(made[L"up.bmp"], 1);

    // A skin file without backgrounds, or none at all, makes nothing.
    CLoadBmp::MakeBackgroundPixels(folder.IniFile("missing.ini"));
    EXPECT_EQ(made[L"unnamed.bmp"], 0);
}
