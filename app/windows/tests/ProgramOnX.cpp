/*
 * Drives the built OVS200 on a private X server for end-to-end tests and reads back what it shows.
 * SetUpDesktop has to succeed before Start, because Start uses the server's display and the folder
 * laid out there. The window helpers then ask the drive for the current window list, while clicks
 * and pointer moves go through Settled to turn window coordinates into screen ones. The program's
 * stderr.txt serves as a second channel: Settled and ClickToType count its trace lines to learn
 * what the program has done, and Describe quotes it.
 */
#ifdef VELA_HAVE_XDRIVE

#include "ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace endtoend {

// Moves a rectangle from window to screen coordinates; only the window's left and top count. With
// the window at (100, 50), {10, 20, 30, 40} becomes {110, 70, 130, 90}.
RECT Offset(const RECT& r, const RECT& window)
{
    return RECT{r.left + window.left, r.top + window.top, r.right + window.left, r.bottom + window.top};
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool HoldsText(const Picture& part)
{
    // An empty picture has no first pixel to compare with, and its share would be a division by
    // zero.
    if (part.pixels.empty())
        return false;
    const auto differing =
        std::count_if(part.pixels.begin(), part.pixels.end(), [&](std::uint32_t p) { return p != part.pixels[0]; });
    // The share must exceed 5%: a 180 x 24 picture has 4320 pixels, so 217 differing ones are
    // enough.
    return static_cast<double>(differing) / static_cast<double>(part.pixels.size()) > 0.05;
}

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so callers counting trace lines
    // simply get zero.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramOnX::~ProgramOnX()
{
    // The guard matters: kill with -1 would signal every process this user may signal. The wait
    // afterwards reaps the child so that no zombie stays.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

void ProgramOnX::SetUpDesktop(bool underWindowManager, bool withSplash)
{
    if (!vela::automation::XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the end-to-end test through the X server "
                        "does not run";
    if (!fs::exists(kBuiltProgram / "OVS200"))
        GTEST_SKIP() << "OVS200 is not built";
    if (underWindowManager && !vela::automation::WindowManagerProcess::Available())
        GTEST_SKIP() << "openbox is not installed (tools/deps.sh installs it)";
    ASSERT_TRUE(server.Start(1920, 1080)) << server.Error();
    ASSERT_TRUE(drive.Open(server.Display())) << "no XTEST on " << server.Display();
    if (underWindowManager) {
        ASSERT_TRUE(windowManager.Start(server.Display()));
        ASSERT_TRUE(drive.WaitForWindowManager(60000)) << "openbox manages the screen's windows";
    }
    Install(folder, withSplash);
}

void ProgramOnX::Start(const std::vector<std::string>& arguments)
{
    pid = StartOnDisplay(folder, server.Display(), arguments);
    started = Clock::now();
}

bool ProgramOnX::Running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        // An exit code is kept as it is and a signal is negated: exit(3) gives 3, SIGSEGV gives
        // -11.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        // The child is reaped now and its number may be reused, so the destructor must not signal
        // it.
        pid = -1;
        return false;
    }
    return true;
}

bool ProgramOnX::WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done())
            return true;
        WhileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look, so that a condition met during the final sleep still counts.
    return done();
}

void ProgramOnX::Pause(double seconds)
{
    // Goes through WaitFor rather than one long sleep, so WhileWaiting keeps being called.
    WaitFor([] { return false; }, seconds);
}

bool ProgramOnX::FindShown(int width, int height, XTopWindow& out)
{
    for (const XTopWindow& w : drive.Windows("OVS200"))
        if (w.viewable && w.rect.right - w.rect.left == width && w.rect.bottom - w.rect.top == height) {
            out = w;
            return true;
        }
    return false;
}

bool ProgramOnX::FindShown(const std::string& title, int width, int height, XTopWindow& out)
{
    for (const XTopWindow& w : drive.Windows("OVS200"))
        if (w.viewable && w.title == title && w.rect.right - w.rect.left == width &&
            w.rect.bottom - w.rect.top == height) {
            out = w;
            return true;
        }
    return false;
}

bool ProgramOnX::AnyShownTitled(const std::string& title)
{
    for (const XTopWindow& w : drive.Windows("OVS200"))
        if (w.viewable && w.title == title)
            return true;
    return false;
}

bool ProgramOnX::Above(const XTopWindow& upper, const XTopWindow& lower)
{
    // The list runs from the top down, so whichever of the two is met first decides. A hidden
    // lower window is passed over, and an upper one that is hidden or gone gives false.
    for (const XTopWindow& w : drive.Windows("OVS200")) {
        if (w.id == upper.id)
            return w.viewable;
        if (w.id == lower.id && w.viewable)
            return false;
    }
    return false;
}

