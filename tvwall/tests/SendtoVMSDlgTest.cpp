// The send-to-VMS dialog on the simulated site: the wall picture asked for and shown, the screens
// chosen on it, the windows shared over the screens as VMS operations, and the models.
#include "TvWallSite.h"

#include <cstdlib>
#include <fstream>

#include "automation/ControlAutomation.h"
#include "automation/TextRecorder.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Files.h"
#include "win/Utf.h"
#include "live/SaveToTaskDlg.h"
#include "model/FLServer.h"
#include "model/TNLVMSOperate.h"
#include "orbinet/OrbinetSimulator.h"
#include "res/TaskEditorResources.h"
#include "skin/SkinButton.h"
#include "skin/SkinServices.h"
#include "skin/tests/SkinTestSupport.h"
#include "tvwall/SendToVmsHost.h"
#include "tvwall/SendtoVMSDlg.h"
#include "tvwall/TvWallWnd.h"

using namespace vela::automation;

namespace {

// A bitmap file of one colour.
void WriteBitmap(const std::string& path, int width, int height)
{
    // The generator gives the same colour for each pixel, because the tests need only the
    // picture's size and that it loads. ASSERT_TRUE works only in a function returning void, so
    // the helper hands nothing back.
    HBITMAP bitmap = MakeSkinBitmap(width, height, [](int, int) { return RGB(80, 120, 160); });
    ASSERT_TRUE(SaveBitmapToFile(bitmap, Utf8ToWide(path).c_str()));
    DeleteObject(bitmap);
}

// Builds a screen placed in the wall picture's own pixels, not in the window's. The braces zero
// the other fields, the icon handle among them, and snprintf cuts a server id too long for its
// buffer and still ends it with a null.
tagTvWallScreen Screen(const char* server, int number, int x, int y, int width, int height)
{
    tagTvWallScreen screen{};
    std::snprintf(screen.serverId, sizeof screen.serverId, "%s", server);
    screen.number = number;
    screen.x = x;
    screen.y = y;
    screen.width = width;
    screen.height = height;
    return screen;
}

// FillTask and the check of the sent operations both take the device from here, so the expectation
// can't drift from the task: window 0 belongs to device 1003, the others to the recorder 1001.
const char* DeviceOf(int window)
{
    return window == 0 ? "1003" : "1001";
}

// Stands in for the program around the dialog. A test sets the public fields to steer the answers,
// then reads the recorded builds, remembered sends, popups and picture slot. The cache and corvex
// pointers are borrowed: the fixture sets them before it creates the dialog, and the host never
// frees them.
class FakeSendToVmsHost : public ISendToVmsHost {
public:
    std::string ProgramFolder() override { return folder.folder.string() + "/"; }
    COrganizationCache* Organization() override { return cache; }
    ICorvex* Corvex() override { return corvex; }
    XMLMonitorScheme& VmsPlan() override { return plan; }
    int SaveVmsPlan() override
    {
        // Counted before the answer is known, so a save that is made to fail counts too.
        ++saves;
        return saveResult;
    }
    int BuildMainViewTask(XMLMonitorScheme& scheme, int windowType, int method, int& kept) override
    {
        // Mode 1 marks a request from the main view, 0 one from the alarm centre. The 7 handed out
        // through kept means nothing in itself: a test looks for the same number in
        // RememberMatrixSend, which shows that the dialog carries it through.
        builds.push_back({1, windowType, method});
        kept = 7;
        return FillTask(scheme);
    }
    int BuildAlarmCentreTask(XMLMonitorScheme& scheme, int windowType, int method) override
    {
        builds.push_back({0, windowType, method});
        return FillTask(scheme);
    }
    void RememberMatrixSend(std::vector<tagTvWallScreen> screens, int windowType, int kept) override
    {
        remembered.push_back({std::move(screens), windowType, kept});
    }
    bool OwnerWindowRect(int, RECT& rect) override
    {
        // A fixed owner rectangle, so the dialog's place does not depend on a real main window.
        rect = RECT{0, 0, 1024, 768};
        return true;
    }
    void RegisterPopupWindow(HWND window) override { popups.push_back(window); }
    void SetPictureWindow(CTvWallWnd* window) override { pictureSlot = window; }
    // The key comes back untranslated, so the tests can compare message boxes with the English
    // keys.
    CString Translate(const wchar_t* key) override { return key; }

    // Window 0 shows the gate camera, window w > 0 channel w % 4 of the lobby recorder.
    int FillTask(XMLMonitorScheme& scheme)
    {
        // 1 stands for success. Another value goes back before a task is added, so a refused build
        // leaves the scheme as it came.
        if (buildResult != 1)
            return buildResult;
        XMLTask* task = scheme.AddTask("sendtomatrix", taskWindows);
        task->SetWindowCount(taskWindows);
        for (int w = 0; w < taskWindows; ++w) {
            // The id 1000 + w keeps a window recognisable after the windows are shared out: with
            // five windows over two screens, the second operation must begin with id 1003. The 10
            // is the time span, which the dialog replaces only for method 1.
            XMLChannel* channel = task->windows[w]->AddChannel(static_cast<std::uint32_t>(1000 + w), 0, 10,
                                                               static_cast<std::uint32_t>(-1), 2);
            std::snprintf(channel->deviceId, sizeof channel->deviceId, "%s", DeviceOf(w));
            // With the default five windows, window 4 wraps round to channel 0, the same number as
            // the gate camera's but on the other device.
            channel->no = w % 4;
        }
        return 1;
    }

    VmsTestFolder folder;
    COrganizationCache* cache = nullptr;
    ICorvex* corvex = nullptr;
    XMLMonitorScheme plan;
    int saves = 0;
    int saveResult = 0;
    // Tests set 0 or -1 here to have the dialog refuse to send.
    int buildResult = 1;
    int taskWindows = 5;
    // One entry for each build the dialog asks for; a refused build is recorded too, while an OK
    // turned down by the dialog's own checks leaves none.
    struct Build {
        int mode, windowType, method;
    };
    std::vector<Build> builds;
    struct Remembered {
        std::vector<tagTvWallScreen> screens;
        int windowType, kept;
    };
    std::vector<Remembered> remembered;
    std::vector<HWND> popups;
    CTvWallWnd* pictureSlot = nullptr;
};

}  // namespace

