#include "devices/DeviceTreeServices.h"

namespace {

TranslateFunc& Translator()
{
    static TranslateFunc translate = [](const std::wstring& key) { return key; };
    return translate;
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

void SetDeviceTreeColourReader(ColourReader reader)
{
    Colours() = std::move(reader);
}

bool ReadDeviceTreeColour(const wchar_t* key, COLORREF& colour)
{
    return Colours() && Colours()(key, colour);
}
