// The clipboard: one store for the program, opened by one thread at a time. Text put on it goes to
// the backend, which offers it to the desktop's other programs; while another program holds the
// desktop's clipboard, its text is what the store gives.

#include "win/Clipboard.h"

#include "backend/Backend.h"
#include "win/LastError.h"
#include "win/Utf.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace vela::ui;

namespace {

struct Store {
    std::mutex lock;
    // All guarded by lock.
    bool open = false;
    std::thread::id opener;
    HWND openedBy = nullptr;
    HWND owner = nullptr;  // who emptied it last
    bool changed = false;  // emptied or set since opened
    std::map<UINT, HGLOBAL> formats;
    std::set<UINT> made;  // text forms made from the other
};

Store& TheStore()
{
    static Store store;
    return store;
}

bool OpenedByThisThread(const Store& s) { return s.open && s.opener == std::this_thread::get_id(); }

void FreeAllLocked(Store& s)
{
    for (auto& [format, block] : s.formats)
        GlobalFree(block);
    s.formats.clear();
    s.made.clear();
}

HGLOBAL BlockOf(const void* bytes, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block)
        std::memcpy(GlobalLock(block), bytes, size);
    return block;
}

HGLOBAL WideBlock(const std::wstring& text) { return BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }

HGLOBAL NarrowBlock(const std::string& text) { return BlockOf(text.c_str(), text.size() + 1); }

// The text of a block, never read past its end.
std::wstring WideOf(HGLOBAL block)
{
    const auto* chars = static_cast<const wchar_t*>(GlobalLock(block));
    const std::size_t count = GlobalSize(block) / sizeof(wchar_t);
    std::size_t length = 0;
    while (chars && length < count && chars[length])
        ++length;
    return chars ? std::wstring(chars, length) : std::wstring();
}

std::string NarrowOf(HGLOBAL block)
{
    const auto* chars = static_cast<const char*>(GlobalLock(block));
    const std::size_t count = GlobalSize(block);
    std::size_t length = 0;
    while (chars && length < count && chars[length])
        ++length;
    return chars ? std::string(chars, length) : std::string();
}

// The other text form, made when only one was set.
void CompleteTextLocked(Store& s)
{
    const bool wide = s.formats.count(CF_UNICODETEXT) != 0;
    const bool narrow = s.formats.count(CF_TEXT) != 0;
    if (wide && !narrow) {
        if (HGLOBAL b = NarrowBlock(WideToUtf8(WideOf(s.formats[CF_UNICODETEXT])))) {
            s.formats[CF_TEXT] = b;
            s.made.insert(CF_TEXT);
        }
    } else if (narrow && !wide) {
        if (HGLOBAL b = WideBlock(Utf8ToWide(NarrowOf(s.formats[CF_TEXT])))) {
            s.formats[CF_UNICODETEXT] = b;
            s.made.insert(CF_UNICODETEXT);
        }
    }
}

// Another program's text, when it holds the desktop's clipboard, replaces what the store held.
void TakeOthersTextLocked(Store& s)
{
    std::optional<std::wstring> others = GetBackend().ClipboardOfOthers();
    if (!others)
        return;
    FreeAllLocked(s);
    s.owner = nullptr;
    if (!others->empty()) {
        if (HGLOBAL b = WideBlock(*others))
            s.formats[CF_UNICODETEXT] = b;
        CompleteTextLocked(s);
    }
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (s.open && !OpenedByThisThread(s)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.open = true;
    s.opener = std::this_thread::get_id();
    s.openedBy = owner;
    s.changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    Store& s = TheStore();
    std::wstring text;
    bool offer = false;
    {
        std::lock_guard guard(s.lock);
        if (!OpenedByThisThread(s))
            return FALSE;
        s.open = false;
        if (s.changed) {
            CompleteTextLocked(s);
            auto it = s.formats.find(CF_UNICODETEXT);
            text = it == s.formats.end() ? std::wstring() : WideOf(it->second);
            offer = true;
        }
    }
    if (offer)
        GetBackend().ClipboardSet(text);
    return TRUE;
}

BOOL EmptyClipboard()
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (!OpenedByThisThread(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeAllLocked(s);
    s.owner = s.openedBy;
    s.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (!OpenedByThisThread(s) || !data) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (auto it = s.formats.find(format); it != s.formats.end() && it->second != data)
        GlobalFree(it->second);
    // A text form set anew replaces the other form made from the old text.
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
        const UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
        if (auto it = s.formats.find(other); it != s.formats.end() && s.made.count(other)) {
            GlobalFree(it->second);
            s.formats.erase(it);
            s.made.erase(other);
        }
    }
    s.made.erase(format);
    s.formats[format] = data;
    s.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (!OpenedByThisThread(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!s.changed)
        TakeOthersTextLocked(s);
    auto it = s.formats.find(format);
    return it == s.formats.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (!s.open)
        TakeOthersTextLocked(s);
    return s.formats.count(format) != 0;
}

HWND GetClipboardOwner()
{
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    return s.owner;
}
