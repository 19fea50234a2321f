// The automation core: finding windows, input through the window manager, menus, watchers,
// pumping on the virtual clock and screenshots.

#include "automation/Automation.h"
#include "automation/Pictures.h"

#include "backend/Backend.h"
#include "gdi/Surface.h"
#include "mfc/WinApp.h"
#include "user/Input.h"
#include "user/MenuInternal.h"
#include "user/Observers.h"
#include "user/Paint.h"

#include "win/Menus.h"
#include "win/Time.h"

#include <algorithm>

namespace vela::automation {

namespace {

// Hidden windows are in the result too, so callers that care test visibility themselves. The
// handles are gathered before anything is done with them, so no caller acts on a window from
// inside the enumeration callback.
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> all;
    EnumWindows([](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    return all;
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> all;
    EnumChildWindows(parent, [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    return all;
}

// Reduces a menu text to what a user reads: the shortcut after the tab goes first, then the
// ampersands that mark mnemonics. "&Open...\tCtrl+O" becomes "Open...".
std::wstring MenuLabel(std::wstring text)
{
    if (auto tab = text.find(L'\t'); tab != std::wstring::npos)
        text.resize(tab);
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

} // namespace

// Both registrations capture this, so the session must stay at its address until the destructor
// takes them back. The idle handler drives the watchers; the observer records each message box for
// WhenMessageBoxOpens to look up.
Session::Session()
{
    idleId_ = ui::AddIdleHandler([this] { OnIdle(); });
    boxObserverId_ = ui::AddMessageBoxObserver([this](const ui::MessageBoxShown& shown) {
        boxes_.push_back(ShownMessageBox{shown.box, shown.text, shown.caption, shown.type});
    });
}

Session::~Session()
{
    ui::RemoveIdleHandler(idleId_);
    ui::RemoveMessageBoxObserver(boxObserverId_);
}

HWND Session::WindowWithCaption(const std::wstring& caption) const
{
    for (HWND h : TopLevelWindows())
        if (IsWindowVisible(h) && Text(h) == caption)
            return h;
    return nullptr;
}

// A direct child wins over a deeper descendant with the same id. The deep search is there for
// controls nested in panes or child dialogs, which GetDlgItem does not reach.
HWND Session::Control(HWND parent, int id) const
{
    if (HWND direct = GetDlgItem(parent, id))
        return direct;
    for (HWND h : Descendants(parent))
        if (GetDlgCtrlID(h) == id)
            return h;
    return nullptr;
}

HWND Session::ControlWithText(HWND parent, const std::wstring& text) const
{
    for (HWND h : Descendants(parent))
        if (Text(h) == text)
            return h;
    return nullptr;
}

HWND Session::ControlOfClass(HWND parent, const std::wstring& className) const
{
    for (HWND h : Descendants(parent)) {
        wchar_t name[128];
        if (GetClassNameW(h, name, 128) && className == name)
            return h;
    }
    return nullptr;
}

std::wstring Session::Text(HWND hwnd) const
{
    const int length = GetWindowTextLengthW(hwnd);
    // One extra character leaves room for the terminator that GetWindowTextW writes. The string is
    // then cut to the count really copied, which may be less than the length announced.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

POINT Session::CentreOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Session::MoveTo(POINT screen)
{
    ui::PostMouseInput(WM_MOUSEMOVE, screen);
}

// The move comes first so that the pointer is already over the target when the button goes down.
// Input is just posted here: nothing has reacted until the caller pumps.
void Session::Click(POINT screen)
{
    MoveTo(screen);
    ui::PostMouseInput(WM_LBUTTONDOWN, screen);
    ui::PostMouseInput(WM_LBUTTONUP, screen);
}

void Session::Click(HWND hwnd)
{
    Click(CentreOf(hwnd));
}

// Posts two plain press and release pairs at one point and no double-click message of its own;
// recognising the pair is left to the input side. Pumping between the two clicks is avoided on
// purpose by posting all of it at once.
void Session::DoubleClick(POINT screen)
{
    Click(screen);
    ui::PostMouseInput(WM_LBUTTONDOWN, screen);
    ui::PostMouseInput(WM_LBUTTONUP, screen);
}

void Session::DoubleClick(HWND hwnd)
{
    DoubleClick(CentreOf(hwnd));
}

void Session::RightClick(POINT screen)
{
    MoveTo(screen);
    ui::PostMouseInput(WM_RBUTTONDOWN, screen);
    ui::PostMouseInput(WM_RBUTTONUP, screen);
}

void Session::RightClick(HWND hwnd)
{
    RightClick(CentreOf(hwnd));
}

void Session::Drag(POINT from, POINT to, int steps)
{
    // At least one step is needed, both to avoid dividing by zero and to have a move between press
    // and release.
    steps = std::max(steps, 1);
    MoveTo(from);
    ui::PostMouseInput(WM_LBUTTONDOWN, from);
    // Each point is computed from the start, not from the previous point, so rounding does not add
    // up and the last move lands exactly on the target. From x 10 to 20 in 4 steps gives 12, 15,
    // 17, 20.
    for (int i = 1; i <= steps; ++i)
        MoveTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    ui::PostMouseInput(WM_LBUTTONUP, to);
}

void Session::ButtonDown(POINT screen)
{
    MoveTo(screen);
    ui::PostMouseInput(WM_LBUTTONDOWN, screen);
}

void Session::ButtonUp(POINT screen)
{
    MoveTo(screen);
    ui::PostMouseInput(WM_LBUTTONUP, screen);
}

void Session::Wheel(POINT screen, int notches)
{
    MoveTo(screen);
    // A positive count turns the wheel away from the user, which scrolls up; a negative one
    // scrolls down.
    ui::PostMouseInput(WM_MOUSEWHEEL, screen, notches * WHEEL_DELTA);
}

void Session::KeyDown(UINT vk)
{
    ui::PostKeyInput(vk, true);
}

void Session::KeyUp(UINT vk)
{
    ui::PostKeyInput(vk, false);
}

void Session::PressKey(UINT vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

// Modifiers go down in the given order and come up in reverse, as fingers would do it. All are
// released again, so no modifier stays held for the next key.
void Session::Chord(std::initializer_list<UINT> modifiers, UINT vk)
{
    for (UINT m : modifiers)
        KeyDown(m);
    PressKey(vk);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        KeyUp(*it);
}

void Session::Type(const std::wstring& text)
{
    for (wchar_t ch : text) {
        // The low byte is the virtual key and bit 0x100 means Shift. On a US layout 'A' gives
        // 0x141, so Shift is held around key 0x41, while 'a' gives 0x41 and is pressed alone.
        const SHORT scan = VkKeyScanW(ch);
        // A character that the keyboard layout cannot produce gives -1 and is posted as a
        // character instead of a key. A newline is taken out here whatever its scan result, so
        // that it arrives as Return.
        if (scan == -1 || ch == L'\n') {
            if (ch == L'\n')
                PressKey(VK_RETURN);
            else
                ui::PostCharInput(ch);
            continue;
        }
        const UINT vk = static_cast<UINT>(scan & 0xFF);
        if (scan & 0x100)
            Chord({VK_SHIFT}, vk);
        else
            PressKey(vk);
    }
}

HWND Session::OpenPopupMenu() const
{
    return ui::ActivePopupMenu();
}

// Searches the popup that is open now and does not descend into closed submenus. True means that
// the click was posted; the command runs when the caller pumps. False means no popup, no such
// label or no rectangle for the item.
bool Session::ChooseMenuItem(const std::wstring& text)
{
    HWND popup = OpenPopupMenu();
    if (!popup)
        return false;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t label[256];
        GetMenuStringW(menu, static_cast<UINT>(i), label, 256, MF_BYPOSITION);
        // Both sides are reduced the same way, so callers may pass the text with or without its
        // ampersand and shortcut.
        if (MenuLabel(label) != MenuLabel(text))
            continue;
        RECT r{};
        if (!ui::PopupMenuItemRect(popup, i, r))
            return false;
        Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
    }
    return false;
}

// Does the same as ChooseMenuItem but matches on the command id, which suits menus whose labels
// change or repeat.
bool Session::ChooseMenuCommand(UINT id)
{
    HWND popup = OpenPopupMenu();
    if (!popup)
        return false;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (GetMenuItemID(menu, i) != id)
            continue;
        RECT r{};
        if (!ui::PopupMenuItemRect(popup, i, r))
            return false;
        Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
    }
    return false;
}

// Posts one Escape for the open popup; with nested menus open, call it again after pumping and
// test the result.
bool Session::DismissMenu()
{
    if (!OpenPopupMenu())
        return false;
    PressKey(VK_ESCAPE);
    return true;
}

// The handled list starts empty, so a matching window that is already visible also triggers the
// action, at the next idle turn. The action runs once per window handle, and the watcher stays
// until RemoveWatcher is called with the returned id.
int Session::WhenWindowOpens(const std::wstring& caption, std::function<void(HWND)> action)
{
    watchers_.push_back(Watcher{nextWatcher_, caption, std::move(action), {}});
    return nextWatcher_++;
}

int Session::WhenAnyWindowOpens(std::function<void(HWND)> action)
{
    // The windows that exist now are entered as handled, so just later ones trigger the action.
    // Hidden windows are in that list as well: one that is merely shown later does not count as
    // opening. The control character at the start of the caption keeps the marker apart from real
    // captions.
    watchers_.push_back(Watcher{nextWatcher_, std::wstring(L"\x01any"), std::move(action), TopLevelWindows()});
    return nextWatcher_++;
}

void Session::RemoveWatcher(int id)
{
    watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(), [id](const Watcher& w) { return w.id == id; }),
        watchers_.end());
}

// Stays active for every later box until removed. A box without the requested button is still
// marked as handled, so it is left open and not tried again.
int Session::AnswerMessageBoxes(int buttonId)
{
    const int id = nextWatcher_++;
    watchers_.push_back(Watcher{id, std::wstring(L"\x01messagebox"), [this, buttonId](HWND box) {
        if (HWND button = GetDlgItem(box, buttonId))
            Click(button);
    }, {}});
    return id;
}

int Session::WhenMessageBoxOpens(std::function<void(const ShownMessageBox&)> action)
{
    const int id = nextWatcher_++;
    watchers_.push_back(Watcher{id, std::wstring(L"\x01messagebox"), [this, action = std::move(action)](HWND box) {
        // Used as it stands if no record of the box is found: the caption is read from the window,
        // while text and type stay empty and zero.
        ShownMessageBox shown{box, {}, Text(box), 0};
        // Searched from the newest record back, since a window handle can be reused after an
        // earlier box has closed.
        for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) {
            if (it->box == box) {
                shown = *it;
                break;
            }
        }
        action(shown);
    }, {}});
    return id;
}

void Session::OnIdle()
{
    // Listing the windows at every idle turn costs; nobody waiting for one, nothing to look for.
    if (inIdle_ || watchers_.empty())
        return;
    // An action may pump messages itself, which brings the idle handler in again. The flag makes
    // that inner call return at once instead of running watchers inside a watcher.
    inIdle_ = true;
    const auto tops = TopLevelWindows();
    // Actions may add or remove watchers: work on ids.
    std::vector<int> ids;
    for (auto& w : watchers_)
        ids.push_back(w.id);
    for (int id : ids) {
        for (HWND h : tops) {
            // Looked up afresh for each window, because the previous action may have changed the
            // vector and so invalidated the iterator. A watcher that was removed meanwhile ends
            // its loop here.
            auto it = std::find_if(watchers_.begin(), watchers_.end(), [id](const Watcher& w) { return w.id == id; });
            if (it == watchers_.end())
                break;
            // The list was taken before any action ran, so a window in it may be gone or hidden by
            // now.
            if (!IsWindow(h) || !IsWindowVisible(h))
                continue;
            const bool isBox = GetPropW(h, L"#messagebox") != nullptr;
            const bool match =
                it->caption == L"\x01any" || (it->caption == L"\x01messagebox" ? isBox : Text(h) == it->caption);
            if (!match || std::find(it->handled.begin(), it->handled.end(), h) != it->handled.end())
                continue;
            // Marked before the action runs, since the iterator may be invalid afterwards. The
            // action is copied for the same reason: a watcher that removes itself would otherwise
            // destroy the function being executed.
            it->handled.push_back(h);
            auto action = it->action;
            action(h);
        }
    }
    inIdle_ = false;
}

void Session::Pump()
{
    // Alternates between draining the queue and running idle handlers until a round brings nothing
    // new. The limit ends the call for a program that keeps producing work, such as one that posts
    // a message from each message.
    for (int round = 0; round < 10000; ++round) {
        MSG msg;
        bool any = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT) {
                // The quit message has been taken off the queue, so it is posted again with its
                // exit code for an outer message loop to find.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // The program's own loop offers every message to the MFC chain first (dialog keys,
            // accelerators, a window's own PreTranslateMessage); so does this one.
            if (AfxPreTranslateMessage(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Idle handlers may post input, for example a watcher that clicks a button. Comparing the
        // count before and after shows this, and another round then delivers it.
        const std::size_t before = ui::PendingInputCount();
        ui::RunIdleHandlers();
        if (!any && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && ui::PendingInputCount() == before)
            return;
    }
}

// Tests the condition once without moving time, then after each step of the virtual clock. On a
// real clock it gives up after that first test rather than wait.
bool Session::PumpUntil(const std::function<bool()>& condition, unsigned budgetMs, unsigned stepMs)
{
    Pump();
    if (condition())
        return true;
    if (!PlatformClock::IsVirtual())
        return false;
    // A step of zero would leave the loop without progress.
    stepMs = std::max(stepMs, 1u);
    for (unsigned advanced = 0; advanced < budgetMs; advanced += stepMs) {
        // The last step is shortened so that the total equals the budget: 100 ms in steps of 30
        // advances 30, 30, 30 and 10.
        PlatformClock::Advance(std::min(stepMs, budgetMs - advanced));
        Pump();
        if (condition())
            return true;
    }
    return false;
}

// A null window captures the whole composed screen.
bool Session::Screenshot(HWND hwnd, const std::string& nativePath) const
{
    ui::Surface shot;
    if (hwnd) {
        if (!ui::CaptureWindow(hwnd, shot))
            return false;
    } else {
        shot = ui::ComposeScreen();
    }
    return ui::WritePng(shot, nativePath);
}

// Pixels come out row by row from the top, so (x, y) is at index y * width + x. If reading fails,
// the output arguments are left untouched.
bool ReadPicture(const std::string& nativePath, int& width, int& height, std::vector<COLORREF>& pixels)
{
    ui::Surface picture;
    if (!ui::ReadPng(nativePath, picture))
        return false;
    width = picture.Width();
    height = picture.Height();
    pixels.clear();
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(ui::ColorRefFromPixel(picture.Get(x, y)));
    return true;
}

unsigned Session::BeepCount()
{
    return vela::ui::GetBackend().BeepCount();
}

// Plays the part of a window manager that reports the new state and the new rectangle separately.
// Without together, the program handles the state before the rectangle is posted; with it, both
// are waiting when the pump starts.
void Session::WindowManagerZoom(HWND topLevel, bool maximised, const RECT& placed, bool together)
{
    PostMessageW(topLevel, vela::ui::BackendNoticeMessage(),
                 maximised ? vela::ui::kBackendMaximized : vela::ui::kBackendRestored, 0);
    if (!together)
        Pump();
    vela::ui::PostBackendPlacement(topLevel, placed);
    Pump();
}

void Session::UseHeadlessMonitors(const std::vector<RECT>& monitors)
{
    std::vector<vela::ui::MonitorDesc> described;
    for (const RECT& r : monitors) {
        vela::ui::MonitorDesc m;
        m.rect = r;
        m.work = r;
        // The first monitor becomes the primary one, and work areas equal the full rectangles, as
        // if no taskbar took space.
        m.primary = described.empty();
        described.push_back(m);
    }
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend(std::move(described)));
}

namespace {

// The counters of this thread, behind one message hook while there are any.
thread_local std::vector<TimerTicks*> timerCounters;
thread_local HHOOK timerHook = nullptr;

}  // namespace

// The first counter on a thread installs the hook and the last one removes it. The list and the
// hook are per thread, so a counter must be destroyed on the thread that created it.
TimerTicks::TimerTicks(HWND window, UINT_PTR timerId) : window_(window), timerId_(timerId)
{
    if (timerCounters.empty())
        timerHook = SetWindowsHookExW(WH_GETMESSAGE, &TimerTicks::Hook, nullptr, GetCurrentThreadId());
    timerCounters.push_back(this);
}

TimerTicks::~TimerTicks()
{
    std::erase(timerCounters, this);
    if (timerCounters.empty() && timerHook != nullptr) {
        UnhookWindowsHookEx(timerHook);
        timerHook = nullptr;
    }
}

LRESULT CALLBACK TimerTicks::Hook(int code, WPARAM removed, LPARAM message)
{
    const auto* msg = reinterpret_cast<const MSG*>(message);
    // Messages that are merely peeked at do not count. Pump looks at the queue with PM_NOREMOVE,
    // and the same tick would be counted again when it is really taken out.
    if (code == HC_ACTION && removed != 0 && msg != nullptr && msg->message == WM_TIMER)
        for (TimerTicks* counter : timerCounters)
            if (counter->window_ == msg->hwnd && counter->timerId_ == msg->wParam)
                ++counter->count_;
    return CallNextHookEx(nullptr, code, removed, message);
}

} // namespace vela::automation
