#pragma once

#include "win/Gdi.h"

#include <vector>

// Platform only: StartFontLibrary, and then, on the same thread, the faces of the fonts the first
// windows draw with, found and loaded while the start goes on: their first text finds them ready.
// The thread keeps the caller's priority, since those windows wait for it.
void StartFontLibrary(std::vector<LOGFONTW> firstFonts);

// Platform only: whether the font libraries StartFontLibrary (win/Gdi.h) started are still being
// read, so that a text drawn now would wait for them. False when they were never started (the
// first text reads them itself) and once they are ready.
bool FontLibraryLoading();

// Platform only, for tests: while one lives, FontLibraryLoading answers true, as it does while the
// start reads the fonts.
class FontLibraryLoadingHeld {
public:
    FontLibraryLoadingHeld();
    ~FontLibraryLoadingHeld();
    FontLibraryLoadingHeld(const FontLibraryLoadingHeld&) = delete;
    FontLibraryLoadingHeld& operator=(const FontLibraryLoadingHeld&) = delete;
};
