#pragma once
// A combo box whose closed face is one of four images (normal, pressed, hover, disabled) with the
// selected item's text over it, and whose drop-down list widens to its longest item.

#include "mfc/AfxWin.h"

class CSkinCbx : public CComboBox {
public:
    enum FaceState { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

    CSkinCbx();
    ~CSkinCbx() override;

    // Each given image (may be null) is copied whole into its state; a state given none keeps
    // what it had. Called before the window is created.
    void SetBitmaps(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled);
    // Inserts before the first item whose number is larger, else appends; the list itself is not
    // sorted.
    int InsertStringNumericOrder(LPCTSTR text);

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    CBitmap images[4];
    // Used for the list and the face text when given before the window is created.
    CFont font;
    COLORREF textColor;
    int faceState = kNormal;
    int hovering = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    void PaintFace(CDC* dc, const CRect& client);
    void WidenDropDown();
};
