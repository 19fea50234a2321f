/*
 * Turns result codes and tip numbers into English text keys and chooses which of them a page
 * shows. FindResultText and FindTipText look into constant tables, and the other functions build
 * on these two. ChoosePageTip tries the page's own wording first, then the general result table,
 * then a tip that depends on the request. The choosing functions return untranslated keys; only
 * ShowResultCodeMessage translates and displays. The tables never change, so the pointers found in
 * them stay valid for the whole run.
 */
#include "ResultText.h"

#include "InitLanguage.h"
#include "corvex/LogicCommand.h"

#include "win/Dialogs.h"

#include <iterator>
#include <cstdint>

namespace {

struct ResultRow {
    std::int32_t code;
    const wchar_t* text;
};

// Codes from 0x80000000 up do not fit a signed 32-bit value, and brace initialisation would reject
// them as narrowing. The cast keeps the bit pattern: 0x81000003 becomes -2130706429, which is the
// number a signed result is compared with.
constexpr std::int32_t Hex(std::uint32_t pattern)
{
    return static_cast<std::int32_t>(pattern);
}

// The rows are not sorted by code (525 follows 536), so they must be searched one by one. The
// texts double as translation keys: changing the spelling of one changes the key given to
// TranslateText. Several codes may share a text, as 423 and 531 do.
constexpr ResultRow kResultRows[] = {
    {421, L"User ID is not exist"},
    {422, L"The user cann't find ID"},
    {423, L"User is not exist"},
    {424, L"Password error"},
    {425, L"User ID error"},
    {426, L"The user is locked"},
    {427, L"The user has logined"},
    {428, L"Session is not exist"},
    {431, L"Camera ID error"},
    {432, L"Not find device"},
    {531, L"User is not exist"},
    {535, L"Another user is usering this camera"},
    {536, L"Having been limited to playback"},
    {525, L"No MTS to be userd"},
    {537, L"No DMS to be userd"},
    {545, L"No SS to be userd"},
    {546, L"Query timeout"},
    {547, L"Query playback video error"},
    {Hex(0x81000003), L"Request timeout"},
    {Hex(0x81000004), L"Param error"},
    {Hex(0x81000005), L"Connect error"},
    {Hex(0x81000006), L"Connect Discon"},
    {Hex(0x81000007), L"Device is not exist"},
    {Hex(0x81000009), L"The user is locked"},
    {Hex(0x8100000A), L"The user is deleted"},
    {Hex(0x8100000B), L"No right"},
    {Hex(0x8100000C), L""},
    {Hex(0x8100000D), L"File has been userd"},
    {Hex(0x8100000E), L"Discon"},
    {Hex(0x8100000F), L"Having been record"},
    {Hex(0x81000010), L"Palyback video has been used"},
    {Hex(0x81000011), L"Conflict"},
    {Hex(0x81000012), L"Failed to write file"},
    {Hex(0x81000019), L"Failed to login in device"},
    {Hex(0x8100001A), L"Refuse to connect device"},
    {Hex(0x8100001B), L"Refuse to ask media"},
    {Hex(0x8100001C), L"Failed to play media"},
    {548, L"The MTS which relate this device cann't be userd"},
    {549, L"The device is talking"},
    {550, L"The device dont talk"},
    {551, L"System cann't use monitor"},
    {552, L"System cann't use playback"},
    {553, L"System cann't use alarm"},
    {554, L"System cann't use map"},
    {555, L"System cann't use SS"},
    {556, L"User number have been more than bound"},
    {557, L"Have been more than system playback bound"},
    {542, L"Have been more than system reach bound"},
    {1000, L"SS error"},
    {1001, L"SS already login"},
    {1002, L"SS session id is invalid"},
    {1003, L"SS not login"},
    {1004, L"SS connect invalid"},
    {1005, L"SS device type invalid"},
    {1006, L"SS camera id invalid"},
    {1007, L"SS camera session exist"},
    {1008, L"SS camera session not exist"},
    {1009, L"SS find the same token"},
    {1010, L"SS unknown record type"},
    {1011, L"SS file name is invalid"},
    {1012, L"SS time is invalid"},
    {1013, L"SS can not find session"},
    {1014, L"SS rtsp url is invalid"},
    {1015, L"SS plan exist"},
    {1101, L"SS device not login"},
    {1102, L"SS sdk operate failed"},
    {1103, L"SS session user out"},
    {1104, L"SS rtsp connect failed"},
    {1105, L"SS rtsp listen failed"},
    {1106, L"SS rtsp setup failed"},
    {1107, L"SS rtsp play failed"},
    {1108, L"SS add rtsp session failed"},
    {1109, L"SS disk space not enough"},
    {1110, L"SS open file failed"},
    {1111, L"SS not find rtsp client"},
    {1112, L"SS rtsp disconnect"},
    {1113, L"SS record query timeout"},
};
// Fails the build when a row is added or dropped without changing the count.
static_assert(std::size(kResultRows) == 77);

// A tip's number is its position counted from 1, so tip 1 is the first entry. Inserting or
// removing an entry in the middle renumbers all that follow, including 1, 4, 7, 13, 18 and 19,
// which are used as plain numbers below.
constexpr const wchar_t* kTips[] = {
    L"Unkonw error",
    L"Device discon or no right",
    L"Device no right",
    L"No video sign",
    L"Please select video window",
    L"Please select which channel to query",
    L"Fail to query video",
    L"No playback video",
    L"Cann't find playback video which in the time",
    L"Cann't find playback video",
    L"The video window has been used",
    L"Play window error",
    L"Playback video play error",
    L"Play next playback video",
    L"Pause playback video error",
    L"The playback video is playing or not prepare",
    L"Finish playing",
    L"Download file error",
    L"Stop file error",
    L"Please select which channel to download",
    L"Platback video is downlaoding, cann't query",
    L"Not find playback video",
    L"Please select device",
    L"Please select one alarm area",
    L"Querying playback video don't finish,please wait",
    L"Finish querying playback video",
    L"Stop the playback video while query again",
    L"The num of slice is more than 20",
    L"The time of interval is more than total time",
    L"Success to analyse playback slice!",
    L"Failed to anaylyse playback slice!",
    L"Play to next slice!",
    L"Failed to find the time of slice!",
};
static_assert(std::size(kTips) == 33);

// Gives one code a different wording on one page. Code 427 reads "The user has logined" in the
// general table, but on the playback page it says that the video is playing or used.
struct PageRow {
    ResultTipTarget page;
    std::int32_t code;
    const wchar_t* text;
};

// Rows a page looks up before the result table.
constexpr PageRow kPageRows[] = {
    {RESULT_TIP_PLAYBACK, 427, L"The Playback video is playing or used"},
    {RESULT_TIP_PLAYBACK, Hex(0x81000010), L"The Playback video is playing or used"},
    {RESULT_TIP_SLICE, 427, L"The Playback video is playing or used"},
    {RESULT_TIP_SLICE, Hex(0x81000010), L"The Playback video is playing or used"},
    {RESULT_TIP_DOWNLOAD, 427, L"The Playback video is used"},
};

// The tip a page falls back to when a result has no text, by request code; 0 = nothing.
int PageFallbackTip(ResultTipTarget page, int code)
{
    // The numbers returned are positions in kTips, counted from 1: 7 is "Fail to query video", 13
    // "Playback video play error", 18 "Download file error" and 19 "Stop file error".
    switch (code) {
    // The one request whose tip is the same on every page.
    case LOGIC_CMD_QUERY_RECORDS:
        return 7;
    case LOGIC_CMD_START_PLAYBACK:
        return page == RESULT_TIP_DOWNLOAD ? 0 : 13;
    case LOGIC_CMD_START_DOWNLOAD:
        return page == RESULT_TIP_DOWNLOAD ? 18 : 0;
    case LOGIC_CMD_STOP_DOWNLOAD:
        return page == RESULT_TIP_DOWNLOAD ? 19 : 0;
    default:
        return 0;
    }
}

} // namespace

