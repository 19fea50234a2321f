#pragma once
// A top-level window that hosts skinned controls in tests, reading the screen's pixels, and a
// skin folder with INI files written by the test.

#include "SkinTestSupport.h"
#include "automation/Automation.h"
#include "mfc/AfxWin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Where the host window lies on the screen.
constexpr int kHostX = 50;
constexpr int kHostY = 40;

class HostWindow : public CWnd {
public:
    HostWindow(int width, int height)
    {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), L"Skin host",
                 WS_POPUP | WS_VISIBLE, CRect(kHostX, kHostY, kHostX + width, kHostY + height), nullptr, 0);
    }
    ~HostWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }

    // The client point of a child control, as a screen point.
    CPoint Screen(CWnd& control, int x, int y) const
    {
        CPoint p(x, y);
        control.ClientToScreen(&p);
        return p;
    }

    std::vector<std::pair<WPARAM, LPARAM>> sliderMoves;
    std::vector<UINT> clicks;

protected:
    // Keeps its font as a dialog does, so that children can ask for it.
    LRESULT OnSetFont(WPARAM wParam, LPARAM)
    {
        font = reinterpret_cast<HFONT>(wParam);
        return 0;
    }
    LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); }
    HFONT font = nullptr;
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam)
    {
        sliderMoves.emplace_back(wParam, lParam);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED)
            clicks.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// Runs everything waiting: posted messages, input and paints.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The composed screen, for reading what the user sees.
class ScreenPixels {
public:
    ScreenPixels()
    {
        PumpMessages();
        dc_ = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    }
    ~ScreenPixels() { DeleteDC(dc_); }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    COLORREF At(POINT p) const { return GetPixel(dc_, p.x, p.y); }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // How many pixels of the screen rectangle have the colour.
    int Count(const RECT& r, COLORREF color) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc_, x, y) == color;
        return n;
    }
    // Pixels within the tolerance of the colour in each of red, green and blue: smoothed text
    // reaches its full colour only where a glyph covers a whole pixel.
    int CountNear(const RECT& r, COLORREF color, int tolerance = 48) const
    {
        auto near = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = GetPixel(dc_, x, y);
                n += near(GetRValue(c), GetRValue(color)) && near(GetGValue(c), GetGValue(color)) &&
                     near(GetBValue(c), GetBValue(color));
            }
        return n;
    }

private:
    HDC dc_;
};

// The screen rectangle of a window.
inline CRect ScreenRect(CWnd& wnd)
{
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

// A program folder of its own with an "Interface" folder for skin INI files.
class SkinFolder {
public:
    SkinFolder()
    {
        root = std::filesystem::temp_directory_path() /
               ("skin-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "Interface");
    }
    ~SkinFolder() { std::filesystem::remove_all(root); }

    // The program folder as the application gives it: ending with a separator.
    CString ApplicationDirectory() const { return CString((root.wstring() + L"/").c_str()); }
    void WriteIni(const std::string& name, const std::string& text) const
    {
        std::ofstream(root / "Interface" / name) << text;
    }
    CString IniFile(const std::string& name) const
    {
        return ApplicationDirectory() + L"\\Interface\\" + CString(name.c_str());
    }

    std::filesystem::path root;
};
