// The program as the operator starts it: a fresh program folder, the login on the demonstration
// site, the main frame, and a clean exit. Each case runs OVS200 headless in a folder of its own.

#include "ProgramFolder.h"

#include "automation/Pictures.h"
#include "ovssqlite/OVSSQLite.h"
#include "win/Gdi.h"
#include "win/Profile.h"
#include "win/User.h"
#include "win/Utf.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program with no display and no backend chosen, its output in files of the folder.
struct Captured {
    int status = -1;
    std::string out;
    std::string err;
};

Captured RunWithoutDisplay(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    const std::string outPath = (folder.Native() / "stdout.txt").string();
    const std::string errPath = (folder.Native() / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Native().c_str()) != 0 || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        unsetenv("VELA_UI_BACKEND");
        unsetenv("DISPLAY");
        ExecProgram(folder, arguments);
    }
    Captured result;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

std::wstring ReadIni(const TempFolder& folder, const wchar_t* section, const wchar_t* key)
{
    wchar_t buffer[512] = {};
    const std::wstring path = (folder.Native() / "VSoft_Config.ini").wstring();
    GetPrivateProfileStringW(section, key, L"<missing>", buffer, 512, path.c_str());
    return buffer;
}

std::string Single(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
        sqlite3_column_text(statement, 0) != nullptr)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBuiltProgram / "OVS200"))
            GTEST_SKIP() << "OVS200 is not built";
    }
};

TEST_F(ProgramStart, FreshFolderLogsInShowsTheMainFrameAndExitsCleanly)
{
    TempFolder folder;
    Install(folder, true);
    const fs::path shots = folder.Native("shots");
    fs::create_directories(shots);

    ASSERT_EQ(RunProgram(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--exit-after-login"}), 0);

    EXPECT_TRUE(fs::exists(folder.Native("admin/Pic")));
    EXPECT_TRUE(fs::exists(folder.Native("admin/xml")));
    EXPECT_TRUE(fs::exists(folder.Native("LoginWait.ini"))) << "the splash pack is rebuilt at every start";
    EXPECT_TRUE(fs::exists(folder.Native("VSoft_Sqlite.db")));
    EXPECT_GT(fs::file_size(shots / "login.png"), 0u);
    EXPECT_GT(fs::file_size(shots / "mainframe.png"), 0u);
    // The login picture marks the painted dialog: its skin's background shows wherever no control
    // lies, most of the dialog.
    int width = 0, height = 0;
    std::vector<COLORREF> login;
    ASSERT_TRUE(ReadPicture((shots / "login.png").string(), width, height, login));
    HBITMAP background = static_cast<HBITMAP>(
        LoadImageW(nullptr, folder.Native("bmp/Login_up.bmp").wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(background, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, background);
    int same = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            same += login[static_cast<std::size_t>(y) * width + x] == GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(background);
    EXPECT_GT(same, width * height / 2) << same << " of " << width * height << " pixels are the background's";
    ASSERT_TRUE(fs::exists(shots / "login-pressed")) << "the press of OK is marked";
    EXPECT_LE(fs::last_write_time(shots / "login.png"), fs::last_write_time(shots / "login-pressed"));
    EXPECT_LE(fs::last_write_time(shots / "login-pressed"), fs::last_write_time(shots / "mainframe.png"));
    // The skin packs serve only the next start: they are written once the main window is up, not
    // beside the login (the site answers it 300 ms after the press), whose own durable writes would
    // wait for the packs' sync.
    for (const char* pack : {"Bmp.ini", "LoginWait.ini"}) {
        ASSERT_TRUE(fs::exists(folder.Native(pack))) << pack;
        EXPECT_GE(fs::last_write_time(folder.Native(pack)), fs::last_write_time(shots / "mainframe.png")) << pack;
    }
    EXPECT_EQ(ReadIni(folder, L"Login_Info", L"UserName"), L"admin");
    EXPECT_EQ(ReadIni(folder, L"Login_Info", L"UserNum"), L"1");
    EXPECT_NE(ReadIni(folder, L"Ex", L"Rect"), L"<missing>") << "the frame's rectangle is saved at exit";
    // The database the start made while the login dialog showed holds what the run stored in it.
    sqlite3* stored = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.Native("VSoft_Sqlite.db").c_str(), &stored, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Single(stored, "SELECT user_name FROM last_login"), "admin");
    // The library's entries of the run are stored though it ends at once: the login's, and the
    // logout's (the parser's type 11) before the closing entry (type 1).
    EXPECT_EQ(Single(stored, "SELECT COUNT(*) FROM operation_log WHERE operation = 'Start up CMS'"), "1");
    EXPECT_EQ(Single(stored, "SELECT group_concat(type) FROM (SELECT type FROM operation_log WHERE operation = "
                             "'Close CMS' ORDER BY id)"),
              "11,1");
    sqlite3_close(stored);
}

// The picture of the main window with the device tree's first four cameras opened: each of the
// four panes shows its camera's moving picture where the main window's first picture showed the
// empty pane.
TEST_F(ProgramStart, FourCamerasArePicturedPlayingInTheFourPanes)
{
    TempFolder folder;
    Install(folder, true);
    const fs::path shots = folder.Native("shots");
    fs::create_directories(shots);
    ASSERT_EQ(RunProgram(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--exit-after-login",
                                  "--four-cameras"}),
              0);

    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<COLORREF> pixels;
    } empty, playing;
    ASSERT_TRUE(
        vela::automation::ReadPicture((shots / "mainframe.png").string(), empty.width, empty.height, empty.pixels));
    ASSERT_TRUE(vela::automation::ReadPicture((shots / "mainframe-playing.png").string(), playing.width, playing.height,
                                              playing.pixels));
    ASSERT_EQ(playing.width, empty.width);
    ASSERT_EQ(playing.height, empty.height);
    // The centres of the four panes of the 1024x768 main window's grid.
    const POINT centres[] = {{216, 200}, {622, 200}, {216, 524}, {622, 524}};
    for (const POINT centre : centres) {
        int changed = 0;
        int total = 0;
        for (int y = centre.y - 60; y < centre.y + 60; ++y)
            for (int x = centre.x - 80; x < centre.x + 80; ++x, ++total) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(empty.width) + static_cast<std::size_t>(x);
                changed += empty.pixels[at] != playing.pixels[at] ? 1 : 0;
            }
        EXPECT_GT(changed * 2, total) << "the pane at " << centre.x << "," << centre.y << " plays nothing";
    }
}

