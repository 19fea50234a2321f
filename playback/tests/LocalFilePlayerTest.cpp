// The local-recording page's player on the simulated site: downloads and local recordings played
// in the pane with the status line, the buttons' rows, voice-talk files and the partners of a
// recording through the audio players, mute and volume, snapshots, play-all, region zoom and the
// conversion of downloads to AVI; and the player's rules that need no window.
#include "LocalFileSite.h"

#include "automation/ControlAutomation.h"
#include "kpautio/KPAutioPlayer.h"
#include "playback/LocalAviConversion.h"
#include "playback/LocalPlayerRules.h"
#include "recording/RecordingFile.h"
#include "res/LocalFileResources.h"
#include "video/VideoSurface.h"
#include "win/CommonDialogs.h"
#include "win/PcmStream.h"
#include "win/Time.h"

#include <cmath>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// A translation that returns its key, so the expected texts below are the keys themselves.
std::wstring Same(const wchar_t* key)
{
    return key;
}

TEST(LocalPlayerRules, ButtonRowsAndTheirAdjustments)
{
    // Play, Stop, Pause, Fast, Slow, FrameBackward, FrameForward, Snapshot, slider.
    const struct {
        // A row is the base pattern; speed, state and kind then change single buttons. Row 2 is
        // 011111111, and at speed 4 while playing it becomes 111011111: Play comes on and Fast
        // goes off. A row that is not known, such as 9, switches everything off.
        int row, speed, state, kind;
        const char* expected;
    } cases[] = {
        {1, 0, kLocalPlayNone, 0, "100000000"},
        {2, 0, kLocalPlayPlaying, 1, "011111111"},
        {3, 0, kLocalPlayStopped, 1, "100000000"},
        {4, 0, kLocalPlayPaused, 1, "110001111"},
        {5, 0, kLocalPlayPlaying, 3, "011000001"},
        {6, 0, kLocalPlayStopped, 1, "110000000"},
        {7, 0, kLocalPlayPlaying, 1, "111001110"},
        {2, 4, kLocalPlayPlaying, 1, "111011111"},   // fastest: no Fast, Play back to normal
        {2, -4, kLocalPlayPlaying, 1, "111101111"},  // slowest: no Slow
        {2, 2, kLocalPlayPaused, 1, "011111111"},    // Play comes back only while playing
        {4, 0, kLocalPlayPaused, 4, "110000001"},    // a paused talk file has no frames
        {9, 0, kLocalPlayPlaying, 1, "000000000"},
    };
    for (const auto& c : cases) {
        // The states are turned into one string of digits, so a failure prints the whole row next
        // to the expected one.
        const LocalButtonStates states = LocalButtonRow(c.row, c.speed, c.state, c.kind);
        std::string got;
        for (bool on : states)
            got += on ? '1' : '0';
        EXPECT_EQ(got, c.expected) << "row " << c.row << " speed " << c.speed << " kind " << c.kind;
    }
}

TEST(LocalPlayerRules, TheStatusLineTellsSpeedFramesAndTimes)
{
    // Step n reads as n + 1 times the speed, so step 1 is "2X" and step 3 is "4X", while the ends
    // at 4 and -4 have words of their own. The frame marker is told at step 0 only: step -3 with
    // marker 1 still reads "Speed -4".
    const struct {
        int step, marker;
        const wchar_t* expected;
    } speeds[] = {
        {0, 0, L"Normal speed"}, {0, 1, L"FrameForward"}, {0, -1, L"FrameBackward"},
        {1, 0, L"Speed 2X"},     {3, 0, L"Speed 4X"},     {4, 0, L"Speed MAX"},
        {-1, 0, L"Speed -2"},    {-3, 1, L"Speed -4"},    {-4, 0, L"Speed MIN"},
    };
    for (const auto& c : speeds)
        EXPECT_EQ(LocalSpeedText(c.step, c.marker, Same), c.expected) << c.step << " " << c.marker;
    EXPECT_EQ(LocalSpeedText(2, 0, [](const wchar_t*) { return std::wstring(L"Tempo %dX"); }), L"Tempo 3X")
        << "the translation is the format";
    // Played hours wrap at a day, the total's do not.
    EXPECT_EQ(LocalStatusText(L"Normal speed", 26, 150, 25 * 3600 + 61, 26 * 3600 + 3599),
              L"Normal speed     26/150     01:01:01/26:59:59");
}

