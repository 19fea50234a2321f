#pragma once
// A tour of every window of the program for pictures and a check of its texts: each window made
// so far is shown once with each of its pages and tabs, each dialog template is opened bare with
// its texts translated, and every text drawn meanwhile is measured against the box it shows in
// and the windows around it (one standing over its letters, the edges of the windows it lies in).

#include "automation/Automation.h"

#include <set>
#include <string>
#include <vector>

struct WindowTourResult {
    int windows = 0;                   // windows and pages shown
    int texts = 0;                     // texts drawn and measured
    std::vector<std::wstring> faults;  // one line per text cut, covered, unreadable or shown as a raw key
    std::vector<std::wstring> seen;    // every text measured: window | control | text
};

// A key the language file gives no text and that no person would read as words: "AlarmConfigB",
// "iDmsAlarm"; or one whose entry is empty; or, outside the Chinese languages, a Chinese key the
// file leaves without text ("视频丢失"). Plain words ("Exit") pass as their own text.
// shown: the text as the window shows it; false for a key the window translates when it shows it
// (a menu template's item).
bool IsRawLanguageKey(const std::wstring& text, const std::set<std::wstring>& untranslated,
                      const std::wstring& languageFile, bool shown = true);

// Writes a picture of each window into folder, "texts.txt" with the faults there and "seen.txt"
// with every text measured.
WindowTourResult RunWindowTour(vela::automation::Session& ui, const std::wstring& folder);
