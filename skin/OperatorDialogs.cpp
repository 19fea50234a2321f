/*
 * Opens or raises an operator's dialog, marking its window with a property that IsOperatorDialog
 * looks for later.
 */
#include "skin/OperatorDialogs.h"

#include "win/User.h"

namespace {
constexpr wchar_t kOperatorDialogMark[] = L"OperatorDialog";
}

void OpenOrRaise(HWND dialog, const std::function<void()>& open)
{
    if (dialog == nullptr)
        return;
    ::SetProp(dialog, kOperatorDialogMark, reinterpret_cast<HANDLE>(1));
    if (!::IsWindowVisible(dialog)) {
        open();
        return;
    }
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetActiveWindow(dialog);
}

bool IsOperatorDialog(HWND window)
{
    // The mark is not removed here when a dialog is hidden, so visibility has to be tested as
    // well.
    return ::IsWindowVisible(window) && ::GetProp(window, kOperatorDialogMark) != nullptr;
}
