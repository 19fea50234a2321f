#pragma once
// The resources of PTZ control: the remote keypad (dialog 153). Registered on first use.

#include "win/Types.h"

constexpr UINT IDD_REMOTE_KEYPAD = 153;

// The keypad's keys: "Exit" and the 29 keys that send a key code.
constexpr int IDC_REMOTE_EXIT = 1065;
constexpr int IDC_REMOTE_FIRST_KEY = 1066;
constexpr int IDC_REMOTE_LAST_KEY = 1094;

void RegisterPtzResources();
