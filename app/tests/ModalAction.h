#pragma once
// Runs an action from inside a modal dialog's own message loop once the window with the caption
// is on screen: the watcher only posts, so the action's clicks and message boxes run as they would
// for a person.

#include "automation/Automation.h"

#include <functional>
#include <string>
#include <utility>

class ModalAction {
public:
    ModalAction(vela::automation::Session& session, const std::wstring& caption, std::function<void(HWND)> action)
        : ui(session), pending(std::move(action))
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Proc;
        windowClass.lpszClassName = L"ModalActionWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"ModalActionWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        watcher = ui.WhenWindowOpens(caption, [this](HWND opened) {
            target = opened;
            ::PostMessageW(window, kRun, 0, 0);
        });
    }
    ~ModalAction()
    {
        ui.RemoveWatcher(watcher);
        DestroyWindow(window);
    }
    ModalAction(const ModalAction&) = delete;
    ModalAction& operator=(const ModalAction&) = delete;

    bool Ran() const { return ran; }

private:
    static constexpr UINT kRun = WM_APP + 79;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ModalAction*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == kRun && self != nullptr && self->pending) {
            auto action = std::move(self->pending);
            self->pending = nullptr;
            self->ran = true;
            action(self->target);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    vela::automation::Session& ui;
    std::function<void(HWND)> pending;
    HWND window = nullptr;
    HWND target = nullptr;
    int watcher = 0;
    bool ran = false;
};