// Fixture with a dialog over the simulated site. SetUp waits for the server, fills the host and
// the shared walls, and only then creates the dialog, since the dialog reads all three. Tests
// drive it through real clicks and button presses, and read results from the host's records and
// from the site's request counts, which keep growing through a test and so are compared with a
// count taken earlier.
class SendToVms : public TvWallSite {
protected:
    void SetUp() override
    {
        TvWallSite::SetUp();
        // Icons are enabled only for a server that is on line, so a dialog opened before this wait
        // could show the screens disabled.
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return ServerOnline(); }, 10, 5000));
        vms.cache = &cache;
        vms.corvex = site.corvex;
        tagTvWallRecord wall;
        wall.id = 7;
        wall.name = "Control room wall";
        wall.picture = "wall7.bmp";
        // The places fit the 800 x 200 picture that OpenWithPicture writes: the right-hand screen
        // ends at 440 + 320 = 760 and the low one at 180 + 16 = 196. Index and output number are
        // the same on this wall, which later checks rely on.
        wall.screens = {Screen("5001", 0, 40, 20, 320, 160), Screen("5001", 1, 440, 20, 320, 160),
                        Screen("5001", 2, 40, 180, 320, 16)};
        // The map of walls is shared by the whole process and keyed by wall id, so TearDown has to
        // empty it again.
        SharedTvWalls()[7] = wall;
        tagTvWallRecord lobby;
        lobby.id = 8;
        lobby.name = "Lobby wall";
        lobby.picture = "lobby.bmp";
        // The second wall gives the tests something to switch to. Its picture is not written by
        // OpenWithPicture, so choosing it starts a request.
        lobby.screens = {Screen("5001", 1, 0, 0, 100, 100)};
        SharedTvWalls()[8] = lobby;
        dlg = std::make_unique<CSendtoVMSDlg>(vms);
        ASSERT_TRUE(dlg->Create(nullptr));
        // A message box is modal and would hold the test up without somebody to press its button.
        Answer(IDOK);
    }
    // Message boxes are answered with this button from now on.
    void Answer(int button)
    {
        // The former watcher goes first, so that two of them never compete for one box. 0 means
        // that none has been set yet.
        if (answering != 0)
            ui.RemoveWatcher(answering);
        answering = ui.AnswerMessageBoxes(button);
    }
    // The site takes requests on its own thread.
    int PictureRequests(int expected)
    {
        // Returns the count really reached, whether or not the wait succeeded. To prove that no
        // further request comes, a test passes one more than it expects: the wait then runs its
        // full time, and a late request would still be counted.
        PlatformClock::AdvanceUntil(
            [&] { return CorvexRequestCount(site.corvex, LOGIC_CMD_TVWALL_PICTURE) >= expected; }, 10, 2000);
        return CorvexRequestCount(site.corvex, LOGIC_CMD_TVWALL_PICTURE);
    }
    void TearDown() override
    {
        // The dialog goes first, while the walls, the cache and the site it works with are still
        // there.
        dlg.reset();
        SharedTvWalls().clear();
        TvWallSite::TearDown();
    }
    bool ServerOnline()
    {
        int state = 0;
        // Both are needed: the call must succeed and the state must be 1, so a failed query counts
        // as off line.
        return site.corvex->GetServerOnlineState("5001", &state) == 0 && state == 1;
    }
    std::string PicturePath(const char* name) { return vms.folder.Path(std::string("vms/") + name); }
    // Opens the dialog with the wall's picture already in the folder.
    void OpenWithPicture(int mode = 1)
    {
        // An existing folder is no error and the picture is written over, so a test may call this
        // once in each round of a loop.
        std::filesystem::create_directories(vms.folder.folder / "vms");
        WriteBitmap(PicturePath("wall7.bmp"), 800, 200);
        dlg->Open(mode);
        ui.Pump();
        // The wall is current straight after the opening, with no answer from the site, because
        // the file was found in the folder.
        ASSERT_EQ(dlg->Picture().CurrentWallId(), 7);
    }
    // Read from the walls at each call, not kept. The at() calls throw on a missing wall or index
    // instead of yielding a wrong window.
    HWND Icon(int index) { return dlg->Picture().Walls().at(7).screens.at(index).icon; }
    void Press(int id)
    {
        PressButton(ui, ui.Control(dlg->GetSafeHwnd(), id));
        ui.Pump();
    }
    // Returns the texts of the operations sent so far, oldest first. Index 0 of the tunnel is the
    // newest, so each text read is put in front of the ones before it, and a negative length ends
    // the loop. The texts of earlier rounds are included, so a caller takes its own from the end.
    // With the default of 0 there is no wait.
    std::vector<std::string> Operations(std::size_t expected = 0)
    {
        PlatformClock::AdvanceUntil(
            [&] { return CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND) >= int(expected); }, 10, 2000);
        std::vector<std::string> texts;
        std::vector<char> text(65536);
        for (int i = 0;
             CorvexGetTunnelText(site.corvex, LOGIC_CMD_VMS_SEND, i, text.data(), static_cast<int>(text.size())) >= 0;
             ++i)
            texts.insert(texts.begin(), text.data());
        return texts;
    }
    // Empty when no box has appeared, so a missing message fails a comparison instead of reading
    // past an empty list.
    std::wstring LastMessage() { return ui.MessageBoxes().empty() ? L"" : ui.MessageBoxes().back().text; }
    void Shot(const char* name)
    {
        // Pictures are written only when the environment names a folder for them; otherwise the
        // call does nothing.
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
            ui.Screenshot(dlg->GetSafeHwnd(), std::string(folder) + "/" + name);
    }

    // Declared before the dialog that is built on it, so it is destroyed after it.
    FakeSendToVmsHost vms;
    std::unique_ptr<CSendtoVMSDlg> dlg;
    int answering = 0;
};

