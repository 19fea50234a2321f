#pragma once
// The sample dialog of the window system: a text, a button that shows a message box, and OK.
// Registered by the sample program and its test.

constexpr int IDD_SAMPLE_DIALOG = 30001;
constexpr int IDC_SAMPLE_TEXT = 30002;
constexpr int IDC_SAMPLE_SHOW = 30003;

void RegisterSampleDialog();
