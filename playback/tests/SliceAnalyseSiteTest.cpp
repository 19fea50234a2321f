// The slice-analysis window on the simulated site: the day search, placing the slices, the zoom
// windows, playing in the large window and closing.
#include "SliceAnalyseSite.h"

#include "PlaybackTestTime.h"
#include "corvex/LogicCommand.h"
#include "playback/RecordSearch.h"
#include "playback/SliceCutting.h"
#include "skin/SkinMessages.h"
#include "video/VideoSurface.h"
#include "win/Files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The simulated site's day is 2023-11-14 (UTC); its recordings are whole hours of normal
// recording, each ending on the second the next begins, with a few shorter ones between.
constexpr std::int64_t kNoon = 1699963200;  // 12:00:00, where one hour's record ends

// Adds a short way to a finished row of slices and a count of requests from a given point on.
class SliceAnalyseSiteTest : public SliceAnalyseSite {
protected:
    // Opens the window at the moment, cuts the span and waits until every slice is placed.
    void PlaceSlices(std::int64_t moment, int before, int after, int interval)
    {
        // A fatal assertion in a helper ends the helper, not the test that called it. That is why
        // callers check the slice count afterwards where they depend on it.
        ASSERT_TRUE(OpenAt("1001", 0, moment));
        ChooseMinutes(before, after, interval);
        dialog->OnStartAnalyse();
        ASSERT_TRUE(RunUntil([&] { return Placed(); }));
    }
    // The mark is the size of host.posted at an earlier moment, so requests before it do not
    // count.
    int PostedSince(std::size_t mark, int code) const
    {
        int n = 0;
        for (std::size_t i = mark; i < host.posted.size(); ++i)
            n += host.posted[i].code == code;
        return n;
    }
    std::wstring Text(CStaticEx& label) { return label.text.GetString(); }
};

