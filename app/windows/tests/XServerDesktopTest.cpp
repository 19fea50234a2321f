// The built OVS200 as a desktop sees it, on a bare X server and under openbox, driven only through
// the server (XTEST input, pictures of the screen, the windows' properties): every window a person
// switches to has a name, the windows of a fixed layout keep their size whoever resizes them, the
// quit dialog has the keys while the dimming behind it never takes them and is not listed, the
// electronic zoom shows the box the operator drew, Escape leaves playback's and the map's full
// screen whatever was clicked in them, the map's pop-up video comes back where it stood, the wall
// model's name takes Return and Escape, and an end signal while a message box stands over the
// login dialog ends the program.
//
// Run alone: build/test/tests/app_windows_tests --gtest_filter='XServerDesktop.*'

#ifdef VELA_HAVE_XDRIVE
#include "ProgramOnX.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#ifdef VELA_HAVE_XDRIVE

// Named, not anonymous: the unity build puts the other end-to-end suites in the same unit.
namespace desktopview {

using namespace endtoend;
using vela::automation::Difference;

constexpr int kMainWidth = 1024;
constexpr int kMainHeight = 768;
constexpr int kLoginWidth = 356;
constexpr int kLoginHeight = 233;
// The main window's places (window coordinates of its fixed layout).
constexpr POINT kPlaybackButton{312, 749};
constexpr POINT kQuit{980, 13};
constexpr POINT kZoomButton{517, 705};
constexpr RECT kPane1{14, 40, 419, 362};
constexpr RECT kTree{842, 100, 1010, 530};
constexpr POINT kGateCameraBox{853, 184};
constexpr POINT kGateCameraChannel{940, 202};
constexpr RECT kGateCameraChannelRow{882, 190, 1005, 203};
// The login dialog's user box and password box.
constexpr POINT kUserEdit{150, 125};
constexpr POINT kPassword{166, 152};
// The playback module's first pane.
constexpr RECT kPlaybackPane1{300, 38, 650, 326};
// The main window's map button; on the map (1024 x 715): its full-screen button, its video pane,
// the campus map's "Car park east" camera, the tree's "Head office" map and the map's area; the
// pop-up video's size.
constexpr POINT kMapButton{419, 748};
constexpr int kMapWidth = 1024;
constexpr int kMapHeight = 715;
constexpr POINT kMapFullScreen{948, 15};
constexpr RECT kMapPane{14, 471, 267, 665};
constexpr POINT kCarParkEastIcon{808, 630};
constexpr POINT kHeadOfficeTreeItem{106, 223};
constexpr RECT kMapArea{300, 40, 1010, 700};
constexpr int kPopupWidth = 362;
constexpr int kPopupHeight = 341;
// The right column's favourites page: its tab, "New folder", "Rename", the first folder under
// "Favourite" and an empty place below the items.
constexpr POINT kFavouritesPage{963, 83};
constexpr POINT kNewFavouriteFolder{867, 556};
constexpr POINT kRenameFavourite{924, 556};
constexpr POINT kFirstFavourite{910, 128};
constexpr POINT kFavouritesBelowItems{924, 444};
// The main window's alarm lamp; on the alarm centre, its "Alarm Task" button.
constexpr POINT kAlarmLamp{798, 745};
constexpr POINT kAlarmTask{136, 44};
// On the alarm centre: the alarm list's newest row; the first pane of the alarm's videos; the band at the foot of the alarm's videos
// where the pointer shows their tool bar, the bar and its "Vms" button. On the send-to-wall dialog
// (816 x 544): the wall's picture and "Save" of the wall model.
constexpr RECT kCentreNewestAlarm{300, 684, 1000, 700};
constexpr RECT kCentrePane1{292, 90, 645, 334};
constexpr POINT kAlarmVideosFoot{700, 600};
constexpr RECT kAlarmVideosToolBar{471, 563, 829, 611};
constexpr POINT kAlarmVideosVms{620, 587};
constexpr int kSendWidth = 816;
constexpr int kSendHeight = 544;
constexpr RECT kSendWallPicture{200, 45, 790, 475};
constexpr POINT kSaveWallModel{413, 517};

enum class Desktop { Bare, Openbox };

class XServerDesktop : public ::testing::TestWithParam<Desktop>, protected ProgramOnX {
protected:
    XServerDesktop() : ProgramOnX("OVS200-desktop-screen.png") {}

