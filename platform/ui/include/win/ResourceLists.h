#pragma once
// The ids of the templates the program has registered, for a tour of every dialog and menu.

#include <vector>

std::vector<int> DialogTemplateIds();
std::vector<int> MenuTemplateIds();