TEST_F(SliceAnalyseSiteTest, OpeningSearchesTheDayAndTheSlicesArePlacedOneAfterTheOther)
{
    ASSERT_TRUE(OpenAt("1001", 0, kNoon));
    EXPECT_TRUE(dialog->IsWindowVisible());
    const LogicCommand* search = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(RecordSearchRequester(*search), kRequesterSlice);
    // The search covers the whole day with half an hour added at each end: from 23:30:00 the
    // evening before to 00:29:59 the day after. The two times sit at byte offsets 32 and 36 of the
    // record.
    EXPECT_EQ(GetRecordInt32(*search, 32), static_cast<std::int32_t>(kNoon - 12 * 3600 - 1800));
    EXPECT_EQ(GetRecordInt32(*search, 36), static_cast<std::int32_t>(kNoon + 12 * 3600 - 1 + 1800));
    EXPECT_EQ(search->channel, 0);
    EXPECT_TRUE(host.HasTip(L"tip 26"));
    EXPECT_FALSE(dialog->PlayState().recordFiles.empty());

    ChooseMinutes(10, 10, 1);
    // Taken after the day search, so the loops below look at the requests of this analysis alone.
    const std::size_t mark = host.posted.size();
    dialog->OnStartAnalyse();
    EXPECT_TRUE(dialog->IsAnalysing());
    EXPECT_EQ(PostedSince(mark, LOGIC_CMD_OPEN_SLICE), 1) << "one slice at a time";
    ASSERT_TRUE(RunUntil([&] { return Placed(); }));
    // Ten minutes before and ten after, cut into one-minute pieces, make 20 slices.
    ASSERT_EQ(dialog->SliceCount(), 20);
    EXPECT_TRUE(host.HasTip(L"tip 30"));
    EXPECT_EQ(dialog->ButtonRow(), 1);

    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Slice i covers 60 seconds with both ends included: slice 0 runs from 11:50:00 to
        // 11:50:59 and slice 19 from 12:09:00 to 12:09:59.
        const std::int64_t begin = kNoon - 600 + 60 * i;
        EXPECT_EQ(dialog->Slices()[static_cast<std::size_t>(i)].begin, begin);
        EXPECT_EQ(dialog->Slices()[static_cast<std::size_t>(i)].end, begin + 59);
        EXPECT_TRUE(dialog->Skin().sliceWindows[static_cast<std::size_t>(i)].HasPicture());
        bool opened = false;
        for (std::size_t k = mark; k < host.posted.size(); ++k) {
            const LogicCommand& r = host.posted[k];
            // Each slice needs at least one open request that names its window and its begin, with
            // a record file that has not ended before that begin. The file travels as raw bytes in
            // secondText, and its end is widened as unsigned so that it cannot turn negative.
            opened |= r.code == LOGIC_CMD_OPEN_SLICE && r.value == dialog->SliceWindowId(i) && r.wide40 == begin &&
                      r.wide32 == 1 &&
                      static_cast<std::int64_t>(static_cast<std::uint32_t>(
                          reinterpret_cast<const tagRecordFile*>(r.secondText)->endTime)) >= begin;
        }
        EXPECT_TRUE(opened);
    }
    // Slice 10 begins on the last second of the 11 o'clock record: the end of that file makes
    // the window open the slice again with the record of noon.
    int reopened = 0;
    for (std::size_t k = mark; k < host.posted.size(); ++k)
        reopened += host.posted[k].code == LOGIC_CMD_OPEN_SLICE && host.posted[k].value == dialog->SliceWindowId(10);
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(Text(dialog->Skin().timeLabels[0]), L"11:50:00");
    EXPECT_EQ(Text(dialog->Skin().numberLabels[0]), L"01/20");
    EXPECT_EQ(Text(dialog->Skin().numberLabels[7]), L"08/20");
    // Eight places are visible at once, so slice 8 stays hidden until the row is moved by one.
    EXPECT_FALSE(dialog->Skin().sliceWindows[8].IsWindowVisible());

    dialog->OnRight();
    EXPECT_EQ(dialog->FirstVisible(), 1);
    EXPECT_EQ(Text(dialog->Skin().numberLabels[7]), L"09/20");
    EXPECT_TRUE(dialog->Skin().sliceWindows[8].IsWindowVisible());
    EXPECT_FALSE(dialog->Skin().sliceWindows[0].IsWindowVisible());
    dialog->OnLeft();
    // The second step to the left finds the row at its start already and must leave it at 0.
    dialog->OnLeft();
    EXPECT_EQ(dialog->FirstVisible(), 0);
}

TEST_F(SliceAnalyseSiteTest, StartingAgainWhilePlacingCutsTheCountAndTheLateAnswerEndsThatSlice)
{
    // Half past twelve lies in the middle of an hour's recording. All slices from 12:20 to 12:40
    // come from one file and none has to be opened twice.
    ASSERT_TRUE(OpenAt("1001", 0, kNoon + 1800));
    ChooseMinutes(10, 10, 1);
    dialog->OnStartAnalyse();
    ASSERT_TRUE(RunUntil([&] { return dialog->AnalysisIndex() >= 3; }));
    const int index = dialog->AnalysisIndex();
    // Noted before the second press: this is the slice whose opening is still unanswered when the
    // run is stopped.
    const int window = dialog->SliceWindowId(index);
    // During a run the start button stops it. The finished slices 0 to index - 1 stay, and the one
    // in progress is given up.
    dialog->OnStartAnalyse();
    EXPECT_FALSE(dialog->IsAnalysing());
    EXPECT_EQ(dialog->SliceCount(), index);
    EXPECT_EQ(dialog->ButtonRow(), 0);
    EXPECT_FALSE(Text(dialog->Skin().timeLabels[static_cast<std::size_t>(index - 1)]).empty());
    // The labels of the abandoned slice and of the places after it must be emptied, or they would
    // announce slices that no longer exist.
    EXPECT_EQ(Text(dialog->Skin().timeLabels[static_cast<std::size_t>(index)]), L"");
    EXPECT_EQ(Text(dialog->Skin().numberLabels[7]), L"");
    // The stop does not wait for the open request. When its answer arrives through Dispatch, the
    // window ends that slice exactly once.
    ASSERT_TRUE(RunUntil([&] { return CountPosted(LOGIC_CMD_END_SLICES, window) == 1; }));
    // Gives a late picture time to arrive before its absence is checked.
    RunFor(300);
    EXPECT_FALSE(dialog->Skin().sliceWindows[static_cast<std::size_t>(index)].HasPicture());
    EXPECT_TRUE(dialog->Skin().sliceWindows[0].HasPicture());
}

