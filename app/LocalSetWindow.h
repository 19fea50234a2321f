#pragma once
// The local settings and rights dialogs in the program: the tool bar's "LocalSet" and
// "LicensedToUser" open them.

// Makes the dialog on its first showing, refills it from the application's values and shows it
// centred over the main working dialog.
void OpenLocalSettings();

// Runs the rights dialog of the logged-in user modally over the main working dialog.
void RunLicensedToDialog();