TEST(SendToVmsShares, WindowsAreSharedOutInScreenOrder)
{
    struct Case {
        int windows, screens;
        std::vector<int> shares;
    };
    // The remainder goes one window each to the first screens: 9 over 2 is 4 each with 1 left,
    // hence 5 and 4. With more screens than windows the last ones get 0, and with no screens the
    // list is empty and nothing is divided by 0.
    const Case cases[] = {{5, 2, {3, 2}}, {2, 3, {1, 1, 0}}, {9, 2, {5, 4}}, {0, 2, {0, 0}}, {4, 0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(ShareWindows(c.windows, c.screens), c.shares) << c.windows << " over " << c.screens;
}

TEST(SendToVmsShares, TheDwellMustBeTenToThreeThousandSixHundredSecondsInDigits)
{
    // Both limits belong to the range. The text itself is judged as well as its value: "00010" is
    // refused although it reads as 10, and so are a leading space and a sign.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"10", true}, {L"3600", true}, {L"20", true},   {L"9", false},   {L"3601", false},
        {L"", false},  {L"1a0", false}, {L" 20", false}, {L"-20", false}, {L"00010", false}};
    for (auto [text, valid] : cases)
        EXPECT_EQ(IsValidDwellText(text), valid) << "\"" << WideToUtf8(text) << "\"";
}

TEST_F(SendToVms, AMissingPictureIsAskedForAndTheWallShowsWhenItArrives)
{
    // The count runs on for the whole test, so the requests of the opening are measured from here.
    const int asked = CorvexRequestCount(site.corvex, LOGIC_CMD_TVWALL_PICTURE);
    dlg->Open(1);
    ui.Pump();
    EXPECT_EQ(vms.pictureSlot, &dlg->Picture());
    ASSERT_EQ(dlg->WallCombo().GetCount(), 2);
    EXPECT_EQ(ComboSelection(dlg->WallCombo().GetSafeHwnd()), L"Control room wall");
    // The first wall is chosen by the opening itself, and its missing file causes exactly one
    // request. Until the answer comes the wall is only pending and none is current.
    EXPECT_EQ(PictureRequests(asked + 1), asked + 1);
    EXPECT_EQ(dlg->Picture().PendingWallId(), 7);
    EXPECT_EQ(dlg->Picture().CurrentWallId(), -1);

    // An answer for another wall changes nothing, a failed one included.
    WriteBitmap(PicturePath("wall7.bmp"), 800, 200);
    // The file of wall 7 already exists here, so what keeps the wall from showing is the wall id
    // in the answer: only one for the pending wall counts.
    dlg->Picture().OnPictureDownloaded(8, 0);
    dlg->Picture().OnPictureDownloaded(8, -1);
    EXPECT_EQ(dlg->Picture().CurrentWallId(), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    dlg->Picture().OnPictureDownloaded(7, 0);
    ui.Pump();
    ASSERT_EQ(dlg->Picture().CurrentWallId(), 7);
    // 800 x 200 into 610 x 448: full width at 0.7625, centred from y = 147.
    struct Case {
        int index;
        RECT place;
    };
    // Places are scaled, cut to whole pixels and shifted by the centring. Screen 0: 40 x 0.7625 =
    // 30.5 gives left 30, 20 x 0.7625 = 15.25 gives top 15 + 147 = 162, and the size 320 x 160
    // becomes 244 x 122. Screen 1 differs only in its left edge, 440 x 0.7625 = 335.5, so 335.
    const Case cases[] = {{0, {30, 162, 30 + 244, 162 + 122}}, {1, {335, 162, 335 + 244, 162 + 122}}};
    for (const Case& c : cases) {
        // GetWindowRect answers in screen coordinates. Mapping both corners into the picture
        // window makes the comparison independent of where the dialog stands.
        RECT rect{};
        ::GetWindowRect(Icon(c.index), &rect);
        ::MapWindowPoints(nullptr, dlg->Picture().GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, c.place.left) << c.index;
        EXPECT_EQ(rect.top, c.place.top) << c.index;
        EXPECT_EQ(rect.right, c.place.right) << c.index;
        EXPECT_EQ(rect.bottom, c.place.bottom) << c.index;
        EXPECT_TRUE(::IsWindowVisible(Icon(c.index)));
        EXPECT_TRUE(::IsWindowEnabled(Icon(c.index)));
    }
    EXPECT_FALSE(::IsWindowEnabled(Icon(2))) << "the server does not grant output 2";
    ui.Click(Icon(0));
    ui.Pump();
    EXPECT_TRUE(IsScreenIconSelected(Icon(0)));
    Shot("send-to-vms.png");

    // Cancel forgets the wall; the next opening takes the picture from the file.
    Press(IDC_VMS_CANCEL);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->Picture().CurrentWallId(), -1);
    dlg->Open(1);
    EXPECT_EQ(dlg->Picture().CurrentWallId(), 7);
    // Waiting for a second request that must not come; the count stays at the one from the first
    // opening.
    EXPECT_EQ(PictureRequests(asked + 2), asked + 1);
    // The choice of screens does not outlive the dialog's closing either.
    EXPECT_FALSE(IsScreenIconSelected(Icon(0)));
}

TEST_F(SendToVms, AFailedOrUnreadablePictureReturnsToTheWallShownBefore)
{
    // Wall 7 has to be on show first, or there would be no earlier wall to return to.
    OpenWithPicture();
    struct Case {
        int result;
        const char* fileText;  // null: no file
        const wchar_t* message;
    };
    // Three ways to fail: the download itself, a reported success without a file, and a file that
    // is not a picture. The last two look the same to the user and share a message.
    const Case cases[] = {{-1, nullptr, L"Fail to download pic!"},
                          {0, nullptr, L"The pic is not exist!"},
                          {0, "not a picture", L"The pic is not exist!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.message));
        // Each round must find the file missing when the wall is chosen, or no request would be
        // pending. Removing a file that isn't there is no error.
        std::filesystem::remove(PicturePath("lobby.bmp"));
        ASSERT_TRUE(ChooseComboItem(ui, dlg->WallCombo().GetSafeHwnd(), L"Lobby wall"));
        ui.Pump();
        EXPECT_EQ(dlg->ChosenWallIndex(), 1);
        EXPECT_EQ(dlg->Picture().PendingWallId(), 8);
        // Written only after the choice, as if the download had just brought it. The stream is a
        // temporary that closes at the end of the statement, so the text is on disk before the
        // answer is handed over.
        if (c.fileText != nullptr)
            std::ofstream(PicturePath("lobby.bmp")) << c.fileText;
        dlg->Picture().OnPictureDownloaded(8, c.result);
        EXPECT_EQ(LastMessage(), c.message);
        // The combo box, the chosen index and the picture must go back together; otherwise the
        // list would name one wall while the screens of another are on show.
        EXPECT_EQ(ComboSelection(dlg->WallCombo().GetSafeHwnd()), L"Control room wall");
        EXPECT_EQ(dlg->ChosenWallIndex(), 0);
        EXPECT_EQ(dlg->Picture().CurrentWallId(), 7);
    }
    WriteBitmap(PicturePath("lobby.bmp"), 100, 100);
    ASSERT_TRUE(ChooseComboItem(ui, dlg->WallCombo().GetSafeHwnd(), L"Lobby wall"));
    EXPECT_EQ(dlg->Picture().CurrentWallId(), 8) << "a picture in the folder shows at once";
}

TEST_F(SendToVms, OkSharesTheWindowsOverTheChosenScreensAsVmsOperations)
{
    // Entry n of this block decides on output n. Output 2 is not granted by the login, and the
    // second case needs it, so it is set before the dialog opens and works out which icons to
    // enable.
    cache.FindServer("5001")->rights.blocks[5][2] = 1;
    struct Case {
        int windows;
        std::vector<int> screens;
        std::vector<int> shares;  // windows per operation, in the order sent
        int method;
    };
    // In the second case three screens are chosen for two windows. The shares are 1, 1 and 0, and
    // a screen with no window gets no operation, so only two are expected. The case with method 2
    // must stay last, because the list of remembered sends is never emptied between rounds.
    const Case cases[] = {{5, {0, 1}, {3, 2}, 0}, {2, {0, 1, 2}, {1, 1}, 1}, {3, {1}, {3}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windows) + " windows, method " + std::to_string(c.method));
        vms.taskWindows = c.windows;
        OpenWithPicture();
        for (int index : c.screens) {
            ui.Click(Icon(index));
            ui.Pump();
        }
        // Adding the method to the first id works only while the ids of the method buttons follow
        // one another in this order.
        ASSERT_TRUE(SetCheck(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_REPLACE + c.method), BST_CHECKED));
        ui.Pump();
        const int before = CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND);
        Press(IDC_VMS_OK);
        EXPECT_FALSE(dlg->IsWindowVisible());
        EXPECT_EQ(dlg->Picture().CurrentWallId(), -1);
        ASSERT_FALSE(vms.builds.empty());
        EXPECT_EQ(vms.builds.back().mode, 1);
        EXPECT_EQ(vms.builds.back().windowType, 2) << "all windows after the reset";
        EXPECT_EQ(vms.builds.back().method, c.method);
        const std::vector<std::string> all = Operations(before + c.shares.size());
        ASSERT_EQ(CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND), before + int(c.shares.size()));
        // The list still holds the operations of earlier rounds; this round's are the last ones.
        const std::vector<std::string> sent(all.end() - c.shares.size(), all.end());
        // Counts the windows already sent, so a window's number in the whole task is first + w.
        // For five windows over two screens the second operation starts at 3: its windows carry
        // the ids 1003 and 1004 and the channels 3 and 0.
        int first = 0;
        for (std::size_t k = 0; k < c.shares.size(); ++k) {
            CTNLVMSOperate message;
            ASSERT_TRUE(message.ParseXml(sent[k].c_str()));
            EXPECT_EQ(message.windowNum, c.shares[k]);
            // Methods 0 and 1 travel as 1 and 2, while method 2 travels as 1, just like method 0.
            // What sets method 2 apart is that the host is told to remember the send.
            EXPECT_EQ(message.sendType, c.method == 2 ? 1 : c.method + 1);
            // Operation k goes to the k-th chosen screen.
            const int number = c.screens[k];
            // The chosen output's flag is the number 1, while the others hold the character '0',
            // not the number 0. A comparison with a plain 0 would fail.
            for (int n = 0; n < 63; ++n)
                EXPECT_EQ(message.channelFlags[n], n == number ? 1 : '0') << n;
            for (int w = 0; w < c.shares[k]; ++w) {
                ASSERT_NE(message.windows[w], nullptr);
                XMLProtocalChannel* channel = message.windows[w]->FirstChannel();
                ASSERT_NE(channel, nullptr);
                EXPECT_EQ(channel->id, static_cast<std::uint32_t>(1000 + first + w));
                // Only method 1 puts the dialog's interval, 20 unless changed, in place of the 10
                // that came with the task.
                EXPECT_EQ(channel->timeSpan, c.method == 1 ? 20u : 10u);
                EXPECT_STREQ(channel->deviceId, DeviceOf(first + w));
                EXPECT_EQ(channel->no, (first + w) % 4);
                // A camera is titled by its own name, a recorder's channel by the channel's.
                if (first + w == 0) {
                    EXPECT_STREQ(channel->chlTitle, "Gate camera");
                } else {
                    CFLChannel* named = cache.FindDeviceChannel(cache.FindDevice("1001"), (first + w) % 4);
                    ASSERT_NE(named, nullptr);
                    EXPECT_STREQ(channel->chlTitle, named->name);
                }
            }
            first += c.shares[k];
        }
        // Nothing was remembered by the earlier rounds, so one entry here means one for this send.
        // It carries the screen chosen and the 7 that the host gave out with the build.
        EXPECT_EQ(vms.remembered.size(), c.method == 2 ? 1u : 0u);
        if (c.method == 2) {
            ASSERT_EQ(vms.remembered[0].screens.size(), 1u);
            EXPECT_EQ(vms.remembered[0].screens[0].number, 1);
            EXPECT_EQ(vms.remembered[0].kept, 7);
        }
    }
}

