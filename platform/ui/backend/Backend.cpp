// The backend in use and the headless backend.

#include "backend/Backend.h"

#include "win/User.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace vela::ui {

// Monitors may lie left of or above the origin: one at 0..1920 and one at -1280..0 give left -1280
// and right 1920.
RECT Backend::VirtualScreen() const
{
    const auto monitors = Monitors();
    if (monitors.empty())
        return RECT{0, 0, 1920, 1080};
    RECT r = monitors.front().rect;
    for (const auto& m : monitors) {
        r.left = std::min(r.left, m.rect.left);
        r.top = std::min(r.top, m.rect.top);
        r.right = std::max(r.right, m.rect.right);
        r.bottom = std::max(r.bottom, m.rect.bottom);
    }
    return r;
}

namespace {

class HeadlessBackend final : public Backend {
public:
    // Leaves at least one monitor in the list and at least one marked primary, whatever the caller
    // passed; the first is marked when none is.
    explicit HeadlessBackend(std::vector<MonitorDesc> monitors) : monitors_(std::move(monitors))
    {
        if (monitors_.empty()) {
            MonitorDesc m;
            m.rect = RECT{0, 0, 1920, 1080};
            m.work = RECT{0, 0, 1920, 1040}; // a task bar's height is kept free, as on a desktop
            m.primary = true;
            monitors_.push_back(m);
        }
        if (std::none_of(monitors_.begin(), monitors_.end(), [](const MonitorDesc& m) { return m.primary; }))
            monitors_.front().primary = true;
    }
    const char* Name() const override { return "headless"; }
    std::vector<MonitorDesc> Monitors() const override { return monitors_; }
    // Nothing is shown: the window system's own windows and cursor are all there is.
    void WindowChanged(const TopLevelInfo&) override {}
    void WindowDestroyed(HWND) override {}
    void WindowPixelsChanged(const TopLevelInfo&, const RECT&) override {}
    void RaiseWindow(HWND) override {}
    void SetCursorPos(POINT) override {}
    void Beep() override { ++beeps_; }
    unsigned BeepCount() const override { return beeps_.load(); }
    // No desktop clipboard: the program's own is the only one.
    void ClipboardSet(const std::wstring&) override {}
    std::optional<std::wstring> ClipboardOfOthers() override { return std::nullopt; }

private:
    std::vector<MonitorDesc> monitors_;
    std::atomic<unsigned> beeps_{0};
};

} // namespace

UINT BackendNoticeMessage()
{
    // The same string gives the same message number for the whole session, so one registration,
    // kept in the static, is enough.
    static const UINT message = RegisterWindowMessageW(L"VelaBackendNotice");
    return message;
}

namespace {

std::mutex placementsLock;
std::map<HWND, RECT> placements; // guarded by placementsLock; the latest wins

} // namespace

void PostBackendPlacement(HWND hwnd, const RECT& screenRect)
{
    // One notice is posted per waiting placement: while an entry is there, a newer rectangle only
    // replaces the old one, and the message already posted picks it up. The post is made after the
    // lock is released.
    bool first = false;
    {
        std::lock_guard guard(placementsLock);
        first = placements.find(hwnd) == placements.end();
        placements[hwnd] = screenRect;
    }
    if (first)
        PostMessageW(hwnd, BackendNoticeMessage(), kBackendPlaced, 0);
}

bool BackendPlacementPending(HWND hwnd)
{
    std::lock_guard guard(placementsLock);
    return placements.find(hwnd) != placements.end();
}

// Erasing the entry is what lets the next PostBackendPlacement post a notice again. When nothing
// waits, screenRect is left as it was.
bool TakeBackendPlacement(HWND hwnd, RECT& screenRect)
{
    std::lock_guard guard(placementsLock);
    auto it = placements.find(hwnd);
    if (it == placements.end())
        return false;
    screenRect = it->second;
    placements.erase(it);
    return true;
}

std::unique_ptr<Backend>& BackendSlot()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

std::unique_ptr<Backend> CreateHeadlessBackend(std::vector<MonitorDesc> monitors)
{
    return std::make_unique<HeadlessBackend>(std::move(monitors));
}

// Falls back to a headless backend on first use when none was set, so callers get a valid
// reference without any start-up step.
Backend& GetBackend()
{
    auto& b = BackendSlot();
    if (!b)
        b = CreateHeadlessBackend();
    return *b;
}

std::string SelectDefaultBackend()
{
    const char* forced = std::getenv("VELA_UI_BACKEND");
    // When VELA_UI_BACKEND is set it decides alone: a value other than "x11" means headless even
    // if DISPLAY is set. An empty DISPLAY counts as not set.
    const bool wantX11 = forced ? std::strcmp(forced, "x11") == 0 : (std::getenv("DISPLAY") && *std::getenv("DISPLAY"));
    if (wantX11) {
        // A null result, even when X11 was forced, falls through to the headless backend.
        if (auto x = CreateX11Backend()) {
            SetBackend(std::move(x));
            return GetBackend().Name();
        }
    }
    SetBackend(CreateHeadlessBackend());
    return GetBackend().Name();
}

} // namespace vela::ui
