#pragma once
// Observation points of the window manager for the automation library: work to do when a
// thread's queue runs empty (before it blocks), and the message boxes shown.

#include "win/User.h"

#include <functional>
#include <string>

namespace vela::ui {

// Called on the waiting thread, without locks, each time GetMessage finds nothing to return.
int AddIdleHandler(std::function<void()> handler);
void RemoveIdleHandler(int id);
void RunIdleHandlers();

struct MessageBoxShown {
    HWND box = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};
int AddMessageBoxObserver(std::function<void(const MessageBoxShown&)> observer);
void RemoveMessageBoxObserver(int id);
void NotifyMessageBoxShown(const MessageBoxShown& shown);

} // namespace vela::ui
