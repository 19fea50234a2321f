// The built OVS200 on a private X server, driven only through the server as a person drives it
// (XTEST input, pictures of the screen): the login dialog shows whole from its first picture,
// the main window keeps its clock running whatever is clicked and whatever keys are pressed,
// every window a button opens can be closed again, video opens from the tree, pop-ups leave the
// windows under them repainted, minimise and restore work, and the window manager's close
// request on the login dialog ends the program. Real time with generous bounds: the server and
// the program run on their own, so the test waits for what it wants to see.
//
// Run alone: build/test/tests/app_windows_tests --gtest_filter='XServerEndToEnd.*'
// (or ctest --test-dir build/test -R XServerEndToEnd); Xvfb must be installed.

#ifdef VELA_HAVE_XDRIVE
#include "ProgramOnX.h"
#include "SiteGenerator.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#ifdef VELA_HAVE_XDRIVE

namespace {

using namespace endtoend;
using vela::automation::Difference;

constexpr int kLoginWidth = 356;
constexpr int kLoginHeight = 233;
constexpr int kMainWidth = 1024;
constexpr int kMainHeight = 768;

struct Area {
    const char* name;
    RECT rect;
};

// The login dialog's texts (dialog coordinates): each label, the button captions and the server box.
constexpr Area kLoginTexts[] = {
    {"ServerIP:", {14, 88, 96, 104}},       {"UserName:", {14, 116, 96, 132}},       {"Password:", {14, 144, 96, 160}},
    {"SavePassword", {116, 170, 206, 186}}, {"AutoLogin", {239, 170, 305, 186}},     {"Ok", {212, 200, 236, 216}},
    {"Cancel", {284, 200, 332, 216}},       {"the server box", {100, 89, 216, 105}},
};
// The login dialog's password box and the user combo's arrow and box.
constexpr POINT kPassword{166, 152};
constexpr POINT kUserArrow{226, 125};
constexpr POINT kUserEdit{150, 125};

// Places in the main window (window coordinates) of its fixed 1024x768 layout.
constexpr RECT kClock{870, 736, 1005, 756};
constexpr RECT kGrid{13, 39, 825, 685};
constexpr RECT kPane1{14, 40, 419, 362};
constexpr RECT kPane2{420, 40, 820, 360};
constexpr RECT kPane3{14, 366, 419, 680};
constexpr RECT kPane4{420, 366, 820, 680};
// The right column's page, above its page buttons and the clock.
constexpr RECT kRightColumn{835, 40, 1015, 720};
constexpr RECT kTree{842, 100, 1010, 530};
constexpr POINT kMaximise{924, 12};
// The maximise button once the window covers the screen: 100 pixels left of its right edge.
constexpr POINT kMaximisedMaximise{1920 - 100, 12};
constexpr POINT kGateCameraBox{853, 184};
constexpr POINT kGateCameraChannel{940, 202};
// The text of the row the Gate camera's channel takes (the Lobby DVR's while the camera is
// collapsed), right of the devices' icons.
constexpr RECT kGateCameraChannelRow{882, 190, 1005, 203};
constexpr POINT kLobbyDvr{919, 202};
constexpr POINT kSearchBox{900, 556};
// The search box's text, left of its arrow.
constexpr RECT kSearchText{848, 549, 965, 562};
// The page button "Channel List" brings the tree page back; the other pages' buttons are taken
// where the tree page shows them (each page moves the buttons below it).
constexpr POINT kChannelList{925, 57};
struct Place {
    const char* name;
    POINT at;
};
constexpr Place kRightColumnPages[] = {
    {"PTZ Control", {925, 589}},  {"Monitor Plans", {925, 618}}, {"Settings", {925, 647}},
    {"User Defined", {925, 676}}, {"Device Status", {925, 705}},
};

// The bottom row's buttons and the window each opens (found by its title and size; the playback
// module, whose skin draws no caption text, by the program's name), closed again by its own close
// button (in that window's coordinates).
struct Opener {
    const char* button;
    POINT at;
    const char* title;
    int width;
    int height;
    POINT close;
    // Enter in its search box, which has the focus, looks for the box's empty text.
    bool enterSearches;
};
constexpr Opener kBottomRow[] = {
    {"Alarm Config", {197, 749}, "AlarmCenter", 1024, 768, {983, 12}, false},
    {"Playback", {312, 749}, "OVS200", 1024, 768, {985, 12}, false},
    {"E-Map", {420, 749}, "Electronic map", 1024, 715, {1004, 14}, true},
    {"Device State", {528, 749}, "Device State", 646, 449, {626, 13}, false},
    {"TV Wall", {641, 749}, "TV Wall", 1024, 716, {983, 13}, false},
};

// The pane-count buttons 1, 4, 6, 8, 9 and 10, and the full-screen button after them.
constexpr POINT kSplitButtons[] = {{70, 705}, {102, 705}, {134, 705}, {165, 705}, {198, 705}, {230, 705}};
constexpr POINT kFullScreen{455, 705};

// The clock shows the time to the second: while it is in sight it may stand for up to two
// seconds (a tick late by a little shows the same second twice), and a little longer on a loaded
// machine while the program builds a large window; a window that stopped painting or a timer
// that stopped leaves it standing for good.
constexpr double kClockStillLimit = 5.0;

bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The share of pixels of the area that differ between two pictures of the whole dialog.
double AreaDifference(const Picture& a, const Picture& b, const RECT& area)
{
    return Difference(vela::automation::Crop(a, area), vela::automation::Crop(b, area));
}

// Rows of text on a plain background: more than a few lines' worth of pixels are not of its
// commonest colour (the background).
bool Filled(const Picture& picture)
{
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::size_t commonest = 0;
    for (std::uint32_t p : picture.pixels)
        commonest = std::max(commonest, ++counts[p]);
    return !picture.pixels.empty() &&
           static_cast<double>(picture.pixels.size() - commonest) / static_cast<double>(picture.pixels.size()) > 0.02;
}

// Every test runs on a bare X server and again under a window manager, as most people's
// desktops have one: the program must work on both.
enum class Desktop { Bare, Openbox };

class XServerEndToEnd : public ::testing::TestWithParam<Desktop>, protected ProgramOnX {
protected:
    XServerEndToEnd() : ProgramOnX("OVS200-end-to-end-screen.png") {}

