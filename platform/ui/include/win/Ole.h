#pragma once
// ActiveX controls: windows that their host calls by dispatch id and that report events by
// dispatch id, created by class id (CLSID) from a registry that control files fill.
//
// Writing a control (its own shared object, loaded by the host with LoadLibrary):
//
//     class CGridControl final : public IOleControl {
//     public:
//         explicit CGridControl(const OleControlCreate& c) : events(c.events) { /* CreateWindowEx... */ }
//         HWND GetWindow() const override { return window; }
//         HRESULT Invoke(DISPID id, WORD flags, OleArgs args, VARIANT* result) override
//         {
//             return Map().Invoke(*this, id, flags, args, result);
//         }
//         BOOL SetSplitCount(LONG count);
//         void Clicked() { OleFireEvent(events, DISPID_CLICK, VTS_NONE); }
//         void Key(LONG* code, LONG pane) { OleFireEvent(events, 8, VTS_PI4 VTS_I4, code, pane); }
//     private:
//         static const OleDispatchMap<CGridControl>& Map()
//         {
//             static const auto map = OleDispatchMap<CGridControl>().Method(6, &CGridControl::SetSplitCount);
//             return map;
//         }
//         IOleEventSink* events;
//         HWND window = nullptr;
//     };
//     std::unique_ptr<IOleControl> CreateGrid(const OleControlCreate& c)
//     {
//         auto control = std::make_unique<CGridControl>(c);
//         return control->GetWindow() ? std::move(control) : nullptr;
//     }
//     extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
//     {
//         return OleRegisterControl(kGridClsid, &CreateGrid);
//     }
//
// - The factory makes the control's window as a child of `parent` with the given rectangle, id
//   and style, and returns the object; null when the window could not be made. The host's site
//   owns the object and deletes it after the window's WM_NCDESTROY: a control never deletes
//   itself.
// - Invoke receives the arguments in the caller's order (first argument first), each VARIANT of
//   the kind the caller's parameter string named; OleDispatchMap converts them to the member
//   function's parameter types and its return value back.
// - Events go through the sink given at creation. On the host's GUI thread they reach the
//   container at once; from another thread they are copied and posted to the GUI thread (an
//   event with by-reference arguments asks for an answer and must be fired on the GUI thread).
// - DllRegisterServer returns `long` (the HRESULT sign-extended), so a host that reads it as a
//   32-bit HRESULT and one that reads it as a long both see a failure as negative.
// - The control's file is a MODULE library linking platform_ui, named "<Name>.ocx" (see
//   TestLampOcx in platform/ui/CMakeLists.txt). A program with a window system exports its
//   symbols (-rdynamic), so the control's calls bind to the host's one window system.
//
// A host creates a control with OleCreateControl (or CWnd::CreateControl, or a dialog template
// item whose class is the CLSID text "{...}"), calls it with OleInvoke (or CWnd::InvokeHelper)
// and receives its events as the registered message OleControlEventMessage() sent to the
// control's parent (CWnd routes it to the event sink map).

#include "win/Types.h"

#include <concepts>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
using DISPID = LONG;
using SCODE = LONG;
using MEMBERID = DISPID;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_CLICK = -600;
constexpr DISPID DISPID_DBLCLICK = -601;
constexpr DISPID DISPID_KEYDOWN = -602;
constexpr DISPID DISPID_KEYPRESS = -603;
constexpr DISPID DISPID_KEYUP = -604;
constexpr DISPID DISPID_MOUSEDOWN = -605;
constexpr DISPID DISPID_MOUSEMOVE = -606;
constexpr DISPID DISPID_MOUSEUP = -607;
constexpr DISPID DISPID_ERROREVENT = -608;

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010Eu);

