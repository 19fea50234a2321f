// The alarm path of the built OVS200 on a private X server, driven only through the server as an
// operator drives it (XTEST input, pictures of the screen): the site's alarms bring the alarm
// centre over the main window and under the configuration dialog the operator has open, which
// keeps what he typed and the clicks he aims at it, their linked cameras play, a click
// on "AlarmOK" writes the alarm into the operator's own day file, the alarm search finds it, and
// the alarm configuration goes out and comes back in; then the same once the main window was
// minimised and given back; the centre under a modal dialog that runs while the alarms come, the
// dialog whole above it, and the centre in front and taking clicks once the dialog has gone; the
// centre an alarm brings up over the map the operator works in goes under the map at a click on
// it, and back over it at a click on the centre. An end signal while alarms wait leaves them in
// the day file. The site's alarms come from the simulator's file of the test's own program
// folder, so the test knows when they come. Real time with generous bounds.
//
// Run alone: build/test/tests/app_windows_tests --gtest_filter='XServerAlarmPath*'

#ifdef VELA_HAVE_XDRIVE
#include "ProgramOnX.h"
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef VELA_HAVE_XDRIVE

namespace {

using namespace endtoend;
using vela::automation::Difference;

// The main window (window coordinates of its 1024x768 layout).
constexpr POINT kAlarmConfig{197, 749};
constexpr POINT kPlayback{312, 749};

// The alarm centre, placed over the main window.
constexpr POINT kCentreAlarmTask{137, 45};
constexpr POINT kCentreImport{796, 45};
constexpr POINT kCentreExport{832, 45};
constexpr POINT kCentreHide{870, 12};
constexpr POINT kCentreAlarmOk{902, 645};
// The list's "All" tab, beside the "Linkage" tab an alarm turns the list to.
constexpr POINT kCentreAllTab{316, 649};
// A point of its own surface, by which it is dragged, and how far down it is dragged.
constexpr POINT kCentreBody{600, 12};
constexpr int kCentreDrop = 100;
// The first linked camera's pane, below its caption.
constexpr RECT kCentrePane1{292, 90, 645, 334};
// The alarm list's rows, newest first.
constexpr int kCentreRowTop = 684;
constexpr int kCentreRowPitch = 20;

// The alarm configuration dialog "Alarm Task" (key "AlarmTask"): its New, the name box New shows,
// Save and Exit.
constexpr int kTaskWidth = 837;
constexpr int kTaskHeight = 551;
constexpr POINT kTaskNew{312, 46};
constexpr POINT kTaskName{149, 46};
constexpr POINT kTaskSave{627, 496};
constexpr POINT kTaskExit{787, 496};

// The playback module and its alarm search page.
constexpr POINT kAlarmSearchTab{404, 17};
constexpr POINT kHeadOffice{95, 92};
constexpr POINT kStatusCombo{698, 91};
constexpr POINT kStatusAlarmOk{685, 129};
constexpr POINT kSearch{841, 62};
constexpr int kResultRowTop = 138;
constexpr int kResultRowPitch = 22;

// The site: the gate camera's motion the seconds given after the login, the lobby's front door
// contact 3 s later, each once and for 4 s. Both have relations with linked cameras in the shipped
// alarm tree.
std::string Site(int firstAlarm)
{
    const auto alarm = [](int device, int first, int kind) {
        return "[Device " + std::to_string(device) + "]\nAlarmFirst=" + std::to_string(first) +
               "\nAlarmEvery=0\nAlarmInput=0\nAlarmKind=" + std::to_string(kind) + "\nAlarmFor=4\n";
    };
    return "[Site]\nLively=1\nFrameRate=10\nLoginDelay=300\nConnectDelay=800\n" + alarm(1003, firstAlarm, 3) +
           alarm(1001, firstAlarm + 3, 2);
}

// The operator opens a window or two before the first alarm: a few seconds after the main window
// shows, the site's login a moment before it, on a loaded machine too.
constexpr int kFirstAlarm = 20;

RECT CentreRow(int row)
{
    return RECT{300, kCentreRowTop + kCentreRowPitch * row, 1000, kCentreRowTop + kCentreRowPitch * row + 16};
}

RECT ResultRow(int row)
{
    return RECT{310, kResultRowTop + kResultRowPitch * row, 980, kResultRowTop + kResultRowPitch * row + 14};
}

class XServerAlarmPath : public ::testing::Test, protected ProgramOnX {
protected:
    XServerAlarmPath() : ProgramOnX("OVS200-alarm-path-screen.png") {}

