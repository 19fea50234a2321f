#pragma once
// UI automation for tests and screenshots. Everything goes through the window manager's input
// queue, as a user's mouse and keyboard would: a click is a press and a release at a point,
// typing is key presses, and the program sees the same messages it sees on a desktop.
//
//     vela::automation::Session ui;
//     ui.WhenWindowOpens(L"System Prompt", [&](HWND box) { ui.Click(ui.Control(box, IDOK)); });
//     ui.Click(ui.Control(dialog, IDC_LOGIN));      // runs the message box's modal loop inside
//     ASSERT_TRUE(ui.PumpUntil([&] { return !IsWindow(dialog); }, 1000));
//     EXPECT_EQ(ui.MessageBoxes().back().text, L"Wrong password");
//
// Watchers ("when a window with caption X opens, do F") run on the GUI thread whenever its
// message loop, or a modal loop inside it, runs out of work. PumpUntil runs the loop and, on
// the platform's virtual clock, moves time forward in steps up to a budget.

#include "win/User.h"

#include <functional>
#include <string>
#include <vector>

namespace vela::automation {

struct ShownMessageBox {
    HWND box = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Finding windows. Top-level searches look at visible windows, topmost first.
    HWND WindowWithCaption(const std::wstring& caption) const;
    HWND Control(HWND parent, int id) const;
    // A descendant whose window text is text (exact), or whose class is className.
    HWND ControlWithText(HWND parent, const std::wstring& text) const;
    HWND ControlOfClass(HWND parent, const std::wstring& className) const;
    std::wstring Text(HWND hwnd) const;

    // Mouse, at a screen point or the centre of a window.
    void MoveTo(POINT screen);
    void Click(POINT screen);
    void Click(HWND hwnd);
    void DoubleClick(POINT screen);
    void DoubleClick(HWND hwnd);
    void RightClick(POINT screen);
    void RightClick(HWND hwnd);
    void Drag(POINT from, POINT to, int steps = 4);
    // The left button pressed and released apart, for press-and-hold: the test runs the clock in
    // between.
    void ButtonDown(POINT screen);
    void ButtonUp(POINT screen);
    void Wheel(POINT screen, int notches);
    static POINT CentreOf(HWND hwnd);

    // Keyboard, to the focus window. Type sends key presses for keyboard characters (shift
    // included) and characters without a key as WM_CHAR.
    void Type(const std::wstring& text);
    void PressKey(UINT virtualKey);
    void KeyDown(UINT virtualKey);
    void KeyUp(UINT virtualKey);
    // Presses a key with modifiers held (VK_CONTROL, VK_SHIFT, VK_MENU).
    void Chord(std::initializer_list<UINT> modifiers, UINT virtualKey);

    // The pop-up menu open now (TrackPopupMenu), and choosing one of its items by text (the
    // text before a tab, '&' ignored) or by command id. False when no menu or no such item.
    HWND OpenPopupMenu() const;
    bool ChooseMenuItem(const std::wstring& text);
    bool ChooseMenuCommand(UINT id);
    bool DismissMenu();

    // Watchers: the action runs once for each window with that caption that becomes visible.
    int WhenWindowOpens(const std::wstring& caption, std::function<void(HWND)> action);
    // The action runs once for each top-level window that becomes visible after this call,
    // whatever its caption (tips, menus and message boxes too).
    int WhenAnyWindowOpens(std::function<void(HWND)> action);
    void RemoveWatcher(int id);
    // Answers every message box (whatever its caption) by clicking the button with that id.
    int AnswerMessageBoxes(int buttonId);
    // The action runs once for each message box that becomes visible, with what the box shows.
    int WhenMessageBoxOpens(std::function<void(const ShownMessageBox&)> action);
    const std::vector<ShownMessageBox>& MessageBoxes() const { return boxes_; }

    // Runs the calling thread's messages (and the watchers) until nothing is left. Like the
    // program's own loop, it offers each message to the MFC pre-translation chain first.
    void Pump();
    // Pumps until the condition holds; on the virtual clock, advances stepMs at a time until
    // budgetMs have passed. In real-clock mode the budget is not waited for: one pump only.
    bool PumpUntil(const std::function<bool()>& condition, unsigned budgetMs = 0, unsigned stepMs = 10);

    // How many times the program has beeped (MessageBeep) since the backend was made; a test
    // compares the count before and after an action. Always 0 on a backend that does not count.
    static unsigned BeepCount();

    // A window manager's own maximise (or restore) of a top-level window, told to it as the X11
    // backend tells it: the new state, then the new place. Together: the place is known already
    // when the window takes the state (a busy program); else it comes after. Pumps.
    void WindowManagerZoom(HWND topLevel, bool maximised, const RECT& placed, bool together);

    // Replaces the display by a headless one with these monitors (screen rectangles; the first
    // is the primary), as a desktop with several monitors would be; an empty list gives the
    // default single monitor back. Windows already shown are not moved.
    static void UseHeadlessMonitors(const std::vector<RECT>& monitors);

    // PNG screenshots of a window (its whole rectangle) or of the whole virtual screen (null).
    bool Screenshot(HWND hwnd, const std::string& nativePath) const;

private:
    void OnIdle();
    struct Watcher {
        int id;
        std::wstring caption;
        std::function<void(HWND)> action;
        std::vector<HWND> handled;
    };
    std::vector<Watcher> watchers_;
    std::vector<ShownMessageBox> boxes_;
    int nextWatcher_ = 1;
    int idleId_ = 0;
    int boxObserverId_ = 0;
    bool inIdle_ = false;
};

// Counts the ticks of one window's timer that the calling thread's message loop takes, from its
// making to its end: a test of a window that should rest while idle asserts that none came.
class TimerTicks {
public:
    TimerTicks(HWND window, UINT_PTR timerId);
    ~TimerTicks();
    TimerTicks(const TimerTicks&) = delete;
    TimerTicks& operator=(const TimerTicks&) = delete;

    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM removed, LPARAM message);

    HWND window_;
    UINT_PTR timerId_;
    int count_ = 0;
};

} // namespace vela::automation
