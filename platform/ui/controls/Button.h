/*
 * Declares a button control that keeps its check state, pushed state and image in its own fields
 * and answers its window's messages through Handle, the one public method besides the constructor.
 */
#pragma once

#include "controls/Control.h"

namespace vela::ui::controls {

// Case-insensitive comparison of ASCII names (window classes).
bool EqualsIgnoreCase(const wchar_t* a, const wchar_t* b);

class Button : public Control {
public:
    explicit Button(HWND hwnd);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Kind() const;
    bool IsCheckKind() const;
    bool IsRadio() const;
    void SetPushed(bool pushed);
    void Click();
    void UncheckGroupSiblings();
    void Paint(HDC dc);

    UINT check_ = BST_UNCHECKED;
    bool pushed_ = false;
    bool tracking_ = false;
    HANDLE image_ = nullptr;
    UINT imageType_ = IMAGE_BITMAP;
};

} // namespace vela::ui::controls