    void SetUp() override { SetUpSite(false); }

    // A bare server, or one under a window manager; the site's alarms of the test.
    void SetUpSite(bool underWindowManager)
    {
        SetUpDesktop(underWindowManager, false);
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteSite(kFirstAlarm);
    }

    void WriteSite(int firstAlarm) { WriteSite(Site(firstAlarm)); }
    void WriteSite(const std::string& site)
    {
        std::ofstream(folder.Native("admin/Simulator.ini"), std::ios::trunc) << site;
    }

    void Start() { ProgramOnX::Start({"--login", "admin:admin"}); }

    // The alarm centre dragged down by its body, and found where it was dropped.
    void DragCentreDown(XTopWindow& centre)
    {
        const RECT at = Settled(centre);
        const int top = at.top;
        drive.Drag(at.left + kCentreBody.x, top + kCentreBody.y, at.left + kCentreBody.x,
                   top + kCentreBody.y + kCentreDrop);
        Park();
        ASSERT_TRUE(WaitFor(
            [&] { return FindShown("AlarmCenter", 1024, 768, centre) && centre.rect.top == top + kCentreDrop; }, 30))
            << "the centre dragged down" << Describe();
    }

    // The lines of the operator's day files, whatever day they are of.
    std::vector<std::string> DayLines()
    {
        std::vector<std::string> lines;
        const fs::path days = folder.Native("Alarm/admin");
        if (!fs::exists(days))
            return lines;
        for (const auto& entry : fs::directory_iterator(days)) {
            std::istringstream text(ReadFile(entry.path()));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
        }
        return lines;
    }

    // A day file line's fields: source, channel, department, kind, the appear, disappear and
    // confirm times, then the four camera slots.
    static std::vector<std::string> Fields(const std::string& line)
    {
        std::vector<std::string> fields;
        for (std::size_t at = 0, next; (next = line.find("/t", at)) != std::string::npos; at = next + 2)
            fields.push_back(line.substr(at, next - at));
        return fields;
    }

    bool DayLineOf(const std::string& source, std::string& line)
    {
        for (const std::string& l : DayLines())
            if (l.rfind(source, 0) == 0) {
                line = l;
                return true;
            }
        return false;
    }

    // The list's "All" tab. The "Linkage" tab an alarm turns the list to drops the alarm's row
    // when its linked cameras close (the site's relations keep them 30 s), which on a slow machine
    // may come before the test reads the list.
    void ShowAll(const XTopWindow& centre)
    {
        ClickIn(centre, kCentreAllTab);
        Park();
    }

