// The resource tables the program registers at start, and the Load* functions that read them.

#include "gdi/Icons.h"
#include "win/Dialogs.h"
#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/ResourceLists.h"
#include "win/Menus.h"
#include "win/Resources.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Holds dialog templates, menu templates, strings and image file names in maps keyed by number,
// and serves the Load functions from them. The Register functions fill the maps, and registering
// the first image also installs the loader through which LoadImageW finds image files by number.
// One mutex guards all the maps; it is not recursive, so functions that call one another here take
// it only after the inner call has returned.
std::mutex resourceLock;
std::map<int, DialogTemplate> dialogs;                      // guarded by resourceLock
std::map<int, MenuTemplate> menuTemplates;                  // guarded by resourceLock
std::map<UINT, std::wstring> strings;                       // guarded by resourceLock
std::map<std::pair<ULONG_PTR, UINT>, std::wstring> images;  // guarded by resourceLock

// Resources are found by number; a name "#123" is the number 123, as on Windows.
bool ResourceNumber(LPCWSTR name, int& number)
{
    if (!name)
        return false;
    // Small numbers are passed in place of a string pointer, so this is tested before name is read
    // as text.
    if (IS_INTRESOURCE(name)) {
        number = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] == L'#') {
        wchar_t* end = nullptr;
        const long v = std::wcstol(name + 1, &end, 10);
        // The number must use up the whole text and fit in 16 bits: "#12a" stops at the a and
        // "#70000" is too large, so both are refused.
        if (end && !*end && v >= 0 && v <= 0xFFFF) {
            number = static_cast<int>(v);
            return true;
        }
    }
    return false;
}

// Builds the menu depth first: a submenu is filled by the recursive call before it is attached,
// and from then on it belongs to its parent menu and is destroyed with it.
void AppendItems(HMENU menu, const std::vector<MenuItemTemplate>& items)
{
    for (const auto& item : items) {
        // Having children is what makes an item a submenu, whatever its flags say; its own id is
        // not used.
        if (!item.children.empty()) {
            HMENU popup = CreatePopupMenu();
            AppendItems(popup, item.children);
            AppendMenuW(menu, (item.flags & ~MF_POPUP) | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                item.text.c_str());
        } else if (item.flags & MF_SEPARATOR) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, item.flags | MF_STRING, item.id, item.text.c_str());
        }
    }
}

} // namespace

void RegisterDialogTemplate(DialogTemplate dialog)
{
    std::lock_guard guard(resourceLock);
    // A template with the same id is replaced. Reading dialog.id here is fine, as std::move only
    // casts and the content moves when the assignment runs.
    dialogs[dialog.id] = std::move(dialog);
}

void RegisterMenuTemplate(MenuTemplate menu)
{
    std::lock_guard guard(resourceLock);
    menuTemplates[menu.id] = std::move(menu);
}

void RegisterStringResource(UINT id, std::wstring text)
{
    std::lock_guard guard(resourceLock);
    strings[id] = std::move(text);
}

namespace {

// LoadImage of an icon, cursor or bitmap that is not a file: the file registered for it.
HANDLE LoadRegisteredImage(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    // Images are stored under resource types, so the LoadImage kind is translated first; anything
    // but a bitmap or cursor is looked up as an icon.
    const LPCWSTR resourceType = type == IMAGE_BITMAP ? RT_BITMAP : type == IMAGE_CURSOR ? RT_CURSOR : RT_ICON;
    const std::wstring file = FindImageResourceFile(resourceType, name);
    if (file.empty())
        return nullptr;
    // LR_LOADFROMFILE makes LoadImageW take the name as a path.
    return LoadImageW(nullptr, file.c_str(), type, width, height, flags | LR_LOADFROMFILE);
}

} // namespace

