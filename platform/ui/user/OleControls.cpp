// The registry of control classes and the host's site of each control: creation by class id,
// dispatch calls carried to the control's thread, and events delivered to the control's parent
// on its GUI thread.

#include "user/State.h"

#include "win/LastError.h"
#include "win/Ole.h"
#include "win/Threads.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Lets a host create a control by class id and keeps a Site for each live one, holding the
// control, its relay window and a queue of events. OleCreateControl makes the relay, runs the
// factory, then publishes the site under the control's window handle, where OleGetControl and
// OleInvoke find it. Work from other threads reaches the creating thread through the relay:
// OleInvoke sends and waits, while FireEvent queues copies and posts. Destroying the control's
// window removes the site from the table and closes it.
constexpr DWORD kErrorCannotFindClass = 1407; // ERROR_CANNOT_FIND_WND_CLASS
constexpr wchar_t kRelayClass[] = L"VelaOleSiteRelay";
// Carries no data, since the events wait in the site's queue; kRelayInvoke passes an InvokeCall
// pointer in lParam.
constexpr UINT kRelayDrain = WM_APP + 1;
constexpr UINT kRelayInvoke = WM_APP + 2;

// Orders by raw bytes, which is enough for a map key but is not the order of the printed ids.
struct ClsidLess {
    bool operator()(const CLSID& a, const CLSID& b) const { return std::memcmp(&a, &b, sizeof(CLSID)) < 0; }
};

struct Registry {
    std::mutex lock;
    std::map<CLSID, OLECONTROLFACTORY, ClsidLess> factories; // guarded by lock
};

Registry& Classes()
{
    static Registry registry;
    return registry;
}

// Lives on the stack of the thread waiting in OleInvoke. If the relay never handles the message,
// hr keeps E_UNEXPECTED and that is what the caller gets.
struct InvokeCall {
    DISPID dispid = 0;
    WORD flags = 0;
    OleArgs args;
    VARIANT* result = nullptr;
    HRESULT hr = E_UNEXPECTED;
};

// An event fired on another thread, copied to wait for the GUI thread.
struct PendingEvent {
    DISPID dispid = 0;
    std::vector<VARIANT> args;
};

class Site final : public IOleEventSink {
public:
    ~Site() { DropPending(); }

    HRESULT FireEvent(DISPID dispid, OleArgs args) override;
    void Deliver(DISPID dispid, OleArgs args);
    void Drain();
    HRESULT Invoke(DISPID dispid, WORD flags, OleArgs args, VARIANT* result);
    void Close();

    std::atomic<HWND> window{nullptr}; // set once the factory has made it; events may come from any thread
    HWND relay = nullptr;              // set before the factory runs, never changed
    // The creating thread; calls and events on it go straight through, those on others take the
    // relay.
    DWORD thread = 0;
    std::unique_ptr<IOleControl> control;

private:
    void DropPending();

    std::mutex lock;
    std::deque<PendingEvent> pending; // guarded by lock
};

struct Sites {
    std::mutex lock;
    // Shared ownership keeps a Site object alive for a caller that got it from FindSite, even if
    // the entry is erased meanwhile.
    std::map<HWND, std::shared_ptr<Site>> byWindow; // guarded by lock
};

Sites& LiveSites()
{
    static Sites sites;
    return sites;
}

std::shared_ptr<Site> FindSite(HWND window)
{
    auto& s = LiveSites();
    std::lock_guard guard(s.lock);
    auto it = s.byWindow.find(window);
    return it == s.byWindow.end() ? nullptr : it->second;
}

LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until OleCreateControl stores the site and again once Close has cleared it; messages
    // then fall through to DefWindowProcW.
    auto* site = reinterpret_cast<Site*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (site && message == kRelayDrain) {
        site->Drain();
        return 0;
    }
    if (site && message == kRelayInvoke) {
        auto* call = reinterpret_cast<InvokeCall*>(lParam);
        call->hr = site->Invoke(call->dispid, call->flags, call->args, call->result);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterRelayClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &RelayProc;
        wc.lpszClassName = kRelayClass;
        RegisterClassExW(&wc);
    });
}

