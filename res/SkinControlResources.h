#pragma once
// The resources of the shared skinned controls: the video colour dialog's template (147), the
// process list's style-5 cell images (icons 208 and 209) and the favourite folder combo's icons
// (220 folder, 224 root). Registered once at start.

void RegisterSkinControlResources();
