// Window creation and destruction, the window tree, geometry, text, window longs and properties.

#include "user/State.h"

#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/PaintPages.h"
#include "win/Text.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace vela::ui;

namespace vela::ui {

// The result is four thicknesses, not a rectangle: how far the client area lies inside each edge
// of the window. CreateWindowExW shrinks by them and AdjustWindowRectEx grows by them, so both
// must get their numbers here. For WS_CAPTION, WS_THICKFRAME and WS_VSCROLL without a menu they
// are left 4, top 4 + 23 = 27, right 4 + 17 = 21, bottom 4.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu)
{
    RECT r{0, 0, 0, 0};
    int frame = 0;
    // The first match wins, so a sizable window gets 4 whatever its other border bits say.
    // WS_CAPTION contains the WS_DLGFRAME bit, so a window with a caption but no sizing frame gets
    // 3, not the 1 of WS_BORDER.
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    // The edge comes on top of the frame chosen above, and the client edge wins when both are set:
    // a WS_BORDER control with WS_EX_CLIENTEDGE has 1 + 2 = 3 on each side.
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += 2;
    else if (exStyle & WS_EX_STATICEDGE)
        frame += 1;
    r.left = r.right = r.top = r.bottom = frame;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be present. A test for
    // nonzero would give a caption to a window that merely has a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += CaptionHeight();
    if (hasMenu && !(style & WS_CHILD))
        r.top += 20;
    if (style & WS_VSCROLL)
        r.right += 17;
    if (style & WS_HSCROLL)
        r.bottom += 17;
    return r;
}

int CaptionHeight() { return 23; }

// Builds what the backend is told about a top-level window afresh from the window record on each
// call, so code that changes a style, property, text or rectangle has to call NotifyBackendLocked
// afterwards for the change to get through.
TopLevelInfo TopLevelInfoLocked(const Window& w)
{
    TopLevelInfo info;
    info.hwnd = w.handle;
    info.screenRect = w.rect;
    // Minimising leaves WS_VISIBLE set, so the two bits are read together: a minimised window is
    // reported as minimized and not visible, and a hidden one as neither, whatever its WS_MINIMIZE
    // bit says.
    info.visible = (w.style & WS_VISIBLE) && !(w.style & WS_MINIMIZE) && !w.messageOnly;
    info.captionless = (w.style & WS_CAPTION) != WS_CAPTION;
    info.minimized = (w.style & WS_VISIBLE) && (w.style & WS_MINIMIZE) && !w.messageOnly;
    info.owner = w.owner;
    // Icons set on the window itself come before those of its class, and the big one before the
    // small one. A property holding a null handle counts as absent, so the search goes on.
    for (const wchar_t* prop : {L"#icon-big", L"#icon-small"})
        if (!info.icon)
            if (auto it = w.props.find(prop); it != w.props.end())
                info.icon = static_cast<HICON>(it->second);
    if (!info.icon)
        info.icon = w.cls->icon ? w.cls->icon : w.cls->iconSmall;
    // The class is tested before the owner, since menus, tips and drop-downs can have an owner too
    // and would otherwise be reported as dialogs.
    const std::wstring& cls = w.cls->name;
    if (cls == L"#32768")
        info.kind = WindowKind::Menu;
    else if (_wcsicmp(cls.c_str(), L"tooltips_class32") == 0)
        info.kind = WindowKind::ToolTip;
    else if (_wcsicmp(cls.c_str(), L"ComboLBox") == 0)
        info.kind = WindowKind::DropDown;
    else if (cls == L"#32770" || w.owner)
        info.kind = WindowKind::Dialog;
    // Menus, tips and drop-downs (and the captionless tool windows that serve as such) live only
    // while the pointer works in them: the window manager leaves them alone. Every other window
    // is the window manager's to stack, focus and give back, so that it stays reachable.
    info.popup = info.kind == WindowKind::Menu || info.kind == WindowKind::ToolTip ||
                 info.kind == WindowKind::DropDown ||
                 ((w.style & WS_POPUP) && info.captionless && (w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)));
    info.modal = w.props.count(kPropModal) != 0;
    info.noActivate = w.shownInactive || (w.exStyle & WS_EX_NOACTIVATE);
    info.takesFocus = !(w.exStyle & WS_EX_NOACTIVATE);
    // As a task bar lists windows: tool windows and windows that never take the focus go with the
    // window they serve, unless they ask to be listed.
    info.listed = (w.exStyle & WS_EX_APPWINDOW) || !(w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
    info.fixedSize = !(w.style & WS_THICKFRAME);
    info.maximizable = (w.style & WS_MAXIMIZEBOX) != 0;
    info.maximized = (w.style & WS_MAXIMIZE) != 0;
    // A captionless window that is neither a popup nor maximised counts as full screen when it
    // covers the whole of some monitor. On a monitor of 0,0 to 1920,1080 a window of exactly that
    // size or larger qualifies; one that ends at 1919 does not.
    if (info.captionless && !info.popup && !info.maximized) {
        for (const auto& m : GetBackend().Monitors())
            if (w.rect.left <= m.rect.left && w.rect.top <= m.rect.top && w.rect.right >= m.rect.right &&
                w.rect.bottom >= m.rect.bottom)
                info.fullScreen = true;
    }
    info.title = w.text;
    // A borrowed pointer: the window keeps ownership. ResizeSurfaceLocked assigns a new surface
    // into the same object, so the address outlives a change of size, and SetParent tells the
    // backend the window is gone before it frees the object.
    info.surface = w.surface.get();
    info.layeredKey = (w.exStyle & WS_EX_LAYERED) && (w.layeredFlags & LWA_COLORKEY);
    info.colorKey = w.colorKey;
    return info;
}

// Does nothing for child and message-only windows, so callers can call it after a change without
// checking what kind of window they have.
void NotifyBackendLocked(const Window& w)
{
    if (IsTopLevel(w) && !w.messageOnly) {
        ++GetState().screenGeneration;
        GetBackend().WindowChanged(TopLevelInfoLocked(w));
    }
}

// Keeps the surface as large as the window rectangle. It has to run after w.rect and w.parent are
// set, and it replaces the pixels only when the size differs, so a plain move keeps what was
// painted. After a replacement the window needs painting again, which is left to the caller.
void ResizeSurfaceLocked(Window& w)
{
    if (!IsTopLevel(w) || w.messageOnly)
        return;
    const int width = std::max<LONG>(0, w.rect.right - w.rect.left);
    const int height = std::max<LONG>(0, w.rect.bottom - w.rect.top);
    if (!w.surface)
        w.surface = std::make_unique<Surface>(GetBackend().WindowSurface(width, height));
    else if (w.surface->Width() != width || w.surface->Height() != height) {
        *w.surface = GetBackend().WindowSurface(width, height);
        // The new surface does not contain the caret's inverted pixels. If the caret were still
        // believed to be drawn, rubbing it out by inverting again would paint one instead.
        ForgetCaretPixelsLocked(w.handle);
    }
}

// Clears the shared references to a window that is going away, without sending messages.
// DestroyWindow calls it after WM_DESTROY, whose handler may still have set the focus or the
// capture to the window.
void ForgetWindowLocked(HWND hwnd)
{
    DestroyCaretOfWindowLocked(hwnd);
    auto& s = GetState();
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.mouseOver == hwnd)
        s.mouseOver = nullptr;
    if (s.lastClickWindow == hwnd)
        s.lastClickWindow = nullptr;
}

namespace {

// Follows the chain of owners upwards, so indirect ownership counts: if C is owned by B and B by
// A, then C is owned by A. A window is not its own owner, and the walk ends where an owner is no
// longer in the table.
bool OwnedByLocked(const Window& w, HWND owner)
{
    for (const Window* o = &w; o && o->owner; o = FindWindowLocked(o->owner))
        if (o->owner == owner)
            return true;
    return false;
}

// A shown dialog that a modal loop runs, which w must not cover.
bool ModalAboveLocked(const Window& w, const Window& other)
{
    // Windows the dialog owns are exempt: a message box opened from a modal dialog must be able to
    // come up over it.
    return other.handle != w.handle && (other.style & WS_VISIBLE) && other.props.count(kPropModal) &&
           !OwnedByLocked(w, other.handle);
}

}  // namespace

