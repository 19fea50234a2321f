#pragma once
// The built OVS200 on a private X server of the test's own, bare or under a window manager, and
// what an end-to-end test does with it as a person would: waits for a window to show, looks at
// the program's windows and their stacking, clicks in them, takes pictures of them. Real time
// with generous bounds: the server and the program run on their own.

#include "ProgramFolder.h"

#include "automation/XDrive.h"
#include "automation/XServer.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace endtoend {

using Clock = std::chrono::steady_clock;
using vela::automation::Picture;
using vela::automation::XTopWindow;

// A Debug build started beside a loaded test run took up to half a minute to its first window.
inline constexpr double kStartSeconds = 120;

// Buttons the suites press (window coordinates of the fixed layouts): the main window's minimise
// button, the playback module's close button and its page's full-screen button, and "Pb" on the
// pane tool bar (180 x 24).
inline constexpr POINT kMinimise{867, 13};
inline constexpr POINT kPlaybackClose{985, 12};
inline constexpr POINT kPlaybackFullScreen{314, 633};
inline constexpr POINT kToolBarPlayback{101, 12};

RECT Offset(const RECT& r, const RECT& window);
POINT Centre(const RECT& r);
// More than a plain background: a few percent of the picture's pixels differ from its corner.
bool HoldsText(const Picture& part);
std::string ReadFile(const fs::path& path);

class ProgramOnX {
public:
    // The picture of the screen a failure's message points to goes to this file of the
    // temporary folder.
    explicit ProgramOnX(std::string screenPicture) : screenPicture_(std::move(screenPicture)) {}
    // The program, when it still runs, is killed first: it must not outlive its server.
    virtual ~ProgramOnX();

protected:
    // Starts the server (1920x1080), and the window manager when asked, and lays out a fresh
    // program folder; skips the test where Xvfb, openbox or the program is missing, and fails
    // it where one of them does not start. The caller returns when IsSkipped() or
    // HasFatalFailure().
    void SetUpDesktop(bool underWindowManager, bool withSplash);

    // Starts the program of the folder on the server; its errors go to the folder's stderr.txt.
    void Start(const std::vector<std::string>& arguments);
    // False once the program has ended (its status then in exitStatus).
    bool Running();

    // Looks until done() holds or the seconds have passed.
    bool WaitFor(const std::function<bool()>& done, double seconds);
    // Lets the program go on for a while: to see that something does NOT happen, or at a
    // person's pace between two steps.
    void Pause(double seconds);
    // Called on every look of a wait (a test watching something all along).
    virtual void WhileWaiting() {}

    // The program's shown top-level window of the size (and title).
    bool FindShown(int width, int height, XTopWindow& out);
    bool FindShown(const std::string& title, int width, int height, XTopWindow& out);
    bool AnyShownTitled(const std::string& title);
    // True when the first window is shown above the second.
    bool Above(const XTopWindow& upper, const XTopWindow& lower);
    // The window manager's state of the window (MODAL, FULLSCREEN, ...), as the window says it.
    static bool HasState(const XTopWindow& w, const std::string& state);

    // Where the window stands for a click: once the window manager has done what the program and
    // the test asked of it before (a window just mapped, moved, resized or out of full screen is
    // moved again a moment later), not where the test last saw it; there when it is gone.
    RECT Settled(const XTopWindow& w);
    // Clicks at the window's point where the window then stands.
    void ClickIn(const XTopWindow& w, POINT p, int button = 1);
    void DoubleClickIn(const XTopWindow& w, POINT p);
    // The pointer to the window's point where the window then stands (to show what shows under it).
    void MoveIn(const XTopWindow& w, POINT p);
    // A click on what the test types into next: returns once the program has the click. Under a
    // window manager a click that gives the focus is held by the manager until it lets it go,
    // while the keys typed meanwhile go on to the box that had the focus.
    bool ClickToType(const XTopWindow& w, POINT p);
    // The pointer off the program's windows, so that no tip covers what the test looks at.
    void Park();
    Picture Grab(const XTopWindow& w, const RECT& part);

    // The program's windows top first, a picture of the screen, whether the program still
    // runs, and what it wrote to standard error: for a failure's message.
    std::string Describe();

    vela::automation::XvfbServer server;
    vela::automation::WindowManagerProcess windowManager;
    vela::automation::XDrive drive;
    TempFolder folder;
    pid_t pid = -1;
    int exitStatus = -1;
    Clock::time_point started;

private:
    std::string screenPicture_;
    std::size_t errorsShown_ = 0;
};

}  // namespace endtoend
