#pragma once
// The press-and-hold button of the PTZ panel: pressing it sends its move or lens command at once
// and again every 60 ms until it is released or loses the focus. The speed is read from the owner
// at every repetition, so moving the speed slider while holding takes effect at once.

#include "skin/SkinButton.h"

// What a held button needs of the panel that owns it.
class IPtzButtonOwner {
public:
    // The position of the panel's speed slider (1..8).
    virtual int PtzSpeed() = 0;
    virtual void SendPtzMove(int value, int code) = 0;
    // direction 1 add, 2 reduce.
    virtual void SendLensCommand(int code, int direction, int speed) = 0;

protected:
    ~IPtzButtonOwner() = default;
};

class CPtzButton : public CxSkinButton {
public:
    static constexpr UINT kRepeatMs = 60;
    static constexpr UINT_PTR kMoveTimer = 1;
    static constexpr UINT_PTR kLensTimer = 2;

    // code: 1..8 a pan and tilt direction, 15..17 add and 18..20 reduce zoom, focus and iris.
    void SetOwner(IPtzButtonOwner* buttonOwner, int buttonCode);
    int Code() const { return code; }
    // Stops a repetition, for the panel when its window closes.
    void StopRepeating();

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKillFocus(CWnd* newWindow);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Sends the button's command once; its repetition timer id, 0 for a code that sends nothing.
    UINT_PTR SendOnce();

    IPtzButtonOwner* owner = nullptr;
    int code = 0;
    UINT_PTR timer = 0;
};