    void SetUp() override
    {
        SetUpDesktop(GetParam() == Desktop::Openbox, false);
        if (IsSkipped() || HasFatalFailure())
            return;
        // No scheduled alarm brings the alarm centre over what the test looks at.
        const fs::path simulator = folder.Native("admin/Simulator.ini");
        std::string text = ReadFile(simulator);
        const auto lively = text.find("\nLively=1");
        ASSERT_NE(lively, std::string::npos) << "the demonstration site says whether it is lively";
        text.replace(lively, 9, "\nLively=0");
        std::ofstream(simulator, std::ios::trunc) << text;
    }

    // A task bar lists the managed windows that do not ask to be skipped.
    static bool Listed(const XTopWindow& w) { return !w.overrideRedirect && !HasState(w, "SKIP_TASKBAR"); }

    // What the desktop knows of the window, for the closing note.
    static void Report(const char* what, const XTopWindow& w)
    {
        std::string states;
        for (const std::string& state : w.states)
            states += (states.empty() ? "" : " ") + state;
        std::printf(
            "[ figures  ] %s: %dx%d, _NET_WM_NAME \"%s\", _NET_WM_WINDOW_TYPE %s, _NET_WM_STATE [%s], min %dx%d, "
            "max %dx%d, %s, %s, %s\n",
            what, static_cast<int>(w.rect.right - w.rect.left), static_cast<int>(w.rect.bottom - w.rect.top),
            w.title.c_str(), w.type.c_str(), states.c_str(), static_cast<int>(w.minSize.cx),
            static_cast<int>(w.minSize.cy), static_cast<int>(w.maxSize.cx), static_cast<int>(w.maxSize.cy),
            w.overrideRedirect ? "override-redirect" : "managed", Listed(w) ? "listed" : "not listed",
            w.takesFocus ? "takes the focus" : "never takes the focus");
    }

    bool FindShownBesides(const XTopWindow& other, int width, int height, XTopWindow& out)
    {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.id != other.id && w.rect.right - w.rect.left == width &&
                w.rect.bottom - w.rect.top == height) {
                out = w;
                return true;
            }
        return false;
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

