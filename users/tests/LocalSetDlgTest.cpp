/*
 * Drives the local settings dialog through its real controls against a LocalSetTestHost and checks
 * the three places where a save leaves its mark: the host's settings, its list of recorded calls
 * and the record in the database. The fixture's helpers open the dialog, choose a page, type and
 * press buttons, pumping messages so that the effects have arrived before they are checked.
 * Settings placed in the host before Open() are what the controls show, so each test prepares the
 * host first. Validation, layout, defaults, folder and colour choosers and a failing store each
 * have their own tests.
 */
#include "users/LocalSetDlg.h"

#include "LocalSetTestHost.h"

#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/CommonDialogs.h"
#include "win/Controls.h"
#include "win/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace vela::automation;

namespace {

// The dialog of an operator with one monitor and the serial ports COM1 and COM2. Its pictures
// (local-set-record.png, local-set-system.png, local-set-screen.png, local-set-about.png and
// local-set-color.png with the colour chooser) come from one command:
//   VELA_SCREENSHOT_DIR=<folder> build/test/tests/users_tests --gtest_filter='LocalSetDlgTest.*'
class LocalSetDlgTest : public ::testing::Test {
protected:
    // Message boxes are answered with OK automatically, since a modal box would otherwise hold up
    // the test while it waits for a user.
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenDatabase());
        ui.AnswerMessageBoxes(IDOK);
    }
    // Destroys the window while the UI session and the host still exist, also when a failed
    // assertion ended the test early.
    void TearDown() override
    {
        if (dialog.GetSafeHwnd() != nullptr)
            dialog.DestroyWindow();
    }
    // Can be called again after a save or cancel has hidden the dialog; the controls are then
    // filled from the host's settings anew.
    void Open()
    {
        dialog.Open(nullptr, RECT{0, 0, 1024, 768});
        ui.Pump();
    }
    HWND Control(int id) { return ui.Control(dialog.GetSafeHwnd(), id); }
    // The assertion returns only from this helper, so a test goes on after a failed page change,
    // with the failure recorded.
    void Page(int page)
    {
        ASSERT_TRUE(SelectTab(ui, Control(IDC_LOCAL_TAB), page));
        ui.Pump();
    }
    // The page is chosen first, so the control is reached the way an operator would reach it.
    void Type(int page, int id, const std::wstring& text)
    {
        Page(page);
        SetEditText(ui, Control(id), text);
    }
    void Save()
    {
        PressButton(ui, Control(IDC_LOCAL_SAVE));
        ui.Pump();
    }
    // Gives an empty text before the first message box, because back() must not be called on an
    // empty list.
    std::wstring LastMessage() const
    {
        return ui.MessageBoxes().empty() ? std::wstring() : ui.MessageBoxes().back().text;
    }
    // The serial lists are hidden from the operator: only a program reaches them.
    void HideAndSelect(int id, const wchar_t* text)
    {
        ASSERT_FALSE(IsWindowVisible(Control(id)));
        // The start index of -1 searches from the first entry. The message matches by prefix, so
        // the text must be long enough to single out one entry.
        SendMessageW(Control(id), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    }
    // False when no record has been saved yet, which the test of the Return button relies on.
    bool Stored(tagLocalConfig& record) { return vela_SQLite_SelectLocalConfigData(host.database, &record) == 1; }
    std::vector<std::wstring> ListTexts(int id)
    {
        std::vector<std::wstring> texts;
        HWND list = Control(id);
        const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so the lists read here must hold texts shorter
            // than 64 characters.
            wchar_t text[64] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    void Screenshot(HWND window, const char* name)
    {
        // Without the variable nothing is drawn, so ordinary runs do not depend on a picture
        // folder.
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/" + name));
        }
    }
    // Gives the control's top left corner relative to the dialog's client area, so the expected
    // positions hold wherever the window stands on the screen.
    POINT Place(int id)
    {
        RECT rect{};
        GetWindowRect(Control(id), &rect);
        POINT point{rect.left, rect.top};
        ScreenToClient(dialog.GetSafeHwnd(), &point);
        return point;
    }

    // The dialog keeps working with this host, so the host is declared first: members are
    // destroyed in reverse order, which ends the dialog before it.
    LocalSetTestHost host;
    CLocalSetDlg dialog{host};
    Session ui;
};

}  // namespace