// Gives the place to insert at, and expects w not to be in the list: callers take it out first.
// The iterator is good only until the list changes, so the insertion has to follow at once. With a
// topmost window T, a modal dialog M and plain windows A and B in the order T, M, A, B, a plain
// window goes between M and A, while a topmost one goes before T.
std::vector<HWND>::iterator TopOfZOrderLocked(std::vector<HWND>& topLevels, const Window& w)
{
    auto it = topLevels.begin();
    if (w.exStyle & WS_EX_TOPMOST)
        return it;
    // The newest modal dialog is the innermost loop's: it goes above the others.
    std::vector<HWND> modals;
    // A window that is itself marked modal collects nothing here, so the walk below stops right
    // after the topmost windows and puts it above the dialogs already running.
    if (!w.props.count(kPropModal))
        for (HWND h : topLevels)
            if (const Window* other = FindWindowLocked(h); other && ModalAboveLocked(w, *other))
                modals.push_back(h);
    // Topmost windows stay above everything; a running modal dialog and what it owns stay above
    // the windows it blocks and any window that comes up on its own meanwhile.
    while (it != topLevels.end()) {
        const Window* sib = FindWindowLocked(*it);
        if (!sib)
            break;
        // What a modal dialog owns is passed over together with it. Otherwise the walk would stop
        // at the dialog's own popup and place w above the dialog.
        const bool modalFamily = std::any_of(modals.begin(), modals.end(),
                                             [&](HWND m) { return sib->handle == m || OwnedByLocked(*sib, m); });
        if (!(sib->exStyle & WS_EX_TOPMOST) && !modalFamily)
            break;
        ++it;
    }
    return it;
}

// Owned windows already above w are left where they are. With O1 and O2 owned by W, the order A,
// W, O1, B, O2 becomes A, O1, O2, W, B, and `moved` receives O2 and then O1. When nothing lies
// below, the list is not touched.
void KeepOwnedAboveLocked(std::vector<HWND>& topLevels, const Window& w, std::vector<HWND>* moved)
{
    auto at = std::find(topLevels.begin(), topLevels.end(), w.handle);
    if (at == topLevels.end())
        return;
    // The windows w owns that lie under it, topmost first, go right above it in that order.
    std::vector<HWND> under;
    for (auto it = at + 1; it != topLevels.end(); ++it)
        if (const Window* o = FindWindowLocked(*it); o && OwnedByLocked(*o, w.handle))
            under.push_back(*it);
    if (under.empty())
        return;
    std::erase_if(topLevels, [&](HWND h) { return std::find(under.begin(), under.end(), h) != under.end(); });
    // Erasing has invalidated the earlier iterator and may have shifted w, so it is looked up
    // again. It is certain to be found, since a window is not in its own list of owned windows.
    at = std::find(topLevels.begin(), topLevels.end(), w.handle);
    topLevels.insert(at, under.begin(), under.end());
    if (moved)
        moved->insert(moved->end(), under.rbegin(), under.rend());
}

// Tries the raise out on a copy of the stacking order, with the same two steps a real raise uses,
// and compares the result with the present order. The real list is not changed. A window that is
// not among the desktop's children gives false.
bool RaiseWouldUncoverLocked(const Window& w)
{
    const Window* desktop = FindWindowLocked(GetState().desktop);
    if (!desktop || std::find(desktop->children.begin(), desktop->children.end(), w.handle) == desktop->children.end())
        return false;
    std::vector<HWND> raised = desktop->children;
    std::erase(raised, w.handle);
    raised.insert(TopOfZOrderLocked(raised, w), w.handle);
    KeepOwnedAboveLocked(raised, w, nullptr);
    // Hidden windows lie anywhere in the order and change nothing on the screen.
    const auto shown = [](std::vector<HWND> order) {
        std::erase_if(order, [](HWND h) {
            const Window* o = FindLiveWindowLocked(h);
            return !o || !(o->style & WS_VISIBLE);
        });
        return order;
    };
    // Only the sequence of shown windows is compared. If w moves from third to first place but the
    // two it passes are hidden, both filtered lists are equal and the answer is false.
    return shown(raised) != shown(desktop->children);
}

// Sorting the places while keeping the handles in the order given is what does the work. For A, B,
// C, D and a topFirst of D, B the places found are 3 and 1, sorted 1 and 3; D goes to 1 and B to
// 3, which gives A, D, C, B. Handles not in topLevels are passed over. The method counts on
// topFirst naming a handle once.
void AdoptStacking(std::vector<HWND>& topLevels, const std::vector<HWND>& topFirst)
{
    std::vector<std::size_t> places;
    std::vector<HWND> order;
    for (HWND h : topFirst)
        if (auto it = std::find(topLevels.begin(), topLevels.end(), h); it != topLevels.end()) {
            places.push_back(static_cast<std::size_t>(it - topLevels.begin()));
            order.push_back(h);
        }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        topLevels[places[i]] = order[i];
}

// Takes over the order the desktop reports. The `stale` test runs with the state lock held, so the
// order cannot change between the test and its use; for the same reason the callback must not take
// that lock itself, as the mutex is not recursive.
void TakeBackendStacking(const std::vector<HWND>& topFirst, const std::function<bool()>& stale)
{
    auto lock = LockState();
    if (stale && stale())
        return;
    Window* desktop = FindWindowLocked(GetState().desktop);
    if (!desktop)
        return;
    const std::vector<HWND> before = desktop->children;
    AdoptStacking(desktop->children, topFirst);
    // The generations move only when the order really changed, so that a report that repeats the
    // known order causes no new search for painting and no new picture of the screen.
    if (desktop->children != before) {
        PaintMayBeDueLocked();
        ++GetState().screenGeneration;
    }
}

void RaiseOnBackendLocked(const std::vector<HWND>& topLevels)
{
    for (HWND h : topLevels)
        if (const Window* w = FindLiveWindowLocked(h); w && (w->style & WS_VISIBLE)) {
            ++GetState().screenGeneration;
            GetBackend().RaiseWindow(h);
        }
}

} // namespace vela::ui

