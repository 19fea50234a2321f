#pragma once
// What the device tree needs of the application beyond the organisation: its translator, its
// colour file and its device-tree icons. Texts go through the skin's translator
// (InstallSkinServices) unless another is set; the colour reader and the icons are installed by the
// application at start-up, until then controls keep their own colours and trees show no icons.

#include "devices/DeviceTreeItems.h"
#include "mfc/AfxWin.h"
#include "win/Types.h"

void SetDeviceTreeTranslator(TranslateFunc translate);
const TranslateFunc& DeviceTreeTranslator();
// The translation of a key through the installed translator.
std::wstring DeviceTreeText(const wchar_t* key);

// The application's 16x16 device-tree icon list, which every organisation tree shows; borrowed.
void SetDeviceTreeImageList(CImageList* icons);
CImageList* DeviceTreeImageList();

// The colour of a key of section "MainWindow" of the colour file; false when none is installed.
using ColourReader = std::function<bool(const wchar_t* key, COLORREF& colour)>;
void SetDeviceTreeColourReader(ColourReader reader);
bool ReadDeviceTreeColour(const wchar_t* key, COLORREF& colour);