TEST_F(SliceAnalyseSiteTest, SelectingFillsTheZoomWindowsAndDoubleClickPlaysInTheLargeWindow)
{
    PlaceSlices(kNoon + 1800, 2, 2, 1);
    ASSERT_EQ(dialog->SliceCount(), 4);
    ui.Click(SlotPoint(1));
    ui.Pump();
    EXPECT_EQ(dialog->SelectedSlice(), 1);
    const LogicCommand* shown = host.LastPosted(LOGIC_CMD_SHOW_SLICE_ZOOM);
    ASSERT_NE(shown, nullptr);
    // The zoom windows show the slice before the selection, the selection and the slice after it.
    // With slice 1 selected, the last request puts slice 2 into zoom window 2.
    EXPECT_EQ(shown->value, dialog->SliceWindowId(2));
    EXPECT_EQ(shown->wide32, dialog->ZoomWindowId(2));
    auto zoomsShown = [&] {
        int n = 0;
        for (CSliceVideoStatic& zoom : dialog->Skin().zoomWindows)
            n += zoom.HasPicture();
        return n;
    };
    // The pictures come from the site asynchronously, so the test steps until all three are there
    // before it changes the selection.
    ASSERT_TRUE(RunUntil([&] { return zoomsShown() == 3; }));

    // Slice 0 clicked: slices -1 (none), 0 and 1 in the zoom windows.
    ui.Click(SlotPoint(0));
    ui.Pump();
    ASSERT_TRUE(RunUntil([&] { return zoomsShown() == 2; }));
    EXPECT_FALSE(dialog->Skin().zoomWindows[0].HasPicture());
    // All three zoom windows were filled for slice 1, so each is cleared once before the new
    // selection is shown.
    EXPECT_EQ(CountPosted(LOGIC_CMD_HIDE_SLICE_ZOOM), 3);

    ui.DoubleClick(SlotPoint(0));
    ui.Pump();
    EXPECT_EQ(dialog->PlayState().playState, kPlayPlaying);
    EXPECT_EQ(dialog->PlayedSlice(), 0);
    EXPECT_EQ(dialog->ButtonRow(), 2);
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
    // The record file begins at 12:00, the slice at 12:28:00. Playback has to start at the slice's
    // own beginning.
    EXPECT_EQ(PlayTimeMs() / 1000, dialog->Slices()[0].begin);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_LOG_START_PLAYBACK), 1);
    ASSERT_TRUE(RunUntil([&] { return dialog->Skin().playWindow.HasPicture(); }));

    dialog->OnPause();
    EXPECT_EQ(dialog->PlayState().playState, kPlayPaused);
    EXPECT_EQ(dialog->ButtonRow(), 4);
    RunFor(100);
    // Play while paused starts the record again at the slider's place.
    dialog->OnPlay();
    EXPECT_EQ(dialog->PlayState().playState, kPlayPlaying);
    RunFor(200);

    const std::size_t mark = host.posted.size();
    dialog->SendMessage(WM_SLIDER_MOVED, 0, 50);
    // One move of the slider gives exactly one seek request.
    ASSERT_EQ(PostedSince(mark, LOGIC_CMD_SEEK_PLAYBACK), 1);
    const LogicCommand* seek = host.LastPosted(LOGIC_CMD_SEEK_PLAYBACK);
    // The field kind is packed: the upper 16 bits hold 3 here, the lower 16 the low half of the
    // current file's id.
    EXPECT_EQ(static_cast<std::uint32_t>(seek->kind) >> 16, 3u);
    EXPECT_EQ(seek->kind & 0xFFFF, dialog->PlayState().currentFileId & 0xFFFF);
    // Position 50 lands 29 seconds into the slice: the span from begin to end is 59 seconds, and
    // half of it cut to whole seconds is 29.
    EXPECT_EQ(seek->channel, dialog->Slices()[0].begin + 29);
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() / 1000 >= dialog->Slices()[0].begin + 29; }));
    // The low word of 0x10032 is 50 again. A handler that cut the value to 16 bits would send a
    // second seek, so the count would show it.
    dialog->SendMessage(WM_SLIDER_MOVED, 0, 0x10032);
    EXPECT_EQ(PostedSince(mark, LOGIC_CMD_SEEK_PLAYBACK), 1) << "above 0xFFFF: ignored";

    // Speed: 6..14, the frame step remembers the level it left.
    for (int i = 0; i < 6; ++i)
        dialog->OnFast();
    EXPECT_EQ(dialog->PlayState().speedStep, 14);
    dialog->OnNextFrame();
    // The second frame step starts from level 100 already. It must not overwrite the saved 14 with
    // 100.
    dialog->OnNextFrame();
    EXPECT_EQ(dialog->PlayState().speedStep, 100);
    EXPECT_EQ(dialog->SavedSpeed(), 14);
    // Leaving the frame step goes on from the saved level: one below 14 is 13.
    dialog->OnSlow();
    EXPECT_EQ(dialog->PlayState().speedStep, 13);
    // Seven presses lead from 13 to 6; the remaining three check that the level stops there.
    for (int i = 0; i < 10; ++i)
        dialog->OnSlow();
    EXPECT_EQ(dialog->PlayState().speedStep, 6);
    dialog->OnPlay();
    EXPECT_EQ(dialog->PlayState().speedStep, 10) << "play at another speed returns to normal speed";

    dialog->OnStop();
    EXPECT_EQ(dialog->PlayedSlice(), -1);
    EXPECT_EQ(dialog->ButtonRow(), 1);
    // The position turns negative once the site has really ended the playback, which happens after
    // OnStop has returned.
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() < 0; }));
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_LOG_STOP_PLAYBACK) >= 1, true);
}