namespace {

// Takes the handle out of the parent's list but leaves w.parent as it was: SetParent overwrites it
// next, and DestroyWindow frees the window. A parent that is already gone is no error.
void RemoveFromParentLocked(Window& w)
{
    PaintMayBeDueLocked();
    if (Window* p = FindWindowLocked(w.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    }
}

void InsertIntoParentLocked(Window& w, Window& parent)
{
    PaintMayBeDueLocked();
    auto& c = parent.children;
    // The list runs topmost first, so a child added at the end lies below the siblings created
    // before it. Top-level windows instead go to the top, as far as topmost windows and modal
    // dialogs let them.
    if (parent.handle != GetState().desktop) {
        c.push_back(w.handle); // children: creation order is tab and z order
        return;
    }
    c.insert(TopOfZOrderLocked(c, w), w.handle);
    KeepOwnedAboveLocked(c, w, nullptr);
}

// Lists a window before its children. For A with children B and C, where B holds D, the result is
// A, B, D, C. DestroyWindow depends on this order: read forwards it reaches parents first, read
// backwards (C, D, B, A) it reaches children first. An unknown handle adds nothing.
void CollectSubtreeLocked(HWND hwnd, std::vector<HWND>& out)
{
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return;
    out.push_back(hwnd);
    for (HWND c : w->children)
        CollectSubtreeLocked(c, out);
}

bool IsOnOwnerThread(const Window& w)
{
    return w.threadId == CurrentThreadIdForUi();
}

// Whether the window and every window above it are shown.
bool CanBeSeenLocked(const Window& w)
{
    for (const Window* cur = &w; cur != nullptr; cur = FindWindowLocked(cur->parent)) {
        if (!(cur->style & WS_VISIBLE) || cur->destroying)
            return false;
        // The walk ends at the top-level window, so the desktop's own style plays no part. A chain
        // that breaks off before reaching one counts as not seen.
        if (IsTopLevel(*cur))
            return true;
    }
    return false;
}

// Shapes that wait for hwnd to be shown, its own and those of the shown windows below it down to
// a hidden one, are made before it can be seen: painting and hit testing never meet a waiting
// shape. Made outside the lock, since making one draws on skin bitmaps.
void MakeShapesBeforeShowing(HWND hwnd)
{
    // The makers are first collected under the lock and then run without it. Each is moved out of
    // its window as it is collected, so a second call, or one made while a shape is being drawn,
    // does not run it again.
    std::vector<std::pair<HWND, std::function<HRGN()>>> makers;
    {
        auto lock = LockState();
        std::vector<HWND> below{hwnd};
        while (!below.empty()) {
            Window* w = FindLiveWindowLocked(below.back());
            below.pop_back();
            if (w == nullptr)
                continue;
            if (w->pendingShape)
                makers.emplace_back(w->handle, std::exchange(w->pendingShape, nullptr));
            // Hidden children are not entered: their shapes go on waiting until they are shown
            // themselves. The window passed in is taken whatever its state, since it is the one
            // about to be shown.
            for (HWND c : w->children)
                if (const Window* child = FindLiveWindowLocked(c); child != nullptr && (child->style & WS_VISIBLE))
                    below.push_back(c);
        }
    }
    for (auto& [window, make] : makers)
        SetWindowRgn(window, make(), FALSE);
}

// A shape still waiting, made now because it is asked for.
void MakeWaitingShape(HWND hwnd)
{
    // The maker is taken under the lock and run after it is released, because SetWindowRgn takes
    // the same lock. With no shape waiting this does nothing.
    std::function<HRGN()> make;
    {
        auto lock = LockState();
        if (Window* w = FindLiveWindowLocked(hwnd))
            make = std::exchange(w->pendingShape, nullptr);
    }
    if (make)
        SetWindowRgn(hwnd, make(), FALSE);
}

} // namespace

// Painting of a child lands in the surface of its top-level window, so the writer comes from
// there. The function returned is empty when either window is unknown or being destroyed, or when
// there is no surface; callers have to test it before calling.
std::function<void()> PaintPagesWriter(HWND hwnd)
{
    auto lock = LockState();
    const Window* w = FindLiveWindowLocked(hwnd);
    const Window* top = w != nullptr ? FindLiveWindowLocked(TopLevelOfLocked(*w)) : nullptr;
    return top != nullptr && top->surface ? top->surface->PagesWriter() : std::function<void()>();
}

// Enters the window into the table hidden, then lets the hook and the window procedure have their
// say in a fixed order: the CBT hook, WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE, WM_MOVE, and showing last. The lock is released around each of them, and since a
// handler may destroy the window, it is found again by its handle afterwards. The result is null
// if it was refused or did not survive.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param)
{
    EnsureStarted();
    auto cls = LookupClass(className);
    if (!cls) {
        SetLastError(1407); // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    HWND handle = nullptr;
    CREATESTRUCTW cs{};
    {
        auto lock = LockState();
        auto& s = GetState();
        // A message-only window is hung under the desktop like a top-level one and told apart by
        // its flag. That flag is what keeps it without a surface and out of enumeration and hit
        // testing.
        const bool messageOnly = parentHandle == HWND_MESSAGE;
        Window* parent = nullptr;
        HWND owner = nullptr;
        if (style & WS_CHILD) {
            parent = FindLiveWindowLocked(parentHandle);
            if (!parent || messageOnly) {
                SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
                return nullptr;
            }
        } else {
            parent = FindWindowLocked(s.desktop);
            if (parentHandle && !messageOnly) {
                Window* o = FindLiveWindowLocked(parentHandle);
                if (!o) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                // The owner is raised to the top-level window that holds the given handle, so a
                // popup created with a button as its parent is owned by the button's frame.
                owner = TopLevelOfLocked(*o);
            }
        }
        auto w = std::make_unique<Window>();
        // Handles count up in steps of 4 (0x10010, 0x10014 and so on) and are not taken back when
        // a window is destroyed, so an old handle does not come to name a newer window.
        w->handle = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 4;
        w->cls = cls;
        w->proc = cls->proc;
        // WS_VISIBLE is held back until creation has succeeded. Otherwise painting or hit testing
        // could meet a window that has not yet handled WM_CREATE.
        w->style = style & ~WS_VISIBLE;
        if (!(style & WS_CHILD) && !(style & WS_POPUP))
            w->style |= WS_CLIPSIBLINGS | WS_CAPTION; // overlapped windows always have a caption
        w->exStyle = exStyle;
        // Tests w->style, not the argument, so that it sees the caption just forced on an
        // overlapped window.
        if ((w->style & WS_CAPTION) == WS_CAPTION || (exStyle & WS_EX_DLGMODALFRAME))
            w->exStyle |= WS_EX_WINDOWEDGE;
        w->parent = parent->handle;
        w->owner = owner;
        w->messageOnly = messageOnly;
        w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
        w->instance = instance;
        // The same argument carries two things: a control id for a child and a menu handle for
        // other windows. GetDlgItem later compares against the id stored here.
        if (style & WS_CHILD)
            w->id = reinterpret_cast<LONG_PTR>(menu);
        else
            w->menu = menu;
        w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
        w->queue = CurrentQueueLocked();
        w->threadId = w->queue->threadId;
        // A default in x replaces y as well, and a default width replaces the height: x =
        // CW_USEDEFAULT with y = 100 gives 48, 48. Child windows get zeros from the tests that
        // follow instead.
        if (!(style & WS_CHILD) && x == CW_USEDEFAULT) {
            x = 48;
            y = 48;
        }
        if (!(style & WS_CHILD) && width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        const RECT in = NonClientInsets(w->style, w->exStyle, w->menu != nullptr);
        // A provisional client rectangle from the standard insets, so that the hook and the
        // messages before WM_NCCALCSIZE find usable geometry. The maxima keep it from turning
        // inside out when the window is smaller than its frame.
        w->client = RECT{in.left, in.top, std::max(in.left, width - in.right), std::max(in.top, height - in.bottom)};
        w->placement.length = sizeof(WINDOWPLACEMENT);
        w->placement.showCmd = SW_SHOWNORMAL;
        w->placement.rcNormalPosition = w->rect;
        handle = w->handle;
        // The reference is taken before the pointer is moved into the table. It refers to the heap
        // object, which stays where it is, whereas `w` is empty after the move.
        Window& ref = *w;
        s.windows[reinterpret_cast<std::uintptr_t>(handle)] = std::move(w);
        InsertIntoParentLocked(ref, *parent);
        ResizeSurfaceLocked(ref);

        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = (style & WS_CHILD) ? parent->handle : owner;
        cs.cy = height;
        cs.cx = width;
        cs.y = y;
        cs.x = x;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
    }

    // The window is already in the table, so a hook can use its handle. A nonzero answer refuses
    // the window, which then goes through the normal DestroyWindow.
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (RunCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(&cbt)) != 0) {
        DestroyWindow(handle);
        return nullptr;
    }

    if (!(style & WS_CHILD) || (style & WS_THICKFRAME)) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{cs.cx, cs.cy};
        mmi.ptMaxTrackSize = POINT{32767, 32767};
        SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(handle);
        // Set after DestroyWindow, which runs hooks and window procedures that could replace the
        // error code.
        SetLastError(1400);
        return nullptr;
    }
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(handle);
        if (!w)
            return nullptr;
        w->created = true;
    }
    // The client rectangle comes from WM_NCCALCSIZE, in the parent's coordinates.
    {
        // With wParam FALSE the message carries a single rectangle: the window's goes in and the
        // client's comes back, both in the parent's coordinates. For a window at 48,48 to 688,528
        // with insets 4, 27, 4 and 4 the answer is 52,75 to 684,524, stored relative to the
        // window's corner as 4,27 to 636,476.
        NCCALCSIZE_PARAMS params{};
        {
            auto lock = LockState();
            Window* w = FindLiveWindowLocked(handle);
            if (!w)
                return nullptr;
            params.rgrc[0] = w->rect;
        }
        SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(handle);
        if (!w)
            return nullptr;
        RECT c = params.rgrc[0];
        w->client = RECT{c.left - w->rect.left, c.top - w->rect.top, std::max(c.left, c.right) - w->rect.left,
            std::max(c.top, c.bottom) - w->rect.top};
    }
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // Read again rather than carried over, because the WM_CREATE handler may have moved or resized
    // the window.
    RECT client{};
    RECT rect{};
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(handle);
        if (!w)
            return nullptr;
        client = w->client;
        rect = w->rect;
    }
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(client.right - client.left, client.bottom - client.top));
    // The position reported is that of the client area in the parent's coordinates, not that of
    // the window's corner.
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(rect.left + client.left, rect.top + client.top));
    if (!IsWindow(handle))
        return nullptr;
    if (style & WS_VISIBLE) {
        if (style & WS_CHILD) {
            // Must come before the lock, which it takes itself, and before WS_VISIBLE is set. A
            // child is then shown by the style bit and an invalidation alone; top-level windows go
            // through ShowWindow, which also deals with activation and stacking.
            MakeShapesBeforeShowing(handle);
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(handle)) {
                w->style |= WS_VISIBLE;
                InvalidateWindowLocked(*w, nullptr, true, true, true);
            }
        } else {
            ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
        }
    }
    // The show above ran window procedures again, so the handle is checked once more before it is
    // handed out.
    return IsWindow(handle) ? handle : nullptr;
}

