// The single-document structure: frame, document, view, scroll view and the document template.

#include "mfc/DocView.h"

#include "mfc/GdiObjects.h"
#include "win/Controls.h"

#include <algorithm>

// Builds and connects the frame, document and view of a single-document program, and adds
// scrolling views. CSingleDocTemplate::OpenDocumentFile makes the document, then the frame; the
// frame's OnCreate makes the view, which registers with the document named in the CCreateContext.
// Documents and views hold plain pointers to each other, and whichever is destroyed first clears
// the other's. Frames and views delete themselves in PostNcDestroy, while the template deletes its
// document.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A default class is registered only when the caller named none. Win32 accepts a system color
    // index plus one in place of a brush handle.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
            reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    LPCWSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = menuName ? ::LoadMenuW(nullptr, menuName) : nullptr;
    // OnCreate runs inside CreateEx and reads this. It is cleared afterwards because the context
    // may live on the caller's stack, as it does in CreateNewFrame.
    pendingContext_ = context;
    // CW_USEDEFAULT must reach Windows unchanged, so no size is computed from it. Otherwise the
    // corners become a size: left 10 and right 310 give width 300.
    const int width = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    const int height = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    // FWS_ADDTOTITLE is a flag of the framework, not a window style, so it is removed before Win32
    // sees the style.
    const BOOL ok = CreateEx(exStyle, className, windowName, style & ~FWS_ADDTOTITLE, rect.left, rect.top, width, height,
        parent ? parent->m_hWnd : nullptr, menu, context);
    pendingContext_ = nullptr;
    return ok;
}

