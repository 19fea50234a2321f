// A small control in a file of its own, as a host loads it: a lamp with a level. Method 1 sets
// the level (BOOL result), property 2 reads it, method 3 gives the control's window class as the
// host's window system sees it; a left click fires event 1 with the level.

#include "win/Ole.h"
#include "win/User.h"

#include <memory>

namespace {

constexpr CLSID kLampClsid = {0x2A9C4E10, 0x5B7D, 0x4C3E, {0x9F, 0x21, 0x6D, 0x0A, 0x44, 0x8B, 0xC2, 0x17}};
constexpr wchar_t kLampClass[] = L"VelaTestLamp";

class Lamp final : public IOleControl {
public:
    // Window messages can arrive before this constructor returns, so events and level must be set
    // before the window is created; the initialisers see to that, while window is still null
    // during those messages.
    explicit Lamp(const OleControlCreate& c) : events(c.events)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Lamp::Proc;
        wc.lpszClassName = kLampClass;
        RegisterClassExW(&wc);
        // The trailing this comes back to Proc as lpCreateParams in WM_NCCREATE.
        window = CreateWindowExW(0, kLampClass, c.windowName, c.style, c.rect.left, c.rect.top,
            c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, c.parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, this);
    }
    HWND GetWindow() const override { return window; }
    HRESULT Invoke(DISPID id, WORD flags, OleArgs args, VARIANT* result) override
    {
        // Built on the first call and shared by every lamp; the object is passed separately each
        // time.
        static const auto map = OleDispatchMap<Lamp>()
                                    .Method(1, &Lamp::SetLevel)
                                    .Get(2, &Lamp::GetLevel)
                                    .Method(3, &Lamp::WindowClass);
        return map.Invoke(*this, id, flags, args, result);
    }

private:
    BOOL SetLevel(LONG value)
    {
        // Both ends are allowed: 100 is stored, while 101 or -1 gives FALSE and keeps the old
        // level.
        if (value < 0 || value > 100)
            return FALSE;
        level = value;
        return TRUE;
    }
    LONG GetLevel() const { return level; }
    std::wstring WindowClass() const
    {
        // Zero-filled, so a failed lookup yields an empty string.
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return name;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Ties the window to its object, then still falls through to DefWindowProcW, whose result
        // lets creation go on. Messages before this one find a null self and get default handling.
        if (message == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<Lamp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_LBUTTONDOWN) {
            OleFireEvent(self->events, 1, VTS_I4, self->level);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Borrowed from the creation data; the lamp never frees it.
    IOleEventSink* events = nullptr;
    HWND window = nullptr;
    LONG level = 0;
};

std::unique_ptr<IOleControl> CreateLamp(const OleControlCreate& c)
{
    auto lamp = std::make_unique<Lamp>(c);
    // A constructor returns no result, so a null window is the sign of failure; the lamp is then
    // deleted on return.
    if (!lamp->GetWindow())
        return nullptr;
    return lamp;
}

} // namespace

// C linkage and default visibility let a host find this entry by its plain name.
extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    return OleRegisterControl(kLampClsid, &CreateLamp);
}
