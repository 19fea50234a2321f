#pragma once
// The dialogs the operator opens to edit something: opening one that is already shown brings it
// to the front with what he typed in it, and the alarm centre an alarm brings up stays under it.

#include <functional>

#include "win/Types.h"

// Opens a dialog the operator asked for or, when it is already shown, brings it to the front with
// its edits: `open` reads the working copy and shows the dialog only when it is hidden. The dialog
// is marked so that the alarm centre an alarm brings up leaves it above.
void OpenOrRaise(HWND dialog, const std::function<void()>& open);
// A shown dialog the operator opened through OpenOrRaise.
bool IsOperatorDialog(HWND window);