    // The gate camera's channel opened in the first pane by a double click in the tree.
    bool PlayGateCamera(const XTopWindow& main)
    {
        Park();
        const Picture idle = SettledGrab(main, kPane1);
        if (!WaitFor([&] { return HoldsText(Grab(main, kTree)); }, kStartSeconds))
            return false;
        SettledGrab(main, kTree);
        const Picture collapsed = Grab(main, kGateCameraChannelRow);
        bool expanded = false;
        for (int click = 0; click < 5 && !expanded; ++click) {
            ClickIn(main, kGateCameraBox);
            Park();
            expanded = WaitFor([&] { return Difference(Grab(main, kGateCameraChannelRow), collapsed) > 0.03; }, 10);
        }
        if (!expanded)
            return false;
        DoubleClickIn(main, kGateCameraChannel);
        Park();
        return WaitFor([&] { return Difference(Grab(main, kPane1), idle) > 0.2; }, 20);
    }
};

// Picture of half the size, each pixel the top-left one of its 2x2 block.
Picture Halved(const Picture& p)
{
    Picture out;
    out.width = p.width / 2;
    out.height = p.height / 2;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(p.At(2 * x, 2 * y));
    return out;
}

// The map's camera icon as the map control draws it, a person's cue that it is there to
// double-click: the dark outline of its shapes, and not the grey of a camera the map has not
// taken from the organisation (the map's document and the organisation come from the server some
// time after the window shows; a double-click where no camera stands yet asks for full screen).
bool ShowsACameraIcon(const Picture& icon)
{
    const auto count = [&](std::uint32_t colour) { return std::count(icon.pixels.begin(), icon.pixels.end(), colour); };
    return count(0x14181Eu) >= 20 && count(0xB0B2B6u) < 10;
}

// The send dialog draws its wall's picture on white; its well stays dark (or is still being
// painted) until the picture is there.
bool ShowsAWall(const Picture& part)
{
    Picture white = part;
    std::fill(white.pixels.begin(), white.pixels.end(), 0xFFFFFFu);
    return !part.pixels.empty() && Difference(part, white, 16) < 0.9;
}

TEST_P(XServerDesktop, WindowsAreNamedKeepTheirLayoutsSizeAndTheQuitDialogTakesTheKeysOverItsDimming)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    Report("main window", main);
    EXPECT_FALSE(main.title.empty()) << "the main window has a name the desktop lists";
    EXPECT_TRUE(Listed(main));
    EXPECT_EQ(main.minSize.cx, kMainWidth);
    EXPECT_EQ(main.minSize.cy, kMainHeight);
    EXPECT_EQ(main.maxSize.cx, 0) << "the desktop may still maximise the main window";

