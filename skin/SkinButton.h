#pragma once
// The owner-drawn bitmap button of the skinned windows: one of four images (normal, pressed,
// hover, disabled) fills the button, which tracks hover and its pressed state itself and shows a
// tool tip and an optional caption.

#include "mfc/AfxWin.h"

#include <mutex>
#include <vector>

class CxSkinButton : public CButton {
public:
    CxSkinButton();
    ~CxSkinButton() override;

    // Replaces every image by a copy of the given one (each may be null); without a disabled
    // image the normal one stands in. Resets the edge, the focus inset and the draw mode.
    void SetBitmaps(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled);
    // As SetBitmaps, for images cut for this button alone: the button takes them without a copy
    // and the given objects are left empty.
    void TakeBitmaps(CBitmap& normal, CBitmap& pressed, CBitmap& hover, CBitmap& disabled);
    // The caller translates the text beforehand.
    void SetToolTipText(const CString& text);
    // An empty text keeps the old caption.
    void SetCaption(const CString& text);
    const CString& Caption() const { return caption; }
    // The tip shown over the button; empty without one.
    CString ToolTipText();
    void RelayToolTipEvent(UINT flags, CPoint point);

    // The image the button is drawn with next as it stands, the mouse away from it; null where
    // its face is filled without one.
    HBITMAP RestingImage();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Draw modes: 0 copied unscaled from the top left corner, 1 stretched, 2 tiled.
    void DrawBitmap(CDC* dc, HBITMAP bitmap, const CRect& target, int mode);
    void TileBitmap(CDC* dc, HBITMAP bitmap, const CRect& target);

    // Set directly by owners, who repaint the button after a change.
    int highlight = 0;            // draw the hover image although the mouse is elsewhere
    BYTE showPressedImage = TRUE; // when clear, a pressed button is drawn released
    HCURSOR cursor = nullptr;     // shown while the mouse is over the button
    int textAlign = TA_CENTER;    // centred on the reference point, top at y
    int checked = 0;              // the pressed image in every state, the disabled one included
    short focusInset = 0;         // above 0: a focus rectangle that far inside the button
    COLORREF textColor;
    BOOL edge = FALSE;            // a 3-D edge around the image
    short drawMode = 1;
    // Owners that want the image keyed through a mask set it; SetBitmaps clears it.
    CBitmap maskImage;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* newWindow);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // Whether the cursor is over this button (not another window in front of it).
    bool CursorOverButton() const;
    void DrawCaption(CDC* dc, const CRect& clip, int x, int y, COLORREF color);
    // The caption greyed the way a disabled button shows it, readable on the face already drawn.
    void DrawDisabledCaption(CDC* dc, const CRect& rect, int x, int y);
    void FillFace(CDC* dc, const CRect& rect);
    void ForgetToolTip();

    std::mutex imagesLock; // held while the images are replaced
    CString caption;
    BYTE hovering = 0;     // the mouse is over the button and leave tracking is armed
    BYTE captured = 0;     // the left button went down here and is not yet released
    bool hasToolTip = false;  // a tool of this button is in its top-level window's shared tips
    CBitmap normalImage, pressedImage, disabledImage, hoverImage;
};

// The images the skinned buttons within a window show at its next paint: those of the buttons shown
// in it, the window itself shown or not. Their pixels can be made beforehand, on any thread.
std::vector<HBITMAP> ButtonImagesToShow(HWND window);