const wchar_t* FindResultText(int code)
{
    // The first matching row wins. Null means that the code has no row; a caller that needs
    // visible text must also check for an empty one.
    for (const ResultRow& row : kResultRows)
        if (row.code == code)
            return row.text;
    return nullptr;
}

const wchar_t* FindTipText(int number)
{
    // Valid numbers run from 1 to 33. Both 0 and 34 give null, and the check keeps number - 1
    // inside the table.
    if (number < 1 || number > static_cast<int>(std::size(kTips)))
        return nullptr;
    return kTips[number - 1];
}

std::wstring ResultCodeMessageKey(int code)
{
    // A code with no text falls back to tip 1, so the caller always gets a key to show. Tip 1 must
    // exist, as a std::wstring cannot be built from null.
    const wchar_t* text = FindResultText(code);
    if (text == nullptr || *text == L'\0')
        return FindTipText(1);
    return text;
}

std::optional<PageTip> ChoosePageTip(ResultTipTarget page, const ResultTip& tip)
{
    // In these two forms the value is itself a tip number; one outside the table shows nothing.
    if (tip.form == 0 || tip.form == 2) {
        const wchar_t* text = FindTipText(tip.value);
        if (text == nullptr)
            return std::nullopt;
        return PageTip{0, text};
    }
    // Form 3 carries a command record, and without the record there is nothing to look up. Every
    // other form is ignored.
    if (tip.form != 3 || tip.record == nullptr)
        return std::nullopt;

    // The record's code names the request, while its value is the result. It is the value that is
    // matched against the code column of the tables.
    const int code = tip.record->code;
    const int result = tip.record->value;
    if (result == 0)
        return std::nullopt;
    // This must come before the general table, which also has rows for 427 and 0x81000010 and
    // would hide the page's wording.
    for (const PageRow& row : kPageRows)
        if (row.page == page && row.code == result)
            return PageTip{255, row.text};
    const wchar_t* text = FindResultText(result);
    if (text != nullptr && *text != L'\0')
        return PageTip{255, text};
    // Reached only when the result has no text. An unlisted result of a download start gives tip
    // 18 on the download page and nothing on the other pages.
    const int fallback = PageFallbackTip(page, code);
    if (fallback == 0)
        return std::nullopt;
    return PageTip{255, FindTipText(fallback)};
}

std::optional<std::wstring> ChooseOpenVideoResultKey(const LogicCommand& record)
{
    // Records of other requests, and a value of 0, give no key at all.
    if (record.code != LOGIC_CMD_OPEN_VIDEO || record.value == 0)
        return std::nullopt;
    const wchar_t* text = FindResultText(record.value);
    // A code without a row becomes tip 4, "No video sign", rather than the general tip 1 that
    // ResultCodeMessageKey uses.
    return std::wstring(text != nullptr ? text : FindTipText(4));
}

void ShowResultCodeMessage(HWND owner, int code)
{
    const CInitLanguage* language = CInitLanguage::GetInstance();
    // The temporary key lives until the end of this statement, so its c_str() is valid throughout
    // the call.
    const CString text = language->TranslateText(ResultCodeMessageKey(code).c_str());
    const CString caption = language->TranslateText(L"System Prompt");
    MessageBoxW(owner, text.GetString(), caption.GetString(), MB_ICONEXCLAMATION);
}