// Pause and Play with the window's own buttons in a slice in the middle of a record file: the
// picture goes on where it stood, inside the slice, not at the beginning of the file.
TEST_F(SliceAnalyseSiteTest, PlayAfterPauseGoesOnWhereThePictureStood)
{
    // Gives four slices beginning at 12:28, 12:29, 12:30 and 12:31, all inside the recording that
    // starts at 12:00.
    PlaceSlices(kNoon + 1800, 2, 2, 1);
    ASSERT_EQ(dialog->SliceCount(), 4);
    ui.Click(SlotPoint(2));
    ui.DoubleClick(SlotPoint(2));
    ui.Pump();
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
    const tagSliceSpan slice = dialog->Slices()[2];
    // Three seconds of playing move the picture clearly past the slice's beginning, so resuming
    // there could not pass for resuming at the pause.
    RunFor(3000);
    // Clicks the real button, after checking that it is enabled, and lets the site answer for 300
    // ms. Calling the handlers directly would miss a button left disabled in this state.
    auto press = [&](CxSkinButton& button) {
        ASSERT_TRUE(button.IsWindowEnabled());
        ui.Click(button.GetSafeHwnd());
        RunFor(300);
    };
    // The second round pauses a playback that was itself resumed, so a position remembered from
    // the first pause would show up as wrong.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        press(dialog->Skin().pauseButton);
        ASSERT_EQ(dialog->PlayState().playState, kPlayPaused);
        const std::int64_t paused = PlayTimeMs();
        ASSERT_GT(paused, slice.begin * 1000);
        press(dialog->Skin().playButton);
        ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
        EXPECT_EQ(dialog->PlayState().playState, kPlayPlaying);
        // Starting from the top of the file would be about 30 minutes off, and the tolerance is
        // 1.5 seconds for the time that passes between the two readings.
        EXPECT_NEAR(static_cast<double>(PlayTimeMs()), static_cast<double>(paused), 1500.0)
            << "paused at " << paused / 1000 << ", the slice begins at " << slice.begin;
        EXPECT_EQ(dialog->PlayedSlice(), 2);
        RunFor(2000);
    }
}