bool ProgramOnX::HasState(const XTopWindow& w, const std::string& state)
{
    // Reads the states stored in w, so a caller waiting for a change has to fetch the window
    // again.
    return std::find(w.states.begin(), w.states.end(), state) != w.states.end();
}

RECT ProgramOnX::Settled(const XTopWindow& w)
{
    // The program answers a move from outside with one of its own at times (a window of fixed
    // size takes its size back): its trace names each, and another round waits for the window
    // manager to take that too.
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "x11: 0x%lx placed ", w.id);
    const auto placements = [&] {
        const std::string errors = ReadFile(folder.Native("stderr.txt"));
        std::size_t count = 0;
        for (std::size_t at = errors.find(prefix); at != std::string::npos; at = errors.find(prefix, at + 1))
            ++count;
        return count;
    };
    RECT where = w.rect;
    for (int round = 0; round < 5; ++round) {
        // Counted before the wait, so that a placement traced while the window settles shows up as
        // a difference and brings another round, five at most.
        const std::size_t before = placements();
        if (!drive.Settled(w.id, where, 20000))
            return w.rect;
        if (placements() == before)
            break;
    }
    return where;
}

void ProgramOnX::ClickIn(const XTopWindow& w, POINT p, int button)
{
    const RECT at = Settled(w);
    drive.Click(at.left + p.x, at.top + p.y, button);
}

void ProgramOnX::DoubleClickIn(const XTopWindow& w, POINT p)
{
    const RECT at = Settled(w);
    drive.DoubleClick(at.left + p.x, at.top + p.y, 60);
}

bool ProgramOnX::ClickToType(const XTopWindow& w, POINT p)
{
    // The program traces each button the server gives it; a key sent after the release has come
    // is queued behind the click, so it goes where the click put the focus.
    const auto releases = [this] {
        const std::string errors = ReadFile(folder.Native("stderr.txt"));
        std::size_t count = 0;
        for (std::size_t at = errors.find("x11: button 1 up"); at != std::string::npos;
             at = errors.find("x11: button 1 up", at + 1))
            ++count;
        return count;
    };
    // Must be counted before the click: a release traced before the count would be missed and the
    // wait would run its full 20 seconds.
    const std::size_t before = releases();
    ClickIn(w, p);
    return WaitFor([&] { return releases() > before; }, 20);
}

void ProgramOnX::MoveIn(const XTopWindow& w, POINT p)
{
    const RECT at = Settled(w);
    drive.MoveTo(at.left + p.x, at.top + p.y);
}

void ProgramOnX::Park()
{
    drive.MoveTo(1, 1);
}

Picture ProgramOnX::Grab(const XTopWindow& w, const RECT& part)
{
    // Uses the position stored in w without settling, so w should be freshly found.
    return drive.Grab(Offset(part, w.rect));
}

std::string ProgramOnX::Describe()
{
    std::ostringstream out;
    for (const XTopWindow& w : drive.Windows("OVS200"))
        out << "\n  " << w.id << " " << w.rect.right - w.rect.left << "x" << w.rect.bottom - w.rect.top << "+"
            << w.rect.left << "+" << w.rect.top << (w.viewable ? " shown " : " hidden ") << w.type << " \"" << w.title
            << "\"";
    const std::string picture = (fs::temp_directory_path() / screenPicture_).string();
    if (vela::automation::WritePicture(drive.Grab(RECT{0, 0, 1920, 1080}), picture))
        out << "\nthe screen: " << picture;
    // Running() comes first because it is what fills in exitStatus.
    if (!Running())
        out << "\nthe program has ended, status " << exitStatus << " (negative: the signal)";
    // The program's standard error holds the trace of every click (where it was, the window the
    // server gave it to, the capture, the window that took it and the windows under the point):
    // each failure's message shows what came since the one before.
    const std::string errors = ReadFile(folder.Native("stderr.txt"));
    // With 500 bytes shown before and 800 now, the last 300 are printed; a file shorter than the
    // mark is printed whole.
    const std::size_t from = errorsShown_ <= errors.size() ? errorsShown_ : 0;
    out << (from > 0 ? "\nstandard error since the failure before: " : "\nstandard error: ") << errors.substr(from);
    errorsShown_ = errors.size();
    return out.str();
}

}  // namespace endtoend

#endif