    // Selects the row of the "All" tab and confirms it with "AlarmOK"; the line comes once the
    // alarm has ended too.
    void Confirm(const XTopWindow& centre, int row, const std::string& source)
    {
        ShowAll(centre);
        ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(row))); }, 30))
            << "row " << row << " on the \"All\" tab" << Describe();
        ClickIn(centre, Centre(CentreRow(row)));
        Pause(0.5);
        ClickIn(centre, kCentreAlarmOk);
        Park();
        std::string line;
        EXPECT_TRUE(WaitFor([&] { return DayLineOf(source, line); }, 30))
            << source << "'s line in the operator's day file" << Describe();
        // The three times all known.
        const std::vector<std::string> fields = Fields(line);
        ASSERT_GE(fields.size(), 7u) << line;
        for (int time = 4; time < 7; ++time)
            EXPECT_EQ(fields[time].size(), 19u) << "time " << time << " of " << line;
        EXPECT_FALSE(fs::exists(folder.Native("Alarm/__" + fields[4].substr(0, 10) + ".txt")))
            << "no day file of nobody";
    }

    // A file dialog of the alarm centre: the file's name typed into its name box, Enter, then the
    // answer's box closed.
    void ChooseFile(const char* dialogTitle, const char* name)
    {
        ASSERT_TRUE(WaitFor([&] { return AnyShownTitled(dialogTitle); }, 30)) << dialogTitle << Describe();
        Pause(0.5);
        drive.Type(name);
        drive.Key("Return");
        ASSERT_TRUE(WaitFor([&] { return AnyShownTitled("System Prompt"); }, 30)) << "the answer" << Describe();
        Pause(0.3);
        drive.Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !AnyShownTitled("System Prompt"); }, 30)) << Describe();
    }

    // Export writes the operator's alarm configuration under the name typed (the dialogs add the
    // extension); import takes a changed copy back as the operator's configuration.
    void ExportAndImport(const XTopWindow& centre, const char* name)
    {
        const fs::path current = folder.Native("Alarm/127.0.0.1-admin.valarm");
        const fs::path chosen = folder.Native("Alarm") / (std::string(name) + ".valarm");
        ClickIn(centre, kCentreExport);
        ChooseFile("Save As", name);
        EXPECT_EQ(ReadFile(chosen), ReadFile(current)) << "exported";
        std::ofstream(chosen, std::ios::app) << "<!-- " << name << " -->\n";
        ClickIn(centre, kCentreImport);
        ChooseFile("Open", name);
        EXPECT_EQ(ReadFile(current), ReadFile(chosen)) << "imported";
    }

    // The alarm search page of the playback module, for the confirmed alarms of today in "Head
    // office": the rows it shows. The alarm centre is hidden first, as the playback module lies
    // under it, and shown again afterwards.
    int SearchConfirmed(const XTopWindow& main, const XTopWindow& centre)
    {
        ClickIn(centre, kCentreHide);
        EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(centre.id); }, 30)) << "the centre hidden" << Describe();
        ClickIn(main, kPlayback);
        XTopWindow playback;
        EXPECT_TRUE(WaitFor([&] { return FindShown("OVS200", 1024, 768, playback); }, 30))
            << "the playback module" << Describe();
        ClickIn(playback, kAlarmSearchTab);
        Pause(1);
        ClickIn(playback, kHeadOffice);
        ClickIn(playback, kStatusCombo);
        Pause(0.5);
        ClickIn(playback, kStatusAlarmOk);
        Park();
        ClickIn(playback, kSearch);
        Park();
        WaitFor([&] { return HoldsText(Grab(playback, ResultRow(0))); }, 30);
        Pause(1);
        int rows = 0;
        while (rows < 8 && HoldsText(Grab(playback, ResultRow(rows))))
            ++rows;
        ClickIn(playback, kPlaybackClose);
        EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(playback.id); }, 30)) << Describe();
        ClickIn(main, kAlarmConfig);
        EXPECT_TRUE(WaitFor([&] { return drive.IsMapped(centre.id); }, 30)) << "the centre again" << Describe();
        return rows;
    }

    // The program's shown top-level window that is above all its others.
    bool OnTop(const XTopWindow& w)
    {
        for (const XTopWindow& t : drive.Windows("OVS200"))
            if (t.viewable)
                return t.id == w.id;
        return false;
    }
};

}  // namespace

