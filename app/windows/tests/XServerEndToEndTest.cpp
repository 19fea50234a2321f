// The built OVS200 on a private X server, driven only through the server as a person drives it
// (XTEST input, pictures of the screen): the login dialog shows whole from its first picture,
// the main window keeps its clock running whatever is clicked and whatever keys are pressed,
// video opens from the tree, pop-ups leave the windows under them repainted, minimise and
// restore work. Real time with generous bounds: the server and the program run on their own.
//
// Run alone: app_windows_tests --gtest_filter='XServerEndToEnd.*'

#include "ProgramFolder.h"

#include "automation/XServer.h"
#ifdef VELA_HAVE_XDRIVE
#include "automation/XDrive.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef VELA_HAVE_XDRIVE

namespace {

using vela::automation::Picture;
using vela::automation::XTopWindow;
using Clock = std::chrono::steady_clock;

constexpr int kLoginWidth = 356;
constexpr int kLoginHeight = 233;
constexpr int kMainWidth = 1024;
constexpr int kMainHeight = 768;

// Places in the main window (window coordinates) of its fixed 1024x768 layout.
constexpr RECT kClock{870, 736, 1005, 756};
constexpr RECT kGrid{13, 39, 825, 685};
constexpr RECT kPane2{420, 40, 820, 360};
constexpr POINT kMinimise{867, 13};
constexpr POINT kGateCameraBox{853, 184};
constexpr POINT kGateCameraChannel{940, 202};
constexpr POINT kLobbyDvr{919, 202};
// The right column's page buttons below the tree page's "Channel List" (57), which brings the
// tree back: each page moves the buttons, so every other one is taken from the tree page.
constexpr POINT kChannelList{925, 57};
constexpr POINT kRightColumn[] = {{925, 589}, {925, 618}, {925, 647}, {925, 676}, {925, 705}};
constexpr POINT kPlaybackModuleExit{985, 12};
constexpr POINT kBottomRow[] = {{197, 749}, {312, 749}, {420, 749}, {528, 749}, {641, 749}};
// The pane-count buttons 1, 4, 6, 8, 9 and 10, and the full-screen button after them.
constexpr POINT kSplitButtons[] = {{70, 705}, {102, 705}, {134, 705}, {165, 705}, {198, 705}, {230, 705}};
constexpr POINT kFullScreen{455, 705};
// The login dialog's password box and the user combo's arrow (dialog coordinates).
constexpr POINT kPassword{166, 152};
constexpr POINT kUserArrow{226, 125};
constexpr POINT kUserEdit{150, 125};

RECT Offset(const RECT& r, const RECT& window)
{
    return RECT{r.left + window.left, r.top + window.top, r.right + window.left, r.bottom + window.top};
}

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

class XServerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vela::automation::XvfbServer::Available())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the end-to-end test through the X server "
                            "does not run";
        if (!fs::exists(kBuiltProgram / "OVS200"))
            GTEST_SKIP() << "OVS200 is not built";
        ASSERT_TRUE(server.Start(1920, 1080)) << server.Error();
        ASSERT_TRUE(drive.Open(server.Display())) << "no XTEST on " << server.Display();
        Install(folder, true);
    }

    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void Start(const std::vector<std::string>& arguments)
    {
        pid = ::fork();
        if (pid == 0) {
            const std::string err = (folder.Native() / "stderr.txt").string();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a killed test
        if (::chdir(folder.Native().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            ::setenv("DISPLAY", server.Display().c_str(), 1);
            ::unsetenv("VELA_UI_BACKEND");
            std::vector<std::string> all{(folder.Native() / "OVS200").string()};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& argument : all)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        started = Clock::now();
    }

    bool Running()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid = -1;
            return false;
        }
        return true;
    }

    static bool WaitFor(const std::function<bool()>& done, double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    // The program's shown top-level window of the given size.
    bool FindShown(int width, int height, XTopWindow& out)
    {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.rect.right - w.rect.left == width && w.rect.bottom - w.rect.top == height) {
                out = w;
                return true;
            }
        return false;
    }

    std::string Describe()
    {
        std::ostringstream out;
        for (const XTopWindow& w : drive.Windows("OVS200"))
            out << "\n  " << w.id << " " << w.rect.right - w.rect.left << "x" << w.rect.bottom - w.rect.top << "+"
                << w.rect.left << "+" << w.rect.top << (w.viewable ? " shown " : " hidden ") << w.type << " \"" << w.title
                << "\"";
        const std::string picture = (fs::temp_directory_path() / "OVS200-end-to-end-screen.png").string();
        if (vela::automation::WritePicture(drive.Grab(RECT{0, 0, 1920, 1080}), picture))
            out << "\nthe screen: " << picture;
        std::ifstream err(folder.Native() / "stderr.txt");
        out << "\nstandard error: " << std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        return out.str();
    }

    bool AnyShownOfType(const std::string& type, XTopWindow* found = nullptr)
    {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.type == type) {
                if (found)
                    *found = w;
                return true;
            }
        return false;
    }

    void ClickIn(const XTopWindow& w, POINT p, int button = 1)
    {
        drive.Click(w.rect.left + p.x, w.rect.top + p.y, button);
    }

    Picture Grab(const XTopWindow& w, const RECT& part) { return drive.Grab(Offset(part, w.rect)); }

    // The part once it has stopped changing (two looks 300 ms apart agree).
    Picture SettledGrab(const XTopWindow& w, const RECT& part)
    {
        Picture last = Grab(w, part);
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Picture now = Grab(w, part);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    }

    double CpuSeconds()
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // The headless picture of the login dialog, from the same program in another fresh folder.
    Picture HeadlessLogin()
    {
        TempFolder other("-headless");
        Install(other, true);
        const fs::path shots = other.Native("shots");
        fs::create_directories(shots);
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a killed test
        if (::chdir(other.Native().c_str()) != 0)
                ::_exit(126);
            ::setenv("VELA_UI_BACKEND", "headless", 1);
            const std::string program = (other.Native() / "OVS200").string();
            const std::string folderArg = shots.string();
            ::execl(program.c_str(), program.c_str(), "--screenshots", folderArg.c_str(), "--login", "admin:admin",
                "--exit-after-login", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        Picture picture;
        vela::automation::ReadPicture((shots / "login.png").string(), picture);
        return picture;
    }

    // Watches the clock for at least seconds while act() runs between looks; the clock must
    // change at least every maxGap seconds.
    void ExpectClockRuns(const XTopWindow& main, double seconds, const std::function<void(int)>& act, int steps)
    {
        Picture last = Grab(main, kClock);
        auto lastChange = Clock::now();
        double longestGap = 0;
        int changes = 0;
        const auto begin = Clock::now();
        for (int step = 0; step < steps || SecondsSince(begin) < seconds; ++step) {
            if (step < steps)
                act(step);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const Picture now = Grab(main, kClock);
            if (!(now == last)) {
                longestGap = std::max(longestGap, SecondsSince(lastChange));
                lastChange = Clock::now();
                last = now;
                ++changes;
            }
            ASSERT_TRUE(Running()) << "the program ended at step " << step;
        }
        longestGap = std::max(longestGap, SecondsSince(lastChange));
        const double elapsed = SecondsSince(begin);
        EXPECT_GE(changes, static_cast<int>(elapsed / 2)) << "the clock changed " << changes << " times in " << elapsed << " s";
        EXPECT_LE(longestGap, 4.0) << "the clock stood still";
        XTopWindow again;
        EXPECT_TRUE(FindShown(kMainWidth, kMainHeight, again)) << "the main window is still shown";
    }

    vela::automation::XvfbServer server;
    vela::automation::XDrive drive;
    TempFolder folder;
    pid_t pid = -1;
    int exitStatus = -1;
    Clock::time_point started;
};