    void SetUp() override
    {
        SetUpDesktop(GetParam() == Desktop::Openbox, true);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The site's scheduled alarms bring the alarm centre and the map over the main window
        // (about a minute after the login), between a look at the screen and the click after it.
        const fs::path simulator = folder.Native("admin/Simulator.ini");
        std::string text = ReadFile(simulator);
        const auto lively = text.find("\nLively=1");
        ASSERT_NE(lively, std::string::npos) << "the demonstration site says whether it is lively";
        text.replace(lively, 9, "\nLively=0");
        std::ofstream(simulator, std::ios::trunc) << text;
    }

    // The clock is watched on every look of a wait.
    void WhileWaiting() override { SampleClock(); }

    bool AnyShownOfType(const std::string& type)
    {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.type == type)
                return true;
        return false;
    }

    void EscapeAndEnter()
    {
        drive.Key("Escape");
        drive.Key("Return");
    }

    // What another program reads from the desktop's clipboard (xclip, as a terminal user would).
    std::string ClipboardAsOthersSeeIt()
    {
        const std::string command =
            "DISPLAY=" + server.Display() + " xclip -o -selection clipboard -t UTF8_STRING 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        return out;
    }

    // Another program (xclip) takes the desktop's clipboard with the text, and holds it until
    // someone else takes it.
    pid_t OfferOnClipboard(const std::string& text)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            ::close(fds[1]);
            ::setenv("DISPLAY", server.Display().c_str(), 1);
            ::execlp("xclip", "xclip", "-i", "-selection", "clipboard", "-quiet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        (void)!::write(fds[1], text.data(), text.size());
        ::close(fds[1]);
        return child;
    }

    // Ctrl+A, Ctrl+C in the edit box with the focus: its whole text onto the clipboard.
    void CopyAll()
    {
        drive.KeyChord("Control_L", "a");
        drive.KeyChord("Control_L", "c");
    }

