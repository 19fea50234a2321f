#pragma once
// The local settings dialog in the program: the tool bar's "LocalSet" opens it.

// Makes the dialog on its first showing, refills it from the application's values and shows it
// centred over the main working dialog.
void OpenLocalSettings();
