/*
 * Keeps one icon pointer and one colour reader for the whole process in function-local statics,
 * usable even during static initialisation; the setters replace them without locking.
 */
#include "devices/DeviceTreeServices.h"

namespace {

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
    // Without a reader the caller's colour is left untouched.
    return Colours() && Colours()(key, colour);
}