    // The part once it has stopped changing (two looks 300 ms apart agree).
    Picture SettledGrab(const XTopWindow& w, const RECT& part)
    {
        Picture last = Grab(w, part);
        for (int i = 0; i < 30; ++i) {
            Pause(0.3);
            Picture now = Grab(w, part);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    }

    // A click on the Gate camera's box shows its channel in the tree, at kGateCameraChannel.
    bool ExpandGateCamera(const XTopWindow& main)
    {
        Park();
        // The tree as the organisation filled it, which a slow login gives some time after the main
        // window shows: a click on an empty tree expands nothing, and one on a row that moves
        // under it expands another.
        if (!WaitFor([&] { return Filled(Grab(main, kTree)); }, kStartSeconds))
            return false;
        SettledGrab(main, kTree);
        // The site brings its devices online a little after the login and the tree refuses to
        // expand a device that is not (its icons changing then is no expansion): a click that
        // left the channel's row as it was is made again, as a person would.
        const Picture collapsed = Grab(main, kGateCameraChannelRow);
        auto shown = [&] { return Difference(Grab(main, kGateCameraChannelRow), collapsed) > 0.03; };
        for (int click = 0; click < 5; ++click) {
            ClickIn(main, kGateCameraBox);
            Park();
            if (WaitFor(shown, 10))
                return true;
        }
        return false;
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

    // The main window's clock, looked at on every wait of the test while no other window of the
    // program covers it: how long it was in sight, how often it changed and its longest stand.
    struct ClockWatch {
        bool on = false;
        XTopWindow main;
        bool inSight = false;
        Picture last;
        Clock::time_point lastChange, lastLook;
        double seen = 0;
        double longestStill = 0;
        int changes = 0;
        // What the test was doing, and what it did during the longest stand.
        std::string step;
        std::string longestDuring;
    };

    void WatchClock(const XTopWindow& main)
    {
        clock = ClockWatch{};
        clock.on = true;
        clock.main = main;
        SampleClock();
    }

    // True unless a shown window of the program above the main window covers the clock. A
    // hidden main window counts as in sight: its clock then stands still, which is the fault.
    bool ClockInSight()
    {
        const RECT onScreen = Offset(kClock, clock.main.rect);
        for (const XTopWindow& w : drive.Windows("OVS200")) {
            if (w.id == clock.main.id)
                return true;
            if (w.viewable && Intersect(w.rect, onScreen))
                return false;
        }
        return true;
    }

    void SampleClock()
    {
        if (!clock.on)
            return;
        const auto now = Clock::now();
        if (clock.inSight && now - clock.lastLook < std::chrono::milliseconds(100))
            return;
        if (!ClockInSight()) {
            clock.inSight = false;
            return;
        }
        Picture picture = Grab(clock.main, kClock);
        if (!clock.inSight) {
            // Back in sight: what it showed while covered is not known.
            clock.inSight = true;
            clock.last = std::move(picture);
            clock.lastChange = clock.lastLook = now;
            return;
        }
        clock.seen += std::chrono::duration<double>(now - clock.lastLook).count();
        clock.lastLook = now;
        if (!(picture == clock.last)) {
            clock.last = std::move(picture);
            clock.lastChange = now;
            ++clock.changes;
        }
        const double still = std::chrono::duration<double>(now - clock.lastChange).count();
        if (still > clock.longestStill) {
            clock.longestStill = still;
            clock.longestDuring = clock.step;
        }
    }

    // Goes on watching until the clock was in sight for at least seconds; it must have changed
    // about every second all along.
    void ExpectClockRan(double seconds)
    {
        WaitFor([&] { return clock.seen >= seconds; }, seconds + 120);
        clock.on = false;
        std::printf("[ figures  ] clock in sight %.1f s, %d changes, longest stand %.2f s (%s)\n", clock.seen,
                    clock.changes, clock.longestStill, clock.longestDuring.c_str());
        EXPECT_GE(clock.seen, seconds) << "the clock was covered most of the time" << Describe();
        EXPECT_LE(clock.longestStill, kClockStillLimit) << "the clock stood still" << Describe();
        EXPECT_GE(clock.changes, static_cast<int>(clock.seen * 0.5))
            << "the clock changed " << clock.changes << " times in " << clock.seen << " s";
        XTopWindow again;
        EXPECT_TRUE(FindShown(kMainWidth, kMainHeight, again)) << "the main window is still shown" << Describe();
    }

    ClockWatch clock;
};

TEST_P(XServerEndToEnd, TheLoginDialogShowsWholeAndTheMainWindowStaysLiveWhateverIsClickedOrPressed)
{
    const Picture reference = HeadlessLogin();
    ASSERT_EQ(reference.width, kLoginWidth);
    for (const Area& text : kLoginTexts)
        ASSERT_TRUE(HoldsText(vela::automation::Crop(reference, text.rect)))
            << text.name << " in the headless rendering";
    const RECT whole{0, 0, kLoginWidth, kLoginHeight};

    Start({});
    XTopWindow login;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kLoginWidth, kLoginHeight, login); }, kStartSeconds))
        << "the login dialog" << Describe();
    std::printf("[ figures  ] exec to login dialog shown: %.3f s\n", SecondsSince(started));

    // What a person sees, with no input given: once the dialog's own pixels are on the screen
    // and its texts have not changed for 1.5 s, every text is there as in the headless rendering.
    Picture first;
    EXPECT_TRUE(WaitFor(
        [&] {
            return AreaDifference(Grab(login, whole), reference, RECT{0, 0, kLoginWidth, 80}) < 0.01;
        },
        60))
        << "the dialog's title and picture" << Describe();
    Picture texts = Grab(login, whole);
    auto textsSince = Clock::now();
    WaitFor(
        [&] {
            first = Grab(login, whole);
            for (const Area& text : kLoginTexts)
                if (AreaDifference(first, texts, text.rect) > 0) {
                    texts = first;
                    textsSince = Clock::now();
                }
            return SecondsSince(textsSince) >= 1.5;
        },
        60);
    for (const Area& text : kLoginTexts)
        EXPECT_LT(AreaDifference(first, reference, text.rect), 0.02)
            << text.name << " as in the headless rendering; differing share "
            << AreaDifference(first, reference, text.rect) << Describe();
    EXPECT_LT(Difference(first, reference), 0.01) << "the whole dialog as in the headless rendering";
    std::printf("[ figures  ] exec to login dialog's texts as they stay: %.3f s\n",
                std::chrono::duration<double>(textsSince - started).count());

    // Typing with no click first goes to the user box, which has the focus, though the start has
    // gone on behind the dialog meanwhile and made the main windows.
    const RECT userBox{100, 117, 216, 133};
    MoveIn(login, POINT{kLoginWidth / 2, 40});
    drive.Type("q");
    EXPECT_TRUE(WaitFor([&] { return AreaDifference(Grab(login, whole), reference, userBox) > 0.02; }, 20))
        << "the letter typed shows in the user box" << Describe();
    drive.Key("BackSpace");
    EXPECT_TRUE(WaitFor([&] { return AreaDifference(Grab(login, whole), reference, userBox) < 0.015; }, 20))
        << "and goes again" << Describe();

    // The user combo's list opened and closed leaves the dialog as it was, where the list was too.
    ClickIn(login, kUserArrow);
    XTopWindow list;
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const XTopWindow& w : drive.Windows("OVS200"))
                if (w.viewable && w.type == "COMBO") {
                    list = w;
                    return true;
                }
            return false;
        },
        20))
        << "the user list opened" << Describe();
    ClickIn(login, kUserArrow);
    Park();
    EXPECT_TRUE(WaitFor([&] { return !AnyShownOfType("COMBO"); }, 20)) << "the user list closed";
    const RECT listInDialog{list.rect.left - login.rect.left, list.rect.top - login.rect.top,
                            list.rect.right - login.rect.left,
                            std::min<LONG>(list.rect.bottom - login.rect.top, kLoginHeight)};
    Picture after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = Grab(login, whole);
            return Difference(after, reference) < 0.01 && AreaDifference(after, reference, listInDialog) < 0.01;
        },
        20))
        << "no band left where the list was; differing share " << AreaDifference(after, reference, listInDialog)
        << ", in the whole dialog " << Difference(after, reference) << Describe();

    // The user's name typed afresh (whatever closing the list left in the box), then the password.
    ASSERT_TRUE(ClickToType(login, kUserEdit)) << "the click in the user box" << Describe();
    drive.Key("End");
    for (int i = 0; i < 12; ++i)
        drive.Key("BackSpace");
    drive.Type("admin");
    ASSERT_TRUE(ClickToType(login, kPassword)) << "the click in the password box" << Describe();
    drive.Type("admin");
    const auto loginPressed = Clock::now();
    drive.Key("Return");
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 60)) << "the main window" << Describe();
    std::printf("[ figures  ] Enter in the login dialog to main window shown: %.3f s\n", SecondsSince(loginPressed));
    ASSERT_TRUE(WaitFor([&] { return !(Grab(main, kClock) == Picture{}); }, 20));
    WatchClock(main);

    // Each page of the right column, with Escape and Enter pressed on it, then the tree page again
    // as it was before the page's button was clicked. The tree is filled some time after the main
    // window shows, and the site's devices come online after that: on a loaded machine a picture
    // taken once at the start may show the tree before either.
    Park();
    ASSERT_TRUE(WaitFor([&] { return Filled(Grab(main, kTree)); }, kStartSeconds)) << "the tree filled" << Describe();
    for (const Place& page : kRightColumnPages) {
        const Picture treePage = SettledGrab(main, kRightColumn);
        clock.step = std::string("the page ") + page.name;
        ClickIn(main, page.at);
        Park();
        EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kRightColumn), treePage) > 0.05; }, 30))
            << page.name << " shows its page" << Describe();
        EscapeAndEnter();
        ClickIn(main, kChannelList);
        Park();
        EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kRightColumn), treePage) < 0.01; }, 30))
            << "Channel List brings the tree page back after " << page.name << Describe();
    }

    // Each button of the bottom row opens its window; Escape and Enter leave it open, and its
    // close button closes it.
    for (const Opener& o : kBottomRow) {
        clock.step = std::string("the window of ") + o.button;
        ClickIn(main, o.at);
        XTopWindow opened;
        ASSERT_TRUE(WaitFor([&] { return FindShown(o.title, o.width, o.height, opened); }, 30))
            << o.button << " opens its window" << Describe();
        EscapeAndEnter();
        if (o.enterSearches) {
            EXPECT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 20))
                << "Enter in the empty search box of " << o.title << " says there is nothing to find" << Describe();
            drive.Key("Return");
            EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("System Prompt"); }, 20)) << "the message box closed";
        }
        Pause(0.5);
        EXPECT_TRUE(drive.IsMapped(opened.id))
            << "Escape and Enter leave " << o.button << "'s window open" << Describe();
        ClickIn(opened, o.close);
        EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(opened.id); }, 30))
            << o.button << "'s window closes by its close button" << Describe();
    }

    // The focus in the tree, then in the search box: Enter there searches, and an empty box has
    // nothing to find.
    clock.step = "the focus in the tree and the search box";
    for (const bool searchBox : {false, true}) {
        ClickIn(main, searchBox ? kSearchBox : kLobbyDvr);
        EscapeAndEnter();
        if (searchBox) {
            EXPECT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 20))
                << "Enter in the main window's empty search box says there is nothing to find" << Describe();
            drive.Key("Return");
            EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("System Prompt"); }, 20)) << "the message box closed";
        }
        Pause(0.5);
    }
    ExpectClockRan(15);

    // A channel opened by a double-click in the tree shows its video in the selected pane, and it plays.
    EXPECT_TRUE(ExpandGateCamera(main)) << "Gate camera expanded" << Describe();
    const Picture before = SettledGrab(main, kPane1);
    DoubleClickIn(main, kGateCameraChannel);
    Park();
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kPane1), before) > 0.2; }, 20))
        << "the first double-click on the channel opened its video" << Describe();
    // The camera's picture carries its time, so a playing picture changes at least every second.
    const Picture playing = Grab(main, kPane1);
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kPane1), playing) > 0; }, 10))
        << "the video plays" << Describe();

    // The window manager's close request: the frame ends only through its own exit (its close
    // message does nothing), so the program goes on.
    drive.RequestClose(main.id);
    Pause(1);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(drive.IsMapped(main.id));
}

