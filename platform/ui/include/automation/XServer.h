#pragma once
// A private X server for tests that drive programs through X: Xvfb on a free display number,
// which it reports through -displayfd once it accepts clients.

#include <string>
#include <sys/types.h>

namespace vela::automation {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Available();
    // Starts the server with one screen of the given size; waits (up to timeoutMs of real time)
    // until it reports its display. The reason for a failure is in Error().
    bool Start(int width = 1024, int height = 768, int timeoutMs = 60000);
    // ":N", for XOpenDisplay and DISPLAY.
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }
    void Stop();

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// A window manager (openbox) on such a server, as a person's desktop has one. Whether it holds
// the screen yet is XDrive::WindowManagerRunning's to say.
class WindowManagerProcess {
public:
    WindowManagerProcess() = default;
    ~WindowManagerProcess();
    WindowManagerProcess(const WindowManagerProcess&) = delete;
    WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;

    static bool Available();
    bool Start(const std::string& display);
    void Stop();

private:
    pid_t pid_ = -1;
};

} // namespace vela::automation
