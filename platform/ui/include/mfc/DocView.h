/*
 * Links a document to the windows that show it. A document lists its views, each view points back
 * at its document, and a frame tracks one active view. A template holds the three run-time classes
 * and makes a document and a frame from them, while a CCreateContext hands those choices to the
 * window creation calls. The links are plain pointers, so none keeps its target alive, and
 * teardown has to clear them on both sides.
 */
#pragma once
// The single-document structure: CFrameWnd, CDocument, CView and CScrollView, and
// CSingleDocTemplate, which makes the document, the frame and its view from run-time classes.

#include "mfc/WinApp.h"
#include "mfc/Wnd.h"

#include <vector>

class CDocument;
class CView;
class CDocTemplate;

// Every member starts null, so a caller fills in only what it knows and readers must test before
// use.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    // The word "class" declares CFrameWnd here, as it is not among the forward declarations above.
    class CFrameWnd* m_pCurrentFrame = nullptr;
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// Sits in the low 16 bits of the style, which Win32 leaves to the window class, so it combines
// with WS_OVERLAPPEDWINDOW without a clash: 0x00CF0000 | 0x8000 = 0x00CF8000.
constexpr UINT FWS_ADDTOTITLE = 0x00008000;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_FILE_NEW = 0xE100;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
        CCreateContext* context = nullptr);
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
        const RECT& rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, CWnd* parent = nullptr, LPCWSTR menuName = nullptr,
        DWORD exStyle = 0, CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    CView* GetActiveView() const;
    void SetActiveView(CView* view, BOOL notify = TRUE);
    CDocument* GetActiveDocument();
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The default of -1 matches no SW_ constant, so it can't be confused with SW_HIDE, which is 0.
    virtual void ActivateFrame(int cmdShow = -1);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void PostNcDestroy() override;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    // Lets CView reach m_pViewActive directly, so changes to that field need checking there as
    // well as in SetActiveView.
    friend class CView;
    CView* m_pViewActive = nullptr;
    CCreateContext* pendingContext_ = nullptr;
    UINT m_nIDHelp = 0;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNCREATE(CDocument)
public:
    CDocument();
    ~CDocument() override;
    virtual BOOL OnNewDocument();
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    void AddView(CView* view);
    void RemoveView(CView* view);
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    void SetTitle(LPCWSTR title);
    const CString& GetTitle() const { return m_strTitle; }
    BOOL IsModified() const { return m_bModified; }
    // Only stores the flag; no view or title is refreshed. Pass FALSE to mark the document
    // unmodified.
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    // Returns the live list, not a copy. Adding or removing a view while looping over it can
    // invalidate the iterators.
    const std::vector<CView*>& Views() const { return views_; }

    CDocTemplate* m_pDocTemplate = nullptr;
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

private:
    // Destroying this vector destroys no view.
    std::vector<CView*> views_;
};

// Declared dynamic but not dyncreate, so a concrete view class needs its own DECLARE_DYNCREATE
// before a template can create it by run-time class.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    virtual void OnInitialUpdate();
    // UpdateAllViews defaults to hint 0 and a null hintObject, so overrides must cope with both.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    friend class CFrameWnd;
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    SIZE GetTotalSize() const { return total_; }
    // Answers from the cached position_ rather than the scroll bars, so any code that scrolls must
    // keep that field current.
    POINT GetScrollPosition() const { return position_; }
    void ScrollToPosition(POINT pt);

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void UpdateBars();
    int mapMode_ = 1;
    SIZE total_{0, 0};
    SIZE page_{0, 0};
    SIZE line_{0, 0};
    POINT position_{0, 0};
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) = 0;
    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    UINT m_nIDResource;
    // These class pointers have no default value, so the constructor must set them.
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;
    // Default arguments follow the static type of the caller's pointer, so this TRUE must stay
    // equal to the one in CDocTemplate.
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    // One pointer instead of a list: the template can track a single document at a time, and null
    // means none.
    CDocument* m_pOnlyDoc = nullptr;
};