TEST_F(SliceAnalyseSiteTest, PlaybackRunsOnFromSliceToSliceAndStopsAfterTheLast)
{
    PlaceSlices(kNoon + 1800, 1, 1, 1);
    ASSERT_EQ(dialog->SliceCount(), 2);
    ui.Click(SlotPoint(0));
    ui.DoubleClick(SlotPoint(0));
    ui.Pump();
    ASSERT_EQ(dialog->PlayedSlice(), 0);
    // The library speeds up only a playback it has started; the start is asynchronous.
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
    // Four steps take the speed from 10 to 14, the highest level, so that a one-minute slice ends
    // within 15 seconds of virtual time.
    for (int i = 0; i < 4; ++i)
        dialog->OnFast();
    ASSERT_TRUE(RunUntil([&] { return dialog->PlayedSlice() == 1; }, 15000));
    // The selection moves along with the playback to the next slice.
    EXPECT_EQ(dialog->SelectedSlice(), 1);
    EXPECT_TRUE(host.HasTip(L"tip 32"));
    // No slice follows the second one, so the played slice goes back to -1 and the state to
    // stopped.
    ASSERT_TRUE(RunUntil([&] { return dialog->PlayedSlice() == -1; }, 15000));
    EXPECT_EQ(dialog->PlayState().playState, kPlayStopped);
}

TEST_F(SliceAnalyseSiteTest, TheEndOfAFileInsideASliceGoesOnWithTheNextRecord)
{
    // One slice 11:59:00..12:00:59 across the end of the 11 o'clock record.
    PlaceSlices(kNoon, 1, 1, 2);
    ASSERT_EQ(dialog->SliceCount(), 1);
    ui.Click(SlotPoint(0));
    ui.DoubleClick(SlotPoint(0));
    ui.Pump();
    // Remembered to show later that the file has changed while the slice has not.
    const int first = dialog->PlayState().currentFileId;
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
    for (int i = 0; i < 3; ++i)
        dialog->OnFast();
    // The tip appears when the window goes over to the next record, and so marks the moment at
    // which the new file can be checked.
    ASSERT_TRUE(RunUntil([&] { return host.HasTip(L"tip 14"); }, 15000));
    EXPECT_NE(dialog->PlayState().currentFileId, first);
    EXPECT_EQ(dialog->PlayedSlice(), 0);
    tagWindowRecordFile now;
    // Looks the new file up by its id in the window's own list. It must be the one that begins at
    // noon, where the first ended.
    ASSERT_EQ(FindWindowRecordFile(dialog->PlayState(), dialog->PlayState().currentFileId, now), 1);
    EXPECT_EQ(static_cast<std::int64_t>(now.recordFile.beginTime), kNoon);
}