TEST_F(SendToVms, OkRefusesWhatCannotBeSent)
{
    OpenWithPicture();
    // No screen is chosen yet. The empty list of builds shows that the refusal comes before a task
    // is asked for.
    Press(IDC_VMS_OK);
    EXPECT_EQ(LastMessage(), L"Please select more than one screen!");
    EXPECT_TRUE(vms.builds.empty());
    ui.Click(Icon(0));
    ui.Pump();
    ASSERT_TRUE(SetCheck(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_ROUND), BST_CHECKED));
    EXPECT_EQ(ReadText(ui.Control(dlg->GetSafeHwnd(), IDC_VMS_INTERVAL)), L"20");
    SetEditText(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_INTERVAL), L"9");
    Press(IDC_VMS_OK);
    EXPECT_EQ(LastMessage(), L"The time must between 10s and 3600s!");
    EXPECT_TRUE(vms.builds.empty());
    // The upper limit itself is accepted, so the refusals that follow can only come from the
    // build's result.
    SetEditText(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_INTERVAL), L"3600");
    const std::pair<int, const wchar_t*> results[] = {{0, L"Sending to vms is defeated!"},
                                                      {-1, L"The data of vms can not be empty!"}};
    const int before = CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND);
    for (auto [result, message] : results) {
        vms.buildResult = result;
        Press(IDC_VMS_OK);
        EXPECT_EQ(LastMessage(), message);
        EXPECT_TRUE(dlg->IsWindowVisible()) << "the dialog stays";
    }
    // Waits for one operation more than before, so that a late one would still be caught.
    EXPECT_EQ(Operations(before + 1).size(), std::size_t(before)) << "nothing went out";
}