TEST_F(XServerAlarmPath, AnAlarmComesToTheFrontIsConfirmedFoundAndItsConfigurationGoesOutAndBack)
{
    Start();
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown("VideoMonitor", 1024, 768, main); }, kStartSeconds))
        << "the main window" << Describe();

    // The operator opens the alarm centre and, from it, the alarm task dialog, before the first alarm.
    ClickIn(main, kAlarmConfig);
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", 1024, 768, centre); }, 30))
        << "the alarm centre" << Describe();
    EXPECT_TRUE(Above(centre, main));
    ClickIn(centre, kCentreAlarmTask);
    XTopWindow task;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Alarm Task", kTaskWidth, kTaskHeight, task); }, 30))
        << "the alarm task dialog" << Describe();
    Park();
    ASSERT_TRUE(Above(task, centre)) << "the site's first alarm came before the task dialog opened" << Describe();

    // The gate camera's motion: its row comes into the centre's list below the dialog, which stays
    // over the centre, the centre over the main window; the dialog's Exit clicked at once closes
    // the dialog. The alarm's linked cameras play in the centre's panes.
    EXPECT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(0))); }, 90)) << "the alarm" << Describe();
    EXPECT_TRUE(Above(task, centre) && Above(centre, main)) << Describe();
    ClickIn(task, kTaskExit);
    Park();
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(task.id); }, 30))
        << "the dialog's Exit took the click" << Describe();
    const Picture still = Grab(centre, kCentrePane1);
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(centre, kCentrePane1), still) > 0.2; }, 30))
        << "a linked camera plays" << Describe();
    const Picture playing = Grab(centre, kCentrePane1);
    EXPECT_TRUE(WaitFor([&] { return Difference(Grab(centre, kCentrePane1), playing) > 0; }, 10))
        << "and goes on playing" << Describe();
    // The front door's alarm comes on top of the gate camera's, both on the "All" tab. It brings up
    // the map over the centre first, then its linkage brings the centre back in front and turns
    // the list to "Linkage": the operator works in the list once that has happened, as clicks
    // meant for the centre before it land on the map.
    XTopWindow map;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Electronic map", 1024, 715, map); }, 60)) << "the map" << Describe();
    ASSERT_TRUE(WaitFor([&] { return Above(centre, map); }, 60)) << "the centre over the map" << Describe();
    ShowAll(centre);
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(1))); }, 60))
        << "both alarms listed" << Describe();

    Confirm(centre, 1, "Gate camera(1003)/t");
    ExportAndImport(centre, "exported");
    EXPECT_EQ(SearchConfirmed(main, centre), 1) << "the search finds the confirmed alarm" << Describe();

    // The same once the main window was minimised and given back: the centre, dragged down to
    // reach the main window's minimise button (its list still on the screen), goes with the main
    // window and comes back with it, on top, and takes the clicks.
    ASSERT_TRUE(FindShown("AlarmCenter", 1024, 768, centre)) << Describe();
    DragCentreDown(centre);
    ASSERT_FALSE(HasFatalFailure());
    ClickIn(main, kMinimise);
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(main.id) && !drive.IsMapped(centre.id); }, 30))
        << "minimised with its alarm centre" << Describe();
    drive.Map(main.id);
    EXPECT_TRUE(WaitFor([&] { return drive.IsMapped(main.id) && drive.IsMapped(centre.id); }, 30))
        << "given back with its alarm centre" << Describe();
    EXPECT_TRUE(WaitFor([&] { return Above(centre, main); }, 10)) << Describe();
    ASSERT_TRUE(FindShown("AlarmCenter", 1024, 768, centre)) << Describe();

    Confirm(centre, 0, "Lobby DVR(1001)/t");
    ExportAndImport(centre, "again");
    EXPECT_EQ(SearchConfirmed(main, centre), 2) << "the search finds both confirmed alarms" << Describe();
    EXPECT_TRUE(Running()) << Describe();
}

