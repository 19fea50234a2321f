/*
 * Thin C++ wrappers put MFC's interface over the Win32 drawing calls. The geometry classes derive
 * from the plain structs, and the handle classes keep one raw handle that their inline methods
 * pass to the global function of the same name. Creation runs through Attach, which takes the
 * fresh handle and gives the BOOL that the creating method returns. Drawing starts from a device
 * context: select a pen, brush, font or bitmap into it, draw, then select the earlier object back
 * before the new one is destroyed. The owned_ flags separate handles to be released from borrowed
 * ones.
 */
#pragma once
// MFC's drawing classes: points, sizes and rectangles, the GDI object wrappers and device
// contexts. Wrappers own what they create (their destructors delete it) and only borrow what
// they are attached to with FromHandle.

#include "mfc/Afx.h"
#include "win/Gdi.h"
#include "win/ImageList.h"

#include <algorithm>

// Declarations are enough here because the inline bodies only hold or pass CWnd pointers; methods
// that need the full class are just declared.
class CWnd;
class CDC;

// Adds no data to SIZE, so it converts freely to and from the plain struct. Operators take SIZE by
// value, which lets either type stand on the right-hand side.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx, int cy) : SIZE{cx, cy} {}
    CSize(SIZE s) : SIZE(s) {}
    // Reads a point as a distance from the origin: x becomes cx and y becomes cy.
    CSize(POINT p) : SIZE{p.x, p.y} {}
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void operator+=(SIZE s) { cx += s.cx, cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx, cy -= s.cy; }
};

// Adds no data to POINT. CRect::TopLeft and BottomRight depend on that, since they view two
// neighbouring fields of a RECT as a CPoint.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // Splits a packed mouse position into signed 16-bit halves. Low word 0x000A and high word
    // 0xFFFB give (10, -5); an unsigned split would turn the -5 into 65531, which matters on
    // monitors left of or above the primary one. Explicit, so that an integer does not silently
    // become a point.
    explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int nx, int ny) { x = nx, y = ny; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance, hence CSize; subtracting a SIZE moves the point
    // and stays a CPoint. The argument's type picks the overload.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
};