// Parameter-type strings: one byte per parameter, the VARTYPE, with 0x40 for "by reference".
// They concatenate: VTS_I4 VTS_BSTR.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_WBSTR "\x08"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_I1 "\x10"
#define VTS_UI1 "\x11"
#define VTS_UI2 "\x12"
#define VTS_UI4 "\x13"
#define VTS_COLOR VTS_UI4
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PI1 "\x50"
#define VTS_PUI1 "\x51"
#define VTS_PUI2 "\x52"
#define VTS_PUI4 "\x53"

constexpr BYTE VT_MFCBYREF = 0x40;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)

// Texts of the dispatch calls. A BSTR carries its length; null is the empty text.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
INT SysReAllocString(BSTR* target, LPCOLESTR text);

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
// A deep copy: texts are copied; by-reference values keep pointing where they pointed.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Converts between the numbers, BOOL and text (decimal). By-reference sources are read through.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE vt);

// Text to a date value, through COleDateTime::ParseDateTime (the locale and flags are not used).
// A text with a blank where a digit goes does not convert ("0 :  ", "2024-0 -  ", "09:3 "): blanks
// are allowed only alone between the date and the time. Hours 0..23, minutes 0..59 and real
// calendar dates only. S_OK or DISP_E_TYPEMISMATCH; *result is written on success only.
using DATE = double; // as mfc/CTime.h has it
HRESULT VarDateFromStr(LPCOLESTR text, LCID locale, ULONG flags, DATE* result);

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", either case.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// The braced upper-case form; the number of characters written with the terminator, 0 when
// the buffer is too small (39 are needed).
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int max);

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;

// A dispatch call's arguments, first argument first.
using OleArgs = std::span<VARIANT>;

// Where a control's events go: the host's site of the control.
class IOleEventSink {
public:
    virtual HRESULT FireEvent(DISPID dispid, OleArgs args) = 0;

protected:
    ~IOleEventSink() = default;
};

// What the host holds of a control: its window and its dispatch table.
class IOleControl {
public:
    virtual ~IOleControl() = default;
    virtual HWND GetWindow() const = 0;
    virtual HRESULT Invoke(DISPID dispid, WORD flags, OleArgs args, VARIANT* result) = 0;
};

struct OleControlCreate {
    CLSID clsid{};
    HWND parent = nullptr;
    RECT rect{};          // in the parent's client coordinates
    UINT id = 0;          // the control id of the window
    DWORD style = 0;      // WS_CHILD, WS_VISIBLE, WS_TABSTOP ...
    LPCWSTR windowName = nullptr;
    IOleEventSink* events = nullptr; // valid until the control is deleted
};

using OLECONTROLFACTORY = std::unique_ptr<IOleControl> (*)(const OleControlCreate& create);
// What a control's file exports.
using DLLREGISTERSERVER = long (*)();

// The process-wide registry of control classes. A second registration of a class id replaces
// the first (the file was registered again).
HRESULT OleRegisterControl(REFCLSID clsid, OLECONTROLFACTORY factory);
HRESULT OleUnregisterControl(REFCLSID clsid);
BOOL OleIsControlRegistered(REFCLSID clsid);

// Creates a registered control as a child of parent; null (with GetLastError giving
// ERROR_CANNOT_FIND_WND_CLASS for an unknown class) when it cannot be made.
HWND OleCreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent, UINT id);
// The control whose window this is, or null.
IOleControl* OleGetControl(HWND window);
// Calls the control by dispatch id. From a thread other than the control's, the call is
// carried over to the control's thread and waited for.
HRESULT OleInvoke(HWND window, DISPID dispid, WORD flags, OleArgs args, VARIANT* result);

// The message a control's parent receives for each event: wParam the control's window,
// lParam an OLECONTROLEVENT*. A parent that handles it returns non-zero.
UINT OleControlEventMessage();
struct OLECONTROLEVENT {
    UINT controlId = 0;
    DISPID dispid = 0;
    OleArgs args;
    HRESULT result = S_FALSE; // S_OK when a handler took it
};

