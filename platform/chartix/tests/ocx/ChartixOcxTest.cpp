// The map control's file as a program loads it: this program links none of the control's code, as
// the program does not, so the control file runs on the window system it finds here.

#include <gtest/gtest.h>

#include "../RegisterMapControl.h"

#include "win/Library.h"
#include "win/Ole.h"
#include "win/User.h"

namespace {

TEST(ChartixOcx, AnswersItsDispatchTableWithTheResultKindsTheHostReads)
{
    // Registration has to come first: OleCreateControl is given only a CLSID and needs the class
    // registered to find the control's file.
    RegisterMapControl();
    constexpr CLSID clsid = {0x427AF273, 0x818C, 0x4708, {0x88, 0x42, 0x83, 0x98, 0xB5, 0x40, 0x07, 0x55}};
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND map = OleCreateControl(clsid, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, host, 32683);
    // Stops the test here, because every later call goes through this window.
    ASSERT_NE(map, nullptr);
    VARIANT result;
    VariantInit(&result);
    // A file that cannot be loaded is not a dispatch error: the call itself gives S_OK, and the
    // failure arrives as a negative VT_I4 result.
    EXPECT_EQ(OleInvokeHelper(map, 3, DISPATCH_METHOD, &result, VTS_BSTR, L"/no/such/map.xml"), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_LT(result.lVal, 0);
    // Adjacent VTS_ literals join into one string that describes the arguments in order, so each
    // argument's C++ type must match its entry, as 1L does VTS_I4 and short{0} does VTS_I2.
    EXPECT_EQ(OleInvokeHelper(map, 5, DISPATCH_METHOD, &result, VTS_I4 VTS_BSTR VTS_I4 VTS_I4, 1L, L"x", 3L, 0L), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(OleInvokeHelper(map, 7, DISPATCH_METHOD, &result, VTS_I2 VTS_I2, short{1}, short{0}), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    short x = 0;
    short y = 0;
    // VTS_PI2 passes the addresses of x and y, so both must stay alive through the call.
    EXPECT_EQ(
        OleInvokeHelper(map, 9, DISPATCH_METHOD, &result, VTS_BSTR VTS_PI2 VTS_PI2 VTS_I2, L"1", &x, &y, short{0}),
        S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    for (DISPID id : {10, 12})
        EXPECT_EQ(OleInvokeHelper(map, id, DISPATCH_METHOD, &result, VTS_BSTR VTS_I2, L"1", short{1}), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 11, DISPATCH_METHOD, &result, VTS_I2 VTS_I2, short{1}, short{1}), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 8, DISPATCH_PROPERTYPUT, nullptr, VTS_BSTR, L"/tmp"), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 8, DISPATCH_PROPERTYGET, &result, VTS_NONE), S_OK);
    // An assertion rather than an expectation, since bstrVal is a meaningful pointer only when vt
    // is VT_BSTR.
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"/tmp");
    // Frees the returned BSTR and empties the variant before the next call reuses it.
    VariantClear(&result);
    EXPECT_EQ(OleInvokeHelper(map, 14, DISPATCH_METHOD, &result, VTS_I4 VTS_I4, 0L, 0L), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 15, DISPATCH_METHOD, &result, VTS_I4 VTS_BSTR VTS_I4, 1L, L"1", 2L), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 18, DISPATCH_METHOD, nullptr, VTS_I4, 1L), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 19, DISPATCH_METHOD, nullptr, VTS_BSTR VTS_BSTR, L"/tmp/Icon/", L"DVR"), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 20, DISPATCH_METHOD, nullptr, VTS_I4, 1L), S_OK);
    EXPECT_EQ(OleInvokeHelper(map, 21, DISPATCH_METHOD, nullptr, VTS_BOOL, TRUE), S_OK);
    // 13 lies between ids that answer, 12 and 14, yet must be refused as unknown.
    EXPECT_EQ(OleInvokeHelper(map, 13, DISPATCH_METHOD, &result, VTS_NONE), DISP_E_MEMBERNOTFOUND);
    // Destroying the host also destroys the map, its child window.
    DestroyWindow(host);
}

}  // namespace