    // A desktop's resize command leaves the fixed layout as it is, not inside a black band.
    drive.Resize(main.id, 1400, 900);
    Pause(1);
    XTopWindow resized;
    EXPECT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, resized) && resized.id == main.id; }, 20))
        << "the main window keeps its size" << Describe();
    EXPECT_FALSE(FindShown(1400, 900, resized)) << Describe();

    // The playback module: named by the program, its size fixed for the desktop.
    ClickIn(main, kPlaybackButton);
    XTopWindow playback;
    ASSERT_TRUE(WaitFor([&] { return FindShownBesides(main, kMainWidth, kMainHeight, playback); }, 30))
        << "the playback module" << Describe();
    Report("playback module", playback);
    EXPECT_EQ(playback.title, "OVS200") << "a skinned caption without a text: the program's name";
    EXPECT_TRUE(Listed(playback));
    EXPECT_EQ(playback.minSize.cx, kMainWidth);
    EXPECT_EQ(playback.maxSize.cx, kMainWidth);
    EXPECT_EQ(playback.minSize.cy, kMainHeight);
    EXPECT_EQ(playback.maxSize.cy, kMainHeight);
    ClickIn(playback, kPlaybackClose);
    ASSERT_TRUE(WaitFor([&] { return !drive.IsMapped(playback.id); }, 30)) << "the playback module closed";

    // The quit dialog, twice: once the screen behind it has dimmed (a second after it opens),
    // Escape closes it; the dimming window was never listed nor given the focus.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClickIn(main, kQuit);
        XTopWindow quit;
        ASSERT_TRUE(WaitFor([&] { return FindShown("Quit", 320, 280, quit); }, 20)) << "the quit dialog" << Describe();
        XTopWindow dimming;
        ASSERT_TRUE(WaitFor([&] { return FindShown(1920, 1080, dimming); }, 20)) << "the dimming" << Describe();
        if (round == 0) {
            Report("quit dialog", quit);
            Report("dimming behind the quit dialog", dimming);
        }
        EXPECT_EQ(quit.minSize.cx, 320) << "the quit dialog's layout is fixed";
        EXPECT_EQ(quit.maxSize.cx, 320);
        EXPECT_EQ(quit.minSize.cy, 280);
        EXPECT_EQ(quit.maxSize.cy, 280);
        EXPECT_TRUE(HasState(quit, "MODAL"));
        EXPECT_FALSE(Listed(dimming)) << "the dimming has no task bar entry" << Describe();
        EXPECT_FALSE(dimming.takesFocus) << Describe();
        EXPECT_TRUE(Above(quit, dimming)) << Describe();
        drive.Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("Quit") && !FindShown(1920, 1080, dimming); }, 20))
            << "Escape closed the quit dialog and its dimming" << Describe();
    }
    EXPECT_TRUE(Running());

    // The electronic zoom: a box drawn on the playing pane opens the zoom window over it at twice
    // its size, the pointer at its centre, and the window shows the box magnified: its picture
    // halved is the box's as it was, not that of where the drag ended.
    ASSERT_TRUE(PlayGateCamera(main)) << "the gate camera plays in the first pane" << Describe();
    const RECT box{60, 110, 220, 230};
    const RECT dragEnd{box.right - 80, box.bottom - 60, box.right + 80, box.bottom + 60};
    const Picture boxBefore = SettledGrab(main, box);
    const Picture endBefore = Grab(main, dragEnd);
    ClickIn(main, kZoomButton);
    Park();
    const RECT from = Settled(main);
    drive.Drag(from.left + box.left, from.top + box.top, from.left + box.right, from.top + box.bottom);
    // A person's hand is never quite still.
    const POINT pointer = drive.Pointer();
    drive.MoveTo(pointer.x + 1, pointer.y);
    const int zoomWidth = 2 * (box.right - box.left);
    const int zoomHeight = 2 * (box.bottom - box.top);
    XTopWindow zoom;
    ASSERT_TRUE(WaitFor([&] { return FindShown(zoomWidth, zoomHeight, zoom); }, 20)) << "the zoom window" << Describe();
    const POINT centre = Centre(Offset(box, main.rect));
    const POINT at = drive.Pointer();
    EXPECT_LE(std::abs(at.x - centre.x), 2) << "the pointer at the box's centre, not where the drag ended";
    EXPECT_LE(std::abs(at.y - centre.y), 2) << "the pointer at the box's centre, not where the drag ended";
    Picture shown;
    EXPECT_TRUE(WaitFor(
        [&] {
            XTopWindow now;
            if (!FindShown(zoomWidth, zoomHeight, now))
                return false;
            shown = Halved(Grab(now, RECT{0, 0, zoomWidth, zoomHeight}));
            return Difference(shown, boxBefore, 48) < Difference(shown, endBefore, 48) &&
                   Difference(shown, boxBefore, 48) < 0.25;
        },
        20))
        << "the zoom window shows the box: differing share " << Difference(shown, boxBefore, 48)
        << ", from where the drag ended " << Difference(shown, endBefore, 48) << Describe();
    std::printf("[ figures  ] zoom window halved against the box drawn: %.3f of the pixels differ; against where "
                "the drag ended: %.3f\n",
                Difference(shown, boxBefore, 48), Difference(shown, endBefore, 48));
}

// The desktop moves the main window (a person drags it, or uses the desktop's move key) and a
// click follows at once: it presses the button where the window now stands, each time.
TEST_P(XServerDesktop, AClickRightAfterTheDesktopMovedTheWindowPressesItsButtonWhereItNowStands)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    for (const POINT place : {POINT{60, 40}, POINT{850, 280}}) {
        SCOPED_TRACE(place.x);
        drive.Move(main.id, place.x, place.y);
        ClickIn(main, kQuit);
        XTopWindow quit;
        ASSERT_TRUE(WaitFor([&] { return FindShown("Quit", 320, 280, quit); }, 20)) << "the quit dialog" << Describe();
        const RECT at = Settled(main);
        EXPECT_EQ(at.left, place.x) << Describe();
        EXPECT_EQ(at.top, place.y) << Describe();
        drive.Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return !AnyShownTitled("Quit"); }, 20))
            << "Escape closed the quit dialog" << Describe();
    }
    EXPECT_TRUE(Running());
}