TEST_F(SendToVms, ScreensOfAnUngrantedOrOffLineServerCannotBeChosen)
{
    // Has to happen before the opening, which works out the state of the icons.
    cache.FindServer("5001")->rights.blocks[5][1] = 0;
    OpenWithPicture();
    EXPECT_TRUE(::IsWindowEnabled(Icon(0)));
    EXPECT_FALSE(::IsWindowEnabled(Icon(1)));
    EXPECT_TRUE(::IsWindowVisible(Icon(1))) << "a screen out of reach still shows";
    ui.Click(Icon(1));
    ui.Pump();
    EXPECT_FALSE(IsScreenIconSelected(Icon(1)));
    // Chosen while the server is still on line; the rest of the test follows what becomes of this
    // choice.
    ui.Click(Icon(0));
    ui.Pump();

    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Server", "5001", 0), 0);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !ServerOnline(); }, 10, 2000));
    // The test itself asks for the new states after the change has arrived, so it doesn't depend
    // on when the program would do it.
    dlg->Picture().UpdateIconStates();
    EXPECT_FALSE(::IsWindowEnabled(Icon(0)));
    std::vector<tagTvWallScreen> chosen;
    dlg->Picture().GetSelectedScreens(chosen);
    // Screen 0 is still marked as chosen, but a disabled icon is not handed out, so nothing could
    // be sent to a server that is off line.
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Server", "5001", 1), 0);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return ServerOnline(); }, 10, 2000));
    dlg->Picture().UpdateIconStates();
    EXPECT_TRUE(::IsWindowEnabled(Icon(0)));
    EXPECT_FALSE(::IsWindowEnabled(Icon(1))) << "coming back on line grants nothing more";
    // The same screen is handed out again without another click: going off line hides the choice
    // but does not drop it.
    dlg->Picture().GetSelectedScreens(chosen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].number, 0);
}

