#pragma once
// The colour readers: each window reads the colours of its trees, lists, search boxes, labels and
// video grids from "BackColorConfig.ini" of the program folder when it sets up its controls. Each
// reader reads one key (default "255,52,52", so a missing key shows red), leaves the parsed colour
// in the caller's record and applies it to its target. The readers of the process list's header
// and cells join them with that list control.

#include "RgbText.h"

#include "mfc/AfxWin.h"

class CStaticEx;
class CProcessListCtrl;
class CPaneluxctrl1;

// The colour file of the program folder.
CString ColorFilePath();
// Reads one key into the record (an empty value leaves the record as it was).
void ReadRgbFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color);
// A colour of the "Search" section, which the playback and alarm-search pages ask their hosts for
// by key; a missing or malformed value gives the readers' default, as every page shows it.
COLORREF SearchSectionColour(const wchar_t* key);

int SetTreeBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CTreeCtrl* tree);
int SetTreeTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CTreeCtrl* tree);
int SetListBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list);
int SetListTextBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list);
int SetListTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list);
int SetDCBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CDC* dc);
int SetDCTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CDC* dc);
// A new solid brush of the colour; the caller deletes it.
HBRUSH CreateBrushFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color);
int SetStaticExBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CStaticEx* text);
int SetStaticExTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CStaticEx* text);
// The process list's colours; the list paints with them at its next repaint.
int SetListHeadBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list);
int SetListHeadTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list);
int SetListCellBorderColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color,
                                  CProcessListCtrl* list);
int SetListCellBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list);
int SetListCellTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list);
// Sets the grid's background from the first key; the border colour of the second key is left in
// the record for the caller.
int SetVideoGridColorsFromIni(const wchar_t* section, const wchar_t* backKey, const wchar_t* borderKey,
                              RgbColor& color, CPaneluxctrl1* grid);