// Playback's full screen as an operator uses it: the floating tool bar shows while the pointer is
// in its strip at the top, a button of it is clicked, the pointer goes back over the picture (the
// bar hides), sometimes with a click on the picture: Escape still leaves full screen, each time.
TEST_P(XServerDesktop, EscapeLeavesPlaybackFullScreenAfterItsToolBarWasUsed)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    ASSERT_TRUE(PlayGateCamera(main)) << "the gate camera plays in the first pane" << Describe();

    // The pane tool bar's "Pb" plays the pane's camera back in the playback module.
    ClickIn(main, Centre(kPane1));
    MoveIn(main, POINT{60, 70});
    Pause(0.3);
    MoveIn(main, POINT{80, 72});
    XTopWindow strip;
    ASSERT_TRUE(WaitFor([&] { return FindShown(180, 24, strip); }, 20)) << "the pane tool bar" << Describe();
    ClickIn(strip, kToolBarPlayback);
    XTopWindow playback;
    ASSERT_TRUE(WaitFor([&] { return FindShownBesides(main, kMainWidth, kMainHeight, playback); }, 30))
        << "the playback module" << Describe();
    Park();
    EXPECT_TRUE(WaitFor([&] { return HoldsText(Grab(playback, kPlaybackPane1)); }, 30))
        << "the record plays in the first pane" << Describe();

    struct Round {
        const char* button;
        POINT place;  // on the 706x32 tool bar
        bool clickPicture;
    };
    const Round rounds[] = {
        {"pause", {97, 16}, false},
        {"play", {125, 16}, true},
        {"snapshot", {41, 16}, true},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.button);
        Pause(0.5);
        ClickIn(playback, kPlaybackFullScreen);
        XTopWindow full;
        ASSERT_TRUE(WaitFor([&] { return FindShown(1920, 1080, full); }, 20)) << "playback full screen" << Describe();
        const POINT picture = Centre(full.rect);
        drive.MoveTo(picture.x, picture.y);
        Pause(0.3);
        XTopWindow bar;
        drive.MoveTo(picture.x, full.rect.top + 12);
        drive.MoveTo(picture.x + 1, full.rect.top + 12);
        ASSERT_TRUE(WaitFor([&] { return FindShown(706, 32, bar); }, 20)) << "the full-screen tool bar" << Describe();
        Pause(0.3);
        ClickIn(bar, round.place);
        Pause(0.5);
        drive.MoveTo(picture.x, picture.y);
        drive.MoveTo(picture.x + 1, picture.y);
        EXPECT_TRUE(WaitFor([&] { return !FindShown(706, 32, bar); }, 20))
            << "the bar hides once the pointer left it" << Describe();
        if (round.clickPicture)
            drive.Click(picture.x, picture.y);
        Pause(0.5);
        drive.Key("Escape");
        ASSERT_TRUE(WaitFor(
            [&] { return !FindShown(1920, 1080, full) && FindShownBesides(main, kMainWidth, kMainHeight, playback); },
            20))
            << "Escape left full screen" << Describe();
        Park();
    }
}