// All cases share one host and one dialog. Values from a passing case stay in the settings for the
// next, while a refused text is gone once Open() fills the controls again.
TEST_F(LocalSetDlgTest, EachCheckStopsTheSaveWithItsMessageAndFocus)
{
    const std::wstring tooLong(256, L'a');
    struct Case {
        int page;
        int id;
        std::wstring text;
        const wchar_t* message;  // null: the save passes
    };
    // The cases sit on the edges of each range: 60 minutes of playback pass and 61 do not, and a
    // folder of 255 characters passes while 257 fail. 4294967306 is 2^32 + 10 and would turn into
    // 10 if it wrapped to 32 bits, so it must be refused. A leading space, a sign or a decimal
    // point is refused as well. The 255 Chinese characters take 3 bytes each in UTF-8, 765 in all,
    // against a field of 512.
    const Case cases[] = {
        {0, IDC_LOCAL_RECORD_PATH, L"", L"Record Save Path can't be empty!"},
        {0, IDC_LOCAL_PICTURE_PATH, L"", L"Save PIC Path can't be empty!"},
        {0, IDC_LOCAL_TALK_PATH, L"", L"Save Talk Path can't be empty!"},
        {0, IDC_LOCAL_DOWNLOAD_PATH, L"", L"Save Download Path can't be empty!"},
        {0, IDC_LOCAL_RECORD_PATH, L"/" + tooLong, L"Save path is too long, please sure that is less than 255 char!"},
        // 255 characters that take more bytes than the record's folder field holds.
        {0, IDC_LOCAL_TALK_PATH, std::wstring(255, L'\x4E2D'),
         L"Save path is too long, please sure that is less than 255 char!"},
        {0, IDC_LOCAL_PICTURE_PATH, L"/" + std::wstring(254, L'p'), nullptr},
        {3, IDC_LOCAL_PLAYBACK_BEFORE, L"0", L"Pleace write int for playback!"},
        {3, IDC_LOCAL_PLAYBACK_BEFORE, L"61", L"Pleace write int for playback!"},
        {3, IDC_LOCAL_PLAYBACK_BEFORE, L"1.5", L"Pleace write int for playback!"},
        {3, IDC_LOCAL_PLAYBACK_BEFORE, L"", L"Pleace write int for playback!"},
        {3, IDC_LOCAL_PLAYBACK_BEFORE, L"60", nullptr},
        {3, IDC_LOCAL_INTERVAL, L"", L"Pleace write int for Interval!"},
        {3, IDC_LOCAL_INTERVAL, L"4294967306", L"Pleace write int for Interval!"},
        {3, IDC_LOCAL_BOUND, L" 5", L"Pleace write int for Bound!"},
        {0, IDC_LOCAL_RECORD_TIME, L"-5", L"Pleace write the time between 10m and 120m!"},
        {0, IDC_LOCAL_RECORD_TIME, L"9", L"Pleace write the time between 10m and 120m!"},
        {0, IDC_LOCAL_RECORD_TIME, L"121", L"Pleace write the time between 10m and 120m!"},
        {0, IDC_LOCAL_RECORD_TIME, L"", L"Pleace write the time between 10m and 120m!"},
        {0, IDC_LOCAL_RECORD_TIME, L"10", nullptr},
        {0, IDC_LOCAL_RECORD_TIME, L"120", nullptr},
        {1, IDC_LOCAL_LOG_COUNT, L"499", L"Pleace write lognum between 500 and 50000!"},
        {1, IDC_LOCAL_LOG_COUNT, L"50001", L"Pleace write lognum between 500 and 50000!"},
        {2, IDC_LOCAL_TREE_LEVEL, L"10", L"Pleace write TreeLevel between 0 and 9!"},
        {2, IDC_LOCAL_TREE_LEVEL, L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " text \"" << WideToUtf8(c.text) << "\"");
        host.calls.clear();
        Open();
        // The session keeps the boxes of earlier cases, so only the growth since this point
        // belongs to the current one.
        const std::size_t boxes = ui.MessageBoxes().size();
        Type(c.page, c.id, c.text);
        Save();
        if (c.message == nullptr) {
            EXPECT_EQ(ui.MessageBoxes().size(), boxes) << WideToUtf8(LastMessage());
            EXPECT_FALSE(dialog.IsWindowVisible());
            // A passing save reaches the running program, so at least one call must be recorded.
            EXPECT_FALSE(host.calls.empty());
            continue;
        }
        // Stops here if no box appeared, as the next checks read the last one.
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(GetFocus(), Control(c.id));
        // A refused save must not have applied part of the settings: the checks come before the
        // first call on the host.
        EXPECT_TRUE(host.calls.empty());
    }
    // The empty tree level was the last save: it is stored as 0.
    tagLocalConfig record;
    ASSERT_TRUE(Stored(record));
    EXPECT_EQ(record.treeLevel, 0);
    // The settings keep the empty text as typed; the 0 appears only in the record.
    EXPECT_EQ(host.settings.treeLevel, L"");
}