TEST_F(ProgramStart, WithoutSplashBitmapsThereIsNoSplashAndTheLoginStillWorks)
{
    TempFolder folder;
    Install(folder, false);
    const fs::path shots = folder.Native("shots");
    fs::create_directories(shots);
    ASSERT_EQ(RunProgram(folder, {"--screenshots", shots.string(), "--login", "operator:operator", "--exit-after-login"}), 0);
    EXPECT_TRUE(fs::exists(shots / "mainframe.png"));
    EXPECT_EQ(ReadIni(folder, L"Login_Info", L"UserName"), L"operator");
}

// A login from the command line alone takes no picture of the live screen into the current folder,
// and the files holding the remembered passwords and the log are the owner's alone, whatever the
// umask.
TEST_F(ProgramStart, ALoginWithoutScreenshotsLeavesNoPictureAndOwnerOnlyFiles)
{
    TempFolder folder;
    Install(folder, false);
    const mode_t umaskBefore = ::umask(022);
    const int status = RunProgram(folder, {"--login", "admin:admin", "--exit-after-login"});
    ::umask(umaskBefore);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadIni(folder, L"Login_Info", L"UserName"), L"admin") << "the login was made";
    for (const auto& entry : fs::recursive_directory_iterator(folder.Native())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "mainframe.png" && name != "login.png") << entry.path();
    }
    for (const char* name : {"VSoft_Config.ini", "VSoft_Sqlite.db"})
        EXPECT_EQ(fs::status(folder.Native(name)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
}

TEST_F(ProgramStart, HelpPrintsTheOptionsAndExitsWithoutStarting)
{
    TempFolder folder;
    Install(folder, false);
    const Captured help = RunWithoutDisplay(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--screenshots", "--login", "--exit-after-login", "--four-cameras", "--help", "VELA_UI_BACKEND"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(fs::exists(folder.Native("VSoft_Sqlite.db"))) << "nothing started";
}

TEST_F(ProgramStart, WithoutADisplayItSaysOnStandardErrorThatItRunsHeadless)
{
    TempFolder folder;
    Install(folder, false);
    const Captured run = RunWithoutDisplay(folder, {"--login", "admin:admin", "--exit-after-login"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("running headless"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--screenshots"), std::string::npos) << "says how to see it";

    const fs::path shots = folder.Native("shots");
    fs::create_directories(shots);
    const Captured pictures =
        RunWithoutDisplay(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--exit-after-login"});
    EXPECT_EQ(pictures.status, 0);
    EXPECT_EQ(pictures.err.find("running headless"), std::string::npos) << "pictures were asked for";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A damaged program folder: the run says why on standard error and ends with a failure status,
// and the damaged file is left as it was. With --exit-after-login a message box ends the run too.
TEST_F(ProgramStart, DamagedFolderOrFailedLoginEndsTheRunWithAReason)
{
    auto nested = [](const char* root) {
        std::string text = std::string("<?xml version=\"1.0\"?><") + root + ">";
        for (int i = 0; i < 100000; ++i)
            text += "<a>";
        return text;
    };
    const std::string deepSite = nested("Site");
    const std::string deepUsers = nested("Users");
    struct Case {
        const char* what;
        const char* file;     // written with the bytes below before the start, checked unchanged after
        const char* bytes;
        const char* login;
        const char* said;     // on standard error
    } cases[] = {
        {"random bytes for a database", "VSoft_Sqlite.db", "\x13\x37 not a database at all, just noise \x01\x02",
         "admin:admin", "VSoft_Sqlite.db"},
        {"a garbled user list", "admin/Users.xml", "<Users><User name=", "admin:admin", "Users.xml"},
        {"a truncated site", "admin/Site.xml", "<?xml version=\"1.0\"?><Site><Dev", "admin:admin", "Site.xml"},
        {"a wrong password", nullptr, nullptr, "admin:wrong", "Password error"},
        // The XML library would spend minutes on these and then overflow its stack.
        {"a site nested 100,000 deep", "admin/Site.xml", deepSite.c_str(), "admin:admin", "Site.xml"},
        {"a user list nested 100,000 deep", "admin/Users.xml", deepUsers.c_str(), "admin:admin", "Users.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Install(folder, false);
        if (c.file != nullptr)
            std::ofstream(folder.Native(c.file), std::ios::binary | std::ios::trunc) << c.bytes;
        const fs::path errors = folder.Native("errors.txt");
        EXPECT_NE(RunProgram(folder, {"--login", c.login, "--exit-after-login"}, errors), 0);
        EXPECT_NE(ReadText(errors).find(c.said), std::string::npos) << ReadText(errors);
        if (c.file != nullptr) {
            EXPECT_EQ(ReadText(folder.Native(c.file)), c.bytes);
        }
    }
}

// Waits until a file of that name is put into the folder (created or renamed into it), at most
// the bound; false when it did not come.
bool WaitForFileIn(const fs::path& folder, const std::string& name, int boundMs)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        return false;
    bool seen = fs::exists(folder / name);
    alignas(inotify_event) char buffer[4096];
    while (!seen) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, boundMs) <= 0)
            break;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            seen = seen || (event->len > 0 && name == event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return seen;
}

// A desktop session that ends, a kill, Ctrl+C: the program closes as its quit does, with the
// frame's place, the grid's state and the log's closing entry written, and exits 0.
TEST_F(ProgramStart, TermIntAndHupEndTheProgramAsItsQuitDoes)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        TempFolder folder;
        Install(folder, false);
        const fs::path shots = folder.Native("shots");
        fs::create_directories(shots);
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.Native().c_str()) != 0)
                _exit(126);
            setenv("VELA_UI_BACKEND", "headless", 1);
            ExecProgram(folder, {"--screenshots", shots.string(), "--login", "admin:admin"});
        }
        const bool shown = WaitForFileIn(shots, "mainframe.png", 120000);
        kill(child, number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(shown) << "the main frame was never shown";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadIni(folder, L"Ex", L"Rect"), L"<missing>") << "the frame's place is saved";
        EXPECT_EQ(ReadIni(folder, L"Login_Info", L"AutoLogin"), L"1") << "as the quit button leaves it";
        bool monitorState = false;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Native()))
            monitorState = monitorState || entry.path().extension() == ".velaMonitor";
        EXPECT_TRUE(monitorState) << "the grid's state is saved";

        VELA_SQLITE_HANDLE database = nullptr;
        vela_SQLite_Initialize();
        ASSERT_EQ(vela_SQLite_Connect(folder.Native("VSoft_Sqlite.db").c_str(), &database), 0);
        tagLogData query;
        std::memset(&query, 0, sizeof(query));
        std::vector<tagLogData> rows(256);
        const int count = vela_SQLite_SelectLogData(database, &query, static_cast<int>(rows.size()), rows.data());
        bool closing = false;
        for (int i = 0; i < count; ++i)
            closing = closing || FieldText(rows[i].operation, sizeof rows[i].operation) == "Close CMS";
        EXPECT_TRUE(closing) << "the log's closing entry, among " << count << " rows";
        vela_SQLite_DisConnect(database);
        vela_SQLite_UnInitialize();
    }
}

} // namespace