namespace vela::ole {

// Arguments packed from C++ values for a call or an event: owns the texts it made and writes
// by-reference values back into the caller's variables when it goes.
class PackedArgs {
public:
    PackedArgs() = default;
    PackedArgs(const PackedArgs&) = delete;
    PackedArgs& operator=(const PackedArgs&) = delete;
    ~PackedArgs();

    OleArgs Args() { return OleArgs(values); }
    HRESULT Status() const { return status; }
    void Fail(HRESULT hr)
    {
        if (FAILED(hr) && SUCCEEDED(status))
            status = hr;
    }
    VARIANT& Add(VARTYPE vt);
    BSTR Own(BSTR text);
    template <class F>
    void OnDone(F&& f) { writeBack.emplace_back(std::forward<F>(f)); }
    // Writes the by-reference values back now (also done when the object goes).
    void WriteBack();

private:
    std::vector<VARIANT> values;
    std::vector<BSTR> owned;
    std::vector<std::function<void()>> writeBack;
    HRESULT status = S_OK;
};

template <class T>
concept Integer = std::is_integral_v<T> || std::is_enum_v<T>;
template <class T>
concept Number = Integer<T> || std::is_floating_point_v<T>;
template <class T>
concept WideText = std::is_convertible_v<const T&, const wchar_t*> || std::is_same_v<std::decay_t<T>, std::wstring>;

const wchar_t* TextOf(const std::wstring& s);
inline const wchar_t* TextOf(const wchar_t* s) { return s; }
template <class T>
    requires(!std::is_same_v<std::decay_t<T>, std::wstring> && std::is_convertible_v<const T&, const wchar_t*>)
const wchar_t* TextOf(const T& s)
{
    return static_cast<const wchar_t*>(s);
}
std::wstring WideFromNarrow(const char* text);
std::string NarrowFromWide(const wchar_t* text);

// Stores a number as the VARIANT kind vt (by value).
HRESULT SetNumber(VARIANT& v, VARTYPE vt, long double value);
// The number a VARIANT holds (through a reference too); false when it holds none.
bool GetNumber(const VARIANT& v, long double& value);

// A by-reference parameter: a pointer to a variable of the exact kind is passed as it is;
// another integer kind goes through a temporary that is written back after the call.
template <class Target, class T>
void PackPointer(PackedArgs& packed, VARTYPE vt, T* pointer)
{
    VARIANT& v = packed.Add(static_cast<VARTYPE>(vt | VT_BYREF));
    if (!pointer) {
        v.byref = nullptr;
        return;
    }
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Target>) {
        v.byref = const_cast<std::remove_cv_t<T>*>(pointer);
    } else if constexpr (Number<T> && !std::is_const_v<T>) {
        auto temp = std::make_shared<Target>(static_cast<Target>(*pointer));
        v.byref = temp.get();
        packed.OnDone([temp, pointer] { *pointer = static_cast<T>(*temp); });
    } else {
        packed.Fail(DISP_E_TYPEMISMATCH);
    }
}

