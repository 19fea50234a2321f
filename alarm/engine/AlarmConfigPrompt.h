#pragma once
// The program-wide count of message boxes that the alarm configuration dialogs have open. While
// one is open the program must not close under it: the quit dialog refuses Quit and Change.
// GUI thread only.

inline int AlarmConfigPromptCount = 0;

// Set while the program closes every dialog at once: the configuration dialogs then close
// without asking whether to save.
inline bool g_bClosingDialogs = false;

// Raises the count for the life of one message box.
class CAlarmConfigPrompt {
public:
    CAlarmConfigPrompt() { ++AlarmConfigPromptCount; }
    ~CAlarmConfigPrompt() { --AlarmConfigPromptCount; }
    CAlarmConfigPrompt(const CAlarmConfigPrompt&) = delete;
    CAlarmConfigPrompt& operator=(const CAlarmConfigPrompt&) = delete;
};