TEST_P(XServerEndToEnd, TheWindowManagersCloseRequestOnTheLoginDialogEndsTheProgramCleanly)
{
    Start({});
    XTopWindow login;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kLoginWidth, kLoginHeight, login); }, kStartSeconds))
        << "the login dialog" << Describe();
    drive.RequestClose(login.id);
    EXPECT_TRUE(WaitFor([&] { return !Running(); }, 60)) << "the program ended" << Describe();
    EXPECT_EQ(exitStatus, 0);
}

TEST_P(XServerEndToEnd, WithLoginGivenPopupsMinimiseAndSplitButtonsKeepTheWindowLive)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    std::printf("[ figures  ] exec to main window shown (--login): %.3f s\n", SecondsSince(started));
    WatchClock(main);
    ExpectClockRan(3);

    // Idle cost on the demonstration site, no video.
    const double cpuBefore = CpuSeconds();
    const auto idleBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double idle = (CpuSeconds() - cpuBefore) / SecondsSince(idleBegin);
    std::printf("[ figures  ] idle main window: %.2f%% of one core over 10 s\n", idle * 100);
    // A Debug build idles near 0.3% of a core; the bound leaves room for a loaded machine and a
    // sanitizer build, and still catches a thread that polls.
    EXPECT_LT(idle, 0.05) << "the idle program keeps a core busy";

    // The first right-click on a pane after a click in the tree shows the pane's menu; closed,
    // it leaves the pane repainted.
    ClickIn(main, kLobbyDvr);
    Pause(0.3);
    const POINT paneCentre{(kPane2.left + kPane2.right) / 2, (kPane2.top + kPane2.bottom) / 2};
    ClickIn(main, paneCentre, 3);
    XTopWindow menu;
    ASSERT_TRUE(WaitFor([&] { return FindShown(135, 285, menu); }, 20)) << "the pane's menu" << Describe();
    Pause(0.3);
    const Picture menuPicture = drive.Grab(menu.rect);
    drive.Key("Escape");
    XTopWindow closed;
    EXPECT_TRUE(WaitFor([&] { return !FindShown(135, 285, closed); }, 20)) << "the menu closed";
    EXPECT_TRUE(WaitFor([&] { return Difference(drive.Grab(menu.rect), menuPicture) > 0.3; }, 20))
        << "the pane under the closed menu is repainted";

    // Each split button changes the grid (no click is lost) to its own layout: gone through
    // again the other way, every button gives back the picture it gave the first time, so no
    // click was taken by a neighbour or left half done.
    Park();
    std::vector<Picture> layouts;
    for (POINT button : kSplitButtons) {
        const Picture grid = Grab(main, kGrid);
        ClickIn(main, button);
        Park();
        EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kGrid), grid) > 0.001; }, 20))
            << "split button at " << button.x << "," << button.y << Describe();
        layouts.push_back(SettledGrab(main, kGrid));
    }
    for (std::size_t i = std::size(kSplitButtons) - 1; i-- > 0;) {
        ClickIn(main, kSplitButtons[i]);
        Park();
        Picture grid;
        EXPECT_TRUE(WaitFor(
            [&] {
                grid = Grab(main, kGrid);
                return Difference(grid, layouts[i]) < 0.01;
            },
            20))
            << "split button at " << kSplitButtons[i].x << "," << kSplitButtons[i].y
            << " gives its layout again; differing share " << Difference(grid, layouts[i]);
    }
    // The full-screen button toggles: one click, counted once, leaves the window full screen
    // (counted twice it would come straight back); Escape ends full screen.
    ClickIn(main, kFullScreen);
    XTopWindow full;
    EXPECT_TRUE(WaitFor([&] { return FindShown(1920, 1080, full); }, 20)) << "full screen" << Describe();
    Pause(1.5);
    EXPECT_TRUE(FindShown(1920, 1080, full)) << "still full screen after one click" << Describe();
    drive.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 20))
        << "full screen left" << Describe();

    // Minimise and restore (as a task bar gives the window back): the window comes back with
    // its grid and tree as they were, and its clock runs on.
    Park();
    const Picture grid = SettledGrab(main, kGrid);
    const Picture column = SettledGrab(main, kRightColumn);
    ClickIn(main, kMinimise);
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(main.id); }, 20)) << "minimised";
    drive.Map(main.id);
    EXPECT_TRUE(WaitFor([&] { return drive.IsMapped(main.id); }, 20)) << "restored";
    EXPECT_TRUE(WaitFor(
        [&] {
            return Difference(Grab(main, kGrid), grid) < 0.01 && Difference(Grab(main, kRightColumn), column) < 0.01;
        },
        20))
        << "the restored window painted as before" << Describe();
    WatchClock(main);
    ExpectClockRan(4);

    // Maximise and restore by the window's own button, and under a window manager also by the
    // desktop's own request (a pager, a key of the window manager's): maximised (as a window
    // manager knows a maximised window, not full screen) it covers the screen with the layout
    // spread over it; restored, it is the 1024x768 window again with its layout as it was.
    struct Way {
        const char* what;
        std::function<void(const XTopWindow&)> maximise;
        std::function<void(const XTopWindow&)> restore;
    };
    std::vector<Way> ways{{"the window's button", [&](const XTopWindow& w) { ClickIn(w, kMaximise); },
                           [&](const XTopWindow& w) { ClickIn(w, kMaximisedMaximise); }}};
    if (GetParam() == Desktop::Openbox)
        ways.push_back({"the window manager", [&](const XTopWindow& w) { drive.Maximise(w.id, true); },
                        [&](const XTopWindow& w) { drive.Maximise(w.id, false); }});
    for (const Way& way : ways) {
        way.maximise(main);
        XTopWindow maximised;
        EXPECT_TRUE(WaitFor([&] { return FindShown(1920, 1080, maximised); }, 20))
            << "maximised by " << way.what << Describe();
        EXPECT_TRUE(HasState(maximised, "MAXIMIZED_VERT") && HasState(maximised, "MAXIMIZED_HORZ") &&
                    !HasState(maximised, "FULLSCREEN"))
            << "maximised, not full screen, by " << way.what << Describe();
        Park();
        EXPECT_TRUE(WaitFor(
            [&] {
                return HoldsText(drive.Grab(RECT{1920 - 184, 0, 1920, 30}));
            },
            20))
            << "the top buttons at the right edge of the screen, maximised by " << way.what << Describe();
        way.restore(maximised);
        EXPECT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 20))
            << "restored by " << way.what << Describe();
        EXPECT_TRUE(WaitFor(
            [&] {
                return FindShown(kMainWidth, kMainHeight, main) && Difference(Grab(main, kGrid), grid) < 0.01 &&
                       Difference(Grab(main, kRightColumn), column) < 0.01;
            },
            20))
            << "the normal layout back, nothing of the screen-wide one left, restored by " << way.what << Describe();
        XTopWindow restored;
        EXPECT_TRUE(FindShown(kMainWidth, kMainHeight, restored) && restored.states.empty()) << Describe();
    }

    // Text in any language typed into the tree's search box and copied there is what another
    // program reads from the clipboard; text another program copied is pasted there.
    const std::string typed = "Kamera S\xC3\xBC"
                              "d \xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA \xCE\xB1\xD0\x96";
    Park();
    const Picture emptySearch = SettledGrab(main, kSearchText);
    ASSERT_TRUE(ClickToType(main, kSearchBox)) << "the click in the search box" << Describe();
    drive.Type(typed);
    CopyAll();
    std::string read;
    EXPECT_TRUE(WaitFor([&] { return (read = ClipboardAsOthersSeeIt()) == typed; }, 20))
        << "typed \"" << typed << "\", the clipboard holds \"" << read << "\"" << Describe();
    const std::string offered = "Gate \xE9\x97\xA8\xE5\x8F\xA3 2";
    const pid_t xclip = OfferOnClipboard(offered);
    ASSERT_GT(xclip, 0);
    EXPECT_TRUE(WaitFor([&] { return ClipboardAsOthersSeeIt() == offered; }, 20))
        << "xclip holds the clipboard (tools/deps.sh installs xclip)";
    drive.KeyChord("Control_L", "a");
    drive.KeyChord("Control_L", "v");
    CopyAll();
    EXPECT_TRUE(WaitFor([&] { return (read = ClipboardAsOthersSeeIt()) == offered; }, 20))
        << "pasted \"" << offered << "\" and copied again, the clipboard holds \"" << read << "\"" << Describe();
    ::kill(xclip, SIGTERM);
    ::waitpid(xclip, nullptr, 0);
    // The whole text selected and deleted, however long it is; the box shows empty again (its
    // caret aside).
    drive.KeyChord("Control_L", "a");
    drive.Key("Delete");
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kSearchText), emptySearch) < 0.02; }, 20))
        << "the search box emptied" << Describe();

    // Four live panes: in the four-pane layout each double-click on the channel opens it in the
    // next free pane. What the program then spends per second of video is reported.
    ClickIn(main, kSplitButtons[1]);
    Park();
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kGrid), layouts[1]) < 0.01; }, 20))
        << "the four-pane layout" << Describe();
    ClickIn(main, POINT{(kPane1.left + kPane1.right) / 2, (kPane1.top + kPane1.bottom) / 2});
    ASSERT_TRUE(ExpandGateCamera(main)) << "Gate camera expanded" << Describe();
    for (const RECT& pane : {kPane1, kPane2, kPane3, kPane4}) {
        const Picture before = SettledGrab(main, pane);
        DoubleClickIn(main, kGateCameraChannel);
        Park();
        EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, pane), before) > 0.2; }, 20))
            << "the pane at " << pane.left << "," << pane.top << " plays the channel" << Describe();
    }
    const double videoCpuBefore = CpuSeconds();
    const auto videoBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double video = (CpuSeconds() - videoCpuBefore) / SecondsSince(videoBegin);
    std::printf("[ figures  ] four live panes: %.1f%% of one core, %.1f ms of CPU per second of each pane's video\n",
                video * 100, video * 1000 / 4);
    ExpectClockRan(4);
}