template <class A>
void PackOne(PackedArgs& packed, BYTE code, A&& arg)
{
    using T = std::decay_t<A>; // text literals as pointers
    const bool byRef = (code & VT_MFCBYREF) != 0;
    const VARTYPE vt = static_cast<VARTYPE>(code & ~VT_MFCBYREF);
    if (!byRef) {
        if constexpr (std::is_same_v<T, VARIANT>) {
            VARIANT& v = packed.Add(VT_EMPTY);
            if (vt == VT_VARIANT) {
                VariantCopy(&v, &arg);
                if (v.vt == VT_BSTR)
                    packed.Own(v.bstrVal);
            } else if (FAILED(VariantChangeType(&v, &arg, 0, vt))) {
                packed.Fail(DISP_E_TYPEMISMATCH);
            } else if (v.vt == VT_BSTR) {
                packed.Own(v.bstrVal);
            }
        } else if (vt == VT_BSTR) {
            VARIANT& v = packed.Add(VT_BSTR);
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                v.bstrVal = nullptr;
            } else if constexpr (std::is_convertible_v<const T&, const char*>) {
                const std::wstring wide = WideFromNarrow(static_cast<const char*>(arg));
                v.bstrVal = packed.Own(SysAllocString(wide.c_str()));
            } else if constexpr (WideText<T>) {
                const wchar_t* text = TextOf(arg);
                v.bstrVal = text ? packed.Own(SysAllocString(text)) : nullptr;
            } else {
                packed.Fail(DISP_E_TYPEMISMATCH);
            }
        } else if (vt == VT_VARIANT) {
            packed.Fail(DISP_E_TYPEMISMATCH);
        } else if constexpr (Number<T>) {
            VARIANT& v = packed.Add(VT_EMPTY);
            if constexpr (std::is_enum_v<T>)
                packed.Fail(SetNumber(v, vt, static_cast<long double>(static_cast<std::underlying_type_t<T>>(arg))));
            else
                packed.Fail(SetNumber(v, vt, static_cast<long double>(arg)));
        } else {
            packed.Add(VT_EMPTY);
            packed.Fail(DISP_E_TYPEMISMATCH);
        }
        return;
    }
    if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_pointer_t<T>;
        switch (vt) {
        case VT_I2:
            PackPointer<SHORT>(packed, vt, arg);
            return;
        case VT_I4:
            PackPointer<LONG>(packed, vt, arg);
            return;
        case VT_UI1:
            PackPointer<BYTE>(packed, vt, arg);
            return;
        case VT_UI2:
            PackPointer<USHORT>(packed, vt, arg);
            return;
        case VT_UI4:
            PackPointer<ULONG>(packed, vt, arg);
            return;
        case VT_R4:
            PackPointer<FLOAT>(packed, vt, arg);
            return;
        case VT_R8:
            PackPointer<DOUBLE>(packed, vt, arg);
            return;
        case VT_BOOL:
            if constexpr (std::is_same_v<std::remove_cv_t<P>, VARIANT_BOOL>) {
                PackPointer<VARIANT_BOOL>(packed, vt, arg);
            } else if constexpr (Integer<P> && !std::is_const_v<P>) {
                // A BOOL or bool variable: TRUE/FALSE in, TRUE/FALSE out.
                VARIANT& v = packed.Add(static_cast<VARTYPE>(VT_BOOL | VT_BYREF));
                auto temp = std::make_shared<VARIANT_BOOL>(arg && *arg ? VARIANT_TRUE : VARIANT_FALSE);
                v.pboolVal = arg ? temp.get() : nullptr;
                if (arg)
                    packed.OnDone([temp, arg] { *arg = static_cast<P>(*temp != 0); });
            } else {
                packed.Add(VT_EMPTY);
                packed.Fail(DISP_E_TYPEMISMATCH);
            }
            return;
        case VT_I1:
            // 8-bit text (or one character) by reference.
            if constexpr (std::is_same_v<std::remove_cv_t<P>, char>) {
                packed.Add(static_cast<VARTYPE>(VT_I1 | VT_BYREF)).pcVal = const_cast<char*>(arg);
            } else {
                packed.Add(VT_EMPTY);
                packed.Fail(DISP_E_TYPEMISMATCH);
            }
            return;
        case VT_BSTR:
            if constexpr (std::is_same_v<std::remove_cv_t<P>, BSTR>) {
                packed.Add(static_cast<VARTYPE>(VT_BSTR | VT_BYREF)).pbstrVal = const_cast<BSTR*>(arg);
            } else if constexpr (!std::is_const_v<P> && std::is_assignable_v<P&, const wchar_t*> &&
                                 std::is_class_v<P>) {
                // A CString or std::wstring variable: its text in, the answer out.
                VARIANT& v = packed.Add(static_cast<VARTYPE>(VT_BSTR | VT_BYREF));
                auto temp = std::make_shared<BSTR>(arg ? SysAllocString(TextOf(*arg)) : nullptr);
                v.pbstrVal = arg ? temp.get() : nullptr;
                if (arg)
                    packed.OnDone([temp, arg] {
                        *arg = *temp ? *temp : L"";
                        SysFreeString(*temp);
                    });
            } else {
                packed.Add(VT_EMPTY);
                packed.Fail(DISP_E_TYPEMISMATCH);
            }
            return;
        case VT_VARIANT:
            if constexpr (std::is_same_v<std::remove_cv_t<P>, VARIANT>) {
                packed.Add(static_cast<VARTYPE>(VT_VARIANT | VT_BYREF)).pvarVal = const_cast<VARIANT*>(arg);
            } else {
                packed.Add(VT_EMPTY);
                packed.Fail(DISP_E_TYPEMISMATCH);
            }
            return;
        default:
            break;
        }
        packed.Add(VT_EMPTY);
        packed.Fail(DISP_E_BADVARTYPE);
    } else {
        packed.Add(VT_EMPTY);
        packed.Fail(DISP_E_TYPEMISMATCH);
    }
}

