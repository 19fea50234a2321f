#pragma once
// The resources of the start-up windows: the program and device-tree icons (drawn by the icon
// generator into the program folder), the dialog templates of the login, the About boxes and the
// main working dialog, and the start-up strings. Registered once at start.

void RegisterStartupResources();
