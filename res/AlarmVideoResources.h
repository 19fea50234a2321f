#pragma once
// The alarm video pop-up's template (116): a shaped pop-up with its video grid, alarm list and
// text box, placed by the window on every size change.

void RegisterAlarmVideoResources();