// Packs C++ arguments by a parameter-type string; the count must match.
template <class... A>
void Pack(PackedArgs& packed, const BYTE* params, A&&... args)
{
    const std::size_t count = params ? std::strlen(reinterpret_cast<const char*>(params)) : 0;
    if (count != sizeof...(A)) {
        packed.Fail(DISP_E_BADPARAMCOUNT);
        return;
    }
    std::size_t i = 0;
    (PackOne(packed, params[i++], std::forward<A>(args)), ...);
}

// Holds what an argument conversion made for the length of a call.
class Unpacked {
public:
    Unpacked() = default;
    Unpacked(const Unpacked&) = delete;
    Unpacked& operator=(const Unpacked&) = delete;
    ~Unpacked()
    {
        for (auto& f : writeBack)
            f();
    }
    std::string& Keep(std::string s) { return *narrow.emplace_back(std::make_unique<std::string>(std::move(s))); }
    template <class F>
    void OnDone(F&& f) { writeBack.emplace_back(std::forward<F>(f)); }
    HRESULT status = S_OK;

private:
    std::vector<std::unique_ptr<std::string>> narrow;
    std::vector<std::function<void()>> writeBack;
};

// One VARIANT as the C++ parameter type P; sets holder.status on a mismatch.
template <class P>
std::remove_cvref_t<P> Unpack(VARIANT& v, Unpacked& holder)
{
    using T = std::remove_cvref_t<P>;
    VARIANT* source = &v;
    if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal)
        source = v.pvarVal;
    const VARTYPE base = static_cast<VARTYPE>(source->vt & VT_TYPEMASK);
    const bool byRef = (source->vt & VT_BYREF) != 0;
    if constexpr (std::is_same_v<T, VARIANT>) {
        return *source;
    } else if constexpr (std::is_same_v<T, VARIANT*>) {
        return source;
    } else if constexpr (Number<T>) {
        long double value = 0;
        if (source->vt == VT_EMPTY)
            return T{};
        if (source->vt == VT_BOOL || (byRef && base == VT_BOOL && source->pboolVal)) {
            const VARIANT_BOOL b = byRef ? *source->pboolVal : source->boolVal;
            return static_cast<T>(b != 0 ? 1 : 0);
        }
        if (!GetNumber(*source, value)) {
            holder.status = DISP_E_TYPEMISMATCH;
            return T{};
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>) {
        if (source->vt == VT_BSTR)
            return const_cast<T>(source->bstrVal ? source->bstrVal : L"");
        if (source->vt == (VT_BSTR | VT_BYREF) && source->pbstrVal)
            return const_cast<T>(*source->pbstrVal ? *source->pbstrVal : L"");
        holder.status = DISP_E_TYPEMISMATCH;
        return nullptr;
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        if (source->vt == (VT_I1 | VT_BYREF))
            return source->pcVal;
        if (source->vt == VT_BSTR)
            return holder.Keep(NarrowFromWide(source->bstrVal)).data();
        holder.status = DISP_E_TYPEMISMATCH;
        return nullptr;
    } else if constexpr (std::is_same_v<T, BSTR*>) {
        if (source->vt == (VT_BSTR | VT_BYREF))
            return source->pbstrVal;
        holder.status = DISP_E_TYPEMISMATCH;
        return nullptr;
    } else if constexpr (std::is_class_v<T> && std::is_constructible_v<T, const wchar_t*>) {
        if (source->vt == VT_BSTR)
            return T(source->bstrVal ? source->bstrVal : L"");
        holder.status = DISP_E_TYPEMISMATCH;
        return T();
    } else if constexpr (std::is_pointer_v<T> && Number<std::remove_pointer_t<T>>) {
        using Q = std::remove_pointer_t<T>;
        if (!byRef || !source->byref) {
            holder.status = DISP_E_TYPEMISMATCH;
            return nullptr;
        }
        // The variable behind the reference, read and written as its own kind.
        auto bridge = [&holder](auto* target) -> T {
            using S = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<S, Q>) {
                return target;
            } else {
                auto temp = std::make_shared<Q>(static_cast<Q>(*target));
                holder.OnDone([temp, target] { *target = static_cast<S>(*temp); });
                return temp.get();
            }
        };
        switch (base) {
        case VT_I2:
            return bridge(source->piVal);
        case VT_I4:
        case VT_INT:
            return bridge(source->plVal);
        case VT_UI1:
            return bridge(source->pbVal);
        case VT_I1:
            return bridge(source->pcVal);
        case VT_UI2:
            return bridge(source->puiVal);
        case VT_UI4:
        case VT_UINT:
            return bridge(source->pulVal);
        case VT_R4:
            return bridge(source->pfltVal);
        case VT_R8:
            return bridge(source->pdblVal);
        case VT_BOOL: {
            if constexpr (std::is_same_v<Q, VARIANT_BOOL>) {
                return source->pboolVal;
            } else {
                VARIANT_BOOL* target = source->pboolVal;
                auto temp = std::make_shared<Q>(static_cast<Q>(*target != 0 ? 1 : 0));
                holder.OnDone([temp, target] { *target = *temp ? VARIANT_TRUE : VARIANT_FALSE; });
                return temp.get();
            }
        }
        default:
            holder.status = DISP_E_TYPEMISMATCH;
            return nullptr;
        }
    } else {
        static_assert(sizeof(T) == 0, "no conversion from a dispatch argument to this parameter type");
    }
}

