#pragma once
// Skinned controls built from the compiled-in skin tables: the control's window at the entry's
// position with the entry's id, and its images cut out of the table's bitmaps for the given DC.
// An entry index beyond the table or a missing control creates nothing; a missing DC or bitmap
// leaves the control without that image.

#include "mfc/AfxWin.h"

class CxSkinButton;
class CSkinCbx;
class CSkinSlider;

void CreatePlaybackSkinButton(CxSkinButton* button, int entry, CWnd* parent, CDC* dc, LPCTSTR caption = nullptr,
                              COLORREF textColor = 0);
void CreatePlaybackSkinCombo(int entry, CSkinCbx* combo, CDC* dc, CWnd* parent);
void CreatePlaybackSkinSlider(CSkinSlider* slider, CDC* dc, CWnd* parent);
void CreateTvWallSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption = nullptr,
                            COLORREF textColor = 0);
void CreateMenuSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption = nullptr,
                          COLORREF textColor = 0);
void CreateMonitorSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption = nullptr,
                             COLORREF textColor = 0);
void CreateConfigMenuSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption = nullptr,
                                COLORREF textColor = 0);
void CreateSplitSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption = nullptr,
                           COLORREF textColor = 0);