// "12ab" is not a number, and the selection from 0 to 4 spans all four characters, so the next key
// typed replaces the whole text.
TEST_F(LocalSetDlgTest, ANumberFieldThatFailsLateHasItsTextSelected)
{
    Open();
    Type(1, IDC_LOCAL_LOG_COUNT, L"12ab");
    Save();
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Control(IDC_LOCAL_LOG_COUNT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
}

// The lists depend on the host, so their contents are checked together with the chosen entry. The
// split list ends at maxScreen, here 16. With one monitor the playback list offers only Screen1
// beside NotConfig, and the port is found by its number: 3 selects COM3 although it is the second
// entry.
TEST_F(LocalSetDlgTest, PagesListWhatTheWorkstationOffers)
{
    host.settings.maxScreen = L"16";
    host.settings.monitors[1] = 2;
    host.settings.serial[0] = 3;
    host.ports = {1, 3};
    host.tasks = {{4, L"Night"}, {9, L"Day"}};
    host.settings.autoTaskIndex = 9;
    host.settings.autoTaskName = L"Day";
    host.settings.startSplitCount = L"16";
    Open();
    EXPECT_EQ(ListTexts(IDC_LOCAL_START_SCREEN),
              (std::vector<std::wstring>{L"1", L"4", L"6", L"8", L"9", L"10", L"13", L"16"}));
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_START_SCREEN)), L"16");
    EXPECT_EQ(ListTexts(IDC_LOCAL_PLAYBACK_PAGE), (std::vector<std::wstring>{L"NotConfig", L"Screen1"}));
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_PLAYBACK_PAGE)), L"NotConfig");
    EXPECT_EQ(ListTexts(IDC_LOCAL_SERIAL_PORT), (std::vector<std::wstring>{L"COM1", L"COM3"}));
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_SERIAL_PORT)), L"COM3");
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_AUTO_TASK)), L"Day");
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_PROTOCOL_NOW)), L"Now:TCP");
    // A default folder is shown with a marker around it, while a save stores the plain path, so
    // the text of this edit is not the value that ends up in the record.
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_RECORD_PATH)), L"DefaulPath(" + host.ProgramFolder() + L"Record)");
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_VERSION)), L"Client_V1.33.T.20140321");

    // A maximum of 0 or 100 does not shorten the list: all 13 split counts are offered instead.
    for (const wchar_t* maximum : {L"0", L"100"}) {
        host.settings.maxScreen = maximum;
        dialog.LoadSettings();
        EXPECT_EQ(ListTexts(IDC_LOCAL_START_SCREEN).size(), 13u);
    }

    // The host still fills in its port numbers in this case, so the dialog has to go by the
    // returned false and not by the list.
    host.hasPortObject = false;
    dialog.LoadSettings();
    EXPECT_TRUE(ListTexts(IDC_LOCAL_SERIAL_PORT).empty());
}