TEST(LocalPlayerRules, SnapshotNamesAndKinds)
{
    // Only the clock goes into the name. What follows the last '_' of the file name is replaced by
    // it, so "A_b_c.dad" at 15:30:12 gives "A_b_153012.bmp".
    std::tm now{};
    now.tm_hour = 15;
    now.tm_min = 30;
    now.tm_sec = 12;
    const struct {
        const wchar_t* file;
        bool made;
        const wchar_t* name;
    } cases[] = {
        {L"D:\\Record\\admin\\20240131\\Office(3)_Gate(dev1)_Door(2)_101500.dav", true,
         L"Office(3)_Gate(dev1)_Door(2)_153012.bmp"},
        {L"/tmp/x/A_b_c.dad", true, L"A_b_153012.bmp"},
        {L"Office(3)_Gate(dev1)_101500.dav", false, nullptr},  // no folder
        {L"D:\\x\\_101500.dav", false, nullptr},               // nothing before the '_'
        {L"D:\\x\\plain.dav", false, nullptr},
    };
    for (const auto& c : cases) {
        std::wstring name;
        EXPECT_EQ(LocalSnapshotName(c.file, now, name), c.made) << std::string(c.file, c.file + std::wcslen(c.file));
        // The name is compared only where one is made; a refused file is judged by the return
        // value alone.
        if (c.made) {
            EXPECT_EQ(name, c.name);
        }
    }
    for (int kind : {1, 2, 8, 9, 11, 12})
        EXPECT_TRUE(CanSnapshotPlayKind(kind)) << kind;
    for (int kind : {0, 3, 4, 10, 13})
        EXPECT_FALSE(CanSnapshotPlayKind(kind)) << kind;
    // The extension is swapped only when the path ends in ".dad" in small letters. An empty result
    // means there is no target.
    EXPECT_EQ(CLocalAviConversion::TargetOf(L"a\\b.dad"), L"a\\b.avi");
    EXPECT_EQ(CLocalAviConversion::TargetOf(L"a\\b.dad.dav"), L"");
    EXPECT_EQ(CLocalAviConversion::TargetOf(L"a\\b.DAD"), L"");
}

// On top of the simulated site this adds files to play, written by the recording writers
// themselves, and shortcuts for searching, double-clicking and reading what the page shows. The
// tests then drive the page's own handlers and wait with RunUntil, since pictures and messages
// arrive while the loop runs.
class LocalPlayerSite : public LocalFileSite {
protected:
    void SetUp() override
    {
        // The tests count sound streams over the whole list, so those of an earlier test must be
        // gone before the site starts.
        PlatformClearPcmStreams();
        LocalFileSite::SetUp();
    }

    // A recording of the site's kind for a device kind, small pictures to keep the tests quick.
    static void Record(const fs::path& path, int recordKind, int seconds, int width = 160, int height = 120)
    {
        recording::RecordingInfo info;
        info.deviceName = "Gate";
        info.channelText = "Door";
        info.width = width;
        info.height = height;
        info.recordKind = recordKind;
        // This is 10:15:00 UTC on the day the tests search, the 101500 in most of the file names.
        info.beginUnixMs = 1706696100000LL;
        // The assertion leaves this helper only; the calling test goes on, and its own checks then
        // fail on the file.
        ASSERT_TRUE(recording::WriteRecordedSpan(path.string(), info, seconds * 1000LL));
    }
    static void Talk(const fs::path& path, recording::TalkKind kind, int seconds)
    {
        std::vector<std::uint8_t> alaw;
        // 8000 samples make one second. The tone's amplitude of 9000 is far above the peak of 1000
        // that the talk test asks for, so it cannot be mistaken for silence.
        for (int i = 0; i < seconds * 8000; ++i)
            alaw.push_back(recording::LinearToALaw(static_cast<std::int16_t>(9000 * std::sin(i * 0.2))));
        ASSERT_TRUE(recording::WriteTalkFile(path.string(), kind, alaw));
    }
    // Searches the type's files of 31 January 2024 under the organisation's root.
    bool SearchAll(int fileType)
    {
        SetRange(2024, 1, 31, 31);
        return Search(Local().Tree().GetRootItem(), fileType);
    }
    // Sends the page the notification a list gives its parent on a double click, without moving
    // the mouse. Window, id and code are filled in as a list would, because a handler is chosen by
    // them.
    void DoubleClick(int row)
    {
        NMITEMACTIVATE activate{};
        activate.hdr.hwndFrom = Local().ResultList().GetSafeHwnd();
        activate.hdr.idFrom = IDC_LOCAL_FILE_LIST;
        activate.hdr.code = NM_DBLCLK;
        activate.iItem = row;
        Local().SendMessage(WM_NOTIFY, IDC_LOCAL_FILE_LIST, reinterpret_cast<LPARAM>(&activate));
    }
    bool PaneHasPicture()
    {
        // The callback does nothing, as only the result matters: whether the pane holds a frame to
        // read.
        return ReadVideoFrame(WindowFromId(Local().PaneWindowId()), [](const VideoFrame&) {});
    }
    // Searching backwards from position 0 can match at the very start only. The rest of the status
    // line holds frame counts and times that change while a file plays.
    bool MessageStarts(const std::wstring& start) { return Local().MessageText().rfind(start, 0) == 0; }
    // Finds a result by the name in column 3, so a test need not rely on the order of the list. It
    // gives -1 when the name is absent.
    int RowOf(const std::wstring& name)
    {
        for (int row = 0; row < Local().ResultList().GetItemCount(); ++row)
            if (Cell(row, 3) == name)
                return row;
        return -1;
    }
};

