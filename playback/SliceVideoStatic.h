#pragma once
// A static of the slice-analysis window that is a video window: its handle is the window id the
// device-logic library draws into, and it paints the latest picture over its back colour, or the
// back colour alone when the picture is cleared.

#include "skin/StaticEx.h"

class CSliceVideoStatic : public CStaticEx {
public:
    CSliceVideoStatic() = default;
    ~CSliceVideoStatic() override;

    // After the window exists: its video surface is registered at its size. Slice pictures are
    // stills drawn once, so a hidden slice window keeps taking them for when it is paged in.
    void AttachVideo();
    int WindowId() const;
    bool HasPicture() const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnVideoFrame(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int attached = 0;
};