// The map full screen with a camera playing in its pop-up video: the pop-up is a part of the map,
// so Escape on it leaves the map's full screen, once; and after a full screen on another map than
// the camera's, the pop-up comes back where it stood, not over the middle of that map.
TEST_P(XServerDesktop, EscapeOnTheMapsPopupVideoLeavesFullScreenAndThePopupComesBackWhereItStood)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    ClickIn(main, kMapButton);
    XTopWindow map;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMapWidth, kMapHeight, map); }, 30)) << "the map" << Describe();
    Report("electronic map", map);
    Park();
    const Picture idlePane = SettledGrab(map, kMapPane);
    const RECT carParkEast{kCarParkEastIcon.x - 11, kCarParkEastIcon.y - 11, kCarParkEastIcon.x + 11,
                           kCarParkEastIcon.y + 11};
    ASSERT_TRUE(WaitFor([&] { return ShowsACameraIcon(Grab(map, carParkEast)); }, 30))
        << "the car park's camera on the map" << Describe();
    // Right after the login the camera may not be on line yet ("Failed to open video!"): the
    // operator double-clicks it again, as he would.
    bool playing = false;
    for (int attempt = 0; attempt < 3 && !playing; ++attempt) {
        DoubleClickIn(map, kCarParkEastIcon);
        Park();
        playing = WaitFor([&] { return Difference(Grab(map, kMapPane), idlePane) > 0.2; }, 15);
    }
    ASSERT_TRUE(playing) << "the camera plays in the map's pane" << Describe();

    auto fullScreen = [&](XTopWindow& popup) {
        ClickIn(map, kMapFullScreen);
        XTopWindow full;
        return WaitFor([&] { return FindShown(1920, 1080, full) && FindShown(kPopupWidth, kPopupHeight, popup); }, 20);
    };
    auto leftOnce = [&] {
        if (!WaitFor([&] { return FindShown(kMapWidth, kMapHeight, map); }, 20))
            return false;
        // Not straight back into full screen.
        Pause(1.5);
        XTopWindow full;
        return FindShown(kMapWidth, kMapHeight, map) && !FindShown(1920, 1080, full);
    };

    // The operator clicks the pop-up's picture (it has the keys) and presses Escape, twice over.
    XTopWindow popup;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(fullScreen(popup)) << "the map full screen, the camera in its pop-up" << Describe();
        Report("the map's pop-up video", popup);
        EXPECT_FALSE(Listed(popup)) << "a part of the map: no entry of its own";
        ClickIn(popup, POINT{kPopupWidth / 2, 120});
        Pause(0.5);
        drive.Key("Escape");
        ASSERT_TRUE(leftOnce()) << "Escape on the pop-up left the map's full screen" << Describe();
    }
    const RECT stood = popup.rect;

    // Another map, whose objects the camera is not among: the pop-up stands where it stood.
    const Picture campus = SettledGrab(map, kMapArea);
    ClickIn(map, kHeadOfficeTreeItem);
    Park();
    ASSERT_TRUE(WaitFor([&] { return Difference(Grab(map, kMapArea), campus) > 0.2; }, 20))
        << "the head office's map" << Describe();
    ASSERT_TRUE(fullScreen(popup)) << "the map full screen, the camera in its pop-up" << Describe();
    EXPECT_EQ(popup.rect.left, stood.left) << Describe();
    EXPECT_EQ(popup.rect.top, stood.top) << Describe();
    drive.Key("Escape");
    EXPECT_TRUE(leftOnce()) << "Escape on the map left its full screen" << Describe();
}

// A favourite's rename: the label editor takes its own Escape (the text typed is dropped, also by
// the next click) and its own Enter (the name is kept, and saved).
TEST_P(XServerDesktop, AFavouritesLabelEditorTakesItsOwnEnterAndEscape)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    const fs::path saved = folder.Native("Favorite/admin_127.0.0.1.xml");
    auto savedName = [&](const std::string& name) {
        return ReadFile(saved).find("name=\"" + name + "\"") != std::string::npos;
    };
    ClickIn(main, kFavouritesPage);
    Pause(1);
    ClickIn(main, kNewFavouriteFolder);
    ASSERT_TRUE(WaitFor([&] { return savedName("New folder"); }, 20)) << "a new folder" << Describe();
    ClickIn(main, kFirstFavourite);
    Pause(0.5);

    ClickIn(main, kRenameFavourite);
    Pause(1);
    drive.Type("XYZ");
    drive.Key("Escape");
    Pause(0.5);
    // The click that used to commit what Escape dropped.
    ClickIn(main, kFavouritesBelowItems);
    Pause(1);
    EXPECT_TRUE(savedName("New folder")) << ReadFile(saved) << Describe();
    EXPECT_FALSE(savedName("XYZ")) << ReadFile(saved) << Describe();

    ClickIn(main, kFirstFavourite);
    Pause(0.5);
    ClickIn(main, kRenameFavourite);
    Pause(1);
    drive.Type("Car park east");
    drive.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return savedName("Car park east"); }, 20))
        << "Enter kept the name: " << ReadFile(saved) << Describe();
    EXPECT_FALSE(savedName("New folder"));
}