TEST_F(LocalPlayerSite, ADownloadPlaysInThePaneWithItsStatusLineAndButtons)
{
    // Thirty seconds give the 750 frames and the 00:00:30 expected below, at 25 frames a second.
    Record(Day("Download", "20240131") / "Office(1)_Gate(1003)_Door(1)_20240131101500-20240131101530.dad", 1, 30);
    ASSERT_TRUE(SearchAll(kLocalDownload));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 1);
    EXPECT_EQ(Local().ButtonRow(), 3) << "the search stopped the player first";

    DoubleClick(0);
    EXPECT_EQ(Local().PlayState(), kLocalPlayPlaying);
    // Record wrote kind 1 into the file, and the page must take it from there.
    EXPECT_EQ(Local().PlayKind(), 1) << "the kind in the download's tail";
    EXPECT_GE(Local().Port(), 0);
    EXPECT_EQ(Local().ButtonRow(), 2);
    EXPECT_EQ(Local().CurrentFile(), Local().RowPath(0));
    ASSERT_TRUE(RunUntil([&] { return PaneHasPicture(); }, 3000)) << "the player draws into the grid's pane";
    ASSERT_TRUE(RunUntil([&] { return MessageStarts(L"Normal speed     "); }, 3000)) << Local().MessageText();
    EXPECT_NE(Local().MessageText().find(L"/750     "), std::wstring::npos) << Local().MessageText();
    EXPECT_NE(Local().MessageText().find(L"/00:00:30"), std::wstring::npos) << Local().MessageText();
    // The picture of the page is saved only when the environment names a folder; otherwise the
    // test goes on without it.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ::RedrawWindow(module->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(module->GetSafeHwnd(), std::string(folder) + "/local-file-playing.png"));
    }

    Local().OnPause();
    EXPECT_EQ(Local().PlayState(), kLocalPlayPaused);
    EXPECT_EQ(Local().ButtonRow(), 4);
    EXPECT_TRUE(Local().ButtonStates()[kLfButtonPlay]);
    EXPECT_FALSE(Local().ButtonStates()[kLfButtonFast]);
    Local().OnPlay();
    EXPECT_EQ(Local().PlayState(), kLocalPlayPlaying);

    // Four presses reach step 4, the fastest, where the Fast button must go off.
    for (int press = 0; press < 4; ++press)
        Local().OnFast();
    EXPECT_EQ(Local().SpeedStep(), 4);
    EXPECT_FALSE(Local().ButtonStates()[kLfButtonFast]);
    EXPECT_TRUE(Local().ButtonStates()[kLfButtonPlay]) << "Play returns to normal speed";
    ASSERT_TRUE(RunUntil([&] { return MessageStarts(L"Speed MAX"); }, 3000)) << Local().MessageText();
    // Playing was never paused here, so Play has the one effect of bringing the speed back to step
    // 0.
    Local().OnPlay();
    EXPECT_EQ(Local().SpeedStep(), 0);

    // A frame step has its own row 7, in which Play is on again and the slider is off.
    Local().OnFrameForward();
    EXPECT_EQ(Local().ButtonRow(), 7);
    ASSERT_TRUE(RunUntil([&] { return MessageStarts(L"FrameForward"); }, 3000)) << Local().MessageText();
    Local().OnFrameBackward();
    ASSERT_TRUE(RunUntil([&] { return MessageStarts(L"FrameBackward"); }, 3000)) << Local().MessageText();

    // Multi: the pane takes the zoom cursor, and a rectangle dragged over the playing pane opens
    // the zoom host on the port.
    HWND pane = WindowFromId(Local().PaneWindowId());
    RECT paneScreen{};
    ::GetWindowRect(pane, &paneScreen);
    const POINT inside{(paneScreen.left + paneScreen.right) / 2, (paneScreen.top + paneScreen.bottom) / 2};
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // Sets the arrow first and then asks the pane for its cursor. Whatever else is current
    // afterwards was therefore set in answer to the message.
    auto cursorOverPane = [&] {
        ::SetCursorPos(inside.x, inside.y);
        ::SetCursor(arrow);
        ::SendMessageW(pane, WM_SETCURSOR, reinterpret_cast<WPARAM>(pane), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    EXPECT_EQ(cursorOverPane(), arrow);
    Local().OnMulti();
    EXPECT_TRUE(Local().IsMulti());
    EXPECT_NE(cursorOverPane(), arrow);
    // The frame steps above left single-frame mode, so the file must play again before the
    // rectangle is drawn over it.
    Local().OnPlay();
    // The drag runs from (120, 100) up and left to (20, 40), so its left edge is the end point's
    // 20, not the start's 120.
    Local().OnZoomRectangle(0, 120, 100, 20, 40, 0);
    RunFor(300);
    ASSERT_TRUE(Local().ZoomHost().IsWindowVisible());
    EXPECT_EQ(Local().ZoomHost().Port(), Local().Port());
    ASSERT_TRUE(Local().ZoomHost().LastRegion().has_value());
    EXPECT_EQ(Local().ZoomHost().LastRegion()->left, 20) << "the rectangle is normalised";
    // The same command switches the zoom off again and hides its window.
    Local().OnMulti();
    EXPECT_FALSE(Local().ZoomHost().IsWindowVisible());

    // The seek goes to the slider's place, then the file plays to its end.
    Local().SendMessage(WM_SLIDER_MOVED, 0, 90);
    // At 90 of 100 about 27 of the 30 seconds are over, so the remaining three end well within the
    // wait.
    ASSERT_TRUE(RunUntil([&] { return Local().MessageText() == L"File is end!"; }, 8000)) << Local().MessageText();
    EXPECT_EQ(Local().PlayState(), kLocalPlayStopped);
    EXPECT_EQ(Local().ButtonRow(), 3);
    // The slider goes back to the start at the end of a file, although the seek had put it near
    // the right.
    EXPECT_EQ(Local().Skin().playSlider.position, 0);
}

TEST_F(LocalPlayerSite, FilesThatAreNoRecordingsSayOpenFileFailed)
{
    const fs::path day = Day("Download", "20240131");
    Record(day / "A(1)_B(1003)_C(1)_20240131101500-20240131101502.dad", 1, 2);
    // Long enough to look for a tail in, but made of one letter throughout.
    std::ofstream(day / "foreign.dad", std::ios::binary) << std::string(5000, 'x');
    // Our tail over a body that is no recording.
    fs::copy_file(day / "A(1)_B(1003)_C(1)_20240131101500-20240131101502.dad", day / "damaged.dad");
    {
        // Opened for reading and writing, the file is not emptied. Only its first 8 bytes are
        // overwritten, and the tail copied with it stays whole.
        std::fstream damaged(day / "damaged.dad", std::ios::in | std::ios::out | std::ios::binary);
        damaged.write("garbage!", 8);
    }
    const struct {
        fs::path path;
        const char* what;
    } cases[] = {{day / "foreign.dad", "no tail of ours"},
                 {day / "damaged.dad", "a damaged body"},
                 {day / "missing.dad", "not there"}};
    // Each failure must leave the page without a port and without a play state, whatever the round
    // before did.
    for (const auto& c : cases) {
        Local().PlayFile(c.path.wstring());
        EXPECT_EQ(Local().MessageText(), L"Open file failed!") << c.what;
        EXPECT_EQ(Local().PlayState(), kLocalPlayNone) << c.what;
        EXPECT_EQ(Local().Port(), -1) << c.what;
        EXPECT_EQ(Local().ButtonRow(), 3) << c.what;
    }
    // A good recording of kind 1 is played first, so that there is an earlier kind that could
    // wrongly be kept.
    Local().PlayFile((day / "A(1)_B(1003)_C(1)_20240131101500-20240131101502.dad").wstring());
    ASSERT_EQ(Local().PlayKind(), 1);
    Local().PlayFile((day / "foreign.dad").wstring());
    EXPECT_EQ(Local().PlayKind(), 8) << "an untagged file is of the default kind, not the previous file's";
}

// The open dialog hands back native paths with '/': the file plays, its partners are found beside
// it and a snapshot takes its name.
TEST_F(LocalPlayerSite, AFileChosenInTheOpenDialogPlaysAndIsSnapshotted)
{
    // This folder is not one the site's searches use, so the page knows the file by the dialog's
    // path alone.
    const fs::path folder = root / "elsewhere";
    fs::create_directories(folder);
    Record(folder / "Yard(1)_Gate(1003)_Door(1)_101500.dav", 2, 6);
    Talk(folder / "Yard(1)_Gate(1003)_Door(1)_101500.src", recording::TalkKind::Said, 2);
    const std::wstring chosen = (folder / "Yard(1)_Gate(1003)_Door(1)_101500.dav").wstring();
    // The watcher must be set before the command is sent: the dialog is modal, and SendMessage
    // returns only after it has closed.
    const int open = ui.WhenWindowOpens(L"Open", [&](HWND dialog) {
        vela::automation::SetEditText(ui, ui.Control(dialog, kFileDialogName), chosen);
        ui.Click(ui.Control(dialog, IDOK));
    });
    Local().SendMessage(WM_COMMAND, IDC_LF_OPEN_FILE, 0);
    ui.RemoveWatcher(open);
    EXPECT_EQ(Local().PlayState(), kLocalPlayPlaying);
    EXPECT_EQ(Local().PlayKind(), 2);
    EXPECT_EQ(Local().CurrentFile(), chosen);
    EXPECT_TRUE(Local().SaidPlayer()->IsPlaying()) << "the partner beside it";
    // A snapshot needs a picture, so the test waits until the pane has one.
    ASSERT_TRUE(RunUntil([&] { return PaneHasPicture(); }, 3000));
    Local().OnSnapshot();
    EXPECT_EQ(Local().MessageText(), L"Success to Snap shot!");

    // Cancel changes nothing.
    const int cancel = ui.WhenWindowOpens(L"Open", [&](HWND dialog) { ui.Click(ui.Control(dialog, IDCANCEL)); });
    // The file is still playing when the dialog opens, and cancelling must neither stop it nor
    // change the current file.
    Local().OnOpenFile();
    ui.RemoveWatcher(cancel);
    EXPECT_EQ(Local().PlayState(), kLocalPlayPlaying);
    EXPECT_EQ(Local().CurrentFile(), chosen);
}

TEST_F(LocalPlayerSite, TalkFilesPlayThroughTheAudioPlayersToTheirEnd)
{
    const fs::path day = Day("Talk", "20240131");
    // The two sides of one talk share the name and differ in the extension: ".src" is what was
    // said, ".des" what was heard. The page finds the partner by this name.
    Talk(day / "A(1)_B(1003)_C(1)_101500.src", recording::TalkKind::Said, 2);
    Talk(day / "A(1)_B(1003)_C(1)_101500.des", recording::TalkKind::Heard, 1);
    Local().PlayFile((day / "A(1)_B(1003)_C(1)_101500.src").wstring());
    EXPECT_EQ(Local().MessageText(), L"Play file as voice talk!");
    EXPECT_EQ(Local().PlayKind(), kLocalKindTalkSaid);
    EXPECT_EQ(Local().Port(), -1) << "no video channel";
    EXPECT_EQ(Local().ButtonRow(), 5);
    EXPECT_TRUE(Local().SaidPlayer()->IsPlaying());
    EXPECT_TRUE(Local().HeardPlayer()->IsPlaying()) << "the partner plays with it";
    // The opening message gives way to this one once the loop runs, so it is waited for and not
    // read at once.
    ASSERT_TRUE(RunUntil([&] { return Local().MessageText() == L"Play Audio file"; }, 3000));

    Local().OnPause();
    EXPECT_FALSE(Local().SaidPlayer()->IsPlaying());
    EXPECT_FALSE(Local().ButtonStates()[kLfButtonSnapshot]);
    Local().OnPlay();
    EXPECT_TRUE(Local().SaidPlayer()->IsPlaying());
    // Play after a pause goes back to the talk file's own row 5, not to the row 2 of a video.
    EXPECT_EQ(Local().ButtonRow(), 5);

    // The two files last 2 s and 1 s. The page reports the end after the longer one, the file that
    // was opened.
    ASSERT_TRUE(RunUntil([&] { return Local().MessageText() == L"File is end!"; }, 6000)) << Local().MessageText();
    EXPECT_EQ(Local().PlayState(), kLocalPlayStopped);
    // Counts the streams that carried real sound. An opened stream that got no samples or only
    // silence does not count.
    int heard = 0;
    for (const PlatformPcmRecord& stream : PlatformPcmStreams())
        heard += stream.samples > 0 && stream.peak > 1000;
    EXPECT_GE(heard, 2) << "both files reached the sound output";
}

TEST_F(LocalPlayerSite, ARecordingPlaysWithBothPartnersWhichFollowPauseMuteAndVolume)
{
    const fs::path day = Day("Record", "20240131");
    // The partners are a second shorter than the video, yet long enough to be playing through all
    // the checks.
    Record(day / "A(1)_B(1003)_C(1)_101500.dav", 8, 6);
    Talk(day / "A(1)_B(1003)_C(1)_101500.src", recording::TalkKind::Said, 5);
    Talk(day / "A(1)_B(1003)_C(1)_101500.des", recording::TalkKind::Heard, 5);
    Local().PlayFile((day / "A(1)_B(1003)_C(1)_101500.dav").wstring());
    ASSERT_GE(Local().Port(), 0);
    EXPECT_TRUE(Local().SaidPlayer()->IsPlaying());
    EXPECT_TRUE(Local().HeardPlayer()->IsPlaying());
    Local().OnPause();
    EXPECT_FALSE(Local().SaidPlayer()->IsPlaying());
    EXPECT_FALSE(Local().HeardPlayer()->IsPlaying());
    Local().OnPlay();
    EXPECT_TRUE(Local().SaidPlayer()->IsPlaying());
    EXPECT_TRUE(Local().HeardPlayer()->IsPlaying());

    // A click on the volume bar sets the level the audio players write at.
    const RECT bar = CLocalFileSearchDlg::kVolumeRect;
    Local().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar.left + 29, bar.top + 2));
    // The level is the click's share of the bar's width on a scale up to 65535, in whole numbers,
    // so the click 29 pixels from the left must give exactly this value.
    const int level = 29 * 65535 / (bar.right - bar.left);
    EXPECT_EQ(Local().Volume(), level);
    // Lets the players write for 300 ms and then collects the last level of each open stream. The
    // rate of 8000 is that of the talk files, and streams without sound are left out.
    auto levels = [&] {
        RunFor(300);
        std::set<int> seen;
        for (const PlatformPcmRecord& stream : PlatformPcmStreams())
            if (stream.open && stream.sampleRate == 8000 && stream.peak > 0)
                seen.insert(stream.lastLevel);
        return seen;
    };
    EXPECT_TRUE(levels().count(level)) << "the partners play at the bar's level";
    Local().OnMute();
    EXPECT_TRUE(Local().IsMuted());
    EXPECT_EQ(Local().Skin().muteButton.checked, 1);
    for (int seen : levels())
        EXPECT_EQ(seen, 0) << "muted, the open streams write silence";
    // Unmuting must bring back the level set on the bar, not a default.
    Local().OnMute();
    EXPECT_TRUE(levels().count(level));

    // Closing the module stops the video and both partners.
    module->OnExit();
    // OnExit must release the video port as well as silence the two audio players, which have no
    // port of their own.
    EXPECT_EQ(Local().Port(), -1);
    EXPECT_EQ(Local().PlayState(), kLocalPlayStopped);
    EXPECT_FALSE(Local().SaidPlayer()->IsPlaying());
    EXPECT_FALSE(Local().HeardPlayer()->IsPlaying());
}