// The site goes after the control's window has had its WM_NCDESTROY.
void OnWindowDestroyed(HWND hwnd)
{
    std::shared_ptr<Site> site;
    {
        auto& s = LiveSites();
        std::lock_guard guard(s.lock);
        auto it = s.byWindow.find(hwnd);
        if (it == s.byWindow.end())
            return;
        // The site is moved out and closed only after the lock is released, because Close destroys
        // the relay and the control, which can bring further destroy notifications here, and the
        // mutex is not recursive.
        site = std::move(it->second);
        s.byWindow.erase(it);
    }
    site->Close();
}

HRESULT Site::FireEvent(DISPID dispid, OleArgs args)
{
    // Events fired while the factory is still running are refused, not queued, because the window
    // is not published yet.
    if (!window)
        return E_UNEXPECTED;
    // On the creating thread the parent handles the event before this returns, so it can write to
    // by-reference arguments.
    if (GetCurrentThreadId() == thread) {
        Deliver(dispid, args);
        return S_OK;
    }
    // From here each argument is copied, because the firer's own may be gone by the time the queue
    // is drained. If one copy fails, the earlier ones are freed and nothing is queued.
    PendingEvent event{dispid, {}};
    for (VARIANT& v : args) {
        // The firer's variables cannot be written from the GUI thread after it has gone on.
        if (v.vt & VT_BYREF) {
            for (VARIANT& copied : event.args)
                VariantClear(&copied);
            return RPC_E_WRONG_THREAD;
        }
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT hr = VariantCopy(&copy, &v);
        if (FAILED(hr)) {
            for (VARIANT& copied : event.args)
                VariantClear(&copied);
            return hr;
        }
        event.args.push_back(copy);
    }
    {
        std::lock_guard guard(lock);
        pending.push_back(std::move(event));
    }
    // Posted after the event is in the queue, so the drain finds it. One drain empties the whole
    // queue, and messages left over from a burst then find nothing to do.
    PostMessageW(relay, kRelayDrain, 0, 0);
    return S_OK;
}

void Site::Deliver(DISPID dispid, OleArgs args)
{
    HWND control = window;
    HWND parent = GetParent(control);
    if (!parent || !IsWindow(control))
        return;
    OLECONTROLEVENT event;
    event.controlId = static_cast<UINT>(GetDlgCtrlID(control));
    event.dispid = dispid;
    event.args = args;
    // The event sits on this stack frame, so the parent may use the pointer only while it handles
    // the message.
    SendMessageW(parent, OleControlEventMessage(), reinterpret_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&event));
}

void Site::Drain()
{
    // Takes one event at a time and delivers it without the lock, so other threads can queue more
    // while the parent's handler runs.
    for (;;) {
        PendingEvent event;
        {
            std::lock_guard guard(lock);
            if (pending.empty())
                return;
            event = std::move(pending.front());
            pending.pop_front();
        }
        Deliver(event.dispid, OleArgs(event.args));
        for (VARIANT& v : event.args)
            VariantClear(&v);
    }
}

HRESULT Site::Invoke(DISPID dispid, WORD flags, OleArgs args, VARIANT* result)
{
    if (!control)
        return E_UNEXPECTED;
    return control->Invoke(dispid, flags, args, result);
}

void Site::Close()
{
    // The relay is cut off from the site before it is destroyed, so no late message reaches a site
    // being closed. The queue is emptied last, which also catches events queued while the control
    // was being destroyed.
    if (relay && IsWindow(relay)) {
        SetWindowLongPtrW(relay, GWLP_USERDATA, 0);
        DestroyWindow(relay);
    }
    control.reset();
    DropPending();
}