TEST_F(SendToVms, ModelsAreSavedProposedSelectedAndDeleted)
{
    OpenWithPicture();
    ui.Click(Icon(1));
    ui.Pump();
    ASSERT_TRUE(SetCheck(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_ROUND), BST_CHECKED));
    SetEditText(ui, ui.Control(dlg->GetSafeHwnd(), IDC_VMS_INTERVAL), L"45");
    Press(IDC_VMS_SAVE);
    HWND name = ui.Control(dlg->ModelDialog().GetSafeHwnd(), IDC_SAVE_VMS_NAME);
    EXPECT_TRUE(dlg->ModelDialog().IsWindowVisible());
    // The plan holds no model yet, so the first number is free.
    EXPECT_EQ(ReadText(name), L"Model1");
    EXPECT_EQ(vms.popups.back(), dlg->ModelDialog().GetSafeHwnd());
    PressButton(ui, ui.Control(dlg->ModelDialog().GetSafeHwnd(), IDC_SAVE_VMS_OK));
    ui.Pump();
    EXPECT_EQ(LastMessage(), L"Success to save this VmsXml!");
    EXPECT_EQ(vms.saves, 1);
    XMLSend* saved = vms.plan.FindSend("Model1");
    ASSERT_NE(saved, nullptr);
    // A model stores the wall's id, the window type (2, all windows), the method (1, the round
    // button), the interval and the chosen screens.
    EXPECT_EQ(saved->tvid, 7);
    EXPECT_EQ(saved->type, 2);
    EXPECT_EQ(saved->oper, 1);
    EXPECT_EQ(saved->time, 45);
    XMLServerRef* entry = saved->FirstServer();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->serverid, "5001");
    EXPECT_EQ(entry->num, 1);
    // FirstServer starts a walk that NextServer carries on. Null straight after the first entry
    // means that only the one chosen screen was stored.
    EXPECT_EQ(saved->NextServer(), nullptr);
    EXPECT_EQ(ComboSelection(dlg->ModelCombo().GetSafeHwnd()), L"Model1");

    // A model of the wall shown only changes which screens are chosen, and its options.
    dlg->Open(1);
    // Opening clears the choice, so a selection seen after the model is chosen can only come from
    // the model.
    EXPECT_FALSE(IsScreenIconSelected(Icon(1)));
    const int asked = CorvexRequestCount(site.corvex, LOGIC_CMD_TVWALL_PICTURE);
    ASSERT_TRUE(ChooseComboItem(ui, dlg->ModelCombo().GetSafeHwnd(), L"Model1"));
    ui.Pump();
    EXPECT_TRUE(IsScreenIconSelected(Icon(1)));
    EXPECT_FALSE(IsScreenIconSelected(Icon(0)));
    EXPECT_EQ(CheckState(ui.Control(dlg->GetSafeHwnd(), IDC_VMS_ROUND)), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(ReadText(ui.Control(dlg->GetSafeHwnd(), IDC_VMS_INTERVAL)), L"45");
    // The wall's picture is already on show, so loading the model must not ask for it again.
    EXPECT_EQ(PictureRequests(asked + 1), asked);

    // The first free number is proposed; a deleted model's name is free again.
    vms.plan.AddSend("Model2", 0, 0, 0, 7);
    // The last number given to AddSend is the wall's id. With Model1 and Model2 both in the plan,
    // the proposal moves on to Model3. Hiding the small dialog afterwards leaves it without
    // saving.
    Press(IDC_VMS_SAVE);
    EXPECT_EQ(ReadText(name), L"Model3");
    dlg->ModelDialog().ShowWindow(SW_HIDE);
    dlg->Open(1);
    ASSERT_TRUE(ChooseComboItem(ui, dlg->ModelCombo().GetSafeHwnd(), L"Model2"));
    // The deletion is confirmed in a message box, so the button the watcher presses decides the
    // outcome.
    Answer(IDNO);
    Press(IDC_VMS_DELETE);
    EXPECT_NE(vms.plan.FindSend("Model2"), nullptr) << "No keeps it";
    Answer(IDYES);
    Press(IDC_VMS_DELETE);
    EXPECT_EQ(vms.plan.FindSend("Model2"), nullptr);
    EXPECT_EQ(dlg->ModelCombo().GetCount(), 1);
    // No other model is selected in place of the deleted one.
    EXPECT_EQ(dlg->ModelCombo().GetCurSel(), -1);
    // Later boxes only report something, so they are answered with OK again.
    Answer(IDOK);
    Press(IDC_VMS_SAVE);
    // Only Model1 is left, so the gap at 2 is filled before a higher number is used.
    EXPECT_EQ(ReadText(name), L"Model2");
    dlg->ModelDialog().ShowWindow(SW_HIDE);

    // A model whose wall has gone cannot be loaded.
    vms.plan.AddSend("Gone", 0, 0, 0, 99);
    // Opening again fills the combo box from the plan, to which the model was added directly. None
    // of the shared walls has the id 99.
    dlg->Open(1);
    ASSERT_TRUE(ChooseComboItem(ui, dlg->ModelCombo().GetSafeHwnd(), L"Gone"));
    EXPECT_EQ(LastMessage(), L"The TvWall resideing in The Model is not exists!");

    // A failed save says so.
    vms.saveResult = -1;
    // The host now answers -1 to SaveVmsPlan, and the message has to follow that result.
    Press(IDC_VMS_SAVE);
    PressButton(ui, ui.Control(dlg->ModelDialog().GetSafeHwnd(), IDC_SAVE_VMS_OK));
    ui.Pump();
    EXPECT_EQ(LastMessage(), L"Failed to save this VmsXml!");
}

TEST_F(SendToVms, FromTheAlarmCentreSynchroTheIntervalDelAndModelsAreOff)
{
    // Mode 0 is the alarm centre's opening, mode 1 the main view's.
    OpenWithPicture(0);
    for (int control : {IDC_VMS_SYNCHRO, IDC_VMS_INTERVAL, IDC_VMS_DELETE, IDC_VMS_MODEL})
        EXPECT_FALSE(::IsWindowEnabled(ui.Control(dlg->GetSafeHwnd(), control))) << control;
    EXPECT_EQ(CheckState(ui.Control(dlg->GetSafeHwnd(), IDC_VMS_ALL_WND)), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(CheckState(ui.Control(dlg->GetSafeHwnd(), IDC_VMS_REPLACE)), static_cast<UINT>(BST_CHECKED));
    ui.Click(Icon(0));
    ui.Pump();
    Press(IDC_VMS_OK);
    ASSERT_EQ(vms.builds.size(), 1u);
    // The task was asked of BuildAlarmCentreTask, not of the main view's function.
    EXPECT_EQ(vms.builds[0].mode, 0);
    // The main view's opening gives them back.
    dlg->Open(1);
    for (int control : {IDC_VMS_SYNCHRO, IDC_VMS_DELETE, IDC_VMS_MODEL})
        EXPECT_TRUE(::IsWindowEnabled(ui.Control(dlg->GetSafeHwnd(), control))) << control;
}

TEST_F(SendToVms, TheSiteCopiesAWallPictureFromItsVmsFolderOnlyIntoAVmsFolder)
{
    // Only the site has the picture at this point. The dialog's own folder lacks it, which is what
    // makes the opening send a request.
    std::filesystem::create_directories(site.folder / "vms");
    WriteBitmap((site.folder / "vms" / "wall7.bmp").string(), 80, 20);
    dlg->Open(1);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_PICTURE));
    const LogicCommand answer = site.Last(LOGIC_CMD_TVWALL_PICTURE);
    // In the answer, kind is the wall's id and value the result, 0 for a copy made.
    // OnPictureDownloaded takes the same two values.
    EXPECT_EQ(answer.kind, 7);
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(answer.part1, kTvWallPictureKind);
    EXPECT_TRUE(std::filesystem::exists(PicturePath("wall7.bmp")));

    // A destination outside a "vms" folder or under another name, or a picture the site lacks.
    const std::string elsewhere = vms.folder.Path("wall7.bmp");
    // The right folder but not the source's file name. The cases keep references to these strings,
    // which live until the end of the test.
    const std::string renamed = PicturePath("other.bmp");
    struct Case {
        const char* source;
        const std::string& destination;
    };
    const Case cases[] = {{"//wall7.bmp|//wall7.bmp", elsewhere},
                          {"//wall7.bmp|//wall7.bmp", renamed},
                          {"//lobby.bmp|//lobby.bmp", renamed}};
    for (const Case& c : cases) {
        // Without this the wait below would be met at once by the answer of the round before.
        site.ClearEvents();
        LogicCommand request = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
        request.kind = 9;
        request.part1 = kTvWallPictureKind;
        CopyFixedText(request.deviceId, sizeof request.deviceId, c.source);
        CopyFixedText(request.secondText, 256, c.destination.c_str());
        site.corvex->PostCommand(&request);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_PICTURE));
        EXPECT_EQ(site.Last(LOGIC_CMD_TVWALL_PICTURE).value, -1) << c.destination;
        // A refusal must leave no file behind, besides answering -1.
        EXPECT_FALSE(std::filesystem::exists(NativePath(c.destination.c_str()))) << c.destination;
    }
}