TEST_F(LocalPlayerSite, SnapshotsGoToTheUsersDayFolderOnlyForRecordingsAndAreShown)
{
    const fs::path day = Day("Record", "20240131");
    const std::string name = "Office(1)_Gate(1003)_Door(2)_101500.dav";
    Record(day / name, 1, 6);
    // A kind for which CanSnapshotPlayKind is false, with a name as good as the first file's, so
    // only the kind can be the reason for the refusal.
    Record(day / "Office(1)_Gate(1003)_Door(2)_111500.dav", 10, 6);
    Local().PlayFile((day / name).wstring());
    ASSERT_TRUE(RunUntil([&] { return PaneHasPicture(); }, 3000));
    // The clock is read just before the snapshot because the file's name carries the time to the
    // second.
    const std::time_t now = PlatformTime();
    std::tm local{};
    ASSERT_TRUE(PlatformLocalTime(now, &local));
    char dayText[16] = {};
    char clock[16] = {};
    std::strftime(dayText, sizeof dayText, "%Y%m%d", &local);
    std::strftime(clock, sizeof clock, "%H%M%S", &local);
    Local().OnSnapshot();
    EXPECT_EQ(Local().MessageText(), L"Success to Snap shot!");
    // The folder is the user's, then the day of the snapshot and not the day of the recording. The
    // name keeps the recording's, with 101500 replaced by the present time.
    const fs::path shot =
        root / "PIC" / "admin" / dayText / (std::string("Office(1)_Gate(1003)_Door(2)_") + clock + ".bmp");
    EXPECT_TRUE(fs::exists(shot)) << shot;

    Local().PlayFile((day / "Office(1)_Gate(1003)_Door(2)_111500.dav").wstring());
    Local().OnSnapshot();
    EXPECT_EQ(Local().MessageText(), L"Can't Snap shot!") << "kind 10";
    Local().PlayFile((day / name).wstring());
    Local().OnStop();
    Local().OnSnapshot();
    // The kind is allowed this time, so the message is the one for a failure and not the refusal
    // given for kind 10.
    EXPECT_EQ(Local().MessageText(), L"Fail to Snap shot!") << "nothing plays";

    // The snapshot is found under its type and shown in the picture area.
    PlatformClock::SetTimeZone("UTC");
    // The day comes from the time read before the snapshot, so the range matches the folder the
    // picture was written to.
    SYSTEMTIME today{};
    today.wYear = static_cast<WORD>(local.tm_year + 1900);
    today.wMonth = static_cast<WORD>(local.tm_mon + 1);
    today.wDay = static_cast<WORD>(local.tm_mday);
    // The range runs from 00:00:00 to 23:59:59 and so takes in both the real picture and the one
    // named 000001.
    SetPicker(Local().StartDate(), today.wYear, today.wMonth, today.wDay, 0, 0, 0);
    SetPicker(Local().StartTime(), today.wYear, today.wMonth, today.wDay, 0, 0, 0);
    SetPicker(Local().EndDate(), today.wYear, today.wMonth, today.wDay, 0, 0, 0);
    SetPicker(Local().EndTime(), today.wYear, today.wMonth, today.wDay, 23, 59, 59);
    // A file with the right name but no bitmap inside, placed beside the real one so that the
    // search lists both.
    std::ofstream(shot.parent_path() / "Office(1)_Gate(1003)_Door(2)_000001.bmp", std::ios::binary)
        << std::string(3000, 'x');
    ASSERT_TRUE(Search(Local().Tree().GetRootItem(), kLocalSnapshot));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 2) << Local().MessageText() << " " << shot;
    // The list may put either file first. With two rows, 1 - broken is the row of the good
    // picture.
    const int broken = RowOf(L"Office(1)_Gate(1003)_Door(2)_000001.bmp");
    ASSERT_GE(broken, 0);
    DoubleClick(broken);
    EXPECT_EQ(Local().MessageText(), L"Open file failed!") << "a bitmap that does not load";
    EXPECT_EQ(Local().Skin().pictureArea.pictureShown, 0);
    EXPECT_EQ(Local().ButtonRow(), 3);

    // Play-all on a picture shows it and plays nothing after it.
    SelectRows({1 - broken});
    Local().OnPlayAll();
    // A picture has no end that could lead on to the next row, so play-all does not stay on.
    EXPECT_FALSE(Local().IsPlayingAll());
    EXPECT_EQ(Local().Skin().pictureArea.pictureShown, 1);
    // Clears the picture shown by play-all, so the checks below prove that the double click shows
    // it again.
    Local().OnStop();
    DoubleClick(1 - broken);
    EXPECT_EQ(Local().ButtonRow(), 6);
    EXPECT_EQ(Local().Skin().pictureArea.pictureShown, 1);
    EXPECT_EQ(Local().PlayState(), kLocalPlayStopped);
    // The video grid covers the picture area while it is visible, so it is hidden for a picture
    // and comes back with Stop.
    EXPECT_FALSE(Local().Grid().IsWindowVisible()) << "the picture is not hidden under the pane";
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ::RedrawWindow(module->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(module->GetSafeHwnd(), std::string(folder) + "/local-file-snapshot.png"));
    }
    Local().OnStop();
    EXPECT_EQ(Local().Skin().pictureArea.pictureShown, 0) << "Stop clears the picture";
    EXPECT_TRUE(Local().Grid().IsWindowVisible());
}