// The alarm centre's "Alarm Task": its tip, shown while the pointer rested on the button, does not
// come back over the dialog the button opens.
TEST_P(XServerDesktop, TheAlarmTaskTipStaysOffTheDialogItsButtonOpens)
{
    Start({"--login", "admin:admin"});
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kMainWidth, kMainHeight, main); }, kStartSeconds))
        << "the main window" << Describe();
    ClickIn(main, kAlarmLamp);
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", kMainWidth, kMainHeight, centre); }, 30))
        << "the alarm centre" << Describe();
    Report("alarm centre", centre);
    auto tipShown = [&] {
        for (const XTopWindow& w : drive.Windows("OVS200"))
            if (w.viewable && w.type == "TOOLTIP")
                return true;
        return false;
    };
    Pause(1);
    MoveIn(centre, kAlarmTask);
    MoveIn(centre, POINT{kAlarmTask.x + 1, kAlarmTask.y + 1});
    ASSERT_TRUE(WaitFor(tipShown, 20)) << "the button's tip" << Describe();
    ClickIn(centre, POINT{kAlarmTask.x + 1, kAlarmTask.y + 1});
    ASSERT_TRUE(WaitFor([&] { return AnyShownTitled("Alarm Task"); }, 30)) << "the alarm task dialog" << Describe();
    // The pointer stays where it was, as a person's hand does; the tip's reshow would come within
    // a second or two.
    bool tipOverDialog = false;
    for (int look = 0; look < 20 && !tipOverDialog; ++look) {
        Pause(0.2);
        tipOverDialog = tipShown();
    }
    EXPECT_FALSE(tipOverDialog) << Describe();
}

