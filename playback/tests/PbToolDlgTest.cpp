// The full-screen tool bar of the playback page on the simulated site.
#include "playback/PbToolDlg.h"

#include "PlaybackSite.h"

namespace {

// The bar's window exists from the start but stays hidden, and its buttons can be read and
// switched in that state. The ids 5062 and 5063 have no button on this bar.
TEST_F(PlaybackSite, ToolBarButtonsFollowThePagesModes)
{
    CPbToolDlg* bar = page->ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(bar->Button(5062), nullptr);
    EXPECT_EQ(bar->Button(5063), nullptr);
    const UINT ids[] = {IDC_PBTOOL_PLAY,   IDC_PBTOOL_STOP, IDC_PBTOOL_PAUSE, IDC_PBTOOL_FASTER,
                        IDC_PBTOOL_SLOWER, IDC_PBTOOL_STEP, IDC_PBTOOL_RECORD};
    // One row for each mode, with columns in the order of ids. Mode 2 enables all seven, while
    // mode 4 leaves play, stop, step and record enabled and turns off pause, faster and slower.
    const int table[5][7] = {{0, 0, 0, 0, 0, 0, 0},
                             {1, 0, 0, 0, 0, 0, 0},
                             {1, 1, 1, 1, 1, 1, 1},
                             {1, 0, 0, 0, 0, 0, 0},
                             {1, 1, 0, 0, 0, 1, 1}};
    for (int mode = 0; mode < 5; ++mode) {
        bar->SetButtonStates(mode);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bar->Button(ids[i])->IsWindowEnabled() != FALSE, table[mode][i] != 0) << mode << " " << i;
        // These three are outside the table because they stay enabled in all five modes.
        EXPECT_TRUE(bar->Button(IDC_PBTOOL_SNAPSHOT)->IsWindowEnabled());
        EXPECT_TRUE(bar->Button(IDC_PBTOOL_ZOOM)->IsWindowEnabled());
        EXPECT_TRUE(bar->Button(IDC_PBTOOL_FULL_SCREEN)->IsWindowEnabled());
    }
}

// Clicks are sent as the WM_COMMAND a real button would give its parent. SendMessage returns after
// the handler has run, so the page's state can be read on the next line.
TEST_F(PlaybackSite, ToolBarForwardsToThePageAndShowsRecordingAndVolume)
{
    host.recordFolder = CString((site.folder / "records").wstring().c_str());
    ASSERT_TRUE(SearchChannel("1001", 0));
    CPbToolDlg* bar = page->ToolBar();
    const int window = page->SelectedWindow();
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_PLAY, BN_CLICKED), 0);
    // The record time turns zero or positive once the window plays, and the clip below needs a
    // playing window.
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    EXPECT_EQ(page->Window(window).playState, kPlayPlaying);
    EXPECT_FALSE(bar->Button(IDC_PBTOOL_RECORD)->checked);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_RECORD, BN_CLICKED), 0);
    ASSERT_EQ(page->Window(window).clipRecording, 1);
    // The record button's pressed look is read after EnableButtons has refreshed the bar, both
    // when the clip starts and when it ends.
    page->EnableButtons(2);
    EXPECT_TRUE(bar->Button(IDC_PBTOOL_RECORD)->checked) << "pressed while the clip records";
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_RECORD, BN_CLICKED), 0);
    page->EnableButtons(2);
    EXPECT_FALSE(bar->Button(IDC_PBTOOL_RECORD)->checked);

    // The volume bar: its right end is 63 of 64 steps, its left pixel turns the sound off.
    const long handle = page->PaneHandle(window);
    // A rectangle's right edge lies just outside it, so right - 1 is the last pixel that hits.
    // Step 63 becomes 63 * 65535 / 64 = 64511 in whole numbers.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(CPbToolDlg::kVolumeRect.right - 1, 15));
    EXPECT_EQ(page->Window(window).volumePos, 63);
    EXPECT_EQ(CorvexGetPlaybackVolume(site.corvex, handle), 63 * 65535 / 64);
    ASSERT_FALSE(host.sounds.empty());
    // rfind with position 0 matches only at the start of the text, so this asks whether the latest
    // sound entry begins with "open".
    EXPECT_EQ(host.sounds.back().rfind("open", 0), 0u);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(CPbToolDlg::kVolumeRect.left, 15));
    EXPECT_EQ(page->Window(window).volumePos, 0);
    EXPECT_EQ(host.sounds.back().rfind("close", 0), 0u);

    // Pause comes before stop because it needs a window that is still playing.
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_PAUSE, BN_CLICKED), 0);
    EXPECT_EQ(page->Window(window).playState, kPlayPaused);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_STOP, BN_CLICKED), 0);
    EXPECT_EQ(page->Window(window).playState, kPlayStopped);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_ZOOM, BN_CLICKED), 0);
    EXPECT_TRUE(page->IsZoomMode());
    EXPECT_TRUE(bar->IsZoomPressed());
    // Zoom is a toggle: the same click that switched it on releases the button again.
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PBTOOL_ZOOM, BN_CLICKED), 0);
    EXPECT_FALSE(bar->IsZoomPressed());
}

}  // namespace