TEST_F(LocalPlayerSite, PlayAllPlaysTheNextRowAtTheSameSpeedBothWays)
{
    const fs::path day = Day("Download", "20240131");
    Record(day / "A(1)_B(1003)_C(1)_20240131101500-20240131101503.dad", 1, 3);
    Record(day / "A(1)_B(1003)_C(2)_20240131111500-20240131111503.dad", 1, 3);
    ASSERT_TRUE(SearchAll(kLocalDownload));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 2);

    // One press of Fast ends at step 1 and two of Slow at step -2, so both a faster and a slower
    // speed must carry over to the next row.
    const struct {
        bool fast;
        int presses;
        int step;
    } cases[] = {{true, 1, 1}, {false, 2, -2}};
    for (const auto& c : cases) {
        // The round before left row 1 selected. With nothing selected play-all starts at row 0
        // again.
        SelectRows({});
        Local().OnPlayAll();
        ASSERT_TRUE(Local().IsPlayingAll());
        EXPECT_EQ(Local().PlayAllRow(), 0) << "without a selection the first row";
        EXPECT_EQ(Local().CurrentFile(), Local().RowPath(0));
        for (int press = 0; press < c.presses; ++press)
            c.fast ? Local().OnFast() : Local().OnSlow();
        ASSERT_EQ(Local().SpeedStep(), c.step);
        // Three seconds of video last longer at step -2, which the status line calls "Speed -3",
        // so the wait is far longer than the file.
        ASSERT_TRUE(RunUntil([&] { return Local().PlayAllRow() == 1; }, 20000)) << c.step;
        EXPECT_EQ(Local().CurrentFile(), Local().RowPath(1));
        EXPECT_EQ(Local().PlayState(), kLocalPlayPlaying);
        EXPECT_EQ(Local().SpeedStep(), c.step) << "the speed is restored, not run past";
        // The selection moves along with the file: the new row is selected and the old one is not.
        EXPECT_TRUE(Local().ResultList().GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
        EXPECT_FALSE(Local().ResultList().GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
        Local().OnStop();
        EXPECT_FALSE(Local().IsPlayingAll());
    }

    // Without a row to play nothing starts.
    SelectRows({});
    // Closing and showing the module again leaves neither a row nor a current file, so play-all
    // and Play both ask for one.
    module->OnExit();
    module->ShowWindow(SW_SHOW);
    Local().OnPlayAll();
    EXPECT_EQ(Local().MessageText(), L"Select file first!");
    Local().OnPlay();
    EXPECT_EQ(Local().MessageText(), L"Select file first!");
}

// An AVI's frame count and picture size, read from its main header without the player's writer.
struct AviHeader {
    // All three fields stay 0 when a file is no AVI, so the tests' comparisons fail instead of
    // reading stray bytes.
    std::uint32_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
AviHeader ReadAviHeader(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AviHeader header;
    // A RIFF file starts with "RIFF", a size of four bytes and then the form type, so "AVI "
    // stands at byte 8.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "AVI ") != 0)
        return header;
    // After the four letters and a size of four bytes the header's fields begin, hence the 8. The
    // last field read starts at 36 and ends at 40, which the length check below covers.
    const std::size_t avih = bytes.find("avih");
    if (avih == std::string::npos || avih + 8 + 40 > bytes.size())
        return header;
    // Frames are at 16, width at 32 and height at 36 within the header. The bytes are copied
    // because their place in the string need not be aligned for a 32-bit read.
    std::memcpy(&header.frames, bytes.data() + avih + 8 + 16, 4);
    std::memcpy(&header.width, bytes.data() + avih + 8 + 32, 4);
    std::memcpy(&header.height, bytes.data() + avih + 8 + 36, 4);
    return header;
}

TEST_F(LocalPlayerSite, ToAviConvertsTheSelectedDownloadsOneAfterAnother)
{
    const fs::path day = Day("Download", "20240131");
    const std::string first = "A(1)_B(1003)_C(1)_20240131101500-20240131101503";
    const std::string second = "A(1)_B(1003)_C(2)_20240131111500-20240131111504";
    Record(day / (first + ".dad"), 1, 3);
    // The second file has another kind, length and picture size, so anything carried over from the
    // first would show in its AVI.
    Record(day / (second + ".dad"), 2, 4, 320, 240);
    ASSERT_TRUE(SearchAll(kLocalDownload));
    ASSERT_EQ(Local().ResultList().GetItemCount(), 2);

    // Counts the ticks of the page's conversion timer, which shows whether the feed is running
    // without looking into the page.
    const vela::automation::TimerTicks feedTicks(Local().GetSafeHwnd(), CLocalFileSearchDlg::kConversionTimer);
    SelectRows({});
    Local().OnToAvi();
    EXPECT_EQ(Local().MessageText(), L"Select file first!");
    // The condition never holds, so this simply lets the loop run for a whole second.
    RunUntil([] { return false; }, 1000);
    EXPECT_EQ(feedTicks.Count(), 0) << "nothing to convert, no feed";
    SelectRows({0, 1});
    Local().SendMessage(WM_COMMAND, ID_LOCAL_TO_AVI, 0);
    EXPECT_TRUE(Local().Conversion().Busy());
    // The progress message is replaced as the work goes on. Collecting each text seen while
    // waiting catches the 100 even if it shows only briefly.
    std::set<std::wstring> messages;
    ASSERT_TRUE(RunUntil(
        [&] {
            messages.insert(Local().MessageText());
            return !Local().Conversion().Busy();
        },
        20000));
    EXPECT_TRUE(messages.count(L"Convert avi process 100")) << "the share read is shown";
    // Taken at the moment the conversion stops being busy. Another second must add no tick, or the
    // timer would still be running with nothing to feed.
    const int ticksWhileBusy = feedTicks.Count();
    EXPECT_GT(ticksWhileBusy, 0);
    RunUntil([] { return false; }, 1000);
    EXPECT_EQ(feedTicks.Count(), ticksWhileBusy) << "the feed rests once every file is converted";
    // The player completes each file on its own after the feed has ended.
    ASSERT_TRUE(
        RunUntil([&] { return fs::exists(day / (first + ".avi")) && fs::exists(day / (second + ".avi")); }, 10000));
    // Each file in its own size: the first file's last pictures do not start the second's writer.
    const AviHeader one = ReadAviHeader(day / (first + ".avi"));
    const AviHeader two = ReadAviHeader(day / (second + ".avi"));
    // Three seconds at 25 frames a second make 75, and the four seconds of the second file make
    // 100.
    EXPECT_EQ(one.frames, 75u);
    EXPECT_EQ(one.width, 160u);
    EXPECT_EQ(two.frames, 100u);
    EXPECT_EQ(two.width, 320u);
    EXPECT_EQ(two.height, 240u);
    EXPECT_TRUE(fs::exists(day / (first + ".dad"))) << "the download stays";
}

}  // namespace

namespace {

// Closing the page while a download converts: the writer completes what was fed, and the player's
// late pictures reach nothing of the page.
TEST_F(LocalPlayerSite, APageClosedDuringAConversionLeavesAWholeAvi)
{
    const fs::path day = Day("Download", "20240131");
    const std::string name = "A(1)_B(1003)_C(1)_20240131101500-20240131101520";
    // Twenty seconds are 500 frames, enough for the page to be closed while the conversion is
    // still under way.
    Record(day / (name + ".dad"), 1, 20);
    ASSERT_TRUE(SearchAll(kLocalDownload));
    SelectRows({0});
    Local().OnToAvi();
    // Waits for the conversion to start, but also ends when it is no longer busy, so a conversion
    // that stops early does not use up the whole wait.
    ASSERT_TRUE(RunUntil([&] { return Local().Conversion().Started() || !Local().Conversion().Busy(); }, 5000));
    // First the window goes and then the object. From here on the test looks only at the files,
    // since the page no longer exists.
    module->DestroyWindow();
    module.reset();
    ASSERT_TRUE(RunUntil([&] { return fs::exists(day / (name + ".avi")); }, 10000));
    const AviHeader avi = ReadAviHeader(day / (name + ".avi"));
    // How much was fed before the closing depends on timing, so the count is only bounded: at
    // least one frame and no more than the download's 500.
    EXPECT_GT(avi.frames, 0u);
    EXPECT_LE(avi.frames, 500u);
}

}  // namespace
