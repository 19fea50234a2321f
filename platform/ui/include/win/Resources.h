#pragma once
// The program's resources. Windows keeps them in the executable; here the program registers
// them as C++ tables at start (res/), and LoadString, LoadMenu, LoadIcon, LoadBitmap, LoadImage
// and the dialog functions read them by id.

#include "win/Types.h"

#include <string>
#include <vector>

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)

// One control of a dialog template. Rectangles are in pixels of the dialog's client area.
struct DialogItemTemplate {
    std::wstring className; // "Button", "Static", "Edit", ... or an ActiveX control's CLSID text
    int id = 0;
    std::wstring text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;   // WS_CHILD is added
    DWORD exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    std::wstring caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0; // client size in pixels
    int cy = 0;
    std::wstring fontName; // with DS_SETFONT
    int fontSize = 0;      // points
    std::wstring className; // empty: the dialog class
    std::vector<DialogItemTemplate> items;
};

struct MenuItemTemplate {
    std::wstring text; // empty with MF_SEPARATOR
    UINT id = 0;
    UINT flags = 0;    // MF_GRAYED, MF_CHECKED, MF_SEPARATOR ... ; MF_POPUP when it has children
    std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
    int id = 0;
    std::wstring name;
    std::vector<MenuItemTemplate> items;
};

// Registration (the program's res/ tables call these once at start; a second registration of
// the same id replaces the first).
void RegisterDialogTemplate(DialogTemplate dialog);
void RegisterMenuTemplate(MenuTemplate menu);
void RegisterStringResource(UINT id, std::wstring text);
// Icons, cursors and bitmaps by id, from a file (a path relative to the program folder or
// absolute, in native form).
void RegisterImageResource(LPCWSTR type, UINT id, std::wstring file);

const DialogTemplate* FindDialogTemplate(LPCWSTR name);
const MenuTemplate* FindMenuTemplate(LPCWSTR name);
// The file of an icon, cursor or bitmap resource; empty when none is registered.
std::wstring FindImageResourceFile(LPCWSTR type, LPCWSTR name);

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
inline int LoadString(HINSTANCE i, UINT id, LPWSTR b, int m) { return LoadStringW(i, id, b, m); }
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
inline HMENU LoadMenu(HINSTANCE i, LPCWSTR n) { return LoadMenuW(i, n); }
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIcon(HINSTANCE i, LPCWSTR n) { return LoadIconW(i, n); }
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmap(HINSTANCE i, LPCWSTR n) { return LoadBitmapW(i, n); }
HINSTANCE GetModuleHandleForResources();