// The operator's controls as a person uses them, on one start of the program.
constexpr POINT kMonitorPlansPage{925, 618};
// The running box of the first task ("Car park and gate") on the Monitor Plans page.
constexpr RECT kFirstTaskTick{980, 353, 997, 370};
constexpr POINT kCloseAll{485, 705};
constexpr POINT kQuit{980, 13};
// In the quit dialog (320 x 280): LoginIn; in the unlock dialog (244 x 124): Cancel.
constexpr POINT kQuitLoginIn{48, 79};
constexpr POINT kUnlockCancel{163, 101};

TEST_P(XServerEndToEnd, OperatorControlsDoWhatTheySayOnTheScreen)
{
    // The west car park's camera is off line for good.
    {
        const fs::path simulator = folder.Native("admin/Simulator.ini");
        std::ifstream in(simulator);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string section = "[Device 1006]\n";
        const auto at = text.find(section);
        ASSERT_NE(at, std::string::npos) << "the west car park's camera in the demonstration";
        text.insert(at + section.size(), "Online=0\n");
        std::ofstream(simulator, std::ios::trunc) << text;
    }
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    Park();
    // The panes' idle look is taken once the window has painted (its tree filled comes after):
    // a slow build's window stands unpainted long enough to look settled.
    ASSERT_TRUE(WaitFor([&] { return Filled(Grab(main, kTree)); }, kStartSeconds)) << "the tree filled" << Describe();
    const RECT panes[] = {kPane1, kPane2, kPane3, kPane4};
    std::vector<Picture> idle;
    for (const RECT& pane : panes)
        idle.push_back(SettledGrab(main, pane));
    auto allPanes = [&](bool playing) {
        for (std::size_t i = 0; i < std::size(panes); ++i)
            if ((Difference(Grab(main, panes[i]), idle[i]) > 0.2) != playing)
                return false;
        return true;
    };

    auto playing = [&](std::size_t pane) { return Difference(Grab(main, panes[pane]), idle[pane]) > 0.2; };

    // Close-all stops the running task: ticked on the Monitor Plans page, the task plays in its
    // panes; close-all empties them and takes the tick away, and they stay empty past the task's
    // next switch (10 s). Before that, the fourth pane goes from the dock camera to the west car
    // park's, which is off line: the dock camera's picture goes with it, and the pane shows
    // why on its background.
    // The box is taken once the page is there: a loaded machine shows it late, and a picture that
    // stays still meanwhile is of the tree page under it.
    const Picture treePage = Grab(main, kFirstTaskTick);
    ClickIn(main, kMonitorPlansPage);
    Park();
    ASSERT_TRUE(WaitFor([&] { return Difference(Grab(main, kFirstTaskTick), treePage) > 0.05; }, 20))
        << "the Monitor Plans page" << Describe();
    const Picture unticked = SettledGrab(main, kFirstTaskTick);
    ClickIn(main, Centre(kFirstTaskTick));
    Park();
    const auto ticked = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return playing(0) && playing(2) && playing(3); }, 30))
        << "the task plays in its panes" << Describe();
    EXPECT_GT(Difference(Grab(main, kFirstTaskTick), unticked), 0.05) << "the task is ticked";
    // The switch comes 10 s after the task started, which a loaded machine may start late.
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kPane4), idle[3]) < 0.1; }, 30))
        << "the fourth pane shows no picture of the dock camera under the west car park's caption; "
        << SecondsSince(ticked) << " s after the tick" << Describe();
    ClickIn(main, kCloseAll);
    Park();
    const auto closedAll = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return allPanes(false); }, 10)) << "close-all empties the panes" << Describe();
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kFirstTaskTick), unticked) < 0.01; }, 10))
        << "the task is no longer ticked" << Describe();

    // Meanwhile: LoginIn in the quit dialog closes it before the unlock dialog asks for the code.
    ClickIn(main, kQuit);
    XTopWindow quit;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Quit", 320, 280, quit); }, 20)) << "the quit dialog" << Describe();
    ClickIn(quit, kQuitLoginIn);
    XTopWindow unlock;
    ASSERT_TRUE(WaitFor([&] { return FindShown("UnLock", 244, 124, unlock); }, 20))
        << "the unlock dialog" << Describe();
    EXPECT_FALSE(AnyShownTitled("Quit")) << "the quit dialog has gone" << Describe();
    ClickIn(unlock, kUnlockCancel);
    EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("UnLock"); }, 20)) << "the unlock dialog closed" << Describe();

    WaitFor([&] { return SecondsSince(closedAll) > 12; }, 20);
    Park();
    EXPECT_TRUE(allPanes(false)) << "no task opened the panes again" << Describe();
}

