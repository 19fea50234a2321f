/*
 * Implements MFC-style wrapper classes over the GDI handle functions. A wrapper holds a handle and
 * an owned_ flag that says whether letting go of the handle also destroys the object. Attach takes
 * ownership and Detach gives the handle up undestroyed, while the FromHandle functions return
 * non-owning wrappers kept in per-thread tables. SelectObject and the GetCurrent functions answer
 * through those tables, so the pointers they return belong to a table and not to the caller.
 */
#include "mfc/GdiObjects.h"

#include "gdi/GdiObject.h"


#include <memory>
#include <unordered_map>

// Wrappers handed out by FromHandle for handles nobody wrapped: one per handle and thread, never
// owning. Entries of deleted handles are dropped as the table grows.
template <class Wrapper, class Handle>
class Temporaries {
public:
    // The returned wrapper stays the table's property. It is good on the calling thread until a
    // later call prunes its entry, so it must not be deleted or kept beyond the life of the
    // handle.
    Wrapper* For(Handle handle, void (*attach)(Wrapper&, Handle))
    {
        if (!handle)
            return nullptr;
        auto it = map_.find(handle);
        if (it != map_.end())
            return it->second.get();
        // Checked only on a miss and before the insert, so the entry about to be added cannot be
        // swept away. Wrappers of live handles survive the sweep, so the table may still grow past
        // this size.
        if (map_.size() > 512)
            Prune();
        auto wrapper = std::make_unique<Wrapper>();
        attach(*wrapper, handle);
        return map_.emplace(handle, std::move(wrapper)).first->second.get();
    }

private:
    void Prune()
    {
        // erase already returns the next iterator, which is why the loop header has no increment.
        for (auto it = map_.begin(); it != map_.end();)
            it = vela::ui::FindObject(it->first) ? std::next(it) : map_.erase(it);
    }
    // The wrappers sit behind unique_ptr so that their addresses stay the same when the map
    // rehashes.
    std::unordered_map<Handle, std::unique_ptr<Wrapper>> map_;
};

class CGdiTemporaries {
public:
    template <class T>
    static T* For(HGDIOBJ handle)
    {
        // One table per wrapper type and thread: CPen::FromHandle and CGdiObject::FromHandle
        // return different wrappers for the same handle.
        thread_local Temporaries<T, HGDIOBJ> temporaries;
        return temporaries.For(handle, [](T& w, HGDIOBJ h) {
            w.m_hObject = h;
            // Without ownership, DeleteObject on this wrapper only clears its handle and leaves
            // the GDI object alive.
            w.owned_ = false;
        });
    }
};

class CDCTemporaries {
public:
    static CDC* For(HDC handle)
    {
        thread_local Temporaries<CDC, HDC> temporaries;
        return temporaries.For(handle, [](CDC& w, HDC h) {
            w.m_hDC = w.m_hAttribDC = h;
            w.owned_ = false;
        });
    }
};

class CImageListTemporaries {
public:
    static CImageList* For(HIMAGELIST handle)
    {
        thread_local Temporaries<CImageList, HIMAGELIST> temporaries;
        return temporaries.For(handle, [](CImageList& w, HIMAGELIST h) {
            w.m_hImageList = h;
            w.owned_ = false;
        });
    }
};

// A null handle is refused before anything changes. Callers such as CreatePatternBrush pass
// creation results straight in, so a failed creation returns FALSE and keeps the object held
// before.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // Must come before the assignments below, because it acts on the old handle together with the
    // old owned_ value.
    DeleteObject();
    m_hObject = object;
    owned_ = true;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // A borrowed handle counts as success without being destroyed. The member is cleared even when
    // the real deletion fails.
    const BOOL ok = owned_ ? ::DeleteObject(m_hObject) : TRUE;
    m_hObject = nullptr;
    return ok;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return CGdiTemporaries::For<CGdiObject>(object); }
