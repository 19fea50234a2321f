#pragma once
// Pages of their own, for memory written at once in large amounts (records handed out, the nodes
// of a large tree). A reservation committed in the same call (MEM_RESERVE | MEM_COMMIT,
// PAGE_READWRITE), or a reservation alone (MEM_RESERVE) whose ranges are committed later
// (MEM_COMMIT at an address inside it, from any thread, several at once) is taken; null otherwise
// or when out of memory. Committed pages are put in at once, on huge pages where the system gives
// them: the first write to a fresh page costs more than the writing, so commit only what is about
// to be written. The pages read as zeros; those of a reservation never committed come as they are
// first written. Large blocks given back serve the next reservations committed at once for a while,
// cleared, instead of fresh pages.

#include "win/Files.h"
#include "win/Types.h"

constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_RELEASE = 0x00008000;

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect);
// Gives back a whole reservation: address as VirtualAlloc gave it, bytes 0 and MEM_RELEASE. FALSE
// for an address it never gave or gave back already.
BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType);
