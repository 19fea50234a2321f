/*
 * Keeps one process-wide set of hooks and forwards the skin layer's requests to them. Each
 * forwarder tests its hook first, because calling an empty std::function throws, and falls back to
 * null, the key itself or doing nothing.
 */
#include "SkinServices.h"

#include "SkinTables.h"
#include "mfc/AfxWin.h"

#include <utility>

namespace {

SkinServices& Installed()
{
    // Built on first use with empty hooks, so calls made before installation take the fallbacks.
    static SkinServices services;
    return services;
}

} // namespace

void InstallSkinServices(SkinServices services)
{
    Installed() = std::move(services);
    // The cached handles came from the former map, so the next lookup has to ask the new one.
    ForgetPlaybackSkinBitmaps();
}

HBITMAP FindSkinBitmap(const CString& name)
{
    const auto& find = Installed().findBitmap;
    return find ? find(name) : nullptr;
}

CString TranslateSkinText(const CString& key)
{
    const auto& translate = Installed().translate;
    return translate ? translate(key) : key;
}

int SkinPrompt(CWnd* owner, const wchar_t* key, UINT type)
{
    return ::MessageBoxW(owner != nullptr ? owner->GetSafeHwnd() : nullptr, TranslateSkinText(key).GetString(),
                         TranslateSkinText(L"System Prompt").GetString(), type);
}

void TranslateSkinDialog(CWnd* dialog)
{
    if (const auto& translate = Installed().translateDialog; translate && dialog)
        translate(dialog);
}

ICorvex* SkinDeviceLogic()
{
    const auto& logic = Installed().deviceLogic;
    return logic ? logic() : nullptr;
}

void StoreSkinColorDialog(CColorDlg* dialog)
{
    if (const auto& store = Installed().colorDialogCreated)
        store(dialog);
}

XMLHistory* SkinFavourites()
{
    const auto& favourites = Installed().favourites;
    return favourites ? favourites() : nullptr;
}