void RegisterImageResource(LPCWSTR type, UINT id, std::wstring file)
{
    {
        std::lock_guard guard(resourceLock);
        // The type is keyed by its pointer value, not by text, so registering and looking up must
        // use the same RT_ constant.
        images[{reinterpret_cast<ULONG_PTR>(type), id}] = std::move(file);
    }
    // Called after the lock is released; it is the same function at every registration.
    SetImageResourceLoader(&LoadRegisteredImage);
}

// The returned pointer outlives the lock because a std::map does not move its entries and none is
// erased here. Registering the same id again overwrites what it points to.
const DialogTemplate* FindDialogTemplate(LPCWSTR name)
{
    int number = 0;
    if (!ResourceNumber(name, number))
        return nullptr;
    std::lock_guard guard(resourceLock);
    auto it = dialogs.find(number);
    return it == dialogs.end() ? nullptr : &it->second;
}

std::vector<int> DialogTemplateIds()
{
    std::lock_guard guard(resourceLock);
    std::vector<int> ids;
    // The map is ordered, so the ids come out ascending.
    for (const auto& [id, dialog] : dialogs)
        ids.push_back(id);
    return ids;
}

std::vector<int> MenuTemplateIds()
{
    std::lock_guard guard(resourceLock);
    std::vector<int> ids;
    for (const auto& [id, menu] : menuTemplates)
        ids.push_back(id);
    return ids;
}

// A number, also one written as "#12", is looked up by id only. Other names are compared with each
// template in order of id, so the lowest id wins when two share a name.
const MenuTemplate* FindMenuTemplate(LPCWSTR name)
{
    std::lock_guard guard(resourceLock);
    int number = 0;
    if (ResourceNumber(name, number)) {
        auto it = menuTemplates.find(number);
        return it == menuTemplates.end() ? nullptr : &it->second;
    }
    if (!name)
        return nullptr;
    for (auto& [id, m] : menuTemplates)
        if (m.name == name)
            return &m;
    return nullptr;
}

// Returns a copy, so the caller needs no lock; an empty string means that nothing is registered.
std::wstring FindImageResourceFile(LPCWSTR type, LPCWSTR name)
{
    int number = 0;
    if (!ResourceNumber(name, number))
        return {};
    std::lock_guard guard(resourceLock);
    auto it = images.find({reinterpret_cast<ULONG_PTR>(type), static_cast<UINT>(number)});
    return it == images.end() ? std::wstring() : it->second;
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int bufferMax)
{
    std::lock_guard guard(resourceLock);
    auto it = strings.find(id);
    if (it == strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        // Leaves an empty string in the buffer, so a caller that ignores the result does not read
        // old content.
        if (buffer && bufferMax > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!buffer)
        return 0;
    if (bufferMax == 0) {
        // Windows hands out a read-only pointer to the text itself.
        *reinterpret_cast<const wchar_t**>(buffer) = it->second.c_str();
        // The full length, as nothing is copied or cut. The pointer holds until the same id is
        // registered again.
        return static_cast<int>(it->second.size());
    }
    // One place is kept for the terminator: a text of 10 characters with bufferMax 5 gives 4
    // characters, and 4 is returned.
    const int count = std::min<int>(static_cast<int>(it->second.size()), bufferMax - 1);
    std::copy_n(it->second.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR name)
{
    MenuTemplate copy;
    {
        const MenuTemplate* t = FindMenuTemplate(name);
        if (!t) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // FindMenuTemplate takes this lock itself, so it is taken here only afterwards. Copying
        // the template lets the menu be built without holding it.
        std::lock_guard guard(resourceLock);
        copy = *t;
    }
    HMENU menu = CreateMenu();
    AppendItems(menu, copy.items);
    return menu;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // System icons are served only without an instance and for this range of numbers; everything
    // else goes through LoadImageW to the registered files.
    if (!instance && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        if (id >= 32512 && id <= 32518)
            return vela::ui::SystemIcon(id);
    }
    // Shared icons stay owned by the system, so the caller must not destroy them.
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_SHARED));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HINSTANCE GetModuleHandleForResources()
{
    return nullptr;
}