TEST_F(SendToVms, TheSiteReportsItsWallAndSendsItsPictureForTheDialog)
{
    // Here the walls, the picture and the send all pass through the site itself; the walls that
    // SetUp put in serve only until the reply is parsed.
    EXPECT_GE(site.Count(LOGIC_CMD_TVWALL_CHANGED), 1) << "the login announces the walls";
    const LogicCommand request = MakeLogicCommand(LOGIC_CMD_TVWALL_DATA);
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_DATA));
    LogicCommand reply = site.Last(LOGIC_CMD_TVWALL_DATA);
    ASSERT_EQ(reply.value, 0);
    // Taking the part makes the test the owner of the text, which is why it is freed with
    // DeleteMemory once parsed. The parse is checked with EXPECT, so a failure there still reaches
    // that line.
    void* text = TakeHeapPart(reply.part1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ParseTvWallText(static_cast<const char*>(text), SharedTvWalls()), 0);
    DeleteMemory(text);
    // Walls 7 and 8 from SetUp are gone: parsing replaces the whole map instead of adding to it.
    ASSERT_EQ(SharedTvWalls().size(), 1u);
    const tagTvWallRecord& wall = SharedTvWalls().at(1);
    EXPECT_EQ(wall.name, "Control room wall");
    EXPECT_EQ(wall.picture, "controlroom.bmp");
    ASSERT_EQ(wall.screens.size(), 2u);
    EXPECT_STREQ(wall.screens[1].serverId, "5001");
    EXPECT_EQ(wall.screens[1].number, 1);
    EXPECT_EQ(wall.screens[1].x, 640);

    std::filesystem::create_directories(site.folder / "vms");
    // The picture the build draws, or a plain one where the program folder has none.
    const std::filesystem::path drawn = std::filesystem::path(VELA_PROGRAM_DIR) / "admin" / "vms" / "controlroom.bmp";
    // The folder on the site's side must be filled before the dialog opens, since the opening
    // sends the request.
    if (std::filesystem::exists(drawn))
        std::filesystem::copy_file(drawn, site.folder / "vms" / "controlroom.bmp");
    else
        WriteBitmap((site.folder / "vms" / "controlroom.bmp").string(), 1200, 600);
    // Earlier events are dropped, so the wait below can only end with the answer to this opening.
    site.ClearEvents();
    dlg->Open(1);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_PICTURE));
    const LogicCommand answer = site.Last(LOGIC_CMD_TVWALL_PICTURE);
    // The test passes the answer on by hand; the fake host does not route the site's events to the
    // dialog.
    dlg->Picture().OnPictureDownloaded(answer.kind, answer.value);
    ASSERT_EQ(dlg->Picture().CurrentWallId(), 1);
    for (const tagTvWallScreen& screen : dlg->Picture().Walls().at(1).screens)
        EXPECT_TRUE(::IsWindowEnabled(screen.icon)) << "the administrator may use both outputs";
    ui.Click(dlg->Picture().Walls().at(1).screens[1].icon);
    ui.Pump();
    Shot("send-to-vms-site.png");
    // What an earlier send left on the simulated outputs would be mistaken for this one's windows.
    // They are cleared again at the end for the same reason.
    OrbinetClearScreens();
    const int before = CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND);
    Press(IDC_VMS_OK);
    const std::vector<std::string> sent = Operations(before + 1);
    ASSERT_EQ(CorvexRequestCount(site.corvex, LOGIC_CMD_VMS_SEND), before + 1);
    CTNLVMSOperate message;
    ASSERT_TRUE(message.ParseXml(sent.back().c_str()));
    EXPECT_EQ(message.channelFlags[1], 1);
    // A single chosen screen takes all five windows of the host's default task in one operation.
    EXPECT_EQ(message.windowNum, 5);
    // The server's output 1 shows the five windows, the gate camera first.
    const std::vector<OrbinetScreenWindow> shown = OrbinetScreenWindows("5001", 1);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].channels, std::vector<std::string>{"Gate camera"});
    EXPECT_TRUE(OrbinetScreenWindows("5001", 0).empty()) << "output 0 was not chosen";
    OrbinetClearScreens();
}