// Port 5 is not among the host's ports 1 and 2, so nothing is selected. Saving must not take the
// empty selection for a new choice: the stored 5 survives, and since nothing changed the port is
// not reopened even though the keyboard is in use.
TEST_F(LocalSetDlgTest, AStoredPortThatIsNotFoundIsKeptAndTheKeyboardLeftAlone)
{
    host.settings.serial[0] = 5;
    host.settings.board = 1;
    Open();
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_SERIAL_PORT)), L"");
    Save();
    tagLocalConfig record;
    ASSERT_TRUE(Stored(record));
    EXPECT_EQ(record.serial[0], 5);
    EXPECT_FALSE(host.CalledStartingWith("board"));
}

TEST_F(LocalSetDlgTest, SerialListsAreHiddenOnEveryPage)
{
    Open();
    for (int page = 0; page < 6; ++page) {
        Page(page);
        // Relies on the identifiers from the port list to the stop bits list being consecutive.
        for (int id = IDC_LOCAL_SERIAL_PORT; id <= IDC_LOCAL_SERIAL_STOP_BITS; ++id)
            EXPECT_FALSE(IsWindowVisible(Control(id))) << "page " << page;
    }
}

// Positions are exact client coordinates. Labels and edits of a row differ by 3 in height, 61
// against 58, and the columns start at 10 and 150. Open() shows page 0, so the first checks need
// no page change.
TEST_F(LocalSetDlgTest, PagesPlaceTheirRowsAndHideTheOthers)
{
    Open();
    Screenshot(dialog.GetSafeHwnd(), "local-set-record.png");
    EXPECT_EQ(Place(IDC_LOCAL_RECORD_LABEL).x, 10);
    EXPECT_EQ(Place(IDC_LOCAL_RECORD_LABEL).y, 61);
    EXPECT_EQ(Place(IDC_LOCAL_DOWNLOAD_LABEL).y, 101);
    EXPECT_EQ(Place(IDC_LOCAL_RECORD_PATH).x, 150);
    EXPECT_EQ(Place(IDC_LOCAL_RECORD_PATH).y, 58);
    RECT edit{};
    GetWindowRect(Control(IDC_LOCAL_RECORD_PATH), &edit);
    // The browse button follows the edit with a gap of 10, whatever width the edit has been given.
    EXPECT_EQ(Place(IDC_LOCAL_RECORD_BROWSE).x, 150 + (edit.right - edit.left) + 10);
    EXPECT_FALSE(IsWindowVisible(Control(IDC_LOCAL_OSD_BACK)));

    Page(4);
    Screenshot(dialog.GetSafeHwnd(), "local-set-screen.png");
    EXPECT_FALSE(IsWindowVisible(Control(IDC_LOCAL_RECORD_PATH)));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_LOCAL_OSD_BACK)));
    EXPECT_EQ(Place(IDC_LOCAL_OSD_TEXT_LABEL).y, 111);
    // The caption positions as wide as their words: the last goes on below the first four, within
    // the dialog, instead of past its edge.
    EXPECT_EQ(Place(IDC_LOCAL_OSD_POSITION + 3).y, 161 + 50 - 3);
    EXPECT_EQ(Place(IDC_LOCAL_OSD_POSITION + 4).y, 161 + 50 - 3 + 25);
    EXPECT_EQ(Place(IDC_LOCAL_OSD_POSITION + 4).x, 150);
    RECT client{};
    GetClientRect(dialog.GetSafeHwnd(), &client);
    // The five position buttons have consecutive identifiers, and the right edge of each must stay
    // inside the client area.
    for (int id = IDC_LOCAL_OSD_POSITION; id <= IDC_LOCAL_OSD_POSITION + 4; ++id) {
        RECT box{};
        GetWindowRect(Control(id), &box);
        EXPECT_LE(Place(id).x + (box.right - box.left), client.right) << id;
    }
    EXPECT_TRUE(IsWindowVisible(Control(IDC_LOCAL_SAVE)));
    Page(2);
    Screenshot(dialog.GetSafeHwnd(), "local-set-system.png");
    // The page lists' second line starts under the first control of the row above.
    EXPECT_EQ(Place(IDC_LOCAL_MAP_PAGE_LABEL).x, 150);
    Page(5);
    Screenshot(dialog.GetSafeHwnd(), "local-set-about.png");
    EXPECT_TRUE(IsWindowVisible(Control(IDC_LOCAL_VERSION)));
}

