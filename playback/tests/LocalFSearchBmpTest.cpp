// The local-recording page's skin, loaded from the generated "lfSearch_config.ini" onto a window.
#include "playback/LocalFSearchBmp.h"

#include "PlaybackTestWindows.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Profile.h"

#include <gtest/gtest.h>

namespace {

// Each test loads the skin afresh onto an owner window. The expected places are read from the same
// ini file the skin was loaded from, so the tests compare the controls with the file and not with
// copied numbers. The rectangles of both sides are in the owner's client coordinates.
class LocalFSearchSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services must be in place before LoadSkin, which takes its bitmaps and texts through
        // them. The translation only puts "T:" before the key, so a text that went through it can
        // be told from a raw one.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return L"T:" + key; }});
        skin.LoadSkin(&owner.window, L"\\Interface\\lfSearch_config.ini", L"\\Interface",
                      CString(VELA_PROGRAM_DIR) + L"\\", 0);
    }
    // The services outlast the fixture, so they are emptied here and the next test does not
    // inherit this one's.
    void TearDown() override { InstallSkinServices(SkinServices{}); }

    // The control's place as the skin file gives it.
    CRect IniPlace(const wchar_t* section, const wchar_t* name)
    {
        wchar_t text[64] = {};
        GetPrivateProfileStringW(section, (std::wstring(name) + L"_Position").c_str(), L"", text, 64,
                                 skin.IniFilePath());
        CRect rect;
        // The entry holds left, top, right and bottom, not a width and height, so it can be
        // compared with a window rectangle edge by edge.
        swscanf(text, L"%d,%d,%d,%d", &rect.left, &rect.top, &rect.right, &rect.bottom);
        return rect;
    }
    CRect Place(CWnd& control)
    {
        CRect rect;
        control.GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while the skin file counts from the owner's
        // client corner.
        owner.window.ScreenToClient(&rect);
        return rect;
    }
    static std::wstring Tip(CxSkinButton& button) { return button.ToolTipText().GetString(); }

    // The owner is declared before the skin, so the controls are destroyed before their parent.
    MessageLog owner{1010, 712};
    CLocalFSearchBmp skin;
};

TEST_F(LocalFSearchSkin, EveryControlTakesItsIdAndItsOwnSectionsPlace)
{
    // Each row ties a control to the section and name of its place in the file. An id of -1 marks
    // the labels and the picture area, whose ids are not checked.
    const struct {
        CWnd* control;
        const wchar_t* section;
        const wchar_t* name;
        int id;
    } table[] = {
        {&skin.openButton, L"MainButtons", L"OpenFile", 1243},
        {&skin.snapshotButton, L"MainButtons", L"Snapshot", 1082},
        {&skin.pauseButton, L"MainButtons", L"Pause", 1237},
        {&skin.playButton, L"MainButtons", L"Play", 145},
        {&skin.slowButton, L"MainButtons", L"Slow", 1106},
        {&skin.fastButton, L"MainButtons", L"Fast", 1226},
        {&skin.frameBackButton, L"MainButtons", L"FirstF", 1036},
        {&skin.frameForwardButton, L"MainButtons", L"LastF", 1227},
        {&skin.stopButton, L"MainButtons", L"Stop", 1225},
        {&skin.deleteButton, L"MainButtons", L"DelFile", 1232},
        {&skin.searchButton, L"MainButtons", L"Search", 1229},
        {&skin.muteButton, L"MainButtons", L"Mute", 1242},
        {&skin.findButton, L"MainButtons", L"SearchTree", 1241},
        {&skin.playAllButton, L"MainButtons", L"RecyclePlay", 1245},
        {&skin.multiButton, L"MainButtons", L"Multi", 1279},
        {&skin.fileTypeCombo, L"Combo", L"FileType", 1228},
        {&skin.userCombo, L"Combo", L"User", 1230},
        {&skin.findCombo, L"Combo", L"Search", 1240},
        {&skin.startTimeLabel, L"StaticText", L"StartTime", -1},
        {&skin.endTimeLabel, L"StaticText", L"EndTime", -1},
        {&skin.fileTypeLabel, L"StaticText", L"FileType", -1},
        {&skin.userLabel, L"StaticText", L"User", -1},
        {&skin.playInfo, L"StaticText", L"PlayInfo", -1},
        {&skin.pictureArea, L"StaticText", L"PlayBackground", -1},
        {&skin.playSlider, L"Slider", L"PlayControl", 1231},
    };
    for (const auto& row : table) {
        // The section is part of the trace because names repeat: "Search" and "FileType" each
        // stand in two sections.
        SCOPED_TRACE(std::wstring(row.section) + L" " + row.name);
        ASSERT_NE(row.control->GetSafeHwnd(), nullptr);
        if (row.id >= 0) {
            EXPECT_EQ(row.control->GetDlgCtrlID(), row.id);
        }
        const CRect expected = IniPlace(row.section, row.name);
        // An empty place would mean the entry was not read, and the comparisons below would then
        // say nothing about the control.
        ASSERT_FALSE(expected.IsRectEmpty());
        const CRect placed = Place(*row.control);
        EXPECT_EQ(placed.left, expected.left);
        EXPECT_EQ(placed.top, expected.top);
        EXPECT_EQ(placed.right, expected.right);
        // A combo box reaches down over its drop-down list.
        if (row.section != std::wstring(L"Combo")) {
            EXPECT_EQ(placed.bottom, expected.bottom);
        }
    }
    // One name in two sections: the button and the combo "Search" lie apart.
    EXPECT_NE(Place(skin.searchButton), Place(skin.findCombo));
    EXPECT_EQ(skin.playSlider.maximum, 100);
    EXPECT_EQ(skin.pictureArea.backColor, RGB(27, 27, 27));
    EXPECT_EQ(skin.pictureArea.plainStretch, 0);
    EXPECT_EQ(skin.playInfo.textColor, RGB(0, 216, 255));
    EXPECT_EQ(skin.searchButton.Caption(), L"T:Search");
    // The caption's key is not always the control's name in the file: this button is placed as
    // "DelFile" but captioned from "DeleteFile".
    EXPECT_EQ(skin.deleteButton.Caption(), L"T:DeleteFile");
    EXPECT_EQ(skin.fileTypeCombo.textColor, RGB(160, 160, 160));
    EXPECT_EQ(skin.startTimeLabel.text, L"T:StartTime:");
}

