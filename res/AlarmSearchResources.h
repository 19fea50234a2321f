#pragma once
// The alarm-log search page of the playback module (dialog 232) and its linkage window (dialog
// 233), in page pixels. Registered by the page before it is created.

void RegisterAlarmSearchResources();
