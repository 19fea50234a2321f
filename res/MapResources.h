#pragma once
// The electronic map window's resources: dialog template 133 and its menus 140 (the video pane),
// 144 (a camera on the map) and 182 ("PlayVideo" of the map tree); the map's pop-up video, template
// 134 and its menu 139.

void RegisterMapResources();