// One resource id serves for the title string, the menu and the help id. Without a title string
// the title stays empty.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    wchar_t title[256] = L"";
    ::LoadStringW(nullptr, resourceId, title, 256);
    // The menu of the resource id, when the program has one.
    LPCWSTR menu = FindMenuTemplate(MAKEINTRESOURCEW(resourceId)) ? MAKEINTRESOURCEW(resourceId) : nullptr;
    return Create(nullptr, title, style, RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, parent, menu, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CCreateContext* context = pendingContext_ ? pendingContext_ : static_cast<CCreateContext*>(cs->lpCreateParams);
    // Returning -1 from OnCreate makes Windows abandon the window, so a frame whose view cannot be
    // made fails as a whole.
    if (!OnCreateClient(cs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // A context without a view class is not an error; the frame is then created without a view.
    if (context && context->m_pNewViewClass)
        return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // Covers both a failed creation and an object that is not a window; deleting a null pointer
    // does nothing.
    if (!view) {
        delete object;
        return nullptr;
    }
    RECT client{};
    GetClientRect(&client);
    if (!view->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, id, context))
        return nullptr;
    // The first view becomes the active one, and views created later do not take its place.
    if (auto* v = dynamic_cast<CView*>(view); v && !m_pViewActive)
        m_pViewActive = v;
    return view;
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* view, BOOL)
{
    // Passing null clears the active view and leaves the focus where it is.
    m_pViewActive = view;
    if (view)
        view->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Only the window with the first pane id is stretched over the client area.
    if (CWnd* view = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST))) {
        RECT client{};
        GetClientRect(&client);
        view->MoveWindow(&client);
    }
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized frame has no useful client area, so the view keeps its size until the frame is
    // restored.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // -1 means choose here: a visible frame keeps its size and state, a hidden one is shown at its
    // normal size.
    if (cmdShow == -1)
        cmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(cmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (doc)
        for (CView* v : doc->Views())
            if (v->GetParentFrame() == this)
                v->OnInitialUpdate();
    if (makeVisible) {
        CWinApp* app = AfxGetApp();
        // The main frame uses the show command the program was started with; any other frame
        // passes -1. OpenDocumentFile therefore sets m_pMainWnd before it calls this.
        ActivateFrame(app && app->m_pMainWnd == this ? app->m_nCmdShow : -1);
        UpdateWindow();
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The active view first, then its document, then the frame, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (m_pViewActive && m_pViewActive->GetDocument() &&
        m_pViewActive->GetDocument()->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // The qualified call searches only the application's message map and skips any override of
    // OnCmdMsg there.
    if (CWinApp* app = AfxGetApp())
        return app->CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
    return FALSE;
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    // Only closing the main frame empties the document; another frame just destroys its own
    // window.
    if (CDocument* doc = GetActiveDocument(); doc && app && app->m_pMainWnd == this)
        doc->OnCloseDocument();
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
    CWinApp* app = AfxGetApp();
    // Losing the main window ends the program's message loop.
    if (app && app->m_pMainWnd == this)
        ::PostQuitMessage(0);
}

// The last call for the window. The application's pointer is cleared first, and nothing may touch
// the object after the delete, so frames must be created with new.
void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    delete this;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search begins at the parent, so a frame never finds itself. Windows without a permanent
    // object give null and are passed over.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h)))
            return frame;
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    // A frame starts from itself, any other window from its nearest frame; the loop then climbs to
    // the outermost one.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(this));
    if (!frame)
        frame = GetParentFrame();
    while (frame && frame->GetParentFrame())
        frame = frame->GetParentFrame();
    return frame;
}

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views can outlive the document; without this, ~CView would call RemoveView on a deleted
    // object.
    for (CView* v : views_)
        v->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument()
{
    // The same document object is reused for each new document, so an override of DeleteContents
    // has to clear the old data.
    DeleteContents();
    m_bModified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::DeleteContents() {}

void CDocument::AddView(CView* view)
{
    // Adding a view twice leaves one entry, so it gets each update once.
    if (std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Loops over a copy because OnUpdate may add or remove views, which would invalidate the
    // iterators. A null sender updates every view.
    for (CView* v : std::vector<CView*>(views_))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

void CDocument::SetTitle(LPCWSTR title)
{
    m_strTitle = title ? title : L"";
}

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
            reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
    // Keeps the view from painting over sibling windows that overlap it.
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The context comes from CreateView by way of CreateEx; this is where document and view become
    // linked.
    if (auto* context = static_cast<CCreateContext*>(cs->lpCreateParams); context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // Done while the window still has its parents, which GetParentFrame needs; otherwise the frame
    // would go on routing commands to a deleted view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_pViewActive == this)
        frame->m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Views must be created with new, as they are deleted together with their window.
void CView::PostNcDestroy()
{
    delete this;
}

CFrameWnd* CView::GetParentFrame() const
{
    return CWnd::GetParentFrame();
}

void CView::OnInitialUpdate()
{
    // A null sender and no hint make the base OnUpdate repaint the whole view.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

void CView::OnPaint()
{
    // CPaintDC validates the update region when it goes out of scope, so WM_PAINT does not keep
    // returning even if OnDraw draws nothing.
    CPaintDC dc(this);
    OnDraw(&dc);
}

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    mapMode_ = mapMode;
    total_ = total;
    page_ = page;
    line_ = line;
    // Sizes may be set before the window exists; they are then only stored, and OnSize applies
    // them later.
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::UpdateBars()
{
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // The largest position is content minus client size: 1000 wide in a 300 wide window allows 0
    // to 700. The inner max keeps the upper bound at 0 when the content fits, as std::clamp needs.
    position_.x = std::clamp<LONG>(position_.x, 0, std::max<LONG>(0, total_.cx - width));
    position_.y = std::clamp<LONG>(position_.y, 0, std::max<LONG>(0, total_.cy - height));
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    // nMax is the last unit, not the count. With 999 and a page of 300 the bar stops at 999 - 300
    // + 1 = 700, the same limit as the clamp above.
    info.nMax = std::max<LONG>(0, total_.cx - 1);
    info.nPage = static_cast<UINT>(std::max(0, width));
    info.nPos = position_.x;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    info.nMax = std::max<LONG>(0, total_.cy - 1);
    info.nPage = static_cast<UINT>(std::max(0, height));
    info.nPos = position_.y;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    const POINT old = position_;
    position_ = pt;
    // Clamps position_ before the distance is taken, so the window scrolls only by the real
    // movement. From 650, a request for 800 with a limit of 700 moves the content by -50.
    UpdateBars();
    ScrollWindow(old.x - position_.x, old.y - position_.y);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The thumb size and the largest position both depend on the client size.
    UpdateBars();
}

namespace {

// Serves both directions, since the left and right codes equal the up and down ones. The result
// may lie out of range, as with SB_BOTTOM, and ScrollToPosition brings it back.
LONG ScrollTarget(UINT code, UINT pos, LONG current, LONG page, LONG line, LONG total)
{
    switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return total;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<LONG>(pos);
    default: return current;
    }
}

} // namespace

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    RECT client{};
    GetClientRect(&client);
    // With no page size set, nine tenths of the client is used, so some content stays in view:
    // width 400 gives 360 and a line of 36. The minimum of 1 keeps the arrows working in a tiny
    // window.
    const LONG page = page_.cx ? page_.cx : client.right / 10 * 9;
    const LONG line = line_.cx ? line_.cx : std::max<LONG>(1, page / 10);
    ScrollToPosition(POINT{ScrollTarget(code, pos, position_.x, page, line, total_.cx), position_.y});
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    RECT client{};
    GetClientRect(&client);
    // The same defaults as for the horizontal bar, taken from the height.
    const LONG page = page_.cy ? page_.cy : client.bottom / 10 * 9;
    const LONG line = line_.cy ? line_.cy : std::max<LONG>(1, page / 10);
    ScrollToPosition(POINT{position_.x, ScrollTarget(code, pos, position_.y, page, line, total_.cy)});
}

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

// The caller owns the returned document; null means there is no class or it does not make a
// CDocument.
CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    // Lives on the stack and is valid only while LoadFrame runs, so views must take what they need
    // from it during creation.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    context.m_pCurrentFrame = frame;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr; // PostNcDestroy has deleted the frame
    return frame;
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
    CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The destructor of the document also clears the pointers of views that still exist.
    delete m_pOnlyDoc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR, BOOL makeVisible)
{
    // Later calls reset the one document in its existing frame instead of building a new set.
    if (m_pOnlyDoc)
        return m_pOnlyDoc->OnNewDocument() ? m_pOnlyDoc : nullptr;
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    // Runs after the frame exists, so an override can already reach the document's views.
    if (!doc->OnNewDocument()) {
        // The frame goes first, so that its view unregisters from a document that still exists.
        // The frame deletes itself, hence no delete for it here.
        frame->DestroyWindow();
        delete doc;
        return nullptr;
    }
    m_pOnlyDoc = doc;
    CWinApp* app = AfxGetApp();
    // Only the first frame becomes the main window; closing that one ends the program.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}
