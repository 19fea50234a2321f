/*
 * Ties the paint, client and window DC wrappers to a window: constructors obtain the DC from the
 * window system and destructors hand it back with the matching call. What gets compiled depends on
 * which window headers are present.
 */
#include "mfc/GdiObjects.h"

// The DCs of windows, built on the window system's BeginPaint and GetDC once it is present.
#if __has_include("win/User.h")
#include "win/User.h"
#define VELA_HAVE_USER 1
#endif
#if __has_include("mfc/Wnd.h")
#include "mfc/Wnd.h"
#define VELA_HAVE_CWND 1
#endif

#ifdef VELA_HAVE_USER
// The casts below treat m_ps as a PAINTSTRUCT, so both must have the same size.
static_assert(sizeof(CPaintDC::Paint) == sizeof(PAINTSTRUCT));

CPaintDC::CPaintDC(HWND hwnd) : m_hWnd(hwnd)
{
    Attach(::BeginPaint(hwnd, reinterpret_cast<PAINTSTRUCT*>(&m_ps)));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, reinterpret_cast<PAINTSTRUCT*>(&m_ps));
    // Empties the wrapper so that the CDC destructor finds nothing to delete.
    Detach();
}

CClientDC::CClientDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::GetDC(hwnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::GetWindowDC(hwnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

BOOL CImageList::DragEnter(CWnd* lock, CPoint p)
{
#ifdef VELA_HAVE_CWND
    return ::ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, p.x, p.y);
#else
    (void)lock;
    return ::ImageList_DragEnter(nullptr, p.x, p.y);
#endif
}

BOOL CImageList::DragLeave(CWnd* lock)
{
#ifdef VELA_HAVE_CWND
    return ::ImageList_DragLeave(lock ? lock->m_hWnd : nullptr);
#else
    (void)lock;
    return ::ImageList_DragLeave(nullptr);
#endif
}
#endif

#ifdef VELA_HAVE_CWND
// Requires a window, whereas the two constructors below turn null into a null handle.
CPaintDC::CPaintDC(CWnd* wnd) : CPaintDC(wnd->m_hWnd) {}
CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd ? wnd->m_hWnd : nullptr) {}
CWindowDC::CWindowDC(CWnd* wnd) : CWindowDC(wnd ? wnd->m_hWnd : nullptr) {}
#endif