// A member function's result as a VARIANT.
template <class R>
void StoreResult(VARIANT* result, R&& value)
{
    if (!result)
        return;
    using T = std::remove_cvref_t<R>;
    VariantClear(result);
    if constexpr (std::is_same_v<T, bool>) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (Integer<T> && sizeof(T) <= 2 && std::is_signed_v<T>) {
        result->vt = VT_I2;
        result->iVal = static_cast<SHORT>(value);
    } else if constexpr (Integer<T> && std::is_unsigned_v<T>) {
        result->vt = VT_UI4;
        result->ulVal = static_cast<ULONG>(value);
    } else if constexpr (Integer<T>) {
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        result->vt = VT_R8;
        result->dblVal = static_cast<DOUBLE>(value);
    } else if constexpr (std::is_same_v<T, VARIANT>) {
        VariantCopy(result, &value);
    } else if constexpr (WideText<T>) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(TextOf(value));
    } else {
        static_assert(sizeof(T) == 0, "no conversion from this result type to a dispatch result");
    }
}

template <class R, class... P, class F, std::size_t... I>
HRESULT CallUnpacked(F&& call, OleArgs args, VARIANT* result, std::index_sequence<I...>)
{
    if (args.size() != sizeof...(P))
        return DISP_E_BADPARAMCOUNT;
    Unpacked holder;
    // Braced initialisation converts the arguments in order.
    std::tuple<std::remove_cvref_t<P>...> values{Unpack<P>(args[I], holder)...};
    if (FAILED(holder.status))
        return holder.status;
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(values)...);
        if (result)
            VariantClear(result);
    } else {
        StoreResult(result, call(std::get<I>(values)...));
    }
    return S_OK;
}