TEST(SendToVmsRights, TheOperatorMayUseOneOutputOfTheWallServerAndTheAdministratorBoth)
{
    const std::pair<const char*, std::vector<bool>> cases[] = {{"admin", {true, true}}, {"operator", {true, false}}};
    for (const auto& [user, granted] : cases) {
        SCOPED_TRACE(user);
        // Each user gets a fresh site. The cache points to the source, and the source to the
        // site's corvex, so this order of declaration destroys them from the user to the used.
        SiteFixture site;
        ASSERT_TRUE(site.LoginAndConnect(user, user));
        CorvexOrganizationSource source{site.corvex};
        COrganizationCache cache{&source};
        cache.Rebuild();
        CFLServer* server = cache.FindServer("5001");
        ASSERT_NE(server, nullptr);
        EXPECT_NE(server->rights.Flag(10), 0);
        // Output 0 is open to both users; output 1 tells them apart.
        for (std::size_t output = 0; output < granted.size(); ++output)
            EXPECT_EQ(server->rights.IsChannelGranted(6, static_cast<int>(output)), granted[output]) << output;
    }
}

// With the program's skin pictures the dialog wears its skin: its push buttons become skinned
// buttons with their ids and texts (the other tests press them), and its texts take the
// background's colour under them. Without the pictures it keeps its plain buttons.
// Each label shows whole beside its combo box, in short words and long: the model's combo box
// once lay over the last letters of "Model". Beside short words the wall's name has the room up
// to the groups' edge.
TEST_F(SendToVms, EachLabelShowsWholeBesideItsComboBox)
{
    for (auto [words, wholeWallName] : {std::pair{L"Model", true}, {L"Modello da inviare", false}}) {
        SCOPED_TRACE(WideToUtf8(words));
        // The words are set before the opening, so the dialog is opened and painted with them in
        // place.
        dlg->SetDlgItemText(IDC_VMS_MODEL_LABEL, words);
        dlg->SetDlgItemText(IDC_VMS_WALL_LABEL, words);
        OpenWithPicture();
        // The recorder has to exist before the forced redraw, which paints the dialog and its
        // children at once.
        TextRecorder texts;
        RedrawWindow(dlg->GetSafeHwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        const std::vector<SeenText> seen = texts.Take();
        // Finds the text only where it was drawn in full on that very control. The pointer leads
        // into the list of seen texts, which outlives its use here.
        auto drawnOn = [&](int id, const std::wstring& text) -> const SeenText* {
            HWND control = ui.Control(dlg->GetSafeHwnd(), id);
            for (const SeenText& one : seen)
                if (one.window == control && one.text == text)
                    return &one;
            return nullptr;
        };
        for (auto [label, combo] :
             {std::pair{IDC_VMS_MODEL_LABEL, IDC_VMS_MODEL}, {IDC_VMS_WALL_LABEL, IDC_VMS_WALL}}) {
            const SeenText* text = drawnOn(label, words);
            ASSERT_NE(text, nullptr) << label;
            ASSERT_TRUE(text->placed);
            EXPECT_FALSE(text->Cut()) << label;
            RECT box{};
            GetWindowRect(ui.Control(dlg->GetSafeHwnd(), combo), &box);
            // Both edges are compared in the screen coordinates that GetWindowRect gives; touching
            // is allowed, overlapping is not.
            EXPECT_LE(text->box.right, box.left) << "label " << label << " under combo box " << combo;
        }
        const SeenText* wall = drawnOn(IDC_VMS_WALL, L"Control room wall");
        ASSERT_NE(wall, nullptr);
        // Beside the long words the wall's name may be shortened to fit, so nothing is asked of it
        // then.
        if (wholeWallName) {
            EXPECT_FALSE(wall->shortened);
        }
    }
}

TEST_F(SendToVms, TheDialogWearsItsSkinWhenThePicturesAreThere)
{
    ASSERT_TRUE(dlg->Skinned());
    for (auto [id, text] : {std::pair{IDC_VMS_SAVE, L"Save"},
                            {IDC_VMS_DELETE, L"Del"},
                            {IDC_VMS_OK, L"OK"},
                            {IDC_VMS_CANCEL, L"Cancel"}}) {
        // FromHandlePermanent returns only an object already attached to the window and never
        // makes a temporary one, so null would mean that the button was not replaced.
        auto* button = dynamic_cast<CxSkinButton*>(CWnd::FromHandlePermanent(ui.Control(dlg->GetSafeHwnd(), id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << id;
        EXPECT_EQ(std::wstring(button->Caption().GetString()), text);
    }
    // Opened, the group frames stand on the panel, the model row on the band under the line.
    OpenWithPicture();
    HDC dc = ::GetDC(dlg->GetSafeHwnd());
    // Asks the dialog as Windows does when a label is about to paint: it sets the background
    // colour on the device context it is given, and that colour is read back.
    const auto face = [&](int id) {
        ::SendMessageW(dlg->GetSafeHwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(ui.Control(dlg->GetSafeHwnd(), id)));
        return ::GetBkColor(dc);
    };
    const COLORREF group = face(IDC_VMS_TYPE_GROUP);
    const COLORREF otherGroup = face(IDC_VMS_METHOD_GROUP);
    const COLORREF band = face(IDC_VMS_MODEL_LABEL);
    ::ReleaseDC(dlg->GetSafeHwnd(), dc);
    EXPECT_EQ(otherGroup, group);
    EXPECT_NE(group, band);
    // The plain dialog colour would mean that the labels ignore the picture beneath them.
    EXPECT_NE(group, ::GetSysColor(COLOR_3DFACE));

    // With empty services installed there are no pictures to be had. The dialog from SetUp already
    // has its skin, so a second one has to be created to see the effect.
    InstallSkinServices(SkinServices{});
    CSendtoVMSDlg plain(vms);
    ASSERT_TRUE(plain.Create(nullptr));
    EXPECT_FALSE(plain.Skinned());
    // A plain button is only a dialog control without an attached object, hence the null.
    EXPECT_EQ(CWnd::FromHandlePermanent(ui.Control(plain.GetSafeHwnd(), IDC_VMS_OK)), nullptr);
    EXPECT_EQ(::GetWindowLongW(ui.Control(plain.GetSafeHwnd(), IDC_VMS_OK), GWL_STYLE) & BS_TYPEMASK,
              static_cast<LONG>(BS_PUSHBUTTON));
}
