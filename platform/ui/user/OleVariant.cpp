// Texts, variants and class ids of the dispatch calls.

#include "win/Ole.h"
#include "win/Utf.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>

namespace {

// A BSTR is preceded by its length in bytes, as on Windows, so SysStringLen needs no scan.
struct BstrHeader {
    // Counts the characters only, neither this header nor the terminating null.
    std::uint32_t bytes;
};

// Picks the targets that VariantChangeType converts through SetNumber. The flags are not masked
// off, so a type with VT_BYREF matches no case, and converting to it ends in DISP_E_BADVARTYPE
// unless the source already has that type.
bool IsNumberType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

template <class T>
HRESULT Fit(long double value, T& out)
{
    if constexpr (std::is_integral_v<T>) {
        const long double truncated = std::trunc(value);
        if (truncated < static_cast<long double>(std::numeric_limits<T>::min()) ||
            truncated > static_cast<long double>(std::numeric_limits<T>::max()))
            return DISP_E_OVERFLOW;
        out = static_cast<T>(truncated);
    } else {
        out = static_cast<T>(value);
    }
    return S_OK;
}

// The terminating null also gives -1, which is what stops ReadHex at the end of a text that is too
// short.
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Takes exactly the given number of digits and leaves p behind them; "1F" gives 1 * 16 + 15 = 31.
// On failure value holds only the digits read so far, so callers must give up.
bool ReadHex(const wchar_t*& p, int digits, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        const int v = HexValue(*p);
        if (v < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(v);
    }
    return true;
}

} // namespace

// Returns the address just past the header, so the string must be released with SysFreeString,
// which steps back to the start of the block. A non-null text must have length readable
// characters; nulls among them are copied like any other.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // Keeps header, characters and terminator together within 32 bits, so the byte count stored in
    // the header cannot wrap.
    if (length > (std::numeric_limits<std::uint32_t>::max() - sizeof(BstrHeader)) / sizeof(OLECHAR) - 1)
        return nullptr;
    const std::size_t bytes = sizeof(BstrHeader) + (static_cast<std::size_t>(length) + 1) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block)
        return nullptr;
    BstrHeader header{static_cast<std::uint32_t>(length * sizeof(OLECHAR))};
    std::memcpy(block, &header, sizeof header);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(BstrHeader));
    // Without a text the caller gets a zeroed buffer of the asked length to fill in.
    if (text)
        std::wmemcpy(chars, text, length);
    else
        std::wmemset(chars, 0, length);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    BstrHeader header{};
    std::memcpy(&header, reinterpret_cast<unsigned char*>(text) - sizeof(BstrHeader), sizeof header);
    return header.bytes / sizeof(OLECHAR);
}

