#pragma once
// XML written by hand: a text put between quotes of an attribute or into an element, with the
// characters that would end or break it written as entities.

#include <string>
#include <string_view>

// "&", "<", ">" and '"' as "&amp;", "&lt;", "&gt;" and "&quot;"; every other byte as it is.
std::string EscapeXmlText(std::string_view text);
