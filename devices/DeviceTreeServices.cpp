#include "devices/DeviceTreeServices.h"

#include "skin/SkinServices.h"

namespace {

TranslateFunc& Translator()
{
    // Until another is set, texts go through the translator the application gave the skin.
    static TranslateFunc translate = [](const std::wstring& key) {
        return std::wstring(TranslateSkinText(CString(key.c_str())).GetString());
    };
    return translate;
}

CImageList*& Icons()
{
    static CImageList* icons = nullptr;
    return icons;
}

ColourReader& Colours()
{
    static ColourReader reader;
    return reader;
}

}  // namespace

void SetDeviceTreeTranslator(TranslateFunc translate)
{
    if (translate)
        Translator() = std::move(translate);
}

const TranslateFunc& DeviceTreeTranslator()
{
    return Translator();
}

std::wstring DeviceTreeText(const wchar_t* key)
{
    return Translator()(key != nullptr ? key : L"");
}

void SetDeviceTreeImageList(CImageList* icons)
{
    Icons() = icons;
}

CImageList* DeviceTreeImageList()
{
    return Icons();
}

void SetDeviceTreeColourReader(ColourReader reader)
{
    Colours() = std::move(reader);
}

bool ReadDeviceTreeColour(const wchar_t* key, COLORREF& colour)
{
    return Colours() && Colours()(key, colour);
}
