#pragma once
// A slider window of its own drawn from a track image and four thumb images (normal, pressed,
// hover, disabled); the thumb is shaped by its image's non-magenta pixels. It tells its parent
// the position with WM_SLIDER_MOVED.

#include "SkinMessages.h"
#include "mfc/AfxWin.h"

class CSkinSlider : public CWnd {
public:
    enum ThumbState { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
    // Style bits.
    static constexpr int kShowThumb = 1;
    static constexpr int kVertical = 4;
    static constexpr int kJumpToClick = 8;

    CSkinSlider();
    ~CSkinSlider() override;

    // Copies of the whole images (each may be null); called before the window is created.
    void SetBitmaps(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled, CBitmap* track);
    // Creates the slider window: a plain registered class, text "StepLen", a tool window child.
    BOOL CreateSlider(const RECT& rect, CWnd* parent, UINT id);
    // Ignored outside minimum..maximum, when unchanged, and while the user drags the thumb.
    void SetPos(int newPosition);

    // The top left corner of the thumb image for the current position.
    CPoint ThumbCorner() const;
    // The position a thumb corner stands for, clamped to the range; 0 for an empty range.
    int PositionFromCorner(CPoint corner) const;
    // The thumb's shape at its current place; the caller owns the region.
    HRGN CreateThumbRegion() const;

    // Set directly by owners, who repaint afterwards.
    int fillLength = 0; // above 0: an orange bar of that length over the track
    CBitmap trackImage;
    CBitmap thumbImages[4];
    int style = kShowThumb | kJumpToClick;
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int pageStep = 1;
    int thumbState = kNormal;
    CRgn thumbShape; // in thumb image coordinates
    int hovering = 0;
    int pressed = 0;
    int released = 0;
    int inputOff = 0; // while set, mouse moves and leaves are ignored

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    SIZE ThumbSize() const;
    bool InThumb(CPoint point) const;
    // The thumb corner moved to follow the cursor along the slider's axis.
    CPoint CornerAt(CPoint point) const;
    void RelayToolTip(UINT message, UINT flags, CPoint point);
    void ShowPositionTip();
    void NotifyParent(LPARAM extra);

    CToolTipCtrl toolTip;
    CPoint lastPoint{-1, -1};
};
