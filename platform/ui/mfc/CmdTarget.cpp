// Run-time classes, CCmdTarget's message-map search and command routing, CCmdUI and CMenu.

#include "mfc/Wnd.h"
#include "mfc/OleControl.h"

#include "mfc/GdiObjects.h"
#include "win/Controls.h"

#include <map>
#include <memory>
#include <mutex>

// Finds handlers by walking message maps, answers run-time class queries, and wraps Win32 menus in
// CMenu objects. Messages go through DispatchMapMessage, commands and notifications through
// OnCmdMsg; both scan a class's own entries, then its base maps, until a handler returns true.
// CCmdUI::DoUpdate sends itself along the OnCmdMsg route so that a handler can enable, check or
// retitle the menu item or control it stands for. Menu wrappers sit in two maps under one mutex,
// one for attached menus and one for wrappers FromHandle makes on demand.
CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at this class, so a class counts as derived from itself; a null base matches
    // nothing and gives FALSE.
    for (const CRuntimeClass* c = this; c; c = c->BaseClass())
        if (c == base)
            return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC_ROOT(CCmdTarget)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    // The search loops stop at a null pfn, so every entry table must end with a row like this one.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    // The null base getter marks the root of the chain and ends the outer search loop.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

bool CodeMatches(const AFX_MSGMAP_ENTRY& e, UINT message, int code)
{
    // Notification codes are often negative and may be stored as 16 or 32 bits, so only the low
    // words are compared: -2 matches both 0xFFFE and 0xFFFFFFFE.
    if (message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY)
        return LOWORD(e.nCode) == LOWORD(static_cast<UINT>(code));
    return e.nCode == static_cast<UINT>(code);
}

} // namespace

// A handler that returns false declines the message, and the search goes on to later entries and
// base maps. The result is written only when TRUE is returned.
BOOL CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT id, LRESULT* result)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // Registered messages get their number at run time, so the entry points to a variable
            // that is read at each dispatch.
            const bool match = e->nMessage == AFX_REGISTERED_MESSAGE ? (e->pRegistered && *e->pRegistered == message)
                                                                      : e->nMessage == message;
            // Entries with a code or an id are left to OnCmdMsg, which matches on those fields.
            if (!match || e->nCode != 0 || e->nID != 0)
                continue;
            AfxMsgCall call{message, wParam, lParam, id, nullptr, 0};
            if (e->pfn(this, call)) {
                if (result)
                    *result = call.result;
                return TRUE;
            }
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (code == CN_EVENT)
        return OnEvent(id, static_cast<AFX_EVENT*>(extra), handlerInfo);
    UINT message = WM_COMMAND;
    int matchCode = code;
    // A notification arrives packed, with WM_NOTIFY in the high word and its code in the low word:
    // 0x004EFFFE becomes message WM_NOTIFY with code -2. The cast through short restores the sign.
    if (HIWORD(static_cast<UINT>(code)) == WM_NOTIFY && code != CN_UPDATE_COMMAND_UI && code != CN_EVENT) {
        message = WM_NOTIFY;
        matchCode = static_cast<int>(static_cast<short>(LOWORD(static_cast<UINT>(code))));
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // The id range is inclusive, so an entry for 100 to 110 takes both 100 and 110.
            if (e->nMessage != message || !CodeMatches(*e, message, matchCode) || id < e->nID || id > e->nLastID)
                continue;
            // With handlerInfo the call is only a question: it names the target that would handle
            // the command and does not run the handler. DoUpdate relies on this.
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            AfxMsgCall call{message, 0, 0, id, extra, 0};
            if (e->pfn(this, call))
                return TRUE;
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // The focus is moved on before the control is disabled, since a disabled window gets no
        // keyboard input and the user would be stuck there.
        if (!on && ::GetFocus() == m_pOther->m_hWnd) {
            CWnd* parent = m_pOther->GetParent();
            if (parent)
                parent->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(on);
    }
    // Tells DoUpdate that a handler has decided the state, so its default must not overwrite it.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR text)
{
    if (m_pMenu) {
        // ModifyMenu replaces the state along with the text, so the grayed, disabled and checked
        // bits are read first and passed back.
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
            m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

// Returns whether an update handler ran; the enabling by default below does not count as handled.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Without an update handler, the item is enabled exactly when some target would handle its
        // command.
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
    }
    return handled;
}

namespace {

std::mutex menuMapLock;
// Owns the wrappers made by FromHandle; callers must not delete them.
std::map<HMENU, std::unique_ptr<CMenu>>& TempMenus() // guarded by menuMapLock
{
    static std::map<HMENU, std::unique_ptr<CMenu>> menus;
    return menus;
}
// Holds plain pointers without ownership: Attach adds an entry and Detach removes it.
std::map<HMENU, CMenu*>& PermanentMenus() // guarded by menuMapLock
{
    static std::map<HMENU, CMenu*> menus;
    return menus;
}

} // namespace

// The wrapper owns its menu; call Detach first if the handle must outlive the object.
CMenu::~CMenu()
{
    if (m_hMenu) {
        HMENU h = Detach();
        ::DestroyMenu(h);
    }
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    std::lock_guard guard(menuMapLock);
    // An attached wrapper takes precedence, so callers get the very object that owns the menu.
    auto p = PermanentMenus().find(menu);
    if (p != PermanentMenus().end())
        return p->second;
    // m_hMenu is nulled before a wrapper is erased because ~CMenu would otherwise call Detach,
    // which locks menuMapLock; this thread already holds it and std::mutex is not recursive.
    auto& temp = TempMenus();
    // Wrappers of menus that no longer exist are dropped here.
    for (auto it = temp.begin(); it != temp.end();)
        it = ::IsMenu(it->first) ? std::next(it) : (it->second->m_hMenu = nullptr, temp.erase(it));
    auto& slot = temp[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu)
{
    // Refusing a null handle lets the create and load methods pass on a failed Win32 call as
    // FALSE.
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    std::lock_guard guard(menuMapLock);
    PermanentMenus()[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    std::lock_guard guard(menuMapLock);
    if (h) {
        auto it = PermanentMenus().find(h);
        // The entry is erased only if it still points here, as another wrapper may have attached
        // the same handle since.
        if (it != PermanentMenus().end() && it->second == this)
            PermanentMenus().erase(it);
    }
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuW(nullptr, MAKEINTRESOURCEW(id))); }
BOOL CMenu::LoadMenu(LPCWSTR name) { return Attach(::LoadMenuW(nullptr, name)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the map never keeps an entry for a destroyed handle.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text) { return ::InsertMenuW(m_hMenu, position, flags, id, text); }
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text) { return ::ModifyMenuW(m_hMenu, position, flags, id, text); }
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
UINT CMenu::EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) { return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
int CMenu::GetMenuString(UINT item, LPWSTR text, int maxCount, UINT flags) const { return ::GetMenuStringW(m_hMenu, item, text, maxCount, flags); }

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    // Called without a buffer, this returns the length without the terminator: for a
    // four-character item the buffer gets five places and the second call returns 4.
    const int length = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetMenuStringW(m_hMenu, item, buffer.data(), length + 1, flags);
    buffer.resize(static_cast<std::size_t>(got));
    text = buffer.c_str();
    return got;
}

// An item without a submenu yields a null handle, which FromHandle turns into nullptr.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition) { return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info); }
BOOL CMenu::SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition) { return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info); }
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    // With TPM_RETURNCMD among the flags, the result is the chosen command id rather than a
    // success flag.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