// Destruction goes in phases: owned windows first, then hiding, marking the whole subtree,
// WM_DESTROY from the top down, removal of timers and posted messages, and WM_NCDESTROY with
// freeing from the bottom up. Only the thread that created the window may do it. Procedures run
// between the phases, so the window is looked up again by handle each time.
BOOL DestroyWindow(HWND hwnd)
{
    std::vector<HWND> owned;
    bool wasVisible = false;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w || w->handle == GetState().desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!IsOnOwnerThread(*w)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that destroys its window again while it is being destroyed ends here and is
        // told it succeeded, so the sequence does not run twice.
        if (w->destroying)
            return TRUE;
        // The handles are copied out because destroying the owned windows removes entries from the
        // table being walked, and because that has to happen without the lock.
        for (auto& [key, other] : GetState().windows)
            if (other->owner == hwnd && !other->destroying && !other->destroyed)
                owned.push_back(other->handle);
        wasVisible = (w->style & WS_VISIBLE) != 0;
    }
    // Asked before anything has been touched, so a refusal leaves the window and those it owns as
    // they were.
    if (RunCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0) != 0)
        return FALSE;
    for (HWND o : owned)
        DestroyWindow(o);
    // Hiding goes through SetWindowPos while the window is still a normal one, so the parent's
    // area is exposed, the capture is dropped and the window gets its usual position messages.
    if (wasVisible)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bool wasActive = false;
    std::vector<HWND> subtree;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        // Destroying the owned windows and hiding ran window procedures, one of which may have
        // completed or begun this very destruction.
        if (!w || w->destroying)
            return TRUE;
        CollectSubtreeLocked(hwnd, subtree);
        // The subtree is marked in one step under the lock. From here on FindLiveWindowLocked
        // gives null for these windows, so they can no longer be shown, enabled or given
        // properties, though their procedures can still be called.
        for (HWND h : subtree)
            if (Window* x = FindWindowLocked(h))
                x->destroying = true;
        wasActive = GetState().active == hwnd;
    }
    if (wasActive)
        ActivateOtherWindow(hwnd);
    // WM_DESTROY goes to the window first and then down to its children.
    for (HWND h : subtree)
        CallProcedure(h, WM_DESTROY, 0, 0);
    {
        auto lock = LockState();
        auto& s = GetState();
        for (HWND h : subtree) {
            // Done after WM_DESTROY, because its handlers may still start timers or post messages.
            // What is removed here would otherwise come due for a handle whose window has been
            // freed.
            ForgetWindowLocked(h);
            if (auto q = FindWindowLocked(h) ? FindWindowLocked(h)->queue : nullptr) {
                auto& t = q->timers;
                t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }), t.end());
                auto& p = q->posted;
                p.erase(std::remove_if(p.begin(), p.end(), [h](const PostedMessage& m) { return m.msg.hwnd == h; }),
                    p.end());
            }
        }
        (void)s;
    }
    // WM_NCDESTROY goes to the children first: they are freed before their parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        HWND h = *it;
        CallProcedure(h, WM_NCDESTROY, 0, 0);
        NotifyDestroyListeners(h);
        // The lock is taken after the procedure and the listeners have run and is released at the
        // end of each pass, so the next WM_NCDESTROY is again sent without it.
        auto lock = LockState();
        auto& s = GetState();
        Window* w = FindWindowLocked(h);
        if (!w)
            continue;
        w->destroyed = true;
        // Done for the window the call was made for and not for those below it: its children lie
        // within its area and share its surface, and owned top-level windows went through a
        // DestroyWindow of their own.
        if (h == hwnd) {
            if (Window* p = FindWindowLocked(w->parent); p && !IsTopLevel(*w) && (w->style & WS_VISIBLE))
                ExposeParentAreaLocked(*p, w->rect);
            if (IsTopLevel(*w)) {
                ++GetState().screenGeneration;
                GetBackend().WindowDestroyed(h);
            }
        }
        RemoveFromParentLocked(*w);
        // A window may have come to be owned by this one after the owned ones were collected.
        // Clearing its owner keeps it from pointing at a freed window.
        for (auto& [key, other] : s.windows)
            if (other->owner == h)
                other->owner = nullptr;
        for (auto& sent : w->queue->incoming)
            if (sent->hwnd == h) {
                // The entry loses its window but stays in the queue, since its sender may be
                // waiting for it to be completed.
                sent->hwnd = nullptr;
            }
        // Frees the Window object, so `w` must not be used after this line.
        s.windows.erase(reinterpret_cast<std::uintptr_t>(h));
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    auto lock = LockState();
    // False from the moment DestroyWindow has marked the window, even though its handle can still
    // be looked up while WM_DESTROY and WM_NCDESTROY are handled.
    return FindLiveWindowLocked(hwnd) != nullptr || (hwnd && hwnd == GetState().desktop);
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    return w && IsVisibleLocked(*w);
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    // Climbs parents only as long as the window has WS_CHILD, so a grandchild counts, but a popup
    // does not count as a child of its owner, nor a window as a child of itself.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = FindWindowLocked(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns whether the window was disabled before the call, not whether the call succeeded; an
// unknown handle also gives FALSE.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled = false;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // No change, so no WM_ENABLE: enabling (`!enable` is false) a window that was not disabled
        // (false) returns here.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!enable) {
            auto& s = GetState();
            // A disabled window loses the keyboard focus and the mouse capture.
            std::vector<HWND> sub;
            // The whole subtree is checked, since the focus or the capture usually sits on a
            // control inside the disabled window rather than on the window itself.
            CollectSubtreeLocked(hwnd, sub);
            for (HWND h : sub) {
                if (s.focus == h)
                    s.focus = nullptr;
                if (s.capture == h)
                    s.capture = nullptr;
            }
        }
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Moves w in its parent's z-order; a top-level window's owned windows that end below it are added
// to `ownedMoved` (lowest first).
void ApplyZOrderLocked(Window& w, HWND after, std::vector<HWND>& ownedMoved)
{
    Window* parent = FindWindowLocked(w.parent);
    if (!parent)
        return;
    auto& c = parent->children;
    const bool top = IsTopLevel(w);
    // The topmost bit must be settled before the place is looked for, because TopOfZOrderLocked
    // reads it from the window.
    if (top && after == HWND_TOPMOST)
        w.exStyle |= WS_EX_TOPMOST;
    else if (top && after == HWND_NOTOPMOST)
        w.exStyle &= ~WS_EX_TOPMOST;
    // Taken out first, so that the places found below are those of the other windows. Moving C
    // behind A in A, B, C searches A, B and gives A, C, B.
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    if (after == HWND_BOTTOM) {
        c.push_back(w.handle);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // Topmost windows and modal dialogs hold back top-level windows only; a child goes
        // straight to the front of its siblings.
        c.insert(top ? TopOfZOrderLocked(c, w) : c.begin(), w.handle);
    } else {
        auto it = std::find(c.begin(), c.end(), after);
        // If `after` is not a sibling, the window goes to the bottom.
        c.insert(it == c.end() ? c.end() : it + 1, w.handle);
    }
    if (top)
        KeepOwnedAboveLocked(c, w, &ownedMoved);
}

} // namespace

