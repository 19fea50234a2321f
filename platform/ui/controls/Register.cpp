// Registers every standard control class when the window system starts.

#include "controls/Control.h"
#include "controls/Button.h"

namespace vela::ui::controls {

// Declares the registration functions of the other control classes and calls them all, with the
// button's own, from RegisterStandardControls. That call has to come before the first window of
// any of these classes is created, because creation looks the class up by name.
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterScrollBarControl();
void RegisterTrackbar();
void RegisterProgress();
void RegisterUpDown();
void RegisterTab();
void RegisterToolTip();
void RegisterHeader();
void RegisterListView();
void RegisterTreeView();
void RegisterDateTime();
void RegisterRichEdit();

namespace {

void RegisterButton()
{
    RegisterControlClass(WC_BUTTON, &ControlProc<Button>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

} // namespace

} // namespace vela::ui::controls

void RegisterStandardControls()
{
    using namespace vela::ui::controls;
    RegisterButton();
    RegisterStatic();
    RegisterEdit();
    RegisterListBox();
    RegisterComboBox();
    RegisterScrollBarControl();
    RegisterTrackbar();
    RegisterProgress();
    RegisterUpDown();
    RegisterTab();
    RegisterToolTip();
    RegisterHeader();
    RegisterListView();
    RegisterTreeView();
    RegisterDateTime();
    RegisterRichEdit();
}

// Nothing to do here, since RegisterStandardControls registers the classes.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    // Checks the structure's size alone; the requested class flags play no part in the answer.
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
