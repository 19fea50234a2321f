#pragma once
// The resources of the device tree panel's favourites and history pages and of the favourite
// folder chooser: dialog templates 219, 221 and 222 and the icons of their trees. Registered once
// at start.

void RegisterFavoritePageResources();
