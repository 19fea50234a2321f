/*
 * Sends a pan, tilt or lens command for as long as its button is held. A press sends the command
 * once and starts the window timer whose id SendOnce returns, and each tick sends it again through
 * the owner. Release, loss of focus or a new press ends the timer.
 */
#include "devices/PtzButton.h"

BEGIN_MESSAGE_MAP(CPtzButton, CxSkinButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KILLFOCUS()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CPtzButton::SetOwner(IPtzButtonOwner* buttonOwner, int buttonCode)
{
    owner = buttonOwner;
    code = buttonCode;
}

UINT_PTR CPtzButton::SendOnce()
{
    if (owner == nullptr)
        return 0;
    const int speed = owner->PtzSpeed();
    if (code >= 1 && code <= 8) {
        owner->SendPtzMove(speed, code);
        return kMoveTimer;
    }
    // Add codes go out with direction 1 and reduce codes with direction 2: code 19 at speed 5
    // becomes SendLensCommand(19, 2, 5).
    if (code >= 15 && code <= 17) {
        owner->SendLensCommand(code, 1, speed);
        return kLensTimer;
    }
    if (code >= 18 && code <= 20) {
        owner->SendLensCommand(code, 2, speed);
        return kLensTimer;
    }
    return 0;
}

void CPtzButton::StopRepeating()
{
    if (timer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(timer);
    timer = 0;
}

void CPtzButton::OnLButtonDown(UINT flags, CPoint point)
{
    StopRepeating();
    timer = SendOnce();
    if (timer != 0)
        SetTimer(timer, kRepeatMs, nullptr);
    CxSkinButton::OnLButtonDown(flags, point);
}

void CPtzButton::OnTimer(UINT_PTR id)
{
    // No stop record: the device stops when the repetitions do.
    if (id == timer && timer != 0)
        SendOnce();
}

void CPtzButton::OnLButtonUp(UINT flags, CPoint point)
{
    StopRepeating();
    CxSkinButton::OnLButtonUp(flags, point);
}

void CPtzButton::OnKillFocus(CWnd* newWindow)
{
    StopRepeating();
    CxSkinButton::OnKillFocus(newWindow);
}