// Changes settings on several pages before a single save, which shows that values survive a change
// of page. The host's language is 2 at first, so choosing Italian counts as a change.
TEST_F(LocalSetDlgTest, SaveAppliesEverySettingAndStoresTheRecord)
{
    host.settings.board = 1;
    Open();
    Type(0, IDC_LOCAL_RECORD_PATH, L"/srv/rec");
    Page(1);
    SetCheck(ui, Control(IDC_LOCAL_FULL_SHOW), BST_UNCHECKED);
    ASSERT_TRUE(ChooseComboItem(ui, Control(IDC_LOCAL_PROTOCOL), L"UDP"));
    Page(2);
    SetCheck(ui, Control(IDC_LOCAL_START_UP), BST_CHECKED);
    Type(3, IDC_LOCAL_INTERVAL, L"12");
    SetEditText(ui, Control(IDC_LOCAL_BOUND), L"5");
    SetCheck(ui, Control(IDC_LOCAL_STATE_RECORD + 1), BST_UNCHECKED);
    ASSERT_TRUE(ChooseComboItem(ui, Control(IDC_LOCAL_LANGUAGE), L"Italian"));
    Page(4);
    ui.Click(Control(IDC_LOCAL_OSD_POSITION + 2));
    // The size box is on at the start, so this click turns it off and the text size becomes 0.
    ui.Click(Control(IDC_LOCAL_OSD_SIZE));
    HideAndSelect(IDC_LOCAL_SERIAL_BAUD, L"19200");
    Save();

    // The whole list is compared, so a missing, extra or reordered call fails. Clearing the full
    // show box gives 1 here and in the record, not 0. The board call appears because the keyboard
    // is in use and the baud rate has changed.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"transport 1", "BootWarden -i", "names 1", "full 1", "418 12 5",
                                        "state 1 0 1 1 1", "osd 0 2 0 323232 ffffff", "board 1 19200 0 8 0"}));
    EXPECT_EQ(LastMessage(), L"You must restart software for changing the language!");
    EXPECT_FALSE(dialog.IsWindowVisible());

    tagLocalConfig record;
    ASSERT_TRUE(Stored(record));
    EXPECT_STREQ(record.recordPath, "/srv/rec");
    // This folder was left at its default, and the record receives the real path without the
    // marker shown in the edit.
    EXPECT_EQ(CString(record.picturePath), host.Folder() + L"PIC");
    EXPECT_EQ(record.mapFullShow, 1);
    EXPECT_EQ(record.transportMode, 1);
    EXPECT_EQ(record.readOnly, 1);
    EXPECT_EQ(record.stateSwitches[1], 0);
    EXPECT_EQ(record.osdPosition, 2);
    EXPECT_EQ(record.osdTextSize, 0);
    EXPECT_EQ(record.serial[1], 19200);
    EXPECT_EQ(host.settings.recordPath, L"/srv/rec");
    EXPECT_EQ(host.settings.transportMode, L"1");

    wchar_t value[64] = {};
    // A file name without a folder is looked up in the profile folder, which the host has moved
    // into its temporary folder.
    GetPrivateProfileStringW(L"Startup", L"path", L"", value, 64, L"ssconfig.ini");
    EXPECT_STREQ(value, L"OVS200");
    GetPrivateProfileStringW(L"Interface", L"Solution", L"", value, 64, host.Folder() + L"VSoft_Config.ini");
    EXPECT_STREQ(value, L"3");

    // A second save with nothing changed runs the start-up program again but leaves the
    // keyboard's port alone; the language in use asks for no restart.
    host.calls.clear();
    // Reports the language just written as Solution, as if the program had been restarted with it.
    host.languageId = 3;
    const std::size_t boxes = ui.MessageBoxes().size();
    Open();
    Save();
    EXPECT_TRUE(host.Called("BootWarden -i"));
    EXPECT_FALSE(host.CalledStartingWith("board"));
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);
}

