#include "SkinServices.h"

#include "SkinTables.h"

#include <utility>

namespace {

SkinServices& Installed()
{
    static SkinServices services;
    return services;
}

} // namespace

void InstallSkinServices(SkinServices services)
{
    Installed() = std::move(services);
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
