#pragma once
// English texts of the device-logic library's result codes and the numbered tips of the playback,
// download and slice-analysis pages. The texts are translation keys, kept exactly as the
// language files have them (misspellings included).

#include "win/Types.h"

#include <cstdint>
#include <optional>
#include <string>

// The text of the first row with this code; null when the code has no row. One row has an empty
// text.
const wchar_t* FindResultText(int code);

// Tip 1..33; null for any other number.
const wchar_t* FindTipText(int number);

// The key a refused login shows: the code's text, or "Unkonw error" when it has none.
std::wstring ResultCodeMessageKey(int code);

// Where a tip is shown.
enum ResultTipTarget : std::int32_t {
    RESULT_TIP_PANE = 0,
    RESULT_TIP_PLAYBACK = 1,
    RESULT_TIP_DOWNLOAD = 2,
    RESULT_TIP_SLICE = 3,
};

// The request to show a tip; form 0 or 2: value is a tip number; form 3: record is an event.
struct ResultTip {
    std::int32_t target;
    std::int32_t form;
    std::int32_t value;
    const struct LogicCommand* record;
};

// A chosen page tip: the message-bar kind (0 for numbered tips, 255 for results) and the key.
struct PageTip {
    int kind;
    std::wstring key;
};

// The tip a page shows for a request, or nothing. page is RESULT_TIP_PLAYBACK, _DOWNLOAD or _SLICE.
std::optional<PageTip> ChoosePageTip(ResultTipTarget page, const ResultTip& tip);

// The key shown in a pane for an open-video result (code 201 with a non-zero result), or nothing.
std::optional<std::wstring> ChooseOpenVideoResultKey(const LogicCommand& record);

// A message box owned by owner with the translated caption "System Prompt", the exclamation icon
// and the translated text of the code ("Unkonw error" for a code without text).
void ShowResultCodeMessage(HWND owner, int code);