// With board at 0 the new baud rate is still kept in the settings, but no port is opened. The
// start-up box is left unchecked, so the program is called with -u.
TEST_F(LocalSetDlgTest, TheKeyboardIsReopenedOnlyWhileItIsInUse)
{
    host.settings.board = 0;
    Open();
    Page(4);
    HideAndSelect(IDC_LOCAL_SERIAL_BAUD, L"4800");
    Save();
    EXPECT_FALSE(host.CalledStartingWith("board"));
    EXPECT_EQ(host.settings.serial[1], 4800);
    EXPECT_TRUE(host.Called("BootWarden -u"));
}

// Every value prepared here differs from its default, so each reset is visible: the log count goes
// from 900 to 3000, the baud rate from 4800 to 9600. The first round cancels after Return and must
// leave both host and database untouched; the second saves.
TEST_F(LocalSetDlgTest, ReturnFillsTheDefaultsWhichOnlySaveStores)
{
    host.settings.recordPath = L"/srv/rec";
    host.settings.logCount = 900;
    host.settings.osdBkColor = RGB(1, 2, 3);
    host.settings.stateSwitches[2] = 0;
    host.settings.serial[1] = 4800;
    host.settings.readOnly = L"1";
    Open();
    PressButton(ui, Control(IDC_LOCAL_RETURN));
    PressButton(ui, Control(IDC_LOCAL_CANCEL));
    ui.Pump();
    EXPECT_FALSE(dialog.IsWindowVisible());
    tagLocalConfig record;
    EXPECT_FALSE(Stored(record));
    EXPECT_EQ(host.settings.recordPath, L"/srv/rec");

    Open();
    // The controls come from the settings again, not from the defaults that the cancelled round
    // had left in them.
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_RECORD_PATH)), L"/srv/rec");
    PressButton(ui, Control(IDC_LOCAL_RETURN));
    Save();
    ASSERT_TRUE(Stored(record));
    EXPECT_EQ(CString(record.recordPath), host.Folder() + L"Record");
    EXPECT_STREQ(record.startScreen, "4");
    EXPECT_EQ(record.recordMinutes, 60);
    EXPECT_EQ(record.logCount, 3000);
    EXPECT_EQ(record.transportMode, 0);
    EXPECT_EQ(record.readOnly, 0);
    EXPECT_EQ(record.mapDeviceNames, 0);
    EXPECT_EQ(record.mapFullShow, 1);
    EXPECT_EQ(record.windowToolbar, 1);
    EXPECT_EQ(record.playbackBeforeMinutes, 10);
    EXPECT_EQ(record.stateSwitches[2], 1);
    EXPECT_EQ(record.osdTextSize, 1);
    EXPECT_EQ(record.osdPosition, 0);
    EXPECT_EQ(record.osdDisabled, 0);
    EXPECT_STREQ(record.osdBkColor, "323232");
    EXPECT_EQ(record.serial[0], 1);
    EXPECT_EQ(record.serial[1], 9600);
    EXPECT_EQ(record.serial[3], 8);
    EXPECT_EQ(record.serial[4], 0);
}

// 7 is not among the split counts on offer, so the list has no selection, and the save falls back
// to "60" instead of storing an empty text or the old 7.
TEST_F(LocalSetDlgTest, AStartScreenNotOfferedIsStoredAsSixty)
{
    host.settings.startSplitCount = L"7";
    Open();
    EXPECT_EQ(ComboSelection(Control(IDC_LOCAL_START_SCREEN)), L"");
    Save();
    tagLocalConfig record;
    ASSERT_TRUE(Stored(record));
    EXPECT_STREQ(record.startScreen, "60");
}

