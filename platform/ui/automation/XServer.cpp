// Xvfb for tests.

#include "automation/XServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vela::automation {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kOpenbox = "/usr/bin/openbox";

void EndChild(pid_t& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid = -1;
}

} // namespace

bool XvfbServer::Available()
{
    return ::access(kXvfb, X_OK) == 0;
}

bool XvfbServer::Start(int width, int height, int timeoutMs)
{
    Stop();
    error_.clear();
    int fds[2];
    if (!Available()) {
        error_ = "Xvfb is not installed";
        return false;
    }
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return false;
    }
    // What the server says goes to a file of its own, read back only when it fails to start: with
    // -displayfd it tries the display numbers in turn and says so for each one in use (two lines
    // each), which would fill the tests' output on a machine where other servers run.
    const int said = ::memfd_create("Xvfb", MFD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server ends with the test that started it, even when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        ::fcntl(fds[1], F_SETFD, 0); // the server writes its display number here
        if (said >= 0)
            ::dup2(said, 2);
        const std::string fd = std::to_string(fds[1]);
        // Without the keyboard's autorepeat (-r): a test taps its keys, and a test held off the
        // processor between a key's press and its release would otherwise type it twice.
        ::execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            "-noreset", "-r", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        if (said >= 0)
            ::close(said);
        error_ = "cannot fork";
        return false;
    }
    // The server writes the number and a newline, possibly in pieces; the pipe stays open until
    // the whole line is in, so that the server never writes into a closed pipe.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error_ = "Xvfb did not report its display in time";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = "Xvfb ended before reporting its display";
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    const auto end = line.find('\n');
    if (end == std::string::npos || end == 0) {
        Stop();
        if (error_.empty())
            error_ = "Xvfb reported no display";
        // Its last words: the reason comes after the display numbers it skipped.
        struct stat file {};
        if (said >= 0 && ::fstat(said, &file) == 0) {
            char buffer[2048];
            const off_t from = std::max<off_t>(0, file.st_size - static_cast<off_t>(sizeof buffer));
            const ssize_t n = ::pread(said, buffer, sizeof buffer, from);
            if (n > 0)
                error_ += "; it said: " + std::string(buffer, static_cast<std::size_t>(n));
        }
    }
    if (said >= 0)
        ::close(said);
    if (end == std::string::npos || end == 0)
        return false;
    display_ = ":" + line.substr(0, end);
    return true;
}

void XvfbServer::Stop()
{
    EndChild(pid_);
    display_.clear();
}

XvfbServer::~XvfbServer()
{
    Stop();
}

bool WindowManagerProcess::Available() { return ::access(kOpenbox, X_OK) == 0; }

bool WindowManagerProcess::Start(const std::string& display)
{
    Stop();
    if (!Available())
        return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        ::execl(kOpenbox, "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid_ > 0;
}

void WindowManagerProcess::Stop() { EndChild(pid_); }

WindowManagerProcess::~WindowManagerProcess() { Stop(); }

} // namespace vela::automation