// A RECT with arithmetic. Right and bottom lie just outside the area, so the width is right - left
// with no correction by one. Edges may be stored in reverse order; nothing here reorders them
// until NormalizeRect is called.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Copies through the pointer, so it must not be null.
    CRect(LPCRECT r) : RECT(*r) {}
    // The second argument's type decides its meaning. From CPoint(10, 10), a CSize(5, 5) gives
    // right and bottom 15, while a CPoint(5, 5) is taken as the opposite corner and gives an
    // inverted, empty rectangle.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Returns a live view of left and top, not a copy, and relies on the two fields lying next to
    // each other like x and y. Changing it moves that corner alone: TopLeft().Offset(5, 0) makes
    // the rectangle 5 narrower.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction towards zero: edges 0 and 3 give 1, edges -3 and 0 give
    // -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Together with the const form below, lets a CRect be passed without & to functions that take
    // a RECT pointer. Callees given this form can write into the rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Inverted rectangles count as empty too, not just those of zero width or height. IsRectNull
    // is narrower: {5, 5, 5, 5} is empty but not null.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top are inside, right and bottom are not, so two rectangles sharing an edge never
    // both claim a point on it. An inverted rectangle contains no point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }
    void InflateRect(int dx, int dy) { left -= dx, top -= dy, right += dx, bottom += dy; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // Takes the four fields as separate margins, not as a position: {1, 2, 3, 4} moves left out by
    // 1, top by 2, right by 3 and bottom by 4.
    void InflateRect(LPCRECT r) { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // Nothing stops the edges from crossing. Left 10 and right 20 deflated by 6 become 16 and 14:
    // the width is -2 and IsRectEmpty reports true.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(LPCRECT r) { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Right must be moved first because the shift is computed from the old left. With left 10 and
    // right 30, MoveToX(50) adds 40 to right, giving 70, then sets left to 50; the width stays 20.
    void MoveToX(int x) { right += x - left, left = x; }
    void MoveToY(int y) { bottom += y - top, top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    // Swaps crossed edges in each direction separately. Needed before Width or PtInRect on a
    // rectangle whose corners may come in either order, such as one dragged out from bottom right
    // to top left.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Stores the overlap in this object. By the Win32 contract, without any overlap the result is
    // FALSE and the rectangle is set to zeros.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    // Gives the bounding box, including any gap: {0, 0, 10, 10} and {20, 20, 30, 30} yield {0, 0,
    // 30, 30}. Win32 ignores an empty operand.
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    // The result has to be a rectangle, so b cuts something off only where it spans a completely
    // in one direction. From {0, 0, 10, 10}, taking {0, 0, 10, 4} leaves {0, 4, 10, 10}; taking
    // {2, 2, 4, 4} leaves a unchanged.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    // This object is both source and destination, so the old rectangle is lost; use operator& to
    // keep it.
    void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
    void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& o) const { CRect r; ::IntersectRect(&r, this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; ::UnionRect(&r, this, &o); return r; }
};

// Base of the pen, brush, font, bitmap and region wrappers. It stores the untyped handle, and
// derived classes add creation methods and a typed conversion that casts m_hObject, so a handle of
// the wrong kind must not be attached.
class CGdiObject : public CObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    operator HGDIOBJ() const { return m_hObject; }
    // Callers rely on a null object pointer giving a null handle, as in MFC.
    HGDIOBJ GetSafeHandle() const
    {
        // Reading the pointer back from a volatile local keeps the null test in the program; a
        // compiler may otherwise assume that this is not null and drop the check.
        const CGdiObject* volatile self = this;
        return self ? self->m_hObject : nullptr;
    }
    // Creating methods hand over the result of the Win32 call directly, so a failed creation
    // arrives here as a null handle and has to come back as FALSE. As in MFC, let go of an earlier
    // handle before attaching another.
    BOOL Attach(HGDIOBJ object);
    // Gives up the handle without destroying it, as in MFC; whoever receives it becomes
    // responsible for deleting it.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // By Win32 rules returns the number of bytes stored, or 0 on failure. The typed getters in the
    // derived classes pass the size of their own structure.
    int GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }
    UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
    // Stock objects belong to the system. Win32 allows DeleteObject on them and treats it as
    // harmless, so they can share the path of created objects.
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // A wrapper for a handle the caller does not own, kept per thread (one per handle) so the
    // pointer stays usable after the call, as MFC's temporary objects are.
    static CGdiObject* FromHandle(HGDIOBJ object);

protected:
    bool owned_ = true; // wrappers from FromHandle never delete
    friend class CGdiTemporaries;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor has no result to return, so check the handle afterwards if creation may have
    // failed.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    int GetLogPen(LOGPEN* pen) { return ::GetObject(m_hObject, sizeof(LOGPEN), pen); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
    // Makes a new solid brush from the colour as it is now. The wrapper can therefore own it, but
    // it does not follow a later change of the system colours; create it again then.
    BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    int GetLogBrush(LOGBRUSH* brush) { return ::GetObject(m_hObject, sizeof(LOGBRUSH), brush); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
    // In Win32 a negative height asks for a character height and a positive one for a cell height
    // that includes internal leading, so the sign changes the size of the text.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCTSTR face)
    {
        return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // Size in tenths of a point at 96 dots per inch.
    BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
    // As with MFC, lfHeight is read here in tenths of a point, not in device units: 120 means 12
    // points, which is 120 * 96 / 720 = 16 pixels at 96 dots per inch.
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) { return ::GetObject(m_hObject, sizeof(LOGFONT), font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateBitmapIndirect(LPBITMAP bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
    // The colour format comes from the bitmap selected in dc. A fresh memory DC holds a 1 by 1
    // monochrome bitmap, so pass the window's DC to get a colour bitmap.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Bitmaps from the program's resources come through the window system's resource tables.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCTSTR name);
    int GetBitmap(BITMAP* bitmap) { return ::GetObject(m_hObject, sizeof(BITMAP), bitmap); }
    DWORD SetBitmapBits(DWORD count, const void* bits) { return ::SetBitmapBits(*this, count, bits); }
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const { return ::GetBitmapBits(*this, count, bits); }
    // Reports the size stored by SetBitmapDimensionEx, not the pixel size, and stays at zero if
    // none was set. Use GetBitmap for width and height in pixels.
    CSize GetBitmapDimension() const
    {
        SIZE s{0, 0};
        ::GetBitmapDimensionEx(*this, &s);
        return s;
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

// Regions are areas used for clipping, filling and hit tests. As with rectangles, the right and
// bottom edges passed to the creating calls lie outside the area.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode) { return Attach(::CreatePolygonRgn(points, count, mode)); }
    // The destination must already hold a region, since Win32 replaces its contents and does not
    // create a handle; call CreateRectRgn(0, 0, 0, 0) first if need be. CopyRgn has the same
    // precondition. Source b may be null for RGN_COPY, which reads only a.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
    }
    int CopyRgn(const CRgn* source) { return ::CombineRgn(*this, *source, nullptr, RGN_COPY); }
    BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, *other); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const { return ::RectInRegion(*this, rect); }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
};

// Wraps a device context. Setters return the previous value, as the Win32 calls do, so that
// callers can put it back when they finish. Coordinates are logical unless a method says
// otherwise.
class CDC : public CObject {
public:
    HDC m_hDC = nullptr;
    // The inline methods draw and query through m_hDC; none of them reads this handle.
    HDC m_hAttribDC = nullptr;

    CDC() = default;
    ~CDC() override;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const
    {
        const CDC* volatile self = this;
        return self ? self->m_hDC : nullptr;
    }
    BOOL Attach(HDC dc);
    HDC Detach();
    static CDC* FromHandle(HDC dc);
    // A null dc asks for a memory DC that matches the screen. Select a bitmap into it before
    // drawing, because a new memory DC has just one monochrome pixel.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC();
    // Returns a level to hand to RestoreDC, or 0 on failure. RestoreDC(-1) returns to the latest
    // save; restoring an older level discards the saves made after it.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    CWnd* GetWindow() const;

    // As in MFC, returns the object that was selected before. Keep it and select it back before
    // the new pen is destroyed: Win32 does not delete an object while it is selected in a DC. The
    // brush, font and bitmap overloads follow the same pattern.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Returns the kind of region, not an earlier object. Windows copies the region when clipping
    // to it, so it needs no selecting back and may be deleted at once.
    int SelectObject(CRgn* region) { return SelectClipRgn(region); }
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Returns the old origin, ready to be passed back later. The zeroed p makes the result (0, 0)
    // if the call fails without writing.
    CPoint SetViewportOrg(int x, int y) { POINT p{}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { POINT p{}; ::GetViewportOrgEx(m_hDC, &p); return p; }
    CPoint OffsetViewportOrg(int dx, int dy) { POINT p{}; ::OffsetViewportOrgEx(m_hDC, dx, dy, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { POINT p{}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { POINT p{}; ::GetWindowOrgEx(m_hDC, &p); return p; }
    CPoint OffsetWindowOrg(int dx, int dy) { POINT p{}; ::OffsetWindowOrgEx(m_hDC, dx, dy, &p); return p; }
    // The origin decides where a pattern or hatch begins, which matters when neighbouring areas
    // are to join without a visible seam.
    CPoint SetBrushOrg(int x, int y) { POINT p{}; ::SetBrushOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    // Treats the RECT as two adjacent points, hence the count of 2. In a mapping mode whose y axis
    // points upwards, top can end up greater than bottom, so normalize before using Height or
    // PtInRect.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    // A null region removes the clipping altogether, whereas an empty region clips everything
    // away.
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr); }
    // Combines with the current clipping region according to mode. Win32 accepts a null region
    // here only with RGN_COPY, where it resets the clipping.
    int SelectClipRgn(CRgn* region, int mode)
    {
        return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr, mode);
    }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

    // Gives CLR_INVALID for a point outside the clipping region, so compare with that before using
    // the value as a colour.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }

    // The source may be null for raster operations that read no source, such as PATCOPY or
    // BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key)
    {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, key);
    }
    // With AC_SRC_ALPHA, Win32 expects premultiplied colours: a red of 200 at alpha 128 has to be
    // stored as 200 * 128 / 255, about 100.
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend)
    {
        return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, blend);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int w, int h, COLORREF color)
    {
        // Turns a size into exclusive edges: x 10 with w 5 gives right 15. Draw3dRect below
        // converts the other way, from edges to a size.
        const RECT r{x, y, x + w, y + h};
        FillSolidRect(&r, color);
    }
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
    {
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
    }
    void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
    // Drawn with XOR, so a second call with the same rectangle erases the first. InvertRect can be
    // undone in the same way.
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    // The region and brush are dereferenced, so neither may be null, unlike the brush of FillRect.
    BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *region, *brush, w, h); }
    BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, *region); }
    BOOL InvertRgn(CRgn* region) { return ::InvertRgn(m_hDC, *region); }

    CPoint MoveTo(int x, int y) { POINT p{}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to but not including the end point, then makes that point
    // the new position. MoveTo sets the start.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    CPoint GetCurrentPosition() const { POINT p{}; ::GetCurrentPositionEx(m_hDC, &p); return p; }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
    BOOL DrawState(CPoint p, CSize s, HICON icon, UINT, HBRUSH = nullptr)
    {
        return ::DrawIconEx(m_hDC, p.x, p.y, icon, s.cx, s.cy, 0, nullptr, DI_NORMAL);
    }

    BOOL TextOut(int x, int y, LPCTSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOut(m_hDC, x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT length, LPINT dx)
    {
        return ::ExtTextOut(m_hDC, x, y, options, rect, text, length, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx)
    {
        return ::ExtTextOut(m_hDC, x, y, options, rect, text, text.GetLength(), dx);
    }
    // The rectangle is writable because DT_CALCRECT makes the call measure the text and store the
    // needed size there without drawing.
    int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format) { return ::DrawText(m_hDC, text, length, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format)
    {
        return ::DrawText(m_hDC, text, text.GetLength(), rect, format);
    }
    CSize GetTextExtent(LPCTSTR text, int length) const
    {
        // Starting from zero gives an empty size if measuring fails. The result depends on the
        // font selected at the time, so select the font first.
        SIZE s{0, 0};
        ::GetTextExtentPoint32(m_hDC, text, length, &s);
        return s;
    }
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
    int GetTextFace(int count, LPTSTR face) const { return ::GetTextFace(m_hDC, count, face); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }

protected:
    bool owned_ = true;
    friend class CDCTemporaries;
};

// DCs of a window: BeginPaint/EndPaint, GetDC/ReleaseDC and GetWindowDC/ReleaseDC.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    explicit CPaintDC(HWND hwnd);
    // The derived destructor runs before ~CDC. The handle has to go back through EndPaint at this
    // point, because a DC from BeginPaint is not one to delete.
    ~CPaintDC() override;
    HWND m_hWnd = nullptr;
    struct Paint {
        HDC hdc;
        // Nonzero when the background still has to be erased by the painting code; rcPaint then
        // bounds the area to redraw.
        BOOL fErase;
        RECT rcPaint;
        BOOL fRestore;
        BOOL fIncUpdate;
        BYTE rgbReserved[32];
    } m_ps{};
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    explicit CClientDC(HWND hwnd);
    // Pairs with the GetDC of the constructor; the window handle is kept because ReleaseDC needs
    // it along with the DC.
    ~CClientDC() override;
    HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    explicit CWindowDC(HWND hwnd);
    ~CWindowDC() override;
    HWND m_hWnd = nullptr;
};

// A set of equally sized images addressed by a zero-based index. The drag methods at the end are
// partly static because Windows keeps one drag image at a time, not one per list.
class CImageList : public CObject {
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow)
    {
        return Attach(::ImageList_Create(cx, cy, flags, initial, grow));
    }
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Duplicates the images, so the two lists are independent afterwards. A null source gives
    // FALSE without calling Attach.
    BOOL Create(CImageList* source) { return source && Attach(::ImageList_Duplicate(*source)); }
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    static CImageList* FromHandle(HIMAGELIST list);
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT count) { return ::ImageList_SetImageCount(m_hImageList, count); }
    // Returns the index of the first new image or -1 on failure. The bitmaps are copied, so the
    // caller still owns them; a bitmap wider than cx adds several images.
    int Add(CBitmap* image, CBitmap* mask)
    {
        return ::ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr,
                               mask ? static_cast<HBITMAP>(*mask) : nullptr);
    }
    int Add(CBitmap* image, COLORREF mask)
    {
        return ::ImageList_AddMasked(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, mask);
    }
    // Index -1 tells ImageList_ReplaceIcon to append; Replace passes a real index to the same
    // function.
    int Add(HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, -1, icon); }
    int Replace(int index, HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, index, icon); }
    BOOL Replace(int index, CBitmap* image, CBitmap* mask)
    {
        return ::ImageList_Replace(m_hImageList, index, *image, mask ? static_cast<HBITMAP>(*mask) : nullptr);
    }
    // Later images move down by one, so stored indexes above this one go stale. Index -1 removes
    // every image.
    BOOL Remove(int index) { return ::ImageList_Remove(m_hImageList, index); }
    BOOL Draw(CDC* dc, int index, POINT p, UINT style) { return ::ImageList_Draw(m_hImageList, index, *dc, p.x, p.y, style); }
    BOOL DrawEx(CDC* dc, int index, POINT p, SIZE s, COLORREF bk, COLORREF fg, UINT style)
    {
        return ::ImageList_DrawEx(m_hImageList, index, *dc, p.x, p.y, s.cx, s.cy, bk, fg, style);
    }
    // Creates a new icon that the caller must release with DestroyIcon.
    HICON ExtractIcon(int index) { return ::ImageList_GetIcon(m_hImageList, index, 0); }
    COLORREF SetBkColor(COLORREF c) { return ::ImageList_SetBkColor(m_hImageList, c); }
    COLORREF GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ::ImageList_GetImageInfo(m_hImageList, index, info); }
    BOOL SetIconSize(int cx, int cy) { return ::ImageList_SetIconSize(m_hImageList, cx, cy); }
    // First step of a drag, followed by DragEnter, DragMove for each mouse move, DragLeave and
    // EndDrag. Hide the image with DragShowNolock(FALSE) while the window beneath is redrawn, or
    // remains of it stay on screen.
    BOOL BeginDrag(int index, CPoint hotspot) { return ::ImageList_BeginDrag(m_hImageList, index, hotspot.x, hotspot.y); }
    static BOOL DragEnter(CWnd* lock, CPoint p);
    static BOOL DragMove(CPoint p) { return ::ImageList_DragMove(p.x, p.y); }
    static BOOL DragLeave(CWnd* lock);
    static BOOL DragShowNolock(BOOL show) { return ::ImageList_DragShowNolock(show); }
    static void EndDrag() { ::ImageList_EndDrag(); }

protected:
    bool owned_ = true;
    friend class CImageListTemporaries;
};