// Works in four steps: WM_WINDOWPOSCHANGING may change the request, WM_NCCALCSIZE gives the client
// area, the result is stored in one go under the lock, and WM_WINDOWPOSCHANGED reports it,
// followed by activation or loss of focus. Once the first message has been sent, the fields of
// `wp` count, not the arguments.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w || w->handle == GetState().desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The current place and size are filled in, so that handlers see real numbers and the
        // comparisons further down find no difference. The code below relies on this and does not
        // test SWP_NOMOVE or SWP_NOSIZE again.
        if (flags & SWP_NOMOVE) {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
        // A request to show a shown window or hide a hidden one loses its flag. The later steps
        // test wp.flags, so activating, making shapes and giving up the focus happen on a real
        // change.
        if ((w->style & WS_VISIBLE) && (flags & SWP_SHOWWINDOW))
            wp.flags &= ~SWP_SHOWWINDOW;
        if (!(w->style & WS_VISIBLE) && (flags & SWP_HIDEWINDOW))
            wp.flags &= ~SWP_HIDEWINDOW;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (wp.flags & SWP_SHOWWINDOW)
        MakeShapesBeforeShowing(hwnd);
    // Clamped after the message, because the handler may have written a negative size.
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);

    RECT oldRect{};
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool sizeChanged = false;
    bool moved = false;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return FALSE;
        // Read now and not at the start, since the handler of WM_WINDOWPOSCHANGING may itself have
        // moved the window.
        oldRect = w->rect;
        sizeChanged = (oldRect.right - oldRect.left) != wp.cx || (oldRect.bottom - oldRect.top) != wp.cy;
        moved = oldRect.left != wp.x || oldRect.top != wp.y;
    }
    RECT clientInParent = newRect;
    // The same condition guards the storing below, so when nothing changed clientInParent is left
    // unused and the client area stays as it was. In this form of the message the first rectangle
    // goes in as the new window rectangle and comes back as the client rectangle; the second is
    // the old window rectangle.
    if (sizeChanged || (wp.flags & SWP_FRAMECHANGED) || moved) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.lppos = &wp;
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        clientInParent = params.rgrc[0];
    }
    RECT oldClient{};
    RECT newClient{};
    std::vector<HWND> ownedMoved;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return FALSE;
        oldClient = w->client;
        const bool wasVisible = (w->style & WS_VISIBLE) != 0;
        if (sizeChanged || (wp.flags & SWP_FRAMECHANGED) || moved) {
            w->rect = newRect;
            w->client = RECT{clientInParent.left - newRect.left, clientInParent.top - newRect.top,
                std::max(clientInParent.left, clientInParent.right) - newRect.left,
                std::max(clientInParent.top, clientInParent.bottom) - newRect.top};
        }
        newClient = w->client;
        if (wp.flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
            w->shownInactive = (wp.flags & SWP_NOACTIVATE) != 0;
            PaintMayBeDueLocked();
        }
        if (wp.flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
        // Shown or hidden on its own account: its owner's restore no longer decides.
        if (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
            w->hiddenWithOwner = false;
        if (!(wp.flags & SWP_NOZORDER))
            ApplyZOrderLocked(*w, wp.hwndInsertAfter, ownedMoved);
        // The normal position follows the rectangle only while the window is neither minimised nor
        // maximised. ShowWindow therefore changes those style bits before it calls here, or the
        // maximised rectangle would be kept as the one to restore.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->placement.rcNormalPosition = w->rect;
        const bool visible = (w->style & WS_VISIBLE) != 0;
        if (sizeChanged)
            ResizeSurfaceLocked(*w);
        // A child shares its parent's pixels, so the area it leaves has to be painted again, and
        // after a change of order the area it now covers as well. Top-level windows have surfaces
        // of their own and leave nothing behind in the parent.
        if (!IsTopLevel(*w)) {
            Window* parent = FindWindowLocked(w->parent);
            if (parent && wasVisible && (moved || sizeChanged || !visible))
                ExposeParentAreaLocked(*parent, oldRect);
            if (parent && visible && !(wp.flags & SWP_NOZORDER))
                ExposeParentAreaLocked(*parent, w->rect);
        }
        // SWP_NOREDRAW is honoured for a plain move or show. A new size or frame invalidates the
        // window even so, in the second branch, because the old pixels no longer fit it.
        if (visible && !(wp.flags & SWP_NOREDRAW) &&
            (sizeChanged || moved || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || (!wasVisible)))
            InvalidateWindowLocked(*w, nullptr, true, true, true);
        else if (visible && (sizeChanged || (wp.flags & SWP_FRAMECHANGED)))
            InvalidateWindowLocked(*w, nullptr, true, true, true);
        NotifyBackendLocked(*w);
        if (IsTopLevel(*w) && !(wp.flags & SWP_NOZORDER) && visible) {
            ++GetState().screenGeneration;
            GetBackend().RaiseWindow(hwnd);
        }
        // The owned windows are raised after their owner, lowest first, so they end above it on
        // the backend in the same order as in the list here.
        RaiseOnBackendLocked(ownedMoved);
    }
    WINDOWPOS done = wp;
    done.x = newRect.left;
    done.y = newRect.top;
    // Handlers can use these two flags to see whether the client area itself changed. A move by 10
    // pixels with the same size sets kSwpNoClientSize but not kSwpNoClientMove; a mere change of
    // order sets both.
    if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
        newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
        done.flags |= kSwpNoClientSize;
    if (!moved && newClient.left == oldClient.left && newClient.top == oldClient.top)
        done.flags |= kSwpNoClientMove;
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    // The flag survives only if the window was hidden before, so moving or raising a window that
    // is already shown does not activate it here. The window is looked up again, as the message
    // just sent may have destroyed or disabled it.
    if ((wp.flags & SWP_SHOWWINDOW) && !(wp.flags & SWP_NOACTIVATE)) {
        bool activate = false;
        {
            auto lock = LockState();
            Window* w = FindLiveWindowLocked(hwnd);
            activate = w && IsTopLevel(*w) && !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED);
        }
        if (activate)
            ActivateWindowInternal(hwnd, WA_ACTIVE);
    }
    if (wp.flags & SWP_HIDEWINDOW) {
        bool wasActive = false;
        {
            auto lock = LockState();
            wasActive = GetState().active == hwnd;
            auto& s = GetState();
            std::vector<HWND> sub;
            // Neither the capture nor the focus may stay inside a hidden window, so its children
            // are checked too. When the window was the active one, the focus is not cleared here
            // but left to ActivateOtherWindow below.
            CollectSubtreeLocked(hwnd, sub);
            for (HWND h : sub) {
                if (s.capture == h)
                    s.capture = nullptr;
                if (s.focus == h && !wasActive)
                    s.focus = nullptr;
            }
        }
        if (wasActive)
            ActivateOtherWindow(hwnd);
    }
    return TRUE;
}

// The object behind an HDWP. It lives on the heap from BeginDeferWindowPos until
// EndDeferWindowPos, or until a DeferWindowPos call that fails.
struct DeferList__ {
    std::vector<WINDOWPOS> entries;
};

HDWP BeginDeferWindowPos(int numWindows)
{
    if (numWindows < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new DeferList__;
    // The number is just a hint for the allocation; more windows than announced can be added.
    list->entries.reserve(static_cast<std::size_t>(numWindows));
    return reinterpret_cast<HDWP>(list);
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto* list = reinterpret_cast<DeferList__*>(info);
    if (!list)
        return nullptr;
    if (!IsWindow(hwnd)) {
        delete list; // as on Windows, a failed DeferWindowPos frees the list
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window appears once in the list: a second request for it replaces the first completely,
    // flags included, but keeps its place in the order.
    for (auto& e : list->entries)
        if (e.hwnd == hwnd) {
            e = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
            return info;
        }
    list->entries.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info)
{
    auto* list = reinterpret_cast<DeferList__*>(info);
    if (!list)
        return FALSE;
    BOOL ok = TRUE;
    // The moves are carried out one after another, in the order they were first added, each with
    // its own messages. A failed one does not stop the rest or undo those done; it only makes the
    // result FALSE.
    for (auto& e : list->entries)
        if (!SetWindowPos(e.hwnd, e.hwndInsertAfter, e.x, e.y, e.cx, e.cy, e.flags))
            ok = FALSE;
    delete list;
    return ok;
}

BOOL BringWindowToTop(HWND hwnd)
{
    // This raises without activating: SetWindowPos activates a window only when it brings it from
    // hidden to shown.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call worked. The state needed is
// read once at the start, before any message is sent, and the actual change is made by
// SetWindowPos.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    bool wasVisible = false;
    bool child = false;
    bool minimized = false;
    bool maximized = false;
    bool restoreToMaximized = false;
    RECT normal{};
    RECT work{};
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = !IsTopLevel(*w);
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
        restoreToMaximized = (w->placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
        // A maximised window made an icon comes back maximised.
        if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) {
            // A window that is already minimised falls through both tests and keeps its flag, so
            // minimising it a second time does not lose the memory that it had been maximised.
            if (maximized)
                w->placement.flags |= WPF_RESTORETOMAXIMIZED;
            else if (!minimized)
                w->placement.flags &= ~WPF_RESTORETOMAXIMIZED;
        }
        normal = w->placement.rcNormalPosition;
        const RECT wr = WindowRectOnScreenLocked(*w);
        work = wr;
        const POINT centre{(wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2};
        bool found = false;
        // Picks the work area of the monitor that holds the window's centre; the primary one
        // serves if none does. With monitors at 0 to 1920 and 1920 to 3840, a window from 1800 to
        // 2600 has its centre at 2200 and is maximised on the second. Without monitors, the
        // window's own rectangle remains.
        for (const auto& m : GetBackend().Monitors())
            if (PtInRect(&m.rect, centre) || (!found && m.primary)) {
                work = m.work;
                found = PtInRect(&m.rect, centre);
            }
    }
    if (cmd == SW_HIDE) {
        if (!wasVisible) {
            // Hidden with its owner, it now stays hidden when the owner comes back.
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(hwnd))
                w->hiddenWithOwner = false;
            return FALSE;
        }
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    // Children are not activated, nor are windows shown by a command that says so or that
    // minimises. SW_SHOWMINIMIZED is the exception among the minimising commands and leaves
    // activation to SetWindowPos.
    const bool noActivate = child || cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE ||
                            cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE;
    if (!wasVisible)
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    UINT flags = SWP_SHOWWINDOW | (noActivate ? SWP_NOACTIVATE : 0);
    auto setStyle = [&](DWORD add, DWORD remove) {
        auto lock = LockState();
        if (Window* w = FindLiveWindowLocked(hwnd)) {
            // Saves the rectangle to restore while the window is still in its normal state. Going
            // from maximised to minimised skips this, so the older normal position survives. The
            // lambda takes the lock itself and must be called without it.
            if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
                w->placement.rcNormalPosition = w->rect;
            w->style = (w->style & ~remove) | add;
            PaintMayBeDueLocked();
        }
    };
    // A minimised window's owned windows go with it and come back with it.
    const bool toMinimised =
        cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE;
    const bool fromMinimised = minimized && (cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE || cmd == SW_SHOWNORMAL);
    if (cmd == SW_RESTORE && minimized && restoreToMaximized)
        cmd = SW_SHOWMAXIMIZED;
    switch (cmd) {
    case SW_SHOWMAXIMIZED: {
        // The work area, unless the window says otherwise.
        MINMAXINFO limits{};
        // The window may answer with its own size and position. The position is relative to the
        // work area's corner: with a work area of 0,30 to 1920,1080 the unchanged answer is size
        // 1920 by 1050 at 0,0, which gives the window 0,30 to 1920,1080.
        limits.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        limits.ptMaxPosition = POINT{0, 0};
        limits.ptMaxTrackSize = limits.ptMaxSize;
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const RECT max{work.left + limits.ptMaxPosition.x, work.top + limits.ptMaxPosition.y,
                       work.left + limits.ptMaxPosition.x + limits.ptMaxSize.x,
                       work.top + limits.ptMaxPosition.y + limits.ptMaxSize.y};
        // Has to come before SetWindowPos, which would otherwise record the maximised rectangle as
        // the normal one.
        setStyle(WS_MAXIMIZE, WS_MINIMIZE);
        {
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(hwnd))
                w->placement.flags &= ~WPF_RESTORETOMAXIMIZED;
        }
        SetWindowPos(hwnd, HWND_TOP, max.left, max.top, max.right - max.left, max.bottom - max.top,
                     flags | SWP_FRAMECHANGED);
        RECT client{};
        GetClientRect(hwnd, &client);
        SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom));
        break;
    }
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        setStyle(WS_MINIMIZE, WS_MAXIMIZE);
        // A minimised window keeps its rectangle; only the style bit says that it is an icon. Code
        // that works with rectangles therefore has to test WS_MINIMIZE, as the hit testing below
        // does.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // `normal` was read at the start, before the bits were cleared. A window that is neither
        // minimised nor maximised has nothing to restore and is simply shown by the default case.
        if (minimized || maximized) {
            setStyle(0, WS_MINIMIZE | WS_MAXIMIZE);
            SetWindowPos(hwnd, HWND_TOP, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                flags | SWP_FRAMECHANGED);
            break;
        }
        [[fallthrough]];
    default:
        // Showing a top-level window raises it too. A child keeps its place, since the order of
        // children is also the tab order.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | (child ? SWP_NOZORDER : 0));
        break;
    }
    if (!child && toMinimised && !minimized)
        ShowOwnedPopups(hwnd, FALSE);
    else if (!child && fromMinimised)
        ShowOwnedPopups(hwnd, TRUE);
    return wasVisible;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd)
{
    return ShowWindow(hwnd, cmd);
}

