// The map control's file: its class id and registration. The control is a plain child window
// until the map's operations are given to it; every dispatch call answers "member not found".

#include <memory>

#include "win/Ole.h"
#include "win/Gdi.h"
#include "win/User.h"

namespace {

// {427AF273-818C-4708-8842-8398B5400755}
constexpr CLSID kChartixClsid = {0x427AF273, 0x818C, 0x4708, {0x88, 0x42, 0x83, 0x98, 0xB5, 0x40, 0x07, 0x55}};
constexpr wchar_t kChartixClass[] = L"Chartix";

class ChartixOcx final : public IOleControl {
public:
    explicit ChartixOcx(const OleControlCreate& create)
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DefWindowProcW;
            wc.lpszClassName = kChartixClass;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        window = CreateWindowExW(0, kChartixClass, create.windowName, create.style | WS_CHILD, create.rect.left,
                                 create.rect.top, create.rect.right - create.rect.left,
                                 create.rect.bottom - create.rect.top, create.parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(create.id)), nullptr, nullptr);
    }
    HWND GetWindow() const override { return window; }
    HRESULT Invoke(DISPID, WORD, OleArgs, VARIANT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HWND window = nullptr;
};

std::unique_ptr<IOleControl> CreateChartix(const OleControlCreate& create)
{
    auto control = std::make_unique<ChartixOcx>(create);
    if (control->GetWindow() == nullptr)
        return nullptr;
    return control;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    return OleRegisterControl(kChartixClsid, &CreateChartix);
}
