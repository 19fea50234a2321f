/*
 * Turns each registered child's place into margins from two percent points of the client area, and
 * later turns those margins back into a rectangle for the new client size. AnchorChild fills an
 * entry from the size the window has at that moment, and InitChildProperties settles what the
 * child will be asked later. RepositionChildren then passes one deferred batch through DeferChild,
 * where the repaint answer decides whether old pixels may be kept. Children that answer the
 * registered message overrule the tests by class name and style.
 */
#include "ResizableLayout.h"

#include <algorithm>

namespace {

constexpr DWORD kToolbarTransparent = 0x8000; // TBSTYLE_TRANSPARENT

UINT ResizeSupportMessage() { return RegisterResizeSupportMessage(); }

CString ClassOf(HWND hwnd)
{
    wchar_t name[261] = {};
    ::GetClassNameW(hwnd, name, 261);
    return CString(name);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)); }

} // namespace

UINT RegisterResizeSupportMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"WMU_RESIZESUPPORT");
    return message;
}

void CResizableLayout::GetLayoutClientRect(LPRECT rect)
{
    *rect = RECT{};
    // Without a window the rectangle stays empty. An override may return a rectangle that does not
    // start at 0,0, since AnchorChild subtracts its origin and DeferChild adds it back.
    if (CWnd* window = GetLayoutWindow(); window && window->m_hWnd)
        window->GetClientRect(rect);
}

BOOL CResizableLayout::ArrangeCustomChild(LayoutInfo&) { return FALSE; }

void CResizableLayout::AnchorChild(HWND child, int anchorX, int anchorY, int anchorX2, int anchorY2)
{
    CWnd* window = GetLayoutWindow();
    if (!child || !::IsWindow(child) || !window || !window->m_hWnd)
        return;
    // With both corners tied to one point the child moves but keeps its size.
    if (anchorX2 == -1 && anchorY2 == -1) {
        anchorX2 = anchorX;
        anchorY2 = anchorY;
    }
    CRect client;
    GetLayoutClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();

    LayoutInfo entry;
    entry.child = child;
    entry.className = ClassOf(child);
    CRect r;
    ::GetWindowRect(child, &r);
    window->ScreenToClient(&r);
    r.OffsetRect(-client.left, -client.top);
    entry.anchorX = anchorX;
    entry.anchorY = anchorY;
    entry.anchorX2 = anchorX2;
    entry.anchorY2 = anchorY2;
    // Integer division cuts the fraction, but DeferChild uses the same expression, so an unchanged
    // client size gives back the same place. Example: a client 400 wide and a child from 300 to
    // 390 with both anchors at 100 give margins -100 and -10; at width 500 the child spans 400 to
    // 490.
    entry.marginX = r.left - w * anchorX / 100;
    entry.marginY = r.top - h * anchorY / 100;
    entry.marginX2 = r.right - w * anchorX2 / 100;
    entry.marginY2 = r.bottom - h * anchorY2 / 100;
    InitChildProperties(entry);
    entries.push_back(entry);
    entryOfChild[child] = entries.size() - 1;
}

void CResizableLayout::InitChildProperties(LayoutInfo& entry)
{
    tagResizeProperties answer = entry.properties;
    if (::SendMessageW(entry.child, ResizeSupportMessage(), kResizeSupportProperties,
                       reinterpret_cast<LPARAM>(&answer)) != 0) {
        entry.messageSupport = 1;
        entry.properties = answer;
        return;
    }
    // With messageSupport at 0 the clipping test judges by class and style alone. Its result is
    // cached here, while the repaint answer depends on the old and new size and so is worked out
    // at each move.
    entry.messageSupport = 0;
    entry.properties.askClipping = 0;
    entry.properties.cachedClipping = ChildAllowsClipping(entry);
    entry.properties.askRefresh = 1;
}

BOOL CResizableLayout::ChildAllowsClipping(LayoutInfo& entry)
{
    if (entry.messageSupport) {
        int answer = 0;
        if (::SendMessageW(entry.child, ResizeSupportMessage(), kResizeSupportClipping,
                           reinterpret_cast<LPARAM>(&answer)) != 0)
            return answer;
    }
    const DWORD style = StyleOf(entry.child);
    if (entry.className == L"ToolbarWindow32")
        return (style & kToolbarTransparent) ? FALSE : TRUE;
    if (entry.className == L"Button") {
        switch (style & 0xF) {
        case BS_GROUPBOX:
            return FALSE;
        case BS_OWNERDRAW: {
            // An owner-drawn button that lets clicks through is drawn over the parent's background.
            CRect r;
            ::GetWindowRect(entry.child, &r);
            const LRESULT hit = ::SendMessageW(entry.child, WM_NCHITTEST, 0, MAKELPARAM(r.left, r.top));
            return hit == HTTRANSPARENT ? FALSE : TRUE;
        }
        default:
            return TRUE;
        }
    }
    if (entry.className == L"Static") {
        switch (style & 0x1F) {
        case SS_ICON:
        case SS_ENHMETAFILE:
            return (style & SS_CENTERIMAGE) ? FALSE : TRUE;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_USERITEM:
        case SS_OWNERDRAW:
            return FALSE;
        default:
            // Types above 17, such as SS_ETCHEDFRAME at 18, are refused; text, filled rectangles
            // and the etched lines at 16 and 17 may be clipped.
            return (style & 0x1F) > 17 ? FALSE : TRUE;
        }
    }
    return TRUE;
}