TEST_F(SliceAnalyseSiteTest, VolumeBarMuteAndSnapshot)
{
    PlaceSlices(kNoon + 1800, 1, 1, 1);
    ui.Click(SlotPoint(0));
    ui.DoubleClick(SlotPoint(0));
    ASSERT_TRUE(RunUntil([&] { return PlayTimeMs() >= 0; }));
    const POINT right = ScreenPoint(dialog->GetSafeHwnd(), 991, 549);
    ui.Click(right);
    ui.Pump();
    // The volume follows the click in pixels along the bar: x = 991 is 58 to the right of x = 933,
    // which gives 0 below.
    EXPECT_EQ(dialog->Volume(), 58);
    EXPECT_EQ(CSliceAnalyseDlg::VolumeLevel(58), 64424);
    // Asserted, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(host.sounds.empty());
    EXPECT_EQ(host.sounds.back(), "open " + std::to_string(dialog->PlayWindowId()) + " 1001 0 3");
    ui.Click(ScreenPoint(dialog->GetSafeHwnd(), 933, 549));
    ui.Pump();
    EXPECT_EQ(dialog->Volume(), 0);
    // Volume 0 closes the sound instead of keeping it open at a silent level.
    EXPECT_EQ(host.sounds.back(), "close 1001 0 3");

    // Turns the sound on again, so that muting has an open sound to close.
    ui.Click(right);
    dialog->OnMute();
    EXPECT_TRUE(dialog->IsMuted());
    EXPECT_EQ(dialog->Volume(), 0);
    EXPECT_EQ(host.sounds.back(), "close 1001 0 3");
    ui.Click(right);
    ui.Pump();
    EXPECT_EQ(dialog->Volume(), 0) << "muted: the bar does nothing";

    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("slice-snapshot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    host.pictureFolder = CString(folder.wstring().c_str());
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_TRUE(RunUntil([&] { return dialog->Skin().playWindow.HasPicture(); }));
    dialog->OnSnapshot();
    EXPECT_EQ(std::filesystem::current_path(), before) << "the snapshot leaves the current directory alone";
    int pictures = 0;
    // Iterating over a folder that does not exist would throw. With this check a missing snapshot
    // is reported as 0 pictures instead.
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            pictures += entry.path().extension() == ".bmp" && std::filesystem::file_size(entry.path()) > 0;
    EXPECT_EQ(pictures, 1);
    std::filesystem::remove_all(folder);
}

TEST_F(SliceAnalyseSiteTest, ClosingWhilePlacingAsksAndExitReturnsToThePlaybackPage)
{
    ASSERT_TRUE(OpenAt("1001", 0, kNoon + 1800));
    ChooseMinutes(10, 10, 1);
    dialog->OnStartAnalyse();
    ASSERT_TRUE(dialog->IsAnalysing());
    std::wstring asked;
    UINT answer = IDNO;
    // The answer is captured by reference, so the same handler says No the first time and Yes
    // after the variable has been changed.
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& shown) {
        asked = shown.text;
        PostMessageW(shown.box, WM_COMMAND, answer, 0);
    });
    // Returns after the box has been answered. With No, the window stays open and the run goes on.
    dialog->OnExit();
    EXPECT_EQ(asked, L"Now is analysing slice, do you want to stop it?");
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_TRUE(dialog->IsAnalysing());
    EXPECT_EQ(playbackPageShown, 0);

    answer = IDYES;
    const std::size_t mark = host.posted.size();
    dialog->OnExit();
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(playbackPageShown, 1);
    EXPECT_EQ(sliceClosed, 1);
    // A single request ends all slices: its wide32 is 0, where ending one slice puts that slice's
    // window id.
    EXPECT_EQ(PostedSince(mark, LOGIC_CMD_END_SLICES), 1);
    EXPECT_EQ(host.LastPosted(LOGIC_CMD_END_SLICES)->wide32, 0);
    // Open requests may still be answered after the closing. Those answers must not bring a
    // picture back into a window.
    RunFor(400);
    for (CSliceVideoStatic& slice : dialog->Skin().sliceWindows)
        EXPECT_FALSE(slice.HasPicture());
}

// Another page's search ending says nothing about this window's own search.
TEST_F(SliceAnalyseSiteTest, OnlyItsOwnSearchRepliesEndTheSearch)
{
    // No Dispatch follows yet, so the window's own search is still unanswered when the foreign
    // reply comes in.
    dialog->OpenForChannel("1001", 0, kNoon);
    LogicCommand other = MakeLogicCommand(LOGIC_CMD_QUERY_RECORDS);
    // The tag joins a number and a requester. Here the requester is the playback page, which is
    // what makes the reply foreign.
    other.kind = MakeRequestTag(77, kRequesterPlayback);
    dialog->OnSearchRecordsReply(other);
    EXPECT_FALSE(dialog->IsSearchFinished());
    // Starting before the day search has ended is refused with a tip, since the records to cut
    // from are not all known yet.
    dialog->OnStartAnalyse();
    EXPECT_TRUE(host.HasTip(L"tip 25"));
    EXPECT_FALSE(dialog->IsAnalysing());
    ASSERT_TRUE(RunUntil([&] { return dialog->IsSearchFinished(); }));
}