// A desktop session that ends, or a kill, while alarms wait unconfirmed: the program closes as
// its quit does, and the open alarms are in the operator's day file with the times they have.
TEST_F(XServerAlarmPath, AnEndSignalLeavesTheOpenAlarmsInTheOperatorsDayFile)
{
    // Nothing is done before the alarms: they come once the site has settled after the login.
    WriteSite(10);
    Start();
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", 1024, 768, centre); }, kStartSeconds + 90))
        << "the first alarm brought the alarm centre" << Describe();
    // The front door's alarm brings up the map too; by then the centre shows its own list, not
    // what lay under it before it first painted, and the list is read where the map is not over it.
    XTopWindow map;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Electronic map", 1024, 715, map); }, 60)) << "the map" << Describe();
    ASSERT_TRUE(WaitFor([&] { return Above(centre, map); }, 60)) << "the centre over the map" << Describe();
    ShowAll(centre);
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(1))); }, 60))
        << "both alarms listed" << Describe();
    EXPECT_TRUE(DayLines().empty()) << "nothing is written before an alarm is done with";

    ::kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !Running(); }, 60)) << "the program ends on SIGTERM" << Describe();
    EXPECT_EQ(exitStatus, 0) << Describe();
    for (const char* source : {"Gate camera(1003)/t", "Lobby DVR(1001)/t"}) {
        SCOPED_TRACE(source);
        std::string line;
        ASSERT_TRUE(DayLineOf(source, line)) << Describe();
        const std::vector<std::string> fields = Fields(line);
        ASSERT_GE(fields.size(), 7u) << line;
        EXPECT_EQ(fields[4].size(), 19u) << "it came: " << line;
        EXPECT_TRUE(fields[6].empty()) << "nobody confirmed it: " << line;
    }
    EXPECT_EQ(ReadFile(folder.Native("stderr.txt")).find("dropped"), std::string::npos) << Describe();
}

// The main window's close button, and the quit dialog's Cancel.
constexpr POINT kQuit{980, 13};
constexpr POINT kQuitCancel{255, 255};

// On a bare server and under a window manager, which stacks and focuses the windows itself.
class XServerAlarmPathOnDesktops : public XServerAlarmPath, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { SetUpSite(GetParam()); }
};

// In the quit dialog: its whole face.
constexpr RECT kQuitWhole{0, 0, 320, 280};

// The site's alarms come while the quit dialog runs: the alarm centre comes up under the dialog,
// which stays whole on the screen. Once the operator cancels the dialog, the centre is in front of
// every other window of the program (the main window and the map the same alarms brought up) and
// takes the clicks.
TEST_P(XServerAlarmPathOnDesktops, AfterAModalDialogTheAlarmCentreIsInFrontAndTakesTheClicks)
{
    Start();
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown("VideoMonitor", 1024, 768, main); }, kStartSeconds))
        << "the main window" << Describe();
    ClickIn(main, kQuit);
    // A window manager writes the state a little after the map. Every look finds the dialog anew,
    // so that a picture is grabbed where the dialog is, also when it was placed after the map.
    XTopWindow quit;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Quit", 320, 280, quit) && HasState(quit, "MODAL"); }, 30))
        << "the quit dialog, modal" << Describe();
    Park();
    ASSERT_FALSE(AnyShownTitled("AlarmCenter")) << "the alarm came before the quit dialog opened" << Describe();

    // The dialog's own picture is its last one that two looks in a row agreed on before the alarm
    // centre showed: the dialog has been up for seconds by then, its paints all shown even when
    // the program was slow to make them.
    XTopWindow centre;
    Picture last;
    Picture dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!FindShown("Quit", 320, 280, quit))
                return false;
            Picture now = Grab(quit, kQuitWhole);
            // Looked for after the grab: not shown now, it was not shown in the picture either.
            if (FindShown("AlarmCenter", 1024, 768, centre))
                return true;
            if (now == last)
                dialog = now;
            last = std::move(now);
            return false;
        },
        90))
        << "the alarm brought up the alarm centre" << Describe();
    ASSERT_FALSE(dialog.pixels.empty()) << "the quit dialog's picture before the alarm centre" << Describe();
    // A window manager may restack a little after the map: a second of looks that agree.
    int agreeing = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            const bool whole = FindShown("Quit", 320, 280, quit) && Above(quit, centre) &&
                               Difference(Grab(quit, kQuitWhole), dialog) < 0.01;
            agreeing = whole ? agreeing + 1 : 0;
            return agreeing >= 20;
        },
        20))
        << "the quit dialog above the alarm centre, whole" << Describe();
    // The front door's alarm brings up the map as well, while the dialog still runs; both stay
    // under the dialog.
    XTopWindow map;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Electronic map", 1024, 715, map); }, 60)) << "the map" << Describe();
    agreeing = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            agreeing = Above(quit, centre) && Above(quit, map) ? agreeing + 1 : 0;
            return agreeing >= 20;
        },
        30))
        << "under the dialog" << Describe();

    ClickIn(quit, kQuitCancel);
    Park();
    ASSERT_TRUE(WaitFor([&] { return !AnyShownTitled("Quit"); }, 30)) << "Cancel closed the quit dialog" << Describe();
    ASSERT_TRUE(FindShown("AlarmCenter", 1024, 768, centre)) << Describe();
    // A window manager may restack a little after the dialog went.
    agreeing = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            agreeing = OnTop(centre) ? agreeing + 1 : 0;
            return agreeing >= 20;
        },
        30))
        << "the alarm centre in front" << Describe();
    ShowAll(centre);
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(1))); }, 60))
        << "both alarms listed" << Describe();
    Confirm(centre, 1, "Gate camera(1003)/t");
    EXPECT_TRUE(Running()) << Describe();
}