// TRUE makes DeferChild drop the old pixels. A child with message support is asked first, even for
// a plain move; for the others a move without a size change needs no repaint.
BOOL CResizableLayout::ChildNeedsRepaint(LayoutInfo& entry, const CRect& oldRect, const CRect& newRect)
{
    if (entry.messageSupport) {
        tagResizeRepaintQuery query;
        query.oldRect = oldRect;
        query.newRect = newRect;
        if (::SendMessageW(entry.child, ResizeSupportMessage(), kResizeSupportRepaint,
                           reinterpret_cast<LPARAM>(&query)) != 0)
            return query.answer;
    }
    const int dw = newRect.Width() - oldRect.Width();
    const int dh = newRect.Height() - oldRect.Height();
    if (dw == 0 && dh == 0)
        return FALSE;
    const DWORD style = StyleOf(entry.child);
    if (entry.className == L"Static") {
        const DWORD kind = style & 0x1F;
        BOOL repaint = FALSE;
        switch (kind) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            repaint = dw != 0;
            break;
        case SS_LEFTNOWORDWRAP:
            repaint = dw != 0 && (style & SS_ELLIPSISMASK) != 0;
            break;
        case SS_ICON:
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_BITMAP:
        case SS_ENHMETAFILE:
        case SS_ETCHEDFRAME:
            return TRUE;
        default:
            return FALSE;
        }
        // A vertically centred text moves when the height changes too.
        if (style & SS_CENTERIMAGE)
            repaint = repaint || dh != 0;
        return repaint;
    }
    if (entry.className == L"ListBox" && dw > 0) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        int range = 0;
        if (::GetScrollInfo(entry.child, SB_HORZ, &info))
            range = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
        else
            range = info.nMax;
        // range is the furthest scroll position. With nMax 199 and nPage 100 it is 100; at nPos
        // 90, growing by 20 gives 110, which is past the end, so the content has to shift and the
        // old pixels are no use.
        return range > 0 && info.nPos + dw > range;
    }
    return FALSE;
}

HDWP CResizableLayout::DeferChild(HDWP batch, LayoutInfo& entry, const CRect& client)
{
    // A child destroyed since it was registered is left alone.
    if (!::IsWindow(entry.child))
        return batch;
    const int w = client.Width();
    const int h = client.Height();
    CRect target(w * entry.anchorX / 100 + entry.marginX, h * entry.anchorY / 100 + entry.marginY,
                 w * entry.anchorX2 / 100 + entry.marginX2, h * entry.anchorY2 / 100 + entry.marginY2);
    target.OffsetRect(client.left, client.top);
    CRect current;
    ::GetWindowRect(entry.child, &current);
    GetLayoutWindow()->ScreenToClient(&current);
    const BOOL repaint =
        entry.properties.askRefresh ? ChildNeedsRepaint(entry, current, target) : entry.properties.cachedRefresh;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (repaint)
        flags |= SWP_NOCOPYBITS;
    if (target.TopLeft() == current.TopLeft())
        flags |= SWP_NOMOVE;
    if (target.Size() == current.Size())
        flags |= SWP_NOSIZE;
    if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE))
        return batch;
    // The call may return a different handle, or null on failure, so the caller must use the
    // result in place of the old one.
    return ::DeferWindowPos(batch, entry.child, nullptr, target.left, target.top, target.Width(), target.Height(),
                            flags);
}

void CResizableLayout::RepositionChildren()
{
    CWnd* window = GetLayoutWindow();
    if (!window || !window->m_hWnd)
        return;
    CRect client;
    GetLayoutClientRect(&client);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(entries.size() + customEntries.size()));
    for (LayoutInfo& entry : entries)
        if (batch)
            batch = DeferChild(batch, entry, client);
    // ArrangeCustomChild gets the entry by reference and may change its anchors or margins before
    // DeferChild uses them.
    for (LayoutInfo& entry : customEntries)
        if (batch && ArrangeCustomChild(entry))
            batch = DeferChild(batch, entry, client);
    // A null batch means that a deferral failed, and it must not be passed on.
    if (batch)
        ::EndDeferWindowPos(batch);
}
