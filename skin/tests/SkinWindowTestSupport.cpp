/*
 * Routes the slider and font messages that reach the host window to its handlers.
 */
#include "SkinWindowTestSupport.h"

#include "SkinMessages.h"

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
    ON_MESSAGE(WM_SLIDER_MOVED, &HostWindow::OnSliderMoved)
    ON_MESSAGE(WM_SETFONT, &HostWindow::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &HostWindow::OnGetFont)
END_MESSAGE_MAP()
