#pragma once
// The base of every standard control: one C++ object per window, created on WM_NCCREATE and freed
// after WM_NCDESTROY once no message of the window is still being handled, plus the helpers all
// controls share (notifications, fonts, colours, painting).

#include "win/Controls.h"

#include <string>

namespace vela::ui::controls {

class Control {
public:
    explicit Control(HWND hwnd) : hwnd_(hwnd) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND Hwnd() const { return hwnd_; }

protected:
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    DWORD Style() const;
    HWND Parent() const;
    int Id() const;
    bool Enabled() const;
    bool Focused() const;
    std::wstring Text() const;
    RECT ClientRect() const;

    // WM_COMMAND to the parent with the control's id and this code.
    void NotifyCommand(WORD code);
    // WM_NOTIFY to the parent; fills the header's window, id and code.
    LRESULT Notify(NMHDR& header, UINT code);
    LRESULT NotifySimple(UINT code);

    HFONT Font() const;
    // Asks the parent for colours (WM_CTLCOLORxxx) and sets them on the DC; gives the brush.
    HBRUSH ParentColors(HDC dc, UINT ctlColorMessage);
    void Redraw(bool erase = true);

    HWND hwnd_;
    HFONT font_ = nullptr;
};

// Paints between BeginPaint and EndPaint, with the control's font selected.
class PaintScope {
public:
    PaintScope(HWND hwnd, HFONT font);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return ps_.hdc; }
    const RECT& paintRect() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HGDIOBJ oldFont_ = nullptr;
};

// Text width in pixels with the given font (a screen DC is used).
int MeasureText(HFONT font, const std::wstring& text);
int FontHeight(HFONT font);

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color);
void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF color);

// The window procedure of a control class T; T is constructed from its HWND.
LRESULT DispatchToControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Control* (*make)(HWND));

template <class T>
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchToControl(hwnd, message, wParam, lParam, [](HWND h) -> Control* { return new T(h); });
}

// The object behind a window of one of our classes, or null.
Control* FindControl(HWND hwnd);

bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT style, LPCWSTR cursor, int background);

} // namespace vela::ui::controls
