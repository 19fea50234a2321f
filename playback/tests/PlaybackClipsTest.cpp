// Clip recordings and snapshots of the playback page on the simulated site.
#include "PlaybackSite.h"

#include "recording/RecordingFile.h"
#include "win/Utf.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Adds folders for clips and pictures to the playback page's site, plus helpers that look at what
// reached the disk and the log.
class PlaybackFilesSite : public PlaybackSite {
protected:
    // The base runs first because site.folder is used right after it. The records and pictures
    // folders are only named here, not created.
    void SetUp() override
    {
        PlaybackSite::SetUp();
        root = site.folder / "files";
        fs::create_directories(root);
        host.recordFolder = CString((root / "records").wstring().c_str());
        host.pictureFolder = CString((root / "pictures").wstring().c_str());
    }
    // Searches all levels, since clips lie below a user and a day folder, and gives an empty list
    // when the folder was never created. The extension includes its dot and must match in case.
    // The order of the files is unspecified, so tests check the count before using an index.
    std::vector<fs::path> FilesUnder(const fs::path& folder, const std::string& extension)
    {
        std::vector<fs::path> found;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == extension)
                    found.push_back(entry.path());
        return found;
    }
    // Without a posted command of that code the text is empty, so a search for a file name in it
    // fails the expectation and no null is read.
    std::string LogText(int code)
    {
        const LogicCommand* record = host.LastPosted(code);
        return record != nullptr ? std::string(record->thirdText) : std::string();
    }
    // Returns when the selected window reports a record time of zero or more, so a clip or
    // snapshot that follows meets a window that is really playing.
    void PlayChannel(const char* device, int number)
    {
        ASSERT_TRUE(SearchChannel(device, number));
        const int window = page->SelectedWindow();
        page->OnPlay();
        ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    }

    fs::path root;
};

TEST_F(PlaybackFilesSite, AClipOfADeviceRecordIsAFileThePlayerOpensNamedByTheRule)
{
    PlayChannel("1001", 0);
    const int window = page->SelectedWindow();
    // The same call starts and stops a clip. clipRequested holds the user's choice and
    // clipRecording what is happening; on a playing window the two change together.
    page->OnClipRecord();
    EXPECT_EQ(page->Window(window).clipRecording, 1);
    EXPECT_EQ(page->Window(window).clipRequested, 1);
    RunFor(2000);
    page->OnClipRecord();
    EXPECT_EQ(page->Window(window).clipRecording, 0);
    EXPECT_EQ(page->Window(window).clipRequested, 0);
    // Gives the stop time to be carried out before the folder is read.
    RunFor(200);

    const std::vector<fs::path> clips = FilesUnder(root / "records", ".dav");
    ASSERT_EQ(clips.size(), 1u);
    // <records>/<user>/<day>/<department>(<id>)_<device>(<id>)_<channel>(<number>)_<HHMMSS>.dav
    const std::string name = clips[0].filename().string();
    EXPECT_EQ(name.rfind("Lobby", 0), std::string::npos) << "the department comes first";
    EXPECT_NE(name.find("_Lobby DVR(1001)_Main entrance(0)_"), std::string::npos) << name;
    // The first parent is the day folder, the second the user's.
    EXPECT_EQ(clips[0].parent_path().parent_path().filename(), "admin");
    recording::RecordingReader reader;
    EXPECT_TRUE(reader.Open(clips[0].string())) << "the player's reader opens the clip";

    EXPECT_NE(LogText(LOGIC_CMD_LOG_START_RECORD).find(name), std::string::npos);
    EXPECT_NE(LogText(LOGIC_CMD_LOG_STOP_RECORD).find(name), std::string::npos)
        << "the stop names the file the recording wrote";
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_STOP_CLIP_RECORD), 1);
}

// A camera has no separate channel name, so its own name appears twice: once with the device id
// 1003 and once with channel number 0.
TEST_F(PlaybackFilesSite, ACameraClipNamesTheCameraAsItsChannel)
{
    PlayChannel("1003", 0);
    page->OnClipRecord();
    RunFor(500);
    // The clip is ended by stopping playback, without a second press of the record button. The
    // single stop command counted below shows that this path ends the clip once.
    page->OnStop();
    RunFor(200);
    const std::vector<fs::path> clips = FilesUnder(root / "records", ".dav");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NE(clips[0].filename().string().find("_Gate camera(1003)_Gate camera(0)_"), std::string::npos)
        << clips[0].filename();
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_STOP_CLIP_RECORD), 1) << "stopping the window stops its clip first";
}

// With nothing playing, the press sets clipRequested but leaves clipRecording at 0 and posts no
// start command.
TEST_F(PlaybackFilesSite, TheRecordButtonOnAStoppedWindowOnlyRemembersTheChoice)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    page->OnClipRecord();
    EXPECT_EQ(page->Window(page->SelectedWindow()).clipRequested, 1);
    EXPECT_EQ(page->Window(page->SelectedWindow()).clipRecording, 0);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_CLIP_RECORD), 0);
    // The choice starts the recording when the window plays.
    page->OnPlay();
    // Recording begins some time after OnPlay returns, so the test waits for the flag before it
    // counts the start command.
    ASSERT_TRUE(RunUntil([&] { return page->Window(page->SelectedWindow()).clipRecording == 1; }));
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_CLIP_RECORD), 1);
}

// Takes one picture on each of the two capture paths, and then one that has to fail.
TEST_F(PlaybackFilesSite, SnapshotsOfDeviceAndPlatformRecords)
{
    PlayChannel("1001", 0);
    RunFor(300);
    page->OnCapturePicture();
    std::vector<fs::path> pictures = FilesUnder(root / "pictures", ".bmp");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NE(pictures[0].filename().string().find("_Lobby DVR(1001)_Main entrance(0)_"), std::string::npos);
    const LogicCommand* log = host.LastPosted(LOGIC_CMD_LOG_CAPTURE_PICTURE);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->value, 0);
    ASSERT_FALSE(host.tips.empty());
    // Only the beginning is compared here, as more text may follow it. The player's tip further
    // down must match whole.
    EXPECT_EQ(host.tips.back().text.rfind(L"Success to Snap shot!", 0), 0u);
    page->OnStop();
    RunFor(200);

    // A platform record is captured by the player; its answer decides the tip.
    CComboBox* source = static_cast<CComboBox*>(page->GetDlgItem(IDC_PB_SOURCE));
    source->SetCurSel(1);
    ASSERT_TRUE(SearchChannel("1003", 0));
    // Moves the time bar to 08:10:00 and sends the page the message for a changed position.
    // Playback starts from that, without OnPlay.
    page->TimeBar().ShowTime(8, 10, 0);
    page->SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    // Makes sure the window really plays through the player, or the next snapshot would test the
    // device path a second time.
    ASSERT_EQ(page->Window(page->SelectedWindow()).usesPlayer, 1);
    RunFor(500);
    page->OnCapturePicture();
    EXPECT_EQ(host.tips.back().text, L"Success to Snap shot!");
    // One picture from the device record and one from the platform record.
    EXPECT_EQ(FilesUnder(root / "pictures", ".bmp").size(), 2u);
    host.pictureFolder = L"";
    page->OnCapturePicture();
    EXPECT_EQ(host.tips.back().text, L"Fail to Snap shot!") << "no folder, no picture, no success";
}

}  // namespace