// As on Windows: hiding takes the owned windows that are shown and marks them; showing brings back
// only those, above their owner and in the order they had among themselves, without activating
// them.
BOOL ShowOwnedPopups(HWND hwnd, BOOL show)
{
    std::vector<HWND> owned;
    {
        auto lock = LockState();
        // The desktop's children are in stacking order, hidden ones where they were: the lowest
        // goes up first, so the highest ends on top.
        auto goes = [&](const Window* w) {
            return w && w->owner == hwnd && !w->destroying && !w->destroyed &&
                   (show ? w->hiddenWithOwner : (w->style & WS_VISIBLE) != 0);
        };
        const std::vector<HWND>& stack = FindWindowLocked(GetState().desktop)->children;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (goes(FindWindowLocked(*it)))
                owned.push_back(*it);
    }
    for (HWND h : owned) {
        SendMessageW(h, WM_SHOWWINDOW, show, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        SetWindowPos(h, show ? HWND_TOP : nullptr, 0, 0, 0, 0,
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW | SWP_NOZORDER) | SWP_NOMOVE | SWP_NOSIZE |
                         SWP_NOACTIVATE);
        // Has to follow SetWindowPos, which clears this mark whenever it shows or hides a window.
        // Set earlier, it would be gone, and the window would not come back with its owner.
        if (!show) {
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(h))
                w->hiddenWithOwner = true;
        }
    }
    return TRUE;
}

BOOL CloseWindow(HWND hwnd)
{
    // ShowWindow returns the earlier visibility, so for a window that was hidden the second test
    // decides: an existing window counts as success.
    return ShowWindow(hwnd, SW_MINIMIZE) || IsWindow(hwnd);
}

BOOL OpenIcon(HWND hwnd)
{
    return ShowWindow(hwnd, SW_RESTORE) || IsWindow(hwnd);
}

