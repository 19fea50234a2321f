#pragma once
// Global memory blocks: the handles the clipboard takes and gives.

#include "win/Types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of bytes; null when out of memory. The block is always zero-filled.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's memory (stays put: blocks never move here); null for an unknown handle.
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null when freed, the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