// The operator makes an alarm task while the site's alarms come: the alarm centre comes up under
// the task dialog, over the main window, and the keyboard stays in the name he is typing; what
// he typed before and after the alarms is saved into the alarm file by the Save he clicks.
TEST_P(XServerAlarmPathOnDesktops, AnAlarmLeavesTheTaskBeingMadeAboveTheCentreAndItSaves)
{
    Start();
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown("VideoMonitor", 1024, 768, main); }, kStartSeconds))
        << "the main window" << Describe();
    ClickIn(main, kAlarmConfig);
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", 1024, 768, centre); }, 30))
        << "the alarm centre" << Describe();
    ClickIn(centre, kCentreAlarmTask);
    XTopWindow task;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Alarm Task", kTaskWidth, kTaskHeight, task); }, 30))
        << "the alarm task dialog" << Describe();
    Pause(0.5);
    ClickIn(task, kTaskNew);
    Pause(0.5);
    ASSERT_TRUE(ClickToType(task, kTaskName)) << "the click in the task's name" << Describe();
    drive.KeyChord("Control_L", "a");
    drive.Type("Night");
    // The pointer stays on the name: a bare server gives the keys to the window under it.
    ASSERT_FALSE(HoldsText(Grab(centre, CentreRow(0)))) << "the alarm came before the task was begun" << Describe();

    // Both alarms of the site: each row comes into the centre's list below the dialog.
    EXPECT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(1))); }, 90)) << "the alarms" << Describe();
    int agreeing = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            agreeing = Above(task, centre) && Above(centre, main) ? agreeing + 1 : 0;
            return agreeing >= 20;
        },
        30))
        << "the dialog over the centre, the centre over the main window" << Describe();
    drive.Type(" round");
    ClickIn(task, kTaskSave);
    Park();
    EXPECT_TRUE(WaitFor(
        [&] {
            return ReadFile(folder.Native("Alarm/127.0.0.1-admin.valarm")).find("Night round") != std::string::npos;
        },
        30))
        << "the task saved under the name typed" << Describe();
    ClickIn(task, kTaskExit);
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(task.id); }, 30)) << Describe();
    EXPECT_TRUE(Running()) << Describe();
}

// The centre's "AlarmRelate" and the relation editor it opens over the centre: the "E-Map" check of
// the editor's first row (the lobby's front door contact, ticked in the shipped alarm tree), Save
// and Exit.
constexpr POINT kCentreAlarmRelate{391, 45};
constexpr int kRelateWidth = 994;
constexpr int kRelateHeight = 460;
constexpr POINT kRelateFirstMap{797, 66};
constexpr POINT kRelateSave{776, 434};
constexpr POINT kRelateExit{936, 434};