// The page does not paint under its children: each label carries its piece of the background.
TEST_F(LocalFSearchSkin, LabelsDrawTheirOwnPieceOfTheBackground)
{
    // Reads one pixel of a bitmap through a memory DC. A bitmap can be selected into one DC at a
    // time, so the old object is put back before the DC goes and the bitmap is free for the next
    // call.
    auto pixel = [](HBITMAP bitmap, int x, int y) {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        const COLORREF colour = ::GetPixel(memory, x, y);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return colour;
    };
    const struct {
        CStaticEx* label;
        const wchar_t* name;
    } labels[] = {{&skin.startTimeLabel, L"StartTime"},
                  {&skin.endTimeLabel, L"EndTime"},
                  {&skin.fileTypeLabel, L"FileType"},
                  {&skin.userLabel, L"User"}};
    for (const auto& row : labels) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.label->backgroundPicture, 1);
        // A null bitmap has no pixels to read, so the test stops here before the comparison.
        ASSERT_NE(row.label->picture.m_hObject, nullptr);
        const CRect place = IniPlace(L"StaticText", row.name);
        // First and last pixel of the label. Right and bottom are exclusive, so the last one is at
        // width - 1 and height - 1. A piece cut from the wrong place or in the wrong size shows at
        // one of them.
        for (const POINT at : {POINT{0, 0}, POINT{place.Width() - 1, place.Height() - 1}}) {
            // GetPixel returns CLR_INVALID outside a bitmap. Two such results would be equal and
            // pass the comparison below without a picture behind them.
            ASSERT_NE(pixel(skin.backgroundUp, place.left + at.x, place.top + at.y), CLR_INVALID);
            EXPECT_EQ(pixel(static_cast<HBITMAP>(row.label->picture.m_hObject), at.x, at.y),
                      pixel(skin.backgroundUp, place.left + at.x, place.top + at.y));
        }
    }
}

TEST_F(LocalFSearchSkin, ThreeButtonsKeepTheSkinFilesTipAndTheOthersTheirOwn)
{
    // The tips follow what a button does, not its name in the file: the buttons placed as "FirstF"
    // and "LastF" show the tips for a frame backward and forward.
    const struct {
        CxSkinButton* button;
        const wchar_t* tip;
    } table[] = {
        {&skin.openButton, L"T:OpenFile"},
        {&skin.muteButton, L"T:Mute"},
        {&skin.snapshotButton, L"T:Snapshot"},
        {&skin.pauseButton, L"T:Pause"},
        {&skin.playButton, L"T:Play"},
        {&skin.playAllButton, L"T:RecyclePlay"},
        {&skin.fastButton, L"T:Fast"},
        {&skin.slowButton, L"T:Slow"},
        {&skin.frameBackButton, L"T:FrameBackward"},
        {&skin.frameForwardButton, L"T:FrameForward"},
        {&skin.stopButton, L"T:Stop"},
        {&skin.multiButton, L"T:a part Multi"},
        // The skin file's own tips, translated.
        {&skin.findButton, L"T:Find next"},
        {&skin.deleteButton, L"T:Delete the chosen files"},
        {&skin.searchButton, L"T:Search or stop"},
    };
    for (const auto& row : table)
        EXPECT_EQ(Tip(*row.button), row.tip);
}

}  // namespace

namespace {

// The play slider shows a track along its whole length, not its thumb alone: the row through its
// middle differs from the panel above it, right across the slider.
TEST_F(LocalFSearchSkin, ThePlaySliderShowsItsTrackAlongItsLength)
{
    ::UpdateWindow(owner.window.GetSafeHwnd());
    ::RedrawWindow(skin.playSlider.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CRect place = IniPlace(L"Slider", L"PlayControl");
    // The pixels are read through the owner's DC because the place is given in the owner's
    // coordinates. The redraw above is immediate, so the slider is painted before the first read.
    HDC dc = ::GetDC(owner.window.GetSafeHwnd());
    // The row through the middle is compared, column by column, with the row just under the
    // slider's top edge, where the panel shows.
    const int middle = (place.top + place.bottom) / 2;
    int track = 0;
    int columns = 0;
    // Past the thumb at the left end.
    for (int x = place.left + 20; x < place.right - 4; ++x, ++columns)
        track += ::GetPixel(dc, x, middle) != ::GetPixel(dc, x, place.top + 1);
    ::ReleaseDC(owner.window.GetSafeHwnd(), dc);
    // At least nine columns in ten must differ: of 200 columns, more than 180. With no columns at
    // all, 0 > 0 fails too.
    EXPECT_GT(track, columns * 9 / 10) << track << " of " << columns << " columns show the track";
}

}  // namespace