namespace {

// Waits until the condition holds, looking again whenever a file of the folder changes (and at least
// once a second), at most the bound; the condition's last answer.
bool WaitForChangeIn(const fs::path& folder, const std::function<bool()>& condition, int boundMs)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        return condition();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    alignas(inotify_event) char buffer[4096];
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 1000) > 0)
            (void)!read(watch, buffer, sizeof buffer);
        met = condition();
    }
    close(watch);
    return met;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

// Another program holds the local database while the operator logs in: the program still starts,
// and the last login and the log's entries wait; once the database is free they are all stored
// while the program runs, and its end adds the closing entry.
TEST_F(ProgramStart, ALockedDatabaseKeepsTheLoginAndTheLogEntriesUntilItIsFree)
{
    TempFolder folder;
    Install(folder, false);
    const fs::path shots = folder.Native("shots");
    fs::create_directories(shots);
    const std::string path = folder.Native("VSoft_Sqlite.db").string();
    {
        VELA_SQLITE_HANDLE created = nullptr;
        vela_SQLite_Initialize();
        ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &created), 0);
        ASSERT_EQ(vela_SQLite_CreateTab(created), 0);
        vela_SQLite_DisConnect(created);
        vela_SQLite_UnInitialize();
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const fs::path errors = folder.Native("errors.txt");
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Native().c_str()) != 0 || std::freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(126);
        setenv("VELA_UI_BACKEND", "headless", 1);
        ExecProgram(folder, {"--screenshots", shots.string(), "--login", "admin:admin"});
    }
    const bool shown = WaitForFileIn(shots, "mainframe.png", 120000);
    // The operator hears of it while the database is held: the log's drain could not store its entries.
    const std::string told = "The local database cannot be written";
    const bool heard =
        shown && WaitForChangeIn(
                     folder.Native(), [&] { return ReadText(errors).find(told) != std::string::npos; }, 60000);
    EXPECT_EQ(Single(other, "SELECT COUNT(*) FROM last_login"), "0");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    const bool stored = WaitForChangeIn(
        folder.Native(),
        [&] {
            return Single(other, "SELECT user_name FROM last_login") == "admin" &&
                   Single(other, "SELECT COUNT(*) FROM operation_log WHERE operation = 'Start up CMS'") == "1";
        },
        60000);
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(shown) << "the main frame was never shown";
    EXPECT_TRUE(heard) << "the operator was not told while the database was held: " << ReadText(errors);
    EXPECT_TRUE(stored) << "the login and its log entry were not stored once the database was free";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The logout's entry, then the closing entry.
    EXPECT_EQ(Single(other, "SELECT group_concat(type) FROM (SELECT type FROM operation_log WHERE operation = "
                            "'Close CMS' ORDER BY id)"),
              "11,1");
    // Once while it lasted, and nothing left unstored at the end.
    EXPECT_EQ(CountOf(ReadText(errors), told), 1u) << ReadText(errors);
    EXPECT_EQ(ReadText(errors).find("could not be stored"), std::string::npos) << ReadText(errors);
    sqlite3_close(other);
}