// The gate camera's motion the seconds given after the login, then the access control's "Something
// pasted on" at its main entrance reader the seconds given after that, each once and for 4 s. Both
// have relations with linked cameras in the shipped alarm tree.
std::string GateThenAccessControl(int firstAlarm, int gap)
{
    return "[Site]\nLively=1\nFrameRate=10\nLoginDelay=300\nConnectDelay=800\n[Device 1003]\nAlarmFirst=" +
           std::to_string(firstAlarm) +
           "\nAlarmEvery=0\nAlarmInput=0\nAlarmKind=3\nAlarmFor=4\n[IDms IDMS-01]\nAlarmFirst=" +
           std::to_string(firstAlarm + gap) + "\nAlarmEvery=0\nAlarmInput=0\nAlarmKind=100\nAlarmFor=4\n";
}

// The operator opens the relation editor from the alarm centre an alarm brought up, its linked
// cameras playing, and unticks a relation's "E-Map". The access control's alarm that comes
// meanwhile, and the end of both alarms' videos, leave the editor shown above the centre with his
// change, which the Save he clicks writes into the alarm file; Exit then asks nothing.
TEST_P(XServerAlarmPathOnDesktops, AnAccessControlAlarmLeavesTheRelationBeingEditedAboveTheCentreAndItSaves)
{
    WriteSite(GateThenAccessControl(kFirstAlarm, 25));
    Start();
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown("VideoMonitor", 1024, 768, main); }, kStartSeconds))
        << "the main window" << Describe();
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", 1024, 768, centre); }, 90))
        << "the gate camera's alarm brought up the alarm centre" << Describe();
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(0))); }, 30))
        << "the gate camera's alarm listed" << Describe();
    ClickIn(centre, kCentreAlarmRelate);
    XTopWindow relate;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Alarm Linkage", kRelateWidth, kRelateHeight, relate); }, 30))
        << "the relation editor" << Describe();
    Pause(0.5);
    ClickIn(relate, kRelateFirstMap);
    Park();
    const fs::path alarmFile = folder.Native("Alarm/127.0.0.1-admin.valarm");
    const auto firstRelation = [&] {
        const std::string text = ReadFile(alarmFile);
        const std::size_t at = text.find("<Relate id=\"1\"");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
    };
    ASSERT_NE(firstRelation().find("nparam2=\"7\""), std::string::npos) << "sound, page and map, as shipped";
    ASSERT_FALSE(HoldsText(Grab(centre, CentreRow(1))))
        << "the access control's alarm came before the change was made" << Describe();

    // The access control's alarm: its row comes above the gate camera's in the centre's list.
    ASSERT_TRUE(WaitFor([&] { return HoldsText(Grab(centre, CentreRow(1))); }, 60))
        << "the access control's alarm" << Describe();
    // A window manager may restack a little after the centre is raised: a second of looks that agree.
    const auto staysAbove = [&](const char* when) {
        int agreeing = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                agreeing = drive.IsMapped(relate.id) && Above(relate, centre) ? agreeing + 1 : 0;
                return agreeing >= 20;
            },
            30))
            << "the relation editor above the centre " << when << Describe();
    };
    staysAbove("after the access control's alarm");
    // Both alarms' videos end, one after the other: their rows leave the centre's "Linkage" list.
    bool hidden = false;
    EXPECT_TRUE(WaitFor(
        [&] {
            hidden = hidden || !drive.IsMapped(relate.id);
            return !HoldsText(Grab(centre, CentreRow(0)));
        },
        150))
        << "the alarms' videos ended" << Describe();
    EXPECT_FALSE(hidden) << "the relation editor was hidden" << Describe();
    staysAbove("after the alarms' videos ended");

    ClickIn(relate, kRelateSave);
    Park();
    EXPECT_TRUE(WaitFor([&] { return firstRelation().find("nparam2=\"3\"") != std::string::npos; }, 30))
        << "the relation saved without its map: " << firstRelation() << Describe();
    ClickIn(relate, kRelateExit);
    EXPECT_TRUE(WaitFor([&] { return !drive.IsMapped(relate.id); }, 30)) << "Exit closed the editor" << Describe();
    EXPECT_FALSE(AnyShownTitled("System Prompt")) << "nothing left to save" << Describe();
    EXPECT_TRUE(Running()) << Describe();
}

