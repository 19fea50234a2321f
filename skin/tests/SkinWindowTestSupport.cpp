#include "SkinWindowTestSupport.h"

#include "SkinMessages.h"

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
    ON_MESSAGE(WM_SLIDER_MOVED, &HostWindow::OnSliderMoved)
END_MESSAGE_MAP()
