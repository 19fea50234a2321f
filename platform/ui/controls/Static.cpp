// "Static": text, images, frames and owner-drawn statics.

#include "controls/Control.h"

#include "win/Dialogs.h"

namespace vela::ui::controls {

namespace {

// A control whose look is chosen by its style: Paint picks owner drawing, a filled rectangle, a
// frame, an image or text. Messages that change text, image or enabled state end in Redraw, so
// Paint always works from current values. The image handle is borrowed: it is stored and returned
// but never deleted here.
class Static : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // Without SS_NOTIFY the control is transparent to the mouse, so clicks go to the window
        // beneath it and the button cases below are not reached that way.
        case WM_NCHITTEST:
            return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        // Reports the background as erased, because Paint fills it itself and a separate erase
        // would flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_SETTEXT: {
            // The default handling stores the new text first; redrawing earlier could show the old
            // one.
            const LRESULT r = Default(message, wParam, lParam);
            Redraw();
            return r;
        }
        case WM_LBUTTONDOWN:
            if (Style() & SS_NOTIFY)
                NotifyCommand(STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (Style() & SS_NOTIFY)
                NotifyCommand(STN_DBLCLK);
            return 0;
        // The repaint is needed with or without SS_NOTIFY, since disabled text is drawn in gray.
        case WM_ENABLE:
            if (Style() & SS_NOTIFY)
                NotifyCommand(wParam ? STN_ENABLE : STN_DISABLE);
            Redraw();
            return 0;
        case STM_SETIMAGE:
        case STM_SETICON: {
            HANDLE old = image_;
            // STM_SETICON carries the handle in wParam, while STM_SETIMAGE carries the type in
            // wParam and the handle in lParam.
            image_ = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            imageType_ = message == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
            Redraw();
            // The caller gets the previous handle back and remains responsible for freeing it.
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            // The handle is returned only if the requested type matches the stored one, so a
            // caller never receives an icon as a bitmap.
            return wParam == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
        case STM_GETICON:
            return imageType_ == IMAGE_ICON ? reinterpret_cast<LRESULT>(image_) : 0;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    // Works in stages that return early: owner drawing, solid rectangles, then the background
    // followed by frames, images or text.
    void Paint(HDC dc)
    {
        // The type is a number in the low style bits, not a set of flags, so it must be masked out
        // and compared as a whole.
        const DWORD type = Style() & SS_TYPEMASK;
        const RECT client = ClientRect();
        if (type == SS_OWNERDRAW) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<UINT>(Id());
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = Enabled() ? 0 : ODS_DISABLED;
            dis.hwndItem = hwnd_;
            dis.hDC = dc;
            dis.rcItem = client;
            // The owner has to paint the entire client area, because this branch returns before
            // the background is filled.
            if (HWND parent = Parent())
                SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            return;
        }
        switch (type) {
        case SS_BLACKRECT: FillSolid(dc, client, GetSysColor(COLOR_3DDKSHADOW)); return;
        case SS_GRAYRECT: FillSolid(dc, client, GetSysColor(COLOR_3DSHADOW)); return;
        case SS_WHITERECT: FillSolid(dc, client, GetSysColor(COLOR_3DHIGHLIGHT)); return;
        default: break;
        }
        // Solid rectangles have already returned, since they cover the whole client area and need
        // no background.
        HBRUSH background = ParentColors(dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &client, background);
        switch (type) {
        case SS_BLACKFRAME: FrameSolid(dc, client, GetSysColor(COLOR_3DDKSHADOW)); return;
        case SS_GRAYFRAME: FrameSolid(dc, client, GetSysColor(COLOR_3DSHADOW)); return;
        case SS_WHITEFRAME: FrameSolid(dc, client, GetSysColor(COLOR_3DHIGHLIGHT)); return;
        case SS_ETCHEDHORZ: FillSolid(dc, RECT{client.left, client.top, client.right, client.top + 1}, GetSysColor(COLOR_3DSHADOW)); return;
        case SS_ETCHEDVERT: FillSolid(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, GetSysColor(COLOR_3DSHADOW)); return;
        case SS_ETCHEDFRAME: FrameSolid(dc, client, GetSysColor(COLOR_3DSHADOW)); return;
        case SS_ICON:
        case SS_BITMAP:
            PaintImage(dc, client);
            return;
        default:
            break;
        }
        UINT format = DT_NOCLIP;
        switch (type) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE: format |= DT_SINGLELINE; break;
        case SS_LEFTNOWORDWRAP: format |= DT_EXPANDTABS; break;
        default: format |= DT_WORDBREAK | DT_EXPANDTABS; break;
        }
        if (Style() & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        // DT_VCENTER works only with single-line text, so word breaking is dropped when centering
        // is requested.
        if (Style() & SS_CENTERIMAGE)
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        // Ellipsis styles also force a single line. A left-aligned static with SS_ENDELLIPSIS
        // starts with word breaking and tab expansion and ends with tab expansion, single line and
        // end ellipsis.
        switch (Style() & SS_ELLIPSISMASK) {
        case SS_ENDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS; break;
        case SS_PATHELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
        case SS_WORDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_WORD_ELLIPSIS; break;
        default: break;
        }
        if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
            format &= ~DT_NOCLIP;
        const std::wstring text = Text();
        // DrawText may modify its rectangle, so it gets a copy.
        RECT r = client;
        SetBkMode(dc, TRANSPARENT);
        // Set after ParentColors, so the gray wins over a text color already chosen for the DC.
        if (!Enabled())
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }

    // Draws at the top left, or centered with SS_CENTERIMAGE, always at the image's own size.
    void PaintImage(HDC dc, const RECT& client)
    {
        if (!image_)
            return;
        const bool center = (Style() & SS_CENTERIMAGE) != 0;
        if (imageType_ == IMAGE_ICON || imageType_ == IMAGE_CURSOR) {
            ICONINFO info{};
            // Used when the size cannot be read, including monochrome icons, which have no color
            // bitmap.
            int w = 32, h = 32;
            if (GetIconInfo(static_cast<HICON>(image_), &info)) {
                BITMAP bm{};
                if (info.hbmColor && GetObject(info.hbmColor, sizeof bm, &bm)) {
                    w = bm.bmWidth;
                    h = bm.bmHeight;
                }
                // GetIconInfo creates copies of both bitmaps that the caller must delete;
                // otherwise each repaint would leak them.
                if (info.hbmColor)
                    DeleteObject(info.hbmColor);
                if (info.hbmMask)
                    DeleteObject(info.hbmMask);
            }
            // A 32 pixel icon in a client area 100 wide starts at 34. An image larger than the
            // client area gets a negative start and is cropped evenly on both sides.
            const int x = center ? (client.right - w) / 2 : 0;
            const int y = center ? (client.bottom - h) / 2 : 0;
            DrawIconEx(dc, x, y, static_cast<HICON>(image_), w, h, 0, nullptr, DI_NORMAL);
            return;
        }
        BITMAP bm{};
        if (!GetObject(image_, sizeof bm, &bm))
            return;
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, image_);
        const int x = center ? (client.right - bm.bmWidth) / 2 : 0;
        const int y = center ? (client.bottom - bm.bmHeight) / 2 : 0;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The image must be deselected before the DC goes away, because a bitmap can be selected
        // into only one DC at a time and must stay usable by its owner.
        SelectObject(mem, old);
        DeleteDC(mem);
    }

    HANDLE image_ = nullptr;
    UINT imageType_ = IMAGE_BITMAP;
};

} // namespace

void RegisterStatic()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and with it STN_DBLCLK.
    RegisterControlClass(WC_STATIC, &ControlProc<Static>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