BOOL FlashWindow(HWND hwnd, BOOL)
{
    return IsWindow(hwnd);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->handle == GetState().desktop ? w->rect : WindowRectOnScreenLocked(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    // The stored client rectangle is relative to the window's corner; callers get it moved to the
    // origin. A stored 4,27 to 636,476 is returned as 0,0 to 632,449.
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOriginOnScreenLocked(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOriginOnScreenLocked(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen, whose origin is 0,0. With client origins at 100,80 and
// 40,50 the offset is 60,30, so the point 5,5 becomes 65,35. The result packs the horizontal
// offset into the low word and the vertical one into the high word, so negative offsets have to be
// read back as signed 16-bit values.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    auto lock = LockState();
    POINT a{0, 0};
    POINT b{0, 0};
    if (from) {
        Window* w = FindWindowLocked(from);
        if (!w)
            return 0;
        a = ClientOriginOnScreenLocked(*w);
    }
    if (to) {
        Window* w = FindWindowLocked(to);
        if (!w)
            return 0;
        b = ClientOriginOnScreenLocked(*w);
    }
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The reverse of what creation does: the rectangle is the client area wanted and is grown to the
// window that holds it. For WS_CAPTION and WS_THICKFRAME without a menu, 0,0 to 300,200 becomes
// -4,-27 to 304,204.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // The same rule as in CreateWindowExW, so that the size computed here matches the caption such
    // a window will get.
    if (!(style & WS_CHILD) && !(style & WS_POPUP))
        style |= WS_CAPTION;
    // Scroll bars are left out of the sum, so a caller that uses WS_VSCROLL or WS_HSCROLL has to
    // add their room itself.
    const RECT in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

namespace {

// Whether the screen point lies on the window, its region and its colour key considered.
bool HitsWindowLocked(const Window& w, POINT screen)
{
    // PtInRect leaves out the right and bottom edges, so windows that touch do not both claim a
    // point. The point is then made relative to the window's corner, the coordinates used by both
    // the region and the surface.
    const RECT r = WindowRectOnScreenLocked(w);
    if (!PtInRect(&r, screen))
        return false;
    const int x = screen.x - r.left;
    const int y = screen.y - r.top;
    if (w.windowRegion && !w.windowRegion->Contains(x, y))
        return false;
    // A pixel in the key colour is a hole, and the point goes on to whatever lies below. The test
    // needs a surface, so it can only apply to top-level windows.
    if ((w.exStyle & WS_EX_LAYERED) && (w.layeredFlags & LWA_COLORKEY) && w.surface && w.surface->Contains(x, y) &&
        ColorRefFromPixel(w.surface->At(x, y)) == (w.colorKey & 0xFFFFFF))
        return false;
    return true;
}

HWND ChildFromPointLocked(const Window& parent, POINT screen, UINT flags, const std::vector<HWND>* skip = nullptr)
{
    // The list is topmost first, so the first window that passes the filters is the one in front.
    // Only direct children are looked at; DeepestFromPointLocked repeats the search level by
    // level.
    for (HWND h : parent.children) {
        const Window* c = FindWindowLocked(h);
        if (!c || c->messageOnly || c->destroying)
            continue;
        if (skip && std::find(skip->begin(), skip->end(), h) != skip->end())
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        // A minimised top-level window is an icon, not the rectangle it keeps for its restore.
        if ((flags & CWP_SKIPINVISIBLE) && (c->style & WS_MINIMIZE) && IsTopLevel(*c))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        // A layered window that is also transparent lets the mouse through, as a drag image does.
        if ((c->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        if (HitsWindowLocked(*c, screen))
            return h;
    }
    return nullptr;
}

} // namespace

namespace vela::ui {

// The deepest visible window under a screen point; disabled children pass the point to their
// parent, as on Windows.
HWND WindowFromPointLocked(POINT screen, const std::vector<HWND>* skip)
{
    Window* desktop = FindWindowLocked(GetState().desktop);
    // Disabled windows are not skipped at this level, so a disabled top-level window still takes
    // the point instead of letting it through to the window behind it.
    HWND top = ChildFromPointLocked(*desktop, screen, CWP_SKIPINVISIBLE, skip);
    return top ? DeepestFromPointLocked(top, screen, skip) : nullptr;
}

HWND WindowFromPointInLocked(HWND topLevel, POINT screen)
{
    const Window* w = FindLiveWindowLocked(topLevel);
    // Puts the one window through the same tests that ChildFromPointLocked applies to top-level
    // windows, but leaves out whatever is stacked above it.
    if (!w || !IsTopLevel(*w) || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) ||
        (w->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT) ||
        !HitsWindowLocked(*w, screen))
        return nullptr;
    return DeepestFromPointLocked(topLevel, screen, nullptr);
}

HWND DeepestFromPointLocked(HWND top, POINT screen, const std::vector<HWND>* skip)
{
    Window* cur = FindWindowLocked(top);
    while (cur) {
        // Goes down one level per pass. A point on the border or caption of `cur` lies outside its
        // client area, so the search ends there and that window is the answer. The starting window
        // is not tested itself: the caller must already have found it under the point.
        POINT o = ClientOriginOnScreenLocked(*cur);
        RECT client{o.x, o.y, o.x + cur->client.right - cur->client.left, o.y + cur->client.bottom - cur->client.top};
        if (!PtInRect(&client, screen))
            break;
        HWND next =
            ChildFromPointLocked(*cur, screen, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT, skip);
        if (!next)
            break;
        cur = FindWindowLocked(next);
    }
    return cur ? cur->handle : nullptr;
}

} // namespace vela::ui

HWND WindowFromPoint(POINT point)
{
    EnsureStarted();
    auto lock = LockState();
    return WindowFromPointLocked(point);
}

// There are three outcomes: null when the point is outside the parent's client area, the parent
// itself when no child takes it, and otherwise the frontmost direct child. The point is in the
// parent's client coordinates.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    auto lock = LockState();
    Window* p = FindWindowLocked(parent);
    if (!p)
        return nullptr;
    POINT o = ClientOriginOnScreenLocked(*p);
    POINT screen{point.x + o.x, point.y + o.y};
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&client, point))
        return nullptr;
    HWND c = ChildFromPointLocked(*p, screen, flags);
    return c ? c : parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

HWND GetDesktopWindow()
{
    EnsureStarted();
    return GetState().desktop;
}

// The commands that do not depend on siblings are answered first; the others need the parent's
// list, so the desktop, which has no parent in the table, gives null for them.
HWND GetWindow(HWND hwnd, UINT cmd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The first window from index on, stepping by step, that enumeration lists (message-only
    // windows are not); it learns where it stands for the next step. nullptr past either end.
    auto scan = [](const std::vector<HWND>& list, std::ptrdiff_t index, std::ptrdiff_t step) -> HWND {
        // The index is signed so that stepping back from the first entry gives -1 and ends the
        // loop instead of wrapping round.
        for (; index >= 0 && index < static_cast<std::ptrdiff_t>(list.size()); index += step) {
            Window* c = FindWindowLocked(list[static_cast<std::size_t>(index)]);
            if (c && !c->messageOnly) {
                c->siblingHint = static_cast<std::size_t>(index);
                return c->handle;
            }
        }
        return nullptr;
    };
    switch (cmd) {
    case GW_CHILD:
        return scan(w->children, 0, 1);
    case GW_OWNER:
        return w->owner;
    case GW_ENABLEDPOPUP: {
        for (auto& [key, o] : GetState().windows)
            if (o->owner == hwnd && !o->destroyed && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return o->handle;
        return nullptr;
    }
    default: break;
    }
    Window* parent = FindWindowLocked(w->parent);
    if (!parent)
        return nullptr;
    const auto& list = parent->children;
    switch (cmd) {
    case GW_HWNDFIRST: return scan(list, 0, 1);
    case GW_HWNDLAST: return scan(list, static_cast<std::ptrdiff_t>(list.size()) - 1, -1);
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        // The hint is trusted only if the list still holds this very window at that place;
        // otherwise the list is searched. Since scan leaves a fresh hint in the window it returns,
        // a walk over 1000 siblings compares one entry per step instead of searching from the
        // start each time.
        std::size_t at = w->siblingHint;
        if (at >= list.size() || list[at] != hwnd) {
            const auto it = std::find(list.begin(), list.end(), hwnd);
            if (it == list.end())
                return nullptr;
            at = static_cast<std::size_t>(it - list.begin());
            w->siblingHint = at;
        }
        const std::ptrdiff_t step = cmd == GW_HWNDNEXT ? 1 : -1;
        return scan(list, static_cast<std::ptrdiff_t>(at) + step, step);
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetParent(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return nullptr;
    // An overlapped window, with neither WS_CHILD nor WS_POPUP, gives null even when it has an
    // owner; GetWindow with GW_OWNER reports that one.
    if (w->style & WS_CHILD)
        return w->parent;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || hwnd == GetState().desktop)
        return nullptr;
    switch (flags) {
    // Unlike GetParent this takes no account of the style: a top-level window gives the desktop,
    // and an owner is not reported.
    case GA_PARENT: return w->parent;
    case GA_ROOT: return TopLevelOfLocked(*w);
    case GA_ROOTOWNER: {
        // Climbs first through the parents to the top-level window and then along its owners, so a
        // control in a dialog leads to the window at the start of the chain of owners.
        Window* top = FindWindowLocked(TopLevelOfLocked(*w));
        while (top && top->owner)
            top = FindWindowLocked(top->owner);
        return top ? top->handle : nullptr;
    }
    default: return nullptr;
    }
}

// Moves a window to another place in the tree, which may turn a top-level window into a child or
// the reverse. A null parent means the desktop. The previous parent is returned, and null on
// failure.
HWND SetParent(HWND child, HWND newParent)
{
    // A shown window put under a shown parent can be seen at once.
    bool shown = false;
    {
        auto lock = LockState();
        const Window* w = FindLiveWindowLocked(child);
        shown = w != nullptr && (w->style & WS_VISIBLE);
    }
    if (shown)
        MakeShapesBeforeShowing(child);
    HWND old = nullptr;
    {
        auto lock = LockState();
        auto& s = GetState();
        Window* w = FindLiveWindowLocked(child);
        Window* p = newParent ? FindLiveWindowLocked(newParent) : FindWindowLocked(s.desktop);
        if (!w || !p || child == newParent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Refuses to put a window under one of its own descendants. The parent links would then
        // form a ring, and the walks up the tree in this code would not end.
        for (Window* a = p; a; a = FindWindowLocked(a->parent))
            if (a->handle == child) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        old = w->parent;
        const bool wasTop = IsTopLevel(*w);
        // Has to happen while the window is still in its old place, where its rectangle is in the
        // old parent's coordinates.
        if (Window* op = FindWindowLocked(old); op && (w->style & WS_VISIBLE) && !wasTop)
            ExposeParentAreaLocked(*op, w->rect);
        RemoveFromParentLocked(*w);
        w->parent = p->handle;
        // As a child the window draws into its new top-level window, so its own surface goes. The
        // backend is told first, because it was given a pointer to that surface.
        if (wasTop && !IsTopLevel(*w)) {
            ++GetState().screenGeneration;
            GetBackend().WindowDestroyed(child);
            w->surface.reset();
            ForgetCaretPixelsLocked(child);
        }
        InsertIntoParentLocked(*w, *p);
        // This makes a surface for a child that has become a top-level window and does nothing for
        // a window that is now a child.
        ResizeSurfaceLocked(*w);
        if (w->style & WS_VISIBLE)
            InvalidateWindowLocked(*w, nullptr, true, true, true);
        NotifyBackendLocked(*w);
    }
    return old == GetState().desktop ? GetState().desktop : old;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only, in their order in the list, so if two share an id the one
    // nearer the top is found.
    for (HWND h : w->children) {
        Window* c = FindWindowLocked(h);
        if (c && !c->destroying && static_cast<int>(c->id) == id)
            return h;
    }
    SetLastError(1421); // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

namespace {

bool NameMatches(const Window& w, LPCWSTR className, LPCWSTR windowName)
{
    // A null class name or window name matches everything. A class can be given by name, compared
    // without regard to case, or as an atom packed into the pointer, which must not be read as a
    // string. The window text has to match exactly.
    if (className) {
        if (IS_INTRESOURCE(className)) {
            if (w.cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className)))
                return false;
        } else {
            std::wstring a = w.cls->name;
            std::wstring b = className;
            if (a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); }))
                return false;
        }
    }
    return !windowName || w.text == windowName;
}

// Enumeration works on a copy because the callbacks run without the lock and may create, destroy
// or restack windows. A handle in the copy can therefore be out of date by the time it is used.
std::vector<HWND> ChildrenSnapshot(HWND parent)
{
    auto lock = LockState();
    std::vector<HWND> v;
    if (Window* p = FindWindowLocked(parent))
        for (HWND h : p->children) {
            Window* c = FindWindowLocked(h);
            if (c && !c->messageOnly && !c->destroying)
                v.push_back(h);
        }
    return v;
}

} // namespace

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    EnsureStarted();
    auto list = ChildrenSnapshot(parent ? parent : GetState().desktop);
    auto it = list.begin();
    // The search resumes behind childAfter, which lets a caller go through all matches by passing
    // the last result back in. If childAfter is not a listed direct child, there is nothing to
    // resume from and the result is null.
    if (childAfter) {
        it = std::find(list.begin(), list.end(), childAfter);
        if (it == list.end())
            return nullptr;
        ++it;
    }
    // Taken only now, because ChildrenSnapshot takes the same lock. Names are compared with the
    // stored text and no WM_GETTEXT is sent, so no window procedure runs while it is held.
    auto lock = LockState();
    for (; it != list.end(); ++it)
        if (Window* w = FindWindowLocked(*it); w && NameMatches(*w, className, windowName))
            return *it;
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    EnsureStarted();
    if (!proc)
        return FALSE;
    // Checked just before its turn, since an earlier callback may have destroyed the window.
    for (HWND h : ChildrenSnapshot(GetState().desktop))
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

namespace {

bool EnumChildrenDeep(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    for (HWND h : ChildrenSnapshot(parent)) {
        if (!IsWindow(h))
            continue;
        if (!proc(h, param))
            return false;
        // A window is reported before its children. If the callback destroyed it, the snapshot of
        // its children is empty and the walk goes on with the next sibling. A false answer at any
        // depth ends the whole enumeration.
        if (!EnumChildrenDeep(h, proc, param))
            return false;
    }
    return true;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    return EnumChildrenDeep(parent ? parent : GetDesktopWindow(), proc, param) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param)
{
    EnsureStarted();
    std::vector<HWND> mine;
    {
        auto lock = LockState();
        for (HWND h : FindWindowLocked(GetState().desktop)->children)
            if (Window* w = FindWindowLocked(h); w && w->threadId == threadId && !w->messageOnly)
                mine.push_back(h);
    }
    for (HWND h : mine)
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->threadId;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    // Emptied first, so the caller holds a valid string even when the window is unknown or does
    // not answer the message.
    text[0] = 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

namespace {

LONG_PTR GetLongLocked(Window& w, int index, bool& ok)
{
    ok = true;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w.instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
    case GWLP_ID: return w.id;
    case GWL_STYLE: return static_cast<LONG>(w.style);
    case GWL_EXSTYLE: return static_cast<LONG>(w.exStyle);
    case GWLP_USERDATA: return w.userData;
    default:
        // An index from 0 up is a byte offset into the window's extra bytes. A pointer-sized value
        // is read if it fits, otherwise a 32-bit one. With 8-byte LONG_PTR, 4-byte LONG and 12
        // extra bytes, index 0 reads 8 bytes, index 8 reads 4, and index 10 fails.
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w.extra.size()) {
            LONG_PTR v = 0;
            std::memcpy(&v, w.extra.data() + index, sizeof v);
            return v;
        }
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w.extra.size()) {
            LONG v = 0;
            std::memcpy(&v, w.extra.data() + index, sizeof v);
            return v;
        }
        ok = false;
        return 0;
    }
}

// Returns the previous value. Most values are written at once under the lock, but styles are only
// noted there, because WM_STYLECHANGING has to be sent without the lock and may change the new
// style before it is stored.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, std::size_t width)
{
    LONG_PTR old = 0;
    DWORD oldStyle = 0;
    DWORD newStyle = 0;
    bool styleChange = false;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        bool ok = false;
        old = GetLongLocked(*w, index, ok);
        if (!ok) {
            SetLastError(1413);
            return 0;
        }
        switch (index) {
        case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_HWNDPARENT:
            // The owner can be replaced only for windows without WS_CHILD. For a child the call
            // changes nothing and returns the parent; SetParent is the way to move it.
            if (!(w->style & WS_CHILD))
                w->owner = reinterpret_cast<HWND>(value);
            break;
        case GWLP_ID: w->id = value; break;
        case GWLP_USERDATA: w->userData = value; break;
        case GWL_STYLE:
        case GWL_EXSTYLE:
            styleChange = true;
            oldStyle = static_cast<DWORD>(old);
            newStyle = static_cast<DWORD>(value);
            break;
        default: std::memcpy(w->extra.data() + index, &value, width); break;
        }
    }
    if (styleChange) {
        {
            struct { DWORD styleOld; DWORD styleNew; } ss{oldStyle, newStyle};
            SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
            // Setting the bit this way shows the window without passing through SetWindowPos, so
            // the waiting shapes have to be made here. The style the handler left is tested, not
            // the one asked for.
            if (index == GWL_STYLE && !(oldStyle & WS_VISIBLE) && (ss.styleNew & WS_VISIBLE))
                MakeShapesBeforeShowing(hwnd);
            {
                auto lock = LockState();
                Window* w = FindLiveWindowLocked(hwnd);
                if (!w)
                    return old;
                if (index == GWL_STYLE) {
                    // WS_VISIBLE changes by SetWindowLong take effect without messages, as on Windows.
                    w->style = ss.styleNew;
                    PaintMayBeDueLocked();
                } else {
                    w->exStyle = ss.styleNew;
                }
                NotifyBackendLocked(*w);
            }
            SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        }
    }
    // An old value of 0 looks like a failure; the cleared error code lets a caller tell the two
    // apart.
    SetLastError(0);
    return old;
}

} // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool ok = false;
    LONG_PTR v = GetLongLocked(*w, index, ok);
    if (!ok)
        SetLastError(1413);
    return v;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    // Styles and user-defined extra bytes are 32-bit; everything else keeps its full width.
    return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w || !name)
        return FALSE;
    // An integer name becomes a string key, so the number 5 and the string "#5" name the same
    // property. GetPropW and RemovePropW build the key in the same way and must stay in step with
    // this. An existing value is replaced.
    std::wstring key = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    w->props[key] = data;
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !name)
        return nullptr;
    std::wstring key = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    auto it = w->props.find(key);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
    auto lock = LockState();
    // Unlike SetPropW, this and GetPropW also accept a window that is being destroyed, so handlers
    // of WM_DESTROY and WM_NCDESTROY can still fetch and clear what they attached.
    Window* w = FindWindowLocked(hwnd);
    if (!w || !name)
        return nullptr;
    std::wstring key = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    auto it = w->props.find(key);
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !placement)
        return FALSE;
    *placement = w->placement;
    placement->length = sizeof(WINDOWPLACEMENT);
    // The command is worked out from the present style rather than taken from the stored
    // placement, and WS_MINIMIZE is tested first. The normal position is likewise taken from the
    // rectangle while the window is in its normal state.
    placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                         : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        placement->rcNormalPosition = w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement || !IsWindow(hwnd))
        return FALSE;
    const RECT r = placement->rcNormalPosition;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return FALSE;
        w->placement.flags = placement->flags;
        w->placement.ptMinPosition = placement->ptMinPosition;
        w->placement.ptMaxPosition = placement->ptMaxPosition;
        w->placement.rcNormalPosition = r;
    }
    switch (placement->showCmd) {
    case SW_SHOWMAXIMIZED:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_HIDE:
        ShowWindow(hwnd, static_cast<int>(placement->showCmd));
        // The normal place given, not the one the window had when it was maximised or minimised.
        if (placement->showCmd != SW_HIDE && r.right > r.left && r.bottom > r.top) {
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(hwnd))
                w->placement.rcNormalPosition = r;
        }
        break;
    default:
        if (IsIconic(hwnd) || IsZoomed(hwnd)) {
            auto lock = LockState();
            // The bits are cleared before the move, so SetWindowPos records the new rectangle as
            // the normal position and the ShowWindow that follows takes its plain path instead of
            // restoring once more.
            if (Window* w = FindLiveWindowLocked(hwnd))
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        }
        // The window is placed before it is shown, so it does not appear at its old position
        // first.
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ShowWindow(hwnd, static_cast<int>(placement->showCmd));
        break;
    }
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cut to the 24 colour bits, the form in which hit testing compares the key with a pixel.
    w->colorKey = key & 0xFFFFFF;
    w->alpha = alpha;
    w->layeredFlags = flags;
    NotifyBackendLocked(*w);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return FALSE;
    if (key)
        *key = w->colorKey;
    if (alpha)
        *alpha = w->alpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

