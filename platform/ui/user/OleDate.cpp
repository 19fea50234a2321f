// Text to OLE date values.

#include "win/Ole.h"
#include "mfc/CTime.h"

#include <string_view>

namespace {

// Blanks may stand only alone between two non-blank parts, never next to a separator and never
// at either end: everywhere else a blank is a digit not typed yet.
bool BlanksOnlyBetweenParts(std::wstring_view text)
{
    auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    auto isSeparator = [](wchar_t c) { return c == L':' || c == L'-' || c == L'/'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isBlank(text[i]))
            continue;
        if (i == 0 || i + 1 == text.size())
            return false;
        const wchar_t before = text[i - 1];
        const wchar_t after = text[i + 1];
        if (isBlank(before) || isBlank(after) || isSeparator(before) || isSeparator(after))
            return false;
    }
    return true;
}

} // namespace

HRESULT VarDateFromStr(LPCOLESTR text, LCID, ULONG, DATE* result)
{
    if (!text || !result)
        return E_INVALIDARG;
    if (!BlanksOnlyBetweenParts(text))
        return DISP_E_TYPEMISMATCH;
    COleDateTime value;
    if (!value.ParseDateTime(text) || value.GetStatus() != COleDateTime::valid)
        return DISP_E_TYPEMISMATCH;
    *result = value.m_dt;
    return S_OK;
}
