#pragma once
// Shared helpers of the window-system tests: a class whose procedure records what it receives,
// pumping without blocking, and a desktop that shows nothing.

#include "backend/Backend.h"
#include "win/User.h"
#include "win/Gdi.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What windows of the recording class received, in order (tests run on one thread).
inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Optional per-message handlers; a handler's result replaces DefWindowProc's.
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Handlers()
{
    static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> handlers;
    return handlers;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Received{hwnd, message, wParam, lParam});
    auto it = Handlers().find(message);
    if (it != Handlers().end())
        return it->second(hwnd, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline const wchar_t* RecordingClass()
{
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = L"TestRecording";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
        wc.style = CS_DBLCLKS;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return L"TestRecording";
}

inline void Reset()
{
    Log().clear();
    Handlers().clear();
}

// The messages one window received, in order.
inline std::vector<UINT> MessagesOf(HWND hwnd)
{
    std::vector<UINT> out;
    for (auto& r : Log())
        if (r.hwnd == hwnd)
            out.push_back(r.message);
    return out;
}

// Dispatches everything waiting (posted, input, paint, due timers) without blocking.
inline int Pump()
{
    MSG msg;
    int count = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

inline void DestroyAllTopLevel()
{
    std::vector<HWND> all;
    EnumWindows([](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    for (HWND h : all)
        DestroyWindow(h);
    Pump();
}

// A desktop that shows nothing, as the headless one: what a test's desktop adds is its own.
class QuietBackend : public vela::ui::Backend {
public:
    std::vector<vela::ui::MonitorDesc> Monitors() const override { return headless_->Monitors(); }
    void WindowChanged(const vela::ui::TopLevelInfo&) override {}
    void WindowDestroyed(HWND) override {}
    void WindowPixelsChanged(const vela::ui::TopLevelInfo&, const RECT&) override {}
    void RaiseWindow(HWND) override {}
    void SetCursorPos(POINT) override {}
    void Beep() override {}
    void ClipboardSet(const std::wstring&) override {}
    std::optional<std::wstring> ClipboardOfOthers() override { return std::nullopt; }

private:
    std::unique_ptr<vela::ui::Backend> headless_ = vela::ui::CreateHeadlessBackend();
};

} // namespace testsupport