// Calls a member function with dispatch arguments converted to its parameter types.
template <class Object, class C, class R, class... P>
HRESULT CallMember(Object& object, R (C::*pfn)(P...), OleArgs args, VARIANT* result)
{
    return CallUnpacked<R, P...>([&](auto&... v) -> R { return (object.*pfn)(v...); }, args, result,
        std::index_sequence_for<P...>{});
}
template <class Object, class C, class R, class... P>
HRESULT CallMember(Object& object, R (C::*pfn)(P...) const, OleArgs args, VARIANT* result)
{
    return CallUnpacked<R, P...>([&](auto&... v) -> R { return (object.*pfn)(v...); }, args, result,
        std::index_sequence_for<P...>{});
}

} // namespace vela::ole

// A control's dispatch table: methods and properties by dispatch id, bound to member functions.
template <class T>
class OleDispatchMap {
public:
    template <class M>
    OleDispatchMap&& Method(DISPID id, M pfn) &&
    {
        Add(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, pfn);
        return std::move(*this);
    }
    template <class M>
    OleDispatchMap&& Get(DISPID id, M pfn) &&
    {
        Add(id, DISPATCH_PROPERTYGET, pfn);
        return std::move(*this);
    }
    template <class M>
    OleDispatchMap&& Put(DISPID id, M pfn) &&
    {
        Add(id, DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF, pfn);
        return std::move(*this);
    }

    HRESULT Invoke(T& object, DISPID id, WORD flags, OleArgs args, VARIANT* result) const
    {
        for (const Entry& e : entries)
            if (e.id == id && (e.flags & flags))
                return e.call(object, args, result);
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    struct Entry {
        DISPID id;
        WORD flags;
        std::function<HRESULT(T&, OleArgs, VARIANT*)> call;
    };
    template <class M>
    void Add(DISPID id, WORD flags, M pfn)
    {
        entries.push_back({id, flags, [pfn](T& object, OleArgs args, VARIANT* result) {
                               return vela::ole::CallMember(object, pfn, args, result);
                           }});
    }
    std::vector<Entry> entries;
};

// A parameter-type string, given as VTS_ text or as a BYTE array of codes.
struct OleParamTypes {
    OleParamTypes(const void* codes) : codes(static_cast<const BYTE*>(codes)) {}
    const BYTE* codes;
};

// Fires an event with C++ arguments described by a parameter-type string.
template <class... A>
HRESULT OleFireEvent(IOleEventSink* sink, DISPID dispid, OleParamTypes params, A&&... args)
{
    if (!sink)
        return E_POINTER;
    vela::ole::PackedArgs packed;
    vela::ole::Pack(packed, params.codes, std::forward<A>(args)...);
    if (FAILED(packed.Status()))
        return packed.Status();
    return sink->FireEvent(dispid, packed.Args());
}

// Calls a control with C++ arguments described by a parameter-type string.
template <class... A>
HRESULT OleInvokeHelper(HWND window, DISPID dispid, WORD flags, VARIANT* result, OleParamTypes params, A&&... args)
{
    vela::ole::PackedArgs packed;
    vela::ole::Pack(packed, params.codes, std::forward<A>(args)...);
    if (FAILED(packed.Status()))
        return packed.Status();
    return OleInvoke(window, dispid, flags, packed.Args(), result);
}