CPen* CPen::FromHandle(HPEN pen) { return CGdiTemporaries::For<CPen>(pen); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return CGdiTemporaries::For<CBrush>(brush); }
CFont* CFont::FromHandle(HFONT font) { return CGdiTemporaries::For<CFont>(font); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return CGdiTemporaries::For<CBitmap>(bitmap); }
CRgn* CRgn::FromHandle(HRGN region) { return CGdiTemporaries::For<CRgn>(region); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Attach(::CreatePatternBrush(*bitmap)) : FALSE;
}

// The CDC parameter is ignored, since the size conversion assumes 96 dpi. The structure starts
// zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name stays terminated.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC*)
{
    LOGFONT lf{};
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i)
            lf.lfFaceName[i] = face[i];
    return CreatePointFontIndirect(&lf);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC*)
{
    if (!font)
        return FALSE;
    // A copy, so the caller's structure keeps its tenths of a point. For 80 (8 points) the
    // conversion gives (7680 + 360) / 720 = 11, stored as -11; the 360 rounds to nearest, and the
    // negative sign asks for character height instead of cell height.
    LOGFONT lf = *font;
    // lfHeight holds tenths of a point; at 96 dpi a point is 4/3 pixels.
    lf.lfHeight = -((std::abs(lf.lfHeight) * 96 + 360) / 720);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return dc ? Attach(::CreateCompatibleBitmap(*dc, width, height)) : FALSE;
}

BOOL CBitmap::LoadBitmap(LPCTSTR name)
{
    return Attach(static_cast<HBITMAP>(::LoadImage(nullptr, name, IMAGE_BITMAP, 0, 0, 0)));
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // Packs the id as an integer resource name: a pointer value whose bits above the low 16 are
    // zero.
    return LoadBitmap(reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(id & 0xFFFF)));
}

CDC::~CDC()
{
    // The window DC classes detach in their own destructors, which run first, so their handles
    // never reach DeleteDC here.
    if (m_hDC && owned_)
        ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    owned_ = true;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Unlike CGdiObject::DeleteObject, this does not consult owned_, so it also deletes a DC
    // reached through a FromHandle wrapper.
    const BOOL ok = ::DeleteDC(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    return ok;
}

CDC* CDC::FromHandle(HDC dc) { return CDCTemporaries::For(dc); }

CPen* CDC::SelectObject(CPen* pen)
{
    // Returns a borrowed wrapper of the pen that was selected before, so the caller can put it
    // back. A null argument leaves the DC as it was.
    return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, *pen))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, *brush))) : nullptr;
}
CFont* CDC::SelectObject(CFont* font)
{
    return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, *font))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, *bitmap))) : nullptr;
}
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}
CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // As in MFC: through ExtTextOut's opaque rectangle, which leaves the background colour set.
    ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

// The top and left edges stop one pixel short, leaving the top-right and bottom-left corners to
// bottomRight. The other two edges are given as extents of -1 measured back from the outer border.
void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, w - 1, 1, topLeft);
    FillSolidRect(x, y, 1, h - 1, topLeft);
    FillSolidRect(x + w, y, -1, h, bottomRight);
    FillSolidRect(x, y + h, w, -1, bottomRight);
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    DeleteImageList();
    m_hImageList = list;
    owned_ = true;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    const BOOL ok = owned_ ? ::ImageList_Destroy(m_hImageList) : TRUE;
    m_hImageList = nullptr;
    return ok;
}

CImageList* CImageList::FromHandle(HIMAGELIST list) { return CImageListTemporaries::For(list); }

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // The bitmap is a horizontal strip whose height becomes the image height: 64 pixels wide with
    // cx 16 makes room for 4 images. The max keeps a zero cx from dividing by zero.
    if (!Create(cx, bm.bmHeight, ILC_COLOR32 | ILC_MASK, bm.bmWidth / std::max(cx, 1), grow))
        return FALSE;
    // ImageList_AddMasked returns the index of the first new image, or -1 on failure, so index 0
    // is a success.
    return ::ImageList_AddMasked(m_hImageList, bitmap, mask) >= 0;
}
