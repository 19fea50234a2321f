/*
 * Hosts the grid control in a popup window that is never shown and calls it by dispatch number,
 * expecting S_OK from each call. The calls share one control and one result variable, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include "platform/panelux/tests/RegisterGridControl.h"
#include "win/Ole.h"
#include "win/User.h"

namespace {

// The video grid's operations the map's pane calls, with the argument kinds it passes and the
// result kinds it reads.
TEST(MapPaneContract, TheGridAnswersEveryOperationTheMapPaneCalls)
{
    // Registration comes first because the control is then created by its class id.
    RegisterGridControl();
    constexpr CLSID grid = {0x56405723, 0x8E20, 0x404C, {0xB2, 0xDA, 0x3C, 0xFE, 0x65, 0xD9, 0xD1, 0xA3}};
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 260, 200, nullptr, nullptr, nullptr, nullptr);
    HWND pane = OleCreateControl(grid, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 253, 194}, host, 1002);
    ASSERT_NE(pane, nullptr);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(OleInvokeHelper(pane, 28, DISPATCH_METHOD, &result, VTS_BSTR, L""), S_OK);            // Init
    EXPECT_EQ(OleInvokeHelper(pane, 6, DISPATCH_METHOD, &result, VTS_I4, 1L), S_OK);               // SetSplitCount
    EXPECT_EQ(OleInvokeHelper(pane, 50, DISPATCH_METHOD, nullptr, VTS_I4, 1L), S_OK);              // SetOwner
    EXPECT_EQ(OleInvokeHelper(pane, 21, DISPATCH_METHOD, &result, VTS_I4, 0L), S_OK);              // GetWindowHandle
    // The type is checked before the union is read, and the handle is copied out because later
    // calls reuse the same result.
    ASSERT_EQ(result.vt, VT_I4);
    const long window = result.lVal;
    EXPECT_NE(window, 0);
    EXPECT_EQ(OleInvokeHelper(pane, 48, DISPATCH_METHOD, &result, VTS_I4, window), S_OK);          // GetWindowState
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(OleInvokeHelper(pane, 22, DISPATCH_METHOD, nullptr, VTS_I4, 0x1B1B1BL), S_OK);       // SetBackColor
    // The two type strings are adjacent literals that join into one, with one entry for each
    // argument that follows.
    EXPECT_EQ(OleInvokeHelper(pane, 23, DISPATCH_METHOD, nullptr, VTS_I4 VTS_BOOL, 0L, TRUE), S_OK);  // SetWindowIdle
    EXPECT_EQ(OleInvokeHelper(pane, 32, DISPATCH_METHOD, nullptr, VTS_I4, 0L), S_OK);              // RefreshWindow
    EXPECT_EQ(OleInvokeHelper(pane, 38, DISPATCH_METHOD, nullptr, VTS_I4 VTS_BSTR, 0L, L"Failed to open video!"),
              S_OK);                                                                                // ShowWindowText
    EXPECT_EQ(OleInvokeHelper(pane, 33, DISPATCH_METHOD, nullptr, VTS_I4 VTS_I4, 0L, 1L), S_OK);   // SetPtzSimulateMode
    EXPECT_EQ(OleInvokeHelper(pane, 35, DISPATCH_METHOD, nullptr, VTS_I4, 5L), S_OK);              // SetPtzSimulateSpeed
    // Reads back the mode that was switched on for pane 0 two calls earlier, hence the nonzero
    // expectation.
    EXPECT_EQ(OleInvokeHelper(pane, 36, DISPATCH_METHOD, &result, VTS_I4, 0L), S_OK);              // IsPtzSimulateMode
    EXPECT_NE(result.lVal, 0);
    EXPECT_EQ(OleInvokeHelper(pane, 17, DISPATCH_METHOD, &result, VTS_BOOL, TRUE), S_OK);          // EnlargeWindow
    // Destroying the host also destroys the pane, its child window.
    DestroyWindow(host);
}

}  // namespace