// The pane tool bar, playback's full screen and the PTZ presets as an operator uses them.
constexpr POINT kPtzControlPage{925, 588};
// On the pane tool bar (180 x 24): its bit-rate area.
constexpr RECT kToolBarRate{135, 1, 179, 23};
// The caption band along the top of the first pane.
constexpr RECT kPane1Caption{14, 40, 300, 60};
// On the PTZ page: the preset box's arrow, the second and third presets of its list, "Move to".
constexpr POINT kPresetArrow{997, 487};
constexpr RECT kPresetArrowBox{989, 479, 1005, 495};
constexpr POINT kSecondPreset{880, 521};
constexpr POINT kThirdPreset{880, 537};
constexpr POINT kPresetMoveTo{884, 518};

// Pixels of a colour key's green: green far above red and blue.
int GreenPixels(const Picture& picture)
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return g > r + 100 && g > b + 100;
    }));
}

TEST_P(XServerEndToEnd, PaneToolBarPlaybackAndPtzPresetsDoWhatTheySay)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    const auto mainShown = Clock::now();
    Park();
    const Picture idle = SettledGrab(main, kPane1);
    ASSERT_TRUE(ExpandGateCamera(main)) << "Gate camera expanded" << Describe();
    DoubleClickIn(main, kGateCameraChannel);
    Park();
    ASSERT_TRUE(WaitFor([&] { return Difference(Grab(main, kPane1), idle) > 0.2; }, 20))
        << "the gate camera plays in the first pane" << Describe();

    // The strip floats over the selected pane's corner below its caption, which stays in sight,
    // and the picture shows through its bit-rate area around the rate.
    ClickIn(main, Centre(kPane1));
    Pause(0.5);
    const Picture caption = SettledGrab(main, kPane1Caption);
    MoveIn(main, POINT{60, 70});
    Pause(0.3);
    MoveIn(main, POINT{80, 72});
    XTopWindow strip;
    ASSERT_TRUE(WaitFor([&] { return FindShown(180, 24, strip); }, 20)) << "the pane tool bar" << Describe();
    EXPECT_GE(strip.rect.top, main.rect.top + kPane1Caption.bottom) << "below the caption band" << Describe();
    EXPECT_LT(Difference(Grab(main, kPane1Caption), caption), 0.01) << "the caption in sight" << Describe();
    EXPECT_EQ(GreenPixels(SettledGrab(strip, kToolBarRate)), 0) << "no colour key on the screen" << Describe();

    // Its "Pb" plays the pane's channel back: the playback module comes up over the main window.
    ClickIn(strip, kToolBarPlayback);
    XTopWindow playback;
    auto playbackShown = [&] {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.id != main.id && w.rect.right - w.rect.left == kMainWidth &&
                w.rect.bottom - w.rect.top == kMainHeight) {
                playback = w;
                return true;
            }
        return false;
    };
    ASSERT_TRUE(WaitFor(playbackShown, 30)) << "the playback module" << Describe();
    Park();

    // Full screen and back with Escape, the focus wherever the click left it.
    Pause(1);
    ClickIn(playback, kPlaybackFullScreen);
    Park();
    XTopWindow full;
    EXPECT_TRUE(WaitFor([&] { return FindShown(1920, 1080, full); }, 20)) << "playback full screen" << Describe();
    drive.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !FindShown(1920, 1080, full) && playbackShown(); }, 20))
        << "Escape left full screen" << Describe();
    ClickIn(playback, kPlaybackClose);
    EXPECT_TRUE(WaitFor([&] { return !playbackShown(); }, 20)) << "the playback module closed" << Describe();

    // The camera's own presets, by name, in the PTZ page's list: "Move to" turns the camera to
    // the one chosen. A chosen preset stays chosen past the device state poll of the open video:
    // the device state list, made with the main window (after the start, before it showed), asks
    // once a minute from then on, so the first poll surely after the choice is the first minute
    // of the start that ends after it, and it has surely come once that minute has passed since
    // the main window showed (and a few seconds for a late timer).
    // The preset box is used once the page is there: a loaded machine shows it late, and a click
    // meanwhile falls on the tree page under it.
    const Picture treePage = Grab(main, kPresetArrowBox);
    ClickIn(main, kPtzControlPage);
    Park();
    ASSERT_TRUE(WaitFor([&] { return Difference(Grab(main, kPresetArrowBox), treePage) > 0.05; }, 20))
        << "the PTZ page" << Describe();
    Pause(1);
    auto choose = [&](POINT preset) {
        ClickIn(main, kPresetArrow);
        Pause(1);
        ClickIn(main, preset);
        Park();
        Pause(1);
    };
    auto turns = [&](const char* name) {
        const Picture before = Grab(main, kPane1);
        ClickIn(main, kPresetMoveTo);
        Park();
        EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kPane1), before) > 0.2; }, 20))
            << "\"Move to\" turned the camera to " << name << Describe();
        EXPECT_FALSE(AnyShownOfType("DIALOG")) << "no message instead" << Describe();
    };
    choose(kSecondPreset);
    turns("the second preset");
    // A chosen preset stays chosen past a full-screen round trip, which reads the panel's lists
    // again.
    choose(kThirdPreset);
    ClickIn(main, kFullScreen);
    XTopWindow mainFull;
    ASSERT_TRUE(WaitFor([&] { return FindShown(1920, 1080, mainFull); }, 20)) << "full screen" << Describe();
    Pause(1);
    drive.Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, 20))
        << "full screen left" << Describe();
    Park();
    Pause(1);
    turns("the third preset, chosen before full screen");
    choose(kSecondPreset);
    turns("the second preset again");
    choose(kThirdPreset);
    const double minutes = std::floor(SecondsSince(started) / 60) + 1;
    Pause(minutes * 60 + 5 - SecondsSince(mainShown));
    turns("the third preset");
}