TEST_F(SliceAnalyseSiteTest, WindowHandlesAreKnownByTheirPlace)
{
    // Slice windows count from 1 to 20 and the large window is 21, which leaves 0 free to mean an
    // unknown window. Zoom windows count as unknown too, because no playback runs in them.
    EXPECT_EQ(dialog->FindPlayHandle(dialog->PlayWindowId()), 21);
    for (int i = 0; i < kSliceWindows; ++i)
        EXPECT_EQ(dialog->FindPlayHandle(dialog->SliceWindowId(i)), i + 1);
    EXPECT_EQ(dialog->FindPlayHandle(0), 0);
    EXPECT_EQ(dialog->FindPlayHandle(dialog->ZoomWindowId(0)), 0);
    EXPECT_EQ(dialog->FindPlayHandle(IdFromWindow(owner.hwnd)), 0);
}

TEST_F(SliceAnalyseSiteTest, AClickOnAnEmptySlotSelectsItWithoutZoomAndPlayDoesNothing)
{
    PlaceSlices(kNoon + 1800, 1, 1, 1);
    ui.Click(SlotPoint(0));
    ui.Pump();
    const int shownBefore = CountPosted(LOGIC_CMD_SHOW_SLICE_ZOOM);
    // Two slices were placed, so slot 5 has none. The slot is selected all the same, but there is
    // nothing to show in the zoom windows.
    ui.Click(SlotPoint(5));
    ui.Pump();
    EXPECT_EQ(dialog->SelectedSlice(), 5);
    EXPECT_EQ(CountPosted(LOGIC_CMD_SHOW_SLICE_ZOOM), shownBefore);
    // With slice 0 selected, the zoom windows held slices 0 and 1. The place before slice 0 was
    // empty and needs no request.
    EXPECT_EQ(CountPosted(LOGIC_CMD_HIDE_SLICE_ZOOM), 2) << "the old selection's pictures are taken out";
    EXPECT_EQ(dialog->ButtonRow(), 0);
    const int plays = host.CountPosted(LOGIC_CMD_START_PLAYBACK);
    dialog->OnPlay();
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_PLAYBACK), plays);
}

// The skin makes every control; the twenty slice windows all read "NormalWnd", and the window
// keeps the last twelve where the skin put them.
TEST_F(SliceAnalyseSiteTest, SkinControlsWithMuteAndExitHidden)
{
    CSliceAnalyseBmp& skin = dialog->Skin();
    // IsWindowVisible also depends on the parent windows, so the dialog has to be shown before its
    // controls can count as visible.
    dialog->ShowWindow(SW_SHOW);
    for (UINT id : {IDC_SLICE_START, IDC_SLICE_SNAPSHOT, IDC_SLICE_PAUSE, IDC_SLICE_PLAY, IDC_SLICE_FAST,
                    IDC_SLICE_SLOW, IDC_SLICE_NEXT_FRAME, IDC_SLICE_STOP, IDC_SLICE_BEFORE, IDC_SLICE_AFTER,
                    IDC_SLICE_INTERVAL, IDC_SLICE_SLIDER, IDC_SLICE_LEFT, IDC_SLICE_RIGHT, IDC_SLICE_TIME}) {
        CWnd* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->IsWindowVisible()) << id;
    }
    EXPECT_FALSE(skin.muteButton.IsWindowVisible());
    EXPECT_FALSE(skin.exitButton.IsWindowVisible());
    EXPECT_EQ(skin.beforeCombo.GetCount(), 7);
    CString entry;
    // Row 3 is the ten-minute entry, which is the order ChooseMinutes relies on.
    skin.intervalCombo.GetLBText(3, entry);
    EXPECT_EQ(std::wstring(entry.GetString()), L"10Min");
    EXPECT_EQ(skin.spareLabel.GetSafeHwnd(), nullptr);
    CRect first;
    skin.sliceWindows[8].GetWindowRect(&first);
    // Windows 8 to 19 all share the place the skin gave them, so comparing with window 8 covers
    // the twelve.
    for (int i = 9; i < kSliceWindows; ++i) {
        CRect other;
        skin.sliceWindows[static_cast<std::size_t>(i)].GetWindowRect(&other);
        EXPECT_EQ(other, first) << i;
    }
    for (int k = 0; k < kVisibleSlices; ++k) {
        CRect placed;
        skin.sliceWindows[static_cast<std::size_t>(k)].GetWindowRect(&placed);
        // SlotRect is in the dialog's client coordinates and GetWindowRect in screen ones, so the
        // rectangle is converted before the comparison.
        dialog->ScreenToClient(&placed);
        EXPECT_EQ(placed, CRect(CSliceAnalyseDlg::SlotRect(k))) << k;
    }
    EXPECT_EQ(skin.analyseButton.textColor, RGB(179, 179, 179));
    EXPECT_EQ(skin.timeLabels[0].backColor, RGB(27, 27, 27));
    EXPECT_EQ(skin.sliceWindows[0].backColor, RGB(112, 112, 112));
}

