#pragma once
// What the device tree needs of the application beyond the organisation and the skin's translator
// (TranslateSkinText): its colour file and its device-tree icons. The colour reader and the icons
// are installed by the application at start-up, until then controls keep their own colours and
// trees show no icons.

#include "devices/DeviceTreeItems.h"
#include "mfc/AfxWin.h"
#include "win/Types.h"

// The application's 16x16 device-tree icon list, which every organisation tree shows; borrowed.
void SetDeviceTreeImageList(CImageList* icons);
CImageList* DeviceTreeImageList();

// The colour of a key of section "MainWindow" of the colour file; false when none is installed.
using ColourReader = std::function<bool(const wchar_t* key, COLORREF& colour)>;
void SetDeviceTreeColourReader(ColourReader reader);
bool ReadDeviceTreeColour(const wchar_t* key, COLORREF& colour);
