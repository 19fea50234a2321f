#pragma once
// The clipboard. Text set here is the desktop's: other programs paste it, and text they copy is
// what GetClipboardData gives. CF_UNICODETEXT holds the UI's wchar_t text, CF_TEXT its UTF-8 form
// (the code page here); each is made from the other when only one was set.

#include "win/Memory.h"
#include "win/Types.h"

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes the block (a GlobalAlloc handle) and frees it when the clipboard is emptied.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block, valid until it is emptied; not to be freed by the caller.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