// A program folder without the skin file: every control is still made, at an empty place, and
// the window opens without a message.
TEST_F(SliceAnalyseSiteTest, WithoutItsSkinFileTheWindowStillHasEveryControl)
{
    // A second host and window of the test's own, because the fixture's window has already been
    // created with its skin.
    FakePlaybackHost bare;
    bare.programFolder = L"/nonexistent-program-folder/";
    CSliceAnalyseDlg window(bare);
    int boxes = 0;
    // Counts a box and also answers it, so that an unexpected message fails the check below
    // instead of holding up the test.
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& shown) {
        ++boxes;
        PostMessageW(shown.box, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(window.Create(&owner.window));
    EXPECT_EQ(boxes, 0);
    for (UINT id : {IDC_SLICE_START, IDC_SLICE_PLAY, IDC_SLICE_BEFORE, IDC_SLICE_SLIDER, IDC_SLICE_LEFT}) {
        CWnd* control = window.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        CRect place;
        control->GetWindowRect(&place);
        EXPECT_TRUE(place.IsRectEmpty()) << id;
    }
    // The entries of the combo boxes do not depend on the skin file.
    EXPECT_EQ(window.Skin().intervalCombo.GetCount(), 7);
    window.DestroyWindow();
}

// The window as the operator sees it, written when VELA_SCREENSHOT_DIR names a folder: twenty
// slices placed, then a selection with its zoom pictures and the large window playing.
TEST_F(SliceAnalyseSiteTest, ScreenshotsOfPlacedSlicesAndASelectionPlaying)
{
    PlaceSlices(kNoon + 1800, 10, 10, 1);
    ASSERT_EQ(dialog->SliceCount(), 20);
    auto shoot = [&](const char* name) {
        const char* folder = std::getenv("VELA_SCREENSHOT_DIR");
        // Without the variable no picture is written, but the rest of the test still runs and
        // checks the playing state.
        if (folder == nullptr)
            return;
        std::filesystem::create_directories(folder);
        ::RedrawWindow(dialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), std::string(folder) + "/" + name));
    };
    dialog->ShowWindow(SW_SHOW);
    shoot("slice-analysis-placed.png");

    ui.Click(SlotPoint(3));
    ui.DoubleClick(SlotPoint(3));
    // Waits for the three zoom pictures and the large picture together, so that the second
    // screenshot shows none of them blank.
    ASSERT_TRUE(RunUntil([&] {
        int shown = 0;
        for (CSliceVideoStatic& zoom : dialog->Skin().zoomWindows)
            shown += zoom.HasPicture();
        return shown == 3 && dialog->Skin().playWindow.HasPicture();
    }));
    // Lets the playback advance far enough for the slider to leave 0.
    RunFor(1500);
    EXPECT_EQ(dialog->PlayedSlice(), 3);
    EXPECT_GT(dialog->Skin().playSlider.position, 0);
    shoot("slice-analysis-playing.png");
}

}  // namespace
