// Classes every program has: the dialog class, the pop-up menu class and the standard controls.

#include "user/State.h"

// Given by the controls library; absent until it is linked in.
void RegisterStandardControls() __attribute__((weak));

namespace vela::ui {

void RegisterDialogClass();
void RegisterMenuClass();
void RegisterDragImageClass();

void RegisterBuiltinClasses()
{
    RegisterDialogClass();
    RegisterMenuClass();
    RegisterDragImageClass();
}

void RegisterStandardControlsIfPresent()
{
    if (&RegisterStandardControls)
        RegisterStandardControls();
}

} // namespace vela::ui