TEST_F(XServerEndToEnd, TheLoginDialogShowsWholeAndTheMainWindowStaysLiveWhateverIsClickedOrPressed)
{
    const Picture reference = HeadlessLogin();
    ASSERT_EQ(reference.width, kLoginWidth);

    Start({});
    XTopWindow login;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kLoginWidth, kLoginHeight, login); }, 60)) << "the login dialog" << Describe();
    std::printf("[ figures  ] exec to login dialog shown: %.3f s\n", SecondsSince(started));
    Picture first;
    EXPECT_TRUE(WaitFor([&] { first = Grab(login, RECT{0, 0, kLoginWidth, kLoginHeight});
        return vela::automation::Difference(first, reference) < 0.01; }, 20))
        << "the login dialog matches its headless rendering (labels, button texts, server box); differing share "
        << vela::automation::Difference(first, reference);
    std::printf("[ figures  ] exec to login dialog whole on the screen: %.3f s\n", SecondsSince(started));

    // The user combo's list opened and closed leaves the dialog as it was.
    ClickIn(login, kUserArrow);
    EXPECT_TRUE(WaitFor([&] { return AnyShownOfType("COMBO"); }, 20)) << "the user list opened";
    ClickIn(login, kUserArrow);
    EXPECT_TRUE(WaitFor([&] { return !AnyShownOfType("COMBO"); }, 20)) << "the user list closed";
    Picture after;
    EXPECT_TRUE(WaitFor([&] { after = Grab(login, RECT{0, 0, kLoginWidth, kLoginHeight});
        return vela::automation::Difference(after, reference) < 0.01; }, 20))
        << "no band left where the list was; differing share " << vela::automation::Difference(after, reference);

    // The user's name typed afresh (whatever closing the list left in the box), then the password.
    ClickIn(login, kUserEdit);
    drive.Key("End");
    for (int i = 0; i < 12; ++i)
        drive.Key("BackSpace");
    drive.Type("admin");
    ClickIn(login, kPassword);
    drive.Type("admin");
    const auto loginPressed = Clock::now();
    drive.Key("Return");
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 60)) << "the main window" << Describe();
    std::printf("[ figures  ] Enter in the login dialog to main window shown: %.3f s\n", SecondsSince(loginPressed));
    ASSERT_TRUE(WaitFor([&] { return !(Grab(main, kClock) == Picture{}); }, 20));

    // Every button of the bottom row and the right column, then Escape and Enter each time.
    std::vector<POINT> buttons(std::begin(kBottomRow), std::end(kBottomRow));
    buttons.insert(buttons.end(), std::begin(kRightColumn), std::end(kRightColumn));
    ExpectClockRuns(main, 15, [&](int step) {
        ClickIn(main, buttons[static_cast<std::size_t>(step)]);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        drive.Key("Escape");
        drive.Key("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The playback button opens the playback module over the main window, and no key closes
        // it: its exit button does.
        XTopWindow module;
        if (AnyShownOfType("DIALOG", &module) && module.rect.right - module.rect.left == kMainWidth) {
            ClickIn(module, kPlaybackModuleExit);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        ClickIn(main, kChannelList);
    }, static_cast<int>(buttons.size()));
    // The focus in the tree, then in the search box.
    ExpectClockRuns(main, 3, [&](int step) {
        ClickIn(main, step == 0 ? kLobbyDvr : POINT{1030 - 240, 540});
        drive.Key("Escape");
        drive.Key("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }, 2);

    // A channel opened by a double-click in the tree shows its video.
    ClickIn(main, kGateCameraBox);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture before = Grab(main, kGrid);
    drive.DoubleClick(main.rect.left + kGateCameraChannel.x, main.rect.top + kGateCameraChannel.y, 60);
    EXPECT_TRUE(WaitFor([&] { return vela::automation::Difference(Grab(main, kGrid), before) > 0.02; }, 20))
        << "the first double-click on the channel opened its video" << Describe();

    // The window manager's close request: the frame ends only through its own exit (the system
    // close command is ignored), so the program goes on; it ends cleanly on SIGTERM's default.
    drive.RequestClose(main.id);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Running());
}

TEST_F(XServerEndToEnd, WithLoginGivenPopupsMinimiseAndSplitButtonsKeepTheWindowLive)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 60)) << "the main window" << Describe();
    std::printf("[ figures  ] exec to main window shown (--login): %.3f s\n", SecondsSince(started));
    ExpectClockRuns(main, 3, [](int) {}, 0);

    // Idle cost on the demonstration site, no video.
    const double cpuBefore = CpuSeconds();
    const auto idleBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double idle = (CpuSeconds() - cpuBefore) / SecondsSince(idleBegin);
    std::printf("[ figures  ] idle main window: %.2f%% of one core over 20 s\n", idle * 100);
    EXPECT_LT(idle, 0.25) << "the idle program keeps a core busy";

    // The first right-click on a pane after a click in the tree shows the pane's menu; closed,
    // it leaves the pane repainted.
    ClickIn(main, kLobbyDvr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const POINT paneCentre{(kPane2.left + kPane2.right) / 2, (kPane2.top + kPane2.bottom) / 2};
    ClickIn(main, paneCentre, 3);
    XTopWindow menu;
    ASSERT_TRUE(WaitFor([&] { return FindShown(135, 285, menu); }, 20)) << "the pane's menu" << Describe();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Picture menuPicture = drive.Grab(menu.rect);
    drive.Key("Escape");
    XTopWindow closed;
    EXPECT_TRUE(WaitFor([&] { return !FindShown(135, 285, closed); }, 20)) << "the menu closed";
    EXPECT_TRUE(WaitFor([&] { return vela::automation::Difference(drive.Grab(menu.rect), menuPicture) > 0.3; }, 20))
        << "the pane under the closed menu is repainted";

    // Each split button changes the grid (no click is lost) to its own layout: gone through
    // again the other way, every button gives back the picture it gave the first time, so no
    // click was taken by a neighbour or left half done.
    std::vector<Picture> layouts;
    for (POINT button : kSplitButtons) {
        const Picture grid = Grab(main, kGrid);
        ClickIn(main, button);
        EXPECT_TRUE(WaitFor([&] { return vela::automation::Difference(Grab(main, kGrid), grid) > 0.001; }, 20))
            << "split button at " << button.x << "," << button.y << Describe();
        layouts.push_back(SettledGrab(main, kGrid));
    }
    for (std::size_t i = std::size(kSplitButtons) - 1; i-- > 0;) {
        ClickIn(main, kSplitButtons[i]);
        Picture grid;
        EXPECT_TRUE(WaitFor(
            [&] {
                grid = Grab(main, kGrid);
                return vela::automation::Difference(grid, layouts[i]) < 0.01;
            },
            20))
            << "split button at " << kSplitButtons[i].x << "," << kSplitButtons[i].y
            << " gives its layout again; differing share " << vela::automation::Difference(grid, layouts[i]);
    }
    // The full-screen button toggles: one click, counted once, leaves the window full screen
    // (counted twice it would come straight back); Escape ends full screen.
    ClickIn(main, kFullScreen);
    XTopWindow full;
    EXPECT_TRUE(WaitFor([&] { return FindShown(1920, 1080, full); }, 20)) << "full screen" << Describe();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(FindShown(1920, 1080, full)) << "still full screen after one click" << Describe();
    drive.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 20))
        << "full screen left" << Describe();

    // Minimise and restore (as a task bar gives the window back).
    ClickIn(main, kMinimise);
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(main.id); }, 20)) << "minimised";
    drive.Map(main.id);
    EXPECT_TRUE(WaitFor([&] { return drive.IsMapped(main.id); }, 20)) << "restored";
    ExpectClockRuns(main, 4, [](int) {}, 0);
}

} // namespace

#endif
