#pragma once
// The static text of the skinned windows: a label drawn by its own paint handler over the skin
// background of its parent in a colour of its own, or a picture loaded from a bitmap file.

#include "mfc/AfxWin.h"

class CStaticEx : public CStatic {
public:
    CStaticEx();
    ~CStaticEx() override;

    // Shows the text (not the picture) and repaints.
    void SetText(const CString& newText);
    void SetTextAndColor(const CString& newText, COLORREF color);
    // Replaces the picture by a bitmap file; FALSE leaves the control without picture.
    BOOL LoadImageFile(const CString& path);

    // Set directly by owners, who repaint afterwards.
    COLORREF textColor = RGB(0, 255, 0);
    COLORREF backColor = RGB(0, 0, 0); // opaque mode only
    CString text;
    CFont font;            // made at the first paint from the parent's font when nobody gave one
    int plainStretch = 1;  // 0: stretch a picture with halftone smoothing (opaque mode)
    int opaque = 0;        // 1: the back colour or the picture fill the control
    CBitmap picture;
    int pictureShown = 0;      // opaque mode: the picture replaces text and back colour
    int backgroundPicture = 0; // transparent mode: the picture is drawn under the text

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    // The parent's font with the given cell height, or the default face without one.
    void CreateFontFromParent(int height);
    void PaintTransparent(CDC& dc, const CRect& client);
    void PaintOpaque(CDC& dc, const CRect& client);
};