// "Save Wall Model" as an operator reaches it: an alarm's videos in the alarm centre, their tool
// bar's "Vms", the send dialog's "Save". Return saves the name typed; Escape leaves with nothing
// saved, and the dialog saves again after it.
TEST_P(XServerDesktop, TheWallModelNameTakesReturnToSaveAndEscapeToLeave)
{
    // The gate camera's motion, whose relation plays linked cameras in the alarm centre.
    std::ofstream(folder.Native("admin/Simulator.ini"), std::ios::trunc)
        << "[Site]\nLively=1\nFrameRate=10\nLoginDelay=300\nConnectDelay=800\n[Device 1003]\nAlarmFirst=8\n"
           "AlarmEvery=0\nAlarmInput=0\nAlarmKind=3\nAlarmFor=4\n";
    Start({"--login", "admin:admin"});
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", kMainWidth, kMainHeight, centre); }, kStartSeconds))
        << "the alarm brought the alarm centre" << Describe();
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, kCentreNewestAlarm)); }, 90)) << "the alarm" << Describe();
    // Its linked cameras play in the centre's panes, which took the place of the device list.
    Park();
    Picture frame = Grab(centre, kCentrePane1);
    int changes = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            Picture next = Grab(centre, kCentrePane1);
            changes += Difference(next, frame) > 0 ? 1 : 0;
            frame = std::move(next);
            return changes >= 5;
        },
        60))
        << "the alarm's videos" << Describe();
    // The pointer rests on the foot of the videos until their tool bar shows, then clicks "Vms".
    XTopWindow send;
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        Park();
        const Picture withoutBar = Grab(centre, kAlarmVideosToolBar);
        int step = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                // A hand resting there still moves a little.
                ++step;
                MoveIn(centre, POINT{kAlarmVideosFoot.x + step % 2, kAlarmVideosFoot.y});
                return Difference(Grab(centre, kAlarmVideosToolBar), withoutBar) > 0.2;
            },
            30))
            << "the tool bar of the alarm's videos" << Describe();
        ClickIn(centre, kAlarmVideosVms);
        opened = WaitFor([&] { return FindShown("Send to TV Wall", kSendWidth, kSendHeight, send); }, 10);
    }
    ASSERT_TRUE(opened) << Describe();
    // The wall's picture comes from the server after the dialog shows; the operator saves the
    // wall he sees, and until it is there the dialog has no wall to save.
    ASSERT_TRUE(WaitFor([&] { return ShowsAWall(Grab(send, kSendWallPicture)); }, 30)) << "the wall" << Describe();

    const fs::path plan = folder.Native("127.0.0.1_admin.velaVms");
    auto saved = [&](const std::string& name) {
        return ReadFile(plan).find("name=\"" + name + "\"") != std::string::npos;
    };
    auto nameModel = [&](const std::string& name, const char* key) {
        ClickIn(send, kSaveWallModel);
        if (!WaitFor([&] { return AnyShownTitled("Save Wall Model"); }, 20))
            return false;
        drive.Type(name);
        drive.Key(key);
        return true;
    };
    auto saveOnReturn = [&](const std::string& name) {
        ASSERT_TRUE(nameModel(name, "Return")) << "the name dialog" << Describe();
        EXPECT_TRUE(WaitFor([&] { return saved(name); }, 20)) << "Return saved it: " << ReadFile(plan) << Describe();
        ASSERT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 20)) << "the saved notice" << Describe();
        EXPECT_FALSE(AnyShownTitled("Save Wall Model")) << Describe();
        drive.Key("Return");
        ASSERT_TRUE(WaitFor([&] { return !AnyShownTitled("System Prompt"); }, 20)) << Describe();
    };
    saveOnReturn("Night shift");
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(nameModel("Day shift", "Escape")) << "the name dialog, again" << Describe();
    ASSERT_TRUE(WaitFor([&] { return !AnyShownTitled("Save Wall Model"); }, 20)) << "Escape left it" << Describe();
    EXPECT_FALSE(saved("Day shift")) << ReadFile(plan);
    EXPECT_FALSE(AnyShownTitled("System Prompt")) << Describe();
    EXPECT_TRUE(FindShown("Send to TV Wall", kSendWidth, kSendHeight, send)) << Describe();

    saveOnReturn("Day shift");
    EXPECT_TRUE(saved("Night shift")) << ReadFile(plan);
}

TEST_P(XServerDesktop, AnEndSignalWhileAMessageBoxStandsOverTheLoginDialogEndsTheProgram)
{
    Start({});
    XTopWindow login;
    ASSERT_TRUE(WaitFor([&] { return FindShown(kLoginWidth, kLoginHeight, login); }, kStartSeconds))
        << "the login dialog" << Describe();
    Report("login dialog", login);
    ASSERT_TRUE(ClickToType(login, kUserEdit)) << "the click in the user box" << Describe();
    drive.Key("End");
    for (int i = 0; i < 12; ++i)
        drive.Key("BackSpace");
    drive.Type("admin");
    ASSERT_TRUE(ClickToType(login, kPassword)) << "the click in the password box" << Describe();
    drive.Type("not the password");
    drive.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 60)) << "the password error" << Describe();
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !Running(); }, 30)) << "the program ended on SIGTERM" << Describe();
    EXPECT_EQ(exitStatus, 0);

    // As after an import's restart: the login remembered for the next start is tried while the
    // login dialog is being made, and the message box comes up before the dialog's own loop runs.
    std::ofstream(folder.Native("VSoft_Config.ini"), std::ios::app)
        << "\r\n[Login_Info]\r\nLoad=1\r\nUserName=admin\r\n";
    Start({});
    ASSERT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, kStartSeconds))
        << "the remembered login's password error" << Describe();
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !Running(); }, 30)) << "the program ended on SIGTERM" << Describe();
    EXPECT_EQ(exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(, XServerDesktop, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param == Desktop::Bare ? "WithoutWindowManager" : "UnderOpenbox";
                         });

}  // namespace desktopview

#endif