INT SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (!target)
        return FALSE;
    // The copy is made before the old string is freed, so text may point into *target, and a
    // failed allocation leaves *target as it was. A null text succeeds and sets *target to null.
    BSTR copy = SysAllocString(text);
    if (text && !copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

// Overwrites without freeing, so a variant that owns a string must go through VariantClear
// instead.
void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    // An exact match: VT_BSTR | VT_BYREF only points at a string held elsewhere, which must not be
    // freed here.
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (destination == source)
        return S_OK;
    // Only an owned string gets storage of its own, copied by its stored length so embedded nulls
    // survive. Everything else is copied as it stands, so a by-reference variant and its copy
    // point at the same variable.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    }
    // Cleared only once the new string exists, so running out of memory leaves the destination
    // unchanged.
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

namespace vela::ole {

// Reads the value directly or through one reference. A null reference or a type outside the
// switch, such as VT_BSTR, gives false and leaves value alone.
bool GetNumber(const VARIANT& v, long double& value)
{
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const VARTYPE base = static_cast<VARTYPE>(v.vt & VT_TYPEMASK);
    if (byRef && !v.byref)
        return false;
    switch (base) {
    case VT_I1:
        value = byRef ? *v.pcVal : v.cVal;
        return true;
    case VT_UI1:
        value = byRef ? *v.pbVal : v.bVal;
        return true;
    case VT_I2:
        value = byRef ? *v.piVal : v.iVal;
        return true;
    case VT_UI2:
        value = byRef ? *v.puiVal : v.uiVal;
        return true;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        value = byRef ? *v.plVal : v.lVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        value = byRef ? *v.pulVal : v.ulVal;
        return true;
    case VT_I8:
        value = byRef ? *static_cast<const LONGLONG*>(v.byref) : v.llVal;
        return true;
    case VT_UI8:
        value = byRef ? *static_cast<const ULONGLONG*>(v.byref) : v.ullVal;
        return true;
    case VT_R4:
        value = byRef ? *v.pfltVal : v.fltVal;
        return true;
    case VT_R8:
        value = byRef ? *v.pdblVal : v.dblVal;
        return true;
    case VT_BOOL:
        // Any nonzero boolean reads as -1, the numeric form of VARIANT_TRUE. Converted on, true
        // becomes -1 as VT_I2 and 4294967295 as VT_UI4, but overflows as VT_UI1.
        value = (byRef ? *v.pboolVal : v.boolVal) != 0 ? -1 : 0;
        return true;
    default:
        return false;
    }
}

// Overwrites v without freeing it, so v must not own a string. On failure v is left zeroed with
// the requested type, not with its old value.
HRESULT SetNumber(VARIANT& v, VARTYPE vt, long double value)
{
    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1:
        hr = Fit(value, out.cVal);
        break;
    case VT_UI1:
        hr = Fit(value, out.bVal);
        break;
    case VT_I2:
        hr = Fit(value, out.iVal);
        break;
    case VT_UI2:
        hr = Fit(value, out.uiVal);
        break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        hr = Fit(value, out.lVal);
        break;
    case VT_UI4:
    case VT_UINT:
        // Colours and other unsigned values are often handed over in a signed variable.
        if (value < 0 && value >= static_cast<long double>(std::numeric_limits<LONG>::min())) {
            // Going through LONG keeps the bit pattern: -1 becomes 4294967295. Values below the
            // LONG minimum skip this branch and overflow in Fit.
            out.ulVal = static_cast<ULONG>(static_cast<LONG>(value));
            break;
        }
        hr = Fit(value, out.ulVal);
        break;
    case VT_I8:
        hr = Fit(value, out.llVal);
        break;
    case VT_UI8:
        hr = Fit(value, out.ullVal);
        break;
    case VT_R4:
        hr = Fit(value, out.fltVal);
        break;
    case VT_R8:
        hr = Fit(value, out.dblVal);
        break;
    case VT_BOOL:
        out.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_EMPTY:
        break;
    default:
        hr = DISP_E_TYPEMISMATCH;
        break;
    }
    if (FAILED(hr)) {
        VariantInit(&v);
        v.vt = vt;
        return hr;
    }
    v = out;
    return S_OK;
}

const wchar_t* TextOf(const std::wstring& s)
{
    return s.c_str();
}

std::wstring WideFromNarrow(const char* text)
{
    return text ? Utf8ToWide(text) : std::wstring();
}

std::string NarrowFromWide(const wchar_t* text)
{
    return text ? WideToUtf8(text) : std::string();
}

PackedArgs::~PackedArgs()
{
    // Runs before the strings are freed, because a write-back may still read them.
    WriteBack();
    for (BSTR b : owned)
        SysFreeString(b);
}

// The new value is zero apart from its type; the caller fills it in through the reference.
VARIANT& PackedArgs::Add(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    values.push_back(v);
    return values.back();
}

// Takes over the string until the destructor frees it, so the caller must not free it too.
// Returning it lets the call stand inside an assignment.
BSTR PackedArgs::Own(BSTR text)
{
    if (text)
        owned.push_back(text);
    return text;
}

void PackedArgs::WriteBack()
{
    // The list is taken out before it runs, so after an explicit call the destructor does not run
    // the same entries again.
    auto pending = std::move(writeBack);
    writeBack.clear();
    for (auto& f : pending)
        f();
}

} // namespace vela::ole

