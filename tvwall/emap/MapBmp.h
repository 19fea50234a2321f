#pragma once
// The map window's skin: the buttons and the search combo box read from "map_config.ini".

#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"

#include <functional>

class CMapBmp : public CLoadBmp {
public:
    void CreateControls() override;
    virtual void DrawBitmap(CDC* dc, const CRect& rect);
    virtual void EnableControls(BOOL enable);
    virtual void EnableVideoButtons(BOOL enable);
    virtual void ShowControls(BOOL show);
    virtual void SaveVideoButtonRects();

    // Translates the captions; the key itself when not given.
    std::function<CString(const wchar_t*)> translate;

    CxSkinButton send;
    CxSkinButton ptz;
    CxSkinButton talk;
    CxSkinButton close;
    CxSkinButton hide;
    CxSkinButton quit;
    CxSkinButton mapFull;
    CxSkinButton search;
    CSkinCbx searchCombo;
    HBITMAP bitmap = nullptr;
    CRect sendRect;
    CRect ptzRect;
    CRect talkRect;
    CRect closeRect;
};

class CMapTreeCtrl : public CTreeCtrl {
public:
    DWORD lastButtonDown = 0;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