TEST_F(LocalSetDlgTest, DefaultAndBrowseButtonsFillTheFolderEdit)
{
    const std::filesystem::path chosen = host.folder / "chosen";
    std::filesystem::create_directories(chosen);
    Open();
    // The watcher is set before the button is pressed because the chooser has to be answered while
    // it is open.
    const int watcher = ui.WhenWindowOpens(L"Browse For Folder", [&](HWND browser) {
        SetEditText(ui, ui.Control(browser, kFileDialogName), Utf8ToWide(chosen.string()));
        ui.Click(ui.Control(browser, IDOK));
    });
    PressButton(ui, Control(IDC_LOCAL_TALK_BROWSE));
    ui.Pump();
    // Removed before the next round, since the second watcher waits for a window with the same
    // title.
    ui.RemoveWatcher(watcher);
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_TALK_PATH)), Utf8ToWide(chosen.string()));

    const int canceller =
        ui.WhenWindowOpens(L"Browse For Folder", [&](HWND browser) { ui.Click(ui.Control(browser, IDCANCEL)); });
    PressButton(ui, Control(IDC_LOCAL_TALK_BROWSE));
    ui.Pump();
    ui.RemoveWatcher(canceller);
    // Cancelling must keep the folder chosen before.
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_TALK_PATH)), Utf8ToWide(chosen.string()));

    PressButton(ui, Control(IDC_LOCAL_TALK_DEFAULT));
    EXPECT_EQ(ReadText(Control(IDC_LOCAL_TALK_PATH)), L"DefaulPath(" + host.ProgramFolder() + L"Talk)");
    Save();
    EXPECT_EQ(host.settings.talkPath, host.Folder() + L"Talk");
}

// Each round opens the chooser from a button, types the three components and ends it with the
// given answer. The watcher is removed afterwards so that it does not answer the next chooser.
TEST_F(LocalSetDlgTest, ColourChooserSetsTheOsdColours)
{
    Open();
    Page(4);
    auto choose = [&](int button, BYTE red, BYTE green, BYTE blue, int answer, bool picture) {
        const int watcher = ui.WhenWindowOpens(L"Color", [&](HWND chooser) {
            SetEditText(ui, ui.Control(chooser, kColorRed), std::to_wstring(red));
            SetEditText(ui, ui.Control(chooser, kColorGreen), std::to_wstring(green));
            SetEditText(ui, ui.Control(chooser, kColorBlue), std::to_wstring(blue));
            ui.Pump();
            if (picture)
                Screenshot(chooser, "local-set-color.png");
            ui.Click(ui.Control(chooser, answer));
        });
        PressButton(ui, Control(button));
        ui.Pump();
        ui.RemoveWatcher(watcher);
    };
    choose(IDC_LOCAL_OSD_BACK, 10, 20, 30, IDOK, true);
    EXPECT_EQ(dialog.OsdBackColor(), RGB(10, 20, 30));
    choose(IDC_LOCAL_OSD_TEXT, 0, 0, 0, IDOK, false);
    // Black is not kept as chosen: 0, 0, 0 becomes 1, 1, 1.
    EXPECT_EQ(dialog.OsdTextColor(), RGB(1, 1, 1));
    choose(IDC_LOCAL_OSD_BACK, 200, 0, 0, IDCANCEL, false);
    EXPECT_EQ(dialog.OsdBackColor(), RGB(10, 20, 30));
    Save();
    tagLocalConfig record;
    ASSERT_TRUE(Stored(record));
    // A COLORREF holds red in its lowest byte, so 10, 20, 30 reads 1e 14 0a from the top. The
    // record drops leading zeros, giving "10101", while the host's call text pads the same colour
    // to "010101".
    EXPECT_STREQ(record.osdBkColor, "1e140a");
    EXPECT_STREQ(record.osdTextColor, "10101");
    EXPECT_TRUE(host.Called("osd 1 0 0 1e140a 010101"));
}

// Without a database the save cannot store its record. The operator is told, yet the new value
// stays in the settings for the running program and the dialog closes as after a successful save.
TEST_F(LocalSetDlgTest, AFailedStoreSaysSoAndKeepsTheValuesForTheRun)
{
    vela_SQLite_DisConnect(host.database);
    // Cleared so that the dialog gets a null handle and the host does not disconnect a second
    // time.
    host.database = nullptr;
    Open();
    Type(0, IDC_LOCAL_RECORD_TIME, L"90");
    Save();
    EXPECT_EQ(LastMessage(), L"Failed to write file");
    EXPECT_EQ(host.settings.recordMinutes, L"90");
    EXPECT_FALSE(dialog.IsWindowVisible());
}
