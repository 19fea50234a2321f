#pragma once
// The message window's template (118): a captioned pop-up with a tab strip over the event list.

void RegisterSystemTextResources();
