// The configuration menu: its rights, where administration pages open, its two forms, and its
// buttons driven as a user would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ConfigDlg.h"
#include "ConfigTransfer.h"
#include "FileSizeLimit.h"
#include "CoreContext.h"
#include "FakeCorvex.h"
#include "TempFolder.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/CommonDialogs.h"
#include "platform/setvane/tests/StoreTestSupport.h"
#include "setvane/Setvane.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Time.h"
#include "users/LocalConfig.h"
#include "users/LockCode.h"

namespace {

using vela::automation::Session;

// Reads a button's caption, which is not open to outside code. Naming the member through a derived
// class satisfies the access check, and the resulting pointer to member then works on a plain
// CxSkinButton.
struct CaptionReader : CxSkinButton {
    static CString Of(CxSkinButton& button)
    {
        CString CxSkinButton::*caption = &CaptionReader::caption;
        return button.*caption;
    }
};

// Builds a rights record with the listed bytes set to 1 and the rest zero. The numbers index flags
// directly, so they must lie within it.
tagUserRights Rights(std::initializer_list<int> set)
{
    tagUserRights rights{};
    for (int byte : set)
        rights.flags[byte] = 1;
    return rights;
}

TEST(ConfigMenuRules, RightsFollowTheUserTheLevelAndTheRightsBytes)
{
    const struct {
        const char* name;
        const wchar_t* user;
        bool all;
        int level;
        tagUserRights rights;
        // The expected results, in the order the loop below compares them. Byte 22 alone gives the
        // log but not the local settings, and byte 25 alone gives import and export to "system"
        // but no pages. In these rows "system" may change its password just with all rights and a
        // level above 0, while the other users may in each row.
        bool local, log, pages, licensed, password, importExport;
    } cases[] = {
        {"admin, all rights", L"admin", true, 1, Rights({}), true, true, true, true, true, false},
        {"system at level 0", L"system", true, 0, Rights({}), true, true, true, false, false, true},
        {"system above level 0", L"system", true, 2, Rights({}), true, true, true, true, true, true},
        {"other user at level 0", L"root", true, 0, Rights({}), true, true, true, false, true, false},
        {"case matters", L"System", true, 0, Rights({}), true, true, true, false, true, false},
        {"operator, no bytes", L"operator", false, 2, Rights({}), false, false, false, false, true, false},
        {"operator, 22 and 23", L"operator", false, 2, Rights({22, 23}), true, true, false, false, true, false},
        {"operator, 24 and 25", L"operator", false, 2, Rights({24, 25}), false, false, true, false, true, false},
        {"system, byte 25", L"system", false, 2, Rights({25}), false, false, false, false, false, true},
        {"system, no byte 25", L"system", false, 2, Rights({22}), false, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Puts the row's name into a failure message, since the rows share the same checks.
        SCOPED_TRACE(c.name);
        const ConfigMenuRights r = ComputeConfigMenuRights(c.user, c.all, c.level, c.rights);
        EXPECT_EQ(r.localSetting, c.local);
        EXPECT_EQ(r.log, c.log);
        EXPECT_EQ(r.pages, c.pages);
        EXPECT_EQ(r.licensedTo, c.licensed);
        EXPECT_EQ(r.password, c.password);
        EXPECT_EQ(r.importExport, c.importExport);
    }
}

TEST(ConfigMenuRules, AdministrationPagesOpenCentredOnTheMonitorOrTheMainDialog)
{
    // A main dialog of 1024 by 768 with its corner away from the origin, so that a result which
    // forgets the offset is noticed.
    const RECT main{100, 50, 1124, 818};
    const struct {
        const char* name;
        bool full;
        RECT monitor;
        // Full screen centres a 1024 by 768 area: (1280 - 1024) / 2 = 128 across and (1024 - 768)
        // / 2 = 128 down, plus the monitor's own corner, so the second monitor gives 1280 + 128 =
        // 1408. On 1023 by 767 the difference is -1, and half of it must come out as 0, not -1.
        // The normal layout lands 25 pixels in from the main dialog's corner at (100, 50).
        POINT at;
    } cases[] = {
        {"full screen 1280 x 1024", true, {0, 0, 1280, 1024}, {128, 128}},
        {"full screen on a second monitor", true, {1280, 0, 2560, 1024}, {1408, 128}},
        {"full screen on 1024 x 768", true, {0, 0, 1024, 768}, {0, 0}},
        {"odd halves truncate toward zero", true, {0, 0, 1023, 767}, {0, 0}},
        {"normal layout on the main dialog", false, {0, 0, 1280, 1024}, {125, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT at = AdminPagePlace(c.full, c.monitor, main);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

// Withholds one bitmap and passes other names on to the program's skin. It is a plain function
// because UseSkin takes a function pointer.
HBITMAP SkinWithoutStrip(const CString& name)
{
    return name == L"Config_normal.bmp" ? nullptr : ProgramSkinBitmap(name);
}

// Hands the library's notices to the current core context. The callback delivers type, data and
// size, while the context takes size, data and type, so the arguments change places here. The last
// parameter is the pointer given at registration and is not used.
void OnSetvaneNotice(VELA_CONFIG_HANDLE handle, int type, const void* data, int size, void*)
{
    GetCoreContext()->OnSetvaneMessage(handle, size, data, type);
}

// Gives each test a core context on a fake Corvex library, a visible main window and a menu that
// is not yet created. A test opens the menu in one of its two forms with OpenEmbedded or
// OpenFloating, then drives it through the automation session.
class ConfigDlgTest : public ::testing::Test {
protected:
    ConfigDlgTest()
    {
        // Time is virtual during a test and moves by PlatformClock::Advance, so results do not
        // depend on the speed of the machine.
        PlatformClock::SetVirtual(0, 1000);
        UseSkin(&ProgramSkinBitmap);
        // A borderless popup at the origin, so its client coordinates equal screen coordinates.
        main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
    }
    ~ConfigDlgTest() override
    {
        // A test may end before the menu has a window, so the handle is checked first. The menu
        // goes before the main window that is its parent.
        if (menu.GetSafeHwnd() != nullptr)
            menu.DestroyWindow();
        main.DestroyWindow();
        // The context holds the handle but the fixture closes it, then clears it so that the
        // context keeps no closed handle. The pump that follows handles messages still queued
        // while the context and the menu object exist.
        if (context.SetvaneHandle() != nullptr)
            Vela_Config_Close(context.SetvaneHandle());
        context.SetSetvaneHandle(nullptr);
        ui.Pump();
        PlatformClock::SetReal();
    }
    // Installs a fresh set of skin services with the given bitmap lookup. Translation returns the
    // key itself, so tests can compare captions and titles with the English keys. A test that
    // wants another skin calls this before it opens the menu.
    static void UseSkin(HBITMAP (*find)(const CString&))
    {
        SkinServices services;
        services.findBitmap = find;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
    }
    // As the main working dialog places it on the "Setting" page of a 1024 x 768 window.
    void OpenEmbedded()
    {
        ASSERT_TRUE(menu.Create(&main));
        // This comes to x 842, y 158, width 167 and height 500.
        menu.MoveWindow(1024 - 182, 158, 167, 768 - 110 - 158);
        menu.Layout(0);
        menu.ShowWindow(SW_SHOW);
        ui.Pump();
    }
    void OpenFloating()
    {
        ASSERT_TRUE(menu.Create(&main));
        // The mode is set before Layout, which arranges the menu for the form it is in.
        menu.floatingMode = 1;
        menu.Layout(0);
        menu.MoveWindow(1024 - 184 - 187, 43, kConfigFloatingWidth, kConfigFloatingHeight);
        menu.ShowWindow(SW_SHOW);
        ui.Pump();
    }
    // Gives a child's rectangle in the menu's client coordinates, so the expected places hold
    // wherever the menu stands on the screen.
    CRect Place(CWnd& child)
    {
        CRect rect;
        child.GetWindowRect(&rect);
        menu.ScreenToClient(&rect);
        return rect;
    }
    // Returns the bounding box of the menu's window region, which is its visible outline.
    // GetWindowRgn copies into a region that must already exist, hence the empty one made first.
    // That copy belongs to this function and is deleted here, while the window keeps its own.
    CRect RegionBox()
    {
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        CRect box;
        if (::GetWindowRgn(menu.GetSafeHwnd(), region) != ERROR)
            ::GetRgnBox(region, &box);
        ::DeleteObject(region);
        return box;
    }
    // Saves a picture of the menu when VELA_SCREENSHOT_DIR names a folder. Without the variable it
    // does nothing, so ordinary runs write no files.
    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
            ui.Screenshot(menu.GetSafeHwnd(), std::string(folder) + "/" + name);
    }

    // The order of these members matters: the context is built on corvex and the menu on the
    // context. Destruction runs the other way, so the menu goes first and the fake library last.
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    Session ui;
    CWnd main;
    CConfigDlg menu{context};
};

TEST_F(ConfigDlgTest, EmbeddedOnA1024By768WindowTheBodyEndsAt588AndLogLeads)
{
    OpenEmbedded();
    EXPECT_EQ(RegionBox(), CRect(0, 0, 167, 588));
    // The buttons stand in rows 36 pixels apart, starting at 7. The local settings are row 1 at
    // 43, the licence button is row 5 at 7 + 5 * 36 = 187, and the pages fill rows 6 to 12 from
    // 223.
    EXPECT_EQ(Place(menu.log), CRect(12, 7, 152, 35));
    EXPECT_EQ(Place(menu.localSetting).TopLeft(), CPoint(12, 43));
    EXPECT_EQ(Place(menu.licensedTo).TopLeft(), CPoint(12, 187));
    for (int page = 0; page < 7; ++page)
        EXPECT_EQ(Place(menu.pages[page]).TopLeft(), CPoint(12, 223 + 36 * page)) << page;
    EXPECT_FALSE(menu.title.IsWindowVisible());
    EXPECT_FALSE(menu.closeButton.IsWindowVisible());

    // A taller window lengthens the body by as much.
    menu.Layout(256);
    // 588 + 256 = 844.
    EXPECT_EQ(RegionBox().bottom, 844);
    Shot("config-menu-embedded.png");
}

TEST_F(ConfigDlgTest, FloatingShowsTheTitleAndCloseAndDragsFromItsBackground)
{
    OpenFloating();
    EXPECT_EQ(RegionBox(), CRect(0, 0, kConfigFloatingWidth, kConfigFloatingHeight));
    EXPECT_TRUE(menu.title.IsWindowVisible());
    EXPECT_EQ(menu.title.text, L"Setting");
    EXPECT_TRUE(menu.closeButton.IsWindowVisible());
    // The same rows as in the embedded form, moved to start at (18, 30) to make room for the
    // title. The last page is row 12, at 30 + 12 * 36 = 462.
    EXPECT_EQ(Place(menu.log).TopLeft(), CPoint(18, 30));
    EXPECT_EQ(Place(menu.pages[6]).TopLeft(), CPoint(18, 462));
    Shot("config-menu-floating.png");

    CRect before;
    menu.GetWindowRect(&before);
    // The press lands 12 pixels below the top edge, above the first button row at 30, so it takes
    // hold of the menu and not of a button. The pointer moves by (-30, 100), and the window must
    // follow by exactly that.
    ui.Drag(CPoint(before.left + 90, before.top + 12), CPoint(before.left + 60, before.top + 112));
    ui.Pump();
    CRect after;
    menu.GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), before.TopLeft() + CPoint(-30, 100));

    CRect close;
    // Read after the drag, because the button moved with the window and the click needs screen
    // coordinates.
    menu.closeButton.GetWindowRect(&close);
    ui.Click(close.CenterPoint());
    ui.Pump();
    EXPECT_FALSE(menu.IsWindowVisible());
}

TEST_F(ConfigDlgTest, WithoutTheButtonStripTheButtonsKeepCaptionsAndCommands)
{
    // Must come before the menu is opened, so that the buttons are created under the skin that
    // lacks the strip.
    UseSkin(&SkinWithoutStrip);
    OpenFloating();
    EXPECT_EQ(CaptionReader::Of(menu.log), L"Log");
    EXPECT_EQ(CaptionReader::Of(menu.pages[0]), L"Device Config");
    EXPECT_EQ(CaptionReader::Of(menu.pages[5]), L"AlarmRecPlan Config");
    // The command identifier is what the menu receives on a click, so it has to survive the
    // missing bitmap as well.
    EXPECT_EQ(menu.pages[6].GetDlgCtrlID(), 5690);
    CRect close;
    menu.closeButton.GetWindowRect(&close);
    ui.Click(close.CenterPoint());
    ui.Pump();
    EXPECT_FALSE(menu.IsWindowVisible());
}

TEST_F(ConfigDlgTest, RightsGreyTheButtons)
{
    OpenEmbedded();
    LocalSettings settings;
    settings.userName = L"system";
    settings.userLevel = 0;
    settings.allRights = true;
    // The same case as "system at level 0" in the rules table, seen here on the real buttons.
    menu.ApplyUserRights(settings);
    EXPECT_TRUE(menu.localSetting.IsWindowEnabled());
    EXPECT_TRUE(menu.pages[3].IsWindowEnabled());
    EXPECT_FALSE(menu.licensedTo.IsWindowEnabled());
    EXPECT_FALSE(menu.modifyPassword.IsWindowEnabled()) << "\"system\" at level 0 keeps its password";
    EXPECT_TRUE(menu.importButton.IsWindowEnabled());
    EXPECT_TRUE(menu.exportButton.IsWindowEnabled());

    settings.userName = L"operator";
    settings.userLevel = 2;
    settings.allRights = false;
    settings.rights = Rights({22});
    // The second call has to work in both directions: the password button comes back on while the
    // local settings, the pages and the import go off. Rights left over from the previous user
    // would fail here.
    menu.ApplyUserRights(settings);
    EXPECT_FALSE(menu.localSetting.IsWindowEnabled());
    EXPECT_TRUE(menu.log.IsWindowEnabled());
    EXPECT_TRUE(menu.modifyPassword.IsWindowEnabled());
    for (CxSkinButton& page : menu.pages)
        EXPECT_FALSE(page.IsWindowEnabled());
    EXPECT_FALSE(menu.importButton.IsWindowEnabled());
    ui.Pump();
    Shot("config-menu-operator.png");
}

TEST_F(ConfigDlgTest, PageButtonsOpenTheirPagesAndRecordPlanPagesHoldTheFlagUntilClosed)
{
    TempAdminFolder folder;
    // The plan files are copied into the temporary folder that later becomes the library's path,
    // so the pages work on copies and not on the shipped files.
    const std::filesystem::path xml = std::filesystem::path(folder.Path()) / "xml";
    std::filesystem::create_directories(xml);
    for (const char* name : {"RecordPlan.xml", "AlarmRecordPlan.xml"})
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/xml/" + name, xml / name);
    // OnSetvaneNotice finds its target through GetCoreContext, so the flag checks below mean
    // something just if that is the fixture's context.
    ASSERT_EQ(GetCoreContext(), &context);
    OpenEmbedded();

    // No administration library: nothing opens and the flag stays down.
    menu.ShowAdminPage(4);
    EXPECT_FALSE(context.IsRecordPlanEditing());

    VELA_CONFIG_HANDLE opened = nullptr;
    ASSERT_EQ(Vela_Config_Open(&opened), 0);
    // From here on the fixture's destructor closes the handle, also when a later assertion ends
    // the test early.
    context.SetSetvaneHandle(opened);
    ASSERT_EQ(Vela_Config_SetPath(context.SetvaneHandle(), folder.Path().c_str()), 0);
    // Registered before a page opens, because the notice that arrives through this callback is
    // what lowers the editing flag.
    Vela_Config_SetMsgCallback(context.SetvaneHandle(), &OnSetvaneNotice, nullptr);

    ui.Click(menu.pages[0].GetSafeHwnd());
    ui.Pump();
    HWND administration = ui.WindowWithCaption(L"Administration");
    ASSERT_NE(administration, nullptr);
    EXPECT_FALSE(context.IsRecordPlanEditing()) << "the device page is no record-plan page";
    ::PostMessageW(administration, WM_CLOSE, 0, 0);
    // The close message was posted and not sent, so the window is still there when the call
    // returns. Messages are pumped until it has gone or the limit is reached.
    ASSERT_TRUE(ui.PumpUntil([&] { return !IsWindow(administration); }, 1000));
    PlatformClock::Advance(1000);

    // The administration window now holds the activation; the button's command is what counts.
    menu.SendMessage(WM_COMMAND, MAKEWPARAM(kConfigPageButtons[4], BN_CLICKED),
                     reinterpret_cast<LPARAM>(menu.pages[4].GetSafeHwnd()));
    ui.Pump();
    // Page 4 is a record plan page, so opening it raises the flag, unlike the device page before
    // it.
    EXPECT_TRUE(context.IsRecordPlanEditing());
    HWND page = ui.WindowWithCaption(L"Record Plan");
    ASSERT_NE(page, nullptr);
    RECT placed;
    ::GetWindowRect(page, &placed);
    EXPECT_EQ(placed.right - placed.left, 800);
    EXPECT_EQ(placed.bottom - placed.top, 600);
    ::PostMessageW(page, WM_CLOSE, 0, 0);
    ASSERT_TRUE(ui.PumpUntil([&] { return !IsWindow(page); }, 1000));
    // Handles what is still queued after the window has gone, so the flag is read once the notice
    // has been delivered.
    ui.Pump();
    EXPECT_FALSE(context.IsRecordPlanEditing()) << "the library's notice lowers it";
}

// "system" exports through the folder browser, then imports the folder again, and the program
// is told to start anew and log in with the imported login.
TEST_F(ConfigDlgTest, SystemExportsAndImportsThroughTheFolderBrowser)
{
    TempFolder program{"-program"};
    TempFolder chosen{"-chosen"};
    program.Write("VSoft_Config.ini", "[Login_Info]\r\nUserName=system\r\n");
    program.Write("admin/xml/Site.xml", "<Site/>");
    // The context's settings file and the menu's program folder are both pointed at the temporary
    // folder, so that export and import work on the same installation.
    context.SetConfigPath(program.Path() + L"VSoft_Config.ini");
    OpenEmbedded();
    menu.programFolder = program.Path();
    LocalSettings settings;
    settings.userName = L"system";
    settings.userLevel = 0;
    settings.allRights = true;
    menu.ApplyUserRights(settings);

    std::wstring folder;
    // The watcher is set up before the click, because the browser is modal and the click is not
    // finished until someone answers it. It captures folder by reference and so follows later
    // changes: while folder is empty it cancels, afterwards it types the path and confirms.
    const int browser = ui.WhenWindowOpens(L"Browse For Folder", [&](HWND dialog) {
        if (folder.empty()) {
            ui.Click(ui.Control(dialog, IDCANCEL));
            return;
        }
        vela::automation::SetEditText(ui, ui.Control(dialog, kFileDialogName), folder);
        ui.Click(ui.Control(dialog, IDOK));
    });
    // Message boxes are confirmed and recorded. The record grows through the whole test, so the
    // sizes checked below are running totals.
    ui.AnswerMessageBoxes(IDOK);

    ui.Click(menu.exportButton.GetSafeHwnd());
    ui.Pump();
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "a cancelled browser says nothing";

    folder = chosen.Native().wstring();
    ui.Click(menu.exportButton.GetSafeHwnd());
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to export config file!");
    EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");
    // The export drops the "admin" level: admin/xml/Site.xml of the program arrives as
    // xml/Site.xml in the chosen folder.
    EXPECT_EQ(chosen.Read("xml/Site.xml"), "<Site/>");

    // Without VelaSoft.ini the import refuses the folder, although the other exported files are
    // still there. The next export writes the file again.
    std::filesystem::remove(chosen.Native("VelaSoft.ini"));
    ui.Click(menu.importButton.GetSafeHwnd());
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to import config file!");

    // The other installation's lock code comes with its settings.
    ui.Click(menu.exportButton.GetSafeHwnd());
    ui.Pump();
    const std::wstring ini = context.ConfigPath().GetString();
    // The program and the chosen folder get different lock codes, so the checks at the end can
    // tell which settings won.
    ASSERT_TRUE(WriteLockCode(ini.c_str(), HashLockCode(L"old code")));
    ASSERT_TRUE(WriteLockCode((chosen.Native("VSoft_Config.ini").wstring()).c_str(), HashLockCode(L"imported code")));
    ui.Click(menu.importButton.GetSafeHwnd());
    ui.Pump();
    // The third box came from the second export, the fourth from this import.
    ASSERT_EQ(ui.MessageBoxes().size(), 4u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to import config file!");

    // The exiting run writes its frame's place and its own lock code to its settings, as every exit
    // does; the next start takes the imported settings over them.
    WritePrivateProfileStringW(L"Ex", L"Rect", L"0&400&0&300", ini.c_str());
    ASSERT_TRUE(WriteLockCode(ini.c_str(), HashLockCode(L"old code")));
    // Stands for the next start of the program. It runs after the old lock code has been written
    // back, so it shows that the imported settings replace what the exiting run saved last.
    ASSERT_TRUE(TakeImportedSettings(program.Path()));
    LocalSettings restarted;
    LoadLocalConfig(program.Path(), nullptr, restarted);
    EXPECT_TRUE(LockCodeMatches(restarted.lockCode, L"imported code"));
    EXPECT_FALSE(LockCodeMatches(restarted.lockCode, L"old code"));
    // The default is 0, so the key must really have been written.
    EXPECT_EQ(GetPrivateProfileIntW(L"Login_Info", L"Load", 0, ini.c_str()), 1u) << "the next start logs in";
    EXPECT_EQ(restarted.autoLogin, 0);
    // The session outlives this function, while the watcher refers to the local folder, so it is
    // removed before that goes out of scope.
    ui.RemoveWatcher(browser);
}

// A file that cannot be written (the disk is full) fails the import with the file named, and
// nothing is imported.
TEST_F(ConfigDlgTest, AnImportThatCannotWriteAFileNamesItAndChangesNothing)
{
    TempFolder program{"-program"};
    TempFolder chosen{"-chosen"};
    program.Write("VSoft_Config.ini", "[Login_Info]\r\nUserName=system\r\n");
    program.Write("admin/xml/Site.xml", "<Site/>");
    // The import asks for this file, as the test above shows, so the folder has to contain it to
    // get as far as the copying. The other two files differ from the program's, so imported
    // content that slipped through would be seen.
    chosen.Write("VelaSoft.ini", "");
    chosen.Write("VSoft_Config.ini", "[Login_Info]\r\nUserName=imported\r\n");
    chosen.Write("xml/Site.xml", "<Imported/>");
    context.SetConfigPath(program.Path() + L"VSoft_Config.ini");
    OpenEmbedded();
    menu.programFolder = program.Path();
    LocalSettings settings;
    settings.userName = L"system";
    settings.allRights = true;
    menu.ApplyUserRights(settings);
    const std::wstring folder = chosen.Native().wstring();
    const int browser = ui.WhenWindowOpens(L"Browse For Folder", [&](HWND dialog) {
        vela::automation::SetEditText(ui, ui.Control(dialog, kFileDialogName), folder);
        ui.Click(ui.Control(dialog, IDOK));
    });
    ui.AnswerMessageBoxes(IDOK);

    {
        // The limit has a block of its own around the click, so it is in force during the import
        // and not while the results are read.
        const FileSizeLimit full(1);
        ASSERT_TRUE(full.Set());
        ui.Click(menu.importButton.GetSafeHwnd());
        ui.Pump();
    }
    ui.RemoveWatcher(browser);

    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::wstring text = ui.MessageBoxes().back().text;
    // The first line is the same message as for a folder that is refused. The name of the file
    // comes in the text after it.
    EXPECT_EQ(text.substr(0, text.find(L'\n')), L"Failed to import config file!");
    EXPECT_NE(text.find(L"VSoft_Config.ini"), std::wstring::npos) << "the file is named: " << text;
    EXPECT_EQ(text.find(L'\\'), std::wstring::npos) << "its path reads with one kind of separator";
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "[Login_Info]\r\nUserName=system\r\n");
    // A failed import must also leave no ".import" file beside either target, besides keeping the
    // old contents.
    EXPECT_FALSE(std::filesystem::exists(program.Native("VSoft_Config.ini.import")));
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
    EXPECT_FALSE(std::filesystem::exists(program.Native("admin/xml/Site.xml.import")));
}

}  // namespace