// The result is built in a local variant and replaces the destination only after the conversion
// has succeeded. So source and destination may be the same variant, and the error returns leave
// the destination as it was.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT, VARTYPE vt)
{
    if (!destination || !source)
        return E_INVALIDARG;
    const VARIANT* from = source;
    // A reference to another variant is followed once, and that variant is converted in its place.
    if (source->vt == (VT_VARIANT | VT_BYREF)) {
        if (!source->pvarVal)
            return E_INVALIDARG;
        from = source->pvarVal;
    }
    VARIANT out;
    VariantInit(&out);
    const VARTYPE fromBase = static_cast<VARTYPE>(from->vt & VT_TYPEMASK);
    const bool fromRef = (from->vt & VT_BYREF) != 0;
    if (vt == VT_EMPTY) {
        VariantClear(destination);
        return S_OK;
    }
    // Equal types need no conversion, and VT_VARIANT as target means a copy with the source's own
    // type.
    if (vt == VT_VARIANT || vt == from->vt) {
        const HRESULT hr = VariantCopy(&out, from);
        if (FAILED(hr))
            return hr;
    } else if (vt == VT_BSTR) {
        long double n = 0;
        // Stays empty for a VT_EMPTY source, which therefore converts to an empty string.
        std::wstring text;
        if (fromBase == VT_BSTR) {
            const BSTR b = fromRef ? (from->pbstrVal ? *from->pbstrVal : nullptr) : from->bstrVal;
            text = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
        } else if (from->vt == VT_EMPTY) {
        } else if (fromBase == VT_BOOL && vela::ole::GetNumber(*from, n)) {
            // Booleans are handled before the general number branch, which would write true as
            // "-1".
            text = n != 0 ? L"True" : L"False";
        } else if (vela::ole::GetNumber(*from, n)) {
            // Whole numbers are written without a decimal point, so 3.0 gives "3"; the limit keeps
            // the cast within long long.
            if (n == std::trunc(n) && std::fabs(n) < 1e18L) {
                text = std::to_wstring(static_cast<long long>(n));
            } else {
                // std::to_wstring writes six decimals, so 2.5 comes out as "2.500000" and is
                // trimmed to "2.5".
                text = std::to_wstring(static_cast<double>(n));
                while (!text.empty() && text.back() == L'0')
                    text.pop_back();
            }
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (IsNumberType(vt)) {
        long double n = 0;
        if (from->vt == VT_EMPTY) {
            n = 0;
        } else if (fromBase == VT_BSTR) {
            const BSTR b = fromRef ? (from->pbstrVal ? *from->pbstrVal : nullptr) : from->bstrVal;
            const std::wstring text = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
            // The words count only for a boolean target and in any case. Other text must be a
            // number, so "5" also converts to true.
            if (vt == VT_BOOL && (::wcscasecmp(text.c_str(), L"true") == 0 || ::wcscasecmp(text.c_str(), L"false") == 0)) {
                n = ::wcscasecmp(text.c_str(), L"true") == 0 ? 1 : 0;
            } else {
                wchar_t* end = nullptr;
                n = std::wcstold(text.c_str(), &end);
                // Blanks after the number are accepted, other characters are not: "12 " gives 12
                // and "12x" is a type mismatch.
                while (end && std::iswspace(*end))
                    ++end;
                if (text.empty() || !end || *end)
                    return DISP_E_TYPEMISMATCH;
            }
        } else if (!vela::ole::GetNumber(*from, n)) {
            return DISP_E_TYPEMISMATCH;
        }
        const HRESULT hr = vela::ole::SetNumber(out, vt, n);
        if (FAILED(hr))
            return hr;
    } else {
        return DISP_E_BADVARTYPE;
    }
    VariantClear(destination);
    *destination = out;
    return S_OK;
}

// Accepts only the braced form with groups of 8, 4, 4, 4 and 12 hex digits, in either case. The id
// is gathered in a local, so a malformed text leaves *clsid unchanged.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    const wchar_t* p = text;
    std::uint64_t v = 0;
    GUID g{};
    // Steps forward even on a mismatch, so after a failure p must not be read again; the callers
    // return at once.
    auto expect = [&p](wchar_t c) { return *p++ == c; };
    if (!expect(L'{') || !ReadHex(p, 8, v))
        return CO_E_CLASSSTRING;
    g.Data1 = static_cast<DWORD>(v);
    if (!expect(L'-') || !ReadHex(p, 4, v))
        return CO_E_CLASSSTRING;
    g.Data2 = static_cast<WORD>(v);
    if (!expect(L'-') || !ReadHex(p, 4, v))
        return CO_E_CLASSSTRING;
    g.Data3 = static_cast<WORD>(v);
    if (!expect(L'-'))
        return CO_E_CLASSSTRING;
    for (int i = 0; i < 8; ++i) {
        // The last eight bytes are written as two, a dash, then six.
        if (i == 2 && !expect(L'-'))
            return CO_E_CLASSSTRING;
        if (!ReadHex(p, 2, v))
            return CO_E_CLASSSTRING;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    // The check for the end of the text runs only once the brace has matched, so it never reads
    // past the terminator.
    if (!expect(L'}') || *p != 0)
        return CO_E_CLASSSTRING;
    *clsid = g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    const HRESULT hr = CLSIDFromString(text, iid);
    // Differs from CLSIDFromString only in the code reported for a malformed text.
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

int StringFromGUID2(REFGUID g, LPOLESTR buffer, int max)
{
    // The text takes 38 characters, 32 digits, 4 dashes and 2 braces, and the terminating null
    // makes 39. The returned count includes that null; 0 means the buffer was missing or too
    // small.
    if (!buffer || max < 39)
        return 0;
    std::swprintf(buffer, static_cast<std::size_t>(max), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
        static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0],
        g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return 39;
}

// Controls run on the threads that create them; nothing has to be set up per thread.
HRESULT OleInitialize(LPVOID)
{
    return S_OK;
}

// OleInitialize counts nothing, so there is nothing here to balance or release.
void OleUninitialize() {}

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return S_OK;
}

void CoUninitialize() {}