// The region is copied into the window, and on success its handle is deleted, so the caller must
// not use it again. When the call returns 0 the handle still belongs to the caller. A null region
// gives the window back its full rectangle.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    const Region* r = region ? RegionFromHandle(region) : nullptr;
    if (region && !r)
        return 0;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return 0;
        // An explicit region, or its removal, replaces a shape that was still waiting; otherwise
        // that one would overwrite it when the window is shown.
        w->pendingShape = nullptr;
        if (r)
            w->windowRegion = *r;
        else
            w->windowRegion.reset();
        // A child's new shape may uncover parts of its parent, so that area is exposed whatever
        // `redraw` says; the argument governs only the window itself.
        if (Window* p = FindWindowLocked(w->parent); p && !IsTopLevel(*w) && (w->style & WS_VISIBLE))
            ExposeParentAreaLocked(*p, w->rect);
        if (redraw && (w->style & WS_VISIBLE))
            InvalidateWindowLocked(*w, nullptr, true, true, true);
        NotifyBackendLocked(*w);
    }
    // The system owns the region from now on.
    if (region)
        DeleteObject(region);
    return 1;
}

int SetWindowRgnWhenShown(HWND hwnd, std::function<HRGN()> make)
{
    if (!make)
        return 0;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return 0;
        // While the window or something above it is hidden, only the recipe is kept, and the old
        // region is dropped because it is to be replaced. A window that can already be seen gets
        // its shape at once, made after the lock is released.
        if (!CanBeSeenLocked(*w)) {
            w->windowRegion.reset();
            w->pendingShape = std::move(make);
            NotifyBackendLocked(*w);
            return 1;
        }
    }
    return SetWindowRgn(hwnd, make(), TRUE);
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    // A waiting shape is made first, so the caller gets the region the window will have, not the
    // answer for a window without one. It comes before the lock because it takes the lock itself.
    MakeWaitingShape(hwnd);
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    Region* out = region ? MutableRegionFromHandle(region) : nullptr;
    if (!w || !out || !w->windowRegion)
        return 0; // ERROR
    *out = *w->windowRegion;
    return out->Complexity();
}