void Site::DropPending()
{
    // Swapped out under the lock, so the freeing happens outside it.
    std::deque<PendingEvent> dropped;
    {
        std::lock_guard guard(lock);
        dropped.swap(pending);
    }
    for (auto& event : dropped)
        for (VARIANT& v : event.args)
            VariantClear(&v);
}

} // namespace

UINT OleControlEventMessage()
{
    static const UINT message = RegisterWindowMessageW(L"VelaOleControlEvent");
    return message;
}

HRESULT OleRegisterControl(REFCLSID clsid, OLECONTROLFACTORY factory)
{
    if (!factory)
        return E_INVALIDARG;
    auto& r = Classes();
    std::lock_guard guard(r.lock);
    // Registering a class id again replaces its factory; controls already made are not affected.
    r.factories[clsid] = factory;
    return S_OK;
}

HRESULT OleUnregisterControl(REFCLSID clsid)
{
    auto& r = Classes();
    std::lock_guard guard(r.lock);
    return r.factories.erase(clsid) ? S_OK : S_FALSE;
}

BOOL OleIsControlRegistered(REFCLSID clsid)
{
    auto& r = Classes();
    std::lock_guard guard(r.lock);
    return r.factories.count(clsid) ? TRUE : FALSE;
}

HWND OleCreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent, UINT id)
{
    OLECONTROLFACTORY factory = nullptr;
    {
        // Only the pointer is taken under the lock, so a factory may itself register classes or
        // create other controls.
        auto& r = Classes();
        std::lock_guard guard(r.lock);
        if (auto it = r.factories.find(clsid); it != r.factories.end())
            factory = it->second;
    }
    if (!factory) {
        SetLastError(kErrorCannotFindClass);
        return nullptr;
    }
    if (!IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    static std::once_flag listening;
    std::call_once(listening, [] { vela::ui::AddDestroyListener(&OnWindowDestroyed); });
    RegisterRelayClass();

    auto site = std::make_shared<Site>();
    site->thread = GetCurrentThreadId();
    // Made before the factory runs, so that the relay already belongs to this thread when the
    // control is published.
    site->relay = CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!site->relay)
        return nullptr;
    SetWindowLongPtrW(site->relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site.get()));

    OleControlCreate create;
    create.clsid = clsid;
    create.parent = parent;
    create.rect = rect;
    create.id = id;
    create.style = style;
    create.windowName = windowName ? windowName : L"";
    // A plain pointer: the site owns the control, so the control must not use the sink after its
    // site is gone.
    create.events = site.get();
    site->control = factory(create);
    HWND window = site->control ? site->control->GetWindow() : nullptr;
    if (!window || !IsWindow(window)) {
        // Destroys the relay and any control that came back without a usable window.
        site->Close();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The host finds the control by its id whatever the factory did with it.
    if (GetDlgCtrlID(window) != static_cast<int>(id))
        SetWindowLongPtrW(window, GWLP_ID, static_cast<LONG_PTR>(id));
    // From here on the control's events are accepted.
    site->window = window;
    {
        auto& s = LiveSites();
        std::lock_guard guard(s.lock);
        s.byWindow[window] = site;
    }
    return window;
}

IOleControl* OleGetControl(HWND window)
{
    auto site = FindSite(window);
    // The pointer does not own the control, which goes away with its window.
    return site ? site->control.get() : nullptr;
}

HRESULT OleInvoke(HWND window, DISPID dispid, WORD flags, OleArgs args, VARIANT* result)
{
    auto site = FindSite(window);
    if (!site)
        return E_NOINTERFACE;
    if (GetCurrentThreadId() == site->thread)
        return site->Invoke(dispid, flags, args, result);
    InvokeCall call{dispid, flags, args, result, E_UNEXPECTED};
    // SendMessageW returns only after the relay's thread has handled the call, so pointers to this
    // frame, the arguments and the result stay valid throughout.
    SendMessageW(site->relay, kRelayInvoke, 0, reinterpret_cast<LPARAM>(&call));
    return call.hr;
}
