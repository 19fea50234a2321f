#pragma once
// The quit dialog's template (145): a pop-up whose skin gives it its size and every control.

void RegisterQuitResources();
