#pragma once
// What skin code needs of the application: its skin bitmap map and its translator. The
// application object owns both and installs them at start-up; the skin layer sits below the
// application, so it only calls through these hooks.

#include "mfc/CString.h"
#include "win/Types.h"

#include <functional>

struct SkinServices {
    // The bitmap held under a file name (compared exactly), or null when the map lacks it. The
    // map keeps ownership: callers borrow the handle.
    std::function<HBITMAP(const CString& name)> findBitmap;
    // The translation of an English key.
    std::function<CString(const CString& key)> translate;
};

// Replaces the installed services. Also forgets every bitmap handle cached from the old map.
void InstallSkinServices(SkinServices services);

// Null when no map is installed or the map holds no bitmap under the name.
HBITMAP FindSkinBitmap(const CString& name);
// The key itself when no translator is installed.
CString TranslateSkinText(const CString& key);
