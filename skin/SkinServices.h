#pragma once
// What skin code needs of the application: its skin bitmap map, its translator, the device-logic
// interface, the context's window slots and the favourites document. The application object
// owns them and installs them at start-up; the skin layer sits below the application, so it only
// calls through these hooks. Every hook may be missing: the skin code then does without.

#include "mfc/CString.h"
#include "win/Types.h"

#include <functional>

class CWnd;
class CColorDlg;
class ICorvex;
class XMLHistory;

struct SkinServices {
    // The bitmap held under a file name (compared exactly), or null when the map lacks it. The
    // map keeps ownership: callers borrow the handle.
    std::function<HBITMAP(const CString& name)> findBitmap;
    // The translation of an English key.
    std::function<CString(const CString& key)> translate;
    // Translates a dialog's texts after its creation.
    std::function<void(CWnd* dialog)> translateDialog;
    // The device-logic interface; null before the library is loaded.
    std::function<ICorvex*()> deviceLogic;
    // Told of the video colour dialog once its window exists; may be left empty.
    std::function<void(CColorDlg* dialog)> colorDialogCreated;
    // The favourites document of the favourites panel; null when there is no panel.
    std::function<XMLHistory*()> favourites;
};

// Replaces the installed services. Also forgets every bitmap handle cached from the old map.
void InstallSkinServices(SkinServices services);

// Null when no map is installed or the map holds no bitmap under the name.
HBITMAP FindSkinBitmap(const CString& name);
// The key itself when no translator is installed.
CString TranslateSkinText(const CString& key);

void TranslateSkinDialog(CWnd* dialog);
// A message box over owner (none when null): the translation of key under the translated
// "System Prompt"; what the box answers.
int SkinPrompt(CWnd* owner, const wchar_t* key, UINT type);
// Null when no interface is installed.
ICorvex* SkinDeviceLogic();
void StoreSkinColorDialog(CColorDlg* dialog);
XMLHistory* SkinFavourites();