// The gate camera's motion again and again, the seconds given apart: each alarm brings up the alarm
// centre without taking the activation from the window the operator works in. A test takes the
// next alarm whenever it comes: a slow build may open the map after the first one.
std::string GateAgainAndAgain(int firstAlarm, int gap)
{
    return "[Site]\nLively=1\nFrameRate=10\nLoginDelay=300\nConnectDelay=800\n[Device 1003]\nAlarmFirst=" +
           std::to_string(firstAlarm) + "\nAlarmEvery=0\nAlarmBurst=20\nAlarmBurstGap=" + std::to_string(gap) +
           "\nAlarmInput=0\nAlarmKind=3\nAlarmFor=4\n";
}

// The main window's "E-Map", and a point of the map's caption row that does nothing when clicked.
constexpr POINT kEMap{418, 747};
constexpr POINT kMapCaption{500, 14};
// A point of the alarm centre's alarm details, below the map once the centre is dragged down.
constexpr POINT kCentreDetails{100, 700};

// A click brings the window it lands on to the front, whether it was the active window or not:
// the alarm centre an alarm brings up over the map the operator works in (without taking its
// activation) goes under the map at a click on the map, and comes back over it at a click on
// the centre.
TEST_P(XServerAlarmPathOnDesktops, AClickBringsTheWindowItLandsOnToTheFront)
{
    WriteSite(GateAgainAndAgain(kFirstAlarm, 40));
    Start();
    XTopWindow main;
    ASSERT_TRUE(WaitFor([&] { return FindShown("VideoMonitor", 1024, 768, main); }, kStartSeconds))
        << "the main window" << Describe();
    ClickIn(main, kEMap);
    Park();
    XTopWindow map;
    ASSERT_TRUE(WaitFor([&] { return FindShown("Electronic map", 1024, 715, map); }, 30)) << "the map" << Describe();
    XTopWindow centre;
    ASSERT_TRUE(WaitFor([&] { return FindShown("AlarmCenter", 1024, 768, centre) && Above(centre, map); }, 90))
        << "an alarm brought up the alarm centre over the map" << Describe();
    // The alarm's linkage report, which brings the centre up again, comes behind its linked
    // cameras: once one plays, the alarm has brought the centre up for the last time, and the
    // click below is the last word on which window stands in front.
    const Picture still = Grab(centre, kCentrePane1);
    ASSERT_TRUE(WaitFor([&] { return Difference(Grab(centre, kCentrePane1), still) > 0.2; }, 30))
        << "a linked camera plays" << Describe();
    // Dragged down, it leaves the top of the map to click on, and keeps that place for the next
    // alarm.
    DragCentreDown(centre);
    ASSERT_FALSE(HasFatalFailure());
    ClickIn(map, kMapCaption);
    Park();
    ASSERT_TRUE(WaitFor([&] { return Above(map, centre); }, 10)) << "the map, activated" << Describe();

    // The next alarm brings the centre up over the map, which stays the active window.
    ASSERT_TRUE(WaitFor([&] { return Above(centre, map); }, 90)) << "the next alarm" << Describe();
    Pause(3);
    ASSERT_TRUE(Above(centre, map)) << Describe();
    ClickIn(map, kMapCaption);
    Park();
    EXPECT_TRUE(WaitFor([&] { return Above(map, centre); }, 10))
        << "a click on the active map brings it over the centre" << Describe();
    ClickIn(centre, kCentreDetails);
    Park();
    EXPECT_TRUE(WaitFor([&] { return Above(centre, map); }, 10))
        << "a click on the centre brings it back over the map" << Describe();
    EXPECT_TRUE(Running()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(, XServerAlarmPathOnDesktops, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

#endif
