// The X11 backend under Xvfb: a dialog shows as an X window, an X click presses its button.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "backend/Backend.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb on a free display number, which it reports through -displayfd once it accepts clients.
class Xvfb {
public:
    bool Start()
    {
        int fds[2];
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buffer[16] = {};
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1); // blocks until the server is ready
        ::close(fds[0]);
        if (n <= 0)
            return false;
        display_ = ":" + std::string(buffer, static_cast<std::size_t>(n - (buffer[n - 1] == '\n' ? 1 : 0)));
        return true;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

int g_clicks = 0;

INT_PTR SmokeDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 4242 && HIWORD(wParam) == 0) {
        ++g_clicks;
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

} // namespace

TEST(X11Smoke, AClickThroughTheXServerPressesTheButton)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the X11 smoke test does not run";
    Xvfb server;
    ASSERT_TRUE(server.Start());
    auto backend = vela::ui::CreateX11Backend(server.Display().c_str());
    if (!backend)
        GTEST_SKIP() << "this build has no X11 support";
    vela::ui::SetBackend(std::move(backend));
    {
        DialogTemplate t;
        t.caption = L"X11 Smoke";
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.exStyle = WS_EX_TOPMOST; // above anything earlier tests left at the same place
        t.x = 100;
        t.y = 100;
        t.cx = 200;
        t.cy = 80;
        t.items.push_back(DialogItemTemplate{L"Button", 4242, L"Press", 20, 20, 100, 30, WS_VISIBLE | WS_TABSTOP, 0});
        g_clicks = 0;
        HWND dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, &SmokeDialogProc, 0);
        ASSERT_TRUE(dialog);
        vela::automation::Session ui;
        ui.Pump();
        RECT window{};
        RECT button{};
        GetWindowRect(dialog, &window);
        GetWindowRect(GetDlgItem(dialog, 4242), &button);
        const POINT at{(button.left + button.right) / 2 - window.left, (button.top + button.bottom) / 2 - window.top};
        // The X events come back on the backend's thread; wait for them in real time, bounded
        // generously because a loaded machine can take seconds to turn them round. A click the
        // server dropped meanwhile is sent again.
        MSG msg;
        for (int i = 0; i < 3000 && g_clicks == 0; ++i) {
            if (i % 300 == 0) {
                ASSERT_TRUE(vela::ui::X11SendClick(dialog, at));
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        EXPECT_GE(g_clicks, 1) << "the button saw the click sent through the X server";
        DestroyWindow(dialog);
    }
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
}