// At a large site the tree places a department's devices when it reaches them: the search box finds
// a device of a department far below the first page and scrolls the tree to it; a text that
// nothing matches still says so.
TEST_P(XServerEndToEnd, OnALargeSiteTheSearchBoxFindsADeviceFarBelowTheFirstPage)
{
    GeneratedSite site;
    site.devices = 2000;
    site.channels = 8000;
    std::string error;
    ASSERT_TRUE(WriteGeneratedSite(folder.Native("admin").string(), site, &error)) << error;
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    Park();
    const Picture firstPage = SettledGrab(main, kTree);

    ASSERT_TRUE(ClickToType(main, kSearchBox)) << "the click in the search box" << Describe();
    drive.Type("NVR 1999");  // the last but one device, in the last department but one
    drive.Key("Return");
    Park();
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(main, kTree), firstPage) > 0.05; }, 20))
        << "the tree shows the device found" << Describe();
    Pause(1);
    EXPECT_FALSE(AnyShownTitled("System Prompt")) << "the device was found" << Describe();

    ASSERT_TRUE(ClickToType(main, kSearchBox)) << "the click in the search box" << Describe();
    drive.KeyChord("Control_L", "a");
    drive.Type("no such device");
    drive.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 20))
        << "a text nothing matches says there is nothing to find" << Describe();
    drive.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("System Prompt"); }, 20)) << "the message box closed";
}

INSTANTIATE_TEST_SUITE_P(, XServerEndToEnd, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param == Desktop::Bare ? "WithoutWindowManager" : "UnderOpenbox";
                         });

} // namespace

#endif
